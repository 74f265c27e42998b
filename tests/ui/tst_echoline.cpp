// The window on a line that returns every byte sent: declared with --echo, or found by the
// master on the first read; and a line without echo, never taken for one.
#include "RecordsOnSimBus.h"

#include "PortEcho.h"
#include "PortNames.h"
#include "Requests.h"
#include "SimSlave.h"

#include <QSocketNotifier>
#include <QToolButton>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// An adapter that returns every request at once, in front of an instrument of Model's that
// answers reads, and refuses every write with exception 3, Delay ms later: later than the
// master waits for a second frame behind a copy of a write.
class TSlowEchoLine : public QObject {
public:
    static constexpr int kDelayMs = 60;

    explicit TSlowEchoLine(SimBus& Model) : FModel(Model) {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (FMaster < 0 || ::grantpt(FMaster) < 0 || ::unlockpt(FMaster) < 0)
            return;
        Path = QString::fromLocal8Bit(::ptsname(FMaster));
        // Held open, so that the line stays up while the master's port is closed.
        FSlave = ::open(::ptsname(FMaster), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios Raw{};
        ::tcgetattr(FSlave, &Raw);
        ::cfmakeraw(&Raw);
        ::tcsetattr(FSlave, TCSANOW, &Raw);
        ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
        auto* Notifier = new QSocketNotifier(FMaster, QSocketNotifier::Read, this);
        connect(Notifier, &QSocketNotifier::activated, this, [this] { Read(); });
    }
    ~TSlowEchoLine() override {
        ::close(FSlave);
        ::close(FMaster);
    }

    QString Path;
    std::vector<int> Functions; // of each request, in order

private:
    void Read() {
        char Buffer[256];
        for (ssize_t N; (N = ::read(FMaster, Buffer, sizeof Buffer)) > 0;)
            FIn.append(Buffer, N);
        while (FIn.size() >= 8) {
            const QByteArray Frame = FIn.left(8);
            FIn.remove(0, 8);
            Functions.push_back(quint8(Frame[1]));
            Put(Frame);
            const TDataByte Request(Frame.begin(), Frame.end());
            if (Request[1] == 6)
                Later(ExceptionReply(Request[0], Request[1], 3));
            else
                FModel.Serve(Request, [this](const TDataByte& Reply) { Later(Reply); });
        }
    }
    void Later(const TDataByte& Reply) {
        QTimer::singleShot(kDelayMs, this, [this, Reply] { Put(ByteArrayOf(Reply)); });
    }
    void Put(const QByteArray& Bytes) { (void)!::write(FMaster, Bytes.constData(), Bytes.size()); }

    SimBus& FModel;
    int FMaster = -1;
    int FSlave = -1;
    QByteArray FIn;
};

const QString kEchoNote = QStringLiteral("; COM1: эхо линии учтено");

// A read and a write of threshold 1 (register 8 of kind 2), each with its outcome handled.
bool ReadAndWrite(TWindowOnSimBus& F) {
    return F.Read() && F.Form->WriteRegister(0, 8, 1234) == rrSent && F.WaitOutcome() &&
           F.Panel(3) == QStringLiteral("№1: Ok") && F.Device().Register(8) == 1234;
}

} // namespace

class TestEchoLine : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ClearPortEchoes(); }
    void declared();
    void foundOnFirstRead();
    void writeBeforeEchoFound();
    void refusedWriteBeforeEchoFound();
    void lateRefusalBeforeEchoFound();
    void lineWithoutEcho();
};

void TestEchoLine::declared() {
    QString Error;
    QVERIFY(SetPortEchoOption(QStringLiteral("COM1"), &Error));
    TWindowOnSimBus F(2);
    F.Bus.SetFault(1, {SimFault::Echo, 0});
    F.Device().SetRegister(9, 2000);
    QVERIFY(F.Form->MB->LocalEcho());
    QVERIFY(ReadAndWrite(F));
    QCOMPARE(RegImage[5], F.Device().Register(5));
    QCOMPARE(F.Form->FErrCount, 0);
}

