// orvik-gateway against simulated instruments on a pseudo-terminal and a real mosquitto broker
// of the case's own on a free loopback port, watched through mosquitto_sub: what it publishes
// and in which order, its Last Will, the broker going away and coming back, the command topics
// it ignores, and the settings it refuses.
#include "GatewayOutbox.h"
#include "SimBus.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kMb4 = 3;
constexpr int kX22 = 5;
constexpr quint8 kWrite = 6;
constexpr int kMb4GasRegister = 2;
// Generous: the machine running the tests may be busy.
constexpr int kWaitMs = 20000;

const QString kSite = QStringLiteral("plant1");

bool Accepts(int Port) {
    const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(quint16(Port));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool Done = ::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
    ::close(Socket);
    return Done;
}

int FreePort() {
    const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Size = sizeof Address;
    ::bind(Socket, reinterpret_cast<sockaddr*>(&Address), Size);
    ::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Size);
    ::close(Socket);
    return ntohs(Address.sin_port);
}

void Write(const QString& Path, const QByteArray& Text) {
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Text);
}

// One message as mosquitto_sub -v prints it.
struct TSeen {
    QString Topic;
    QByteArray Payload;
    QJsonObject Json() const { return QJsonDocument::fromJson(Payload).object(); }
};

// A mosquitto of the case's own, in Dir, that keeps its sessions across a restart.
class TBroker {
public:
    explicit TBroker(const QString& Dir) : FDir(Dir), FPort(FreePort()) {
        Write(FDir + "/mosquitto.conf", QStringLiteral("listener %1 127.0.0.1\n"
                                                       "allow_anonymous true\n"
                                                       "persistence true\n"
                                                       "persistence_location %2/\n")
                                            .arg(FPort)
                                            .arg(FDir)
                                            .toUtf8());
    }
    ~TBroker() { Stop(SIGKILL); }

    bool Start() {
        FProcess.start(QStringLiteral("mosquitto"), {"-c", FDir + "/mosquitto.conf"});
        return FProcess.waitForStarted(kWaitMs) &&
               QTest::qWaitFor([this] { return Accepts(FPort); }, kWaitMs);
    }
    void Stop(int Signal) {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(FProcess.processId()), Signal);
        FProcess.waitForFinished(kWaitMs);
    }
    int Port() const { return FPort; }

private:
    QString FDir;
    int FPort;
    QProcess FProcess;
};

// mosquitto_sub on everything under orvik/, an independent client; with a session of its own
// the broker keeps its messages while it is away.
class TSubscriber {
public:
    TSubscriber(int Port, bool Session) : FPort(Port) {
        QStringList Args{"-h", "127.0.0.1", "-p",     QString::number(Port), "-v", "-q",
                         "1",  "-t",        "orvik/#"};
        if (Session)
            Args << "-c"
                 << "-i"
                 << "tst-gateway-subscriber";
        QObject::connect(&FProcess, &QProcess::readyReadStandardOutput, &FProcess, [this] {
            while (FProcess.canReadLine()) {
                const QByteArray Line = FProcess.readLine().chopped(1);
                // mosquitto_sub prints an empty payload as "(null)".
                const int Space = int(Line.indexOf(' '));
                const QByteArray Payload = Line.mid(Space + 1);
                Seen.push_back({QString::fromUtf8(Line.left(Space)),
                                Payload == "(null)" ? QByteArray() : Payload});
            }
        });
        FProcess.start(QStringLiteral("mosquitto_sub"), Args);
    }
    ~TSubscriber() {
        FProcess.kill();
        FProcess.waitForFinished();
    }

    // Subscribed once a message of its own comes back.
    bool Ready() {
        return QTest::qWaitFor(
            [this] {
                QProcess::execute(QStringLiteral("mosquitto_pub"),
                                  {"-h", "127.0.0.1", "-p", QString::number(FPort), "-t",
                                   "orvik/probe", "-m", "probe"});
                return QTest::qWaitFor([this] { return Index("orvik/probe") >= 0; }, 500);
            },
            kWaitMs);
    }
    // Of the first message on Topic at or after From whose payload holds Part; -1 when none.
    int Index(const QString& Topic, const QByteArray& Part = {}, int From = 0) const {
        for (int I = From; I < int(Seen.size()); ++I)
            if (Seen[I].Topic == Topic && Seen[I].Payload.contains(Part))
                return I;
        return -1;
    }
    bool WaitFor(const QString& Topic, const QByteArray& Part = {}, int From = 0) const {
        return QTest::qWaitFor([&] { return Index(Topic, Part, From) >= 0; }, kWaitMs);
    }
    QString Dump() const {
        QString Text;
        for (const TSeen& S : Seen)
            Text += S.Topic + ' ' + QString::fromUtf8(S.Payload) + '\n';
        return Text;
    }

