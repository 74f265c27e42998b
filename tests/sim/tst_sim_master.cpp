// The utility's own master against the simulator, exchange by exchange as the window makes
// them: what the instruments answer and each fault end in the outcomes the window reports.
#include "Modbusm.h"
#include "PortNames.h"
#include "SimBus.h"

#include <QtTest>

using Codes = QList<int>; // outcomes in order: 0 a reply accepted, else the error code

// Each row drives one exchange of the utility's master over the simulated bus and records every
// outcome the master reports, so a fault that brings two outcomes shows as two codes.
class TestSimMaster : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void outcomes_data();
    void outcomes();

private:
    // Made afresh for each row in init and dropped in cleanup, so a fault set on one row never
    // reaches the next.
    std::unique_ptr<SimBus> FBus;
    std::unique_ptr<TModbusM> FMB;
    // Filled by the two callbacks set in init: 0 for each accepted reply, the master's last error
    // code for each failure.
    Codes FCodes;
};

void TestSimMaster::init() {
    FBus = std::make_unique<SimBus>();
    QString error;
    QVERIFY2(FBus->Open(error), qPrintable(error));
    FBus->AddDevice(1, 3);
    FBus->AddDevice(5, 5);
    // The master opens COM1, which this maps to the bus's pseudo-terminal; cleanup clears the
    // mapping again.
    SetPortPath(1, FBus->SlavePath());
    FMB = std::make_unique<TModbusM>();
    FMB->SetComPort(pnCOM1);
    FMB->SetComPortParity(ptEVEN);
    // 500 ms divides the delay rows: 150 ms stays inside it and is accepted, 700 ms passes it and
    // ends in code 7, as silence does.
    FMB->SetFTimeout(500);
    FCodes.clear();
    FMB->OnResponseReady = [this](QObject*) { FCodes << 0; };
    FMB->OnError = [this](QObject*, const QString&) { FCodes << FMB->FLastError; };
}

void TestSimMaster::cleanup() {
    // The master, whose port is the bus's line, goes first, then the bus, then the port mapping.
    FMB.reset();
    FBus.reset();
    ClearPortPaths();
}

void TestSimMaster::outcomes_data() {
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("quantityOrValue");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Codes>("codes");

    // The instrument at 1 answers 13 registers from offset 1; asking for 14 reaches past its map
    // and ends in code 2.
    QTest::newRow("read kind 3") << 1 << 3 << 1 << 13 << "" << Codes{0};
    QTest::newRow("write threshold") << 5 << 6 << 7 << 3000 << "" << Codes{0};
    QTest::newRow("read past the map") << 1 << 3 << 1 << 14 << "" << Codes{2};
    QTest::newRow("function 4") << 1 << 4 << 1 << 1 << "" << Codes{1};
    QTest::newRow("no instrument") << 2 << 3 << 1 << 13 << "" << Codes{7};
    QTest::newRow("silence") << 1 << 3 << 1 << 13 << "1:silence" << Codes{7};
    QTest::newRow("delay within time-out") << 1 << 3 << 1 << 13 << "1:delay=150" << Codes{0};
    // The late reply is no second outcome.
    QTest::newRow("delay past time-out") << 1 << 3 << 1 << 13 << "1:delay=700" << Codes{7};
    QTest::newRow("bad CRC") << 1 << 3 << 1 << 13 << "1:bad-crc" << Codes{9};
    QTest::newRow("exception 6") << 1 << 3 << 1 << 13 << "1:exception=6" << Codes{6};
    // The acknowledgement gives 5 and the reply that never follows gives 7, so the master reports
    // both in that order.
    QTest::newRow("exception 5 then silence")
        << 1 << 3 << 1 << 13 << "1:ack-silence" << Codes{5, 7};
    // The master waits for the rest of a reply that comes in two parts.
    QTest::newRow("split") << 1 << 3 << 1 << 13 << "1:split" << Codes{0};
    QTest::newRow("garbage") << 1 << 3 << 1 << 13 << "1:garbage" << Codes{9};
}

void TestSimMaster::outcomes() {
    QFETCH(int, slave);
    QFETCH(int, function);
    QFETCH(int, offset);
    QFETCH(int, quantityOrValue);
    QFETCH(QString, fault);
    QFETCH(Codes, codes);
    if (!fault.isEmpty()) {
        int address = 0;
        SimFault f;
        QString error;
        QVERIFY2(ParseFault(fault, address, f, error), qPrintable(error));
        FBus->SetFault(address, f);
    }
    FMB->SlaveId = quint8(slave);
    FMB->FunctionCode = quint8(function);
    FMB->Offset = quint16(offset);
    // A write of one register (function 6) carries one value, so the quantity is 1 and the value
    // goes into the write data high byte first: 3000 becomes 0x0B, 0xB8.
    FMB->Quantity = quint16(function == 6 ? 1 : quantityOrValue);
    FMB->FWriteData = {quint8(quantityOrValue >> 8), quint8(quantityOrValue & 0xFF)};
    QVERIFY2(FMB->Connect(), qPrintable(FMB->LastConnectError()));
    FMB->Query();
    // Waits up to 2 s, well past the 500 ms time-out, for as many outcomes as the row expects,
    // then their codes and order must match.
    QTRY_COMPARE_WITH_TIMEOUT(FCodes.size(), codes.size(), 2000);
    QCOMPARE(FCodes, codes);
    FMB->Disconnect();
    // Only a row ending in an accepted reply has data to check against the instrument.
    if (codes.last() != 0)
        return;
    // What the master accepted is what the instrument holds.
    SimDevice& device = *FBus->Device(slave);
    const TDataByte& data = FMB->FReadData;
    if (function == 6) {
        QCOMPARE(device.Register(offset), quint16(quantityOrValue));
        QCOMPARE(data, TDataByte({quint8(quantityOrValue >> 8), quint8(quantityOrValue)}));
        return;
    }
    // A read returns two bytes per register, high byte first: 13 registers give 26 bytes, and
    // bytes 2i and 2i+1 must form register offset + i.
    QCOMPARE(data.size(), std::size_t(2 * quantityOrValue));
    for (int i = 0; i < quantityOrValue; ++i)
        QCOMPARE(quint16(data[2 * i] << 8 | data[2 * i + 1]), device.Register(offset + i));
}

QTEST_GUILESS_MAIN(TestSimMaster)
#include "tst_sim_master.moc"
