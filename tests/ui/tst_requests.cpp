#include "WindowOnSimBus.h"

#include "AlarmMarks.h"
#include "CommandRegisters.h"
#include "ErrText.h"
#include "PortInfo.h"
#include "Requests.h"
#include "StringGrid.h"
#include "ValueTexts.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QScopeGuard>

Q_DECLARE_METATYPE(TLineAlarm)

namespace {

QColor AddressColour(const TWindowOnSimBus& F) {
    return F.Form->CBAddr->palette().color(QPalette::Base);
}

} // namespace

class TestRequests : public QObject {
    Q_OBJECT

private slots:
    void addressField_data();
    void addressField();
    void explicitAddressLeavesFieldAlone();
    void writeRejectedBeforeAddress();
    void writeSendsLow16Bits();
    void readOutcome_data();
    void readOutcome();
    void alarmMarks_data();
    void alarmMarks();
    void writeEchoAndReread_data();
    void writeEchoAndReread();
    void serviceSwitchNotRedrawn();
    void readMirrorsOutputFixed_data();
    void readMirrorsOutputFixed();
    void failedCurrentChoicePutBack_data();
    void failedCurrentChoicePutBack();
    void failedFixFollowsInstrument_data();
    void failedFixFollowsInstrument();
    void acknowledgedThenAnswered_data();
    void acknowledgedThenAnswered();
    void requestWhileOutstanding_data();
    void requestWhileOutstanding();
    void portErrorBox();
    void portErrorBoxesNeverPileUp();
    void portsListedOnlyWhenNeeded();
};

void TestRequests::addressField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");

    QTest::newRow("247") << "247" << int(rrSent);
    QTest::newRow("1") << "1" << int(rrSent);
    QTest::newRow("0") << "0" << int(rrAddressRefused);
    QTest::newRow("248") << "248" << int(rrAddressRefused);
    QTest::newRow("300") << "300" << int(rrAddressRefused);
    QTest::newRow("-5") << "-5" << int(rrAddressRefused);
    QTest::newRow("abc") << "abc" << int(rrAddressRefused);
    QTest::newRow("empty") << "" << int(rrAddressRefused);
    QTest::newRow("word after the digits") << "2 x" << int(rrAddressRefused);
    QTest::newRow("NUL after the digits") << QString::fromUtf16(u"2\0", 2) << int(rrAddressRefused);
    QTest::newRow("blanks around") << " 1\t" << int(rrSent);
}

// A refused address sends and counts nothing, shows red, and reads "1" again shortly after.
void TestRequests::addressField() {
    QFETCH(QString, text);
    QFETCH(int, result);

    TWindowOnSimBus F(3);
    F.AddDevice(247, 3);
    const QColor Normal = AddressColour(F);
    F.Form->CBAddr->setEditText(text);

    QCOMPARE(F.Form->ReadRegisters(0, 1, 13), result);
    if (result == rrSent) {
        QVERIFY(F.WaitOutcome());
        QCOMPARE(F.Requests.size(), size_t(1));
        QCOMPARE(F.Requests[0].Address, text.trimmed().toInt());
        QCOMPARE(F.Panel(3), QStringLiteral("№%1: Ok").arg(text.trimmed()));
        QCOMPARE(AddressColour(F), Normal);
        QVERIFY(!F.Form->TimerEdit->isActive());
        return;
    }
    QCOMPARE(AddressColour(F), QColor(255, 0, 0));
    QVERIFY(!F.Form->FPending);
    QCOMPARE(F.Form->FTxCount, 0);
    QCOMPARE(F.Panel(0), QStringLiteral("Tx: 0"));
    QTRY_COMPARE_WITH_TIMEOUT(F.Form->CBAddr->currentText(), QStringLiteral("1"), 1000);
    QCOMPARE(AddressColour(F), Normal);
    QCOMPARE(F.Form->CBAddr->count(), 1);
    QVERIFY(!F.Form->TimerEdit->isActive());
    QVERIFY(F.Requests.empty());
}

