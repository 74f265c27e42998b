#include "WindowOnSimBus.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Function and address of every request that reached the line, in order.
QStringList Seen(const TWindowOnSimBus& F) {
    QStringList Requests;
    for (const TSeenRequest& R : F.Requests)
        Requests << QStringLiteral("%1@%2:%3").arg(R.Function).arg(R.Address).arg(R.Register);
    return Requests;
}

// Starts a read that the instrument answers 300 ms late, so that an exchange is outstanding;
// later requests are answered at once, well within their time-out.
bool StartSlowRead(TWindowOnSimBus& F) {
    F.Bus.SetFault(1, {SimFault::Delay, 300});
    F.Form->ReadRegisters(0, F.Form->FReadStart, F.Form->FReadCount);
    const bool Reached = QTest::qWaitFor([&] { return !F.Requests.empty(); }, 1000);
    F.Bus.SetFault(1, {});
    return Reached && F.Form->MB->FBusy;
}

} // namespace

class TestWaitingCommands : public QObject {
    Q_OBJECT

private slots:
    void commandRunsAfterOutstandingExchange_data();
    void commandRunsAfterOutstandingExchange();
    void scanStartsAfterOutstandingExchange();
    void newerCommandReplacesWaitingOne();
    void pollTickSkipped();
    void waitsThroughAcknowledgedExchange();
};

void TestWaitingCommands::commandRunsAfterOutstandingExchange_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("request"); // what reaches the line after the slow read

    QTest::newRow("Читать") << "read"
                            << "3@1:1";
    QTest::newRow("re-read after a write") << "reread"
                                           << "3@1:1";
    QTest::newRow("20мА") << "20"
                          << "6@1:2";
    QTest::newRow("4мА") << "4"
                         << "6@1:2";
}

// An operator command that meets an outstanding exchange is carried out once that exchange's
// outcome has been handled.
void TestWaitingCommands::commandRunsAfterOutstandingExchange() {
    QFETCH(QString, command);
    QFETCH(QString, request);

    TWindowOnSimBus F(3);
    F.Device().SetRegister(1, 0x0401); // output fixed
    QVERIFY(F.Read());
    QVERIFY(F.Form->BoxFix->isChecked());
    F.Form->Box20->setChecked(command == "4");
    F.Form->show();
    F.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(F.Form.get()));
    QVERIFY(StartSlowRead(F));

    if (command == "read")
        F.Form->SBtRead->click();
    else if (command == "reread")
        F.Form->TimerOnes->start(0);
    else
        QTest::mouseClick(command == "20" ? F.Form->Box20 : F.Form->Box4, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return F.Requests.size() == 3; }, 2000));
    QVERIFY(F.WaitOutcome());
    QCOMPARE(Seen(F), (QStringList{"3@1:1", "3@1:1", request}));
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(F.Form->FErrCount, 0);
    if (command == "20") {
        QCOMPARE(F.Writes().back().Value, int(F.Device().Register(4)));
        QVERIFY(F.Form->Box20->isChecked());
    } else if (command == "4") {
        QCOMPARE(F.Writes().back().Value, 0);
        QVERIFY(F.Form->Box4->isChecked());
    }
}

// "Найти" pressed during an exchange starts the scan once that exchange is over.
void TestWaitingCommands::scanStartsAfterOutstandingExchange() {
    TWindowOnSimBus F(3);
    F.Form->FScanInterval = 3600 * 1000; // no tick beyond the first probe
    QVERIFY(StartSlowRead(F));

    F.Form->SBtFind->click();
    QVERIFY(!F.Form->FScanning);
    QVERIFY(QTest::qWaitFor([&] { return F.Form->FScanning; }, 2000));
    QCOMPARE(F.Form->SBtFind->text(), QStringLiteral("Стоп"));
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(!F.Form->FScanning);
    QCOMPARE(F.Form->FFoundCount, 1);
    // The scan's probe, then the two that ask the kind of what it found.
    QCOMPARE(Seen(F), (QStringList{"3@1:1", "3@1:1", "3@1:1", "3@1:1"}));
}

// One command waits: "Читать" and then "Уст. 0" during the same exchange send only the zero.
void TestWaitingCommands::newerCommandReplacesWaitingOne() {
    TWindowOnSimBus F(5);
    QVERIFY(StartSlowRead(F));

    F.Form->SBtRead->click();
    F.Form->BtZero->click();
    QVERIFY(QTest::qWaitFor([&] { return F.Requests.size() == 2; }, 2000));
    QVERIFY(F.WaitIdle());
    QVERIFY(!F.Form->HasWaitingCommand());
    QCOMPARE(Seen(F), (QStringList{"3@1:1", "6@1:5"}));
}

// A polling tick that meets an outstanding exchange is skipped; the next tick reads.
void TestWaitingCommands::pollTickSkipped() {
    TWindowOnSimBus F(3);
    QVERIFY(StartSlowRead(F));

    F.Form->TimerAutoTimer(F.Form->TimerAuto);
    QVERIFY(!F.Form->HasWaitingCommand());
    QVERIFY(F.WaitOutcome());
    QCOMPARE(Seen(F), QStringList{"3@1:1"});
}

// An exchange acknowledged with exception 5 is outstanding until its end; the waiting command
// runs after that, not after the acknowledge.
void TestWaitingCommands::waitsThroughAcknowledgedExchange() {
    TWindowOnSimBus F(3);
    F.Bus.SetFault(1, {SimFault::AckThenSilence, 0});
    F.Form->SBtRead->click();
    F.Form->SBtRead->click();
    QVERIFY(QTest::qWaitFor([&] { return F.Form->FErrCount == 1; }, 2000));
    F.Bus.SetFault(1, {});
    QVERIFY(QTest::qWaitFor([&] { return F.Form->FRxCount == 1; }, 2000));
    QCOMPARE(F.Form->FErrCount, 2);
    // The time-out makes the next contact a first one: two probes ask the kind before the read.
    QCOMPARE(Seen(F), (QStringList{"3@1:1", "3@1:1", "3@1:1", "3@1:1"}));
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
}

QTEST_MAIN(TestWaitingCommands)
#include "tst_waitingcommands.moc"
