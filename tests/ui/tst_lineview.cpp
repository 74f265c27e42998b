// The line view through the windows against simulated lines: instruments of several kinds on
// two ports polled in turn, one silent and two in alarm; the window's commands and "Авто"
// beside the polling; selecting, removing, saving, loading and exporting rows.

#include "../CsvReader.h"
#include "CalibrationMenu.h"
#include "CalibrationTable.h"
#include "CalibrationWindow.h"
#include "CommandRegisters.h"
#include "LineOnSimBus.h"
#include "MenuBar.h"
#include "RecordsOnSimBus.h"
#include "StringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>

namespace {

constexpr int kX22 = 5;
constexpr int kMB2 = 1;
constexpr int kX22GasRegister = 5;
constexpr int kMBGasRegister = 2;

void List(TLineOnSimBus& F, const std::vector<std::pair<int, int>>& Instruments) {
    for (const auto& [Port, Address] : Instruments)
        QVERIFY(F.Line->AddInstrument(Port, QString::number(Address)));
}

QModelIndex ShownIndex(TLineOnSimBus& F, int Port, int Address, int Column = 0) {
    return F.Line->Sorted->mapFromSource(F.Line->Table->index(F.RowOf(Port, Address), Column));
}

// As a platform delivers it: press, release, press, double-click, release.
void DoubleClick(QWidget* Target, const QPoint& At) {
    QTest::mouseClick(Target, Qt::LeftButton, {}, At);
    QTest::mousePress(Target, Qt::LeftButton, {}, At);
    QMouseEvent Double(QEvent::MouseButtonDblClick, At, Target->mapToGlobal(At), Qt::LeftButton,
                       Qt::LeftButton, {});
    QApplication::sendEvent(Target, &Double);
    QTest::mouseRelease(Target, Qt::LeftButton, {}, At);
}

} // namespace

class TestLineView : public QObject {
    Q_OBJECT
private slots:
    void pollsEveryInstrumentOfTwoLines();
    void silentInstrumentKeepsItsValuesGreyed();
    void kindAskedAgainAfterFailedQuestion_data();
    void kindAskedAgainAfterFailedQuestion();
    void sortedRowsFollowTheReadings();
    void operatorCommandWaitsAtMostOneExchange();
    void autoKeepsItsTwoSeconds();
    void portChosenDuringTheLinesExchangeIsTaken();
    void windowClosedWhileTheLinePolls_data();
    void windowClosedWhileTheLinePolls();
    void closingReleasesOnTheFixedInstrumentsPort_data();
    void closingReleasesOnTheFixedInstrumentsPort();
    void lineSendsOnlyReads();
    void pauseAndCloseStopPolling();
    void oneConnectionToASerialServer();
    void enterAndDoubleClickSelectInTheMainWindow();
    void removedRowIsNoLongerPolled();
    void listSavedLoadedAndExported();
    void scanFindsBecomeRows();
    void menuOpensTheView();
    void lineGoesOnBesideACalibration();
    void dueDatesFromTheCalibrationRegister();
};

