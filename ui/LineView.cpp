/*
 * A window of the instruments on the line. It owns TLineModel, TLinePolling over the main window's
 * bus, and TLineTable, which is shown through a QSortFilterProxyModel sorting by SortRole. Rows
 * are added by hand, loaded from a list file, or taken from each finished scan of the main window.
 * Activating a row hands that instrument to the main window. Polling runs only while the view is
 * visible and not paused. Because the view is sorted, every index taken from it is mapped back
 * through Sorted before it is used on the model.
 */
#include "LineView.h"

#include "BusService.h"
#include "CalibrationRules.h"
#include "CalibrationTable.h"
#include "CsvFile.h"
#include "CsvFormat.h"
#include "FilePrompt.h"
#include "LineList.h"
#include "LineModel.h"
#include "LinePolling.h"
#include "LineTable.h"
#include "MForm.h"
#include "Modbusm.h"
#include "MsgBox.h"
#include "PortChoices.h"
#include "PortNames.h"
#include "RecordsDb.h"
#include "SlaveAddress.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Marked for translation here and translated where it is used, through tr.
const char* const kListFilter = QT_TRANSLATE_NOOP("TLineView", "Список линии (*.orvik-line)");

QPushButton* NewButton(const QString& Caption, const char* Name, QWidget* Parent) {
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(QLatin1String(Name));
    return Button;
}

} // namespace

TLineView::TLineView(TMForm* Form)
    : QWidget(Form, Qt::Window), Model(new TLineModel(this)),
      Polling(new TLinePolling(*Model, *Form->Bus, this)),
      Table(new TLineTable(*Model, Form->Instruments, this)),
      Sorted(new QSortFilterProxyModel(this)), View(new QTableView(this)),
      Pause(NewButton(tr("Пауза"), "BtLinePause", this)), AddPort(new QComboBox(this)),
      AddAddress(new QLineEdit(this)), Status(new QLabel(this)), FForm(Form) {
    setObjectName(QStringLiteral("LineView"));
    setWindowTitle(tr("Линия"));
    // With the sort role, the numeric columns compare as numbers and not as text. The view starts
    // sorted by port, ascending.
    Sorted->setSourceModel(Table);
    Sorted->setSortRole(TLineTable::SortRole);
    View->setObjectName(QStringLiteral("LineTable"));
    View->setModel(Sorted);
    View->setSortingEnabled(true);
    View->sortByColumn(TLineTable::ColPort, Qt::AscendingOrder);
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->verticalHeader()->hide();
    View->horizontalHeader()->setStretchLastSection(true);
    AddPort->setObjectName(QStringLiteral("CBLinePort"));
    AddPort->addItems(PortItems());
    AddAddress->setObjectName(QStringLiteral("EdLineAddress"));
    AddAddress->setPlaceholderText(tr("адрес"));
    AddAddress->setMaximumWidth(60);
    Status->setObjectName(QStringLiteral("LabelLine"));
    Pause->setCheckable(true);

    auto* Bar = new QHBoxLayout;
    CreateButtons(Bar);
    auto* Root = new QVBoxLayout(this);
    Root->addLayout(Bar);
    Root->addWidget(View);
    Root->addWidget(Status);
    resize(980, 420);

    connect(Pause, &QPushButton::toggled, this, &TLineView::SetPaused);
    connect(View, &QAbstractItemView::activated, this, &TLineView::Select);
    // Only while the table has focus, so Delete in the address field does not remove rows.
    new QShortcut(
        QKeySequence::Delete, View, [this] { RemoveSelected(); }, Qt::WidgetShortcut);
    connect(Form, &TMForm::ScanEnded, this, &TLineView::AddScanFinds);
    // The master keeps its port while open: the port the line left open makes way for the
    // operator's choice.
    connect(Form->CBPortNum, &QComboBox::currentIndexChanged, this, &TLineView::OfferWindowPort);
    // activated fires only on the operator's own choice, not on a change made by code. The lent
    // port is closed first, and the window's port handler is run only when the master is not
    // connected.
    connect(Form->CBPortNum, &QComboBox::activated, this, [this] {
        FForm->Bus->CloseLentPort();
        if (!FForm->MB->Connected())
            FForm->CBPortNumChange(FForm->CBPortNum);
    });
    connect(Model, &TLineModel::ListChanged, this, &TLineView::ShowCount);
    ShowCount();
}

