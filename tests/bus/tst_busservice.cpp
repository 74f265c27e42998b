#include "../TwoSimLines.h"
#include "BusJournal.h"
#include "CommandRegisters.h"
#include "JournalTable.h"
#include "ModbusErrors.h"
#include "Modbusm.h"
#include "PortQueue.h"
#include "RecordsDb.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <vector>

namespace {

constexpr int kMb4 = 3;
constexpr int kX20 = 4;
constexpr int kX22 = 5;
// Threshold 1 of kinds 0 to 3; 0 is always within its rule.
constexpr quint8 kThreshold1 = 8;

// An MB4 at address 1 on COM1 and an X-22 at address 1 on COM2.
class TBusLines : public TTwoSimLines {
public:
    TBusLines() {
        Line(1).AddDevice(1, kMb4);
        Line(2).AddDevice(1, kX22);
    }
};

} // namespace

class TstBusService : public QObject {
    Q_OBJECT
private slots:
    void sameAddressOnTwoPortsKeepsApart();
    void failedKindQuestionSendsNothing_data();
    void failedKindQuestionSendsNothing();
    void urgentGoesBeforePolls();
    void everyRequestEndsOnce();
    void journalBeforeTheWire();
    void journalNamesTheWritesOwnTarget();
    void echoLearntBeforeFirstWrite();
    void acknowledgedWriteEndsOnce();
    void lineSettingsPerPort();
};

// Nothing known of COM1's instrument at 1 serves COM2's: its kind, its words, its writes.
void TstBusService::sameAddressOnTwoPortsKeepsApart() {
    TBusLines L;
    QVERIFY(L.Opened);
    QVERIFY(L.Run([&](TBusDone D) { L.On(1).Read(kMb4, TBusPurpose::Operator, D); }).Accepted());
    const TBusOutcome Read =
        L.Run([&](TBusDone D) { L.On(2).Read(kMb4, TBusPurpose::Operator, D); });
    QCOMPARE(Read.Refusal, TBusRefusal::KindMismatch);
    QCOMPARE(Read.InstrumentKind, kX22);
    const TBusOutcome Write = L.Run([&](TBusDone D) {
        L.On(2).Write(kMb4, kStatusRegister, 0x0001, TBusPurpose::Operator, D);
    });
    QCOMPARE(Write.Refusal, TBusRefusal::KindMismatch);
    QCOMPARE(int(L.Writes(2).size()), 0);
    const TInstrument* OnB = L.Instruments.Find(L.PortPath(2), 1);
    QVERIFY(OnB && OnB->Kind == kX22);
    QVERIFY(!OnB->Image.BelongsTo(1, kMb4));
    QVERIFY(L.Instruments.Find(L.PortPath(1), 1)->Image.BelongsTo(1, kMb4));
}

void TstBusService::failedKindQuestionSendsNothing_data() {
    QTest::addColumn<int>("Fault");
    QTest::addColumn<int>("Arg");
    QTest::addColumn<int>("Code");
    QTest::newRow("silent") << int(SimFault::Silence) << 0 << int(ModbusError::Timeout);
    QTest::newRow("busy") << int(SimFault::Exception) << 6 << int(ModbusError::SlaveBusy);
    QTest::newRow("failure") << int(SimFault::Exception) << 4 << int(ModbusError::SlaveFailure);
    QTest::newRow("crc") << int(SimFault::BadCrc) << 0 << int(ModbusError::Communication);
}

