/*
 * A separate window that runs a TLineSweep over the line settings of the port chosen in the main
 * form, lists each instrument found, and lets one be taken into the main window. Find starts a
 * sweep, or stops one that is running, and refuses to start while the main form is scanning. The
 * sweep's Progress, Found and Finished signals drive the progress bar, the table rows and the
 * closing message. The selected row number is passed to Take as the index of the find, so rows
 * must stay in the order the finds arrived.
 */
#include "SweepWindow.h"

#include "DevKinds.h"
#include "LineSweep.h"
#include "MForm.h"
#include "PortChoices.h"
#include "SlaveAddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Header texts in column order; the cells in AddFind follow the same order.
const char* const kColumns[] = {
    QT_TRANSLATE_NOOP("TSweepWindow", "Скорость"), QT_TRANSLATE_NOOP("TSweepWindow", "Чётность"),
    QT_TRANSLATE_NOOP("TSweepWindow", "Адрес"), QT_TRANSLATE_NOOP("TSweepWindow", "Прибор"),
    QT_TRANSLATE_NOOP("TSweepWindow", "Серийный номер")};

// As the window's selectors name them.
QString SpeedText(const TLineSetting& Line) {
    // Line.Speed is an index into BaudRateTable, not a baud rate.
    return QString::number(BaudRateTable[Line.Speed]);
}

QString ParityText(const TLineSetting& Line) {
    return ParityItems().value(int(Line.Parity));
}

QString StepText(const TLineSetting& Line) {
    return SpeedText(Line) + QLatin1Char(' ') + ParityText(Line);
}

// Sets the object name and returns the widget, so members can be named inside the initialiser
// list.
template <typename T> T* Named(T* Widget, const char* Name) {
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

} // namespace

// The sweep's parent is the form, not this window.
TSweepWindow::TSweepWindow(TMForm* Form)
    : QWidget(Form, Qt::Window), Sweep(new TLineSweep(Form)),
      BoxSweepFirst(Named(new QCheckBox(tr("До первых настроек, на которых ответили"), this),
                          "BoxSweepFirst")),
      BtSweep(Named(new QPushButton(tr("Найти"), this), "BtSweep")),
      SweepProgress(Named(new QProgressBar(this), "SweepProgress")),
      SweepTable(Named(new QTableWidget(0, int(std::size(kColumns)), this), "SweepTable")),
      LabelSweep(Named(new QLabel(this), "LabelSweep")),
      BtTakeLine(Named(new QPushButton(tr("Взять настройки"), this), "BtTakeLine")), FForm(Form) {
    setObjectName(QStringLiteral("SweepWindow"));
    setWindowTitle(tr("Найти на всех скоростях"));
    BoxSweepFirst->setChecked(true);
    QStringList Columns;
    for (const char* Column : kColumns)
        Columns << tr(Column);
    SweepTable->setHorizontalHeaderLabels(Columns);
    SweepTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    SweepTable->setSelectionMode(QAbstractItemView::SingleSelection);
    SweepTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SweepTable->verticalHeader()->hide();
    SweepTable->horizontalHeader()->setStretchLastSection(true);
    SweepProgress->setTextVisible(true);
    SweepProgress->setValue(0);
    BtTakeLine->setEnabled(false);

    auto* Top = new QHBoxLayout;
    Top->addWidget(BoxSweepFirst, 1);
    Top->addWidget(BtSweep);
    auto* Bottom = new QHBoxLayout;
    Bottom->addWidget(LabelSweep, 1);
    Bottom->addWidget(BtTakeLine);
    auto* Root = new QVBoxLayout(this);
    Root->addLayout(Top);
    Root->addWidget(SweepProgress);
    Root->addWidget(SweepTable);
    Root->addLayout(Bottom);
    resize(560, 360);

    connect(BtSweep, &QPushButton::clicked, this, &TSweepWindow::BtSweepClick);
    connect(BtTakeLine, &QPushButton::clicked, this, &TSweepWindow::BtTakeLineClick);
    connect(SweepTable, &QTableWidget::itemSelectionChanged, this, &TSweepWindow::EnableTake);
    connect(SweepTable, &QTableWidget::cellDoubleClicked, this, &TSweepWindow::BtTakeLineClick);
    connect(Sweep, &TLineSweep::Progress, this, &TSweepWindow::ShowProgress);
    connect(Sweep, &TLineSweep::Found, this, &TSweepWindow::AddFind);
    connect(Sweep, &TLineSweep::Finished, this, &TSweepWindow::ShowFinished);
}

// The action goes at the top of the menu with a separator below it; with an empty menu First is
// null, and both are appended instead.
void TSweepWindow::AddTo(QMenu* Menu) {
    QAction* First = Menu->actions().value(0);
    QAction* Action = new QAction(tr("Найти на всех скоростях…"), Menu);
    Action->setObjectName(QStringLiteral("ActSweep"));
    Menu->insertAction(First, Action);
    Menu->insertSeparator(First);
    // Choosing it again only brings back the same window; a sweep under way and its list are kept.
    connect(Action, &QAction::triggered, this, [this] {
        show();
        raise();
        activateWindow();
    });
}

