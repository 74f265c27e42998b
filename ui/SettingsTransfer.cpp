/*
 * Saves the selected instrument's settings to a file, and puts a file's settings back through the
 * restore dialog. Each action parses the address in the window's address box, builds an instrument
 * handle on the form's bus and port, and asks it for a read. The outcome comes back later to a
 * callback that holds a guarded pointer, so nothing runs if this object is gone by then. Save
 * writes what was read to a file the user picks. Restore opens a file first, reads the instrument
 * under the file's kind, then opens a restore dialog and closes any earlier one.
 */
#include "SettingsTransfer.h"

#include "BusService.h"
#include "DevKinds.h"
#include "FilePrompt.h"
#include "InstrumentHandle.h"
#include "Instruments.h"
#include "MForm.h"
#include "MsgBox.h"
#include "SettingsRestore.h"
#include "SlaveAddress.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>

namespace {

// These texts stay untranslated here and go through tr() where they are used, so their
// translations are looked up in the TSettingsTransfer context.
const char* const kFilter =
    QT_TRANSLATE_NOOP("TSettingsTransfer", "Настройки прибора (*.orvik);;Все файлы (*)");
const char* const kSaveTitle =
    QT_TRANSLATE_NOOP("TSettingsTransfer", "Сохранить настройки прибора");
const char* const kRestoreTitle =
    QT_TRANSLATE_NOOP("TSettingsTransfer", "Восстановить настройки прибора");
const char* const kNotRead = QT_TRANSLATE_NOOP(
    "TSettingsTransfer", "Прибор не прочитан: проверьте адрес, тип прибора и связь.");

QString KindName(int Kind) {
    return ShownKindName(Kind);
}

} // namespace

// Both actions go at the end of the given menu, after a separator; the object names let them be
// found by name. The form is the QObject parent, so this object lives as long as the form.
TSettingsTransfer::TSettingsTransfer(TMForm* Form, QMenu* Service) : QObject(Form), FForm(Form) {
    Service->addSeparator();
    ActSave = Service->addAction(tr("Сохранить настройки прибора…"));
    ActSave->setObjectName(QStringLiteral("ActSaveSettings"));
    ActRestore = Service->addAction(tr("Восстановить настройки прибора…"));
    ActRestore->setObjectName(QStringLiteral("ActRestoreSettings"));
    connect(ActSave, &QAction::triggered, this, &TSettingsTransfer::Save);
    connect(ActRestore, &QAction::triggered, this, &TSettingsTransfer::Restore);
}

// The values saved are the instrument's as it answers now, not the table's.
void TSettingsTransfer::Save() {
    // The kind is the form's current one; a kind without setting registers stops here, before any
    // bus traffic.
    const int Kind = FForm->FDevKind;
    if (SettingRegisters(Kind).empty())
        return Tell(tr(kSaveTitle),
                    tr("У прибора %1 нет настроек, которые можно сохранить.").arg(KindName(Kind)));
    // An address the box cannot parse gets the same message as an instrument that did not answer.
    const std::optional<quint8> Address = ParseSlaveAddress(FForm->CBAddr->currentText());
    if (!Address)
        return Tell(tr(kSaveTitle), tr(kNotRead));
    const TInstrumentHandle Instrument(*FForm->Bus, FForm->PortDevice(), *Address);
    // The read answers later: the QPointer becomes null if this object is destroyed first, and the
    // handle is captured by value so the callback still has one.
    const QPointer<TSettingsTransfer> Self(this);
    Instrument.Read(Kind, TBusPurpose::Operator,
                    [Self, Instrument, Kind](const TBusOutcome& Outcome) {
                        if (Self)
                            Self->SaveRead(Instrument, Kind, Outcome);
                    });
}

