#include "MForm.h"

#include "BusService.h"
#include "ChangeReason.h"
#include "CommandRegisters.h"
#include "DevKinds.h"
#include "DlgForm.h"
#include "EntryRules.h"
#include "Guarded.h"
#include "InstrumentHandle.h"
#include "OutcomeWords.h"
#include "Requests.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "Tag.h"
#include "WrittenValue.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Runs Handler when the keyboard focus enters the watched control: by a click or by keyboard
// navigation, not when its window is merely activated again or a popup closes.
class TFocusEnter : public QObject {
public:
    TFocusEnter(QWidget* Control, std::function<void()> Handler)
        : QObject(Control), FHandler(std::move(Handler)) {
        Control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::FocusIn) {
            const Qt::FocusReason Reason = static_cast<QFocusEvent*>(Event)->reason();
            if (Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason)
                RunGuarded(FHandler);
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FHandler;
};

} // namespace

std::unique_ptr<TDlgForm> TMForm::CreateDlgForm() {
    auto Dlg = std::make_unique<TDlgForm>(
        this,
        [this](const TEntryTo& To, quint8 Register, qint32 Value) {
            return WriteEntry(To, Register, Value);
        },
        [this](const TEntryTo& To, int Register) { return DescribeEntry(To, Register); });
    DlgForm = Dlg.get();
    return Dlg;
}

// To the instrument the dialog was opened for: where the window still stands on it, as any of
// the window's writes; elsewhere through the bus, on its own port. A typed value is never one of
// the commands that its register also takes.
int TMForm::WriteEntry(const TEntryTo& To, quint8 Register, qint32 Value) {
    if (!IsEntryAccepted(To.Kind, Register, Value, ImageOf(To.Device, To.Address, To.Kind)))
        return rrRejected;
    const QString Instrument = DescribeEntry(To, Register).Instrument;
    const QString Typed = DlgForm->MEdit->text();
    if (Register == GasRegister(To.Kind) && !Confirmed(TCommand::Calibrate, Typed, Instrument))
        return rrDeclined;
    if (IsLoopFaultCurrent(To.Kind, Register, Value) &&
        !Confirmed(TCommand::LoopFault, Typed, Instrument))
        return rrDeclined;
    const int Row = RowOfRegister(To.Kind, Register);
    if ((Row == kThreshold1Row || Row == kThreshold2Row) && IsReasonRequired() &&
        !Confirmed(TCommand::Threshold, Typed, Instrument))
        return rrDeclined;
    if (To.Address == 0 ||
        (To.Device == ChosenDevice() && To.Address == TargetAddress(0) && To.Kind == FDevKind))
        return WriteRegister(To.Address, Register, Value);
    WriteThroughBus(To, Register, quint16(Value));
    return rrSent;
}

// The outcome names the instrument, as the window stands on another; the read that follows
// gives the journal its read-back and the dialog the instrument's new words.
void TMForm::WriteThroughBus(const TEntryTo& To, quint8 Register, quint16 Word) {
    TInstrumentHandle Instrument(*Bus, To.Device, To.Address);
    Instrument.SetReason(TakeReason());
    const QString Name = QStringLiteral("%1 №%2").arg(PortNameOf(To.Device)).arg(To.Address);
    // The window's children go before its bus, whose end delivers this outcome: the status bar
    // tells that the window is going.
    const QPointer<TStatusBar> Alive(StBar);
    Instrument.Write(To.Kind, Register, Word, TBusPurpose::Operator,
                     [this, Alive, Instrument, To, Register, Name](const TBusOutcome& Outcome) {
                         if (!Alive)
                             return;
                         StBar->SetPanelText(3, Name + QStringLiteral(": ") +
                                                    (Outcome.Accepted()
                                                         ? ShownOutcomeWords(Register, 0)
                                                         : ShownFailure(Outcome)));
                         if (Outcome.Accepted())
                             Instrument.Read(To.Kind, TBusPurpose::Operator, [](auto&) {});
                     });
}

// The instrument as it was when the dialog opened, and the range its own words allow.
TEntryTarget TMForm::DescribeEntry(const TEntryTo& To, int Register) const {
    const TInstrument* Instrument = Instruments.Find(To.Device, To.Address);
    const QString Address = To.Address != 0 ? QString::number(To.Address) : QStringLiteral("?");
    return {
        InstrumentText(To.Device, Address, To.Kind, Instrument ? Instrument->Serial : QString()),
        EntryRangeText(To.Kind, quint8(Register), ImageOf(To.Device, To.Address, To.Kind))};
}

