// An independent master (mbpoll, built on libmodbus) reads and writes the simulated
// instruments: the simulator speaks standard Modbus RTU, not only the utility's dialect.
#include "SimBus.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TestSimMbpoll : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsRegisters();
    void writesThreshold();

private:
    // Runs mbpoll once against the bus (register numbers as on the wire), writing `values`
    // if any, and returns its output.
    QString Mbpoll(const QStringList& args, const QStringList& values = {});

    SimBus FBus;
};

void TestSimMbpoll::initTestCase() {
    if (QStandardPaths::findExecutable("mbpoll").isEmpty())
        QFAIL("mbpoll is not installed (scripts/deps installs it)");
    QString error;
    QVERIFY2(FBus.Open(error), qPrintable(error));
    FBus.AddDevice(17, 3);
}

QString TestSimMbpoll::Mbpoll(const QStringList& args, const QStringList& values) {
    QProcess mbpoll;
    mbpoll.setProcessChannelMode(QProcess::MergedChannels);
    mbpoll.start("mbpoll", QStringList{"-m", "rtu", "-a", "17", "-0", "-t", "4", "-b", "9600", "-P",
                                       "even", "-1", "-o", "1"} +
                               args + QStringList{FBus.SlavePath()} + values);
    // The bus answers on this event loop, so wait with it running.
    QSignalSpy finished(&mbpoll, &QProcess::finished);
    if (!finished.wait(5000))
        return "mbpoll did not finish";
    const QString output = QString::fromLocal8Bit(mbpoll.readAll());
    return mbpoll.exitCode() == 0 ? output : "mbpoll failed: " + output;
}

void TestSimMbpoll::readsRegisters() {
    const QString output = Mbpoll({"-r", "1", "-c", "13"});
    const SimDevice& device = *FBus.Device(17);
    // Lines such as "[11]: 	61057 (-4479)": the register and its unsigned value.
    QRegularExpression line(R"(^\[(\d+)\]:\s+(\d+))", QRegularExpression::MultilineOption);
    int seen = 0;
    for (const auto& m : line.globalMatch(output)) {
        const int reg = m.captured(1).toInt();
        QCOMPARE(m.captured(2).toUInt(), uint(device.Register(reg)));
        ++seen;
    }
    QVERIFY2(seen == 13, qPrintable(output));
}

void TestSimMbpoll::writesThreshold() {
    const QString output = Mbpoll({"-r", "8"}, {"1500"});
    QVERIFY2(output.contains("Written 1 references"), qPrintable(output));
    QCOMPARE(FBus.Device(17)->Register(8), quint16(1500));
}

QTEST_GUILESS_MAIN(TestSimMbpoll)
#include "tst_sim_mbpoll.moc"
