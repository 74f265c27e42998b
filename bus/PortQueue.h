#pragma once

#include "BusRequest.h"
#include "LineSweepPlan.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

class TMasterLoan;
class TModbusM;

// The one way to a port device in the process: its master, its connection and its line
// settings, and the requests waiting for it. One exchange at a time; urgent requests
// (operator commands, procedure steps) before the others; every request ends in exactly one
// outcome, delivered to whoever submitted it, within its time-out plus a bounded wait here.
// The port is open while there is work and closed once the queue has stood empty for the
// linger time, so that another program (or a serial server taking one client) can have it.
// While a front-end's lent master stands on the port, the exchanges go through it, whenever
// the front-end leaves it free.
class TPortQueue : public QObject {
    Q_OBJECT
public:
    TPortQueue(const QString& Device, std::unique_ptr<TModbusM> Master, TMasterLoan* Loan = nullptr,
               QObject* Parent = nullptr);
    ~TPortQueue() override;

    const QString& Device() const { return FDevice; }
    // Speed, parity and stop bits of this port alone, from its next exchange on; until set, those
    // the lent master's owner chose hold for the queue's own master too.
    void SetLine(const TLineSetting& Line);

    // A ticket for Cancel. Done runs once, never inside this call.
    quint64 Submit(const TBusRequest& Request, TBusDone Done, TBusStarting Starting = {});
    // A request still waiting ends as Cancelled; one on the line runs to its outcome.
    bool Cancel(quint64 Ticket);
    // Every request of Purpose still waiting ends as Cancelled.
    void CancelAll(TBusPurpose Purpose);
    // Nothing waits and nothing is on the line.
    bool Idle() const { return !FOut && FUrgent.empty() && FBackground.empty(); }

    // How long a request may wait for its turn, and how long the port stays open unused.
    void SetMaxWaitMs(int Ms) { FMaxWaitMs = Ms; }
    void SetLingerMs(int Ms) { FLinger.setInterval(Ms); }
    static constexpr int kMaxWaitMs = 10000;

    // Its own master, for observers of the line (frames sent and received); not for sending.
    TModbusM& Master() { return *FMaster; }
    // Looks at the waiting requests again: the lent master may be free.
    void Kick();
    // The outcome of the exchange out, from the master that carries it.
    void Ended(bool Accepted);
    // The device's cause when the port did not open.
    QString LastConnectError() const;

signals:
    // A request that reached the port ended (after Done ran).
    void Exchanged(const TBusRequest& Request, const TBusOutcome& Outcome);
    // The queue stands empty.
    void Drained();

private:
    struct TEntry {
        quint64 Ticket = 0;
        TBusRequest Request;
        TBusDone Done;
        TBusStarting Starting;
        QDeadlineTimer Deadline;
    };
    void RunNext();
    std::optional<TEntry> TakeNext();
    TModbusM* TakeMaster(const TBusRequest& Next);
    void ApplyLine();
    void Release();
    void CloseOwn();
    void HandOver();
    void Send(TEntry Entry);
    void LearnEchoFirst(TEntry Write);
    void Refuse(TEntry& Entry, TBusRefusal Why);
    void ExpireOverdue();
    void ArmExpiry();
    void CloseUnused();

    QString FDevice;
    std::unique_ptr<TModbusM> FMaster;
    TMasterLoan* FLoan;
    TModbusM* FOutMaster = nullptr; // of the exchange out: the queue's own or the lent one
    std::optional<TLineSetting> FLine;
    std::deque<TEntry> FUrgent;
    std::deque<TEntry> FBackground;
    std::optional<TEntry> FOut; // on the line
    bool FAcknowledged = false; // the request out was acknowledged; its answer is still to come
    bool FInQuery = false;
    quint64 FLastTicket = 0;
    int FMaxWaitMs = kMaxWaitMs;
    QTimer FKick;
    QTimer FLinger;
    QTimer FExpiry;
    QTimer FRetry; // the lent master is the front-end's for now
};