// The scan probes by explicit address while the field holds anything.
void TestRequests::explicitAddressLeavesFieldAlone() {
    TWindowOnSimBus F(3);
    F.AddDevice(5, 3);
    const QColor Normal = AddressColour(F);
    F.Form->CBAddr->setEditText(QStringLiteral("abc"));

    QCOMPARE(F.Form->ReadRegisters(5, 1, 13), int(rrSent));
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Form->CBAddr->currentText(), QStringLiteral("abc"));
    QCOMPARE(AddressColour(F), Normal);
    QVERIFY(!F.Form->TimerEdit->isActive());
    QCOMPARE(F.Requests.size(), size_t(1));
    QCOMPARE(F.Requests[0].Address, 5);
}

void TestRequests::writeRejectedBeforeAddress() {
    TWindowOnSimBus F(3);
    const QColor Normal = AddressColour(F);
    F.Form->CBAddr->setEditText(QStringLiteral("abc"));

    // Before the first reply the range is 0, so no calibration gas is accepted.
    QCOMPARE(F.Form->WriteRegister(0, 7, 1), int(rrRejected));
    QCOMPARE(AddressColour(F), Normal);
    QVERIFY(!F.Form->TimerEdit->isActive());
    QCOMPARE(F.Form->FTxCount, 0);
    QVERIFY(!F.Form->FPending);
}

// 65536 + 5 is checked against the current limit as 5, and 5 goes out high byte first.
void TestRequests::writeSendsLow16Bits() {
    TWindowOnSimBus F(3);
    QCOMPARE(F.Form->WriteRegister(0, 10, 65536 + 5), int(rrSent));
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, 10, 5}}));
    QCOMPARE(F.Form->FTxCount, 1);
    QCOMPARE(F.Panel(0), QStringLiteral("Tx: 1"));
}

void TestRequests::readOutcome_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("hint"); // a phrase of the panel's explanation

    const auto Failure = [](const char* Name, SimFault::TKind Kind, int Arg, QList<int> Codes,
                            const char* Hint) {
        QTest::newRow(Name) << int(Kind) << Arg
                            << QStringLiteral("№5: ") + ErrText[Codes.back()].toString() << Codes
                            << QString::fromUtf8(Hint);
    };
    QTest::newRow("answered") << int(SimFault::None) << 0 << "№5: Ok" << QList<int>{} << "";
    Failure("no answer", SimFault::Silence, 0, {7}, "не ответил");
    Failure("bad CRC", SimFault::BadCrc, 0, {9}, "Искажённый ответ");
    Failure("exception 1", SimFault::Exception, 1, {1}, "такую функцию");
    Failure("exception 2", SimFault::Exception, 2, {2}, "проверьте тип");
    Failure("exception 3", SimFault::Exception, 3, {3}, "не принял значение");
    Failure("exception 4", SimFault::Exception, 4, {4}, "внутренней ошибке");
    Failure("exception 6", SimFault::Exception, 6, {6}, "занят");
    Failure("exception 8", SimFault::Exception, 8, {8}, "памяти");
    // The instrument asks for more time; the port is closed, so the time-out follows.
    Failure("exception 5", SimFault::AckThenSilence, 0, {5, 7}, "не ответил");
}

