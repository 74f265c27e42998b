#pragma once

#include "JournalRecord.h"

#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class TMForm;

// The service journal: every write the window sends to an instrument becomes one record,
// appended to a CSV file once its outcome is known. A file that cannot be written leaves the
// commands working and says so at the right of the status bar.
class TJournalRecorder : public QObject {
    Q_OBJECT
public:
    TJournalRecorder(TMForm* Form, const QString& Path);
    // Writes a record still waiting for a final outcome.
    ~TJournalRecorder() override;

    // $XDG_DATA_HOME/orvik-util/journal.csv
    static QString DefaultPath();
    QString Path() const { return FPath; }
    QLabel* FailureLabel() const { return FFailure; }

private:
    void Begin(quint8 Address, quint8 Register, quint16 Word);
    void End(quint8 Function, quint16 Register, quint8 Code);
    void EndWithoutPort();
    void Finish();
    void NoteSerial(quint8 Address);

    TMForm* FForm;
    QString FPath;
    std::optional<TJournalRecord> FOpen;
    QHash<int, QString> FSerials; // serial number by address, from the last read
    // The status bar goes before this recorder when the window is deleted, and with it the
    // label; the record still open then is written all the same.
    QPointer<QLabel> FFailure;
};
