#include "BusJournal.h"
#include "BusService.h"
#include "CommandRegisters.h"
#include "InstrumentHandle.h"
#include "Instruments.h"
#include "JournalTable.h"
#include "ModbusErrors.h"
#include "Modbusm.h"
#include "PortNames.h"
#include "PortQueue.h"
#include "RecordsDb.h"
#include "SimBus.h"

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

// A request as it reached a simulated line.
struct TSeen {
    int Address;
    int Function;
};

// Two simulated lines, COM1 and COM2, each with an instrument at address 1: an MB4 on COM1,
// an X-22 on COM2, and the bus service of the process over both.
class TTwoLines {
public:
    TTwoLines() {
        QString Error;
        Opened = A.Open(Error) && B.Open(Error);
        SetPortPath(1, A.SlavePath());
        SetPortPath(2, B.SlavePath());
        A.AddDevice(1, kMb4);
        B.AddDevice(1, kX22);
        Watch(A, SeenA);
        Watch(B, SeenB);
    }
    ~TTwoLines() { ClearPortPaths(); }

    QString DeviceA() const { return A.SlavePath(); }
    QString DeviceB() const { return B.SlavePath(); }
    TInstrumentHandle On(const QString& Device, quint8 Address = 1) {
        return TInstrumentHandle(Bus, Device, Address);
    }

    // Runs a command and waits for its one outcome.
    TBusOutcome Run(const std::function<void(TBusDone)>& Command) {
        std::optional<TBusOutcome> Got;
        int Calls = 0;
        Command([&](const TBusOutcome& Outcome) {
            Got = Outcome;
            ++Calls;
        });
        if (!QTest::qWaitFor([&] { return Got.has_value(); }, 5000))
            qFatal("no outcome");
        QTest::qWait(20);
        if (Calls != 1)
            qFatal("%d outcomes", Calls);
        return *Got;
    }
    static int Writes(const std::vector<TSeen>& Seen) {
        return int(std::count_if(Seen.begin(), Seen.end(),
                                 [](const TSeen& S) { return S.Function == kBusWrite; }));
    }

