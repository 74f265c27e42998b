#include "WindowOnSimBus.h"

#include "CommandRegisters.h"
#include "StringGrid.h"
#include "Tag.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The instrument at address 1 as the window comes to know it by a read: status word, gas,
// range, thresholds, calibration gas and output current, in the words of kinds 0..3 or of
// kind 5.
bool KnowInstrument(TWindowOnSimBus& F, int Kind, quint16 Status, quint16 Gas = 150) {
    const std::vector<quint16> Words =
        Kind <= 3 ? std::vector<quint16>{Status, Gas, 2150, 5000, 12, 0, 2500, 1000, 2000, 400}
                  : std::vector<quint16>{Status, 0, 0, 2150, Gas, 1000, 2000};
    for (std::size_t At = 0; At < Words.size(); ++At)
        F.Device().SetRegister(int(At) + 1, Words[At]);
    return F.Read();
}

// What one command did: the write that reached the line, the dialog it opened, or nothing.
QString EffectOf(TWindowOnSimBus& F, int TxBefore) {
    if (!QTest::qWaitFor([&] { return F.Form->Settled(); }, 4000))
        return QStringLiteral("not settled");
    if (F.Form->FTxCount != TxBefore) {
        if (!F.WaitWrites(1))
            return QStringLiteral("lost write");
        const TSeenWrite W = F.Writes().back();
        return QStringLiteral("write %1=%2").arg(W.Register).arg(W.Value, 4, 16, QLatin1Char('0'));
    }
    if (F.Dlg->isVisible())
        return QStringLiteral("dialog %1 %2|%3")
            .arg(F.Dlg->Tag)
            .arg(F.Dlg->windowTitle(), F.Dlg->MEdit->text());
    return QStringLiteral("none");
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void preconditions_data();
    void preconditions();
    void dialogRetargetedWhileOpen();
    void dialogWritesTypedValueToTarget();
    void fixAndRelease_data();
    void fixAndRelease();
    void fixBeforeFirstReplyUnticks();
    void failedFixPutsTickBack_data();
    void failedFixPutsTickBack();
    void failedReleasePutsTickBack();
    void radioFocusDrivesFixedOutput();
    void radioFocusWritesNothingUntilFixed();
    void calibrationEntryIsNoCommand_data();
    void calibrationEntryIsNoCommand();
    void commandsWaitForAddressedInstrument_data();
    void commandsWaitForAddressedInstrument();
    void entryCheckedAgainstAddressedInstrument();
    void entryOfNothingWritesZero_data();
    void entryOfNothingWritesZero();
    void refusedEntryStaysAsTyped_data();
    void refusedEntryStaysAsTyped();
    void refusedAddressKeepsLastValid();
    void radiosFollowReportedCurrent_data();
    void radiosFollowReportedCurrent();
};

