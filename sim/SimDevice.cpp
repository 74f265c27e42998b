/*
 * Models one instrument's register map. A per-kind layout table names the word that holds each
 * quantity, with 0 marking one the kind lacks. Read and Write carry out functions 3 and 6 on that
 * map, and Advance moves time, the sensor and the noise along. Gas is derived, not stored: each
 * change ends in Refresh, which recomputes gas, temperature, output current and kind 5's clock
 * words.
 */
#include "SimDevice.h"

#include <algorithm>
#include <cmath>

struct SimDevice::TLayout {
    int Last; // the kind's map is registers 1..Last
    int Status;
    int Gas;
    int Temperature;
    int SerialLow;
    int SerialHigh;
    int Range;
    int Magnet;
    int Limit1;
    int Limit2;
    int Current;
    int TimeLow;
    int TimeHigh;
    int Version;
    int Interval;
    int Date;     // kind 5: year (high byte), month (low 4 bits)
    int DateTime; // kind 5: day (high byte), hour (low 5 bits)
    int Time;     // kind 5: minute (high byte), second (low 6 bits)
};

namespace {

constexpr int kMaxReadCount = 125;
constexpr quint16 kCurrentLow = 400;   // 4,00 mA
constexpr quint16 kCurrentSpan = 1600; // 4..20 mA
constexpr int kGasNoise = 3;
constexpr int kTempNoise = 20;
// Below this much gas on the sensor a calibration value can only move the offset.
constexpr double kMinSpanSignal = 1;

// A first-order lag leaves exp(-t/τ) of the gap after t seconds; 10 % left at T90 gives τ = T90 /
// ln 10, about 13 s for the default of 30.
double TimeConstantFor(double t90) {
    return t90 / std::log(10.0);
}

// Maps 0..range linearly and with rounding onto 400..2000 hundredths of a mA: gas 2500 of range
// 5000 gives 400 + 4002500 / 5000 = 1200, that is 12,00 mA. Gas above the range holds 20 mA, and a
// zero range gives 4 mA.
quint16 CurrentFor(quint32 gas, quint32 range) {
    if (range == 0)
        return kCurrentLow;
    gas = std::min(gas, range);
    return quint16(kCurrentLow + (kCurrentSpan * gas + range / 2) / range);
}

// Moves the noise by a random step in -step..step, since bounded(2*step+1) returns 0..2*step, and
// keeps it within ±bound.
int Wander(QRandomGenerator& random, int noise, int step, int bound) {
    const int next = noise + int(random.bounded(2 * step + 1)) - step;
    return std::clamp(next, -bound, bound);
}

// Kinds 0..3 share one layout that grows with the kind; 4 and 5 differ from register 7 on.
const SimDevice::TLayout& LayoutOf(int kind) {
    static const SimDevice::TLayout kLayouts[] = {
        {6, 1, 2, 3, 5, 6, 4, 7, 8, 9, 10, 11, 12, 13, 0, 0, 0, 0},
        {9, 1, 2, 3, 5, 6, 4, 7, 8, 9, 10, 11, 12, 13, 0, 0, 0, 0},
        {12, 1, 2, 3, 5, 6, 4, 7, 8, 9, 10, 11, 12, 13, 0, 0, 0, 0},
        {13, 1, 2, 3, 5, 6, 4, 7, 8, 9, 10, 11, 12, 13, 0, 0, 0, 0},
        {7, 3, 5, 4, 1, 2, 0, 0, 6, 0, 0, 0, 0, 7, 0, 0, 0, 0},
        {11, 3, 5, 4, 1, 2, 0, 0, 6, 7, 0, 0, 0, 0, 8, 9, 10, 11},
    };
    return kLayouts[kind];
}

} // namespace