    std::vector<TSeen> Seen;

private:
    int FPort;
    QProcess FProcess;
};

QString Topic(int Address, const char* Leaf) {
    return QStringLiteral("orvik/%1/COM1/%2/%3").arg(kSite).arg(Address).arg(QLatin1String(Leaf));
}

// An MB4 at address 1 and an X-22 at address 5 on a simulated line, a broker, and the
// gateway's settings and site list in a folder of the case's own.
class TSite {
public:
    TSite() : Broker(Dir.path()) {
        QString Error;
        Opened = Line.Open(Error);
        Line.AddDevice(1, kMb4);
        Line.AddDevice(5, kX22);
        QObject::connect(&Line, &SimBus::RequestReceived, &Line,
                         [this](const QByteArray& Frame) { Frames << Frame; });
        Write(Dir.filePath("site.list"), "orvik-line 1\nCOM1 1\nCOM1 5\n");
    }
    ~TSite() {
        if (Gateway.state() != QProcess::NotRunning) {
            Gateway.kill();
            Gateway.waitForFinished();
        }
    }

    QByteArray Settings(int PeriodMs) const {
        return QStringLiteral("# the case's gateway\n"
                              "broker = mqtt://127.0.0.1:%1\n"
                              "site = %2\n"
                              "poll-period = %3\n"
                              "port = COM1=%4\n"
                              "list = site.list\n")
                   .arg(Broker.Port())
                   .arg(kSite)
                   .arg(PeriodMs / 1000.0)
                   .arg(Line.SlavePath())
                   .toUtf8() +
               Extra;
    }
    bool Start(int PeriodMs = 500) {
        const QString Config = Dir.filePath("gateway.conf");
        Write(Config, Settings(PeriodMs));
        Gateway.start(ORVIK_GATEWAY, {"--config", Config});
        return Gateway.waitForStarted(kWaitMs);
    }
    QString Log() { return FLog += QString::fromUtf8(Gateway.readAllStandardError()); }
    // Reads of Address the gateway has sent.
    int Reads(quint8 Address) const {
        return int(std::count_if(Frames.begin(), Frames.end(), [&](const QByteArray& F) {
            return F.size() > 1 && quint8(F[0]) == Address && quint8(F[1]) == 3;
        }));
    }
    // Waits until the gateway has read Address twice more, so that it has seen a change.
    bool Polled(quint8 Address) {
        const int Before = Reads(Address);
        return QTest::qWaitFor([&] { return Reads(Address) >= Before + 2; }, kWaitMs);
    }

    QTemporaryDir Dir;
    TBroker Broker;
    QByteArray Extra; // more settings
    bool Opened = false;
    SimBus Line;
    QList<QByteArray> Frames;
    QProcess Gateway;

private:
    QString FLog;
};

} // namespace

class TstGateway : public QObject {
    Q_OBJECT
private slots:
    void stateThenReadings();
    void alarmAtThePollsEnd();
    void willOnSigkill_data();
    void willOnSigkill();
    void brokerRestarted();
    void commandIgnored();
    void hangupRereads();
    void lineAtItsOwnSpeed();
    void badSettings_data();
    void badSettings();
    void outbox_data();
    void outbox();
};

// Each instrument's retained state comes before its first reading; readings follow in time
// order with the values the simulator holds.
// A line of its own speed is polled at it: its instruments answer only at 9600 bit/s.
void TstGateway::lineAtItsOwnSpeed() {
    TSite S;
    QVERIFY(S.Opened);
    S.Line.SetLine(0, {9600, 'N'});
    S.Extra = "line = COM1 9600 none\n";
    QVERIFY(S.Broker.Start());
    TSubscriber Sub(S.Broker.Port(), false);
    QVERIFY(Sub.Ready());
    QVERIFY(S.Start());
    QVERIFY2(Sub.WaitFor(Topic(5, "reading")), qPrintable(Sub.Dump() + S.Log()));
}