void TSettingsTransfer::SaveRead(const TInstrumentHandle& Instrument, int Kind,
                                 const TBusOutcome& Outcome) {
    const QString Title = tr(kSaveTitle);
    // Any outcome that is not accepted, whatever its refusal, ends with the same warning and
    // writes no file.
    if (!Outcome.Accepted())
        return Tell(Title, tr(kNotRead));
    // The handle keeps the words read in the instrument's record.
    const TInstrument& Read = *Instrument.Known();
    // The time stamped is when the answer arrived, not when the action was chosen.
    const TSettingsBackup Backup =
        BackupOf(Kind, Read.Serial, QDateTime::currentDateTime(), Read.Image);
    // The proposed name is the serial with the settings extension; an empty path means the prompt
    // was cancelled.
    const QString Path = FilePrompt::AskSavePath(FForm, Title, tr(kFilter),
                                                 QStringLiteral("%1.orvik").arg(Backup.Serial));
    if (Path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves an existing file as it was; the error string goes in the
    // details.
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(SettingsFileText(Backup)) < 0 ||
        !File.commit())
        return Tell(Title, tr("Файл не записан."), File.errorString());
    // Where it went, so that the file is found again for the restore.
    MsgBox::Show({FForm, QMessageBox::Information, Title,
                  tr("Настройки прибора %1 сохранены в файл %2")
                      .arg(Backup.Serial, QDir::toNativeSeparators(Path))});
}

// The instrument is read afresh under the file's kind, which asks an instrument met for the
// first time its kind and refuses one of another.
void TSettingsTransfer::Restore() {
    const QString Title = tr(kRestoreTitle);
    const QString Path = FilePrompt::AskOpenPath(FForm, Title, tr(kFilter));
    if (Path.isEmpty())
        return;
    QString Error;
    // A file that does not parse is refused before the instrument is touched; the path and the
    // parser's reason go in the details.
    const std::optional<TSettingsBackup> Backup = ReadSettingsFile(Path, &Error);
    if (!Backup)
        return Tell(Title, tr("Файл не принят: это не файл настроек прибора."),
                    Path + QStringLiteral(": ") + Error);
    const std::optional<quint8> Address = ParseSlaveAddress(FForm->CBAddr->currentText());
    if (!Address)
        return Tell(Title, tr(kNotRead));
    const TInstrumentHandle Instrument(*FForm->Bus, FForm->PortDevice(), *Address);
    const QPointer<TSettingsTransfer> Self(this);
    // The backup is copied into the callback, because the optional on the stack is gone by the
    // time the read answers.
    Instrument.Read(Backup->Kind, TBusPurpose::Operator,
                    [Self, Instrument, Saved = *Backup](const TBusOutcome& Outcome) {
                        if (Self)
                            Self->RestoreRead(Instrument, Saved, Outcome);
                    });
}

void TSettingsTransfer::RestoreRead(const TInstrumentHandle& Instrument,
                                    const TSettingsBackup& Backup, const TBusOutcome& Outcome) {
    const QString Title = tr(kRestoreTitle);
    // A kind mismatch is tested before acceptance so that it gets its own message, naming both
    // kinds and the address; every other refusal falls to the generic one.
    if (Outcome.Refusal == TBusRefusal::KindMismatch)
        return Tell(Title, tr("Настройки не восстановлены: в файле настройки прибора %1, а "
                              "прибор по адресу %2 — %3. Настройки переносятся только на "
                              "прибор того же типа.")
                               .arg(KindName(Backup.Kind), QString::number(Instrument.Address()),
                                    KindName(Outcome.InstrumentKind)));
    if (!Outcome.Accepted())
        return Tell(Title, tr(kNotRead));
    // Only one restore dialog is open at a time. FDialog is a QPointer, so it reads null once an
    // earlier dialog has deleted itself instead of pointing at freed memory.
    if (FDialog)
        FDialog->close();
    FDialog = new TSettingsRestore(FForm, Backup, Instrument);
    // The dialog deletes itself when closed, and FDialog then reads null.
    FDialog->setAttribute(Qt::WA_DeleteOnClose);
    FDialog->show();
}

// Null while no dialog is open, and after the last one was closed and deleted.
TSettingsRestore* TSettingsTransfer::Dialog() const {
    return FDialog;
}

// Every failure goes through here as a warning box over the form; Details is empty unless given.
void TSettingsTransfer::Tell(const QString& Title, const QString& Text, const QString& Details) {
    MsgBox::Show({FForm, QMessageBox::Warning, Title, Text, Details});
}
