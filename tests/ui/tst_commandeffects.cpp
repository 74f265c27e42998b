/*
 * Drives the window's command buttons against a simulated instrument and checks that each command
 * reaches the line as the expected write, changes the device's register, and shows in the grid
 * after the next read. Each test builds a TWindowOnSimBus for an instrument kind and usually reads
 * once first. It then clicks a control or calls its focus handler directly. WaitWrites is given
 * the running total of writes expected so far, and Writes lists them as address, register and
 * value.
 */
#include "WindowOnSimBus.h"

#include "StringGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// Each command acts on the simulated instrument, and the next read shows it.
class TestCommandEffects : public QObject {
    Q_OBJECT

private slots:
    void zeroResetAndCalibrate();
    void valuesThroughDialog_data();
    void valuesThroughDialog();
    void fixDriveAndRelease();
    void serviceSwitchThenSilence();
    void kind5ZeroBeforeFirstReply();
};

namespace {

// Column 1 holds the values; row 1 is the gas reading, and rows 5 to 8 are the thresholds,
// calibration gas and output current used below.
QString Cell(const TWindowOnSimBus& F, int Row) {
    return F.Form->Grid->Cells(1, Row);
}

// Opens the dialog with Button, types Text and presses "Задать".
bool EnterValue(TWindowOnSimBus& F, QAbstractButton* Button, const QString& Text) {
    // The count is taken before the click so that success means exactly one new write came from
    // this entry.
    const size_t Before = F.Writes().size();
    Button->click();
    // A button whose precondition is not met leaves the dialog shut, so the entry fails at once.
    if (!F.Dlg->isVisible())
        return false;
    F.Dlg->MEdit->setText(Text);
    F.Dlg->OKBtn->click();
    // The dialog closing shows the value was accepted; a refused one stays open.
    return !F.Dlg->isVisible() && F.WaitWrites(Before + 1);
}

} // namespace

void TestCommandEffects::zeroResetAndCalibrate() {
    TWindowOnSimBus F(3);
    QVERIFY(F.Read());
    QCOMPARE(Cell(F, 1), QStringLiteral("0,08"));

    F.Form->BtZero->click();
    QVERIFY(F.WaitWrites(1));
    QVERIFY(F.Read());
    QCOMPARE(Cell(F, 1), QStringLiteral("0,00"));

    QVERIFY(EnterValue(F, F.Form->BtCalb, QStringLiteral("2,35")));
    QVERIFY(F.Read());
    QCOMPARE(Cell(F, 1), QStringLiteral("2,35"));

    F.Form->BtInit->click();
    QVERIFY(F.WaitWrites(3));
    QVERIFY(F.Read());
    QCOMPARE(Cell(F, 1), QStringLiteral("0,08"));
    // Zero sends the code 0xBBBB to register 2, calibration sends 2,35 as 235 hundredths, and
    // reset sends 0xFFFF, which brings the reading back to 0,08.
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, 2, 0xBBBB}, {1, 2, 235}, {1, 2, 0xFFFF}}));
}

void TestCommandEffects::valuesThroughDialog_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("word");

    // The word is the typed value in hundredths: "12,34" gives 1234 and "20" mA gives 2000.
    QTest::newRow("threshold 1") << "SBtWrLimit1"
                                 << "12,34" << 5 << 8 << 1234;
    QTest::newRow("threshold 2") << "SBtWrLimit2"
                                 << "43,21" << 6 << 9 << 4321;
    QTest::newRow("magnetic calibration gas") << "SBtWrMagnet"
                                              << "0,29" << 7 << 7 << 29;
    QTest::newRow("output current") << "SBtWrCurrent"
                                    << "20" << 8 << 10 << 2000;
}

void TestCommandEffects::valuesThroughDialog() {
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(int, row);
    QFETCH(int, reg);
    QFETCH(int, word);

    TWindowOnSimBus F(3);
    // The instrument takes the actual current only while its output is held at a range limit.
    if (reg == 10)
        F.Device().SetRegister(1, F.Device().Register(1) | 0x0400);
    QVERIFY(F.Read());
    QVERIFY(EnterValue(F, F.Form->findChild<QAbstractButton*>(button), typed));
    QCOMPARE(F.Writes().back(), (TSeenWrite{1, reg, word}));
    QCOMPARE(F.Device().Register(reg), quint16(word));
    // A whole number shows with two decimals, so "20" becomes "20,00". It is checked before and
    // after the read, so the grid shows the write at once and the read agrees.
    QCOMPARE(Cell(F, row), typed.contains(',') ? typed : typed + QStringLiteral(",00"));
    QVERIFY(F.Read());
    QCOMPARE(Cell(F, row), typed.contains(',') ? typed : typed + QStringLiteral(",00"));
}

void TestCommandEffects::fixDriveAndRelease() {
    TWindowOnSimBus F(3);
    QVERIFY(F.Read());
    const quint16 Status = F.Device().Register(1);

    F.Form->BoxFix->click();
    QVERIFY(F.WaitWrites(1));
    QVERIFY(F.Device().OutputFixed());
    QVERIFY(F.Read());
    QVERIFY(F.Form->BoxFix->isChecked());
    QVERIFY(F.Form->Box20->isEnabled());

    F.Form->Box20Enter(F.Form->Box20);
    QVERIFY(F.WaitWrites(2));
    QVERIFY(F.Read());
    QCOMPARE(Cell(F, 8), QStringLiteral("20,00"));

    F.Form->Box4Enter(F.Form->Box4);
    QVERIFY(F.WaitWrites(3));
    QVERIFY(F.Read());
    QCOMPARE(Cell(F, 8), QStringLiteral("4,00"));

    F.Form->BoxFix->click();
    QVERIFY(F.WaitWrites(4));
    QVERIFY(!F.Device().OutputFixed());
    QVERIFY(F.Read());
    QVERIFY(!F.Form->BoxFix->isChecked());
    QVERIFY(!F.Form->Box20->isEnabled());
    QCOMPARE(F.Device().Register(1), Status);
    // Fixing writes the status with bit 0x0400 set, 20 mA writes 5000 and 4 mA writes 0, and
    // release restores the original status.
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{
                             {1, 1, Status | 0x0400}, {1, 2, 5000}, {1, 2, 0}, {1, 1, Status}}));
}

void TestCommandEffects::serviceSwitchThenSilence() {
    TWindowOnSimBus F(2);
    QVERIFY(F.Read());
    F.Form->SBtGo->click();
    QVERIFY(F.WaitWrites(1));
    // The service switch writes 0x9E2B to register 99; after it the instrument no longer answers,
    // so the next read fails.
    QCOMPARE(F.Writes().back(), (TSeenWrite{1, 99, 0x9E2B}));
    QVERIFY(F.Device().InService());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Переключен на служебный протокол"));

    QVERIFY(!F.Read());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Нет связи"));
}

void TestCommandEffects::kind5ZeroBeforeFirstReply() {
    TWindowOnSimBus F(5);
    // On kind 5, zeroing needs no earlier reply, and its code goes to register 5.
    F.Device().SetRegister(5, 321);
    F.Form->BtZero->click();
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Writes().back(), (TSeenWrite{1, 5, 0xBBBB}));
    QVERIFY(F.Read());
    QCOMPARE(Cell(F, 1), QStringLiteral("0,00"));
}

QTEST_MAIN(TestCommandEffects)
#include "tst_commandeffects.moc"
