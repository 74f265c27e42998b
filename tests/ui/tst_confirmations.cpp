#include "WindowOnSimBus.h"

#include "CommandRegisters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// The commands that change what an instrument measures, or take it off the line, ask first.
class TestConfirmations : public QObject {
    Q_OBJECT

private slots:
    void askedBeforeSending_data();
    void askedBeforeSending();
    void calibrationDeclinedKeepsEntry();
    void loopFaultCurrentAsks_data();
    void loopFaultCurrentAsks();
    void closingWithOutputFixed_data();
    void closingWithOutputFixed();
    void closingWithOutputFreeAsksNothing();
    void closingAsksForEveryFixedOutput_data();
    void closingAsksForEveryFixedOutput();
    void closingAfterFixedOutputStoppedAnswering();
    void otherChangeWhileReleasingPutBack();
    void leavingFixedOutput_data();
    void leavingFixedOutput();
    void leavingForAnotherFixedOutput();
};

void TestConfirmations::askedBeforeSending_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer"); // 0 goes ahead, 1 cancels
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("undo"); // a word of how it is undone
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("value");

    for (int Answer : {0, 1}) {
        const char* Way = Answer == 0 ? "go" : "cancel";
        QTest::addRow("zero %s", Way) << "BtZero" << Answer << "Уст. 0"
                                      << "Сброс" << 2 << 0xBBBB;
        QTest::addRow("reset %s", Way) << "BtInit" << Answer << "Сброс"
                                       << "Отменить нельзя" << 2 << 0xFFFF;
        QTest::addRow("service %s", Way) << "SBtGo" << Answer << "Переключить"
                                         << "перезапуском" << 99 << 0x9E2B;
    }
}

// The box names the port, the address, the kind and the serial number, and says what the
// command does and how it is undone; only "go ahead" sends the write.
void TestConfirmations::askedBeforeSending() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(QString, undo);
    QFETCH(int, reg);
    QFETCH(int, value);

    TWindowOnSimBus F(3);
    QVERIFY(F.Read());
    const QString Serial = F.Form->Instruments.Find(F.Form->PortDevice(), 1)->Serial;
    QVERIFY(!Serial.isEmpty());
    F.Answer = answer;
    F.Form->findChild<QAbstractButton*>(button)->click();
    QVERIFY(F.WaitIdle());

    QCOMPARE(F.Questions.size(), size_t(1));
    const TMsgBoxQuestion& Asked = F.Questions.front();
    QCOMPARE(Asked.Title, title);
    for (const QString& Named :
         {QStringLiteral("Порт: COM1 (") + F.Form->PortDevice() + QLatin1Char(')'),
          QStringLiteral("Адрес: 1"), QStringLiteral("Прибор: ") + F.Form->CBDev->currentText(),
          QStringLiteral("Заводской номер: ") + Serial, undo})
        QVERIFY2(Asked.Text.contains(Named),
                 qPrintable(Named + QStringLiteral(" in ") + Asked.Text));
    QCOMPARE(Asked.Buttons.size(), 2);
    QCOMPARE(Asked.Buttons.last(), QStringLiteral("Отмена"));
    if (answer == 0)
        QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, reg, value}}));
    else
        QVERIFY(F.Writes().empty());
}

// "Градуировка" asks once the value is accepted, naming the gas; declined, the dialog stays
// with the value, and the next "Задать" asks again.
void TestConfirmations::calibrationDeclinedKeepsEntry() {
    TWindowOnSimBus F(3);
    QVERIFY(F.Read());
    F.Form->BtCalb->click();
    F.Dlg->MEdit->setText(QStringLiteral("25"));
    F.Answer = 1;
    F.Dlg->OKBtn->click();
    QVERIFY(F.WaitIdle());
    QCOMPARE(F.Questions.size(), size_t(1));
    QCOMPARE(F.Questions.front().Title, QStringLiteral("Градуировка"));
    QVERIFY(F.Questions.front().Text.contains(QStringLiteral("за 25 ")));
    QVERIFY(F.Dlg->isVisible());
    QCOMPARE(F.Dlg->MEdit->text(), QStringLiteral("25"));
    QVERIFY(F.Writes().empty());

    F.Answer = 0;
    F.Dlg->OKBtn->click();
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Questions.size(), size_t(2));
    QVERIFY(!F.Dlg->isVisible());
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, 2, 2500}}));
}