void TSweepWindow::BtSweepClick() {
    // The same button is both Find and Stop.
    if (Sweep->Running())
        return Sweep->Stop();
    // A sweep cannot start while the main form's own scan is running; the table is left as it was.
    if (FForm->FScanning) {
        LabelSweep->setText(tr("Идёт поиск в главном окне: сначала остановите его"));
        return;
    }
    SweepTable->setRowCount(0);
    // The port list is locked while the sweep runs.
    FPort = FForm->CBPortNum->currentText();
    Sweep->StopAtFirst = BoxSweepFirst->isChecked();
    Sweep->Start();
    // Start may not begin at all, and then the button and the checkbox stay as they were.
    if (!Sweep->Running())
        return;
    BtSweep->setText(tr("Стоп"));
    BoxSweepFirst->setEnabled(false);
    EnableTake();
}

void TSweepWindow::BtTakeLineClick() {
    const int Row = SweepTable->currentRow();
    // Nothing is taken while a sweep runs, not even by the double-click, which also calls this.
    if (Row < 0 || Sweep->Running())
        return;
    Sweep->Take(std::size_t(Row));
    // Finds() is indexed by the same row, since rows and finds are appended in step.
    const TScanFind& Find = Sweep->Finds()[std::size_t(Row)];
    LabelSweep->setText(tr("В окне: %1, адрес %2").arg(StepText(Find.Line)).arg(Find.Address));
}

// The time left is the most it takes: every address still to probe silent.
void TSweepWindow::ShowProgress(std::size_t Step, int Address) {
    // The bar counts every address of every plan step. Example: at step 2, address 5, the value is
    // 2 * kMaxSlaveAddress + 5.
    const qint64 Probes = qint64(Sweep->Plan.size()) * kMaxSlaveAddress;
    SweepProgress->setRange(0, int(Probes));
    SweepProgress->setValue(int(Step * kMaxSlaveAddress + std::size_t(Address)));
    // SweepMsLeft gives the ms left, shown in the m:ss format, which holds only below an hour.
    const qint64 Left = SweepMsLeft(Sweep->Plan, Step, Address);
    SweepProgress->setFormat(
        tr("%1, %2: №%3 из %4, ещё %5")
            .arg(FPort, StepText(Sweep->Plan[Step].Line))
            .arg(Address)
            .arg(kMaxSlaveAddress)
            .arg(QTime(0, 0).addMSecs(int(Left)).toString(QStringLiteral("m:ss"))));
    // Step counts from zero and is shown counting from 1.
    LabelSweep->setText(tr("Настройки %1 из %2, найдено приборов: %3")
                            .arg(Step + 1)
                            .arg(Sweep->Plan.size())
                            .arg(Sweep->Finds().size()));
}

void TSweepWindow::AddFind(std::size_t Find) {
    const TScanFind& Found = Sweep->Finds()[Find];
    const int Row = SweepTable->rowCount();
    SweepTable->insertRow(Row);
    // A negative kind means the instrument answered but its kind was not found.
    const QString Kind = Found.Kind < 0 ? tr("не определён") : ShownKindName(Found.Kind);
    const QStringList Cells{SpeedText(Found.Line), ParityText(Found.Line),
                            QString::number(Found.Address), Kind, Found.Serial};
    for (int Column = 0; Column < Cells.size(); ++Column)
        SweepTable->setItem(Row, Column, new QTableWidgetItem(Cells[Column]));
}

void TSweepWindow::ShowFinished(bool Stopped) {
    BtSweep->setText(tr("Найти"));
    BoxSweepFirst->setEnabled(true);
    const std::size_t Found = Sweep->Finds().size();
    // A stop is reported first: even with finds, a stopped sweep says it stopped and gives its
    // count.
    LabelSweep->setText(Stopped ? tr("Остановлено, найдено приборов: %1").arg(Found)
                        : Found ? tr("Найдено приборов: %1").arg(Found)
                                : tr("Ни на одной скорости не ответил ни один прибор"));
    // Ended before the plan's last probe (at the first settings that answered), it is done all
    // the same.
    if (!Stopped) {
        SweepProgress->setValue(SweepProgress->maximum());
        SweepProgress->setFormat(tr("%1: готово").arg(FPort));
    }
    // Selecting the first row lets Take be used at once, through EnableTake below.
    if (Found)
        SweepTable->selectRow(0);
    EnableTake();
}

void TSweepWindow::EnableTake() {
    // Take is possible only when no sweep is running and a row is current.
    BtTakeLine->setEnabled(!Sweep->Running() && SweepTable->currentRow() >= 0);
}