// A question that fails other than by exception 2 fails the command waiting on it with that
// failure, costs one exchange, and is asked again at the next contact.
void TstBusService::failedKindQuestionSendsNothing() {
    QFETCH(int, Fault);
    QFETCH(int, Arg);
    QFETCH(int, Code);
    TBusLines L;
    QVERIFY(L.Opened);
    L.Line(1).SetFault(1, {SimFault::TKind(Fault), Arg});
    const TBusOutcome Zero =
        L.Run([&](TBusDone D) { L.On(1).Write(kX20, 5, kZeroCode, TBusPurpose::Operator, D); });
    QCOMPARE(Zero.Refusal, TBusRefusal::KindUntold);
    QCOMPARE(int(Zero.Code), Code);
    QCOMPARE(int(L.Frames(1).size()), 1);
    QCOMPARE(int(L.Writes(1).size()), 0);
    const TInstrument* Known = L.Instruments.Find(L.PortPath(1), 1);
    QVERIFY(!Known || !Known->KindAsked);

    L.Line(1).SetFault(1, {});
    const TBusOutcome Again =
        L.Run([&](TBusDone D) { L.On(1).Write(kX20, 5, kZeroCode, TBusPurpose::Operator, D); });
    QCOMPARE(Again.Refusal, TBusRefusal::KindMismatch);
    QCOMPARE(Again.InstrumentKind, kMb4);
    QCOMPARE(int(L.Writes(1).size()), 0);
}

// An operator's command waits at most for the exchange on the line, however many polls wait.
void TstBusService::urgentGoesBeforePolls() {
    TBusLines L;
    QVERIFY(L.Opened);
    TPortQueue* Port = L.Bus.Queue(L.PortPath(1));
    std::vector<QString> Order;
    TBusRequest Poll;
    Poll.Target = {L.PortPath(1), 1, -1};
    Poll.Purpose = TBusPurpose::LinePoll;
    Poll.Urgent = false;
    for (int I = 0; I < 4; ++I)
        Port->Submit(Poll, [&Order](const TBusOutcome&) { Order.push_back("poll"); });
    TBusRequest Command = Poll;
    Command.Purpose = TBusPurpose::Operator;
    Command.Urgent = true;
    Port->Submit(Command, [&Order](const TBusOutcome&) { Order.push_back("command"); });
    QTRY_COMPARE(Order.size(), std::size_t(5));
    QCOMPARE(Order.front(), QStringLiteral("command"));
}

// A silent line and a short bound on the wait: each request ends once, sent or overdue.
void TstBusService::everyRequestEndsOnce() {
    TBusLines L;
    QVERIFY(L.Opened);
    TPortQueue* Port = L.Bus.Queue(L.PortPath(1));
    Port->SetMaxWaitMs(150);
    TBusRequest Read;
    Read.Target = {L.PortPath(1), 9, -1};
    Read.TimeoutMs = 60;
    std::vector<int> Calls(8, 0);
    int Overdue = 0;
    int TimedOut = 0;
    for (int I = 0; I < 8; ++I) {
        Read.Urgent = I % 2 == 0;
        Port->Submit(Read, [&, I](const TBusOutcome& Outcome) {
            ++Calls[std::size_t(I)];
            Overdue += Outcome.Refusal == TBusRefusal::Overdue;
            TimedOut += Outcome.Code == ModbusError::Timeout;
        });
    }
    QTRY_VERIFY(Port->Idle());
    QTest::qWait(100);
    QCOMPARE(Calls, std::vector<int>(8, 1));
    QCOMPARE(Overdue + TimedOut, 8);
    QVERIFY(Overdue > 0);
    QVERIFY(TimedOut > 0);
}