void TstGateway::stateThenReadings() {
    TSite S;
    QVERIFY(S.Opened);
    QVERIFY(S.Broker.Start());
    TSubscriber Sub(S.Broker.Port(), false);
    QVERIFY(Sub.Ready());
    QVERIFY(S.Start());
    QVERIFY2(Sub.WaitFor(Topic(5, "reading"), {}, Sub.Index(Topic(5, "reading")) + 1),
             qPrintable(Sub.Dump() + S.Log()));
    QVERIFY(Sub.Index(QStringLiteral("orvik/plant1/gateway"), "online") >= 0);
    for (int Address : {1, 5}) {
        const int State = Sub.Index(Topic(Address, "state"));
        QVERIFY2(State >= 0 && State < Sub.Index(Topic(Address, "reading")),
                 qPrintable(Sub.Dump()));
        const QJsonObject Said = Sub.Seen[State].Json();
        QCOMPARE(Said.value("online").toBool(), true);
        QCOMPARE(Said.value("serial").toString(),
                 QString::number(26000000 + (Address == 1 ? kMb4 : kX22) * 100000 + Address));
        QCOMPARE(Said.value("thresholds").toObject().value("threshold1").toDouble(), 10.0);
        QCOMPARE(Said.value("units").toString(), QStringLiteral("%vol"));
    }
    QCOMPARE(Sub.Seen[Sub.Index(Topic(1, "state"))].Json().value("kind").toString(),
             QStringLiteral("ОРВИК-X-X1 MB4"));
    QVERIFY(Sub.Seen[Sub.Index(Topic(1, "state"))].Json().value("range").isDouble());
    QVERIFY(Sub.Seen[Sub.Index(Topic(5, "state"))].Json().value("range").isNull());
    QDateTime Last;
    for (const TSeen& Seen : Sub.Seen) {
        if (Seen.Topic != Topic(1, "reading"))
            continue;
        const QJsonObject Reading = Seen.Json();
        const QString Time = Reading.value("time").toString();
        QVERIFY2(Time.endsWith(u'Z'), qPrintable(Time));
        const QDateTime At = QDateTime::fromString(Time, Qt::ISODateWithMs);
        QVERIFY(At > Last);
        Last = At;
        QCOMPARE(Reading.value("gas").toDouble(), 0.08);
        QCOMPARE(Reading.value("status").toObject().value("word").toString(),
                 QStringLiteral("0000"));
        QCOMPARE(Reading.value("status").toObject().value("outputFixed").toBool(), false);
        QVERIFY(Reading.value("temperature").isDouble());
    }
    // Retained: a subscriber that comes later is told at once.
    TSubscriber Late(S.Broker.Port(), false);
    QVERIFY(Late.WaitFor(Topic(5, "state"), "ОРВИК-X-22"));
    QVERIFY(Late.Index(QStringLiteral("orvik/plant1/gateway"), "online") >= 0);
}

