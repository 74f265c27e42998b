#include "SettingsRestore.h"

#include "DevKinds.h"
#include "MForm.h"
#include "MsgBox.h"
#include "Requests.h"
#include "RowLabels.h"
#include "WrittenValue.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum TColumn { colName, colSaved, colNow, colResult, colCount };

} // namespace

TSettingsRestore::TSettingsRestore(TMForm* Form, const TSettingsBackup& Backup, quint8 Address)
    : QDialog(Form, Qt::Window), Table(new QTableWidget(int(Backup.Words.size()), colCount, this)),
      BtWrite(new QPushButton(tr("Записать отличающиеся"), this)), Result(new QLabel(this)),
      FForm(Form), FBackup(Backup), FAddress(Address), FDevice(Form->PortDevice()) {
    setObjectName(QStringLiteral("SettingsRestore"));
    setWindowTitle(tr("Восстановить настройки прибора"));
    // The window's selection must stay on this instrument until the dialog is closed.
    setWindowModality(Qt::WindowModal);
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

    auto* Root = new QVBoxLayout(this);
    Root->addWidget(new QLabel(
        tr("Файл: %1, заводской номер %2, сохранён %3")
            .arg(ShownKindName(Backup.Kind), Backup.Serial,
                 Backup.Saved.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
        this));
    Root->addWidget(new QLabel(tr("Прибор:\n") + Form->InstrumentText(), this));
    Root->addWidget(Table);
    Root->addWidget(Result);
    Root->addWidget(Buttons);
    resize(560, 320);

    connect(BtWrite, &QPushButton::clicked, this, &TSettingsRestore::Write);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    Show({}, false);
}

// Writes one word at a time, each once its predecessor's outcome is in, in an order the
// threshold rules take; then reads the instrument back.
void TSettingsRestore::Write() {
    if (!StillSelected()) {
        Result->setText(tr("Ничего не записано: порт, адрес или тип прибора в "
                           "главном окне изменены."));
        return;
    }
    TMsgBoxQuestion Question;
    Question.Parent = this;
    Question.Title = windowTitle();
    Question.Text = FForm->InstrumentText() + tr("\n\nБудет записано:\n") + Changes();
    Question.Buttons = {tr("Записать"), tr("Отмена")};
    if (MsgBox::Ask(Question) != 0)
        return;
    // The dialog or the window may be closed while a write is out.
    const QPointer<TSettingsRestore> Self(this);
    TMForm* Form = FForm;
    const auto Settled = [Form, &Self] { return Form->WaitSettled() && Self; };
    BtWrite->setEnabled(false);
    std::vector<quint8> Written;
    for (;;) {
        if (!Settled())
            return;
        const std::optional<quint8> Register =
            NextSettingWrite(FBackup, FForm->ImageOf(FAddress), Written);
        if (!Register)
            break;
        Written.push_back(*Register);
        if (FForm->WriteRegister(FAddress, *Register, FBackup.Words.at(*Register)) != rrSent)
            break;
    }
    if (!Settled())
        return;
    const TDevKind& Kind = DevKind(FBackup.Kind);
    const int Rx = FForm->FRxCount;
    const bool Sent = FForm->ReadRegisters(FAddress, Kind.FReadStart, Kind.FReadCount) == rrSent;
    if (!Settled())
        return;
    if (Sent && FForm->FRxCount != Rx && StillSelected())
        return Show(Written, true);
    BtWrite->setEnabled(true);
    Result->setText(tr("Прибор не прочитан после записи: проверьте связь и "
                       "восстановите настройки ещё раз."));
}

// Each row: the saved value, the instrument's as last read, and once written (Done) whether it
// took.
void TSettingsRestore::Show(const std::vector<quint8>& Written, bool Done) {
    const TRegImage& Now = FForm->ImageOf(FAddress);
    int Row = 0;
    int Differ = 0;
    for (const auto& [Register, Word] : FBackup.Words) {
        const bool Same = Now[Register] == Word;
        const bool Tried = std::find(Written.begin(), Written.end(), Register) != Written.end();
        QString Outcome = Same ? tr("совпадает") : tr("отличается");
        if (Tried)
            Outcome = Same ? tr("записано") : tr("не принято прибором");
        else if (!Same && Done)
            Outcome = tr("не записано: вне допустимых значений");
        Differ += Same ? 0 : 1;
        const QStringList Cells{ShownRowLabel(FBackup.Kind, RowOfRegister(FBackup.Kind, Register)),
                                ShownWord(FBackup.Kind, Register, Word, Now),
                                ShownWord(FBackup.Kind, Register, Now[Register], Now), Outcome};
        for (int Column = 0; Column < colCount; ++Column)
            Table->setItem(Row, Column, new QTableWidgetItem(Cells[Column]));
        ++Row;
    }
    BtWrite->setEnabled(Differ != 0);
    if (Done)
        Result->setText(Differ == 0 ? tr("Настройки восстановлены.")
                                    : tr("Не восстановлено настроек: %1.").arg(Differ));
    else if (Differ == 0)
        Result->setText(tr("Настройки прибора совпадают с сохранёнными."));
}

bool TSettingsRestore::StillSelected() const {
    return FForm->PortDevice() == FDevice && FForm->FDevKind == FBackup.Kind &&
           FForm->ImageOf(FAddress).BelongsTo(FAddress, FBackup.Kind);
}

// What the confirmation lists: each differing setting, from the instrument's value to the saved.
QString TSettingsRestore::Changes() const {
    const TRegImage& Now = FForm->ImageOf(FAddress);
    QStringList Lines;
    for (const auto& [Register, Word] : FBackup.Words)
        if (Now[Register] != Word)
            Lines << QStringLiteral("%1: %2 → %3")
                         .arg(ShownRowLabel(FBackup.Kind, RowOfRegister(FBackup.Kind, Register)),
                              ShownWord(FBackup.Kind, Register, Now[Register], Now),
                              ShownWord(FBackup.Kind, Register, Word, Now));
    return Lines.join(QLatin1Char('\n'));
}