// The record is made before the write is on the wire; without it the write stays off the line.
void TstBusService::journalBeforeTheWire() {
    TBusLines L;
    QVERIFY(L.Opened);
    int WritesSeenAtRecord = -1;
    std::optional<TBusWriteNote> Recorded;
    L.Bus.JournalBefore = [&](const TBusWriteNote& Note) {
        WritesSeenAtRecord = int(L.Writes(1).size());
        Recorded = Note;
        return true;
    };
    std::optional<TBusOutcome> Finished;
    L.Bus.JournalAfter = [&](const TBusWriteNote&, const TBusOutcome& O) { Finished = O; };
    const TBusOutcome Write =
        L.Run([&](TBusDone D) { L.On(1).Write(kMb4, kThreshold1, 0, TBusPurpose::Operator, D); });
    QVERIFY(Write.Accepted());
    QCOMPARE(WritesSeenAtRecord, 0);
    QCOMPARE(int(L.Writes(1).size()), 1);
    QVERIFY(Recorded);
    QCOMPARE(Recorded->Target.Device, L.PortPath(1));
    QCOMPARE(Recorded->Target.Kind, kMb4);
    QVERIFY(Recorded->Before.has_value());
    QVERIFY(Finished && Finished->Accepted());

    L.Bus.JournalBefore = [](const TBusWriteNote&) { return false; };
    const TBusOutcome Unrecorded =
        L.Run([&](TBusDone D) { L.On(1).Write(kMb4, kThreshold1, 0, TBusPurpose::Operator, D); });
    QCOMPARE(Unrecorded.Refusal, TBusRefusal::JournalFailed);
    QCOMPARE(int(L.Writes(1).size()), 1);
}

// Writes to two ports, one after another: each record names its own port, kind and serial
// number, and the word it held before, and is finished with its outcome.
void TstBusService::journalNamesTheWritesOwnTarget() {
    TBusLines L;
    QVERIFY(L.Opened);
    QTemporaryDir Dir;
    TRecordsDb Db(Dir.filePath(QStringLiteral("records.sqlite")));
    QString Error;
    QVERIFY2(Db.Open(&Error), qPrintable(Error));
    TJournalTable Table(Db);
    TBusJournal Journal(L.Bus, Table);
    const TRecordAuthor Author{QStringLiteral("Иванов И.И."), QStringLiteral("ivanov"),
                               QStringLiteral("laptop")};
    Journal.SetAuthor(Author);
    const auto ReadOn = [&](int Com, int Kind) {
        return L.Run([&](TBusDone D) { L.On(Com).Read(Kind, TBusPurpose::Operator, D); })
            .Accepted();
    };
    constexpr quint8 kX22Threshold1 = 6;
    const TBusOutcome OnB = L.Run(
        [&](TBusDone D) { L.On(2).Write(kX22, kX22Threshold1, 0, TBusPurpose::Operator, D); });
    QVERIFY(OnB.Accepted());
    // Another instrument's read is no read-back of this write.
    QVERIFY(ReadOn(1, kMb4));
    QVERIFY(!Table.Select({}, &Error).value().at(0).ReadBack);
    L.Line(1).SetFault(1, {SimFault::Exception, 3});
    QVERIFY(L.Run([&](TBusDone D) {
                 L.On(1).Write(kMb4, kThreshold1, 0, TBusPurpose::Operator, D);
             }).Code == ModbusError::IllegalValue);
    L.Line(1).SetFault(1, {});
    QVERIFY(ReadOn(1, kMb4));
    QVERIFY(ReadOn(2, kX22));
    const auto Records = Table.Select({}, &Error);
    QVERIFY2(Records, qPrintable(Error));
    QCOMPARE(Records->size(), 2);
    const TJournalRecord& First = Records->at(0);
    QCOMPARE(First.Port, QStringLiteral("COM2"));
    QCOMPARE(First.PortPath, L.PortPath(2));
    QCOMPARE(First.Kind, QStringLiteral("ОРВИК-X-22"));
    QCOMPARE(First.Serial, L.Instruments.Find(L.PortPath(2), 1)->Serial);
    QVERIFY(!First.Serial.isEmpty());
    QVERIFY(!First.Before.isEmpty());
    QCOMPARE(First.Outcome, QStringLiteral("Ok"));
    const TJournalRecord& Second = Records->at(1);
    QCOMPARE(Second.Port, QStringLiteral("COM1"));
    QCOMPARE(Second.Kind, QStringLiteral("ОРВИК-X-X1 MB4"));
    QVERIFY(Second.Finished);
    QCOMPARE(Second.Outcome, QStringLiteral("Ошибка 03"));
    // Each is read back by the next read of its own instrument: the refused write's register
    // still holds what it held before.
    for (const TJournalRecord& R : *Records) {
        QCOMPARE(R.Author.Engineer, Author.Engineer);
        QCOMPARE(R.Author.SystemUser, Author.SystemUser);
        QCOMPARE(R.Author.Host, Author.Host);
    }
    QCOMPARE(First.ReadBack, First.Written);
    QCOMPARE(First.ReadBackSame, true);
    QCOMPARE(Second.ReadBack, Second.Before);
    QCOMPARE(Second.ReadBackSame, false);
}