void TestConfirmations::loopFaultCurrentAsks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer"); // 0 goes ahead, 1 cancels
    QTest::addColumn<int>("value");  // written, hundredths of a mA; -1: nothing
    QTest::newRow("30 mA, gone ahead") << "30" << true << 0 << 3000;
    QTest::newRow("30 mA, declined") << "30" << true << 1 << -1;
    QTest::newRow("3,59 mA, declined") << "3,59" << true << 1 << -1;
    QTest::newRow("21,01 mA, declined") << "21,01" << true << 1 << -1;
    QTest::newRow("3,6 mA") << "3,6" << false << 1 << 360;
    QTest::newRow("12 mA") << "12" << false << 1 << 1200;
    QTest::newRow("21 mA") << "21" << false << 1 << 2100;
}

// An output current that a 4-20 mA loop reads as a fault is asked about, saying so; declined,
// nothing goes out and the dialog keeps the value.
void TestConfirmations::loopFaultCurrentAsks() {
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(int, value);
    TWindowOnSimBus F(3);
    QVERIFY(F.Read());
    F.Form->SBtWrCurrent->click();
    F.Dlg->MEdit->setText(typed);
    F.Answer = answer;
    F.Dlg->OKBtn->click();
    QVERIFY(F.WaitIdle());
    QCOMPARE(F.Questions.size(), size_t(asked ? 1 : 0));
    if (asked) {
        const QString Text = F.Questions.front().Text;
        for (const QString& Named :
             {QStringLiteral("Адрес: 1"), QStringLiteral("неисправность"), QStringLiteral("NE 43")})
            QVERIFY2(Text.contains(Named), qPrintable(Named + QStringLiteral(" in ") + Text));
    }
    if (value < 0) {
        QVERIFY(F.Writes().empty());
        QVERIFY(F.Dlg->isVisible());
        QCOMPARE(F.Dlg->MEdit->text(), typed);
    } else {
        QVERIFY(F.WaitWrites(1));
        QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, kCurrentRegister, value}}));
    }
}

void TestConfirmations::closingWithOutputFixed_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("released");

    QTest::newRow("release and quit") << 0 << true << true;
    QTest::newRow("leave and quit") << 1 << true << false;
    QTest::newRow("cancel") << 2 << false << false;
}

// Quitting with the output fixed asks whether to release it first, to leave it, or to stay.
void TestConfirmations::closingWithOutputFixed() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, released);

    TWindowOnSimBus F(3);
    F.Device().SetRegister(kStatusRegister, 0x0001 | kOutputFixedBit);
    QVERIFY(F.Read());
    QVERIFY(F.Form->BoxFix->isChecked());
    F.Answer = answer;
    QCOMPARE(F.Form->close(), closed);
    QVERIFY(F.WaitIdle());

    QCOMPARE(F.Questions.size(), size_t(1));
    QCOMPARE(F.Questions.front().Buttons,
             QStringList({QStringLiteral("Освободить и выйти"), QStringLiteral("Оставить и выйти"),
                          QStringLiteral("Отмена")}));
    QVERIFY(F.Questions.front().Text.contains(QStringLiteral("Адрес: 1")));
    if (released)
        QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, kStatusRegister, 0x0001}}));
    else
        QVERIFY(F.Writes().empty());
    QCOMPARE(bool(F.Device().Register(kStatusRegister) & kOutputFixedBit), !released);
}

void TestConfirmations::closingWithOutputFreeAsksNothing() {
    TWindowOnSimBus F(3);
    QVERIFY(F.Read());
    QVERIFY(F.Form->close());
    QVERIFY(F.Questions.empty());
}

void TestConfirmations::closingAsksForEveryFixedOutput_data() {
    QTest::addColumn<QList<int>>("answers"); // for address 1, then 5
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QList<int>>("released");

    QTest::newRow("release one, leave one") << QList<int>{0, 1} << true << QList<int>{1};
    QTest::newRow("release both") << QList<int>{0, 0} << true << QList<int>{1, 5};
    QTest::newRow("cancel at the second") << QList<int>{0, 2} << false << QList<int>{};
}

