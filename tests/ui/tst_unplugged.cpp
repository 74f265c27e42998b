// The adapter pulled out while the window awaits a reply, and plugged in again. Its line is a
// simulated one behind a link, as /dev/serial/by-id names an adapter: unplugging closes the
// pseudo-terminal's far end (the window's port is hung up) and removes the link.
#include "WindowOnSimBus.h"

#include "ErrText.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

class TPluggableLine {
public:
    ~TPluggableLine() { Unplug(); }

    QString Link() const { return FDir.filePath(QStringLiteral("ttyUSB")); }

    bool Plug(const SimFault& Fault) {
        FBus = std::make_unique<SimBus>();
        QString Error;
        if (!FBus->Open(Error) || !FBus->CreateLink(Link(), Error))
            return false;
        FBus->AddDevice(1, 3);
        FBus->SetFault(1, Fault);
        // Opened before the window takes the port exclusively.
        FObserver = ::open(QFile::encodeName(FBus->SlavePath()).constData(),
                           O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return FObserver >= 0;
    }

    void Unplug() {
        if (FObserver >= 0)
            ::close(FObserver);
        FObserver = -1;
        FBus.reset();
    }

    SimBus& Bus() { return *FBus; }

    // Bytes the window's port has yet to read: the terminal's input queue is shared.
    int InputQueued() const {
        int Queued = 0;
        ioctl(FObserver, FIONREAD, &Queued);
        return Queued;
    }

private:
    QTemporaryDir FDir;
    std::unique_ptr<SimBus> FBus;
    int FObserver = -1;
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
    QTest::addColumn<int>("failures"); // the acknowledge counts as one
    QTest::newRow("nothing on the wire") << int(SimFault::Silence) << 0 << 1;
    QTest::newRow("half a reply on the wire") << int(SimFault::Split) << 2000 << 1;
    QTest::newRow("after an acknowledge") << int(SimFault::AckThenSilence) << 0 << 2;
}

// One failure and the port closed, so that nothing polls the dead line; the port box only
// when a request tries to open the vanished device; the same window works once it is back.
void TestUnplugged::unpluggedWhileReplyAwaited() {
    QFETCH(int, fault);
    QFETCH(int, arg);
    QFETCH(int, failures);
    TWindowOnSimBus F(3);
    TPluggableLine Line;
    QVERIFY(Line.Plug({SimFault::TKind(fault), arg}));
    SetPortPath(1, Line.Link());
    F.Meet(1, 3);
    QSignalSpy Replied(&Line.Bus(), &SimBus::ReplySent);
    QSignalSpy Asked(&Line.Bus(), &SimBus::RequestReceived);
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(Asked.wait(2000));
    if (fault != SimFault::Silence) {
        QVERIFY(Replied.count() > 0 || Replied.wait(2000));
        QTRY_COMPARE_WITH_TIMEOUT(Line.InputQueued(), 0, 1000);
    }
    // The tty may pass the reply on a little after the simulator wrote it: the acknowledge
    // must have been handled before the line goes.
    if (fault == SimFault::AckThenSilence)
        QTRY_COMPARE_WITH_TIMEOUT(F.Form->FErrCount, 1, 2000);
    Line.Unplug();

    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Form->FErrCount, failures);
    QCOMPARE(F.Panel(3), QStringLiteral("№1: %1").arg(ErrText[ModbusError::Timeout]));
    QVERIFY(!F.Form->MB->Connected());
    QVERIFY(F.Boxes.isEmpty());
    // Twice the time-out: no second failure comes of the same exchange.
    QTest::qWait(1000);
    QCOMPARE(F.Form->FErrCount, failures);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot open COM1")));
    // The time-out made the next contact a first one: the port fails as its kind is asked.
    F.Form->SBtReadClick(F.Form->SBtRead);
    QTRY_COMPARE_WITH_TIMEOUT(F.Boxes.size(), 1, 2000);
    QCOMPARE(F.Boxes, QStringList{QStringLiteral("Ошибка:\n Не могу открыть порт!")});
    // The cause behind the box's details, in the operator's language.
    QVERIFY2(F.BoxDetails[0].endsWith(QStringLiteral(": нет такого устройства")),
             qPrintable(F.BoxDetails[0]));
    QCOMPARE(F.Form->FTxCount, 1);

    QVERIFY(Line.Plug({}));
    QVERIFY(F.Read());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(F.Form->FErrCount, failures);
    QCOMPARE(F.Boxes.size(), 1);
}

QTEST_MAIN(TestUnplugged)
#include "tst_unplugged.moc"
