#include "CalibrationProcedure.h"

#include "CommandRegisters.h"
#include "DevKinds.h"
#include "EntryRules.h"
#include "GasReading.h"
#include "JournalRecord.h"
#include "MForm.h"
#include "Modbusm.h"
#include "Requests.h"
#include "RowLabels.h"
#include "ValueTexts.h"

#include <QComboBox>

#include <cmath>

namespace {

constexpr double kUnitsPerPercent = 100; // the gas register counts hundredths of %об

QString Number(double Value, int Decimals) {
    return QLocale().toString(Value, 'f', Decimals);
}

} // namespace

TCalibrationProcedure::TCalibrationProcedure(TMForm* Form, quint8 Address,
                                             const TCalibrationSetup& Setup, QObject* Parent)
    : QObject(Parent), FForm(Form), FAddress(Address), FKind(Form->FDevKind), FSetup(Setup) {
    FTimer.setInterval(Setup.PollMs);
    connect(&FTimer, &QTimer::timeout, this, &TCalibrationProcedure::Tick);
    connect(Form, &TMForm::ReadShown, this, &TCalibrationProcedure::ReadShown);
    connect(Form, &TMForm::ExchangeEnded, this, &TCalibrationProcedure::ExchangeEnded);
    FStep = Setup.Mode == TCalibrationMode::Calibration ? TStep::Zero : TStep::Span;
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
    FRecord.Time = LocalTimeText(QDateTime::currentDateTime());
    FTimer.start();
    const TInstrument* Instrument = FForm->Instruments.Find(FForm->PortDevice(), FAddress);
    if (Instrument && !Instrument->Serial.isEmpty() &&
        FForm->ImageOf(FAddress).BelongsTo(FAddress, FKind))
        Begin();
    else
        Enter(TPhase::Identifying);
}

// The instrument as the window knows it from its last read.
void TCalibrationProcedure::Begin() {
    const TRegImage& Image = FForm->ImageOf(FAddress);
    if (const QString Why = GasRefusal(FSetup, FKind, Image); !Why.isEmpty()) {
        FTimer.stop();
        FPhase = TPhase::Done;
        emit Refused(Why);
        return;
    }
    if (FSetup.Rule.Band == 0)
        FSetup.Rule.Band = DefaultStabilityBand(Image[kRangeRegister]);
    TCalibrationRecord& R = FRecord;
    R.Port = FForm->CBPortNum->currentText();
    R.PortPath = FForm->PortDevice();
    R.Address = QString::number(FAddress);
    R.Kind = DevKind(FKind).Item.toString();
    const TInstrument* Instrument = FForm->Instruments.Find(R.PortPath, FAddress);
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
        FStatusFound = Status();
        FWrites.push_back({kStatusRegister, quint16(*FStatusFound | kOutputFixedBit)});
        FAfterWrites = [this] { Enter(TPhase::WaitGas); };
        Enter(TPhase::Writing);
    } else {
        Enter(TPhase::WaitGas);
    }
}

