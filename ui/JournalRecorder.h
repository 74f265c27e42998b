#pragma once

#include "BusRequest.h"
#include "JournalRecord.h"
#include "JournalTable.h"
#include "RecordsDb.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class TBusJournal;
class TMForm;

// The service journal: every write the window sends to an instrument becomes one record in the
// records database, committed before the request leaves and finished with the outcome. A
// record that cannot be written leaves the window's commands working and says so at the right
// of the status bar. The writes of the window's bus (procedures, dialogs, the release of an
// output) are journalled by the bus's own journal in the same table, and are not sent without
// their record. Every record names its author, and is given the first read of its register
// after its outcome.
class TJournalRecorder : public QObject {
    Q_OBJECT
public:
    TJournalRecorder(TMForm* Form, const QString& DatabasePath);
    // A record that was only acknowledged keeps that; one without any outcome stays open.
    ~TJournalRecorder() override;

    QString Path() const { return FDb.Path(); }
    // The author of this session's records, the window's and the bus's.
    void SetAuthor(const TRecordAuthor& Author);
    const TRecordAuthor& Author() const;
    QLabel* FailureLabel() const { return FFailure; }

signals:
    // A record was added or finished.
    void Written();

private:
    void Begin(quint8 Address, quint8 Register, quint16 Word);
    void End(quint8 Function, quint16 Register, quint8 Code);
    void EndWithoutPort();
    void Finish();
    void ShowWritten(bool Done, const QString& Error);

    TMForm* FForm;
    TRecordsDb FDb;
    TJournalTable FTable;
    TBusJournal* FBusJournal;
    std::optional<TJournalRecord> FOpen;
    std::optional<qint64> FOpenId; // FOpen as committed, when it could be
    TBusTarget FOpenTarget;        // the instrument FOpen writes to, and its word
    quint16 FOpenWord = 0;
    // The status bar goes before this recorder when the window is deleted, and with it the
    // label.
    QPointer<QLabel> FFailure;
};
