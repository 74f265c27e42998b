#include "CalibrationProcedure.h"

#include "CommandRegisters.h"
#include "DevKinds.h"
#include "EntryRules.h"
#include "GasReading.h"
#include "JournalRecord.h"
#include "MForm.h"
#include "ModbusErrors.h"
#include "Modbusm.h"
#include "Requests.h"
#include "RowLabels.h"
#include "SlaveAddress.h"
#include "ValueTexts.h"

#include <QComboBox>
#include <QToolButton>

#include <cmath>

namespace {

constexpr double kUnitsPerPercent = 100; // the gas register counts hundredths of %об

QString Number(double Value, int Decimals) {
    return QLocale().toString(Value, 'f', Decimals);
}

} // namespace

TCalibrationProcedure::TCalibrationProcedure(TMForm* Form, quint8 Address,
                                             const TCalibrationSetup& Setup, QObject* Parent)
    : QObject(Parent), FForm(Form), FDevice(Form->PortDevice()), FAddress(Address),
      FKind(Form->FDevKind), FSetup(Setup) {
    FTimer.setInterval(Setup.PollMs);
    connect(&FTimer, &QTimer::timeout, this, &TCalibrationProcedure::Tick);
    connect(Form, &TMForm::ReadShown, this, &TCalibrationProcedure::ReadShown);
    connect(Form, &TMForm::ExchangeEnded, this, &TCalibrationProcedure::ExchangeEnded);
    FStep = Setup.Mode == TCalibrationMode::Calibration ? TStep::Zero : TStep::Span;
    FRecord.Port = Form->CBPortNum->currentText();
    FRecord.PortPath = FDevice;
    FRecord.Address = QString::number(FAddress);
    FRecord.Kind = DevKind(FKind).Item.toString();
}

QString TCalibrationProcedure::Refusal(const TCalibrationSetup& Setup, int Kind, const QDate& Today,
                                       const TRegImage* Image) {
    if (!IsCylinderValid(Setup.Expiry, Today))
        return tr("Срок годности баллона истёк: %1").arg(Setup.Expiry.toString(Qt::ISODate));
    if (const QString Gas = Image ? GasRefusal(Setup, Kind, *Image) : QString(); !Gas.isEmpty())
        return Gas;
    if (Setup.Gas <= 0)
        return tr("Не указана концентрация ПГС");
    return {};
}

// The calibration's concentration must be one the instrument itself would take.
QString TCalibrationProcedure::GasRefusal(const TCalibrationSetup& Setup, int Kind,
                                          const TRegImage& Image) {
    if (Setup.Mode == TCalibrationMode::Calibration &&
        !IsEntryAccepted(Kind, quint8(::GasRegister(Kind)), Setup.Gas, Image))
        return tr("Концентрация ПГС недопустима для градуировки");
    return {};
}

void TCalibrationProcedure::Start() {
    if (const QString Why = KindRefusal(); !Why.isEmpty())
        return Refuse(Why);
    FRecord.Time = LocalTimeText(QDateTime::currentDateTime());
    FTimer.start();
    const TInstrument* Instrument = FForm->Instruments.Find(FDevice, FAddress);
    if (Instrument && !Instrument->Serial.isEmpty() &&
        FForm->ImageOf(FAddress).BelongsTo(FAddress, FKind))
        Begin();
    else
        Enter(TPhase::Identifying);
}

// A procedure built for one kind writes that kind's words: an instrument the window has
// identified as another kind is not touched.
QString TCalibrationProcedure::KindRefusal() const {
    const TInstrument* Instrument = FForm->Instruments.Find(FDevice, FAddress);
    if (!Instrument || !Instrument->Kind || *Instrument->Kind == FKind)
        return {};
    return tr("По адресу %1 — %2, а выбран %3: ничего не записано.")
        .arg(FAddress)
        .arg(ShownKindName(*Instrument->Kind), ShownKindName(FKind));
}

void TCalibrationProcedure::Refuse(const QString& Why) {
    FTimer.stop();
    FPhase = TPhase::Done;
    emit Refused(Why);
}