void TestCommands::preconditions_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("known"); // -1: no reply yet; else the status word last read
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("effect");

    const int None = -1;
    const int Free = 0x0001;
    const int Fixed = 0x0401;
    // Kinds 0..3 before the first reply: only threshold 1 and the service switch act.
    QTest::newRow("3 none limit1") << 3 << None << "SBtWrLimit1"
                                   << "dialog 8 Порог №1, %об|";
    QTest::newRow("3 none limit2") << 3 << None << "SBtWrLimit2"
                                   << "none";
    QTest::newRow("3 none magnet") << 3 << None << "SBtWrMagnet"
                                   << "none";
    QTest::newRow("3 none current") << 3 << None << "SBtWrCurrent"
                                    << "none";
    QTest::newRow("3 none calb") << 3 << None << "BtCalb"
                                 << "none";
    QTest::newRow("3 none zero") << 3 << None << "BtZero"
                                 << "none";
    QTest::newRow("3 none init") << 3 << None << "BtInit"
                                 << "none";
    QTest::newRow("3 none go") << 3 << None << "SBtGo"
                               << "write 99=9e2b";
    // After a reply with the output free.
    QTest::newRow("3 free limit1") << 3 << Free << "SBtWrLimit1"
                                   << "dialog 8 Порог №1, %об|10,00";
    QTest::newRow("3 free limit2") << 3 << Free << "SBtWrLimit2"
                                   << "dialog 9 Порог №2, %об|20,00";
    QTest::newRow("3 free magnet") << 3 << Free << "SBtWrMagnet"
                                   << "dialog 7 Газ магн. град-ки, %об|25,00";
    QTest::newRow("3 free current") << 3 << Free << "SBtWrCurrent"
                                    << "dialog 10 Ток, мА|4,48";
    QTest::newRow("3 free calb") << 3 << Free << "BtCalb"
                                 << "dialog 2 Газ, %об.|1,50";
    QTest::newRow("3 free zero") << 3 << Free << "BtZero"
                                 << "write 2=bbbb";
    QTest::newRow("3 free init") << 3 << Free << "BtInit"
                                 << "write 2=ffff";
    QTest::newRow("1 free zero") << 1 << Free << "BtZero"
                                 << "write 2=bbbb";
    // With the output fixed, nothing may move the reading it drives.
    QTest::newRow("3 fixed calb") << 3 << Fixed << "BtCalb"
                                  << "none";
    QTest::newRow("3 fixed zero") << 3 << Fixed << "BtZero"
                                  << "none";
    QTest::newRow("3 fixed init") << 3 << Fixed << "BtInit"
                                  << "none";
    QTest::newRow("0 fixed zero") << 0 << Fixed << "BtZero"
                                  << "none";
    QTest::newRow("3 fixed limit2") << 3 << Fixed << "SBtWrLimit2"
                                    << "dialog 9 Порог №2, %об|20,00";
    QTest::newRow("3 fixed go") << 3 << Fixed << "SBtGo"
                                << "write 99=9e2b";
    // Kinds 4 and 5 have no output bit and no precondition for the gas commands.
    QTest::newRow("5 none zero") << 5 << None << "BtZero"
                                 << "write 5=bbbb";
    QTest::newRow("5 none init") << 5 << None << "BtInit"
                                 << "write 5=ffff";
    QTest::newRow("5 none calb") << 5 << None << "BtCalb"
                                 << "dialog 5 Газ, %об.|";
    QTest::newRow("5 none limit1") << 5 << None << "SBtWrLimit1"
                                   << "dialog 6 Порог №1, %об|";
    QTest::newRow("5 none limit2") << 5 << None << "SBtWrLimit2"
                                   << "none";
    QTest::newRow("5 bit 10 zero") << 5 << Fixed << "BtZero"
                                   << "write 5=bbbb";
    QTest::newRow("5 bit 10 limit2") << 5 << Fixed << "SBtWrLimit2"
                                     << "dialog 7 Порог №2, %об|20,00";
    QTest::newRow("4 none calb") << 4 << None << "BtCalb"
                                 << "dialog 5 Газ, %об.|";
    QTest::newRow("4 none go") << 4 << None << "SBtGo"
                               << "write 99=9e2b";
}

void TestCommands::preconditions() {
    QFETCH(int, kind);
    QFETCH(int, known);
    QFETCH(QString, button);
    QFETCH(QString, effect);

    TWindowOnSimBus F(kind);
    QVERIFY(F.Opened);
    if (known >= 0)
        QVERIFY(KnowInstrument(F, kind, quint16(known)));
    auto* Button = F.Form->findChild<QAbstractButton*>(button);
    QVERIFY(Button && Button->isEnabled());
    const int Tx = F.Form->FTxCount;
    Button->click();
    QCOMPARE(EffectOf(F, Tx), effect);
    QVERIFY(F.Boxes.isEmpty());
}

