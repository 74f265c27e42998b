#pragma once

#include "SettingsBackup.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class TInstrumentHandle;
class TMForm;
struct TBusOutcome;
class TSettingsRestore;

// "Сохранить настройки прибора…" and "Восстановить настройки прибора…" in the "Сервис" menu:
// the settings of the instrument selected, read afresh through its handle, go to a file of
// their own; a file goes back onto an instrument of the same kind through the restore dialog.
class TSettingsTransfer : public QObject {
    Q_OBJECT
public:
    TSettingsTransfer(TMForm* Form, QMenu* Service);

    QAction* ActSave;
    QAction* ActRestore;

    void Save();
    void Restore();
    // The restore dialog while it is open.
    TSettingsRestore* Dialog() const;

private:
    // The outcome of the read that each begins with.
    void SaveRead(const TInstrumentHandle& Instrument, int Kind, const TBusOutcome& Outcome);
    void RestoreRead(const TInstrumentHandle& Instrument, const TSettingsBackup& Backup,
                     const TBusOutcome& Outcome);
    void Tell(const QString& Title, const QString& Text, const QString& Details = QString());

    TMForm* FForm;
    QPointer<TSettingsRestore> FDialog;
};