// The instrument as the window knows it from its last read.
void TCalibrationProcedure::Begin() {
    const TRegImage& Image = FForm->ImageOf(FAddress);
    QString Why = KindRefusal();
    if (Why.isEmpty())
        Why = GasRefusal(FSetup, FKind, Image);
    if (!Why.isEmpty())
        return Refuse(Why);
    FRange = Image[kRangeRegister];
    if (FSetup.Rule.Band == 0)
        FSetup.Rule.Band = DefaultStabilityBand(FRange);
    TCalibrationRecord& R = FRecord;
    const TInstrument* Instrument = FForm->Instruments.Find(FDevice, FAddress);
    R.Serial = Instrument ? Instrument->Serial : QString();
    const TValueTexts Texts = ValueTexts(FKind, Image);
    QStringList Thresholds;
    for (int Row = 0; Row < kRowCount; ++Row) {
        const QStringView Label = RowLabels[std::size_t(FKind)][std::size_t(Row)];
        const QString Text = Texts[std::size_t(Row)].value_or(QString());
        if (Label.contains(QStringLiteral("Верс")))
            R.Version = Text;
        else if (Label.contains(QStringLiteral("Порог")))
            Thresholds << Text;
    }
    R.Thresholds = Thresholds.join(QStringLiteral("; "));
    R.Engineer = FSetup.Engineer;
    R.Site = FSetup.Site;
    R.Tag = FSetup.Tag;
    R.Mode = CalibrationModeText(FSetup.Mode);
    R.Gas = Figure(FSetup.Gas);
    R.Cylinder = FSetup.Cylinder;
    R.Balance = FSetup.Balance;
    R.Expiry = FSetup.Expiry.toString(Qt::ISODate);
    R.Accuracy = FSetup.Accuracy;
    R.Inhibited = FixesOutput() ? QStringLiteral("да") : QStringLiteral("нет");
    R.Band = Figure(FSetup.Rule.Band);
    R.Window = QString::number(FSetup.Rule.WindowSeconds);
    R.Limit = QString::number(FSetup.Rule.LimitSeconds);
    R.Tolerance = Number(FSetup.Tolerance, 1);
    R.LoopTolerance = Number(FSetup.LoopTolerance, 2);
    if (FixesOutput()) {
        FStatusFound = Image[kStatusRegister];
        FWrites.push_back({kStatusRegister, quint16(*FStatusFound | kOutputFixedBit), TWord::Fix});
        FAfterWrites = [this] { Enter(TPhase::WaitGas); };
        Enter(TPhase::Writing);
    } else {
        Enter(TPhase::WaitGas);
    }
}

void TCalibrationProcedure::Next() {
    if (FPhase == TPhase::WaitGas && FStep == TStep::Zero) {
        Watch([this](qint32 Value) { ZeroStable(Value); });
    } else if (FPhase == TPhase::WaitGas) {
        Watch([this](qint32 Value) { SpanStable(Value); }, FSetup.Gas);
    } else if (FPhase == TPhase::Confirm && FOnConfirm) {
        std::exchange(FOnConfirm, nullptr)();
    } else if (FPhase == TPhase::LoopShown) {
        LoopShown();
    }
}

void TCalibrationProcedure::Back() {
    if (FPhase != TPhase::Confirm)
        return;
    FOnConfirm = nullptr;
    Enter(TPhase::WaitGas);
}

void TCalibrationProcedure::Abort() {
    static const QStringList kSteps{QStringLiteral("Ноль"), QStringLiteral("ПГС"),
                                    QStringLiteral("4 мА"), QStringLiteral("20 мА")};
    if (FPhase == TPhase::Done)
        return;
    if (!FEnding)
        Finish(TVerdict::Aborted,
               QStringLiteral("прервано на шаге «%1»").arg(kSteps.value(int(FStep))));
    else if (!OnInstrument() && FSent == TSent::None)
        LeaveOutput();
}

bool TCalibrationProcedure::CanWithdraw() const {
    return !FCommanded && !FEnding && FPhase != TPhase::Writing && FPhase != TPhase::Done;
}

void TCalibrationProcedure::Withdraw() {
    if (CanWithdraw())
        Release([this] { emit Withdrawn(); });
}

QString TCalibrationProcedure::ConfirmationText() const {
    const QString Command =
        FStep == TStep::Zero ? tr("«Уст. 0»") : tr("градуировки на %1 %об").arg(FRecord.Gas);
    return tr("Отправить команду %1 прибору %2 № %3 (адрес %4)?")
        .arg(Command, FRecord.Kind, FRecord.Serial, FRecord.Address);
}

bool TCalibrationProcedure::OnInstrument() const {
    return FForm->PortDevice() == FDevice && FForm->FDevKind == FKind &&
           ParseSlaveAddress(FForm->CBAddr->currentText()) == FAddress;
}