// The first read shows the echo: it is still read correctly, said once, and kept.
void TestEchoLine::foundOnFirstRead() {
    TWindowOnSimBus F(2);
    F.Bus.SetFault(1, {SimFault::Echo, 0});
    F.Device().SetRegister(9, 2000);
    QVERIFY(!F.Form->MB->LocalEcho());
    QVERIFY(F.Read());
    QTRY_COMPARE(F.Panel(3), QStringLiteral("№1: Ok") + kEchoNote);
    QCOMPARE(RegImage[5], F.Device().Register(5));
    QVERIFY(F.Form->MB->LocalEcho());
    QVERIFY(ReadAndWrite(F));
    QTest::qWait(50);
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(F.Form->FErrCount, 0);
}

// A read answered without echo shows a line that does not echo: a write then takes the first
// copy of itself as its reply, at once; the read after it finds the echo and the instrument's
// late reply to the write disturbs nothing.
void TestEchoLine::writeBeforeEchoFound() {
    TWindowOnSimBus F(2);
    F.Device().SetRegister(9, 2000);
    QVERIFY(F.Read());
    F.Bus.SetFault(1, {SimFault::Echo, 0});
    QCOMPARE(F.Form->WriteRegister(1, 8, 1234), int(rrSent));
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Device().Register(8), 1234);
    QVERIFY(F.Read());
    QCOMPARE(RegImage[8], 1234);
    QVERIFY(F.Form->MB->LocalEcho());
    QCOMPARE(F.Form->FErrCount, 0);
}

// Before anything shows whether the line echoes, a write is not the first exchange: the read
// before it finds the echo. An instrument that refuses everything refuses that read, and the
// write is not sent: the window shows the refusal and journals no write.
void TestEchoLine::refusedWriteBeforeEchoFound() {
    TRecordsOnSimBus F(2);
    F.Bus.SetFault(1, {SimFault::Echo, 3});
    F.Form->SBtGo->click();
    QVERIFY(F.WaitOutcome());
    QVERIFY(!F.Requests.empty());
    QVERIFY(F.Writes().empty());
    QCOMPARE(F.Form->FErrCount, 1);
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ошибка 03") + kEchoNote);
    QVERIFY(F.Form->MB->LocalEcho());
    QCOMPARE(F.Journal().size(), 1);
}

// The window knows the instrument (as when the line view has met it on a master of its own), but
// not whether the line echoes: a read goes first, so the write's copy is known for the echo, and
// the refusal that comes later is what the window shows.
void TestEchoLine::lateRefusalBeforeEchoFound() {
    TRecordsOnSimBus F(2);
    TSlowEchoLine Line(F.Bus);
    QVERIFY(!Line.Path.isEmpty());
    SetPortPath(1, Line.Path);
    F.Form->SBtGo->click();
    QTRY_VERIFY(!Line.Functions.empty() && Line.Functions.back() == 6);
    QVERIFY(F.WaitOutcome());
    QCOMPARE(Line.Functions.front(), 3);
    QCOMPARE(std::count(Line.Functions.begin(), Line.Functions.end(), 6), 1);
    QCOMPARE(F.Form->FErrCount, 1);
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ошибка 03") + kEchoNote);
    QVERIFY(F.Form->MB->LocalEcho());
    const QList<QStringList> Rows = F.Journal();
    QCOMPARE(Rows.size(), 2);
    QCOMPARE(Rows[1][6], QStringLiteral("Переключить"));
    QVERIFY2(Rows[1][11].startsWith(QStringLiteral("Ошибка 03")), qPrintable(Rows[1][11]));
}

// Answers, exceptions and silence on a line without echo never mark it echoing.
void TestEchoLine::lineWithoutEcho() {
    TWindowOnSimBus F(2);
    F.Device().SetRegister(9, 2000);
    QVERIFY(ReadAndWrite(F));
    F.Bus.SetFault(1, {SimFault::Exception, 2});
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(F.WaitOutcome());
    F.Bus.SetFault(1, {SimFault::Silence, 0});
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Form->FErrCount, 2);
    QVERIFY(!F.Form->MB->LocalEcho());
    QVERIFY(!F.Panel(3).contains(QStringLiteral("эхо")));
}

QTEST_MAIN(TestEchoLine)
#include "tst_echoline.moc"