// A gas word from 9999 on is shown in hex; the dialog gets it exactly as shown.
// On kind 5, with the dialog open for threshold 1, the threshold 2 button retargets it.
void TestCommands::dialogRetargetedWhileOpen() {
    TWindowOnSimBus F(5);
    QVERIFY(KnowInstrument(F, 5, 0, 9999));
    F.Form->BtCalb->click();
    QCOMPARE(F.Dlg->MEdit->text(), QStringLiteral("270F"));

    F.Form->SBtWrLimit1->click();
    QCOMPARE(F.Dlg->windowTitle(), QStringLiteral("Порог №1, %об"));
    const QPoint Where = F.Dlg->pos();
    F.Form->SBtWrLimit2->click();
    QVERIFY(F.Dlg->isVisible());
    QCOMPARE(F.Dlg->pos(), Where);
    QCOMPARE(F.Dlg->windowTitle(), QStringLiteral("Порог №2, %об"));
    QCOMPARE(F.Dlg->MEdit->text(), QStringLiteral("20,00"));
    QCOMPARE(F.Dlg->Tag, 7);
}

// The target is the button's tag and the instrument selected at the moment of the click: the
// value is checked against that instrument's words.
void TestCommands::dialogWritesTypedValueToTarget() {
    TWindowOnSimBus F(3);
    QVERIFY(KnowInstrument(F, 3, 0x0001));
    F.AddDevice(7, 3);
    F.Form->CBAddr->setEditText(QStringLiteral("7"));
    QVERIFY(F.Read());
    F.Form->SBtWrLimit2->click();
    F.Dlg->MEdit->setText(QStringLiteral("12,34"));
    F.Dlg->OKBtn->click();
    QVERIFY(!F.Dlg->isVisible());
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{7, 9, 1234}}));
    QCOMPARE(F.Bus.Device(7)->Register(9), quint16(1234));
}

void TestCommands::fixAndRelease_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("written");
    QTest::addColumn<bool>("fixing");

    QTest::newRow("fix 0x0001") << 0x0001 << 0x0401 << true;
    QTest::newRow("fix keeps other bits") << 0xF3FF << 0xF7FF << true;
    QTest::newRow("release 0x0405") << 0x0405 << 0x0005 << false;
    QTest::newRow("release keeps other bits") << 0xFFFF << 0xFBFF << false;
}

// The status word goes back with only bit 10 changed; the radio buttons follow the tick.
void TestCommands::fixAndRelease() {
    QFETCH(int, status);
    QFETCH(int, written);
    QFETCH(bool, fixing);

    TWindowOnSimBus F(3);
    QVERIFY(KnowInstrument(F, 3, quint16(status)));
    QCOMPARE(F.Form->BoxFix->isChecked(), !fixing); // as the read set it: no write
    QCOMPARE(F.Form->FTxCount, 1);
    QCOMPARE(F.Form->Box20->isEnabled(), !fixing);
    F.Form->Box20->setChecked(!fixing);

    F.Form->BoxFix->click();
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, 1, written}}));
    QCOMPARE(F.Form->BoxFix->isChecked(), fixing);
    QCOMPARE(F.Form->Box4->isEnabled(), fixing);
    QCOMPARE(F.Form->Box20->isEnabled(), fixing);
    QVERIFY(F.Form->Box4->isChecked());
    QCOMPARE(F.Form->FTxCount, 2);
}

void TestCommands::fixBeforeFirstReplyUnticks() {
    TWindowOnSimBus F(3);
    F.Form->BoxFix->click();
    QVERIFY(!F.Form->BoxFix->isChecked());
    QVERIFY(!F.Form->Box4->isEnabled());
    QVERIFY(!F.Form->Box20->isEnabled());
    QVERIFY(F.Form->Box4->isChecked());
    QCOMPARE(F.Form->FTxCount, 0);
}

void TestCommands::failedFixPutsTickBack_data() {
    QTest::addColumn<QString>("failure");

    QTest::newRow("address refused") << "address";
    QTest::newRow("port fails to open") << "port";
    QTest::newRow("busy with a read") << "busy";
    QTest::newRow("instrument refuses") << "exception";
}