void TMForm::SetupCommands() {
    connect(SBtWrLimit1, &QToolButton::clicked, this,
            Guarded([this] { SBtWrLimit1Click(SBtWrLimit1); }));
    connect(SBtWrLimit2, &QToolButton::clicked, this,
            Guarded([this] { SBtWrLimit2Click(SBtWrLimit2); }));
    connect(SBtWrMagnet, &QToolButton::clicked, this,
            Guarded([this] { SBtWrMagnetClick(SBtWrMagnet); }));
    connect(SBtWrCurrent, &QToolButton::clicked, this,
            Guarded([this] { SBtWrCurrentClick(SBtWrCurrent); }));
    connect(BtCalb, &QPushButton::clicked, this, Guarded([this] { BtCalbClick(BtCalb); }));
    connect(BtZero, &QPushButton::clicked, this, Guarded([this] { BtZeroClick(BtZero); }));
    connect(BtInit, &QPushButton::clicked, this, Guarded([this] { BtInitClick(BtInit); }));
    connect(SBtGo, &QToolButton::clicked, this, Guarded([this] { SBtGoClick(SBtGo); }));
    // toggled, not clicked: a tick changed from code must run the handler too.
    connect(BoxFix, &QCheckBox::toggled, this, Guarded([this] { BoxFixClick(BoxFix); }));
    new TFocusEnter(Box4, [this] { Box4Enter(Box4); });
    new TFocusEnter(Box20, [this] { Box20Enter(Box20); });
}

bool TMForm::OutputFixed() const {
    return IsOutputFixed(ImageOf(0));
}

// Zero, reset and calibration move the reading, and with it the output current; they wait
// for a reply and a free output on the kinds that have one.
bool TMForm::CalibrationAllowed() const {
    return !HasOutputFixedBit(FDevKind) || (ReplyReceived() && !OutputFixed());
}

// The table's value is offered only while it is the addressed instrument's.
void TMForm::OpenValueDialog(int Row, const QObject* Button) {
    DlgForm->ShowFor(Grid->Cells(0, Row), ReplyReceived() ? ShownText(0, Row) : QString(),
                     Tag(Button), {ChosenDevice(), TargetAddress(0), FDevKind});
}

void TMForm::SBtWrLimit1Click(QObject* Sender) {
    OpenValueDialog(kThreshold1Row, Sender);
}

void TMForm::SBtWrLimit2Click(QObject* Sender) {
    if (ReplyReceived())
        OpenValueDialog(kThreshold2Row, Sender);
}

void TMForm::SBtWrMagnetClick(QObject* Sender) {
    if (ReplyReceived())
        OpenValueDialog(kMagnetRow, Sender);
}

void TMForm::SBtWrCurrentClick(QObject* Sender) {
    if (ReplyReceived())
        OpenValueDialog(kCurrentRow, Sender);
}

void TMForm::BtCalbClick(QObject* Sender) {
    if (CalibrationAllowed())
        OpenValueDialog(kGasRow, Sender);
}

void TMForm::WriteGasCommand(quint16 Code) {
    const auto Command = [this, Code] { WriteGasCommand(Code); };
    if (CalibrationAllowed() && !HoldWhileBusy(Command) && !WithKnownKind(0, Command))
        WriteRegister(0, GasRegister(FDevKind), Code);
}

void TMForm::BtZeroClick(QObject*) {
    if (CalibrationAllowed() && Confirmed(TCommand::Zero))
        WriteGasCommand(kZeroCode);
}

void TMForm::BtInitClick(QObject*) {
    if (CalibrationAllowed() && Confirmed(TCommand::Reset))
        WriteGasCommand(kResetCode);
}

void TMForm::SBtGoClick(QObject*) {
    if (Confirmed(TCommand::Service))
        SendServiceSwitch();
}

void TMForm::SendServiceSwitch() {
    const auto Command = [this] { SendServiceSwitch(); };
    if (!HoldWhileBusy(Command) && !WithKnownKind(0, Command))
        WriteRegister(0, kServiceRegister, kServiceCode);
}

// Runs after every change of the tick; the put-backs below run it once more, nested.
void TMForm::BoxFixClick(QObject*) {
    if (!ReplyReceived()) {
        BoxFix->setChecked(false);
        return;
    }
    const quint16 Status = ImageOf(0)[kStatusRegister];
    if (BoxFix->isChecked() && !OutputFixed()) {
        if (WriteRegister(0, kStatusRegister, Status | kOutputFixedBit) != rrSent)
            BoxFix->setChecked(false);
    } else if (!BoxFix->isChecked() && OutputFixed()) {
        if (WriteRegister(0, kStatusRegister, quint16(Status & ~kOutputFixedBit)) != rrSent)
            BoxFix->setChecked(true);
    }
    const bool Ticked = BoxFix->isChecked();
    Box4->setEnabled(Ticked);
    Box20->setEnabled(Ticked);
    if (!Ticked)
        Box4->setChecked(true);
}

// The output is driven while fixed; a choice made during an exchange waits for its end.
void TMForm::Box4Enter(QObject* Sender) {
    if (BoxFix->isChecked() && OutputFixed() &&
        !HoldWhileBusy([this, Sender] { Box4Enter(Sender); }))
        WriteRegister(0, kCurrentSetRegister, 0);
}

void TMForm::Box20Enter(QObject* Sender) {
    if (BoxFix->isChecked() && OutputFixed() &&
        !HoldWhileBusy([this, Sender] { Box20Enter(Sender); }))
        WriteRegister(0, kCurrentSetRegister, ImageOf(0)[kRangeRegister]);
}
