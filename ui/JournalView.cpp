/*
 * Shows the service journal's records in a window. Each change of a filter selects again from the
 * journal table through Filter, reverses the result so that the newest come first, and refills the
 * table widget. The records stay in FShown, so copy and export work from the records the last
 * ShowRecords shown and not from the cells. FillChoices fills the command and outcome boxes from
 * the values the table holds, and showEvent runs it and the chain check each time the window
 * appears. Export turns FShown back to oldest first.
 */
#include "JournalView.h"

#include "CsvFormat.h"
#include "FilePrompt.h"
#include "JournalExport.h"
#include "MsgBox.h"
#include "RecordChain.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first item of both choice boxes; Choice takes index 0 as no choice, so it must stay first.
// It is translated where it is added, through tr.
const char* const kAny = QT_TRANSLATE_NOOP("TJournalView", "Все");
// More rows would make the table slow to fill at every record; a filter finds older ones.
constexpr int kMaxShown = 5000;
// A record whose read-back shows another value than the one written.
const QColor kDifferent(255, 224, 178);

// Gives back the same pointer, so that a widget can be made and named inside the constructor's
// initialiser list.
template <typename T> T* Named(T* Widget, const char* Name) {
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

// Both date edits start at the day the view is made; they only filter while their check box is on.
QDateEdit* NewDate(QWidget* Parent, const char* Name) {
    auto* Edit = Named(new QDateEdit(QDate::currentDate(), Parent), Name);
    Edit->setCalendarPopup(true);
    Edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return Edit;
}

// Keeps the choice when it is still on offer.
void SetChoices(QComboBox* Box, const QStringList& Texts) {
    // The current text is read before the clear. The blocker keeps clear and addItems from firing
    // currentIndexChanged, which would run ShowRecords at each step. Refresh runs it once
    // afterwards.
    const QString Current = Box->currentText();
    const QSignalBlocker Quiet(Box);
    Box->clear();
    Box->addItem(TJournalView::tr(kAny));
    Box->addItems(Texts);
    // findText gives -1 when the earlier choice is no longer among the values, and std::max turns
    // that into 0, the all item.
    Box->setCurrentIndex(std::max(0, Box->findText(Current)));
}

// The all item gives an empty QString, so the filter carries no command or outcome text.
QString Choice(const QComboBox* Box) {
    return Box->currentIndex() > 0 ? Box->currentText() : QString();
}

} // namespace

TJournalView::TJournalView(QWidget* Parent, const QString& DatabasePath)
    : QWidget(Parent, Qt::Window), Serial(Named(new QLineEdit(this), "EdSerial")),
      Address(Named(new QLineEdit(this), "EdAddress")),
      Command(Named(new QComboBox(this), "CBCommand")),
      Outcome(Named(new QComboBox(this), "CBOutcome")),
      FromOn(Named(new QCheckBox(tr("с"), this), "BoxFrom")), From(NewDate(this, "EdFrom")),
      ToOn(Named(new QCheckBox(tr("по"), this), "BoxTo")), To(NewDate(this, "EdTo")),
      Table(Named(new QTableWidget(this), "TableJournal")), Status(new QLabel(this)),
      Verdict(Named(new QLabel(this), "Verdict")), FDb(DatabasePath), FTable(FDb) {
    setObjectName(QStringLiteral("JournalView"));
    setWindowTitle(tr("Журнал"));
    // Filter uses the address only while the input is acceptable. A half-typed or out-of-range
    // entry such as 300 leaves the address out of the filter instead of emptying the table.
    Address->setValidator(new QIntValidator(1, 247, Address));
    Address->setMaximumWidth(50);
    // The column count follows JournalHeader, while the labels shown come from ShownJournalHeader.
    Table->setColumnCount(int(JournalHeader().size()));
    Table->setHorizontalHeaderLabels(ShownJournalHeader());
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->setWordWrap(false);
    auto* CopyBtn = Named(new QPushButton(tr("Копировать"), this), "BtCopy");
    auto* ExportBtn = Named(new QPushButton(tr("Экспорт…"), this), "BtExport");
    auto* VerifyBtn = Named(new QPushButton(tr("Проверить записи"), this), "BtVerify");
    Verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* Filters = new QHBoxLayout;
    Filters->addWidget(new QLabel(tr("Серийный номер"), this));
    Filters->addWidget(Serial);
    Filters->addWidget(new QLabel(tr("Адрес"), this));
    Filters->addWidget(Address);
    Filters->addWidget(new QLabel(tr("Команда"), this));
    Filters->addWidget(Command);
    Filters->addWidget(new QLabel(tr("Результат"), this));
    Filters->addWidget(Outcome);
    for (QWidget* W : std::initializer_list<QWidget*>{FromOn, From, ToOn, To})
        Filters->addWidget(W);
    Filters->addStretch(1);
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(Status, 1);
    Buttons->addWidget(CopyBtn);
    Buttons->addWidget(ExportBtn);
    auto* Root = new QVBoxLayout(this);
    Root->addLayout(Filters);
    auto* Chain = new QHBoxLayout;
    Chain->addWidget(Verdict, 1);
    Chain->addWidget(VerifyBtn);
    Root->addLayout(Chain);
    Root->addWidget(Table);
    Root->addLayout(Buttons);
    resize(1000, 450);

    // Every filter widget runs ShowRecords at once, so each keystroke in the serial number field
    // selects again.
    connect(Serial, &QLineEdit::textChanged, this, &TJournalView::ShowRecords);
    connect(Address, &QLineEdit::textChanged, this, &TJournalView::ShowRecords);
    for (QComboBox* Box : {Command, Outcome})
        connect(Box, &QComboBox::currentIndexChanged, this, &TJournalView::ShowRecords);
    for (QCheckBox* Box : {FromOn, ToOn})
        connect(Box, &QCheckBox::toggled, this, &TJournalView::ShowRecords);
    for (QDateEdit* Edit : {From, To})
        connect(Edit, &QDateEdit::dateChanged, this, &TJournalView::ShowRecords);
    connect(CopyBtn, &QPushButton::clicked, this, &TJournalView::CopyShown);
    connect(ExportBtn, &QPushButton::clicked, this, &TJournalView::Export);
    connect(VerifyBtn, &QPushButton::clicked, this, &TJournalView::Verify);
    // Only while the table has focus; it copies like the button does.
    new QShortcut(
        QKeySequence::Copy, Table, [this] { CopyShown(); }, Qt::WidgetShortcut);
}