// Whether the write is refused before it is sent or fails on the line, the box ends
// unticked with both radio buttons disabled and "4мА" selected.
void TestCommands::failedFixPutsTickBack() {
    QFETCH(QString, failure);

    TWindowOnSimBus F(3);
    QVERIFY(KnowInstrument(F, 3, 0x0001));
    if (failure == "address")
        F.Form->CBAddr->setEditText(QStringLiteral("0"));
    if (failure == "port")
        QVERIFY(F.HoldLine());
    else if (failure == "busy")
        F.Form->SBtReadClick(F.Form->SBtRead);
    else
        F.Bus.SetFault(1, {SimFault::Exception, 4});

    F.Form->BoxFix->click();
    // Refused before sending, the tick is back at once; a failure on the line takes its reply.
    if (failure == "exception")
        QVERIFY(F.WaitIdle());
    QVERIFY(!F.Form->BoxFix->isChecked());
    QVERIFY(!F.Form->Box4->isEnabled());
    QVERIFY(!F.Form->Box20->isEnabled());
    QVERIFY(F.Form->Box4->isChecked());
    QVERIFY(!F.Form->Box20->isChecked());
    QVERIFY(!F.Device().OutputFixed());
    QCOMPARE(F.Boxes.size(), failure == "port" ? 1 : 0);
    QCOMPARE(F.Writes().size(), size_t(failure == "exception" ? 1 : 0));
}

// A release that cannot be sent leaves the output fixed and its controls usable.
void TestCommands::failedReleasePutsTickBack() {
    TWindowOnSimBus F(3);
    QVERIFY(KnowInstrument(F, 3, 0x0401));
    F.Form->BoxFix->setChecked(true);
    F.Form->Box20->setChecked(true);
    QVERIFY(F.HoldLine());

    F.Form->BoxFix->click();
    QVERIFY(F.Form->BoxFix->isChecked());
    QVERIFY(F.Form->Box4->isEnabled());
    QVERIFY(F.Form->Box20->isEnabled());
    QVERIFY(F.Form->Box20->isChecked());
    QCOMPARE(F.Form->FTxCount, 1);
    QVERIFY2(!F.BoxDetails.isEmpty() &&
                 F.BoxDetails.last().endsWith(QStringLiteral(": порт занят другой программой")),
             qPrintable(F.BoxDetails.join(u'|')));
}

// Focus entering a radio button drives the fixed output, also onto the one already selected;
// the window becoming active again does not.
void TestCommands::radioFocusDrivesFixedOutput() {
    TWindowOnSimBus F(3);
    QVERIFY(KnowInstrument(F, 3, 0x0401));
    F.Form->BoxFix->setChecked(true);
    F.Form->show();
    F.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(F.Form.get()));

    QTest::mouseClick(F.Form->Box20, Qt::LeftButton);
    QVERIFY(F.WaitWrites(1));
    QVERIFY(F.Form->Box20->isChecked());
    QTest::mouseClick(F.Form->Box4, Qt::LeftButton);
    QVERIFY(F.WaitWrites(2));
    F.Form->BoxFix->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(F.Form->BoxFix, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), F.Form->Box4);
    QVERIFY(F.WaitWrites(3));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, 2, 5000}, {1, 2, 0}, {1, 2, 0}}));

    F.Dlg->ShowFor(QStringLiteral("Порог №1, %об"), QString(), 8);
    F.Dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(F.Dlg.get()));
    F.Dlg->CancelBtnClick();
    F.Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(F.Form.get()));
    QCOMPARE(QApplication::focusWidget(), F.Form->Box4);
    QCOMPARE(F.Form->FTxCount, 4);
}

// While a fixing write is under way the tick shows the request but the image does not yet
// count the output as fixed, so focus on a radio button writes nothing.
void TestCommands::radioFocusWritesNothingUntilFixed() {
    TWindowOnSimBus F(3);
    QVERIFY(KnowInstrument(F, 3, 0x0001));
    {
        const QSignalBlocker Quiet(F.Form->BoxFix);
        F.Form->BoxFix->setChecked(true);
    }
    F.Form->Box20Enter(F.Form->Box20);
    F.Form->Box4Enter(F.Form->Box4);
    QCOMPARE(F.Form->FTxCount, 1);
}

