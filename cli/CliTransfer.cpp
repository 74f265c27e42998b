/*
 * Saves an instrument's settings to a file and writes them back. Both commands first ask the
 * instrument's kind and read it, because the backup is built from the image read and the restore
 * needs that kind to match the file's. RunBackup turns the fresh image into a TSettingsBackup and
 * writes it whole or not at all. RunRestore parses the file, checks the kind and the operator's
 * answer, then drives a TSettingsRestoreRun to its Finished signal. Both end by printing one row
 * per saved register through PrintSettings.
 */
#include "CliCommands.h"

#include "CliOutput.h"
#include "CliSession.h"
#include "DevKinds.h"
#include "RowLabels.h"
#include "SettingsBackup.h"
#include "SettingsRestoreRun.h"
#include "WrittenValue.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

// An instrument's settings to a file and back, as the window's "Сохранить настройки прибора…"
// and "Восстановить настройки прибора…" do: the same file, the same restore procedure.

namespace {

// Reads the instrument at Address under the kind it says it is; its exit status.
int ReadInstrument(TCliSession& Session, quint8 Address, std::optional<int>& Kind) {
    // On failure Kind stays empty and the code set by KindOf is returned, with no read.
    int Code = kExitDone;
    Kind = Session.KindOf(Address, Code);
    if (!Kind)
        return Code;
    const TBusOutcome Read = Session.Run([&](TBusDone Done) {
        Session.Handle(Address).Read(*Kind, TBusPurpose::Operator, Done,
                                     Session.Options().TimeoutMs);
    });
    return Session.CodeOf(Read, Address);
}

// A row of each saved setting: its name, the word saved and, after a restore, what became of it.
void PrintSettings(TCliSession& Session, QTextStream& Out, quint8 Address,
                   const TSettingsBackup& Backup, const TSettingsRestoreRun* Run) {
    TCliOutput Output(Session.Options().Format, Out);
    Output.Columns({QStringLiteral("port"), QStringLiteral("address"), QStringLiteral("serial"),
                    QStringLiteral("name"), QStringLiteral("register"), QStringLiteral("saved"),
                    QStringLiteral("state")},
                   {QStringLiteral("PORT"), QStringLiteral("ADDR"), QStringLiteral("SERIAL"),
                    QStringLiteral("NAME"), QStringLiteral("REG"), QStringLiteral("SAVED"),
                    QStringLiteral("STATE")});
    for (const auto& [Register, Word] : Backup.Words) {
        const int Row = RowOfRegister(Backup.Kind, Register);
        // Without a restore run the state column is empty and words are shown against an empty
        // image; a register with no row gets no name.
        Output.Row({Session.PortName(), Address, Backup.Serial,
                    Row >= 0 ? ShownRowLabel(Backup.Kind, Row) : QString(), Register,
                    ShownWord(Backup.Kind, Register, Word, Run ? Run->Now() : TRegImage()),
                    Run ? TSettingsRestoreRun::StateText(Run->StateOf(Register)) : QString()});
    }
}

} // namespace

int RunBackup(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt) {
    const TCliOptions& Options = Session.Options();
    const quint8 Address = Options.Addresses.front();
    const QString& Path = Options.Args[1];
    // An existing file is replaced only with --yes or a yes on a terminal; with neither, the
    // command stops with kExitUsage before anything is read.
    if (QFileInfo::exists(Path) && !Options.Yes &&
        !(Prompt.Terminal && Prompt.Ask(QStringLiteral("%1 exists. Replace it? [y/N] ").arg(Path))))
        return Session.Fail(
            kExitUsage, QStringLiteral("%1 exists; nothing read. --yes replaces it.").arg(Path));
    std::optional<int> Kind;
    if (const int Code = ReadInstrument(Session, Address, Kind); Code != kExitDone)
        return Code;
    // ReadInstrument succeeded, so the address is known and its image is the one just read.
    const TInstrument& Read = *Session.Known(Address);
    const TSettingsBackup Backup =
        BackupOf(*Kind, Read.Serial, QDateTime::currentDateTime(), Read.Image);
    if (Backup.Words.empty())
        return Session.Fail(
            kExitRefused,
            QStringLiteral("%1 has no settings to save.").arg(Session.Describe(Address, *Kind)));
    // QSaveFile writes to a temporary file and replaces Path only on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(SettingsFileText(Backup)) < 0 ||
        !File.commit())
        return Session.Fail(kExitFailed,
                            QStringLiteral("%1: not written: %2").arg(Path, File.errorString()));
    PrintSettings(Session, Out, Address, Backup, nullptr);
    return kExitDone;
}

// The file is checked before the instrument is read, the instrument's kind against the file's
// before anything is written.
int RunRestore(TCliSession& Session, QTextStream& Out, const TCliPrompt& Prompt) {
    const TCliOptions& Options = Session.Options();
    const quint8 Address = Options.Addresses.front();
    QString Error;
    const std::optional<TSettingsBackup> Backup = ReadSettingsFile(Options.Args[1], &Error);
    if (!Backup)
        return Session.Fail(
            kExitUsage, QStringLiteral("%1: not a settings file: %2").arg(Options.Args[1], Error));
    std::optional<int> Kind;
    if (const int Code = ReadInstrument(Session, Address, Kind); Code != kExitDone)
        return Code;
    // The kind is compared after the instrument answers but before the question, so a file for
    // another kind is refused without asking.
    if (*Kind != Backup->Kind)
        return Session.Fail(
            kExitRefused, QStringLiteral("%1: the file holds the settings of a %2; nothing sent.")
                              .arg(Session.Describe(Address, *Kind), ShownKindName(Backup->Kind)));
    if (!Options.Yes &&
        !Prompt.Ask(Session.Describe(Address, *Kind) +
                    QStringLiteral("\nWrite the settings saved from %1 on %2? [y/N] ")
                        .arg(Backup->Serial, Backup->Saved.toString(Qt::ISODate))))
        return Session.Fail(kExitFailed, QStringLiteral("declined; nothing sent."));
    // Signals are caught only after the operator agrees, just before the first write.
    Session.CatchSignals();
    TSettingsRestoreRun Run(Session.Handle(Address), *Backup);
    const TBusOutcome Ended = Session.Run([&](TBusDone Done) {
        QObject::connect(&Run, &TSettingsRestoreRun::Finished, [Done](const QString& Why) {
            TBusOutcome Outcome;
            // An empty reason from Finished becomes code 0; any reason becomes code 1.
            Outcome.Code = Why.isEmpty() ? 0 : 1;
            Done(Outcome);
        });
        Run.Start(Options.Reason.trimmed());
    });
    // The rows are printed even when the restore stopped, so each register's state shows how far
    // it got before the failure is reported.
    PrintSettings(Session, Out, Address, *Backup, &Run);
    if (!Ended.Accepted())
        return Session.Fail(kExitFailed, Run.Stopped());
    return kExitDone;
}
