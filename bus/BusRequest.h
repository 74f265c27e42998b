#pragma once

#include "DataByte.h"

#include <QString>

#include <functional>

// Why a request is made. Operator commands and procedure steps go before polls on their port;
// a kind question or an echo probe goes with the command it serves.
enum class TBusPurpose { Operator, Procedure, Poll, LinePoll, KindQuestion, Probe };

// The instrument a request is built for: the port's device (path or URL), the address, and the
// kind whose registers it names (-1: what every kind has).
struct TBusTarget {
    QString Device;
    quint8 Address = 0;
    int Kind = -1;
};

constexpr quint8 kBusRead = 3;  // read holding registers
constexpr quint8 kBusWrite = 6; // write a single register

struct TBusRequest {
    TBusTarget Target;
    TBusPurpose Purpose = TBusPurpose::Operator;
    quint8 Function = kBusRead;
    quint16 Register = 1;
    quint16 Quantity = 1; // of a read
    quint16 Value = 0;    // of a write
    int TimeoutMs = 500;
    // Goes before the requests that are not; set from the purpose unless the caller knows better.
    bool Urgent = true;
};

// Why a request never reached the line.
enum class TBusRefusal {
    None,
    KindMismatch,  // the instrument said it is another kind than the request was built for
    KindUntold,    // its kind question failed: Code holds that failure
    RuleBroken,    // the value breaks the instrument's write rule
    JournalFailed, // the write's record could not be made
    Cancelled,     // withdrawn by whoever submitted it, or its port was closed down
    Overdue,       // waited in the queue past its bound
};

struct TBusOutcome {
    TBusRefusal Refusal = TBusRefusal::None;
    quint8 Code = 0;           // the master's error code, 0 accepted
    TDataByte Data;            // a read's words, as received
    bool Acknowledged = false; // the instrument said it needed more time first (exception 5)
    int InstrumentKind = -1;   // with KindMismatch: the kind the instrument said
    bool Accepted() const { return Refusal == TBusRefusal::None && Code == 0; }
    bool Sent() const { return Refusal == TBusRefusal::None; }
};

using TBusDone = std::function<void(const TBusOutcome&)>;
// Runs just before the request's bytes go to the port; false keeps them off the line.
using TBusStarting = std::function<bool()>;

bool IsUrgent(TBusPurpose Purpose);
// A read of Window registers from the first, which every kind has.
TBusRequest CommonRead(const QString& Device, quint8 Address, quint8 Window, TBusPurpose Purpose,
                       bool Urgent);
