#pragma once

#include "InstrumentHandle.h"
#include "SettingsBackup.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// What became of one saved setting on the instrument.
enum class TSettingState {
    Same,       // the instrument holds the saved word
    Differs,    // it holds another, not written (yet)
    Written,    // written, and the instrument holds it
    NotKept,    // written, but the instrument holds another word
    NotAllowed, // the run is over and the entry rules never let the saved word in
};

// Restores a backup onto one instrument, through its handle alone, under the backup's kind:
// only the words that differ, one at a time, each once its predecessor's outcome is in, in an
// order the threshold rules take (NextSettingWrite). Each write is read back before the next,
// as the handle judges a write against the instrument's words as last read, and the last
// read-back shows what took. The first failure or refusal ends the run with its reason.
class TSettingsRestoreRun : public QObject {
    Q_OBJECT
public:
    TSettingsRestoreRun(const TInstrumentHandle& Instrument, const TSettingsBackup& Backup,
                        QObject* Parent = nullptr);

    const TInstrumentHandle& Instrument() const { return FInstrument; }
    const TSettingsBackup& Backup() const { return FBackup; }
    // The instrument's words as last read under the backup's kind; all zero before that.
    const TRegImage& Now() const { return FNow; }

    // Reads the instrument first unless its words under the backup's kind are known; nothing
    // while a run is on. Reason, why the settings are restored, goes into each write's record.
    void Start(const QString& Reason = QString());
    bool Running() const { return FRunning; }
    // The reason the last run stopped; empty while running or after one that went through.
    const QString& Stopped() const { return FStopped; }

    TSettingState StateOf(quint8 Register) const;
    // As the restore dialog words it.
    static QString StateText(TSettingState State);
    // The settings whose saved word the instrument does not hold.
    int Differing() const;

signals:
    // The run ended: Why is empty when every word that could go went and was read back.
    void Finished(const QString& Why);

private:
    void Step();
    void ReadBack();
    void Stop(const QString& Why);

    TInstrumentHandle FInstrument;
    TSettingsBackup FBackup;
    TRegImage FNow;                // as last read, kept when the instrument is forgotten later
    bool FFresh = false;           // FNow was read after the last write
    std::vector<quint8> FWritten;  // accepted by the instrument's reply, in order
    std::optional<quint8> FUnread; // written, its read-back still to come
    bool FRunning = false;
    bool FEnded = false; // a run went through
    QString FStopped;
};
