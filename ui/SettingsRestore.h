#pragma once

#include "SettingsBackup.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class TMForm;

// Saved settings beside the instrument's own, row by row; "Записать отличающиеся" writes,
// after a confirmation, only the words that differ, through the window's writes (so the
// journal records each), then reads the instrument back and shows what took.
class TSettingsRestore : public QDialog {
    Q_OBJECT
public:
    // The instrument at Address on the window's port, read under the backup's kind.
    TSettingsRestore(TMForm* Form, const TSettingsBackup& Backup, quint8 Address);

    QTableWidget* Table;
    QPushButton* BtWrite;
    QLabel* Result;

    void Write();

private:
    void Show(const std::vector<quint8>& Written, bool Done);
    bool StillSelected() const;
    QString Changes() const;

    TMForm* FForm;
    TSettingsBackup FBackup;
    quint8 FAddress;
    QString FDevice;
};
