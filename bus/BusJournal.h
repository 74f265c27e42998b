#pragma once

#include <QObject>
#include <QString>

#include <map>

class TBusService;
class TJournalTable;
struct TBusOutcome;
struct TBusWriteNote;

// The service journal of every write that goes through the bus service, whoever made it: the
// record names the write's own target (its port, address and kind, the serial number and the
// word shown before, from that instrument's own words), is committed as the bytes are about to
// go out, and is finished with the outcome. A write whose record cannot be committed is not
// sent.
class TBusJournal : public QObject {
    Q_OBJECT
public:
    TBusJournal(TBusService& Bus, TJournalTable& Table, QObject* Parent = nullptr);

signals:
    // A record was added or finished (Written), or could not be (the cause in Error).
    void Recorded(bool Written, const QString& Error);

private:
    bool Begin(const TBusWriteNote& Note);
    void End(const TBusWriteNote& Note, const TBusOutcome& Outcome);

    TBusService& FBus;
    TJournalTable& FTable;
    std::map<quint64, qint64> FOpen; // the record of each write out, by the write's number
};