// Address 1 the window knows; 5 and 17 are asked their kinds by the line; 9 never answers.
void TestLineView::pollsEveryInstrumentOfTwoLines() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22).SetRegister(kX22GasRegister, 2500);
    F.Bus2.AddDevice(17, kMB2).SetRegister(kMBGasRegister, 1500);
    List(F, {{1, 1}, {1, 5}, {1, 9}, {2, 17}});
    F.Line->show();
    QVERIFY(F.WaitReading(1, 1));
    QVERIFY(F.WaitReading(1, 5));
    QVERIFY(F.WaitReading(2, 17));
    QTRY_VERIFY(F.Row(1, 9).Silent);

    struct TExpected {
        int Port, Address;
        QString Kind, Gas, State;
        QVariant Background;
    };
    const std::vector<TExpected> Rows{
        {1, 1, "ОРВИК-X-X1 MB4", "0,08", "норма", QVariant()},
        {1, 5, "ОРВИК-X-22", "25,00", "ПОРОГ 2", QBrush(QColor(255, 140, 140))},
        {1, 9, "", "", "нет ответа", QVariant()},
        {2, 17, "ОРВИК-X-X1 MB2", "15,00", "ПОРОГ 1", QBrush(QColor(255, 225, 120))},
    };
    for (const TExpected& R : Rows) {
        const QByteArray Where = QStringLiteral("COM%1 %2").arg(R.Port).arg(R.Address).toUtf8();
        QCOMPARE(F.Cell(R.Port, R.Address, TLineTable::ColPort).toString(),
                 QStringLiteral("COM%1").arg(R.Port));
        QVERIFY2(F.Cell(R.Port, R.Address, TLineTable::ColKind) == R.Kind, Where);
        QVERIFY2(F.Cell(R.Port, R.Address, TLineTable::ColGas) == R.Gas, Where);
        QVERIFY2(F.Cell(R.Port, R.Address, TLineTable::ColState) == R.State, Where);
        QVERIFY2(F.Cell(R.Port, R.Address, TLineTable::ColState, Qt::BackgroundRole) ==
                     R.Background,
                 Where);
    }
    QCOMPARE(F.Cell(1, 5, TLineTable::ColThreshold2).toString(), QStringLiteral("20,00"));
    QCOMPARE(F.Cell(2, 17, TLineTable::ColThreshold1).toString(), QStringLiteral("10,00"));
    QVERIFY(F.Cell(1, 9, TLineTable::ColFailures).toInt() >= 1);
    QCOMPARE(F.Cell(1, 1, TLineTable::ColFailures).toInt(), 0);
    // What the line learnt is the instrument's, for the window too.
    const TInstrument* X22 = F.Form->Instruments.Find(PortPath(1), 5);
    QVERIFY(X22 && X22->Kind == kX22);
    QCOMPARE(F.Cell(1, 5, TLineTable::ColSerial).toString(), X22->Serial);
    QVERIFY(!X22->Serial.isEmpty());
    QCOMPARE(F.Form->Instruments.Find(PortPath(2), 17)->Kind, std::optional<int>(kMB2));
    // The polling counts in none of the window's panels and draws nothing into its table.
    QCOMPARE(F.Form->FTxCount, 0);
    QCOMPARE(F.Form->FRxCount, 0);
    QVERIFY(F.Form->Grid->Cells(1, kSerialRow).isEmpty());
    QVERIFY(F.Boxes.isEmpty());
}

void TestLineView::silentInstrumentKeepsItsValuesGreyed() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Device().SetRegister(kMBGasRegister, 1234);
    List(F, {{1, 1}});
    F.Line->show();
    QVERIFY(F.WaitReading(1, 1));
    QCOMPARE(F.Cell(1, 1, TLineTable::ColGas).toString(), QStringLiteral("12,34"));
    QVERIFY(!F.Cell(1, 1, TLineTable::ColGas, Qt::ForegroundRole).isValid());

    F.Bus.SetFault(1, {SimFault::Silence, 0});
    QTRY_VERIFY(F.Row(1, 1).Silent);
    QCOMPARE(F.Cell(1, 1, TLineTable::ColGas).toString(), QStringLiteral("12,34"));
    QCOMPARE(F.Cell(1, 1, TLineTable::ColGas, Qt::ForegroundRole), QVariant(QBrush(Qt::gray)));
    QCOMPARE(F.Cell(1, 1, TLineTable::ColState).toString(), QStringLiteral("нет ответа"));
    // The last answer's time, whole: received today, without its date.
    QCOMPARE(F.Cell(1, 1, TLineTable::ColReply).toString(),
             F.Row(1, 1).Last->At.toString(QStringLiteral("hh:mm:ss")));

    // Back on the line: asked its kind again, then current.
    const QDateTime Before = F.Row(1, 1).Last->At;
    F.Bus.SetFault(1, {});
    QVERIFY(F.WaitReading(1, 1, Before));
    QVERIFY(!F.Row(1, 1).Silent);
    QVERIFY(!F.Cell(1, 1, TLineTable::ColGas, Qt::ForegroundRole).isValid());
    QVERIFY(F.Row(1, 1).Failures >= 1);
    // Failures count from the view's opening.
    F.Line->close();
    F.Line->show();
    QCOMPARE(F.Row(1, 1).Failures, 0);
}

