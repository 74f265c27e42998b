/*
 * Carries each command to one instrument through the bus service. Read and Write first pass
 * through Checked, which sends at once when the instrument is known to be of that kind; otherwise
 * it waits on the service's kind question and refuses an untold or different kind. Each request
 * goes to the device's port queue. Its outcome is first kept in the instrument's record by Kept,
 * which forgets the instrument on a timeout, and only then handed to the caller. Writes are judged
 * by the write rules against the instrument's words of that kind, and their note from NoteOf goes
 * to the journal hooks before and after the bytes go out.
 */
#include "InstrumentHandle.h"

#include "BusService.h"
#include "DevKinds.h"
#include "Instruments.h"
#include "KindProbe.h"
#include "ModbusErrors.h"
#include "PortQueue.h"
#include "ValueTexts.h"
#include "WriteRules.h"

namespace {

// A refusal carries no master code, so Accepted and Sent are false through Refusal alone.
TBusOutcome Refused(TBusRefusal Why, int InstrumentKind = -1) {
    TBusOutcome Outcome;
    Outcome.Refusal = Why;
    Outcome.InstrumentKind = InstrumentKind;
    return Outcome;
}

// The same code that a kind question without a master gives, so a device with no master fails
// alike on both paths.
TBusOutcome PortClosed() {
    TBusOutcome Outcome;
    Outcome.Code = ModbusError::PortClosed;
    return Outcome;
}

} // namespace

TInstrumentHandle::TInstrumentHandle(TBusService& Bus, const QString& Device, quint8 Address)
    : FBus(&Bus), FDevice(Device), FAddress(Address) {}

const TInstrument* TInstrumentHandle::Known() const {
    // Looked up on every call, so later steps see what earlier replies have stored.
    return FBus->Instruments().Find(FDevice, FAddress);
}

void TInstrumentHandle::Read(int Kind, TBusPurpose Purpose, TBusDone Done, int TimeoutMs) const {
    const TDevKind& Window = DevKind(Kind);
    // The handle may be a temporary: what runs later holds a copy.
    const TInstrumentHandle Self = *this;
    // The request is built inside Send, which runs either now or after the kind question, so
    // nothing is queued for a kind that is refused.
    Checked(Kind, Purpose, std::move(Done), [=](TBusDone Checked) {
        TBusRequest Request{{Self.FDevice, Self.FAddress, Kind},
                            Purpose,
                            kBusRead,
                            Window.FReadStart,
                            Window.FReadCount,
                            0,
                            TimeoutMs,
                            IsUrgent(Purpose)};
        // The queue is looked up at send time, after any kind question.
        TPortQueue* Port = Self.FBus->Queue(Self.FDevice);
        if (!Port)
            return Self.FBus->Deliver(std::move(Checked), PortClosed());
        // Kept runs before Checked, so the caller's handler already finds the reply in the
        // instrument's record.
        Port->Submit(Request, [Self, Kind, First = Window.FReadStart,
                               Checked = std::move(Checked)](const TBusOutcome& Outcome) {
            Self.Kept(Kind, First, Outcome);
            Checked(Outcome);
        });
    });
}

void TInstrumentHandle::ReadCommon(TBusPurpose Purpose, TBusDone Done, int TimeoutMs) const {
    TPortQueue* Port = FBus->Queue(FDevice);
    if (!Port)
        return FBus->Deliver(std::move(Done), PortClosed());
    // This read does not pass through Checked: the common window needs no kind, so it is sent even
    // while the kind is untold.
    TBusRequest Request = CommonRead(FDevice, FAddress, kCommonWindow, Purpose, IsUrgent(Purpose));
    Request.TimeoutMs = TimeoutMs;
    const TInstrumentHandle Self = *this;
    Port->Submit(Request, [Self, Done = std::move(Done)](const TBusOutcome& Outcome) {
        TBusOutcome Heard = Outcome;
        // The words are dropped only from what is kept, since the common window's words belong to
        // no kind; Kept then only updates LastReply, or forgets the instrument on a timeout, while
        // the caller still gets the data.
        Heard.Data.clear();
        Self.Kept(-1, kFirstRegister, Heard);
        Done(Outcome);
    });
}