// Every outcome closes the port, counts itself and names the instrument in panel 3; only an
// accepted reply reaches the image and the table.
void TestRequests::readOutcome() {
    QFETCH(int, fault);
    QFETCH(int, arg);
    QFETCH(QString, panel);
    QFETCH(QList<int>, codes);
    QFETCH(QString, hint);

    TWindowOnSimBus F(3);
    F.AddDevice(5, 3);
    F.Bus.SetFault(5, {SimFault::TKind(fault), arg});
    QList<int> Seen;
    F.Form->MB->OnError = [&](QObject* Sender, const QString& Msg) {
        Seen << F.Form->MB->FLastError;
        F.Form->MBError(Sender, Msg);
    };
    F.Form->CBAddr->setEditText(QStringLiteral("5"));

    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return F.Form->FRxCount + Seen.size() == std::max(1, int(codes.size())) &&
                   !F.Form->FPending && !F.Form->MB->FBusy;
        },
        2000));

    QCOMPARE(Seen, codes);
    QCOMPARE(F.Panel(3), panel);
    // The status text stays as it is; its hint says what the code means and what to check.
    if (hint.isEmpty())
        QCOMPARE(F.Form->StBar->PanelHint(3), QString());
    else
        QVERIFY2(F.Form->StBar->PanelHint(3).contains(hint),
                 qPrintable(F.Form->StBar->PanelHint(3)));
    QVERIFY(!F.Form->MB->Connected());
    QCOMPARE(F.Form->FTxCount, 1);
    QCOMPARE(F.Form->FErrCount, int(codes.size()));
    QCOMPARE(F.Panel(2), QStringLiteral("Err: %1").arg(codes.size()));
    QCOMPARE(F.Panel(1), QStringLiteral("Rx: %1").arg(codes.isEmpty() ? 1 : 0));
    const TValueTexts Texts = ValueTexts(3, RegImage);
    for (int Row = 0; Row < kRowCount; ++Row)
        QCOMPARE(F.Form->Grid->Cells(1, Row), codes.isEmpty() ? *Texts[Row] : QString());
    for (int Reg = 1; Reg <= 13; ++Reg)
        QCOMPARE(RegImage[Reg], codes.isEmpty() ? F.Bus.Device(5)->Register(Reg) : 0);
}

void TestRequests::alarmMarks_data() {
    QTest::addColumn<int>("gas");
    QTest::addColumn<TLineAlarm>("alarm");
    QTest::addColumn<QString>("mark");

    QTest::newRow("below both") << 999 << TLineAlarm::None << QString();
    QTest::newRow("at threshold 1") << 1000 << TLineAlarm::Threshold1 << "ПОРОГ 1";
    QTest::newRow("at threshold 2") << 2000 << TLineAlarm::Threshold2 << "ПОРОГ 2";
    QTest::newRow("25,00 over 20,00") << 2500 << TLineAlarm::Threshold2 << "ПОРОГ 2";
}

// A gas reading at or above a threshold is marked beside its value, in the line view's colour
// and word, while the value's text stays as the readings log takes it; a change of kind and a
// later reading below both take the mark away.
void TestRequests::alarmMarks() {
    QFETCH(int, gas);
    QFETCH(TLineAlarm, alarm);
    QFETCH(QString, mark);

    TWindowOnSimBus F(3);
    const TWriteTargets& Tags = DevKind(3).Tags;
    F.Device().SetRegister(Tags.SBtWrLimit1, 1000);
    F.Device().SetRegister(Tags.SBtWrLimit2, 2000);
    F.Device().SetRegister(GasRegister(3), quint16(gas));
    TStringGrid& Grid = *F.Form->Grid;

    QVERIFY(F.Read());
    QCOMPARE(Grid.Cells(1, kGasRow), *ValueTexts(3, RegImage)[kGasRow]);
    QCOMPARE(Grid.CellMark(1, kGasRow), mark);
    QCOMPARE(Grid.CellBackground(1, kGasRow), AlarmColour(alarm));
    for (int Row = 0; Row < kRowCount; ++Row)
        if (Row != kGasRow)
            QCOMPARE(Grid.CellMark(1, Row), QString());

    F.Form->CBDevChange(F.Form->CBDev);
    QCOMPARE(Grid.CellMark(1, kGasRow), QString());
    F.Device().SetRegister(Tags.SBtWrLimit1, quint16(gas + 1));
    F.Device().SetRegister(Tags.SBtWrLimit2, quint16(gas + 2));
    QVERIFY(F.Read());
    QCOMPARE(Grid.CellMark(1, kGasRow), QString());
    QVERIFY(!Grid.CellBackground(1, kGasRow).isValid());
}

