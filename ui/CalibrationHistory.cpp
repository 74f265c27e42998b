/*
 * Shows the calibration register in its own window with a serial filter, read fresh from the
 * database at each show and at each edit of the filter. Refresh fills the table newest first and
 * keeps FShown in step with its rows, marking each instrument's latest counting record when its
 * check is due. Review signs the selected record in the register, refreshes, and writes a new
 * certificate beside the first one. Export writes the filtered records as CSV.
 */
#include "CalibrationHistory.h"

#include "CalibrationCertificate.h"
#include "CalibrationRules.h"
#include "CalibrationTable.h"
#include "CsvFormat.h"
#include "FilePrompt.h"
#include "MsgBox.h"
#include "RecordsDb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kOverdueColour(255, 200, 200);

// The table's columns in order; Due must stay last, because Refresh rewrites the last column for
// overdue rows.
const QList<QString TCalibrationRecord::*>& Shown() {
    using R = TCalibrationRecord;
    // The gas beside the readings on it, so that a span is read against what was applied.
    static const QList<QString R::*> Fields{&R::Time,      &R::Serial,   &R::Mode, &R::Verdict,
                                            &R::ZeroFound, &R::ZeroLeft, &R::Gas,  &R::SpanFound,
                                            &R::SpanLeft,  &R::Due};
    return Fields;
}

// The headers in Shown's order, each translated from its register title.
QStringList Titles() {
    QStringList Titles;
    for (const auto Field : Shown())
        for (const TCalibrationColumn& C : CalibrationColumns())
            if (C.Field == Field)
                Titles << QCoreApplication::translate("CalibrationColumns", C.Title);
    return Titles;
}

} // namespace

// Qt::Window makes it a separate window even though it has a parent.
TCalibrationHistory::TCalibrationHistory(QWidget* Parent, const QString& DatabasePath)
    : QWidget(Parent, Qt::Window), FDatabasePath(DatabasePath) {
    setWindowTitle(tr("Журнал калибровок"));
    Serial = new QLineEdit;
    Serial->setPlaceholderText(tr("Заводской номер"));
    auto* ExportButton = new QPushButton(tr("Экспорт…"));
    auto* ReviewButton = new QPushButton(tr("Проверить…"));
    Table = new QTableWidget(0, int(Shown().size()));
    Table->setHorizontalHeaderLabels(Titles());
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Status = new QLabel;
    auto* Filters = new QHBoxLayout;
    Filters->addWidget(Serial);
    Filters->addWidget(ExportButton);
    Filters->addWidget(ReviewButton);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Filters);
    Layout->addWidget(Table);
    Layout->addWidget(Status);
    connect(Serial, &QLineEdit::textChanged, this, &TCalibrationHistory::Refresh);
    connect(ExportButton, &QPushButton::clicked, this, &TCalibrationHistory::Export);
    // Without a selected row no name is asked for, and a cancelled dialog signs nothing.
    connect(ReviewButton, &QPushButton::clicked, this, [this] {
        if (Table->currentRow() < 0)
            return;
        bool Ok = false;
        const QString Name =
            QInputDialog::getText(this, tr("Проверить"), tr("Фамилия и инициалы проверившего:"),
                                  QLineEdit::Normal, QString(), &Ok);
        if (Ok)
            Review(Name);
    });
}

void TCalibrationHistory::showEvent(QShowEvent* Event) {
    // Read again on every show, so records added while the window was hidden appear.
    Refresh();
    WidenToColumns();
    QWidget::showEvent(Event);
}

// Every column in sight without scrolling, as far as the screen allows; never narrower than the
// engineer made it.
void TCalibrationHistory::WidenToColumns() {
    // The style's frame counts, and is known once polished.
    Table->ensurePolished();
    Table->resizeColumnsToContents();
    // The width all columns need: the header's length, the row numbers, both sides of the frame,
    // and room for a vertical scroll bar.
    const int Columns = Table->horizontalHeader()->length() +
                        Table->verticalHeader()->sizeHint().width() + 2 * Table->frameWidth() +
                        Table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QMargins Margins = layout()->contentsMargins();
    // Example: a 700 px window whose columns need 900 px, plus 18 px of margins, grows to 918 px,
    // or to the screen's available width if that is smaller.
    int Width = std::max(width(), Columns + Margins.left() + Margins.right());
    if (const QScreen* Screen = screen())
        Width = std::min(Width, Screen->availableGeometry().width());
    resize(Width, height());
}