// Every instrument met whose output the window knows is fixed is asked about, not only the one
// selected; nothing is written until every answer is in. Address 5 is of another kind than
// the one selected at the end.
void TestConfirmations::closingAsksForEveryFixedOutput() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, closed);
    QFETCH(QList<int>, released);

    TWindowOnSimBus F(3);
    F.AddDevice(5, 2).SetRegister(kStatusRegister, kOutputFixedBit);
    F.Device().SetRegister(kStatusRegister, kOutputFixedBit);
    F.Form->CBDev->setCurrentIndex(2);
    F.Form->CBDevChange(F.Form->CBDev);
    F.Form->CBAddr->setEditText(QStringLiteral("5"));
    QVERIFY(F.Read());
    F.Answer = 1;
    F.Form->CBAddr->setEditText(QStringLiteral("1"));
    F.Form->CBDev->setCurrentIndex(3);
    F.Form->CBDevChange(F.Form->CBDev);
    QVERIFY(F.Read());
    QCOMPARE(F.Questions.size(), size_t(1)); // leaving 5 for 1: left as it is
    F.Questions.clear();

    int Asked = 0;
    MsgBox::AskHook = [&](const TMsgBoxQuestion& Question) {
        F.Questions.push_back(Question);
        return answers.value(Asked++);
    };
    QCOMPARE(F.Form->close(), closed);
    QVERIFY(F.WaitIdle());

    QCOMPARE(F.Questions.size(), size_t(2));
    QVERIFY(F.Questions[0].Text.contains(QStringLiteral("Адрес: 1\nПрибор: ОРВИК-X-X1 MB4")));
    QVERIFY(F.Questions[1].Text.contains(QStringLiteral("Адрес: 5\nПрибор: ОРВИК-X-X1 MB3")));
    std::vector<TSeenWrite> Expected;
    for (int Address : released)
        Expected.push_back({Address, kStatusRegister, 0});
    QCOMPARE(F.Writes(), Expected);
    for (int Address : {1, 5})
        QCOMPARE(bool(F.Bus.Device(quint8(Address))->Register(kStatusRegister) & kOutputFixedBit),
                 !released.contains(Address));
}

// An instrument that timed out is forgotten, but not its fixed output: closing still asks; the
// release waits for the instrument to say its kind again, and one that does not answer keeps the
// window open with nothing written.
void TestConfirmations::closingAfterFixedOutputStoppedAnswering() {
    TWindowOnSimBus F(3);
    F.Device().SetRegister(kStatusRegister, 0x0001 | kOutputFixedBit);
    QVERIFY(F.Read());
    F.Bus.SetFault(1, {SimFault::Silence, 0});
    QVERIFY(!F.Read());
    QVERIFY(!F.Form->Instruments.Find(F.Form->PortDevice(), 1));

    QVERIFY(!F.Form->close());
    QVERIFY(F.WaitIdle());
    QCOMPARE(F.Questions.size(), size_t(1));
    QVERIFY(F.Questions.front().Text.contains(QStringLiteral("Заводской номер: 26300001")));
    QVERIFY(F.Writes().empty());

    F.Bus.SetFault(1, {});
    QVERIFY(F.Form->close());
    QVERIFY(F.WaitIdle());
    QCOMPARE(F.Questions.size(), size_t(2));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, kStatusRegister, 0x0001}}));
    QVERIFY(!(F.Device().Register(kStatusRegister) & kOutputFixedBit));
}

// The release waits for its answer with the event loop turning: a kind chosen meanwhile is put
// back, so the release goes to the instrument left and the address typed is the one taken.
void TestConfirmations::otherChangeWhileReleasingPutBack() {
    TWindowOnSimBus F(3);
    F.Device().SetRegister(kStatusRegister, 0x0001 | kOutputFixedBit);
    QVERIFY(F.Read());
    MsgBox::AskHook = [&](const TMsgBoxQuestion& Question) {
        F.Questions.push_back(Question);
        QTimer::singleShot(0, F.Form.get(), [&] {
            F.Form->CBDev->setCurrentIndex(1);
            F.Form->CBDevChange(F.Form->CBDev);
        });
        return 0;
    };
    F.Form->CBAddr->lineEdit()->selectAll();
    QTest::keyClicks(F.Form->CBAddr->lineEdit(), QStringLiteral("7"));
    QVERIFY(F.WaitIdle());

    QCOMPARE(F.Questions.size(), size_t(1));
    QCOMPARE(F.Form->CBDev->currentIndex(), 3);
    QCOMPARE(F.Form->FDevKind, 3);
    QCOMPARE(F.Form->CBAddr->currentText(), QStringLiteral("7"));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, kStatusRegister, 0x0001}}));
}