void TestCommands::calibrationEntryIsNoCommand_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("range"); // the range kind 3 reports; 0: the simulated 50,00
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("written"); // -1: refused

    // With the widest range it can report, only the command-code rule refuses the codes.
    QTest::newRow("3: 480,59 is the zero code") << 3 << 0xFFFF << "480,59" << -1;
    QTest::newRow("3: 655,35 is the reset code") << 3 << 0xFFFF << "655,35" << -1;
    QTest::newRow("3: 480,58 in the widest range") << 3 << 0xFFFF << "480,58" << 48058;
    QTest::newRow("3: 0 is no gas") << 3 << 0 << "0" << -1;
    QTest::newRow("3: above the range") << 3 << 0 << "50,01" << -1;
    QTest::newRow("3: the range") << 3 << 0 << "50" << 5000;
    QTest::newRow("3: 0,01") << 3 << 0 << "0,01" << 1;
    // Kind 5 reports no range; only the codes and 0 are refused.
    QTest::newRow("5: 480,59 is the zero code") << 5 << 0 << "480,59" << -1;
    QTest::newRow("5: 655,35 is the reset code") << 5 << 0 << "655,35" << -1;
    QTest::newRow("5: 0 is no gas") << 5 << 0 << "0" << -1;
    QTest::newRow("5: 480,58") << 5 << 0 << "480,58" << 48058;
}

// A value typed in "Градуировка" calibrates; it never zeroes or resets the instrument. A
// refused one stays as typed and sends nothing.
void TestCommands::calibrationEntryIsNoCommand() {
    QFETCH(int, kind);
    QFETCH(int, range);
    QFETCH(QString, typed);
    QFETCH(int, written);

    TWindowOnSimBus F(kind);
    if (range)
        F.Device().SetRegister(kRangeRegister, quint16(range));
    QVERIFY(F.Read());
    const int Gas = kind <= 3 ? 2 : 5;
    const int Tx = F.Form->FTxCount;
    F.Form->BtCalb->click();
    QCOMPARE(F.Dlg->Tag, Gas);
    F.Dlg->MEdit->setText(typed);
    F.Dlg->OKBtn->click();
    if (written < 0) {
        QVERIFY(F.Dlg->isVisible());
        QCOMPARE(F.Dlg->MEdit->text(), typed);
        QCOMPARE(F.Form->FTxCount, Tx);
        QVERIFY(F.Writes().empty());
        QVERIFY(F.Questions.empty());
        return;
    }
    QVERIFY(!F.Dlg->isVisible());
    QCOMPARE(F.Questions.size(), size_t(1));
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, Gas, written}}));
    QCOMPARE(F.Device().Register(Gas), quint16(written));
}

void TestCommands::commandsWaitForAddressedInstrument_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("before"); // the effect before that instrument answered
    QTest::addColumn<QString>("after");  // and once it has

    for (const char* Change : {"address", "port"}) {
        QTest::addRow("%s limit1", Change) << Change << "SBtWrLimit1"
                                           << "dialog 8 Порог №1, %об|"
                                           << "dialog 8 Порог №1, %об|10,00";
        QTest::addRow("%s limit2", Change) << Change << "SBtWrLimit2"
                                           << "none"
                                           << "dialog 9 Порог №2, %об|20,00";
        QTest::addRow("%s magnet", Change) << Change << "SBtWrMagnet"
                                           << "none"
                                           << "dialog 7 Газ магн. град-ки, %об|25,00";
        QTest::addRow("%s zero", Change) << Change << "BtZero"
                                         << "none"
                                         << "write 2=bbbb";
        QTest::addRow("%s calb", Change) << Change << "BtCalb"
                                         << "none"
                                         << "dialog 2 Газ, %об.|";
        QTest::addRow("%s fix", Change) << Change << "BoxFix"
                                        << "none"
                                        << "write 1=0401";
    }
}