SimDevice::SimDevice(int address, int kind)
    : FAddress(address), FKind(std::clamp(kind, 0, 5)), FTimeConstant(TimeConstantFor(kDefaultT90)),
      FClock(QDateTime::currentDateTime()), FRandom(quint32(address)) {
    const TLayout& l = Layout();
    // The serial depends on kind and address: kind 2 at address 5 gives 26200005, stored as low
    // word 51141 and high word 399. The generator is seeded by address, so the wander repeats from
    // run to run.
    const quint32 serial = 26000000u + quint32(FKind) * 100000u + quint32(address);
    FRegs[l.SerialLow] = quint16(serial & 0xFFFF);
    FRegs[l.SerialHigh] = quint16(serial >> 16);
    FRegs[l.Limit1] = 1000;
    if (l.Range)
        FRegs[l.Range] = 5000;
    if (l.Magnet)
        FRegs[l.Magnet] = 2500;
    if (l.Limit2)
        FRegs[l.Limit2] = 2000;
    if (l.TimeLow)
        SetOperatingTime(3600000u + quint32(address));
    if (l.Version)
        FRegs[l.Version] = FKind == 4 ? 110 : 203;
    if (l.Interval)
        FRegs[l.Interval] = 5;
    Refresh();
}

const SimDevice::TLayout& SimDevice::Layout() const {
    return LayoutOf(FKind);
}

int SimDevice::LastRegister() const {
    return Layout().Last;
}

bool SimDevice::HasOutput() const {
    return FKind <= 3;
}

bool SimDevice::OutputFixed() const {
    return HasOutput() && (FRegs[Layout().Status] & kOutputFixed);
}

quint16 SimDevice::Register(int reg) const {
    return reg >= 1 && reg <= LastRegister() ? FRegs[reg] : 0;
}

void SimDevice::SetRegister(int reg, quint16 value) {
    if (reg < 1 || reg > LastRegister())
        return;
    const TLayout& l = Layout();
    // Gas and temperature are not stored directly; their level is moved so that the next Refresh
    // produces it, with the noise reset.
    if (reg == l.Gas) {
        SetGasLevel(value);
    } else if (reg == l.Temperature) {
        FTempLevel = value;
        FTempNoise = 0;
    } else {
        FRegs[reg] = value;
    }
    Refresh();
}

void SimDevice::SetClock(const QDateTime& clock) {
    FClock = clock;
    Refresh();
}

quint8 SimDevice::Read(int first, int count, QVector<quint16>& words) const {
    // Count is checked before range. First 5 with count 3 on kind 0, whose map ends at 6, fails as
    // an illegal address; register 99 lies outside every map.
    if (count < 1 || count > kMaxReadCount)
        return SimException::IllegalValue;
    if (first < 1 || first + count - 1 > LastRegister())
        return SimException::IllegalAddress;
    words.clear();
    for (int reg = first; reg < first + count; ++reg)
        words.append(FRegs[reg]);
    return 0;
}

quint8 SimDevice::Write(int reg, quint16 value) {
    // The service switch works on any kind; a wrong code leaves the instrument as it was.
    if (reg == kServiceRegister) {
        if (value != kServiceCode)
            return SimException::IllegalValue;
        FInService = true;
        return 0;
    }
    if (!Writable(reg))
        return SimException::IllegalAddress;
    const TLayout& l = Layout();
    // With the output fixed, a gas write drives the current instead of calibrating; otherwise it
    // is a zero, reset or calibration command.
    if (reg == l.Gas)
        return OutputFixed() ? DriveOutput(value) : WriteGas(value);
    if (reg == l.Status) {
        // Only the output-fixed bit is the master's to change; a fixed output holds its current.
        FRegs[reg] = quint16((FRegs[reg] & ~kOutputFixed) | (value & kOutputFixed));
    } else {
        FRegs[reg] = value;
    }
    Refresh();
    return 0;
}

bool SimDevice::Writable(int reg) const {
    if (reg < 1 || reg > LastRegister())
        return false;
    const TLayout& l = Layout();
    const bool status = HasOutput() && reg == l.Status;
    return status || reg == l.Gas || reg == l.Magnet || reg == l.Limit1 || reg == l.Limit2 ||
           reg == l.Current;
}