void TestLineView::kindAskedAgainAfterFailedQuestion_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    QTest::newRow("busy") << int(SimFault::Exception) << 6;
    QTest::newRow("exception 4") << int(SimFault::Exception) << 4;
    QTest::newRow("damaged reply") << int(SimFault::BadCrc) << 0;
}

// A kind question that fails other than by exception 2 tells nothing: once the instrument
// answers, it is asked again and shown for what it is.
void TestLineView::kindAskedAgainAfterFailedQuestion() {
    QFETCH(int, fault);
    QFETCH(int, arg);
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22).SetRegister(kX22GasRegister, 2500);
    F.Bus.SetFault(5, {SimFault::TKind(fault), arg});
    List(F, {{1, 5}});
    F.Line->show();
    QTRY_VERIFY(F.Row(1, 5).Failures >= 2);
    const TInstrument* Met = F.Form->Instruments.Find(PortPath(1), 5);
    QVERIFY(!Met || !Met->KindAsked);

    F.Bus.SetFault(5, {});
    QVERIFY(F.WaitReading(1, 5));
    QCOMPARE(F.Cell(1, 5, TLineTable::ColKind).toString(), QStringLiteral("ОРВИК-X-22"));
    QCOMPARE(F.Cell(1, 5, TLineTable::ColGas).toString(), QStringLiteral("25,00"));
}

// The rows shown are told of new readings a few times a second, not at each reply: the order
// follows them all the same.
void TestLineView::sortedRowsFollowTheReadings() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22).SetRegister(kX22GasRegister, 2500);
    F.Bus.AddDevice(6, kX22).SetRegister(kX22GasRegister, 1000);
    List(F, {{1, 5}, {1, 6}});
    F.Line->show();
    QVERIFY(F.WaitReading(1, 5));
    QVERIFY(F.WaitReading(1, 6));
    F.Line->View->sortByColumn(TLineTable::ColGas, Qt::DescendingOrder);
    QCOMPARE(ShownIndex(F, 1, 5).row(), 0);
    F.Bus.Device(6)->SetRegister(kX22GasRegister, 3000);
    QTRY_COMPARE(ShownIndex(F, 1, 6).row(), 0);
    QCOMPARE(ShownIndex(F, 1, 6, TLineTable::ColGas).data().toString(), QStringLiteral("30,00"));
}

// The window reads address 1 while the line polls three others on the same port.
void TestLineView::operatorCommandWaitsAtMostOneExchange() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    for (int Address : {5, 6, 7})
        F.Bus.AddDevice(Address, kX22);
    List(F, {{1, 5}, {1, 6}, {1, 7}});
    QVERIFY(F.Read());
    const QString Serial = F.Form->Grid->Cells(1, kSerialRow);
    F.Line->show();
    QVERIFY(F.WaitReading(1, 7));
    for (int Press = 2; Press <= 6; ++Press) {
        const std::size_t Before = F.Requests.size();
        F.Form->SBtReadClick(F.Form->SBtRead);
        QVERIFY(F.WaitIdle());
        std::size_t Window = Before;
        while (Window < F.Requests.size() && F.Requests[Window].Address != 1)
            ++Window;
        QVERIFY(Window < F.Requests.size());
        QVERIFY2(Window - Before <= 1, "the command waited behind more than one exchange");
        QCOMPARE(F.Form->FRxCount, Press);
        QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
        QCOMPARE(F.Form->Grid->Cells(1, kSerialRow), Serial);
        QTest::qWait(15);
    }
    QCOMPARE(F.Form->FTxCount, 6);
    QCOMPARE(F.Form->FErrCount, 0);
}