// One request at a time, when the window has none outstanding and stands on the instrument:
// a read-back first, then the queued writes, then the readings of a watched step.
void TCalibrationProcedure::Tick() {
    if (!FForm->Settled() || FForm->MB->FBusy)
        return;
    // The window is idle, yet a write of ours had no outcome: it never went out.
    if (FSent == TSent::Out) {
        FSent = TSent::None;
        return WriteFailed(QStringLiteral("запись не отправлена"));
    }
    // Likewise an acknowledged write or a read-back whose outcome was lost: read again.
    if (FSent == TSent::Acknowledged || FSent == TSent::ReadBackOut)
        FSent = TSent::ReadBack;
    NoteAway(!OnInstrument());
    if (FAway)
        return;
    const TDevKind& Kind = DevKind(FKind);
    if (FSent == TSent::ReadBack) {
        if (FForm->ReadRegisters(FAddress, Kind.FReadStart, Kind.FReadCount) == rrSent)
            FSent = TSent::ReadBackOut;
    } else if (!FWrites.empty()) {
        SendWrite();
    } else if (FPhase == TPhase::Watching) {
        FForm->ReadRegisters(FAddress, Kind.FReadStart, Kind.FReadCount);
    } else if (FPhase == TPhase::Identifying) {
        Identify();
    }
}

// The window turned to another port, address or kind, or back. The readings of a step are
// watched afresh once it is back: the gap says nothing of their stability.
void TCalibrationProcedure::NoteAway(bool Away) {
    if (Away == FAway)
        return;
    FAway = Away;
    if (!Away && FPhase == TPhase::Watching)
        RestartWatch();
    emit Changed();
}

// An instrument whose kind the window has not asked yet is read as "Читать" reads it, which
// asks first; one of another kind is refused.
void TCalibrationProcedure::Identify() {
    if (const QString Why = KindRefusal(); !Why.isEmpty())
        return Refuse(Why);
    const TInstrument* Instrument = FForm->Instruments.Find(FDevice, FAddress);
    const TDevKind& Kind = DevKind(FKind);
    if (Instrument && Instrument->KindAsked)
        FForm->ReadRegisters(FAddress, Kind.FReadStart, Kind.FReadCount);
    else
        FForm->SBtReadClick(FForm->SBtRead);
}

void TCalibrationProcedure::SendWrite() {
    FSent = TSent::Out;
    if (FForm->WriteRegister(FAddress, FWrites.front().Register, FWrites.front().Value) != rrSent &&
        FSent == TSent::Out) {
        FSent = TSent::None;
        WriteFailed(QStringLiteral("запись не отправлена"));
    }
}

void TCalibrationProcedure::ReadShown(quint8 Address) {
    if (Address != FAddress || !OnInstrument())
        return;
    if (FSent == TSent::ReadBackOut) {
        FSent = TSent::None;
        if (ReadBackShows(FWrites.front()))
            Written();
        else
            WriteFailed(QStringLiteral("прибор не подтвердил запись"));
        return;
    }
    if (FPhase == TPhase::Identifying)
        return Begin();
    if (FPhase != TPhase::Watching)
        return;
    const std::optional<double> Gas = GasReading(FKind, FForm->ImageOf(Address));
    if (!Gas)
        return;
    const double Seconds = FElapsed.elapsed() / 1000.0;
    FWatch->Add(Seconds, qint32(std::lround(*Gas * kUnitsPerPercent)));
    const TStabilityWatch::TState State = FWatch->State();
    emit Reading(FWatch->Last(), State, Seconds);
    if (State == TStabilityWatch::TState::Stable)
        Stable(FWatch->Last());
    else if (State == TStabilityWatch::TState::TimedOut && FWatch->Steady())
        SpanMissed(FWatch->Last());
    else if (State == TStabilityWatch::TState::TimedOut)
        Finish(TVerdict::Failed,
               QStringLiteral("показание не установилось за %1 с").arg(FSetup.Rule.LimitSeconds));
}

// Exception 5 says the instrument carries the write out: its final answer confirms it; a
// failure after it only leaves the question open, which a read of the instrument settles.
void TCalibrationProcedure::ExchangeEnded(quint8 Function, quint16, quint8 Code) {
    if (Function == kReadFunction && FSent == TSent::ReadBackOut && Code != ModbusError::NoError) {
        constexpr int kReadBackTries = 3;
        FSent = TSent::ReadBack;
        if (++FReadBackFailures >= kReadBackTries) {
            FSent = TSent::None;
            WriteFailed(QStringLiteral("запись не подтверждена: прибор не ответил"));
        }
        return;
    }
    if (Function != kWriteFunction || (FSent != TSent::Out && FSent != TSent::Acknowledged))
        return;
    if (Code == ModbusError::Acknowledge) {
        FSent = TSent::Acknowledged;
        return;
    }
    const bool Acknowledged = FSent == TSent::Acknowledged;
    FSent = TSent::None;
    if (Code == ModbusError::NoError)
        Written();
    else if (Acknowledged)
        FSent = TSent::ReadBack;
    else
        WriteFailed(QStringLiteral("прибор не принял запись"));
}