void TestRequests::writeEchoAndReread_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("polling");
    QTest::addColumn<bool>("reread");

    QTest::newRow("kind 3 status word") << 3 << 1 << 0x0001 << false << true;
    QTest::newRow("kind 3 zero") << 3 << 2 << 0xBBBB << false << true;
    QTest::newRow("kind 3 zero while polling") << 3 << 2 << 0xBBBB << true << false;
    QTest::newRow("kind 2 threshold 1") << 2 << 8 << 1234 << false << false;
    // The current the output then reports is read back.
    QTest::newRow("kind 3 output current") << 3 << 10 << 2000 << false << true;
    QTest::newRow("kind 5 zero") << 5 << 5 << 0xBBBB << false << true;
    QTest::newRow("kind 5 threshold 1") << 5 << 6 << 1234 << false << false;
    QTest::newRow("kind 4 reset") << 4 << 5 << 0xFFFF << false << true;
}

// The echo is stored and drawn at once; a re-read follows 2 s later only after writes to the
// status word or the concentration register, and only with polling off.
void TestRequests::writeEchoAndReread() {
    QFETCH(int, kind);
    QFETCH(int, reg);
    QFETCH(int, value);
    QFETCH(bool, polling);
    QFETCH(bool, reread);

    TWindowOnSimBus F(kind);
    F.Device().SetRegister(kind <= 3 ? 9 : 7, 2000); // threshold 2 above the value written
    QVERIFY(F.Read());
    if (polling)
        F.Form->BoxAuto->setChecked(true);
    F.Form->TimerOnes->setInterval(50);

    QCOMPARE(F.Form->WriteRegister(0, quint8(reg), value), int(rrSent));
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(RegImage[reg], value);
    const TValueTexts Texts = ValueTexts(kind, RegImage);
    for (int Row = 0; Row < kRowCount; ++Row)
        if (Texts[Row])
            QCOMPARE(F.Form->Grid->Cells(1, Row), *Texts[Row]);
    QCOMPARE(F.Form->TimerOnes->isActive(), reread);
    if (!reread)
        return;
    QTRY_COMPARE_WITH_TIMEOUT(F.Form->FRxCount, 3, 2000);
    QVERIFY(!F.Form->TimerOnes->isActive());
    QCOMPARE(F.Requests.back().Function, 3);
    QCOMPARE(F.Requests.size(), size_t(3));
}

// The instrument's echo of the service switch: its own message, no redraw, no re-read.
void TestRequests::serviceSwitchNotRedrawn() {
    TWindowOnSimBus F(3);
    QVERIFY(F.Read());
    F.Form->Grid->SetCells(1, 0, QStringLiteral("kept"));

    QCOMPARE(F.Form->WriteRegister(0, 99, 0x9E2B), int(rrSent));
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Переключен на служебный протокол"));
    QCOMPARE(F.Form->FRxCount, 2);
    QCOMPARE(F.Form->Grid->Cells(1, 0), QStringLiteral("kept"));
    QVERIFY(!F.Form->TimerOnes->isActive());
    QVERIFY(!F.Form->MB->Connected());
}

void TestRequests::readMirrorsOutputFixed_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("tickedBefore");
    QTest::addColumn<int>("register1");
    QTest::addColumn<bool>("tickedAfter");

    QTest::newRow("kind 3 fixed, unticked") << 3 << false << 0x0401 << true;
    QTest::newRow("kind 3 free, ticked") << 3 << true << 0x0001 << false;
    QTest::newRow("kind 3 free, unticked") << 3 << false << 0x0001 << false;
    // On kinds 4 and 5 register 1 is part of the serial number.
    QTest::newRow("kind 5 bit 10 set") << 5 << false << 0x0400 << false;
}