// No tick of "Авто" is lost to the polling: the line leaves the master free before each one.
void TestLineView::autoKeepsItsTwoSeconds() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22);
    List(F, {{1, 5}, {1, 9}});
    F.Line->show();
    F.Form->BoxAuto->setChecked(true);
    QTest::qWait(4300);
    QCOMPARE(F.ReadsOf(1), 2);
    QCOMPARE(F.Form->FRxCount, 2);
    QVERIFY(F.ReadsOf(5) >= 3);
    QVERIFY(F.ReadsOf(9) >= 2);
}

// The master keeps its port while open; the window's choice made during the line's exchange
// is taken when that exchange ends, and the window reads the other port without a clash.
void TestLineView::portChosenDuringTheLinesExchangeIsTaken() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus2.AddDevice(17, kMB2);
    List(F, {{1, 9}, {2, 17}});
    F.Line->show();
    QVERIFY(QTest::qWaitFor([&] { return F.Form->MB->FBusy && F.Form->MB->SlaveId == 9; }, 3000));
    const auto Choose = [&](int Item) {
        F.Form->CBPortNum->setCurrentIndex(Item);
        emit F.Form->CBPortNum->activated(Item);
    };
    Choose(1);
    QCOMPARE(F.Form->MB->ComPort(), pnCOM1);
    QTRY_COMPARE(F.Form->MB->ComPort(), pnCOM2);
    // The line goes from one exchange straight to the next on the port it keeps open: the choice
    // is taken when the exchange out ends.
    QTRY_VERIFY(F.Form->MB->Connected());
    Choose(0);
    QTRY_COMPARE(F.Form->MB->ComPort(), pnCOM1);
    QTRY_VERIFY(F.Form->MB->Connected());
    Choose(1);
    QTRY_COMPARE(F.Form->MB->ComPort(), pnCOM2);
    F.Form->CBAddr->setEditText(QStringLiteral("17"));
    F.Form->CBDev->setCurrentIndex(kMB2);
    F.Form->CBDevChange(F.Form->CBDev);
    for (int Read = 1; Read <= 3; ++Read) {
        F.Form->SBtReadClick(F.Form->SBtRead);
        QVERIFY(F.WaitIdle());
        QCOMPARE(F.Form->FRxCount, Read);
    }
    QVERIFY(F.Boxes.isEmpty());
    // COM1 goes on with a master of the line's own.
    const int Silent = F.Row(1, 9).Failures;
    QTRY_VERIFY(F.Row(1, 9).Failures > Silent);
}

void TestLineView::windowClosedWhileTheLinePolls_data() {
    QTest::addColumn<bool>("outputFixed"); // the operator is asked, and stays
    QTest::newRow("closes") << false;
    QTest::newRow("operator stays") << true;
}

// Closed while the line's exchange is out on its port, the window closes once that exchange has
// ended, before the line's next one. Where the operator stays, the line goes on on that port.
void TestLineView::windowClosedWhileTheLinePolls() {
    QFETCH(bool, outputFixed);
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22);
    if (outputFixed) {
        F.Device().SetRegister(kStatusRegister, 0x0001 | kOutputFixedBit);
        QVERIFY(F.Read());
    }
    F.Answer = 2;
    List(F, {{1, 5}});
    F.Form->show();
    F.Line->show();
    QVERIFY(QTest::qWaitFor([&] { return F.Form->MB->FBusy && F.Form->MB->SlaveId == 5; }, 3000));
    QVERIFY(!F.Form->close());
    QTRY_COMPARE(F.Questions.size(), std::size_t(outputFixed ? 1 : 0));
    QTRY_COMPARE(F.Form->isVisible(), outputFixed);
    if (!outputFixed)
        return;
    const int Reads = F.ReadsOf(5);
    QTRY_VERIFY(F.ReadsOf(5) > Reads + 2);
    QVERIFY(F.Form->isVisible());
}