// What the words read after an acknowledged write show of it: the status word's output-fixed
// bit, and the current a driven output reports where the kind reads it. A command to the gas
// register shows only in the readings the procedure watches next.
bool TCalibrationProcedure::ReadBackShows(const TWrite& Write) const {
    const TRegImage& Image = FForm->ImageOf(FAddress);
    switch (Write.What) {
    case TWord::Fix:
    case TWord::PutBack:
        return IsOutputFixed(Image) == bool(Write.Value & kOutputFixedBit);
    case TWord::Drive: {
        const TDevKind& Kind = DevKind(FKind);
        if (Kind.FReadStart + Kind.FReadCount <= kCurrentRegister)
            return true;
        const int Driven = Write.Value == 0 ? kCurrent4mA : kCurrent20mA;
        return std::abs(int(Image[kCurrentRegister]) - Driven) <=
               std::lround(FSetup.LoopTolerance * 100);
    }
    case TWord::Command:
        return true;
    }
    return false;
}

void TCalibrationProcedure::Written() {
    FReadBackFailures = 0;
    FWrites.pop_front();
    if (FWrites.empty() && FAfterWrites)
        std::exchange(FAfterWrites, nullptr)();
}

// A write refused or not confirmed ends the procedure, the output put back. Once it is ending,
// a command still out when it ended is passed over for the put-back, and a put-back that fails
// is noted in the record.
void TCalibrationProcedure::WriteFailed(const QString& Why) {
    FReadBackFailures = 0;
    if (!FEnding) {
        FWrites.clear();
        FAfterWrites = nullptr;
        Finish(TVerdict::Failed, Why);
        return;
    }
    const bool PutBack = !FWrites.empty() && FWrites.front().What == TWord::PutBack;
    if (!FWrites.empty())
        FWrites.pop_front();
    if (!PutBack)
        return;
    FRecord.Reason += QStringLiteral("; токовый выход не возвращён: %1").arg(Why);
    if (FAfterWrites)
        std::exchange(FAfterWrites, nullptr)();
}

void TCalibrationProcedure::Watch(std::function<void(qint32)> OnStable,
                                  std::optional<qint32> Target) {
    FOnStable = std::move(OnStable);
    FTarget = Target;
    RestartWatch();
    Enter(TPhase::Watching);
}

void TCalibrationProcedure::RestartWatch() {
    FWatch = std::make_unique<TStabilityWatch>(FSetup.Rule);
    if (FTarget)
        FWatch->SetTarget(*FTarget, FSetup.Tolerance);
    FElapsed.start();
}

void TCalibrationProcedure::Stable(qint32 Value) {
    std::exchange(FOnStable, nullptr)(Value);
}

// The command goes out with the output free, as the window's own buttons require, and the
// output is fixed again at once.
void TCalibrationProcedure::Write(quint16 Value, std::function<void()> Then) {
    FCommanded = true;
    if (FStatusFound)
        FWrites.push_back({kStatusRegister, quint16(*FStatusFound & ~kOutputFixedBit), TWord::Fix});
    FWrites.push_back({GasRegister(), Value, TWord::Command});
    if (FStatusFound)
        FWrites.push_back({kStatusRegister, quint16(*FStatusFound | kOutputFixedBit), TWord::Fix});
    FAfterWrites = std::move(Then);
    Enter(TPhase::Writing);
}

void TCalibrationProcedure::ZeroStable(qint32 Value) {
    FRecord.ZeroFound = Figure(Value);
    FOnConfirm = [this] {
        Write(kZeroCode, [this] {
            Watch([this](qint32 Left) {
                FRecord.ZeroLeft = Figure(Left);
                FStep = TStep::Span;
                Enter(TPhase::WaitGas);
            });
        });
    };
    Enter(TPhase::Confirm);
}

void TCalibrationProcedure::SpanStable(qint32 Value) {
    FRecord.SpanFound = Figure(Value);
    FRecord.T90 = Number(FWatch->T90(), 1);
    if (FSetup.Mode == TCalibrationMode::Bump) {
        Judge(IsBumpPassed(Value, FSetup.Gas, FSetup.Tolerance),
              QStringLiteral("показание вне допуска; нужна градуировка"));
        return;
    }
    FOnConfirm = [this] {
        Write(quint16(FSetup.Gas), [this] {
            Watch([this](qint32 Left) {
                FRecord.SpanLeft = Figure(Left);
                Judge(IsBumpPassed(Left, FSetup.Gas, FSetup.Tolerance),
                      QStringLiteral("показание после градуировки вне допуска"));
            });
        });
    };
    Enter(TPhase::Confirm);
}

