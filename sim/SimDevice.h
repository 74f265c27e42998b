#pragma once

#include <QDateTime>
#include <QRandomGenerator>
#include <QVector>
#include <QtGlobal>

#include <array>

// Modbus exception codes that a simulated instrument answers with.
namespace SimException {
constexpr quint8 IllegalFunction = 1;
constexpr quint8 IllegalAddress = 2;
constexpr quint8 IllegalValue = 3;
constexpr quint8 Acknowledge = 5;
} // namespace SimException

// One simulated ORVIK instrument: its holding registers laid out per kind, what writes
// do to it, and readings that wander while time passes (Advance).
class SimDevice {
public:
    static constexpr int kServiceRegister = 99;
    static constexpr quint16 kServiceCode = 0x9E2B;
    static constexpr quint16 kZeroCode = 0xBBBB;
    static constexpr quint16 kResetCode = 0xFFFF;
    static constexpr quint16 kOutputFixed = 0x0400;
    // The level the gas reading rests at before any zero or calibration (0,08 %об).
    static constexpr quint16 kFactoryGasLevel = 8;

    // `kind` is 0..5 (a kind outside is taken as the nearest one).
    SimDevice(int address, int kind);

    int Address() const { return FAddress; }
    int Kind() const { return FKind; }
    // The kind's registers are 1..LastRegister(); 99 is write-only on every kind.
    int LastRegister() const;
    // Set by the service switch: from then on the instrument answers nothing.
    bool InService() const { return FInService; }

    // Register word as a read returns it; 0 outside the map.
    quint16 Register(int reg) const;
    // Sets a word directly. On the gas and temperature registers it sets the level the
    // reading wanders around; on the status word of kinds 0..3 bit 10 fixes the output.
    void SetRegister(int reg, quint16 value);
    // Kind 5's real-time clock.
    void SetClock(const QDateTime& clock);
    bool OutputFixed() const;

    // Function 3: 0 with the words, or an exception code.
    quint8 Read(int first, int count, QVector<quint16>& words) const;
    // Function 6: 0 when the value was taken, or an exception code.
    quint8 Write(int reg, quint16 value);

    // Lets instrument time pass: operating time and clock run, readings wander, the sensor
    // moves towards the applied gas.
    void Advance(int seconds);

    // Gas of `concentration` (gas register units) on the sensor from now on; the reading
    // follows it with a first-order response that covers 90 % of the way in T90 seconds.
    void ApplyGas(quint16 concentration);
    void SetT90(double seconds);
    static constexpr double kDefaultT90 = 30;

    struct TLayout; // register numbers of the kind's layout

private:
    const TLayout& Layout() const;
    bool HasOutput() const;
    bool Writable(int reg) const;
    quint8 WriteGas(quint16 value);
    quint8 DriveOutput(quint16 value);
    void SetGasLevel(double level);
    void SetOperatingTime(quint32 seconds);
    quint32 OperatingTime() const;
    void Refresh();

    int FAddress;
    int FKind;
    bool FInService = false;
    std::array<quint16, 14> FRegs{};
    // The reading is FGasOffset + FGasGain * FSensor: zero moves the offset, calibration
    // with gas on the sensor the gain.
    double FGasOffset = kFactoryGasLevel;
    double FGasGain = 1;
    double FSensor = 0;
    double FApplied = 0;
    double FTimeConstant;
    int FGasNoise = 0;
    quint16 FTempLevel = 2150;
    int FTempNoise = 0;
    QDateTime FClock;
    QRandomGenerator FRandom;
};
