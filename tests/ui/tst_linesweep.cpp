// "Найти на всех скоростях" through the window against instruments that answer only at their
// own line settings: what it finds and at which settings, Стоп in either window, taking the
// found settings, and the window's settings left as they were otherwise.
#include "CalibrationMenu.h"
#include "LineModel.h"
#include "LineSweep.h"
#include "LineView.h"
#include "RecordsOnSimBus.h"
#include "SweepWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

using TSpeedParity = std::pair<TComPortBaudRate, TComPortParity>;

// The plan's steps at these settings, in the plan's order, with its time-outs.
std::vector<TSweepStep> StepsAt(const std::vector<TSpeedParity>& At) {
    std::vector<TSweepStep> Steps;
    for (const TSweepStep& Step : LineSweepPlan())
        if (std::count(At.begin(), At.end(), TSpeedParity{Step.Line.Speed, Step.Line.Parity}))
            Steps.push_back(Step);
    return Steps;
}

// The window at 19200 even with kind 3 selected, every instrument listening at that unless
// placed otherwise, and the sweep window opened from "Сервис" with a plan of three steps: the
// window's settings, 9600 none and 4800 odd. Each step's scan probes addresses 1..6 and
// 244..247 only, which keeps it short.
class TSweepOnSimBus : public TRecordsOnSimBus {
public:
    TSweepOnSimBus() : TRecordsOnSimBus(3), Window(Records->Sweep), Sweep(Records->Sweep->Sweep) {
        Records->Calibration->Service->findChild<QAction*>(QStringLiteral("ActSweep"))->trigger();
        Sweep->Plan = StepsAt({{br19200, ptEVEN}, {br9600, ptNONE}, {br4800, ptODD}});
        Bus.SetLine(0, {19200, 'E'});
        QObject::connect(Form.get(), &TMForm::ScanStep, Form.get(), [this](int Address) {
            if (Address == 6)
                Form->FScanAddr = 243;
        });
        QObject::connect(Sweep, &TLineSweep::Progress, Sweep, [this](std::size_t Step, int At) {
            if (At == 0)
                StepsBegun.push_back(int(Step));
            Probing = {int(Step), At};
        });
    }

    void Place(int Address, int Kind, const SimLine& Line) {
        Bus.AddDevice(Address, Kind);
        Bus.SetLine(Address, Line);
    }

    bool Run(bool StopAtFirst) {
        Window->BoxSweepFirst->setChecked(StopAtFirst);
        Window->BtSweepClick();
        return QTest::qWaitFor([this] { return !Sweep->Running(); }, 20000);
    }

    // Each row of the list of finds, its cells joined.
    QStringList Rows() const {
        QStringList Rows;
        for (int Row = 0; Row < Window->SweepTable->rowCount(); ++Row) {
            QStringList Cells;
            for (int Column = 0; Column < Window->SweepTable->columnCount(); ++Column)
                Cells << Window->SweepTable->item(Row, Column)->text();
            Rows << Cells.join(u'|');
        }
        return Rows;
    }

    // The window's selectors, the master's speed, parity and stop bits, and the scan's time-out.
    QString WindowLine() const {
        return QStringLiteral("%1 %2, master %3 %4 %5, scan time-out %6")
            .arg(Form->CBPortSpeed->currentText(), Form->CBParity->currentText())
            .arg(BaudRateTable[Form->MB->ComPortSpeed()])
            .arg(int(Form->MB->ComPortParity()))
            .arg(int(Form->MB->ComPortStopBits()))
            .arg(Form->FScanTimeout);
    }

    QStringList AddressItems() const {
        QStringList Items;
        for (int Index = 0; Index < Form->CBAddr->count(); ++Index)
            Items << Form->CBAddr->itemText(Index);
        return Items;
    }

    TSweepWindow* Window;
    TLineSweep* Sweep;
    QList<int> StepsBegun;
    std::pair<int, int> Probing{-1, -1}; // step and address
};

const QString kWindowLine = QStringLiteral("19200 Even, master 19200 2 0, scan time-out 0");

} // namespace