void TLineView::CreateButtons(QLayout* Bar) {
    QPushButton* Add = NewButton(tr("Добавить"), "BtLineAdd", this);
    QPushButton* Remove = NewButton(tr("Убрать"), "BtLineRemove", this);
    QPushButton* Load = NewButton(tr("Открыть список…"), "BtLineLoad", this);
    QPushButton* Save = NewButton(tr("Сохранить список…"), "BtLineSave", this);
    QPushButton* Export = NewButton(tr("Экспорт CSV…"), "BtLineExport", this);
    for (QWidget* W : std::initializer_list<QWidget*>{Pause, AddPort, AddAddress, Add, Remove, Load,
                                                      Save, Export})
        Bar->addWidget(W);
    connect(Add, &QPushButton::clicked, this,
            [this] { AddInstrument(AddPort->currentIndex() + 1, AddAddress->text()); });
    // Enter in the address field adds as the button does.
    connect(AddAddress, &QLineEdit::returnPressed, Add, &QPushButton::click);
    connect(Remove, &QPushButton::clicked, this, &TLineView::RemoveSelected);
    connect(Load, &QPushButton::clicked, this, &TLineView::AskLoad);
    connect(Save, &QPushButton::clicked, this, &TLineView::AskSave);
    connect(Export, &QPushButton::clicked, this, &TLineView::AskExport);
}

bool TLineView::AddInstrument(int Port, const QString& Address) {
    const std::optional<quint8> Slave = ParseSlaveAddress(Address);
    // The text is refused with the range the parser accepts, and nothing is added.
    if (!Slave) {
        Status->setText(tr("Адрес «%1» не принят: допустимы 1…247").arg(Address.trimmed()));
        return false;
    }
    // The model refuses a port and address already listed; the status line says so.
    if (!Model->Add(Port, PortPath(Port), *Slave)) {
        Status->setText(tr("COM%1, адрес %2 уже в списке").arg(Port).arg(*Slave));
        return false;
    }
    return true;
}

// The addresses a scan found are the window's address list once it is over.
void TLineView::AddScanFinds() {
    // With nothing found, the window's address list is not the scan's, so nothing is added.
    if (FForm->FFoundCount == 0)
        return;
    // ComPort counts from zero.
    const int Port = FForm->MB->ComPort() + 1;
    for (int Item = 0; Item < FForm->CBAddr->count(); ++Item)
        if (const std::optional<quint8> Slave = ParseSlaveAddress(FForm->CBAddr->itemText(Item)))
            Model->Add(Port, FForm->PortDevice(), *Slave);
}

void TLineView::RemoveSelected() {
    std::vector<int> Rows;
    for (const QModelIndex& Index : View->selectionModel()->selectedRows())
        Rows.push_back(Sorted->mapToSource(Index).row());
    // Removed from the highest down, so that each removal leaves the rows still to remove in
    // place. With rows 2 and 5, removing 2 first would make the old row 5 into row 4.
    std::sort(Rows.rbegin(), Rows.rend());
    for (int Row : Rows)
        Model->Remove(Row);
}

// The instrument is read as soon as it is selected; a turn the operator refused (an output
// left fixed) reads nothing.
void TLineView::Select(const QModelIndex& Index) {
    const TLineRow& Row = Model->Rows()[std::size_t(Sorted->mapToSource(Index).row())];
    // The port lent to the line is closed before the main window selects, since the master keeps
    // its port while open.
    FForm->Bus->CloseLentPort();
    FForm->SelectInstrument(Row.Port, Row.Address, RowKind(Row, FForm->Instruments));
    FForm->raise();
    FForm->activateWindow();
    // Read only if the main window now stands on that port and address.
    if (FForm->CBPortNum->currentIndex() == Row.Port - 1 &&
        FForm->CBAddr->currentText() == QString::number(Row.Address))
        FForm->SBtReadClick(FForm->SBtRead);
}

// "Добавить" offers the port the main window stands on.
void TLineView::OfferWindowPort() {
    AddPort->setCurrentIndex(FForm->CBPortNum->currentIndex());
}