// An alarm goes out as the poll that saw it ends, before the next instrument of the round is
// read; each change of alarm is told once, and its end as "cleared".
void TstGateway::alarmAtThePollsEnd() {
    TSite S;
    QVERIFY(S.Opened);
    QVERIFY(S.Broker.Start());
    TSubscriber Sub(S.Broker.Port(), false);
    QVERIFY(Sub.Ready());
    // A long period: the round's end is far from the poll's.
    QVERIFY(S.Start(3000));
    QVERIFY(Sub.WaitFor(Topic(5, "reading")));
    S.Line.SetFault(1, {SimFault::Silence, 0});
    QVERIFY2(Sub.WaitFor(Topic(1, "alarm"), "silent"), qPrintable(Sub.Dump() + S.Log()));
    const int Silent = Sub.Index(Topic(1, "alarm"), "silent");
    QVERIFY(Sub.WaitFor(Topic(5, "reading"), {}, Silent));
    QVERIFY2(Sub.Index(Topic(1, "state"), "\"online\":false") < Silent, qPrintable(Sub.Dump()));
    S.Line.SetFault(1, {SimFault::None, 0});
    S.Line.Device(1)->SetRegister(kMb4GasRegister, 1500);
    QVERIFY2(Sub.WaitFor(Topic(1, "alarm"), "threshold1"), qPrintable(Sub.Dump()));
    S.Line.Device(1)->SetRegister(kMb4GasRegister, 2500);
    QVERIFY(Sub.WaitFor(Topic(1, "alarm"), "threshold2"));
    S.Line.Device(1)->SetRegister(kMb4GasRegister, 8);
    QVERIFY(Sub.WaitFor(Topic(1, "alarm"), "cleared"));
    // A word from 9999 on is the instrument's state, not gas: a fault, whatever the thresholds.
    S.Line.Device(1)->SetRegister(kMb4GasRegister, 0xFFFF);
    QVERIFY2(Sub.WaitFor(Topic(1, "alarm"), "fault"), qPrintable(Sub.Dump()));
    const QJsonObject Marked =
        Sub.Seen[Sub.Index(Topic(1, "reading"), "mark", Sub.Index(Topic(1, "alarm"), "fault") - 1)]
            .Json();
    QVERIFY(Marked.value("gas").isNull());
    QCOMPARE(Marked.value("mark").toString(), QStringLiteral("FFFF"));
    S.Line.Device(1)->SetRegister(kMb4GasRegister, 8);
    QVERIFY(Sub.WaitFor(Topic(1, "alarm"), "cleared", Sub.Index(Topic(1, "alarm"), "fault")));
    QVERIFY(S.Polled(1));
    QStringList Alarms;
    for (const TSeen& Seen : Sub.Seen)
        if (Seen.Topic == Topic(1, "alarm"))
            Alarms << Seen.Json().value("alarm").toString();
    QCOMPARE(Alarms,
             QStringList({"silent", "threshold1", "threshold2", "cleared", "fault", "cleared"}));
    const QJsonObject Threshold2 = Sub.Seen[Sub.Index(Topic(1, "alarm"), "threshold2")].Json();
    QCOMPARE(Threshold2.value("gas").toDouble(), 25.0);
    QVERIFY(Sub.Index(Topic(5, "alarm")) < 0);
}