// Records written while the view was hidden appear each time it opens. The chain check reads every
// record, so it runs only here and from the button.
void TJournalView::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    Refresh();
    Verify();
}

void TJournalView::Verify() {
    QString Error;
    // When the check cannot run, Error takes the verdict's place in the label. The label turns red
    // unless a verdict came and it is intact.
    const std::optional<RecordChain::TVerdict> Checked = RecordChain::Verify(FDb, &Error);
    const QString Time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    Verdict->setText(
        tr("%1 (проверено в %2)").arg(Checked ? RecordChain::VerdictText(*Checked) : Error, Time));
    Verdict->setStyleSheet(Checked && Checked->Intact ? QString() : QStringLiteral("color: red"));
}

void TJournalView::Refresh() {
    FillChoices();
    ShowRecords();
}

TJournalFilter TJournalView::Filter() const {
    TJournalFilter F;
    // Selects at most the last kMaxShown records.
    F.Newest = kMaxShown;
    F.Serial = Serial->text().trimmed();
    if (Address->hasAcceptableInput())
        F.Address = Address->text().toInt();
    F.Command = Choice(Command);
    F.Outcome = Choice(Outcome);
    if (FromOn->isChecked())
        F.Since = From->date().startOfDay();
    if (ToOn->isChecked())
        F.Before = To->date().addDays(1).startOfDay();
    return F;
}

void TJournalView::FillChoices() {
    QString Error;
    // Error is not shown here. A failed read leaves the box with its all item alone.
    SetChoices(Command, FTable.Commands(&Error).value_or(QStringList()));
    SetChoices(Outcome, FTable.Outcomes(&Error).value_or(QStringList()));
}

void TJournalView::ShowRecords() {
    QString Error;
    const std::optional<QList<TJournalRecord>> Records = FTable.Select(Filter(), &Error);
    // On a failed read FShown becomes empty and the table is cleared; the status line gives the
    // cause.
    FShown = Records.value_or(QList<TJournalRecord>());
    std::reverse(FShown.begin(), FShown.end());
    Table->setRowCount(int(FShown.size()));
    for (int Row = 0; Row < FShown.size(); ++Row) {
        const QStringList Fields = JournalFields(FShown[Row]);
        for (int Column = 0; Column < Fields.size(); ++Column) {
            auto* Item = new QTableWidgetItem(Fields[Column]);
            // A record without its outcome is drawn in red. One whose read-back differs gets the
            // kDifferent background, and a record can have both.
            if (!FShown[Row].Finished)
                Item->setForeground(Qt::red);
            if (IsReadBackDifferent(FShown[Row]))
                Item->setBackground(kDifferent);
            Table->setItem(Row, Column, Item);
        }
    }
    Table->resizeColumnsToContents();
    // Reaching kMaxShown means older records may have been cut: 5000 rows give the "last 5000"
    // text, 4999 give the count.
    if (!Records)
        Status->setText(tr("Журнал не прочитан: %1").arg(Error));
    else if (FShown.size() < kMaxShown)
        Status->setText(tr("Записей: %1").arg(FShown.size()));
    else
        Status->setText(tr("Последние %1 записей; более ранние найдёт отбор").arg(kMaxShown));
}

void TJournalView::CopyShown() {
    QList<int> Rows;
    // The table is never sorted, so a table row indexes FShown directly.
    for (const QModelIndex& Index : Table->selectionModel()->selectedRows())
        Rows << Index.row();
    if (Rows.isEmpty()) {
        for (int Row = 0; Row < FShown.size(); ++Row)
            Rows << Row;
    }
    // The selection comes in the order it was made; sorting keeps the clipboard in table order,
    // newest first.
    std::sort(Rows.begin(), Rows.end());
    QStringList Lines;
    for (int Row : Rows)
        Lines << JournalFields(FShown[Row]).join(QLatin1Char('\t'));
    QApplication::clipboard()->setText(Lines.join(QLatin1Char('\n')));
}

// Oldest first, as the journal was written.
bool TJournalView::ExportShown(const QString& Path, QString* Error) {
    // A reversed copy is used, so FShown stays newest first for the table and for later copies.
    QList<TJournalRecord> Oldest = FShown;
    std::reverse(Oldest.begin(), Oldest.end());
    return WriteJournalCsv(Path, Oldest, CsvSeparator(), Error);
}

void TJournalView::Export() {
    const QString Path =
        FilePrompt::AskSavePath(this, tr("Экспорт журнала"), QStringLiteral("CSV (*.csv)"));
    QString Error;
    // An empty path means the prompt was cancelled, and nothing is written.
    if (!Path.isEmpty() && !ExportShown(Path, &Error))
        MsgBox::Show({this, QMessageBox::Critical, windowTitle(), tr("Файл не записан."), Error});
}