void TestLineView::closingReleasesOnTheFixedInstrumentsPort_data() {
    QTest::addColumn<bool>("answers"); // COM2's instrument answers the release
    QTest::newRow("released") << true;
    QTest::newRow("release unanswered") << false;
}

// An MB4 on COM2 left with its output fixed, the window back on COM1 while the line view polls
// COM1 through the window's master: "Освободить и выйти" writes the release to COM2's
// instrument alone, and closes only once it has freed the output.
void TestLineView::closingReleasesOnTheFixedInstrumentsPort() {
    QFETCH(bool, answers);
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus2.AddDevice(1, TLineOnSimBus::kWindowKind)
        .SetRegister(kStatusRegister, 0x0001 | kOutputFixedBit);
    F.Form->CBPortNum->setCurrentIndex(1);
    F.Form->CBPortNumChange(F.Form->CBPortNum);
    QVERIFY(F.Read());
    QVERIFY(F.Form->BoxFix->isChecked());
    F.Answer = 1;
    F.Form->CBPortNum->setCurrentIndex(0);
    F.Form->CBPortNumChange(F.Form->CBPortNum);
    QCOMPARE(F.Form->PortDevice(), F.Bus.SlavePath());
    List(F, {{1, 1}});
    F.Form->show();
    F.Line->show();
    QVERIFY(F.WaitReading(1, 1));
    QTRY_VERIFY(F.Form->MB->Connected() && F.Form->MB->ComPort() == pnCOM1);

    if (!answers)
        F.Bus2.SetFault(1, {SimFault::Silence, 0});
    F.Answer = 0;
    F.Questions.clear();
    F.Form->close();
    QTRY_COMPARE(F.Questions.size(), std::size_t(1));
    QVERIFY(F.Questions.front().Text.contains(QStringLiteral("Порт: COM2")));
    QTRY_VERIFY(!F.Form->isVisible() || F.Form->Settled());
    QTest::qWait(50);
    QVERIFY(F.Writes().empty());
    int Releases = 0;
    for (const TSeenRequest& R : F.Requests2)
        if (R.Function == 6) {
            QCOMPARE(R.Address, 1);
            QCOMPARE(R.Register, int(kStatusRegister));
            QCOMPARE(R.Word, 0x0001);
            ++Releases;
        }
    QCOMPARE(Releases, 1);
    QCOMPARE(F.Bus2.Device(1)->OutputFixed(), !answers);
    QCOMPARE(F.Form->isVisible(), !answers);
}

// The line reads, and only reads, also on the port the window has just written on: its next
// exchange on the window's master takes nothing of the window's write.
void TestLineView::lineSendsOnlyReads() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22);
    List(F, {{1, 5}, {1, 1}});
    QVERIFY(F.Read());
    F.Line->show();
    QVERIFY(F.WaitReading(1, 5));
    QVERIFY(F.WaitReading(1, 1));
    F.Form->BtZero->click();
    QVERIFY(F.WaitWrites(1));
    const std::size_t After = F.Requests.size();
    QTRY_VERIFY(F.Requests.size() > After + 6);
    QCOMPARE(F.Writes().size(), std::size_t(1));
    for (std::size_t I = After; I < F.Requests.size(); ++I) {
        const TSeenRequest& R = F.Requests[I];
        QCOMPARE(R.Function, 3);
        QCOMPARE(R.Register,
                 int(DevKind(R.Address == 5 ? kX22 : TLineOnSimBus::kWindowKind).FReadStart));
    }
}

void TestLineView::pauseAndCloseStopPolling() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22);
    List(F, {{1, 5}});
    F.Line->show();
    QVERIFY(F.WaitReading(1, 5));
    for (const auto& Stop : std::vector<std::function<void()>>{[&] { F.Line->Pause->click(); },
                                                               [&] { F.Line->close(); }}) {
        Stop();
        QVERIFY(QTest::qWaitFor([&] { return !F.Form->MB->FBusy; }, 1000));
        const int Reads = F.ReadsOf(5);
        QTest::qWait(200);
        QCOMPARE(F.ReadsOf(5), Reads);
        if (F.Line->Pause->isChecked())
            F.Line->Pause->click();
        F.Line->show();
        QTRY_VERIFY(F.ReadsOf(5) > Reads + 2);
    }
}