// After the address or the port changes, the words read before are another instrument's:
// the commands act as before the first reply until the addressed instrument answers. (COM2
// reaches the same line by another name, as a second adapter on it would.)
void TestCommands::commandsWaitForAddressedInstrument() {
    QFETCH(QString, change);
    QFETCH(QString, button);
    QFETCH(QString, before);
    QFETCH(QString, after);

    TWindowOnSimBus F(3);
    F.AddDevice(2, 3);
    for (int Address : {1, 2})
        F.Bus.Device(Address)->SetRegister(1, 0x0001);
    QVERIFY(F.Read());
    const QTemporaryDir Dir;
    if (change == "address") {
        F.Form->CBAddr->setEditText(QStringLiteral("2"));
    } else {
        QString Error;
        QVERIFY(F.Bus.CreateLink(Dir.filePath(QStringLiteral("com2")), Error));
        SetPortPath(2, Dir.filePath(QStringLiteral("com2")));
        F.Form->CBPortNum->setCurrentIndex(1);
        F.Form->CBPortNumChange(F.Form->CBPortNum);
    }
    auto* Button = F.Form->findChild<QAbstractButton*>(button);
    QVERIFY(Button && Button->isEnabled());

    int Tx = F.Form->FTxCount;
    Button->click();
    QCOMPARE(EffectOf(F, Tx), before);
    QVERIFY(!F.Form->BoxFix->isChecked());
    F.Dlg->hide();

    QVERIFY(F.Read());
    Tx = F.Form->FTxCount;
    Button->click();
    QString Effect = EffectOf(F, Tx);
    // The gas reading wanders; only its place in the text is checked.
    if (button == "BtCalb")
        Effect = Effect.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|');
    QCOMPARE(Effect, after);
    for (const TSeenWrite& W : F.Writes())
        QCOMPARE(W.Address, change == "address" ? 2 : 1);
}

// A typed threshold is checked against the words of the instrument it goes to.
void TestCommands::entryCheckedAgainstAddressedInstrument() {
    TWindowOnSimBus F(3);
    F.AddDevice(2, 3);
    F.Bus.Device(2)->SetRegister(4, 10000); // range 100,00, where instrument 1 has 50,00
    QVERIFY(F.Read());
    F.Form->SBtWrLimit2->click();

    F.Dlg->MEdit->setText(QStringLiteral("70"));
    F.Dlg->OKBtn->click();
    QVERIFY(F.Dlg->isVisible());
    QCOMPARE(F.Dlg->MEdit->text(), QStringLiteral("70"));
    F.Dlg->CancelBtnClick();

    F.Form->CBAddr->setEditText(QStringLiteral("2"));
    QVERIFY(F.Read());
    F.Form->SBtWrLimit2->click();
    F.Dlg->MEdit->setText(QStringLiteral("70"));
    F.Dlg->OKBtn->click();
    QVERIFY(!F.Dlg->isVisible());
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{2, 9, 7000}}));
}

void TestCommands::entryOfNothingWritesZero_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");

    // A sign in front of what rounds to 0 is 0, taken at once.
    QTest::newRow("ru -0,001") << QLocale(QLocale::Russian, QLocale::Russia) << "-0,001";
    QTest::newRow("en -0.004") << QLocale(QLocale::English, QLocale::UnitedStates) << "-0.004";
}

// What comes to 0 hundredths writes threshold 1 as 0, in every locale.
void TestCommands::entryOfNothingWritesZero() {
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);

    TWindowOnSimBus F(3);
    QVERIFY(KnowInstrument(F, 3, 0));
    QLocale::setDefault(locale);
    F.Form->SBtWrLimit1->click();
    F.Dlg->MEdit->setText(typed);
    F.Dlg->OKBtn->click();
    QVERIFY(!F.Dlg->isVisible());
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, 8, 0}}));
}

void TestCommands::refusedEntryStaysAsTyped_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");

    const QLocale Ru(QLocale::Russian, QLocale::Russia);
    QTest::newRow("letters") << Ru << "abc"
                             << "Не число. Пример: 12,5";
    QTest::newRow("above any word") << Ru << "999"
                                    << "Вне допустимых значений.";
    QTest::newRow("above threshold 2") << Ru << "60"
                                       << "Вне допустимых значений.";
    QTest::newRow("comma in a point locale") << QLocale::c() << "12,5"
                                             << "Не число. Пример: 12.5";
    QTest::newRow("ar-EG letters")
        << QLocale(QLocale::Arabic, QLocale::Egypt) << "x"
        << QStringLiteral("Не число. Пример: 12") +
               QLocale(QLocale::Arabic, QLocale::Egypt).decimalPoint() + QStringLiteral("5");
}