// An echoing line not yet known to echo: a write is never its first exchange, so that the copy
// of the write is not taken for the answer of an instrument that refuses it.
void TstBusService::echoLearntBeforeFirstWrite() {
    TBusLines L;
    QVERIFY(L.Opened);
    TInstrument& Lent = L.Instruments.At(L.PortPath(1), 1);
    Lent.KindAsked = true;
    Lent.Kind = kMb4;
    L.Line(1).SetFault(1, {SimFault::Echo, 0});
    const TBusOutcome Read = L.Run([&](TBusDone D) {
        TBusRequest Probe;
        Probe.Target = {L.PortPath(1), 1, -1};
        Probe.Function = kBusWrite;
        Probe.Register = kThreshold1;
        Probe.Value = 0;
        L.Bus.Queue(L.PortPath(1))->Submit(Probe, D);
    });
    QVERIFY(Read.Accepted());
    QVERIFY(L.Frames(1).size() >= 2u);
    QCOMPARE(L.Frames(1).front().Function(), int(kBusRead));
    QVERIFY(L.Bus.Queue(L.PortPath(1))->Master().LocalEcho());

    L.Line(1).SetFault(1, {SimFault::Echo, 3});
    const TBusOutcome Refused =
        L.Run([&](TBusDone D) { L.On(1).Write(kMb4, kThreshold1, 0, TBusPurpose::Operator, D); });
    QCOMPARE(int(Refused.Code), int(ModbusError::IllegalValue));
}

void TstBusService::acknowledgedWriteEndsOnce() {
    TBusLines L;
    QVERIFY(L.Opened);
    QVERIFY(L.Run([&](TBusDone D) { L.On(1).Read(kMb4, TBusPurpose::Operator, D); }).Accepted());
    L.Line(1).SetFault(1, {SimFault::AckThenReply, 100});
    const TBusOutcome Write =
        L.Run([&](TBusDone D) { L.On(1).Write(kMb4, kThreshold1, 0, TBusPurpose::Procedure, D); });
    QVERIFY(Write.Accepted());
    QVERIFY(Write.Acknowledged);
}

// A change of one port's settings holds for that port alone and forgets its instruments.
void TstBusService::lineSettingsPerPort() {
    TBusLines L;
    QVERIFY(L.Opened);
    const std::pair<int, int> Lines[] = {{1, kMb4}, {2, kX22}};
    const auto ReadBoth = [&] {
        for (const std::pair<int, int>& Line : Lines)
            if (!L.Run([&](TBusDone D) {
                      L.On(Line.first).Read(Line.second, TBusPurpose::Poll, D);
                  }).Accepted())
                return false;
        return true;
    };
    QVERIFY(ReadBoth());
    L.Bus.SetLine(L.PortPath(1), {br9600, ptNONE, sb2BITS});
    QVERIFY(!L.Instruments.Find(L.PortPath(1), 1));
    QVERIFY(L.Instruments.Find(L.PortPath(2), 1));
    QVERIFY(ReadBoth());
    QCOMPARE(L.Bus.Queue(L.PortPath(1))->Master().ComPortSpeed(), br9600);
    QCOMPARE(L.Bus.Queue(L.PortPath(2))->Master().ComPortSpeed(), br19200);
}

QTEST_GUILESS_MAIN(TstBusService)
#include "tst_busservice.moc"
