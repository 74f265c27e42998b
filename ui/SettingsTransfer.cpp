#include "SettingsTransfer.h"

#include "DevKinds.h"
#include "FilePrompt.h"
#include "MForm.h"
#include "MsgBox.h"
#include "SettingsRestore.h"
#include "SlaveAddress.h"
#include "StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QSaveFile>
#include <QToolButton>

namespace {

const char* const kFilter =
    QT_TRANSLATE_NOOP("TSettingsTransfer", "Настройки прибора (*.orvik);;Все файлы (*)");
const char* const kNotRead = QT_TRANSLATE_NOOP(
    "TSettingsTransfer", "Прибор не прочитан: проверьте адрес, тип прибора и связь.");

QString KindName(int Kind) {
    return ShownKindName(Kind);
}

} // namespace

TSettingsTransfer::TSettingsTransfer(TMForm* Form, QMenu* Service) : QObject(Form), FForm(Form) {
    Service->addSeparator();
    ActSave = Service->addAction(tr("Сохранить настройки прибора…"));
    ActSave->setObjectName(QStringLiteral("ActSaveSettings"));
    ActRestore = Service->addAction(tr("Восстановить настройки прибора…"));
    ActRestore->setObjectName(QStringLiteral("ActRestoreSettings"));
    connect(ActSave, &QAction::triggered, this, &TSettingsTransfer::Save);
    connect(ActRestore, &QAction::triggered, this, &TSettingsTransfer::Restore);
}

void TSettingsTransfer::Save() {
    const QString Title = tr("Сохранить настройки прибора");
    const int Kind = FForm->FDevKind;
    if (SettingRegisters(Kind).empty())
        return Tell(Title,
                    tr("У прибора %1 нет настроек, которые можно сохранить.").arg(KindName(Kind)));
    const std::optional<quint8> Address = ParseSlaveAddress(FForm->CBAddr->currentText());
    const std::optional<bool> Read = Address ? ReadAfresh(*Address) : false;
    if (!Read)
        return;
    if (!*Read)
        return Tell(Title, tr(kNotRead));
    const TSettingsBackup Backup = BackupOf(Kind, FForm->Grid->Cells(1, kSerialRow),
                                            QDateTime::currentDateTime(), FForm->ImageOf(*Address));
    const QString Path = FilePrompt::AskSavePath(FForm, Title, tr(kFilter),
                                                 QStringLiteral("%1.orvik").arg(Backup.Serial));
    if (Path.isEmpty())
        return;
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(SettingsFileText(Backup)) < 0 ||
        !File.commit())
        Tell(Title, tr("Файл не записан."), File.errorString());
}

// The kind is judged after the read, which asks an instrument met for the first time its kind.
void TSettingsTransfer::Restore() {
    const QString Title = tr("Восстановить настройки прибора");
    const QString Path = FilePrompt::AskOpenPath(FForm, Title, tr(kFilter));
    if (Path.isEmpty())
        return;
    QString Error;
    const std::optional<TSettingsBackup> Backup = ReadFile(Path, &Error);
    if (!Backup)
        return Tell(Title, tr("Файл не принят: это не файл настроек прибора."),
                    Path + QStringLiteral(": ") + Error);
    const std::optional<quint8> Address = ParseSlaveAddress(FForm->CBAddr->currentText());
    const std::optional<bool> Read = Address ? ReadAfresh(*Address) : false;
    if (!Read)
        return;
    const TInstrument* Instrument =
        Address ? FForm->Instruments.Find(FForm->PortDevice(), *Address) : nullptr;
    const int Kind = Instrument && Instrument->Kind ? *Instrument->Kind : FForm->FDevKind;
    if (Kind != Backup->Kind || FForm->FDevKind != Backup->Kind)
        return Tell(Title,
                    tr("Настройки не восстановлены: в файле настройки прибора %1, а "
                       "прибор по адресу %2 — %3. Настройки переносятся только на "
                       "прибор того же типа.")
                        .arg(KindName(Backup->Kind), FForm->CBAddr->currentText(), KindName(Kind)));
    if (!*Read)
        return Tell(Title, tr(kNotRead));
    if (FDialog)
        FDialog->close();
    FDialog = new TSettingsRestore(FForm, *Backup, *Address);
    FDialog->setAttribute(Qt::WA_DeleteOnClose);
    FDialog->show();
}

TSettingsRestore* TSettingsTransfer::Dialog() const {
    return FDialog;
}

// The values saved and compared are the instrument's as it answers now, not the table's.
std::optional<bool> TSettingsTransfer::ReadAfresh(quint8 Address) {
    const int Rx = FForm->FRxCount;
    FForm->SBtReadClick(FForm->SBtRead);
    if (!FForm->WaitSettled())
        return std::nullopt;
    return FForm->FRxCount != Rx && FForm->ImageOf(Address).BelongsTo(Address, FForm->FDevKind);
}

// Only as much as a settings file can hold is read: a large file is refused unread.
std::optional<TSettingsBackup> TSettingsTransfer::ReadFile(const QString& Path,
                                                           QString* Error) const {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        *Error = File.errorString();
        return std::nullopt;
    }
    return ParseSettingsFile(File.read(kSettingsFileMaxSize + 1), Error);
}

void TSettingsTransfer::Tell(const QString& Title, const QString& Text, const QString& Details) {
    MsgBox::Show({FForm, QMessageBox::Warning, Title, Text, Details});
}