// A refused threshold stays as typed and selected, with the reason and the allowed range
// beside it; pressing "Задать" again writes nothing, where the field once turned to zero.
void TestCommands::refusedEntryStaysAsTyped() {
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QString, reason);

    TWindowOnSimBus F(3);
    QVERIFY(KnowInstrument(F, 3, 0));
    QLocale::setDefault(locale);
    F.Form->SBtWrLimit1->click();
    QVERIFY(F.Dlg->LabelTarget->text().contains(QStringLiteral("Адрес: 1")));
    QVERIFY(F.Dlg->LabelTarget->text().contains(QStringLiteral("Заводской номер: ")));
    QCOMPARE(F.Dlg->LabelRange->text(),
             QStringLiteral("Допустимо: от %1 до %2")
                 .arg(locale.toString(0.0, 'f', 2), locale.toString(20.0, 'f', 2)));
    F.Dlg->MEdit->setText(typed);
    for (int Enter = 0; Enter < 2; ++Enter) {
        F.Dlg->OKBtn->click();
        QVERIFY(F.Dlg->isVisible());
        QCOMPARE(F.Dlg->MEdit->text(), typed);
        QCOMPARE(F.Dlg->MEdit->selectedText(), typed);
        QCOMPARE(F.Dlg->LabelReason->text(), reason);
    }
    QVERIFY(F.WaitIdle());
    QVERIFY(F.Writes().empty());

    F.Dlg->MEdit->setText(QStringLiteral("12") + locale.decimalPoint() + QStringLiteral("5"));
    F.Dlg->OKBtn->click();
    QVERIFY(!F.Dlg->isVisible());
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, 8, 1250}}));
}

// An address out of 1..247 says so and turns back to the last one used, not to 1.
void TestCommands::refusedAddressKeepsLastValid() {
    TWindowOnSimBus F(3);
    F.AddDevice(5, 3);
    F.Form->CBAddr->setEditText(QStringLiteral("5"));
    QVERIFY(F.Read());
    F.Form->CBAddr->setEditText(QStringLiteral("300"));
    F.Form->SBtReadClick(F.Form->SBtRead);
    QCOMPARE(F.Form->StBar->PanelText(3),
             QStringLiteral("Адрес «300» не принят: допустимы 1…247; остаётся 5"));
    QTRY_COMPARE_WITH_TIMEOUT(F.Form->CBAddr->currentText(), QStringLiteral("5"), 2000);
}

void TestCommands::radiosFollowReportedCurrent_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("at4");
    QTest::addColumn<bool>("at20");

    QTest::newRow("12 mA") << "12" << false << false;
    QTest::newRow("4 mA") << "4" << true << false;
    QTest::newRow("20 mA") << "20" << false << true;
}

// A current written through the "Ток, мА" row is read back, and "4мА"/"20мА" show what the
// fixed output then reports, not the last one pressed.
void TestCommands::radiosFollowReportedCurrent() {
    QFETCH(QString, typed);
    QFETCH(bool, at4);
    QFETCH(bool, at20);

    TWindowOnSimBus F(3);
    F.Device().SetRegister(kStatusRegister, 0x0001 | kOutputFixedBit);
    QVERIFY(F.Read());
    F.Form->Box20Enter(F.Form->Box20);
    QVERIFY(F.WaitWrites(1));
    QVERIFY(F.Read());
    QVERIFY(F.Form->Box20->isChecked());

    F.Form->SBtWrCurrent->click();
    F.Dlg->MEdit->setText(typed);
    F.Dlg->OKBtn->click();
    QVERIFY(QTest::qWaitFor([&] { return F.Form->Settled() && F.Writes().size() == 2; }, 2000));
    QVERIFY(F.Form->TimerOnes->isActive());
    QVERIFY(F.Read());
    QCOMPARE(F.Form->Box4->isChecked(), at4);
    QCOMPARE(F.Form->Box20->isChecked(), at20);
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
