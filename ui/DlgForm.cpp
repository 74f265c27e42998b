/*
 * A dialog for entering a new register value, top-level and kept on top, opened with show().
 * ShowFor loads the caption, text, register tag and target and shows it; showEvent then places it
 * over the main window and selects the entry. OK parses the entry into hundredths and passes it
 * with the target and tag to the write callback, refusing in place for a bad entry or for a
 * rejected or declined write. Typed keys go through the event filter, which may replace their
 * text. The describe callback gives the instrument and range lines, read again on each show and
 * each refusal.
 */
#include "DlgForm.h"

#include "Guarded.h"
#include "Requests.h"
#include "ValueEntry.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>

namespace {

const QSize kEditSize(121, 27);
const QSize kButtonSize(58, 25);

QPushButton* NewButton(const QString& Caption, const char* Name, QWidget* Parent) {
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(QLatin1String(Name));
    Button->setMinimumSize(kButtonSize);
    return Button;
}

QLabel* NewLabel(const char* Name, QWidget* Parent) {
    auto* Label = new QLabel(Parent);
    Label->setObjectName(QLatin1String(Name));
    Label->setWordWrap(true);
    return Label;
}

} // namespace

// On the first show the dialog is centred on the main frame and kept off the left and top edges;
// later it is centred without that clamp. With the main frame at left 100, width 800, and a dialog
// 300 wide, both give 350.
QPoint DlgPlace(const QRect& MainFrame, const QSize& DlgFrame, bool FirstShow) {
    if (FirstShow)
        return {qMax(0, MainFrame.left() + (MainFrame.width() - DlgFrame.width()) / 2),
                qMax(0, MainFrame.top() + (MainFrame.height() - DlgFrame.height()) / 2)};
    return {MainFrame.left() + MainFrame.width() / 2 - DlgFrame.width() / 2,
            MainFrame.top() + MainFrame.height() / 2 - DlgFrame.height() / 2};
}