// A serial server takes one client at a time: the line's connection to it goes as soon as the
// window turns to that port, whose exchanges then share the window's.
void TestLineView::oneConnectionToASerialServer() {
    TLineOnSimBus F(TSimLine::Tcp);
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22);
    F.Form->CBPortNum->setCurrentIndex(1);
    F.Form->CBPortNumChange(F.Form->CBPortNum);
    List(F, {{1, 5}});
    F.Line->show();
    QVERIFY(F.WaitReading(1, 5));
    F.Form->CBPortNum->setCurrentIndex(0);
    F.Form->CBPortNumChange(F.Form->CBPortNum);
    for (int Read = 1; Read <= 3; ++Read) {
        F.Form->SBtReadClick(F.Form->SBtRead);
        QVERIFY(F.WaitIdle());
        QCOMPARE(F.Form->FRxCount, Read);
        QCOMPARE(F.Form->FErrCount, 0);
    }
    const QDateTime Before = F.Row(1, 5).Last->At;
    QVERIFY(F.WaitReading(1, 5, Before));
    QCOMPARE(F.Row(1, 5).Failures, 0);
}

void TestLineView::enterAndDoubleClickSelectInTheMainWindow() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22);
    F.Bus2.AddDevice(17, kMB2);
    List(F, {{1, 5}, {2, 17}});
    F.Line->show();
    QVERIFY(F.WaitReading(1, 5));
    QVERIFY(F.WaitReading(2, 17));
    QTableView* View = F.Line->View;

    QCOMPARE(F.Line->AddPort->currentText(), QStringLiteral("COM1"));
    View->setCurrentIndex(ShownIndex(F, 2, 17));
    QTest::keyClick(View, Qt::Key_Return);
    QCOMPARE(F.Form->CBPortNum->currentIndex(), 1);
    QCOMPARE(F.Form->CBAddr->currentText(), QStringLiteral("17"));
    QCOMPARE(F.Form->FDevKind, kMB2);
    // "Добавить" offers the window's port from now on.
    QCOMPARE(F.Line->AddPort->currentText(), QStringLiteral("COM2"));
    // Selected, the instrument is read at once.
    QTRY_COMPARE(F.Form->FRxCount, 1);
    QCOMPARE(F.Form->MB->ComPort(), pnCOM2);
    QCOMPARE(F.Form->Grid->Cells(1, kSerialRow), F.Cell(2, 17, TLineTable::ColSerial).toString());
    QVERIFY(F.Boxes.isEmpty());

    DoubleClick(View->viewport(),
                View->visualRect(ShownIndex(F, 1, 5, TLineTable::ColGas)).center());
    QCOMPARE(F.Form->CBPortNum->currentIndex(), 0);
    QCOMPARE(F.Form->CBAddr->currentText(), QStringLiteral("5"));
    QCOMPARE(F.Form->FDevKind, kX22);
    QCOMPARE(F.Line->AddPort->currentText(), QStringLiteral("COM1"));
    QTRY_COMPARE(F.Form->FRxCount, 2);
    QCOMPARE(F.Form->MB->ComPort(), pnCOM1);
    QCOMPARE(F.Form->Grid->Cells(1, kSerialRow), F.Cell(1, 5, TLineTable::ColSerial).toString());
    QCOMPARE(F.Form->FTxCount, 2);
}