// After a read the "Фиксировать" box follows the instrument, without writing anything.
void TestRequests::readMirrorsOutputFixed() {
    QFETCH(int, kind);
    QFETCH(bool, tickedBefore);
    QFETCH(int, register1);
    QFETCH(bool, tickedAfter);

    TWindowOnSimBus F(kind);
    {
        const QSignalBlocker Quiet(F.Form->BoxFix);
        F.Form->BoxFix->setChecked(tickedBefore);
    }
    F.Device().SetRegister(1, quint16(register1));
    QVERIFY(F.Read());
    QCOMPARE(F.Form->BoxFix->isChecked(), tickedAfter);
    if (tickedAfter != tickedBefore) {
        QCOMPARE(F.Form->Box4->isEnabled(), tickedAfter);
        QCOMPARE(F.Form->Box20->isEnabled(), tickedAfter);
    }
    QCOMPARE(F.Requests.size(), size_t(1));
    QVERIFY(F.Writes().empty());
}

void TestRequests::failedCurrentChoicePutBack_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("chose20");
    QTest::addColumn<bool>("box4After");
    QTest::addColumn<bool>("box20After");
    QTest::addColumn<QString>("panel");

    const int Refused = SimFault::Exception;
    QTest::newRow("20 mA failed") << Refused << true << true << false << "№1: Ошибка 04";
    // 4 mA, zero, reset or calibration failed while "4мА" is selected: neither stays selected.
    QTest::newRow("4 mA failed") << Refused << false << false << false << "№1: Ошибка 04";
    // Exception 5: the instrument took the choice, so it stays, also through the time-out.
    QTest::newRow("20 mA acknowledged, then silence")
        << int(SimFault::AckThenSilence) << true << false << true << "№1: Нет связи";
}

void TestRequests::failedCurrentChoicePutBack() {
    QFETCH(int, fault);
    QFETCH(bool, chose20);
    QFETCH(bool, box4After);
    QFETCH(bool, box20After);
    QFETCH(QString, panel);

    TWindowOnSimBus F(3);
    QVERIFY(F.Read()); // the line's echo is known: the write goes out at once
    F.Bus.SetFault(1, {SimFault::TKind(fault), 4});
    (chose20 ? F.Form->Box20 : F.Form->Box4)->setChecked(true);

    QCOMPARE(F.Form->WriteRegister(0, 2, chose20 ? 5000 : 0), int(rrSent));
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Form->Box4->isChecked(), box4After);
    QCOMPARE(F.Form->Box20->isChecked(), box20After);
    QCOMPARE(F.Panel(3), panel);
}

void TestRequests::failedFixFollowsInstrument_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("tickedAtOnce");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("failures");

    // Exception 5: the instrument carries the fix out; nothing is put back, the read confirms.
    QTest::newRow("acknowledged, then silence")
        << int(SimFault::AckThenSilence) << true << true << 2;
    // Carried out, but the reply was lost: put back at once, ticked again by the read.
    QTest::newRow("reply damaged") << int(SimFault::BadCrc) << false << true << 1;
    // Not carried out: put back, and the read agrees.
    QTest::newRow("refused") << int(SimFault::Exception) << false << false << 1;
    QTest::newRow("no answer") << int(SimFault::Silence) << false << false << 1;
}

// After a failed write of "Фиксировать" one read follows, and the tick ends as the instrument
// has its output, with nothing more written.
void TestRequests::failedFixFollowsInstrument() {
    QFETCH(int, fault);
    QFETCH(bool, tickedAtOnce);
    QFETCH(bool, fixed);
    QFETCH(int, failures);

    TWindowOnSimBus F(3);
    F.Device().SetRegister(1, 0x0001);
    QVERIFY(F.Read());
    // Later than the time-out that ends an acknowledged exchange, shorter than the 2 s.
    F.Form->TimerOnes->setInterval(700);
    F.Bus.SetFault(1, {SimFault::TKind(fault), 4});

    F.Form->BoxFix->click();
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Form->FErrCount, failures);
    QCOMPARE(F.Form->BoxFix->isChecked(), tickedAtOnce);
    QVERIFY(F.Form->TimerOnes->isActive());
    F.Bus.SetFault(1, {});
    QVERIFY(QTest::qWaitFor([&] { return F.Form->FRxCount == 2 && !F.Form->FPending; }, 2000));
    QCOMPARE(F.Device().OutputFixed(), fixed);
    QCOMPARE(F.Form->BoxFix->isChecked(), fixed);
    QCOMPARE(F.Form->Box4->isEnabled(), fixed);
    QCOMPARE(F.Form->Box20->isEnabled(), fixed);
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, 1, 0x0401}}));
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QVERIFY(!F.Form->TimerOnes->isActive());
}