class TstLineSweep : public QObject {
    Q_OBJECT
private slots:
    void findsEveryInstrumentAtItsSettings();
    void stopsAtTheFirstSettingsAndTakesThem();
    void stopsAtAnyPoint_data();
    void stopsAtAnyPoint();
    void portThatDoesNotOpenEndsIt();
    void waitsForTheWindowsScan();
    void otherPortsKeepTheirSettings();
};

// The window's settings, list and line are as before the sweep: the instrument at them reads.
void TstLineSweep::findsEveryInstrumentAtItsSettings() {
    TSweepOnSimBus F;
    QVERIFY(F.Opened);
    QVERIFY(F.Window->isVisible());
    F.Place(5, 5, {9600, 'N'});
    F.Place(245, 1, {4800, 'O'});
    const QStringList Addresses = F.AddressItems();
    const QString Address = F.Form->CBAddr->currentText();
    QVERIFY(F.Run(false));
    QCOMPARE(F.StepsBegun, (QList<int>{0, 1, 2}));
    QCOMPARE(F.Rows(),
             (QStringList{"19200|Even|1|ОРВИК-X-X1 MB4|26300001", "9600|None|5|ОРВИК-X-22|26500005",
                          "4800|Odd|245|ОРВИК-X-X1 MB2|26100245"}));
    QCOMPARE(F.Window->LabelSweep->text(), QStringLiteral("Найдено приборов: 3"));
    QCOMPARE(F.Panel(3), QStringLiteral("Найдено приборов на всех скоростях: 3"));
    QCOMPARE(F.WindowLine(), kWindowLine);
    QCOMPARE(F.AddressItems(), Addresses);
    QCOMPARE(F.Form->CBAddr->currentText(), Address);
    QVERIFY(F.Window->BtTakeLine->isEnabled());
    F.Form->CBAddr->setEditText(QStringLiteral("1"));
    QVERIFY(F.Read());
}

// 4800 odd is never probed; the instrument taken is then selected with its kind, and reads.
void TstLineSweep::stopsAtTheFirstSettingsAndTakesThem() {
    TSweepOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus.SetLine(1, {9600, 'N'});
    F.Place(5, 5, {9600, 'N'});
    F.Place(245, 1, {4800, 'O'});
    QVERIFY(F.Run(true));
    QCOMPARE(F.StepsBegun, (QList<int>{0, 1}));
    // Done in its second step of three: the bar is full all the same.
    QCOMPARE(F.Window->SweepProgress->value(), F.Window->SweepProgress->maximum());
    QCOMPARE(F.Window->SweepProgress->text(), QStringLiteral("COM1: готово"));
    QCOMPARE(F.Rows(), (QStringList{"9600|None|1|ОРВИК-X-X1 MB4|26300001",
                                    "9600|None|5|ОРВИК-X-22|26500005"}));
    QCOMPARE(F.WindowLine(), kWindowLine);
    F.Window->SweepTable->selectRow(1);
    F.Window->BtTakeLineClick();
    // One stop bit stays, as the window always sends.
    QCOMPARE(F.WindowLine(), QStringLiteral("9600 None, master 9600 0 0, scan time-out 0"));
    QCOMPARE(F.AddressItems(), (QStringList{"1", "5"}));
    QCOMPARE(F.Form->CBAddr->currentText(), QStringLiteral("5"));
    QCOMPARE(F.Form->FDevKind, 5);
    QVERIFY(F.Read());
    QCOMPARE(F.Panel(3), QStringLiteral("№5: Ok"));
}

void TstLineSweep::stopsAtAnyPoint_data() {
    QTest::addColumn<bool>("fromWindow");
    QTest::newRow("the sweep's Стоп") << false;
    QTest::newRow("the window's Стоп") << true;
}

