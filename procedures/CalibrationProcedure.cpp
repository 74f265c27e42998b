#include "CalibrationProcedure.h"

#include "CommandRegisters.h"
#include "DevKinds.h"
#include "EntryRules.h"
#include "ErrText.h"
#include "GasReading.h"
#include "Instruments.h"
#include "JournalRecord.h"
#include "ModbusErrors.h"
#include "OutcomeWords.h"
#include "RowLabels.h"
#include "ValueTexts.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kUnitsPerPercent = 100; // the gas register counts hundredths of %об

QString Number(double Value, int Decimals) {
    return QLocale().toString(Value, 'f', Decimals);
}

} // namespace

TCalibrationProcedure::TCalibrationProcedure(const TInstrumentHandle& Instrument, int Kind,
                                             const QString& PortName,
                                             const TCalibrationSetup& Setup, QObject* Parent)
    : QObject(Parent), FInstrument(Instrument), FKind(Kind), FSetup(Setup) {
    FTimer.setInterval(Setup.PollMs);
    connect(&FTimer, &QTimer::timeout, this, &TCalibrationProcedure::Tick);
    FStep = Setup.Mode == TCalibrationMode::Calibration ? TStep::Zero : TStep::Span;
    FRecord.Port = PortName;
    FRecord.PortPath = Instrument.Device();
    FRecord.Address = QString::number(Instrument.Address());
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

// An instrument already read under the procedure's kind, its serial number known, is not read
// again; one known to be of another kind is not touched.
void TCalibrationProcedure::Start() {
    const TInstrument* Known = FInstrument.Known();
    if (Known && Known->Kind && *Known->Kind != FKind)
        return Refuse(KindRefusal(*Known->Kind));
    FRecord.Time = LocalTimeText(QDateTime::currentDateTime());
    FTimer.start();
    if (Known && !Known->Serial.isEmpty() && Known->Image.BelongsTo(FInstrument.Address(), FKind))
        return Begin();
    Enter(TPhase::Identifying);
    FReading = true;
    Read(&TCalibrationProcedure::Identified);
}

// A procedure built for one kind writes that kind's words.
QString TCalibrationProcedure::KindRefusal(int InstrumentKind) const {
    return tr("По адресу %1 — %2, а выбран %3: ничего не записано.")
        .arg(FInstrument.Address())
        .arg(ShownKindName(InstrumentKind), ShownKindName(FKind));
}

void TCalibrationProcedure::Refuse(const QString& Why) {
    FTimer.stop();
    FPhase = TPhase::Done;
    emit Refused(Why);
}

// The instrument as its last read showed it.
void TCalibrationProcedure::Begin() {
    const TRegImage& Image = this->Image();
    if (const QString Why = GasRefusal(FSetup, FKind, Image); !Why.isEmpty())
        return Refuse(Why);
    FRange = Image[kRangeRegister];
    if (FSetup.Rule.Band == 0)
        FSetup.Rule.Band = DefaultStabilityBand(FRange);
    TCalibrationRecord& R = FRecord;
    R.Serial = FInstrument.Known()->Serial;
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
    // A kind that reports no threshold 1 is cleared once the reading is below a tenth of the gas.
    constexpr qint32 kClearFraction = 10;
    FClearLevel = ThresholdWord(FKind, Image, kThreshold1Row).value_or(FSetup.Gas / kClearFraction);
    R.Engineer = FSetup.Engineer;
    const TRecordAuthor By = SessionAuthor(FSetup.Engineer);
    R.SystemUser = By.SystemUser;
    R.Host = By.Host;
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
        FGasApplied = true;
        Watch([this](qint32 Value) { SpanStable(Value); }, FSetup.Gas);
    } else if (FPhase == TPhase::Confirm && FOnConfirm &&
               (!AsksControllerInhibit() || FControllerInhibited)) {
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
    if (FPhase != TPhase::Done && !FEnding)
        Finish(TVerdict::Aborted,
               QStringLiteral("прервано на шаге «%1»").arg(kSteps.value(int(FStep))));
}

bool TCalibrationProcedure::AsksControllerInhibit() const {
    return FPhase == TPhase::Confirm && FStatusFound && CommandNeedsOutputFree(FKind);
}

void TCalibrationProcedure::ConfirmControllerInhibited() {
    if (!AsksControllerInhibit())
        return;
    FControllerInhibited = true;
    FRecord.Inhibited = QStringLiteral("да; блокировка сигнализации на контроллере подтверждена");
}

void TCalibrationProcedure::ReleaseAnyway(const QString& Reason) {
    if (FPhase != TPhase::ClearDown || Reason.trimmed().isEmpty())
        return;
    FRecord.Reason += (FRecord.Reason.isEmpty() ? QString() : QStringLiteral("; ")) +
                      QStringLiteral("выход освобождён до снятия газа: %1").arg(Reason.trimmed());
    Cleared();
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
    const QString Question = tr("Отправить команду %1 прибору %2 № %3 (адрес %4)?")
                                 .arg(Command, FRecord.Kind, FRecord.Serial, FRecord.Address);
    if (!FStatusFound || !CommandNeedsOutputFree(FKind))
        return Question;
    return Question + QLatin1Char('\n') +
           tr("Этот прибор принимает команду только при свободном токовом выходе: выход будет "
              "освобождён, команда отправлена и выход зафиксирован снова, три записи подряд. На "
              "это время заблокируйте сигнализацию на контроллере.");
}

const TRegImage& TCalibrationProcedure::Image() const {
    static const TRegImage Empty;
    const TInstrument* Known = FInstrument.Known();
    return Known && Known->Image.BelongsTo(FInstrument.Address(), FKind) ? Known->Image : Empty;
}

// The outcome may come once the procedure is gone (withdrawn while a reading was out).
void TCalibrationProcedure::Read(void (TCalibrationProcedure::*Ended)(const TBusOutcome&)) {
    FInstrument.Read(
        FKind, TBusPurpose::Procedure,
        [Self = QPointer<TCalibrationProcedure>(this), Ended](const TBusOutcome& Outcome) {
            if (Self)
                (Self->*Ended)(Outcome);
        });
}

// The readings of a watched step, at the procedure's own pace.
void TCalibrationProcedure::Tick() {
    Pump();
    if ((FPhase == TPhase::Watching || FPhase == TPhase::ClearDown) && !Busy()) {
        FReading = true;
        Read(&TCalibrationProcedure::ReadingEnded);
    }
}

bool TCalibrationProcedure::Busy() const {
    return FReading || FSent == TSent::Out || FSent == TSent::ReadBackOut;
}

// One request of ours at a time: a read-back first, then the queued writes.
void TCalibrationProcedure::Pump() {
    if (Busy())
        return;
    if (FSent == TSent::ReadBack) {
        FSent = TSent::ReadBackOut;
        Read(&TCalibrationProcedure::ReadBackEnded);
    } else if (!FWrites.empty()) {
        SendWrite();
    }
}

// An instrument of another kind is refused with its kind named; one that did not answer is
// not started on.
void TCalibrationProcedure::Identified(const TBusOutcome& Outcome) {
    FReading = false;
    if (FPhase != TPhase::Identifying)
        return Pump();
    if (Outcome.Refusal == TBusRefusal::KindMismatch)
        return Refuse(KindRefusal(Outcome.InstrumentKind));
    if (!Outcome.Accepted())
        return Refuse(tr("Прибор не прочитан: %1. Ничего не записано.")
                          .arg(Outcome.Code != ModbusError::NoError
                                   ? ShownErrText(Outcome.Code).trimmed()
                                   : tr("запрос не отправлен")));
    Begin();
}

void TCalibrationProcedure::SendWrite() {
    FSent = TSent::Out;
    if (FWrites.front().What == TWord::Fix && !(FWrites.front().Value & kOutputFixedBit))
        FFreed = true;
    FInstrument.Write(FKind, FWrites.front().Register, FWrites.front().Value,
                      TBusPurpose::Procedure,
                      [Self = QPointer<TCalibrationProcedure>(this)](const TBusOutcome& Outcome) {
                          if (Self)
                              Self->WriteEnded(Outcome);
                      });
}

// Exception 5 says the instrument carries the write out: its final answer confirms it; a
// failure after it only leaves the question open, which a read of the instrument settles.
void TCalibrationProcedure::WriteEnded(const TBusOutcome& Outcome) {
    FSent = TSent::None;
    if (!Outcome.Sent())
        WriteFailed(WriteRefusal(Outcome));
    else if (Outcome.Code == ModbusError::NoError)
        Written();
    else if (Outcome.Acknowledged)
        FSent = TSent::ReadBack;
    else
        WriteFailed(QStringLiteral("прибор не принял запись"));
    Pump();
}

// Why the bus kept a write off the line, in the record's words.
QString TCalibrationProcedure::WriteRefusal(const TBusOutcome& Outcome) const {
    const QString NotSent = QStringLiteral("запись не отправлена");
    switch (Outcome.Refusal) {
    case TBusRefusal::KindMismatch:
        return NotSent + QStringLiteral(": по адресу %1 — %2")
                             .arg(FInstrument.Address())
                             .arg(DevKind(Outcome.InstrumentKind).Item);
    case TBusRefusal::KindUntold:
        return NotSent + QStringLiteral(": ") +
               OutcomeWords(FWrites.front().Register, Outcome.Code);
    case TBusRefusal::RuleBroken:
        return QStringLiteral("не записано: вне допустимых значений");
    case TBusRefusal::JournalFailed:
        return QStringLiteral("журнал не записан");
    case TBusRefusal::None:
    case TBusRefusal::Cancelled:
    case TBusRefusal::Overdue:
        break;
    }
    return NotSent;
}

// A read that fails leaves the question open: it is asked again, up to three times.
void TCalibrationProcedure::ReadBackEnded(const TBusOutcome& Outcome) {
    constexpr int kReadBackTries = 3;
    FSent = TSent::None;
    if (Outcome.Accepted() && ReadBackShows(FWrites.front()))
        Written();
    else if (Outcome.Accepted())
        WriteFailed(QStringLiteral("прибор не подтвердил запись"));
    else if (++FReadBackFailures >= kReadBackTries)
        WriteFailed(QStringLiteral("запись не подтверждена: прибор не ответил"));
    else
        FSent = TSent::ReadBack;
    Pump();
}

// A reading that fails is left out of the watch; the limit ends a step that gets none.
void TCalibrationProcedure::ReadingEnded(const TBusOutcome& Outcome) {
    FReading = false;
    if ((FPhase == TPhase::Watching || FPhase == TPhase::ClearDown) && Outcome.Accepted())
        Shown();
    Pump();
}

void TCalibrationProcedure::Shown() {
    const std::optional<double> Gas = GasReading(FKind, Image());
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

// What the words read after an acknowledged write show of it: the status word's output-fixed
// bit, and the current a driven output reports where the kind reads it. A command to the gas
// register shows only in the readings the procedure watches next.
bool TCalibrationProcedure::ReadBackShows(const TWrite& Write) const {
    const TRegImage& Image = this->Image();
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
    if (FWrites.front().What == TWord::Fix && (FWrites.front().Value & kOutputFixedBit))
        FFreed = false;
    FWrites.pop_front();
    if (FWrites.empty() && FAfterWrites)
        std::exchange(FAfterWrites, nullptr)();
}

// A write refused or not confirmed ends the procedure, the output fixed again where it was freed
// for a command and then put back. Once it is ending,
// a command still out when it ended is passed over for the put-back, and a put-back that fails
// is noted in the record.
void TCalibrationProcedure::WriteFailed(const QString& Why) {
    FReadBackFailures = 0;
    if (!FEnding) {
        FWrites.pop_front();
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
    auto Watch = std::make_unique<TStabilityWatch>(FSetup.Rule);
    if (Target)
        Watch->SetTarget(*Target, FSetup.Tolerance);
    Observe(std::move(OnStable), std::move(Watch), TPhase::Watching);
}

void TCalibrationProcedure::Observe(std::function<void(qint32)> OnStable,
                                    std::unique_ptr<TStabilityWatch> Watch, TPhase Phase) {
    FOnStable = std::move(OnStable);
    FWatch = std::move(Watch);
    FElapsed.start();
    Enter(Phase);
}

void TCalibrationProcedure::Stable(qint32 Value) {
    std::exchange(FOnStable, nullptr)(Value);
}

// Where a fixed output would take the command as a current to drive, the output is freed for it
// and fixed again: the three writes go out one after another with nothing of the procedure's
// between them. Elsewhere the output stays fixed.
void TCalibrationProcedure::Write(quint16 Value, std::function<void()> Then) {
    FCommanded = true;
    const bool Free = FStatusFound && CommandNeedsOutputFree(FKind);
    if (Free)
        FWrites.push_back({kStatusRegister, quint16(*FStatusFound & ~kOutputFixedBit), TWord::Fix});
    FWrites.push_back({GasRegister(), Value, TWord::Command});
    if (Free)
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

// Nothing queued is sent any more but the fixing again of an output freed for a command when the
// clear-down of gas comes first, and the output put back as it was found; the
// procedure is over (Done) once that write has had its outcome. A write already sent keeps its
// place until its outcome.
void TCalibrationProcedure::Release(std::function<void()> Done) {
    FEnding = true;
    const bool Out = FSent != TSent::None && !FWrites.empty();
    FWrites.erase(std::remove_if(FWrites.begin() + (Out ? 1 : 0), FWrites.end(),
                                 [this](const TWrite& W) {
                                     return !FFreed || !FGasApplied || W.What != TWord::Fix ||
                                            !(W.Value & kOutputFixedBit);
                                 }),
                  FWrites.end());
    FAfterWrites = nullptr;
    FOnStable = nullptr;
    FOnConfirm = nullptr;
    if (FStatusFound && FGasApplied)
        ClearDown(std::move(Done));
    else
        PutBack(std::move(Done));
}

// The reading watched with no limit: released only by the gas gone, or by the engineer.
void TCalibrationProcedure::ClearDown(std::function<void()> Done) {
    FAfterClear = std::move(Done);
    TStabilityRule Rule = FSetup.Rule;
    Rule.LimitSeconds = std::numeric_limits<int>::max();
    auto Watch = std::make_unique<TStabilityWatch>(Rule);
    Watch->SetCeiling(FClearLevel);
    Observe([this](qint32) { Cleared(); }, std::move(Watch), TPhase::ClearDown);
}

void TCalibrationProcedure::Cleared() {
    FGasApplied = false;
    FOnStable = nullptr;
    PutBack(std::exchange(FAfterClear, nullptr));
}

void TCalibrationProcedure::PutBack(std::function<void()> Done) {
    auto End = [this, Done = std::move(Done)] {
        FTimer.stop();
        FStep = TStep::Done;
        Enter(TPhase::Done);
        Done();
    };
    if (FStatusFound) {
        FWrites.push_back({kStatusRegister, *FStatusFound, TWord::PutBack});
        FStatusFound.reset();
        // Read once more, so that what is known of the instrument shows its output as put back.
        FAfterWrites = [this, End = std::move(End)]() mutable {
            FAfterClear = std::move(End);
            FReading = true;
            Read(&TCalibrationProcedure::PutBackRead);
        };
        Enter(TPhase::Writing);
    } else {
        FAfterWrites = nullptr;
        End();
    }
}

void TCalibrationProcedure::PutBackRead(const TBusOutcome&) {
    FReading = false;
    std::exchange(FAfterClear, nullptr)();
}

// Whatever a phase queues goes out as soon as nothing of ours is out.
void TCalibrationProcedure::Enter(TPhase Phase) {
    FPhase = Phase;
    emit Changed();
    Pump();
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