// The reading stayed steady away from the applied gas until the limit: the span is not taken.
void TCalibrationProcedure::SpanMissed(qint32 Value) {
    FOnStable = nullptr;
    FRecord.SpanFound = Figure(Value);
    FRecord.T90 = Number(FWatch->T90(), 1);
    Judge(false, FSetup.Mode == TCalibrationMode::Bump
                     ? QStringLiteral("показание вне допуска; нужна градуировка")
                     : QStringLiteral("показание на ПГС вне допуска; градуировка не выполнена"));
}

// With the output fixed the loop check follows, but for a failed bump test: its verdict
// stands whatever the loop shows.
void TCalibrationProcedure::Judge(bool Passed, const QString& Reason) {
    FPassed = Passed;
    FReason = Passed ? QString() : Reason;
    if (FStatusFound && (Passed || FSetup.Mode != TCalibrationMode::Bump))
        CheckLoop(TStep::Loop4, 0);
    else
        Finish(Passed ? TVerdict::Passed : TVerdict::Failed, FReason);
}

void TCalibrationProcedure::CheckLoop(TStep Step, quint16 Drive) {
    FCommanded = true;
    FStep = Step;
    FWrites.push_back({kCurrentSetRegister, Drive, TWord::Drive});
    FAfterWrites = [this] { Enter(TPhase::LoopShown); };
    Enter(TPhase::Writing);
}

void TCalibrationProcedure::LoopShown() {
    constexpr double kLowMa = 4;
    constexpr double kHighMa = 20;
    const bool Low = FStep == TStep::Loop4;
    const double Driven = Low ? kLowMa : kHighMa;
    (Low ? FRecord.Loop4 : FRecord.Loop20) = Number(FMeter, 2);
    if (!IsLoopWithin(FMeter, Driven, FSetup.LoopTolerance) && FPassed) {
        FPassed = false;
        FReason = QStringLiteral("токовый выход %1 мА вне допуска").arg(Number(Driven, 0));
    }
    if (Low)
        CheckLoop(TStep::Loop20, FRange);
    else
        Finish(FPassed ? TVerdict::Passed : TVerdict::Failed, FReason);
}

void TCalibrationProcedure::Finish(TVerdict Verdict, const QString& Reason) {
    if (FEnding)
        return;
    FRecord.Verdict = VerdictText(Verdict);
    FRecord.Reason = Reason;
    FRecord.Due = Verdict == TVerdict::Passed
                      ? NextDue(QDate::currentDate(), FSetup.IntervalDays).toString(Qt::ISODate)
                      : QString();
    Release([this] { emit Finished(); });
}

// Nothing queued is sent any more but the output put back as it was found; the procedure is
// over (Done) once that write has had its outcome. A write already sent keeps its place until
// its outcome.
void TCalibrationProcedure::Release(std::function<void()> Done) {
    FEnding = true;
    FWrites.erase(FWrites.begin() + (FSent != TSent::None && !FWrites.empty() ? 1 : 0),
                  FWrites.end());
    FOnStable = nullptr;
    FOnConfirm = nullptr;
    auto End = [this, Done = std::move(Done)] {
        FTimer.stop();
        FStep = TStep::Done;
        Enter(TPhase::Done);
        Done();
    };
    if (FStatusFound) {
        FWrites.push_back({kStatusRegister, *FStatusFound, TWord::PutBack});
        FStatusFound.reset();
        FAfterWrites = std::move(End);
        Enter(TPhase::Writing);
    } else {
        FAfterWrites = nullptr;
        End();
    }
}

// The window stands elsewhere and the operator ends without waiting: the put-back is not sent
// through it, and the record says so.
void TCalibrationProcedure::LeaveOutput() {
    FWrites.clear();
    FRecord.Reason +=
        QStringLiteral("; главное окно переключено на другой прибор, токовый выход не возвращён");
    if (FAfterWrites)
        std::exchange(FAfterWrites, nullptr)();
}

void TCalibrationProcedure::Enter(TPhase Phase) {
    FPhase = Phase;
    emit Changed();
}

quint8 TCalibrationProcedure::GasRegister() const {
    return ::GasRegister(FKind);
}

bool TCalibrationProcedure::FixesOutput() const {
    return FSetup.Inhibit && HasOutputFixedBit(FKind);
}

QString TCalibrationProcedure::Figure(qint32 Value) const {
    return Number(Value / kUnitsPerPercent, 2);
}