void TCalibrationProcedure::Next() {
    if (FPhase == TPhase::WaitGas) {
        Watch(
            [this](qint32 Value) { FStep == TStep::Zero ? ZeroStable(Value) : SpanStable(Value); });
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
    if (FPhase != TPhase::Done)
        Finish(TVerdict::Aborted,
               QStringLiteral("прервано на шаге «%1»").arg(kSteps.value(int(FStep))));
}

bool TCalibrationProcedure::CanWithdraw() const {
    return !FCommanded && FPhase != TPhase::Writing && FPhase != TPhase::Done;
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

// One request at a time, when the window has none outstanding: the queued writes first,
// then the readings of a watched step.
void TCalibrationProcedure::Tick() {
    if (!FForm->Settled() || FForm->MB->FBusy || FWriteOut)
        return;
    if (!FWrites.empty()) {
        FWriteOut = true;
        if (FForm->WriteRegister(FAddress, FWrites.front().Register, FWrites.front().Value) !=
            rrSent) {
            FWriteOut = false;
            FWrites.clear();
            Finish(TVerdict::Failed, QStringLiteral("запись не отправлена"));
        }
    } else if (FPhase == TPhase::Watching || FPhase == TPhase::Identifying) {
        const TDevKind& Kind = DevKind(FKind);
        FForm->ReadRegisters(FAddress, Kind.FReadStart, Kind.FReadCount);
    }
}

void TCalibrationProcedure::ReadShown(quint8 Address) {
    if (Address == FAddress && FPhase == TPhase::Identifying)
        return Begin();
    if (Address != FAddress || FPhase != TPhase::Watching)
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
    else if (State == TStabilityWatch::TState::TimedOut)
        Finish(TVerdict::Failed,
               QStringLiteral("показание не установилось за %1 с").arg(FSetup.Rule.LimitSeconds));
}

void TCalibrationProcedure::ExchangeEnded(quint8 Function, quint16, quint8 Code) {
    if (Function != kWriteFunction || !FWriteOut)
        return;
    FWriteOut = false;
    if (Code != 0) {
        FWrites.clear();
        FAfterWrites = nullptr;
        Finish(TVerdict::Failed, QStringLiteral("прибор не принял запись"));
        return;
    }
    FWrites.pop_front();
    if (FWrites.empty() && FAfterWrites)
        std::exchange(FAfterWrites, nullptr)();
}

void TCalibrationProcedure::Watch(std::function<void(qint32)> OnStable) {
    FWatch = std::make_unique<TStabilityWatch>(FSetup.Rule);
    FOnStable = std::move(OnStable);
    FElapsed.start();
    Enter(TPhase::Watching);
}

void TCalibrationProcedure::Stable(qint32 Value) {
    std::exchange(FOnStable, nullptr)(Value);
}

// The command goes out with the output free, as the window's own buttons require, and the
// output is fixed again at once.
void TCalibrationProcedure::Write(quint16 Value, std::function<void()> Then) {
    FCommanded = true;
    if (FStatusFound)
        FWrites.push_back({kStatusRegister, quint16(*FStatusFound & ~kOutputFixedBit)});
    FWrites.push_back({GasRegister(), Value});
    if (FStatusFound)
        FWrites.push_back({kStatusRegister, quint16(*FStatusFound | kOutputFixedBit)});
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

// With the output fixed the loop check follows, whatever the gas steps' verdict.
void TCalibrationProcedure::Judge(bool Passed, const QString& Reason) {
    FPassed = Passed;
    FReason = Passed ? QString() : Reason;
    if (FStatusFound)
        CheckLoop(TStep::Loop4, 0);
    else
        Finish(Passed ? TVerdict::Passed : TVerdict::Failed, FReason);
}

void TCalibrationProcedure::CheckLoop(TStep Step, quint16 Drive) {
    FCommanded = true;
    FStep = Step;
    FWrites.push_back({kCurrentSetRegister, Drive});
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
        CheckLoop(TStep::Loop20, FForm->ImageOf(FAddress)[kRangeRegister]);
    else
        Finish(FPassed ? TVerdict::Passed : TVerdict::Failed, FReason);
}

void TCalibrationProcedure::Finish(TVerdict Verdict, const QString& Reason) {
    FRecord.Verdict = VerdictText(Verdict);
    FRecord.Reason = Reason;
    FRecord.Due = Verdict == TVerdict::Passed
                      ? NextDue(QDate::currentDate(), FSetup.IntervalDays).toString(Qt::ISODate)
                      : QString();
    Release([this] { emit Finished(); });
}

// Nothing queued is sent any more but the output put back as it was found; the procedure is
// over (Done) once that write has had its outcome.
void TCalibrationProcedure::Release(std::function<void()> Done) {
    FWrites.erase(FWrites.begin() + (FWriteOut ? 1 : 0), FWrites.end());
    FOnStable = nullptr;
    FOnConfirm = nullptr;
    auto End = [this, Done = std::move(Done)] {
        FTimer.stop();
        FStep = TStep::Done;
        Enter(TPhase::Done);
        Done();
    };
    if (FStatusFound) {
        FWrites.push_back({kStatusRegister, *FStatusFound});
        FStatusFound.reset();
        FAfterWrites = std::move(End);
        Enter(TPhase::Writing);
    } else {
        FAfterWrites = nullptr;
        End();
    }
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

quint16 TCalibrationProcedure::Status() const {
    return FForm->ImageOf(FAddress)[kStatusRegister];
}

QString TCalibrationProcedure::Figure(qint32 Value) const {
    return Number(Value / kUnitsPerPercent, 2);
}
