#pragma once

#include "BusRequest.h"

#include <functional>

class TBusService;
struct TBusWriteNote;
struct TInstrument;

// One instrument, by its port device and address: every command to it goes through here, so
// that it is asked its kind first, refused when built for another kind, checked against the
// write rules of its own words, and journalled before it goes out. Cheap to copy; the service
// outlives it.
class TInstrumentHandle {
public:
    TInstrumentHandle(TBusService& Bus, const QString& Device, quint8 Address);

    const QString& Device() const { return FDevice; }
    quint8 Address() const { return FAddress; }
    // Why the writes through this handle are made, for their journal records.
    void SetReason(const QString& Reason) { FReason = Reason; }
    const QString& Reason() const { return FReason; }
    // What is known of it; nullptr before the first contact.
    const TInstrument* Known() const;

    // Reads Kind's window; its words are kept in the instrument's record.
    void Read(int Kind, TBusPurpose Purpose, TBusDone Done, int TimeoutMs = kTimeoutMs) const;
    // Reads what every kind has, which tells only that the instrument answers: for one whose
    // kind no window told.
    void ReadCommon(TBusPurpose Purpose, TBusDone Done, int TimeoutMs = kTimeoutMs) const;
    void Write(int Kind, quint8 Register, quint16 Value, TBusPurpose Purpose, TBusDone Done,
               int TimeoutMs = kTimeoutMs) const;

    static constexpr int kTimeoutMs = 500;

private:
    void Checked(int Kind, TBusPurpose Purpose, TBusDone Done,
                 std::function<void(TBusDone)> Send) const;
    void Kept(int Kind, quint16 First, const TBusOutcome& Outcome) const;
    TBusWriteNote NoteOf(int Kind, quint8 Register, quint16 Value, TBusPurpose Purpose) const;

    TBusService* FBus;
    QString FDevice;
    quint8 FAddress;
    QString FReason;
};