// No parent, so it is a window of its own; the hints give a title bar without the close and other
// system buttons.
TDlgForm::TDlgForm(QWidget* MainForm, TWriteRegister WriteRegister, TDescribe Describe)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FMainForm(MainForm), FWriteRegister(std::move(WriteRegister)),
      FDescribe(std::move(Describe)) {
    setObjectName(QStringLiteral("DlgForm"));
    setWindowTitle(tr("Задать новое значение"));

    // The starting text is replaced by ShowFor before the dialog is seen.
    MEdit = new QLineEdit(QStringLiteral("MEdit"), this);
    MEdit->setObjectName(QStringLiteral("MEdit"));
    MEdit->setMinimumSize(kEditSize);
    QFont EditFont(QStringLiteral("Cambria"));
    EditFont.setPixelSize(16);
    MEdit->setFont(EditFont);
    // Routes the edit's key presses through eventFilter.
    MEdit->installEventFilter(this);

    OKBtn = NewButton(tr("Задать"), "OKBtn", this);
    OKBtn->setDefault(true);
    CancelBtn = NewButton(tr("Отмена"), "CancelBtn", this);
    LabelTarget = NewLabel("LabelTarget", this);
    LabelRange = NewLabel("LabelRange", this);
    LabelReason = NewLabel("LabelReason", this);
    // Refusal reasons show in red.
    QPalette Alarm = LabelReason->palette();
    Alarm.setColor(QPalette::WindowText, Qt::red);
    LabelReason->setPalette(Alarm);

    // The dialog is as large as its controls need, with a 5-pixel border.
    auto* Layout = new QGridLayout(this);
    Layout->setContentsMargins(5, 5, 5, 5);
    Layout->setHorizontalSpacing(6);
    Layout->setVerticalSpacing(9);
    Layout->addWidget(LabelTarget, 0, 0, 1, 2);
    Layout->addWidget(LabelRange, 1, 0, 1, 2);
    Layout->addWidget(MEdit, 2, 0, 1, 2);
    Layout->addWidget(LabelReason, 3, 0, 1, 2);
    Layout->addWidget(OKBtn, 4, 0);
    Layout->addWidget(CancelBtn, 4, 1);
    Layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab runs from OK to Отмена to the edit.
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, MEdit);

    connect(OKBtn, &QPushButton::clicked, this, Guarded([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, Guarded([this] { CancelBtnClick(); }));

    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TDlgForm::ShowFor(const QString& Caption, const QString& Text, int NewTag,
                       const TEntryTo& NewTo) {
    MEdit->setText(Text);
    setWindowTitle(Caption);
    // Tag and To are kept for OKBtnClick and ShowTarget.
    Tag = NewTag;
    To = NewTo;
    // A reason from an earlier refusal does not carry over.
    LabelReason->clear();
    ShowTarget();
    show();
    raise();
    activateWindow();
}

void TDlgForm::FormShow() {
    // FShownBefore picks the clamped placement only for the first show.
    move(DlgPlace(FMainForm->frameGeometry(), frameGeometry().size(), !FShownBefore));
    FShownBefore = true;
    // The operator can type the new value at once, or confirm the shown one with Enter.
    MEdit->setFocus();
    MEdit->selectAll();
}

void TDlgForm::MEditKeyPress(QString& Key) {
    Key = TypedEntryText(Key);
}

void TDlgForm::OKBtnClick() {
    const TEntryValue Entry = EntryToHundredths(MEdit->text());
    if (Entry.Status == TEntryStatus::NotANumber) {
        RefuseEntry(tr("Не число. Пример: 12") + QLocale().decimalPoint() + QStringLiteral("5"));
        return;
    }
    if (Entry.Status == TEntryStatus::OutOfRange) {
        RefuseEntry(tr("Вне допустимых значений."));
        return;
    }
    // FValue is set before the write and reset to 0 by any refusal.
    FValue = Entry.Hundredths / 100.0;
    const int Result = FWriteRegister(To, quint8(Tag), Entry.Hundredths);
    // Nothing was sent for these, so the entry waits as typed.
    if (Result == rrRejected)
        RefuseEntry(tr("Вне допустимых значений."));
    else if (Result == rrDeclined)
        RefuseEntry(tr("Не задано: команда не подтверждена."));
    else if (Result != rrBusy)
        accept();
}

void TDlgForm::CancelBtnClick() {
    reject();
}

// The range follows the words last read of the instrument the dialog was opened for.
void TDlgForm::ShowTarget() {
    // Without a describe callback the target is empty and both labels hide.
    const TEntryTarget Target = FDescribe ? FDescribe(To, Tag) : TEntryTarget();
    LabelTarget->setText(Target.Instrument);
    LabelTarget->setVisible(!Target.Instrument.isEmpty());
    LabelRange->setText(tr("Допустимо: ") + Target.Range);
    LabelRange->setVisible(!Target.Range.isEmpty());
}

void TDlgForm::RefuseEntry(const QString& Reason) {
    FValue = 0;
    ShowTarget();
    LabelReason->setText(Reason);
    MEdit->setFocus();
    MEdit->selectAll();
}

void TDlgForm::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Only shows the program asked for place and focus the dialog; spontaneous ones, such as a
    // restore by the window system, leave it where it is.
    if (!Event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

// Typed characters pass through MEditKeyPress; pasted text is left as it is.
bool TDlgForm::eventFilter(QObject* Watched, QEvent* Event) {
    // Other widgets and events take the default handling.
    if (Watched != MEdit || Event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    const QString Typed = static_cast<QKeyEvent*>(Event)->text();
    QString Key = Typed;
    RunGuarded([&] { MEditKeyPress(Key); });
    // An unchanged key goes to the edit as usual; a changed one is inserted in its place and the
    // event consumed.
    if (Key == Typed)
        return false;
    MEdit->insert(Key);
    return true;
}