void TestLineView::removedRowIsNoLongerPolled() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22);
    F.Bus.AddDevice(6, kX22);
    List(F, {{1, 5}, {1, 6}});
    F.Line->show();
    QVERIFY(F.WaitReading(1, 5));
    F.Line->View->selectRow(ShownIndex(F, 1, 5).row());
    QTest::keyClick(F.Line->View, Qt::Key_Delete);
    QCOMPARE(F.RowOf(1, 5), -1);
    QCOMPARE(F.Line->Model->Rows().size(), std::size_t(1));
    // An exchange with 5 may have been out.
    const int Reads = F.ReadsOf(5) + 1;
    const int Others = F.ReadsOf(6);
    QTRY_VERIFY(F.ReadsOf(6) > Others + 5);
    QVERIFY(F.ReadsOf(5) <= Reads);
    QVERIFY(!F.Line->AddInstrument(1, QStringLiteral("6")));
    QVERIFY(!F.Line->AddInstrument(1, QStringLiteral("248")));
    QCOMPARE(F.Line->Status->text(), QStringLiteral("Адрес «248» не принят: допустимы 1…247"));
}

void TestLineView::listSavedLoadedAndExported() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22).SetRegister(kX22GasRegister, 2500);
    List(F, {{1, 5}, {2, 17}, {1, 1}});
    QTemporaryDir Dir;
    const QString Site = Dir.filePath(QStringLiteral("site.orvik-line"));
    QString Error;
    QVERIFY(F.Line->SaveList(Site, &Error));
    F.Line->Model->Clear();
    QVERIFY(F.Line->LoadList(Site, &Error));
    QCOMPARE(F.Line->Model->Rows().size(), std::size_t(3));
    QVERIFY(F.RowOf(2, 17) >= 0);

    // A malformed list is refused as a whole, naming its line, and the rows stay.
    const QString Bad = Dir.filePath(QStringLiteral("bad.orvik-line"));
    QFile File(Bad);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write("orvik-line 1\nCOM1 5\nCOM3 300\n");
    File.close();
    FilePrompt::Hook = [&](const QString&) { return Bad; };
    F.Line->findChild<QPushButton*>(QStringLiteral("BtLineLoad"))->click();
    FilePrompt::Hook = nullptr;
    QCOMPARE(F.Boxes, QStringList{QStringLiteral("Список не открыт.")});
    QVERIFY2(F.BoxDetails.value(0).startsWith(QStringLiteral("Строка 3")),
             qPrintable(F.BoxDetails.value(0)));
    QCOMPARE(F.Line->Model->Rows().size(), std::size_t(3));

    // Exported in the order shown: the highest gas first.
    F.Line->show();
    QVERIFY(F.WaitReading(1, 5));
    QVERIFY(F.WaitReading(1, 1));
    F.Line->View->sortByColumn(TLineTable::ColGas, Qt::DescendingOrder);
    const QString Csv = Dir.filePath(QStringLiteral("line.csv"));
    QVERIFY(F.Line->ExportCsv(Csv, &Error));
    const TCsvFile Read = ReadCsv(Csv, CsvSeparator());
    QCOMPARE(Read.Rows.size(), 4);
    QCOMPARE(Read.Rows[0], TLineTable::Header());
    QCOMPARE(Read.Rows[1].mid(0, 6),
             (QStringList{"COM1", "5", "ОРВИК-X-22", F.Cell(1, 5, TLineTable::ColSerial).toString(),
                          "25,00", "ПОРОГ 2"}));
    QCOMPARE(Read.Rows[2].mid(0, 2), (QStringList{"COM1", "1"}));
    QCOMPARE(Read.Rows[3].mid(0, 2), (QStringList{"COM2", "17"}));
}

void TestLineView::scanFindsBecomeRows() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22);
    F.Form->FScanTimeout = 10;
    F.Form->SBtFindClick(F.Form->SBtFind);
    // Stopped past the finds, as the operator may.
    QTRY_VERIFY(F.Form->FScanAddr > 6);
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(!F.Form->FScanning);
    QCOMPARE(F.Line->Model->Rows().size(), std::size_t(2));
    QVERIFY(F.RowOf(1, 1) >= 0 && F.RowOf(1, 5) >= 0);
    F.Line->show();
    QVERIFY(F.WaitReading(1, 5));
    QCOMPARE(F.Cell(1, 5, TLineTable::ColKind).toString(), QStringLiteral("ОРВИК-X-22"));
}

