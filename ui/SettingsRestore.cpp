/*
 * A dialog that compares a saved settings backup with the instrument's current register image, one
 * row for each saved register, and writes the differing ones through TSettingsRestoreRun. The run
 * holds the backup, the current image and each register's state. The dialog redraws from the run
 * when it is built and when the run finishes. Write first asks for confirmation with a reason. The
 * write button is enabled only while some register differs and no run is going.
 */
#include "SettingsRestore.h"

#include "ChangeReason.h"
#include "DevKinds.h"
#include "InstrumentHandle.h"
#include "Instruments.h"
#include "MForm.h"
#include "MsgBox.h"
#include "RowLabels.h"
#include "SettingsRestoreRun.h"
#include "WrittenValue.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels and the Cells list in Show.
enum TColumn { colName, colSaved, colNow, colResult, colCount };

} // namespace

TSettingsRestore::TSettingsRestore(TMForm* Form, const TSettingsBackup& Backup,
                                   const TInstrumentHandle& Instrument)
    : QDialog(Form, Qt::Window), Table(new QTableWidget(int(Backup.Words.size()), colCount, this)),
      BtWrite(new QPushButton(tr("Записать отличающиеся"), this)), Result(new QLabel(this)),
      FRun(new TSettingsRestoreRun(Instrument, Backup, this)) {
    setObjectName(QStringLiteral("SettingsRestore"));
    setWindowTitle(tr("Восстановить настройки прибора"));
    Table->setObjectName(QStringLiteral("SettingsTable"));
    Table->setHorizontalHeaderLabels(
        {tr("Параметр"), tr("В файле"), tr("В приборе"), tr("Результат")});
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setStretchLastSection(true);
    BtWrite->setObjectName(QStringLiteral("BtWrite"));
    Result->setObjectName(QStringLiteral("Result"));
    Result->setWordWrap(true);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    Buttons->addButton(BtWrite, QDialogButtonBox::ActionRole);

    // Named as it stands now: its port, address, kind and serial number are fixed from here on.
    const TInstrument* Known = Instrument.Known();
    // The serial comes from the known instrument's entry, or is empty when there is none; the kind
    // is the backup's.
    FInstrumentText =
        Form->InstrumentText(Instrument.Device(), QString::number(Instrument.Address()),
                             Backup.Kind, Known ? Known->Serial : QString());
    auto* Root = new QVBoxLayout(this);
    Root->addWidget(new QLabel(
        tr("Файл: %1, заводской номер %2, сохранён %3")
            .arg(ShownKindName(Backup.Kind), Backup.Serial,
                 Backup.Saved.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
        this));
    Root->addWidget(new QLabel(tr("Прибор:\n") + FInstrumentText, this));
    Root->addWidget(Table);
    Root->addWidget(Result);
    Root->addWidget(Buttons);
    resize(560, 320);

    connect(BtWrite, &QPushButton::clicked, this, &TSettingsRestore::Write);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(FRun, &TSettingsRestoreRun::Finished, this, &TSettingsRestore::Ended);
    // Filling the table also sets the button; when nothing differs, the button stays off and the
    // match is reported at once.
    Show();
    if (FRun->Differing() == 0)
        Result->setText(tr("Настройки прибора совпадают с сохранёнными."));
}

void TSettingsRestore::Write() {
    // A click during a run is ignored, as well as the button being disabled.
    if (FRun->Running())
        return;
    TMsgBoxQuestion Question;
    Question.Parent = this;
    Question.Title = windowTitle();
    Question.Text = FInstrumentText + tr("\n\nБудет записано:\n") + Changes();
    Question.Buttons = {tr("Записать"), tr("Отмена")};
    // AskWithReason gives nullopt when the operator declined; the reason given goes on to the run.
    const std::optional<QString> Reason = AskWithReason(Question);
    if (!Reason)
        return;
    // Stays off until Ended calls Show, which turns it on again only if some register still
    // differs.
    BtWrite->setEnabled(false);
    Result->clear();
    FRun->Start(*Reason);
}

bool TSettingsRestore::Running() const {
    return FRun->Running();
}

// Each row: the saved value, the instrument's as last read, and once a restore ran what took.
void TSettingsRestore::Show() {
    const TSettingsBackup& Backup = FRun->Backup();
    const TRegImage& Now = FRun->Now();
    int Row = 0;
    // Row counts positions in Backup.Words, so table row n shows the n-th saved word.
    for (const auto& [Register, Word] : Backup.Words) {
        const QStringList Cells{ShownRowLabel(Backup.Kind, RowOfRegister(Backup.Kind, Register)),
                                ShownWord(Backup.Kind, Register, Word, Now),
                                ShownWord(Backup.Kind, Register, Now[Register], Now),
                                TSettingsRestoreRun::StateText(FRun->StateOf(Register))};
        for (int Column = 0; Column < colCount; ++Column)
            Table->setItem(Row, Column, new QTableWidgetItem(Cells[Column]));
        ++Row;
    }
    BtWrite->setEnabled(FRun->Differing() != 0 && !FRun->Running());
}

// A restore that stopped says why.
void TSettingsRestore::Ended(const QString& Why) {
    Show();
    const int Differ = FRun->Differing();
    // A non-empty Why means the run stopped early. Otherwise the count decides the text: with 2
    // registers still differing it reads "Не восстановлено настроек: 2.".
    if (!Why.isEmpty())
        Result->setText(Why);
    else
        Result->setText(Differ == 0 ? tr("Настройки восстановлены.")
                                    : tr("Не восстановлено настроек: %1.").arg(Differ));
}

// What the confirmation lists: each differing setting, from the instrument's value to the saved.
QString TSettingsRestore::Changes() const {
    const TSettingsBackup& Backup = FRun->Backup();
    const TRegImage& Now = FRun->Now();
    QStringList Lines;
    // Only registers whose current value differs from the saved word are listed; the text is empty
    // when none differ.
    for (const auto& [Register, Word] : Backup.Words)
        if (Now[Register] != Word)
            Lines << QStringLiteral("%1: %2 → %3")
                         .arg(ShownRowLabel(Backup.Kind, RowOfRegister(Backup.Kind, Register)),
                              ShownWord(Backup.Kind, Register, Now[Register], Now),
                              ShownWord(Backup.Kind, Register, Word, Now));
    return Lines.join(QLatin1Char('\n'));
}
