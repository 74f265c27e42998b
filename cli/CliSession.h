#pragma once

#include "BusRequest.h"
#include "BusService.h"
#include "CliOptions.h"
#include "InstrumentHandle.h"
#include "Instruments.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QEventLoop;
class QTextStream;
class TBusJournal;
class TJournalTable;
class TRecordsDb;

// Exit status of orvik-cli.
enum TCliExit : int {
    kExitDone = 0,
    kExitFailed = 1,  // the instrument failed or refused, or nothing could be recorded
    kExitUsage = 2,   // the command line, or a question that cannot be asked
    kExitRefused = 3, // the rules kept the command off the line
    kExitNoPort = 4,  // the port did not open
};

// One run of a command on the line of --com: the bus service of the process over that port,
// the journal of its writes in the window's records, and waiting in the event loop for each
// outcome, so that the commands read as steps.
class TCliSession {
public:
    TCliSession(const TCliOptions& Options, QTextStream& Err);
    ~TCliSession();

    // The device COMn stands for, with the line's settings; kExitNoPort when none.
    int OpenLine();
    // Journals every write through the bus; kExitFailed when the records cannot be opened.
    int OpenJournal();

    const QString& Device() const { return FDevice; }
    TBusService& Bus() { return FBus; }
    // The records, once OpenJournal has opened them.
    TRecordsDb* Records() { return FDb.get(); }
    QString PortName() const;
    // Its writes carry --reason into their journal records.
    TInstrumentHandle Handle(quint8 Address);
    const TInstrument* Known(quint8 Address) const { return FInstruments.Find(FDevice, Address); }
    // "COM1 (/dev/ttyUSB0), address 5, ОРВИК-X-22, serial 1234"
    QString Describe(quint8 Address, int Kind) const;

    // Runs Command and waits for its one outcome.
    TBusOutcome Run(const std::function<void(TBusDone)>& Command);
    // Asks the instrument at Address its kind, unless it was asked since it last answered.
    TBusOutcome AskKind(quint8 Address);
    // The kind of the instrument at Address as it answers, checked against --kind; nothing with
    // the exit status in Code and the cause on standard error.
    std::optional<int> KindOf(quint8 Address, int& Code);
    // The exit status of Outcome for the instrument at Address; a failure is told on standard
    // error.
    int CodeOf(const TBusOutcome& Outcome, quint8 Address);
    // The last failure in a few words, for a result's row.
    const QString& Failure() const { return FFailure; }
    QTextStream& Err() { return FErr; }
    // Prints "orvik-cli: WHAT" on standard error and gives Code.
    int Fail(int Code, const QString& What);

    // From now on SIGINT, SIGTERM and SIGHUP end the run once the exchange out has its outcome
    // (and its record): CliStop.
    void CatchSignals();
    void Stop();
    bool Stopping() const { return FStopping; }
    // Then runs at the stop, for a command that waits on more than one exchange; nullptr: none.
    void WhenStopped(std::function<void()> Then) { FWhenStopped = std::move(Then); }
    // Waits Ms in the event loop; false when stopped meanwhile.
    bool Wait(int Ms);

    const TCliOptions& Options() const { return FOptions; }

private:
    const TCliOptions& FOptions;
    QTextStream& FErr;
    TInstruments FInstruments;
    TBusService FBus{FInstruments};
    std::unique_ptr<TRecordsDb> FDb;
    std::unique_ptr<TJournalTable> FTable;
    std::unique_ptr<TBusJournal> FJournal;
    QString FJournalError;
    QString FFailure;
    QString FDevice;
    bool FStopping = false;
    QEventLoop* FWaiting = nullptr;
    std::function<void()> FWhenStopped;
};
