// The adapter pulled out while the window awaits a reply, and plugged in again. Its line is a
// simulated one behind a link, as /dev/serial/by-id names an adapter: unplugging closes the
// pseudo-terminal's far end (the window's port is hung up) and removes the link.
#include "WindowOnSimBus.h"

#include "ErrText.h"

#include <QTemporaryDir>

namespace {

class TPluggableLine {
public:
    QString Link() const { return FDir.filePath(QStringLiteral("ttyUSB")); }

    bool Plug(const SimFault& Fault) {
        FBus = std::make_unique<SimBus>();
        QString Error;
        if (!FBus->Open(Error) || !FBus->CreateLink(Link(), Error))
            return false;
        FBus->AddDevice(1, 3);
        FBus->SetFault(1, Fault);
        return true;
    }

    void Unplug() { FBus.reset(); }
    SimBus& Bus() { return *FBus; }

private:
    QTemporaryDir FDir;
    std::unique_ptr<SimBus> FBus;
};

} // namespace

class TestUnplugged : public QObject {
    Q_OBJECT

private slots:
    void unpluggedWhileReplyAwaited_data();
    void unpluggedWhileReplyAwaited();
};

void TestUnplugged::unpluggedWhileReplyAwaited_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    QTest::newRow("nothing on the wire") << int(SimFault::Silence) << 0;
    QTest::newRow("half a reply on the wire") << int(SimFault::Split) << 2000;
}

// One failure and the port closed, so that nothing polls the dead line; the port box only
// when a request tries to open the vanished device; the same window works once it is back.
void TestUnplugged::unpluggedWhileReplyAwaited() {
    QFETCH(int, fault);
    QFETCH(int, arg);
    TWindowOnSimBus F(3);
    TPluggableLine Line;
    QVERIFY(Line.Plug({SimFault::TKind(fault), arg}));
    SetPortPath(1, Line.Link());
    QSignalSpy Replied(&Line.Bus(), &SimBus::ReplySent);
    QSignalSpy Asked(&Line.Bus(), &SimBus::RequestReceived);
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(Asked.wait(2000));
    if (fault == SimFault::Split)
        QVERIFY(Replied.count() > 0 || Replied.wait(2000));
    Line.Unplug();

    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Form->FErrCount, 1);
    QCOMPARE(F.Panel(3), QStringLiteral("№1: %1").arg(ErrText[ModbusError::Timeout]));
    QVERIFY(!F.Form->MB->Connected());
    QVERIFY(F.Boxes.isEmpty());
    // Twice the time-out: no second failure comes of the same exchange.
    QTest::qWait(1000);
    QCOMPARE(F.Form->FErrCount, 1);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot open COM1")));
    F.Form->SBtReadClick(F.Form->SBtRead);
    QCOMPARE(F.Boxes, QStringList{QStringLiteral("Ошибка:\n Не могу открыть порт!")});
    QCOMPARE(F.Form->FTxCount, 1);

    QVERIFY(Line.Plug({}));
    QVERIFY(F.Read());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(F.Form->FErrCount, 1);
    QCOMPARE(F.Boxes.size(), 1);
}

QTEST_MAIN(TestUnplugged)
#include "tst_unplugged.moc"