    bool Opened = false;
    SimBus A;
    SimBus B;
    TInstruments Instruments;
    TBusService Bus{Instruments};
    std::vector<TSeen> SeenA;
    std::vector<TSeen> SeenB;

private:
    static void Watch(SimBus& Line, std::vector<TSeen>& Seen) {
        QObject::connect(&Line, &SimBus::RequestReceived, &Line, [&Seen](const QByteArray& F) {
            if (F.size() >= 2)
                Seen.push_back({quint8(F[0]), quint8(F[1])});
        });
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
    TTwoLines L;
    QVERIFY(L.Opened);
    QVERIFY(L.Run([&](TBusDone D) {
                 L.On(L.DeviceA()).Read(kMb4, TBusPurpose::Operator, D);
             }).Accepted());
    const TBusOutcome Read =
        L.Run([&](TBusDone D) { L.On(L.DeviceB()).Read(kMb4, TBusPurpose::Operator, D); });
    QCOMPARE(Read.Refusal, TBusRefusal::KindMismatch);
    QCOMPARE(Read.InstrumentKind, kX22);
    const TBusOutcome Write = L.Run([&](TBusDone D) {
        L.On(L.DeviceB()).Write(kMb4, kStatusRegister, 0x0001, TBusPurpose::Operator, D);
    });
    QCOMPARE(Write.Refusal, TBusRefusal::KindMismatch);
    QCOMPARE(TTwoLines::Writes(L.SeenB), 0);
    const TInstrument* OnB = L.Instruments.Find(L.DeviceB(), 1);
    QVERIFY(OnB && OnB->Kind == kX22);
    QVERIFY(!OnB->Image.BelongsTo(1, kMb4));
    QVERIFY(L.Instruments.Find(L.DeviceA(), 1)->Image.BelongsTo(1, kMb4));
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
    TTwoLines L;
    QVERIFY(L.Opened);
    L.A.SetFault(1, {SimFault::TKind(Fault), Arg});
    const TBusOutcome Zero = L.Run(
        [&](TBusDone D) { L.On(L.DeviceA()).Write(kX20, 5, kZeroCode, TBusPurpose::Operator, D); });
    QCOMPARE(Zero.Refusal, TBusRefusal::KindUntold);
    QCOMPARE(int(Zero.Code), Code);
    QCOMPARE(int(L.SeenA.size()), 1);
    QCOMPARE(TTwoLines::Writes(L.SeenA), 0);
    const TInstrument* Known = L.Instruments.Find(L.DeviceA(), 1);
    QVERIFY(!Known || !Known->KindAsked);

    L.A.SetFault(1, {});
    const TBusOutcome Again = L.Run(
        [&](TBusDone D) { L.On(L.DeviceA()).Write(kX20, 5, kZeroCode, TBusPurpose::Operator, D); });
    QCOMPARE(Again.Refusal, TBusRefusal::KindMismatch);
    QCOMPARE(Again.InstrumentKind, kMb4);
    QCOMPARE(TTwoLines::Writes(L.SeenA), 0);
}

// An operator's command waits at most for the exchange on the line, however many polls wait.
void TstBusService::urgentGoesBeforePolls() {
    TTwoLines L;
    QVERIFY(L.Opened);
    TPortQueue* Port = L.Bus.Queue(L.DeviceA());
    std::vector<QString> Order;
    TBusRequest Poll;
    Poll.Target = {L.DeviceA(), 1, -1};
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
    TTwoLines L;
    QVERIFY(L.Opened);
    TPortQueue* Port = L.Bus.Queue(L.DeviceA());
    Port->SetMaxWaitMs(150);
    TBusRequest Read;
    Read.Target = {L.DeviceA(), 9, -1};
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
    TTwoLines L;
    QVERIFY(L.Opened);
    int WritesSeenAtRecord = -1;
    std::optional<TBusWriteNote> Recorded;
    L.Bus.JournalBefore = [&](const TBusWriteNote& Note) {
        WritesSeenAtRecord = TTwoLines::Writes(L.SeenA);
        Recorded = Note;
        return true;
    };
    std::optional<TBusOutcome> Finished;
    L.Bus.JournalAfter = [&](const TBusWriteNote&, const TBusOutcome& O) { Finished = O; };
    const TBusOutcome Write = L.Run([&](TBusDone D) {
        L.On(L.DeviceA()).Write(kMb4, kThreshold1, 0, TBusPurpose::Operator, D);
    });
    QVERIFY(Write.Accepted());
    QCOMPARE(WritesSeenAtRecord, 0);
    QCOMPARE(TTwoLines::Writes(L.SeenA), 1);
    QVERIFY(Recorded);
    QCOMPARE(Recorded->Target.Device, L.DeviceA());
    QCOMPARE(Recorded->Target.Kind, kMb4);
    QVERIFY(Recorded->Before.has_value());
    QVERIFY(Finished && Finished->Accepted());

    L.Bus.JournalBefore = [](const TBusWriteNote&) { return false; };
    const TBusOutcome Unrecorded = L.Run([&](TBusDone D) {
        L.On(L.DeviceA()).Write(kMb4, kThreshold1, 0, TBusPurpose::Operator, D);
    });
    QCOMPARE(Unrecorded.Refusal, TBusRefusal::JournalFailed);
    QCOMPARE(TTwoLines::Writes(L.SeenA), 1);
}

// Writes to two ports, one after another: each record names its own port, kind and serial
// number, and the word it held before, and is finished with its outcome.
void TstBusService::journalNamesTheWritesOwnTarget() {
    TTwoLines L;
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
    const auto ReadOn = [&](const QString& Device, int Kind) {
        return L.Run([&](TBusDone D) { L.On(Device).Read(Kind, TBusPurpose::Operator, D); })
            .Accepted();
    };
    constexpr quint8 kX22Threshold1 = 6;
    const TBusOutcome OnB = L.Run([&](TBusDone D) {
        L.On(L.DeviceB()).Write(kX22, kX22Threshold1, 0, TBusPurpose::Operator, D);
    });
    QVERIFY(OnB.Accepted());
    // Another instrument's read is no read-back of this write.
    QVERIFY(ReadOn(L.DeviceA(), kMb4));
    QVERIFY(!Table.Select({}, &Error).value().at(0).ReadBack);
    L.A.SetFault(1, {SimFault::Exception, 3});
    QVERIFY(L.Run([&](TBusDone D) {
                 L.On(L.DeviceA()).Write(kMb4, kThreshold1, 0, TBusPurpose::Operator, D);
             }).Code == ModbusError::IllegalValue);
    L.A.SetFault(1, {});
    QVERIFY(ReadOn(L.DeviceA(), kMb4));
    QVERIFY(ReadOn(L.DeviceB(), kX22));
    const auto Records = Table.Select({}, &Error);
    QVERIFY2(Records, qPrintable(Error));
    QCOMPARE(Records->size(), 2);
    const TJournalRecord& First = Records->at(0);
    QCOMPARE(First.Port, QStringLiteral("COM2"));
    QCOMPARE(First.PortPath, L.DeviceB());
    QCOMPARE(First.Kind, QStringLiteral("ОРВИК-X-22"));
    QCOMPARE(First.Serial, L.Instruments.Find(L.DeviceB(), 1)->Serial);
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
    TTwoLines L;
    QVERIFY(L.Opened);
    TInstrument& Lent = L.Instruments.At(L.DeviceA(), 1);
    Lent.KindAsked = true;
    Lent.Kind = kMb4;
    L.A.SetFault(1, {SimFault::Echo, 0});
    const TBusOutcome Read = L.Run([&](TBusDone D) {
        TBusRequest Probe;
        Probe.Target = {L.DeviceA(), 1, -1};
        Probe.Function = kBusWrite;
        Probe.Register = kThreshold1;
        Probe.Value = 0;
        L.Bus.Queue(L.DeviceA())->Submit(Probe, D);
    });
    QVERIFY(Read.Accepted());
    QVERIFY(L.SeenA.size() >= 2u);
    QCOMPARE(L.SeenA.front().Function, int(kBusRead));
    QVERIFY(L.Bus.Queue(L.DeviceA())->Master().LocalEcho());

    L.A.SetFault(1, {SimFault::Echo, 3});
    const TBusOutcome Refused = L.Run([&](TBusDone D) {
        L.On(L.DeviceA()).Write(kMb4, kThreshold1, 0, TBusPurpose::Operator, D);
    });
    QCOMPARE(int(Refused.Code), int(ModbusError::IllegalValue));
}

void TstBusService::acknowledgedWriteEndsOnce() {
    TTwoLines L;
    QVERIFY(L.Opened);
    QVERIFY(L.Run([&](TBusDone D) {
                 L.On(L.DeviceA()).Read(kMb4, TBusPurpose::Operator, D);
             }).Accepted());
    L.A.SetFault(1, {SimFault::AckThenReply, 100});
    const TBusOutcome Write = L.Run([&](TBusDone D) {
        L.On(L.DeviceA()).Write(kMb4, kThreshold1, 0, TBusPurpose::Procedure, D);
    });
    QVERIFY(Write.Accepted());
    QVERIFY(Write.Acknowledged);
}

// A change of one port's settings holds for that port alone and forgets its instruments.
void TstBusService::lineSettingsPerPort() {
    TTwoLines L;
    QVERIFY(L.Opened);
    const std::pair<QString, int> Lines[] = {{L.DeviceA(), kMb4}, {L.DeviceB(), kX22}};
    const auto ReadBoth = [&] {
        for (const std::pair<QString, int>& Line : Lines)
            if (!L.Run([&](TBusDone D) {
                      L.On(Line.first).Read(Line.second, TBusPurpose::Poll, D);
                  }).Accepted())
                return false;
        return true;
    };
    QVERIFY(ReadBoth());
    L.Bus.SetLine(L.DeviceA(), {br9600, ptNONE, sb2BITS});
    QVERIFY(!L.Instruments.Find(L.DeviceA(), 1));
    QVERIFY(L.Instruments.Find(L.DeviceB(), 1));
    QVERIFY(ReadBoth());
    QCOMPARE(L.Bus.Queue(L.DeviceA())->Master().ComPortSpeed(), br9600);
    QCOMPARE(L.Bus.Queue(L.DeviceB())->Master().ComPortSpeed(), br19200);
}

QTEST_GUILESS_MAIN(TstBusService)
#include "tst_busservice.moc"
