#pragma once

#include "BusRequest.h"
#include "JournalRecord.h"

#include <QObject>
#include <QString>

#include <map>
#include <vector>

class TBusService;
class TJournalTable;
struct TBusWriteNote;

// The service journal of every write that goes through the bus service, whoever made it: the
// record names the write's own target (its port, address and kind, the serial number and the
// word shown before, from that instrument's own words), is committed as the bytes are about to
// go out, and is finished with the outcome. A write whose record cannot be committed is not
// sent. Each record names its author, and is given the first accepted read of its register
// after the outcome (the bus's reads, and those a front-end notes on the bus), which never
// comes for a register no read window holds.
class TBusJournal : public QObject {
    Q_OBJECT
public:
    TBusJournal(TBusService& Bus, TJournalTable& Table, QObject* Parent = nullptr);

    void SetAuthor(const TRecordAuthor& Author) { FAuthor = Author; }
    const TRecordAuthor& Author() const { return FAuthor; }
    // Record Id, of a write of Word to Register of To, waits for its read-back.
    void AwaitReadBack(qint64 Id, const TBusTarget& To, quint8 Register, quint16 Word);

signals:
    // A record was added or finished (Written), or could not be (the cause in Error).
    void Recorded(bool Written, const QString& Error);

private:
    bool Begin(const TBusWriteNote& Note);
    void End(const TBusWriteNote& Note, const TBusOutcome& Outcome);
    void ReadKept(const TBusTarget& From, quint16 First, quint16 Count);

    struct TAwaited {
        qint64 Id;
        TBusTarget To;
        quint8 Register;
        quint16 Word;
    };

    TBusService& FBus;
    TJournalTable& FTable;
    TRecordAuthor FAuthor = SessionAuthor(QString());
    std::map<quint64, qint64> FOpen; // the record of each write out, by the write's number
    std::vector<TAwaited> FAwaited;
};