void TLineView::SetPaused(bool Paused) {
    // Keeps the button in step when called from showEvent; toggled fires only on a change, so this
    // does not loop. Polling runs only while the view is visible and not paused.
    Pause->setChecked(Paused);
    if (Paused || !isVisible())
        Polling->Stop();
    else
        Polling->Start();
}

void TLineView::FollowCalibrations(const QString& DatabasePath) {
    // Only kept; RefreshDue reads the register at the next show.
    FDatabasePath = DatabasePath;
}

// A register that cannot be read leaves the due dates as they were, said in the status line.
void TLineView::RefreshDue() {
    if (FDatabasePath.isEmpty())
        return;
    // The database is opened at each refresh and closed when the function returns. DueBySerial
    // turns the selected records into due texts by serial number.
    TRecordsDb Db(FDatabasePath);
    QString Error;
    if (const auto Records = TCalibrationTable(Db).Select(QString(), &Error))
        Table->SetDueDates(DueBySerial(*Records));
    else
        Status->setText(Error);
}

// Failures count from the opening of the view.
void TLineView::showEvent(QShowEvent* Event) {
    OfferWindowPort();
    RefreshDue();
    // Restarts polling unless Pause is checked.
    Model->ResetFailures();
    SetPaused(Pause->isChecked());
    QWidget::showEvent(Event);
}

void TLineView::hideEvent(QHideEvent* Event) {
    // SetPaused also checks isVisible, so polling stays stopped until the next show.
    Polling->Stop();
    QWidget::hideEvent(Event);
}

bool TLineView::SaveList(const QString& Path, QString* Error) {
    std::vector<TLineEntry> Entries;
    for (const TLineRow& Row : Model->Rows())
        Entries.push_back({Row.Port, Row.Address});
    // ListFile changes only when the list was written.
    if (!SaveLineList(Path, Entries, Error))
        return false;
    ListFile = Path;
    return true;
}

// A list that does not parse leaves the rows as they are.
bool TLineView::LoadList(const QString& Path, QString* Error) {
    const std::optional<std::vector<TLineEntry>> Entries = LoadLineList(Path, Error);
    if (!Entries)
        return false;
    // The old rows go only once the file has parsed. Entries listed twice are refused by the
    // model.
    Model->Clear();
    for (const TLineEntry& Entry : *Entries)
        Model->Add(Entry.Port, PortPath(Entry.Port), Entry.Address);
    ListFile = Path;
    return true;
}

// The rows in the order shown.
bool TLineView::ExportCsv(const QString& Path, QString* Error) {
    QList<QStringList> Rows{TLineTable::Header()};
    // The proxy's rows give the order shown; each is mapped to its model row for its texts.
    for (int Row = 0; Row < Sorted->rowCount(); ++Row)
        Rows << Table->Texts(Sorted->mapToSource(Sorted->index(Row, 0)).row());
    return ReplaceCsv(Path, Rows, CsvSeparator(), Error);
}

void TLineView::AskSave() {
    const QString Path =
        FilePrompt::AskSavePath(this, tr("Сохранить список линии"), tr(kListFilter));
    QString Error;
    // An empty path means the prompt was cancelled.
    if (!Path.isEmpty() && !SaveList(Path, &Error))
        Refused(tr("Список не сохранён."), Error);
}

void TLineView::AskLoad() {
    const QString Path = FilePrompt::AskOpenPath(this, tr("Открыть список линии"), tr(kListFilter));
    QString Error;
    if (!Path.isEmpty() && !LoadList(Path, &Error))
        Refused(tr("Список не открыт."), Error);
}

void TLineView::AskExport() {
    const QString Path =
        FilePrompt::AskSavePath(this, tr("Экспорт линии"), QStringLiteral("CSV (*.csv)"));
    QString Error;
    if (!Path.isEmpty() && !ExportCsv(Path, &Error))
        Refused(tr("Таблица не экспортирована."), Error);
}

void TLineView::Refused(const QString& What, const QString& Error) {
    MsgBox::Show({this, QMessageBox::Critical, windowTitle(), What, Error});
}

void TLineView::ShowCount() {
    // Runs on each change of the list, and replaces whatever the status line said before.
    Status->setText(tr("Приборов: %1").arg(Model->Rows().size()));
}
