/*
 * Runs the master against an independent Modbus RTU slave served by libmodbus on the peer end of a
 * pseudo-terminal. The slave answers from its own thread, polling the peer descriptor. Each test
 * connects the master to COM4, which is mapped to the pty's slave path. Exchange then sends one
 * query and spins the event loop until the master raises an event.
 */
#include "MasterFixture.h"
#include "PtyPair.h"

#include <QtTest>

#include <modbus/modbus.h>
#include <poll.h>

#include <atomic>
#include <thread>

namespace {

constexpr int PeerSlaveId = 17;

// An independent Modbus RTU slave (libmodbus) on the peer end of a
// pseudo-terminal, holding registers 0..9 with values 0x1000 + n.
class TLibmodbusSlave {
public:
    explicit TLibmodbusSlave(int fd)
        : FContext(modbus_new_rtu("/dev/null", 9600, 'N', 8, 1)),
          FMapping(modbus_mapping_new(0, 0, 10, 0)) {
        for (int n = 0; n < 10; ++n)
            FMapping->tab_registers[n] = quint16(0x1000 + n);
        modbus_set_slave(FContext, PeerSlaveId);
        // The context is created on a placeholder device and then made to use the pty peer
        // descriptor directly.
        modbus_set_socket(FContext, fd);
        FThread = std::thread([this, fd] { Serve(fd); });
    }
    ~TLibmodbusSlave() {
        Stop();
        modbus_mapping_free(FMapping);
        modbus_free(FContext);
    }
    void Stop() {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    quint16 Register(int n) const { return FMapping->tab_registers[n]; }

private:
    void Serve(int fd) {
        while (!FStop) {
            pollfd p{fd, POLLIN, 0};
            // The 20 ms poll bounds how long Stop waits for the thread to notice FStop.
            if (poll(&p, 1, 20) <= 0)
                continue;
            uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
            const int length = modbus_receive(FContext, request);
            if (length > 0)
                modbus_reply(FContext, request, length, FMapping);
        }
    }

    modbus_t* FContext;
    modbus_mapping_t* FMapping;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

struct TPeerFixture {
    TPtyPair Pty;
    TModbusM MB;
    std::vector<TEventRecord> Events;
    // Slave is declared last, so Pty.Peer is already open when it starts. It is also destroyed
    // first, so its thread is joined before the pty closes.
    TLibmodbusSlave Slave{Pty.Peer};

    TPeerFixture() {
        SetPortPath(4, Pty.SlavePath);
        MB.SetComPort(pnCOM4);
        MB.SlaveId = PeerSlaveId;
        RecordEvents(MB, Events);
    }

    bool Exchange() {
        Events.clear();
        MB.Query();
        // qWaitFor processes events while it waits, which lets the master's notifier and timers
        // run, for up to 2000 ms.
        return QTest::qWaitFor([this] { return !Events.empty(); }, 2000);
    }
};

} // namespace

class TstLibmodbusPeer : public QObject {
    Q_OBJECT
private slots:
    void readHoldingRegisters();
    void writeSingleRegister();
    void illegalAddressException();
};

void TstLibmodbusPeer::readHoldingRegisters() {
    TPeerFixture f;
    QVERIFY(f.MB.Connect());
    f.MB.FunctionCode = 3;
    f.MB.Offset = 1;
    f.MB.Quantity = 3;
    QVERIFY(f.Exchange());
    QVERIFY(!f.Events[0].Error);
    QCOMPARE(f.MB.FLastError, quint8(0));
    // Registers 1 to 3 hold 0x1001 to 0x1003, and they arrive high byte first.
    QCOMPARE(f.MB.FReadData, (TDataByte{0x10, 0x01, 0x10, 0x02, 0x10, 0x03}));
}

void TstLibmodbusPeer::writeSingleRegister() {
    TPeerFixture f;
    QVERIFY(f.MB.Connect());
    f.MB.FunctionCode = 6;
    f.MB.Offset = 2;
    f.MB.FWriteData = {0x12, 0x34};
    QVERIFY(f.Exchange());
    QVERIFY(!f.Events[0].Error);
    QCOMPARE(f.MB.FLastError, quint8(0));
    QCOMPARE(f.MB.FReadData, (TDataByte{0x12, 0x34}));
    // The slave thread is stopped before its mapping is read, so the two cannot touch it at the
    // same time.
    f.Slave.Stop();
    QCOMPARE(f.Slave.Register(2), quint16(0x1234));
}

void TstLibmodbusPeer::illegalAddressException() {
    TPeerFixture f;
    QVERIFY(f.MB.Connect());
    // This marker shows that an exception reply leaves the earlier read data unchanged.
    f.MB.FReadData = {0xEE};
    f.MB.FunctionCode = 3;
    f.MB.Offset = 100;
    // Offset 100 lies beyond the slave's 10 registers, so libmodbus answers with exception code 2.
    f.MB.Quantity = 1;
    QVERIFY(f.Exchange());
    QCOMPARE(f.Events[0].Code, 2);
    QCOMPARE(f.MB.FLastError, quint8(2));
    QCOMPARE(f.MB.FReadData, TDataByte{0xEE});
    QVERIFY(!f.MB.FBusy);
}

QTEST_GUILESS_MAIN(TstLibmodbusPeer)
#include "tst_libmodbuspeer.moc"