void TestLineView::menuOpensTheView() {
    TRecordsOnSimBus F(3);
    QVERIFY(F.Opened);
    QCOMPARE(F.Records->Menu->ActLine->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    F.Records->Menu->ActLine->trigger();
    QVERIFY(F.Records->Line->isVisible());
    QVERIFY(F.Records->Line->AddInstrument(1, QStringLiteral("1")));
    QTRY_VERIFY(F.Records->Line->Model->Rows()[0].Last.has_value());
}

// The procedure's reads skip a tick that meets an exchange: the line leaves the port to it.
// A calibration's steps go before the line's polls on their port, so the line need not stop
// for it: it goes on polling beside an open calibration window.
void TestLineView::lineGoesOnBesideACalibration() {
    TRecordsOnSimBus F(3);
    QVERIFY(F.Opened);
    F.Bus.AddDevice(5, kX22);
    TLineView* Line = F.Records->Line;
    QVERIFY(Line->AddInstrument(1, QStringLiteral("5")));
    F.Records->Calibration->ActCalibrate->trigger();
    QVERIFY(F.Form->findChild<TCalibrationWindow*>());
    Line->show();
    QTRY_VERIFY(Line->Model->Rows()[0].Last.has_value());
}

// Each instrument's latest calibration record but an abort gives its due date, marked when gone
// by or when the procedure did not pass; read when the view opens and again once a calibration is
// recorded.
void TestLineView::dueDatesFromTheCalibrationRegister() {
    TRecordsOnSimBus F(3);
    QVERIFY(F.Opened);
    TLineView* Line = F.Records->Line;
    const QList<int> Addresses{5, 6, 7};
    for (int Address : Addresses) {
        F.Bus.AddDevice(quint8(Address), kX22);
        QVERIFY(Line->AddInstrument(1, QString::number(Address)));
    }
    QVERIFY(Line->AddInstrument(1, QStringLiteral("8"))); // silent: no serial number known
    const auto Cell = [&](int Address, int Column) {
        const int Row = Line->Model->IndexOf(PortPath(1), quint8(Address));
        return Line->Table->data(Line->Table->index(Row, Column), Qt::DisplayRole).toString();
    };
    Line->show();
    QTRY_VERIFY(std::all_of(Addresses.begin(), Addresses.end(), [&](int Address) {
        return !Cell(Address, TLineTable::ColSerial).isEmpty();
    }));
    Line->hide();

    const QDate Today = QDate::currentDate();
    const auto Record = [&](int Address, const QDate& Due, const QString& Verdict = QString()) {
        TCalibrationRecord R;
        R.Serial = Cell(Address, TLineTable::ColSerial);
        R.Verdict = Verdict;
        R.Due = Due.isValid() ? Due.toString(Qt::ISODate) : QString();
        TRecordsDb Db(F.DatabasePath());
        QString Error;
        QVERIFY2(TCalibrationTable(Db).Add(R, &Error), qPrintable(Error));
    };
    Record(5, Today.addDays(30));
    Record(5, QDate(), QStringLiteral("Прервано")); // judged nothing
    Record(6, Today.addDays(30));
    Record(6, QDate()); // the latest did not pass
    Record(7, Today.addDays(-1));
    Line->show();
    QCOMPARE(Cell(5, TLineTable::ColDue), Today.addDays(30).toString(Qt::ISODate));
    QCOMPARE(Cell(6, TLineTable::ColDue), QStringLiteral("не пройдена"));
    QCOMPARE(Cell(7, TLineTable::ColDue),
             Today.addDays(-1).toString(Qt::ISODate) + QStringLiteral(" — просрочено"));
    QCOMPARE(Cell(8, TLineTable::ColDue), QString());

    Record(7, Today.addDays(180));
    emit F.Records->Calibration->Recorded();
    QCOMPARE(Cell(7, TLineTable::ColDue), Today.addDays(180).toString(Qt::ISODate));
}

QTEST_MAIN(TestLineView)
#include "tst_lineview.moc"
