#include "LineSweepPlan.h"

#include "KindProbe.h"
#include "SlaveAddress.h"

#include <cmath>

namespace {

constexpr double kBitsPerCharacter = 11;
constexpr double kRequestCharacters = 8;
// Address, function, byte count, the words and the CRC.
constexpr double kWidestReplyCharacters = 5 + 2 * kPastAllKinds;
constexpr double kEndSilenceCharacters = 3.5;
// Above 19200 bit/s the end of a frame is a fixed silence instead.
constexpr quint32 kFixedSilenceAbove = 19200;
constexpr double kFixedSilenceMs = 1.75;
// An instrument's answer time, and a USB adapter holding received bytes for up to 16 ms.
constexpr int kAnswerAllowanceMs = 50;

struct TPlanned {
    TComPortBaudRate Speed;
    TComPortParity Parity;
};

// The Modbus default first, then the other settings most instruments ship with; the odd parity
// that few lines use comes last, at every speed.
constexpr TPlanned kOrder[] = {
    {br19200, ptEVEN}, {br9600, ptEVEN},  {br9600, ptNONE},  {br19200, ptNONE},  {br38400, ptEVEN},
    {br38400, ptNONE}, {br57600, ptEVEN}, {br57600, ptNONE}, {br115200, ptEVEN}, {br115200, ptNONE},
    {br4800, ptEVEN},  {br4800, ptNONE},  {br2400, ptEVEN},  {br2400, ptNONE},   {br1200, ptEVEN},
    {br1200, ptNONE},  {br19200, ptODD},  {br9600, ptODD},   {br38400, ptODD},   {br57600, ptODD},
    {br115200, ptODD}, {br4800, ptODD},   {br2400, ptODD},   {br1200, ptODD},
};

double WireMs(double Characters, quint32 BitsPerSecond) {
    return Characters * kBitsPerCharacter * 1000 / BitsPerSecond;
}

} // namespace

quint16 SweepTimeoutMs(TComPortBaudRate Speed) {
    const quint32 Bps = BaudRateTable[Speed];
    const double Silence =
        Bps > kFixedSilenceAbove ? kFixedSilenceMs : WireMs(kEndSilenceCharacters, Bps);
    const double Wire = WireMs(kRequestCharacters + kWidestReplyCharacters, Bps) + Silence;
    return quint16(std::ceil(Wire) + kAnswerAllowanceMs);
}

std::vector<TSweepStep> LineSweepPlan() {
    std::vector<TSweepStep> Plan;
    for (const TPlanned& Planned : kOrder)
        Plan.push_back(
            {{Planned.Speed, Planned.Parity, Planned.Parity == ptNONE ? sb2BITS : sb1BITS},
             SweepTimeoutMs(Planned.Speed)});
    return Plan;
}

qint64 SweepMsLeft(const std::vector<TSweepStep>& Plan, std::size_t Step, int Address) {
    qint64 Left = 0;
    for (std::size_t At = Step; At < Plan.size(); ++At) {
        const int Probes = At == Step ? kMaxSlaveAddress - Address : kMaxSlaveAddress;
        Left += qint64(Probes) * Plan[At].TimeoutMs;
    }
    return Left;
}