// Stopped in its second step, nothing more is sent and the window's settings are back.
void TstLineSweep::stopsAtAnyPoint() {
    QFETCH(bool, fromWindow);
    TSweepOnSimBus F;
    QVERIFY(F.Opened);
    F.Window->BoxSweepFirst->setChecked(false);
    F.Window->BtSweepClick();
    QVERIFY(QTest::qWaitFor([&] { return F.Probing == std::pair{1, 3}; }, 10000));
    QCOMPARE(F.Window->BtSweep->text(), QStringLiteral("Стоп"));
    QVERIFY(!F.Window->BtTakeLine->isEnabled());
    // Left: 244 addresses at 101 ms, then 247 at 152 ms.
    QCOMPARE(F.Window->SweepProgress->text(),
             QStringLiteral("COM1, 9600 None: №3 из 247, ещё 1:02"));
    QCOMPARE(F.Window->LabelSweep->text(), QStringLiteral("Настройки 2 из 3, найдено приборов: 1"));
    if (fromWindow)
        F.Form->SBtFindClick(F.Form->SBtFind);
    else
        F.Window->BtSweepClick();
    QVERIFY(QTest::qWaitFor([&] { return !F.Sweep->Running(); }, 2000));
    QVERIFY(!F.Form->FScanning);
    const std::size_t Sent = F.Requests.size();
    QTest::qWait(2 * SweepTimeoutMs(br9600));
    QCOMPARE(F.Requests.size(), Sent);
    QCOMPARE(F.StepsBegun, (QList<int>{0, 1}));
    QCOMPARE(F.WindowLine(), kWindowLine);
    QCOMPARE(F.Window->BtSweep->text(), QStringLiteral("Найти"));
    QCOMPARE(F.Window->LabelSweep->text(), QStringLiteral("Остановлено, найдено приборов: 1"));
}

void TstLineSweep::portThatDoesNotOpenEndsIt() {
    TSweepOnSimBus F;
    QVERIFY(F.Opened);
    QVERIFY(F.HoldLine());
    F.Window->BtSweepClick();
    QVERIFY(!F.Sweep->Running());
    QCOMPARE(F.Boxes, QStringList{"Ошибка:\n Не могу открыть порт!"});
    QCOMPARE(F.WindowLine(), kWindowLine);
    QCOMPARE(F.Window->BtSweep->text(), QStringLiteral("Найти"));
    QCOMPARE(F.Window->LabelSweep->text(), QStringLiteral("Остановлено, найдено приборов: 0"));
}

void TstLineSweep::waitsForTheWindowsScan() {
    TSweepOnSimBus F;
    QVERIFY(F.Opened);
    F.Form->FScanTimeout = 300;
    F.Form->SBtFindClick(F.Form->SBtFind);
    F.Window->BtSweepClick();
    QVERIFY(!F.Sweep->Running());
    QCOMPARE(F.Window->LabelSweep->text(),
             QStringLiteral("Идёт поиск в главном окне: сначала остановите его"));
    F.Form->SBtFindClick(F.Form->SBtFind);
    QCOMPARE(F.Form->FScanTimeout, 300);
    QVERIFY(F.StepsBegun.isEmpty());
}

QTEST_MAIN(TstLineSweep)
#include "tst_linesweep.moc"

// A sweep tries settings on the window's port alone: the line view polls an instrument on COM2
// at the settings chosen in the window all along.
void TstLineSweep::otherPortsKeepTheirSettings() {
    TSweepOnSimBus F;
    QVERIFY(F.Opened);
    SimBus Com2;
    QString Error;
    QVERIFY2(Com2.Open(Error), qPrintable(Error));
    SetPortPath(2, Com2.SlavePath());
    Com2.AddDevice(1, 3);
    Com2.SetLine(1, {19200, 'E'});
    TLineView* Line = F.Records->Line;
    QVERIFY(Line->AddInstrument(2, QStringLiteral("1")));
    Line->show();
    QTRY_VERIFY(Line->Model->Rows()[0].Last.has_value());
    int Reads = 0;
    QObject::connect(&Com2, &SimBus::RequestReceived, &Com2, [&] { ++Reads; });
    QVERIFY(F.Run(false));
    QCOMPARE(F.StepsBegun, (QList<int>{0, 1, 2}));
    QVERIFY(Reads > 0);
    QCOMPARE(Line->Model->Rows()[0].Failures, 0);
}