quint8 SimDevice::WriteGas(quint16 value) {
    if (value == kZeroCode) {
        SetGasLevel(0);
    } else if (value == kResetCode) {
        FGasGain = 1;
        FGasOffset = kFactoryGasLevel;
        FGasNoise = 0;
    } else if (FSensor >= kMinSpanSignal) {
        // Gain is chosen so that the reading equals value now: offset 8, sensor at 500 and value
        // 1000 give gain 1.984, and 8 + 1.984 * 500 = 1000. Below kMinSpanSignal there is nothing
        // to scale, so the offset moves instead.
        FGasGain = (value - FGasOffset) / FSensor; // span: the reading becomes the value
        FGasNoise = 0;
    } else {
        SetGasLevel(value);
    }
    Refresh();
    return 0;
}

quint8 SimDevice::DriveOutput(quint16 value) {
    // While the output is fixed, 0 drives it to 4 mA and the range to 20 mA.
    const quint16 range = FRegs[Layout().Range];
    if (value > range)
        return SimException::IllegalValue;
    FRegs[Layout().Current] = CurrentFor(value, range);
    return 0;
}

void SimDevice::SetGasLevel(double level) {
    FGasOffset = level - FGasGain * FSensor;
    FGasNoise = 0;
}

void SimDevice::ApplyGas(quint16 concentration) {
    FApplied = concentration;
}

void SimDevice::SetT90(double seconds) {
    // A negative time counts as 0, which makes Advance put the sensor straight at the applied gas.
    FTimeConstant = TimeConstantFor(std::max(seconds, 0.0));
}

void SimDevice::SetOperatingTime(quint32 seconds) {
    FRegs[Layout().TimeLow] = quint16(seconds & 0xFFFF);
    FRegs[Layout().TimeHigh] = quint16(seconds >> 16);
}

quint32 SimDevice::OperatingTime() const {
    return quint32(FRegs[Layout().TimeHigh]) << 16 | FRegs[Layout().TimeLow];
}

void SimDevice::Advance(int seconds) {
    if (FInService || seconds <= 0)
        return;
    if (Layout().TimeLow)
        SetOperatingTime(OperatingTime() + quint32(seconds));
    FClock = FClock.addSecs(seconds);
    // Exact solution of the lag over the step: with sensor 0, applied 1000 and τ about 13.03 s,
    // one second leaves 1000 - 1000 * exp(-0.077), about 74.
    FSensor = FTimeConstant > 0
                  ? FApplied + (FSensor - FApplied) * std::exp(-seconds / FTimeConstant)
                  : FApplied;
    FGasNoise = Wander(FRandom, FGasNoise, 1, kGasNoise);
    FTempNoise = Wander(FRandom, FTempNoise, 2, kTempNoise);
    Refresh();
}

void SimDevice::Refresh() {
    const TLayout& l = Layout();
    // Rounds the model before adding noise, then clamps to a word, so a negative result reads 0
    // instead of wrapping.
    const double gas = std::lround(FGasOffset + FGasGain * FSensor) + FGasNoise;
    FRegs[l.Gas] = quint16(std::clamp(gas, 0.0, 65535.0));
    FRegs[l.Temperature] = quint16(std::clamp(FTempLevel + FTempNoise, 0, 0xFFFF));
    if (HasOutput() && !OutputFixed())
        FRegs[l.Current] = CurrentFor(FRegs[l.Gas], FRegs[l.Range]);
    if (l.Date) {
        const QDate d = FClock.date();
        const QTime t = FClock.time();
        // Minute 5 and second 9 pack into Time as 5 << 8 | 9 = 1289; the other two words pack the
        // same way.
        FRegs[l.Date] = quint16((d.year() % 100) << 8 | d.month());
        FRegs[l.DateTime] = quint16(d.day() << 8 | t.hour());
        FRegs[l.Time] = quint16(t.minute() << 8 | t.second());
    }
}
