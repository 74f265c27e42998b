/*
 * Runs a restore as alternating reads and single-register writes through the instrument handle.
 * Start resets the per-run state and calls Step. Step either sends a read through ReadBack or
 * takes the next register from NextSettingWrite and writes it, and every successful reply calls
 * Step again. FFresh switches between the two: a write clears it and a read sets it, so each write
 * is read back before the next one is chosen. The end of the list and Stop both clear FRunning and
 * emit Finished; StateOf and Differing compare the backup with FNow.
 */
#include "SettingsRestoreRun.h"

#include "Instruments.h"
#include "OutcomeWords.h"
#include "RowLabels.h"
#include "WrittenValue.h"

#include <QPointer>

#include <algorithm>

TSettingsRestoreRun::TSettingsRestoreRun(const TInstrumentHandle& Instrument,
                                         const TSettingsBackup& Backup, QObject* Parent)
    : QObject(Parent), FInstrument(Instrument), FBackup(Backup) {
    const TInstrument* Known = FInstrument.Known();
    // The image is taken only if the handle's record holds this address under the backup's kind,
    // so Now shows the instrument before any run.
    if (Known && Known->Image.BelongsTo(FInstrument.Address(), FBackup.Kind))
        FNow = Known->Image;
}

void TSettingsRestoreRun::Start(const QString& Reason) {
    // A Start during a run is ignored, which leaves that run's reason and written list as they
    // are.
    if (FRunning)
        return;
    FInstrument.SetReason(Reason);
    const TInstrument* Known = FInstrument.Known();
    // Taken again because the known image may have changed since construction; when it is not
    // fresh, Step reads first.
    FFresh = Known && Known->Image.BelongsTo(FInstrument.Address(), FBackup.Kind);
    if (FFresh)
        FNow = Known->Image;
    FWritten.clear();
    FUnread.reset();
    FEnded = false;
    FStopped.clear();
    FRunning = true;
    Step();
}

// The next write is chosen against the words just read, so that a threshold is judged
// against the other one as the instrument holds it.
void TSettingsRestoreRun::Step() {
    if (!FFresh)
        return ReadBack();
    const std::optional<quint8> Next = NextSettingWrite(FBackup, FNow, FWritten);
    if (!Next) {
        FRunning = false;
        FEnded = true;
        emit Finished(QString());
        return;
    }
    const quint8 Register = *Next;
    // Cleared before the write goes out, so the reply's Step reads back before it chooses another
    // register.
    FFresh = false;
    // The run may be deleted while its write is out.
    const QPointer<TSettingsRestoreRun> Self(this);
    FInstrument.Write(
        FBackup.Kind, Register, FBackup.Words.at(Register), TBusPurpose::Procedure,
        [Self, Register](const TBusOutcome& Outcome) {
            if (!Self)
                return;
            if (!Outcome.Accepted())
                return Self->Stop(
                    tr("Запись остановлена на «%1»: %2.")
                        .arg(ShownRowLabel(Self->FBackup.Kind,
                                           RowOfRegister(Self->FBackup.Kind, Register)),
                             ShownFailure(Outcome)));
            Self->FWritten.push_back(Register);
            // Until the read arrives, StateOf treats this register as not yet tried.
            Self->FUnread = Register;
            Self->Step();
        });
}

void TSettingsRestoreRun::ReadBack() {
    const QPointer<TSettingsRestoreRun> Self(this);
    FInstrument.Read(FBackup.Kind, TBusPurpose::Procedure, [Self](const TBusOutcome& Outcome) {
        if (!Self)
            return;
        if (!Outcome.Accepted())
            return Self->Stop(
                Self->FWritten.empty()
                    ? tr("Ничего не записано: прибор не прочитан — %1.").arg(ShownFailure(Outcome))
                    : tr("Прибор не прочитан после записи: проверьте связь и "
                         "восстановите настройки ещё раз."));
        // The handle keeps the words read in the instrument's record.
        Self->FNow = Self->FInstrument.Known()->Image;
        Self->FFresh = true;
        Self->FUnread.reset();
        Self->Step();
    });
}

void TSettingsRestoreRun::Stop(const QString& Why) {
    FRunning = false;
    FStopped = Why;
    emit Finished(Why);
}

TSettingState TSettingsRestoreRun::StateOf(quint8 Register) const {
    const auto Saved = FBackup.Words.find(Register);
    // Example: a register that was written and read back holding its saved word is Written, and
    // one holding another word is NotKept; a register never written that still differs after a run
    // went through is NotAllowed.
    const bool Same = Saved != FBackup.Words.end() && FNow[Register] == Saved->second;
    const bool Tried = FUnread != Register &&
                       std::find(FWritten.begin(), FWritten.end(), Register) != FWritten.end();
    if (Tried)
        return Same ? TSettingState::Written : TSettingState::NotKept;
    if (!Same && FEnded)
        return TSettingState::NotAllowed;
    return Same ? TSettingState::Same : TSettingState::Differs;
}

QString TSettingsRestoreRun::StateText(TSettingState State) {
    switch (State) {
    case TSettingState::Same:
        return tr("совпадает");
    case TSettingState::Differs:
        return tr("отличается");
    case TSettingState::Written:
        return tr("записано");
    case TSettingState::NotKept:
        return tr("не принято прибором");
    case TSettingState::NotAllowed:
        break;
    }
    return tr("не записано: вне допустимых значений");
}

int TSettingsRestoreRun::Differing() const {
    return int(std::count_if(FBackup.Words.begin(), FBackup.Words.end(), [this](const auto& Saved) {
        return FNow[Saved.first] != Saved.second;
    }));
}