void TestRequests::acknowledgedThenAnswered_data() {
    QTest::addColumn<bool>("write");

    QTest::newRow("read") << false;
    QTest::newRow("write of Фиксировать") << true;
}

// Exception 5 and the instrument's reply 200 ms later: the reply is taken on the port kept
// open for it. The acknowledge counts as a failure, the reply as a reply.
void TestRequests::acknowledgedThenAnswered() {
    QFETCH(bool, write);

    TWindowOnSimBus F(3);
    F.Device().SetRegister(1, 0x0001);
    if (write)
        QVERIFY(F.Read());
    F.Bus.SetFault(1, {SimFault::AckThenReply, 200});

    if (write)
        F.Form->BoxFix->click();
    else
        F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(QTest::qWaitFor([&] { return F.Form->FErrCount == 1; }, 2000));
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ошибка 05"));
    QVERIFY(F.Form->MB->Connected());
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(F.Form->FErrCount, 1);
    QCOMPARE(F.Form->FRxCount, write ? 2 : 1);
    QVERIFY(!F.Form->MB->Connected());
    if (write) {
        QVERIFY(F.Form->BoxFix->isChecked());
        QCOMPARE(RegImage[1], quint16(0x0401));
    }
    const TValueTexts Texts = ValueTexts(3, RegImage);
    for (int Row = 0; Row < kRowCount; ++Row)
        QCOMPARE(F.Form->Grid->Cells(1, Row), Texts[Row].value_or(QString()));
    QCOMPARE(RegImage[4], F.Device().Register(4));
}

void TestRequests::requestWhileOutstanding_data() {
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("panelAtOnce");

    QTest::newRow("second read") << false << "";
    QTest::newRow("write") << true << "№1: Ошибка 10 (прибор занят)";
}

// While an exchange is outstanding a request loads, sends and counts nothing and says so;
// the outstanding read ends with its own settings on its open port.
void TestRequests::requestWhileOutstanding() {
    QFETCH(bool, write);
    QFETCH(QString, panelAtOnce);

    TWindowOnSimBus F(3);
    QCOMPARE(F.Form->ReadRegisters(0, 1, 13), int(rrSent));
    QVERIFY(F.Form->MB->FBusy);

    const int Result = write ? F.Form->WriteRegister(0, 8, 0) : F.Form->ReadRegisters(0, 1, 6);
    QCOMPARE(Result, int(rrBusy));
    QCOMPARE(F.Panel(3), panelAtOnce);
    QCOMPARE(F.Form->FTxCount, 1);
    QCOMPARE(F.Form->MB->FunctionCode, quint8(3));
    QCOMPARE(F.Form->MB->Offset, quint16(1));
    QCOMPARE(F.Form->MB->Quantity, quint16(13));
    QVERIFY(F.Form->MB->Connected());
    QVERIFY(F.Form->FPending);

    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(F.Form->FRxCount, 1);
    QCOMPARE(F.Form->FErrCount, 0);
    QCOMPARE(F.Requests.size(), size_t(1));
    QCOMPARE(F.Form->Grid->Cells(1, 10), *ValueTexts(3, RegImage)[10]);
}

