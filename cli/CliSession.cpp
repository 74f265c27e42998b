/*
 * Drives one command's exchanges with instruments on one port and turns their outcomes into exit
 * statuses. OpenLine resolves the device for --com and sets the bus line. OpenJournal then opens
 * the records and attaches a journal to the bus. After that KindOf, Handle and Run carry each
 * request, and each Run spins a local event loop until its one outcome arrives. CodeOf and Fail
 * map refusals and Modbus errors to TCliExit values, print the cause and leave a short word in
 * FFailure. Stop and Wait share the stopping flag, so a signal ends a wait between exchanges but
 * not an exchange already out.
 */
#include "CliSession.h"

#include "BusJournal.h"
#include "CliStop.h"
#include "DevKinds.h"
#include "ErrText.h"
#include "JournalRecord.h"
#include "JournalTable.h"
#include "ModbusErrors.h"
#include "PortNames.h"
#include "PortQueue.h"
#include "RecordsDb.h"

#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

TCliSession::TCliSession(const TCliOptions& Options, QTextStream& Err)
    : FOptions(Options), FErr(Err) {}

// The bus goes before the journal it reports to.
TCliSession::~TCliSession() {
    // Unhooks this session from CliStop first, so a signal during teardown does not call Stop on a
    // destroyed object. FJournal is declared after FBus and so is destroyed before it; both
    // journal hooks of the bus are cleared here, before any member goes.
    CliStop::Forget(this);
    FBus.JournalBefore = nullptr;
    FBus.JournalAfter = nullptr;
}

int TCliSession::OpenLine() {
    FDevice = PortPath(FOptions.Com);
    if (FDevice.isEmpty())
        return Fail(kExitNoPort, QStringLiteral("%1 stands for no device; name one with --port "
                                                "%1=PATH.")
                                     .arg(PortName()));
    FBus.SetLine(FDevice, FOptions.Line);
    return kExitDone;
}

int TCliSession::OpenJournal() {
    FDb = std::make_unique<TRecordsDb>(TRecordsDb::DefaultPath());
    QString Error;
    if (!FDb->Open(&Error))
        return Fail(kExitFailed, QStringLiteral("the records cannot be opened: %1").arg(Error));
    FTable = std::make_unique<TJournalTable>(*FDb);
    FJournal = std::make_unique<TBusJournal>(FBus, *FTable);
    FJournal->SetAuthor(SessionAuthor(FOptions.Operator.trimmed()));
    // Only failures are kept: FJournalError holds the last failure's text, a success does not
    // clear it, and CodeOf quotes it when a write is refused as JournalFailed.
    QObject::connect(FJournal.get(), &TBusJournal::Recorded,
                     [this](bool Written, const QString& Error) {
                         if (!Written)
                             FJournalError = Error;
                     });
    return kExitDone;
}

QString TCliSession::PortName() const {
    return QStringLiteral("COM%1").arg(FOptions.Com);
}

QString TCliSession::Describe(quint8 Address, int Kind) const {
    const TInstrument* Instrument = Known(Address);
    const QString Serial = Instrument && !Instrument->Serial.isEmpty() ? Instrument->Serial
                                                                       : QStringLiteral("unknown");
    return QStringLiteral("%1 (%2), address %3, %4, serial %5")
        .arg(PortName(), FDevice)
        .arg(Address)
        .arg(ShownKindName(Kind), Serial);
}

TInstrumentHandle TCliSession::Handle(quint8 Address) {
    TInstrumentHandle Instrument(FBus, FDevice, Address);
    Instrument.SetReason(FOptions.Reason.trimmed());
    return Instrument;
}

TBusOutcome TCliSession::Run(const std::function<void(TBusDone)>& Command) {
    // Got may already be set before exec when Command calls Done at once, for example on a
    // refusal; the check then skips the loop, because a quit issued before exec would not end a
    // later exec. Stop never quits this loop, so an exchange already out waits for its outcome.
    std::optional<TBusOutcome> Got;
    QEventLoop Loop;
    Command([&Got, &Loop](const TBusOutcome& Outcome) {
        Got = Outcome;
        Loop.quit();
    });
    if (!Got)
        Loop.exec();
    return *Got;
}

// A command built for another kind than the instrument says is never sent; one whose windows
// told no kind takes --kind, and without it is not guessed at.
TBusOutcome TCliSession::AskKind(quint8 Address) {
    const int Guess = FOptions.Kind.value_or(kStartDevKind);
    return Run([&](TBusDone Done) { FBus.WithKind(FDevice, Address, Guess, true, Done); });
}

