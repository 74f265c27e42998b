#pragma once

#include "SettingsBackup.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;
class TInstrumentHandle;
class TMForm;
class TSettingsRestoreRun;

// Saved settings beside the instrument's own, row by row; "Записать отличающиеся" writes,
// after a confirmation, only the words that differ, through the instrument's handle (so the
// journal records each), then reads the instrument back and shows what took. The instrument
// is the one the dialog was opened for, whatever the window stands on meanwhile.
class TSettingsRestore : public QDialog {
    Q_OBJECT
public:
    // Instrument's words read under the backup's kind.
    TSettingsRestore(TMForm* Form, const TSettingsBackup& Backup,
                     const TInstrumentHandle& Instrument);

    QTableWidget* Table;
    QPushButton* BtWrite;
    QLabel* Result;

    void Write();
    // A restore is under way.
    bool Running() const;

private:
    void Show();
    void Ended(const QString& Why);
    QString Changes() const;

    TSettingsRestoreRun* FRun;
    QString FInstrumentText;
};
