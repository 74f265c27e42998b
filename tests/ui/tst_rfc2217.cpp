// The window on an RFC 2217 serial server: ser2net in front of the simulator's pseudo-terminal.
#include "WindowOnSimBus.h"

#include "LoopbackPort.h"
#include "Requests.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString Ser2netProgram() {
    return QStandardPaths::findExecutable(
        QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

// ser2net serving `device` by RFC 2217 on a loopback port, with a configuration of its own.
class TSer2net {
public:
    bool Start(const QString& Device) {
        // ser2net cannot say which port it took when given 0.
        Port = FreeLoopbackPort();
        QFile Config(FDir.filePath(QStringLiteral("ser2net.yaml")));
        if (!Config.open(QIODevice::WriteOnly))
            return false;
        Config.write(QStringLiteral("connection: &orvik\n"
                                    "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                                    "  connector: serialdev,%2,9600n81,local\n"
                                    "  options:\n"
                                    "    kickolduser: false\n"
                                    "    mdns: false\n")
                         .arg(Port)
                         .arg(Device)
                         .toUtf8());
        Config.close();
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(Ser2netProgram(),
                       {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"),
                        Config.fileName(), QStringLiteral("-P"),
                        FDir.filePath(QStringLiteral("pid"))});
        return FProcess.waitForStarted(5000) &&
               QTest::qWaitFor([this] { return Listening(); }, 5000);
    }

    ~TSer2net() {
        FProcess.terminate();
        FProcess.waitForFinished(5000);
    }

    QString Url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(Port); }

    quint16 Port = 0;

private:
    bool Listening() const {
        QTcpSocket Probe;
        Probe.connectToHost(QHostAddress::LocalHost, Port);
        return Probe.waitForConnected(200);
    }

    QTemporaryDir FDir;
    QProcess FProcess;
};

// The line settings the terminal has now, as tcgetattr reads them.
termios TerminalSettings(const QString& Path) {
    termios Settings{};
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (Fd >= 0) {
        tcgetattr(Fd, &Settings);
        ::close(Fd);
    }
    return Settings;
}

} // namespace

class TestRfc2217 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readAndLineSettings();
    void replyReadAsItArrives();
};

void TestRfc2217::init() {
    if (Ser2netProgram().isEmpty())
        QFAIL("ser2net is not installed (scripts/deps installs it)");
}

// The window's speed reaches the terminal behind the server, on every change.
void TestRfc2217::readAndLineSettings() {
    TWindowOnSimBus F(3);
    TSer2net Server;
    QVERIFY(Server.Start(F.Bus.SlavePath()));
    SetPortPath(1, Server.Url());

    QVERIFY(F.Read());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(RegImage[5], F.Device().Register(5));
    // A pseudo-terminal keeps the speed it is given, but never a parity bit.
    termios Line = TerminalSettings(F.Bus.SlavePath());
    QCOMPARE(cfgetospeed(&Line), speed_t(B19200));

    QVERIFY(F.Read());
    F.Form->CBPortSpeed->setCurrentText(QStringLiteral("38400"));
    F.Form->CBPortSpeedChange(F.Form->CBPortSpeed);
    QVERIFY(F.Read());
    Line = TerminalSettings(F.Bus.SlavePath());
    QCOMPARE(cfgetospeed(&Line), speed_t(B38400));
}

// The server's own commands (answers to the settings, negotiation) never pass for a line that
// is readable with nothing to read: the reply is handled in the activation of the master's
// read notifier, not at a later poll.
void TestRfc2217::replyReadAsItArrives() {
    TWindowOnSimBus F(3);
    TSer2net Server;
    QVERIFY(Server.Start(F.Bus.SlavePath()));
    SetPortPath(1, Server.Url());
    for (int Round = 1; Round <= 2; ++Round) {
        QCOMPARE(F.Form->ReadRegisters(0, 1, 13), int(rrSent));
        QSocketNotifier* Notifier = nullptr;
        for (QSocketNotifier* Each : F.Form->MB->findChildren<QSocketNotifier*>())
            if (Each->type() == QSocketNotifier::Read && Each->isEnabled())
                Notifier = Each;
        QVERIFY(Notifier);
        std::vector<int> RxAtActivation;
        connect(Notifier, &QSocketNotifier::activated, this,
                [&] { RxAtActivation.push_back(F.Form->FRxCount); });
        QVERIFY(F.WaitIdle());
        QCOMPARE(F.Form->FRxCount, Round);
        QCOMPARE(RxAtActivation, std::vector<int>{Round});
    }
}

QTEST_MAIN(TestRfc2217)
#include "tst_rfc2217.moc"