std::optional<int> TCliSession::KindOf(quint8 Address, int& Code) {
    const TBusOutcome Asked = AskKind(Address);
    // Three failures are checked in this order: the question fails, the stated kind differs from
    // --kind, or neither tells a kind. Example: the instrument says 3 and --kind gives 5, so a
    // KindMismatch outcome is built and CodeOf returns kExitRefused.
    if (!Asked.Accepted()) {
        Code = CodeOf(Asked, Address);
        return std::nullopt;
    }
    const TInstrument* Instrument = Known(Address);
    const std::optional<int> Said = Instrument ? Instrument->Kind : std::nullopt;
    if (Said && FOptions.Kind && *Said != *FOptions.Kind) {
        TBusOutcome Mismatch;
        Mismatch.Refusal = TBusRefusal::KindMismatch;
        Mismatch.InstrumentKind = *Said;
        Code = CodeOf(Mismatch, Address);
        return std::nullopt;
    }
    if (!Said && !FOptions.Kind) {
        FFailure = QStringLiteral("kind unknown");
        Code = Fail(kExitRefused, QStringLiteral("%1 address %2: its kind cannot be told from its "
                                                 "answers; give --kind.")
                                      .arg(PortName())
                                      .arg(Address));
        return std::nullopt;
    }
    Code = kExitDone;
    return Said ? *Said : *FOptions.Kind;
}

int TCliSession::CodeOf(const TBusOutcome& Outcome, quint8 Address) {
    const QString At = QStringLiteral("%1 address %2: ").arg(PortName()).arg(Address);
    // None and KindUntold are not refusals here; they fall through to the Modbus code check below.
    switch (Outcome.Refusal) {
    case TBusRefusal::None:
    case TBusRefusal::KindUntold:
        break;
    case TBusRefusal::KindMismatch:
        FFailure = QStringLiteral("kind mismatch");
        return Fail(kExitRefused,
                    At + QStringLiteral("it is %1, --kind says %2; nothing sent.")
                             .arg(ShownKindName(Outcome.InstrumentKind),
                                  ShownKindName(FOptions.Kind.value_or(kStartDevKind))));
    case TBusRefusal::RuleBroken:
        FFailure = QStringLiteral("rule broken");
        return Fail(kExitRefused,
                    At + QStringLiteral("the value breaks the write rules; nothing sent."));
    case TBusRefusal::JournalFailed:
        FFailure = QStringLiteral("not recorded");
        return Fail(kExitFailed, At + QStringLiteral("the write's journal record could not be "
                                                     "made; nothing sent: %1")
                                          .arg(FJournalError));
    case TBusRefusal::Cancelled:
    case TBusRefusal::Overdue:
        FFailure = QStringLiteral("not sent");
        return Fail(kExitFailed, At + QStringLiteral("the request was not sent."));
    }
    if (Outcome.Code == ModbusError::NoError)
        return kExitDone;
    // A closed port replaces the error text with "no port" and exits with kExitNoPort rather than
    // kExitFailed; the message gives the queue's last connect error, or the device path when there
    // is no queue.
    FFailure = ShownErrText(Outcome.Code).trimmed();
    if (Outcome.Code == ModbusError::PortClosed) {
        const TPortQueue* Queue = FBus.Queue(FDevice);
        FFailure = QStringLiteral("no port");
        return Fail(kExitNoPort, QStringLiteral("the port could not be opened: %1")
                                     .arg(Queue ? Queue->LastConnectError() : FDevice));
    }
    return Fail(kExitFailed, At + FFailure);
}

int TCliSession::Fail(int Code, const QString& What) {
    FErr << "orvik-cli: " << What << '\n';
    FErr.flush();
    return Code;
}

void TCliSession::CatchSignals() {
    CliStop::Catch(this, FErr);
}

void TCliSession::Stop() {
    // The flag is set before the wait loop is quit, so Wait returns false when its exec ends;
    // WhenStopped runs afterwards, once for each call.
    FStopping = true;
    if (FWaiting)
        FWaiting->quit();
    if (FWhenStopped)
        FWhenStopped();
}

bool TCliSession::Wait(int Ms) {
    // A stop that came before this call skips the wait. Example: Wait(500) returns true after 500
    // ms, or false sooner when Stop quits the loop through FWaiting.
    if (FStopping)
        return false;
    QEventLoop Loop;
    FWaiting = &Loop;
    QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
    Loop.exec();
    FWaiting = nullptr;
    return !FStopping;
}
