/*
 * A window that lists the line's frames through a TTrafficModel shown in a table view, with
 * buttons to pause, clear, copy and save. The owner feeds it by calling AddSent, AddReceived and
 * SetOutcome. Each call goes to the model unless Pause is checked, in which case frames are only
 * counted on the label. The view follows new rows only while it is scrolled to the bottom. Copy
 * and save both read the rows through RowTexts, so the clipboard and the file show the same text
 * as the table.
 */
#include "TrafficMonitor.h"

#include "CsvFile.h"
#include "CsvFormat.h"
#include "FilePrompt.h"
#include "MsgBox.h"
#include "TrafficModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QPushButton* NewButton(const QString& Caption, const char* Name, QWidget* Parent) {
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(QLatin1String(Name));
    return Button;
}

} // namespace

TTrafficMonitor::TTrafficMonitor(QWidget* Parent)
    : QWidget(Parent, Qt::Window), FModel(new TTrafficModel(this)), FView(new QTableView(this)),
      FPause(NewButton(tr("Пауза"), "BtPause", this)), FPassed(new QLabel(this)) {
    setObjectName(QStringLiteral("TrafficMonitor"));
    setWindowTitle(tr("Обмен по линии"));
    FView->setModel(FModel);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->verticalHeader()->hide();
    // Each column as wide as what the rows in sight hold; the outcome takes the rest.
    FView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Precision 0 sizes columns from the visible rows only, so resizing does not walk every kept
    // row as the ring fills.
    FView->horizontalHeader()->setResizeContentsPrecision(0);
    FView->horizontalHeader()->setStretchLastSection(true);
    FView->setWordWrap(false);
    // The checked state of this button is the pause state itself, and every Add and SetOutcome
    // call reads it.
    FPause->setCheckable(true);
    QPushButton* ClearBtn = NewButton(tr("Очистить"), "BtClear", this);
    QPushButton* CopyBtn = NewButton(tr("Копировать"), "BtCopy", this);
    QPushButton* SaveBtn = NewButton(tr("Сохранить…"), "BtSave", this);

    auto* Buttons = new QHBoxLayout;
    for (QWidget* W : std::initializer_list<QWidget*>{FPause, ClearBtn, CopyBtn, SaveBtn})
        Buttons->addWidget(W);
    Buttons->addWidget(FPassed, 1);
    auto* Root = new QVBoxLayout(this);
    Root->addLayout(Buttons);
    Root->addWidget(FView);
    resize(720, 400);

    // Toggling the button calls SetPaused, whose setChecked then finds the state unchanged, so the
    // toggle does not fire again.
    connect(FPause, &QPushButton::toggled, this, &TTrafficMonitor::SetPaused);
    connect(ClearBtn, &QPushButton::clicked, FModel, &TTrafficModel::Clear);
    connect(CopyBtn, &QPushButton::clicked, this, &TTrafficMonitor::CopySelected);
    connect(SaveBtn, &QPushButton::clicked, this, &TTrafficMonitor::Save);
    // WidgetShortcut makes Ctrl+C copy rows only while the table has focus.
    new QShortcut(
        QKeySequence::Copy, FView, [this] { CopySelected(); }, Qt::WidgetShortcut);
    // The scroll position is checked before the row goes in, so "at the end" means at the end
    // before the table grew.
    connect(FModel, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &TTrafficMonitor::FollowNewRows);
}

// Starting or ending a pause resets the skipped count. Resuming clears the label and pausing shows
// "Пауза" until the first frame is skipped.
void TTrafficMonitor::SetPaused(bool Paused) {
    FPause->setChecked(Paused);
    FPassedCount = 0;
    FPassed->setText(Paused ? tr("Пауза") : QString());
}

void TTrafficMonitor::AddSent(const QByteArray& Frame) {
    if (FPause->isChecked())
        CountPassed();
    else
        FModel->AddSent(Frame);
}

void TTrafficMonitor::AddReceived(const QByteArray& Frame, bool Belongs) {
    if (FPause->isChecked())
        CountPassed();
    else
        FModel->AddReceived(Frame, Belongs);
}

// An outcome that arrives while paused is dropped and not counted, since it is not a frame.
void TTrafficMonitor::SetOutcome(quint8 Code) {
    if (!FPause->isChecked())
        FModel->SetOutcome(Code);
}

void TTrafficMonitor::CountPassed() {
    ++FPassedCount;
    FPassed->setText(tr("Пауза: пропущено кадров %1").arg(FPassedCount));
}

// The view keeps showing the newest frame while it is scrolled to the end.
void TTrafficMonitor::FollowNewRows() {
    const QScrollBar* Bar = FView->verticalScrollBar();
    if (Bar->value() == Bar->maximum())
        QMetaObject::invokeMethod(FView, &QTableView::scrollToBottom, Qt::QueuedConnection);
}

void TTrafficMonitor::CopySelected() {
    QStringList Lines;
    const QModelIndexList Rows = FView->selectionModel()->selectedRows();
    QList<int> Numbers;
    for (const QModelIndex& Row : Rows)
        Numbers << Row.row();
    // selectedRows comes in the order the rows were selected, so the rows are sorted to copy them
    // in table order.
    std::sort(Numbers.begin(), Numbers.end());
    for (int Row : Numbers)
        Lines << FModel->RowTexts(Row).join(QLatin1Char('\t'));
    QApplication::clipboard()->setText(Lines.join(QLatin1Char('\n')));
}

bool TTrafficMonitor::SaveTo(const QString& Path, QString* Error) {
    // The header row goes first, then every row the ring still keeps, oldest first.
    QList<QStringList> Rows{TTrafficModel::Header()};
    for (int Row = 0; Row < FModel->rowCount(); ++Row)
        Rows << FModel->RowTexts(Row);
    return ReplaceCsv(Path, Rows, CsvSeparator(), Error);
}

void TTrafficMonitor::Save() {
    const QString Path =
        FilePrompt::AskSavePath(this, tr("Сохранить обмен"), QStringLiteral("CSV (*.csv)"));
    QString Error;
    // An empty path means the prompt was cancelled, so nothing is written and no error is shown.
    if (!Path.isEmpty() && !SaveTo(Path, &Error))
        MsgBox::Show({this, QMessageBox::Critical, windowTitle(), tr("Файл не записан."), Error});
}