// The rules judge the value against the instrument's own words read under the write's kind;
// the journal's record is made as the bytes are about to go out.
void TInstrumentHandle::Write(int Kind, quint8 Register, quint16 Value, TBusPurpose Purpose,
                              TBusDone Done, int TimeoutMs) const {
    const TInstrumentHandle Self = *this;
    Checked(Kind, Purpose, std::move(Done), [=](TBusDone Checked) {
        const TInstrument* Instrument = Self.Known();
        // Words read under another address or kind count as none, so the rules then get an empty
        // image.
        const TRegImage Image = Instrument && Instrument->Image.BelongsTo(Self.FAddress, Kind)
                                    ? Instrument->Image
                                    : TRegImage();
        // A value that breaks the rules is refused before any queue is made or note taken, so it
        // uses no write number.
        if (!IsWriteAccepted(Kind, Register, Value, Image))
            return Self.FBus->Deliver(std::move(Checked), Refused(TBusRefusal::RuleBroken));
        TPortQueue* Port = Self.FBus->Queue(Self.FDevice);
        if (!Port)
            return Self.FBus->Deliver(std::move(Checked), PortClosed());
        const TBusRequest Request{{Self.FDevice, Self.FAddress, Kind},
                                  Purpose,
                                  kBusWrite,
                                  Register,
                                  1,
                                  Value,
                                  TimeoutMs,
                                  IsUrgent(Purpose)};
        // The note is made at submit time, so Before is the word held now, not the word held when
        // the bytes leave.
        const TBusWriteNote Note = Self.NoteOf(Kind, Register, Value, Purpose);
        TBusService* Bus = Self.FBus;
        Port->Submit(
            Request,
            [Bus, Note, Self, Kind, Checked = std::move(Checked)](const TBusOutcome& Outcome) {
                // The reply's word may be a command code, not a value: the read-back shows it.
                TBusOutcome Heard = Outcome;
                Heard.Data.clear();
                // Keeping an outcome with no data still refreshes LastReply, or forgets the
                // instrument on a timeout.
                Self.Kept(Kind, Note.Register, Heard);
                // Outcomes carrying a refusal are not passed to JournalAfter.
                if (Outcome.Sent() && Bus->JournalAfter)
                    Bus->JournalAfter(Note, Outcome);
                Checked(Outcome);
            },
            [Bus, Note] { return !Bus->JournalBefore || Bus->JournalBefore(Note); });
    });
}

// The kind is asked at the first contact; a command built for another kind than the one the
// instrument said is never sent. An instrument whose windows told no kind takes the caller's.
void TInstrumentHandle::Checked(int Kind, TBusPurpose Purpose, TBusDone Done,
                                std::function<void(TBusDone)> Send) const {
    // Known to be of that kind: into the queue now, where whoever submitted it can still
    // withdraw it; its outcome comes later anyway.
    const TInstrument* Instrument = Known();
    // Only an asked instrument of exactly Kind takes this path. One that was asked but told no
    // kind goes through WithKind, which answers at once by the event loop, and is then sent with
    // the caller's kind.
    if (Instrument && Instrument->KindAsked && Instrument->Kind == Kind)
        return Send(std::move(Done));
    const TInstrumentHandle Self = *this;
    FBus->WithKind(FDevice, FAddress, Kind, IsUrgent(Purpose),
                   [Self, Kind, Done = std::move(Done),
                    Send = std::move(Send)](const TBusOutcome& Asked) mutable {
                       // The question's failure reaches Done with its master code kept and
                       // KindUntold set, so Sent is false.
                       if (!Asked.Accepted()) {
                           TBusOutcome Untold = Asked;
                           Untold.Refusal = TBusRefusal::KindUntold;
                           return Done(Untold);
                       }
                       const TInstrument* Instrument = Self.Known();
                       // Read after the question, which may have changed the record: asking with
                       // kind 2 where the instrument said 5 fails with kind 5, which the message
                       // then names.
                       if (Instrument && Instrument->Kind && *Instrument->Kind != Kind)
                           return Done(Refused(TBusRefusal::KindMismatch, *Instrument->Kind));
                       Send(std::move(Done));
                   });
}

// An accepted reply is the instrument's latest word; a silent one is met anew at the next
// contact.
void TInstrumentHandle::Kept(int Kind, quint16 First, const TBusOutcome& Outcome) const {
    TInstruments& Instruments = FBus->Instruments();
    // A timeout drops the whole record, so the next command asks the kind again.
    if (Outcome.Code == ModbusError::Timeout)
        return Instruments.Forget(FDevice, FAddress);
    if (!Outcome.Accepted())
        return;
    TInstrument& Instrument = Instruments.At(FDevice, FAddress);
    Instrument.LastReply = QDateTime::currentDateTimeUtc();
    // An accepted reply without words, such as a write or the common read, stops here after
    // LastReply.
    if (Outcome.Data.empty())
        return;
    // Words of another address or kind are discarded before the new ones go in, so one image never
    // mixes kinds.
    if (!Instrument.Image.BelongsTo(FAddress, Kind))
        Instrument.Image = TRegImage();
    Instrument.Image.SetOwner(FAddress, Kind);
    Instrument.Image.StoreReply(First, Outcome.Data.data(), qsizetype(Outcome.Data.size()));
    Instrument.Serial = SerialText(Kind, Instrument.Image);
    // The count is in registers: the byte count over two, so 20 bytes give 10.
    FBus->NoteRead({FDevice, FAddress, Kind}, First, quint16(Outcome.Data.size() / 2));
}

TBusWriteNote TInstrumentHandle::NoteOf(int Kind, quint8 Register, quint16 Value,
                                        TBusPurpose Purpose) const {
    // Every note takes the next write number, even if the queue later keeps the write off the
    // line.
    TBusWriteNote Note{FBus->NextWrite(),
                       {FDevice, FAddress, Kind},
                       Purpose,
                       Register,
                       Value,
                       std::nullopt,
                       {},
                       FReason};
    if (const TInstrument* Instrument = Known()) {
        // Before comes only from words of the write's own kind and otherwise stays empty, while
        // Serial is copied whatever kind it was read under.
        if (Instrument->Image.BelongsTo(FAddress, Kind))
            Note.Before = Instrument->Image[Register];
        Note.Serial = Instrument->Serial;
    }
    return Note;
}