// Newest first, so that an instrument's latest record that counts for its due date (not an
// abort) is the first of its serial that does.
void TCalibrationHistory::Refresh() {
    // The database is opened on each call; the table and FShown are emptied before a failed Select
    // is reported through Error.
    TRecordsDb Db(FDatabasePath);
    QString Error;
    const auto Records = TCalibrationTable(Db).Select(Serial->text().trimmed(), &Error);
    Table->setRowCount(0);
    FShown.clear();
    if (!Records) {
        Status->setText(Error);
        return;
    }
    QSet<QString> Seen;
    int Overdue = 0;
    // Select's list is walked from its end, so the table shows it in reverse order.
    for (auto It = Records->crbegin(); It != Records->crend(); ++It) {
        const int Row = Table->rowCount();
        Table->insertRow(Row);
        FShown << *It;
        for (int Column = 0; Column < Shown().size(); ++Column)
            Table->setItem(Row, Column, new QTableWidgetItem((*It).*Shown()[Column]));
        // Example for one serial, newest first: an abort does not count, so the pass before it is
        // the latest; an older pass is not, because the serial has then been seen.
        const bool Latest = CountsForDue(*It) && !Seen.contains(It->Serial);
        if (CountsForDue(*It))
            Seen.insert(It->Serial);
        // Only a latest record can be marked overdue, and its due cell then shows DueText instead
        // of the date.
        if (Latest && IsCheckDue(It->Due, QDate::currentDate())) {
            ++Overdue;
            for (int Column = 0; Column < Shown().size(); ++Column)
                Table->item(Row, Column)->setBackground(kOverdueColour);
            Table->item(Row, int(Shown().size()) - 1)
                ->setText(DueText(It->Due, QDate::currentDate()));
        }
    }
    // The first count covers all records found; the second covers only the instruments marked due.
    Status->setText(tr("Записей: %1; приборов к проверке: %2").arg(Records->size()).arg(Overdue));
}

void TCalibrationHistory::Review(const QString& Name) {
    const int Row = Table->currentRow();
    // FShown's index matches the row, because Refresh fills both together; a blank name signs
    // nothing.
    if (Row < 0 || Row >= FShown.size() || Name.trimmed().isEmpty())
        return;
    const qint64 Id = FShown[Row].Id;
    TRecordsDb Db(FDatabasePath);
    TCalibrationTable Register(Db);
    QString Error;
    if (!Register.Review(Id, Name.trimmed(), &Error)) {
        Status->setText(Error);
        return;
    }
    // Refreshed first, so the record is taken with its review saved; it is found by Id because its
    // row may have moved.
    Refresh();
    const auto Signed = std::find_if(FShown.cbegin(), FShown.cend(),
                                     [Id](const TCalibrationRecord& R) { return R.Id == Id; });
    // A record with no certificate file gets no new one.
    if (Signed == FShown.cend() || Signed->Certificate.isEmpty())
        return;
    const QFileInfo First(Signed->Certificate);
    // The signed certificate goes beside the first one under a free name, so the unsigned file
    // remains.
    const QString Path = FreeCertificatePath(First.path(), First.fileName());
    const std::optional<RecordChain::TLinkMark> Link =
        RecordChain::LinkOf(Db, RecordChain::kCalibration, Id, &Error);
    // A failed chain lookup prints with a default link mark instead of stopping the certificate.
    if (!WriteCertificate(Path, *Signed, &Error, Id, Link.value_or(RecordChain::TLinkMark())))
        Status->setText(Error);
    else
        Status->setText(tr("Подписано; протокол: %1").arg(Path));
}

void TCalibrationHistory::Export() {
    const QString Path =
        FilePrompt::AskSavePath(this, tr("Экспорт калибровок"), QStringLiteral("CSV (*.csv)"));
    if (Path.isEmpty())
        return;
    TRecordsDb Db(FDatabasePath);
    QString Error;
    // The export takes the same serial filter as the table shows.
    if (!ExportCalibrations(Db, Serial->text().trimmed(), Path, CsvSeparator(), &Error))
        MsgBox::Show({this, QMessageBox::Critical, windowTitle(),
                      tr("Калибровки не экспортированы."), Error});
}