void TestConfirmations::leavingFixedOutput_data() {
    QTest::addColumn<QString>("change"); // what the operator changes
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("released");

    for (const char* Change : {"address", "kind", "port"}) {
        QTest::addRow("%s, release", Change) << Change << 0 << true << true;
        QTest::addRow("%s, leave", Change) << Change << 1 << true << false;
        QTest::addRow("%s, cancel", Change) << Change << 2 << false << false;
    }
}

// Turning from an instrument whose output is fixed to another port, address or kind asks the
// same question; cancel puts the choice back.
void TestConfirmations::leavingFixedOutput() {
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, changed);
    QFETCH(bool, released);

    TWindowOnSimBus F(3);
    SetPortPath(2, QStringLiteral("/dev/null"));
    F.Device().SetRegister(kStatusRegister, 0x0001 | kOutputFixedBit);
    QVERIFY(F.Read());
    F.Answer = answer;
    QComboBox* Changed = F.Form->CBAddr;
    if (change == "address") {
        F.Form->CBAddr->lineEdit()->selectAll();
        QTest::keyClicks(F.Form->CBAddr->lineEdit(), QStringLiteral("7"));
    } else if (change == "kind") {
        Changed = F.Form->CBDev;
        Changed->setCurrentIndex(2);
        F.Form->CBDevChange(Changed);
    } else {
        Changed = F.Form->CBPortNum;
        Changed->setCurrentIndex(1);
        F.Form->CBPortNumChange(Changed);
    }
    QVERIFY(F.WaitIdle());

    QCOMPARE(F.Questions.size(), size_t(1));
    QCOMPARE(F.Questions.front().Buttons,
             QStringList({QStringLiteral("Освободить и перейти"),
                          QStringLiteral("Оставить и перейти"), QStringLiteral("Отмена")}));
    QVERIFY(F.Questions.front().Text.contains(QStringLiteral("Порт: COM1")));
    QVERIFY(F.Questions.front().Text.contains(QStringLiteral("Адрес: 1\nПрибор: ОРВИК-X-X1 MB4")));
    const QString Before = change == "address" ? QStringLiteral("1")
                           : change == "kind"  ? QStringLiteral("ОРВИК-X-X1 MB4")
                                               : QStringLiteral("COM1");
    QCOMPARE(Changed->currentText() != Before, changed);
    QCOMPARE(F.Form->PortDevice() == F.Bus.SlavePath(), change != "port" || !changed);
    if (released)
        QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, kStatusRegister, 0x0001}}));
    else
        QVERIFY(F.Writes().empty());
    QCOMPARE(bool(F.Device().Register(kStatusRegister) & kOutputFixedBit), !released);
}

// Leaving 1 for 5, both with their outputs fixed, and releasing 1: only 1 is written to; the
// tick shows 5's output, still fixed.
void TestConfirmations::leavingForAnotherFixedOutput() {
    TWindowOnSimBus F(3);
    F.AddDevice(5, 3).SetRegister(kStatusRegister, 0x0001 | kOutputFixedBit);
    F.Device().SetRegister(kStatusRegister, 0x0001 | kOutputFixedBit);
    F.Form->CBAddr->setEditText(QStringLiteral("5"));
    QVERIFY(F.Read());
    F.Answer = 1;
    F.Form->CBAddr->setEditText(QStringLiteral("1"));
    QVERIFY(F.Read());
    QCOMPARE(F.Questions.size(), std::size_t(1));
    QVERIFY(F.Form->BoxFix->isChecked());

    F.Answer = 0;
    F.Form->CBAddr->lineEdit()->selectAll();
    QTest::keyClicks(F.Form->CBAddr->lineEdit(), QStringLiteral("5"));
    QVERIFY(F.WaitIdle());
    QCOMPARE(F.Questions.size(), std::size_t(2));
    QCOMPARE(F.Form->CBAddr->currentText(), QStringLiteral("5"));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, kStatusRegister, 0x0001}}));
    QVERIFY(F.Bus.Device(5)->OutputFixed());
    QVERIFY(!F.Device().OutputFixed());
    QVERIFY(F.Form->BoxFix->isChecked());
}

QTEST_MAIN(TestConfirmations)
#include "tst_confirmations.moc"