// A port that cannot be opened: the box, code 3, nothing counted or pending.
void TestRequests::portErrorBox() {
    TWindowOnSimBus F(3);
    SetPortPath(1, QStringLiteral("/nonexistent/tty"));
    std::vector<TMsgBoxRequest> Boxes;
    MsgBox::Hook = [&](const TMsgBoxRequest& Box) { Boxes.push_back(Box); };

    QCOMPARE(F.Form->ReadRegisters(0, 1, 13), int(rrPortFailed));
    QCOMPARE(F.Form->WriteRegister(0, 8, 0), int(rrPortFailed));
    QCOMPARE(Boxes.size(), size_t(2));
    for (const TMsgBoxRequest& Box : Boxes) {
        QCOMPARE(Box.Parent, F.Form.get());
        QCOMPARE(Box.Icon, QMessageBox::Critical);
        QCOMPARE(Box.Title, QStringLiteral("ORVIK Modbus"));
        QCOMPARE(Box.Text, QStringLiteral("Ошибка:\n Не могу открыть порт!"));
        QVERIFY(Box.Details.contains(QStringLiteral("/nonexistent/tty")));
    }
    QCOMPARE(F.Form->FTxCount, 0);
    QCOMPARE(F.Panel(0), QStringLiteral("Tx: 0"));
    QVERIFY(!F.Form->FPending);
}

// A modal port error box dispatches timer ticks and clicks; the requests they make fail
// quietly instead of opening a box inside the box.
void TestRequests::portErrorBoxesNeverPileUp() {
    TWindowOnSimBus F(3);
    SetPortPath(1, QStringLiteral("/nonexistent/tty"));
    int Shown = 0;
    int Open = 0;
    int MostOpen = 0;
    bool Clicked = false;
    bool Came = false;
    MsgBox::Hook = [&](const TMsgBoxRequest&) {
        MostOpen = std::max(MostOpen, ++Open);
        if (++Shown == 1) {
            F.Form->TimerOnes->start(20);
            QTimer::singleShot(40, F.Form.get(), [&] {
                F.Form->SBtFind->click();
                Clicked = true;
            });
        }
        // The operator reads the box while the re-read and the click come.
        Came = QTest::qWaitFor([&] { return Clicked && !F.Form->TimerOnes->isActive(); }, 2000);
        --Open;
    };

    F.Form->SBtReadClick(F.Form->SBtRead);
    QTRY_VERIFY_WITH_TIMEOUT(Came, 4000);
    QCOMPARE(Shown, 1);
    QCOMPARE(MostOpen, 1);
    QVERIFY(!F.Form->TimerOnes->isActive());
    QVERIFY(!F.Form->FScanning);
    QCOMPARE(F.Form->SBtFind->text(), QStringLiteral("Найти"));
    QCOMPARE(F.Form->FTxCount, 0);

    // With the box closed, the next failure shows one again (the port fails as the kind is
    // asked, first thing).
    F.Form->SBtReadClick(F.Form->SBtRead);
    QTRY_COMPARE_WITH_TIMEOUT(Shown, 2, 2000);
}

// Listing the ports walks the system's devices: exchanges do not, the list opened and an open
// that failed do.
void TestRequests::portsListedOnlyWhenNeeded() {
    TWindowOnSimBus F(3);
    int Listings = 0;
    SetPortLister([&] {
        ++Listings;
        return std::vector<TPortInfo>{};
    });
    const auto Restore = qScopeGuard([] { SetPortLister({}); });
    for (int Round = 0; Round < 3; ++Round)
        QVERIFY(F.Read());
    QCOMPARE(Listings, 0);
    F.Form->CBPortNum->showPopup();
    F.Form->CBPortNum->hidePopup();
    QCOMPARE(Listings, 1);
    ClearPortPaths();
    QCOMPARE(F.Form->ReadRegisters(0, 1, 13), int(rrPortFailed));
    QCOMPARE(F.Form->ReadRegisters(0, 1, 13), int(rrPortFailed));
    QCOMPARE(Listings, 3);
}

QTEST_MAIN(TestRequests)
#include "tst_requests.moc"