// Killed, the broker says "offline" for it (its Will); stopped, it says so itself and leaves
// with status 0.
void TstGateway::willOnSigkill_data() {
    QTest::addColumn<int>("Signal");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TstGateway::willOnSigkill() {
    QFETCH(int, Signal);
    TSite S;
    QVERIFY(S.Opened);
    QVERIFY(S.Broker.Start());
    TSubscriber Sub(S.Broker.Port(), false);
    QVERIFY(Sub.Ready());
    QVERIFY(S.Start());
    QVERIFY(Sub.WaitFor(QStringLiteral("orvik/plant1/gateway"), "online"));
    ::kill(pid_t(S.Gateway.processId()), Signal);
    QVERIFY2(Sub.WaitFor(QStringLiteral("orvik/plant1/gateway"), "offline"),
             qPrintable(Sub.Dump()));
    QVERIFY(QTest::qWaitFor([&] { return S.Gateway.state() == QProcess::NotRunning; }, kWaitMs));
    if (Signal == SIGTERM) {
        QCOMPARE(S.Gateway.exitStatus(), QProcess::NormalExit);
        QCOMPARE(S.Gateway.exitCode(), 0);
    }
}

// The broker goes; the alarms raised meanwhile reach the subscriber, whose session the broker
// kept, in the order they were raised, once the gateway is back.
void TstGateway::brokerRestarted() {
    TSite S;
    QVERIFY(S.Opened);
    QVERIFY(S.Broker.Start());
    auto Sub = std::make_unique<TSubscriber>(S.Broker.Port(), true);
    QVERIFY(Sub->Ready());
    QVERIFY(S.Start());
    QVERIFY(Sub->WaitFor(Topic(5, "reading")));
    S.Broker.Stop(SIGTERM);
    QVERIFY(QTest::qWaitFor([&] { return S.Log().contains("lost the broker"); }, kWaitMs));
    S.Line.Device(1)->SetRegister(kMb4GasRegister, 1500);
    QVERIFY(S.Polled(1));
    S.Line.Device(1)->SetRegister(kMb4GasRegister, 2500);
    QVERIFY(S.Polled(1));
    S.Line.SetFault(5, {SimFault::Silence, 0});
    QVERIFY(S.Polled(5));
    const int Before = int(Sub->Seen.size());
    QVERIFY(S.Broker.Start());
    QVERIFY2(Sub->WaitFor(Topic(5, "alarm"), "silent", Before), qPrintable(Sub->Dump() + S.Log()));
    const int Threshold1 = Sub->Index(Topic(1, "alarm"), "threshold1", Before);
    const int Threshold2 = Sub->Index(Topic(1, "alarm"), "threshold2", Before);
    const int Silent = Sub->Index(Topic(5, "alarm"), "silent", Before);
    QVERIFY2(Threshold1 >= 0 && Threshold1 < Threshold2 && Threshold2 < Silent,
             qPrintable(Sub->Dump()));
    // Readings taken after the return come after what waited.
    const int Reading = Sub->Index(Topic(1, "reading"), {}, Before);
    QVERIFY2(Reading < 0 || Reading > Silent, qPrintable(Sub->Dump()));
    QVERIFY(Sub->WaitFor(Topic(1, "reading"), "25", Silent));
    QVERIFY(S.Log().contains("connected to"));
}

// A command is logged and nothing is written to any instrument.
void TstGateway::commandIgnored() {
    TSite S;
    QVERIFY(S.Opened);
    QVERIFY(S.Broker.Start());
    TSubscriber Sub(S.Broker.Port(), false);
    QVERIFY(Sub.Ready());
    QVERIFY(S.Start());
    QVERIFY(Sub.WaitFor(Topic(1, "reading")));
    QProcess::execute(QStringLiteral("mosquitto_pub"),
                      {"-h", "127.0.0.1", "-p", QString::number(S.Broker.Port()), "-q", "1", "-t",
                       Topic(1, "command"), "-m", "{\"zero\":true}"});
    QVERIFY(QTest::qWaitFor([&] { return S.Log().contains("ignored"); }, kWaitMs));
    QVERIFY(S.Log().contains(Topic(1, "command")));
    QVERIFY(S.Polled(1));
    QVERIFY(std::none_of(S.Frames.begin(), S.Frames.end(), [](const QByteArray& F) {
        return F.size() > 1 && quint8(F[1]) == kWrite;
    }));
    QCOMPARE(S.Gateway.state(), QProcess::Running);
}

// SIGHUP: an instrument added to the list is polled and published, one taken off has its
// retained state taken away; settings gone wrong meanwhile are told and the lists stay.
void TstGateway::hangupRereads() {
    TSite S;
    QVERIFY(S.Opened);
    S.Line.AddDevice(17, 1);
    QVERIFY(S.Broker.Start());
    TSubscriber Sub(S.Broker.Port(), false);
    QVERIFY(Sub.Ready());
    QVERIFY(S.Start());
    QVERIFY(Sub.WaitFor(Topic(5, "reading")));
    QVERIFY(Sub.Index(Topic(17, "state")) < 0);
    Write(S.Dir.filePath("site.list"), "orvik-line 1\nCOM1 1\nCOM1 17\n");
    const int Before = int(Sub.Seen.size());
    ::kill(pid_t(S.Gateway.processId()), SIGHUP);
    QVERIFY2(Sub.WaitFor(Topic(17, "state"), "\"online\":true", Before),
             qPrintable(Sub.Dump() + S.Log()));
    const int Cleared = Sub.Index(Topic(5, "state"), {}, Before);
    QVERIFY2(Cleared >= 0 && Sub.Seen[Cleared].Payload.isEmpty(), qPrintable(Sub.Dump()));
    QVERIFY(S.Log().contains("site lists reread: 2 instruments"));
    Write(S.Dir.filePath("gateway.conf"), "nonsense\n");
    ::kill(pid_t(S.Gateway.processId()), SIGHUP);
    QVERIFY(QTest::qWaitFor([&] { return S.Log().contains("not reread"); }, kWaitMs));
    QVERIFY(S.Log().contains("gateway.conf:1:"));
    QVERIFY(Sub.WaitFor(Topic(17, "reading"), {}, int(Sub.Seen.size())));
    QCOMPARE(S.Gateway.state(), QProcess::Running);
    QVERIFY(Sub.Index(Topic(5, "reading"), {}, Cleared) < 0);
}

// Each bad setting: one line on standard error naming the file (and the line where there is
// one), its exit status, and never the password.
void TstGateway::badSettings_data() {
    QTest::addColumn<QByteArray>("Settings");
    QTest::addColumn<int>("Code");
    QTest::addColumn<QString>("Says");
    const QByteArray Good = "site = plant1\nport = COM1=/dev/null\nlist = site.list\n";
    QTest::newRow("no broker") << Good << 3 << "gateway.conf: no broker";
    QTest::newRow("broker not a URL")
        << "broker = tcp://host\n" + Good << 3 << "gateway.conf:1: broker";
    QTest::newRow("missing site list")
        << QByteArray("broker = mqtt://127.0.0.1:1\nsite = plant1\nlist = absent.list\n") << 4
        << "gateway.conf:3: the site list";
    QTest::newRow("password readable by others")
        << "broker = mqtt://127.0.0.1:1\nuser = orvik\npassword-file = open.password\n" + Good << 5
        << "gateway.conf:3: the password file";
    QTest::newRow("mqtts without a CA")
        << "broker = mqtts://127.0.0.1\n" + Good << 3 << "gateway.conf:1: mqtts";
    QTest::newRow("CA not a certificate")
        << "broker = mqtts://127.0.0.1\nca-file = site.list\n" + Good << 4
        << "gateway.conf:2: ca-file";
    QTest::newRow("unknown setting") << "broker = mqtt://127.0.0.1\nbrokr = x\n" + Good << 3
                                     << "gateway.conf:2: unknown setting 'brokr'";
    QTest::newRow("port of no device")
        << QByteArray("broker = mqtt://127.0.0.1\nsite = plant1\nlist = com9.list\n") << 3
        << "gateway.conf:3: COM9";
    QTest::newRow("line of no standard speed")
        << "broker = mqtt://127.0.0.1\nline = COM1 9601 even\n" + Good << 3
        << "gateway.conf:2: line takes";
    QTest::newRow("checked") << "broker = mqtt://127.0.0.1\nline = COM1 9600 none\n" + Good << 0
                             << "the settings hold";
}

void TstGateway::badSettings() {
    QFETCH(QByteArray, Settings);
    QTemporaryDir Dir;
    Write(Dir.filePath("gateway.conf"), Settings);
    Write(Dir.filePath("site.list"), "orvik-line 1\nCOM1 1\n");
    Write(Dir.filePath("com9.list"), "orvik-line 1\nCOM9 1\n");
    Write(Dir.filePath("open.password"), "secret-word\n");
    QFile::setPermissions(Dir.filePath("open.password"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QProcess Gateway;
    Gateway.setProcessChannelMode(QProcess::MergedChannels);
    Gateway.start(ORVIK_GATEWAY, {"--config", Dir.filePath("gateway.conf"), "--check-config"});
    QVERIFY(Gateway.waitForFinished(kWaitMs));
    const QString Output = QString::fromUtf8(Gateway.readAll());
    QTEST(Gateway.exitCode(), "Code");
    QFETCH(QString, Says);
    QVERIFY2(Output.contains(Says), qPrintable(Output));
    QCOMPARE(Output.count(u'\n'), 1);
    QVERIFY(Output.startsWith(QStringLiteral("orvik-gateway: ")));
    QVERIFY(!Output.contains(QStringLiteral("secret")));
}

// Alarms (a) keep their order; a newer state (s, retained) takes the place of the one held for
// its topic; past the bound the oldest goes.
void TstGateway::outbox_data() {
    QTest::addColumn<QStringList>("Held");
    QTest::addColumn<int>("Bound");
    QTest::addColumn<QStringList>("Taken");
    QTest::addColumn<int>("Dropped");
    QTest::newRow("alarms in order")
        << QStringList{"a1", "a2", "a3"} << 10 << QStringList{"a1", "a2", "a3"} << 0;
    QTest::newRow("newer state in place of the held one")
        << QStringList{"s1", "a1", "s2", "a2"} << 10 << QStringList{"a1", "s2", "a2"} << 0;
    QTest::newRow("past the bound")
        << QStringList{"a1", "s1", "a2", "a3"} << 3 << QStringList{"s1", "a2", "a3"} << 1;
}

void TstGateway::outbox() {
    QFETCH(QStringList, Held);
    QFETCH(int, Bound);
    TGatewayOutbox Outbox{std::size_t(Bound)};
    int Dropped = 0;
    for (const QString& Token : Held) {
        const bool State = Token.startsWith(u's');
        if (!Outbox.Hold({State ? "orvik/p/COM1/1/state" : "orvik/p/COM1/1/alarm", Token.toUtf8(),
                          1, State}))
            ++Dropped;
    }
    QTEST(Dropped, "Dropped");
    QStringList Taken;
    for (const TMqttMessage& Message : Outbox.Take())
        Taken << QString::fromUtf8(Message.Payload);
    QTEST(Taken, "Taken");
    QVERIFY(Outbox.Empty());
}

QTEST_GUILESS_MAIN(TstGateway)
#include "tst_gateway.moc"
