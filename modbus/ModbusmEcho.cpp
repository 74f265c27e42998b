#include "Modbusm.h"

#include "ModbusTrace.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The least wait for a second frame: a USB adapter hands on what it received only every few
// milliseconds, and an instrument takes a little time to answer.
constexpr int kMinEchoGapMs = 20;
// An RTU character is 11 bits; frames are apart by 3.5 characters of silence.
constexpr quint32 kGapBitsTimes10 = 35 * 11;

} // namespace

void TModbusM::SetLocalEcho(TComPortNumber Port, bool On) {
    if (On) {
        FEchoPorts.insert(Port);
        FPlainPorts.remove(Port);
    } else {
        FEchoPorts.remove(Port);
    }
}

bool TModbusM::EchoKnown() const {
    return FEchoPorts.contains(FComPort) || FPlainPorts.contains(FComPort);
}

void TModbusM::LearnEchoFrom(const TModbusM& Other) {
    if (EchoKnown())
        return;
    if (Other.FEchoPorts.contains(FComPort))
        FEchoPorts.insert(FComPort);
    else if (Other.FPlainPorts.contains(FComPort))
        FPlainPorts.insert(FComPort);
}

void TModbusM::FoundEcho() {
    SetLocalEcho(FComPort, true);
    emit EchoDetected();
}

void TModbusM::PassEcho(const quint8* Data, qint64 Count) {
    TraceFrame("echo", Data, Count);
    emit FrameReceived(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Count)), false);
}

// Drops the echo of the request from the start of what was received. False while what is
// there may still be (the rest of) the echo. A probe drops only a whole copy of the request.
bool TModbusM::DropEcho() {
    if (FEchoLeft == 0)
        return true;
    const auto echo = FSentFrame.end() - FEchoLeft;
    const std::size_t n = std::min<std::size_t>(FRxFrame.size(), std::size_t(FEchoLeft));
    if (!std::equal(FRxFrame.begin(), FRxFrame.begin() + qsizetype(n), echo)) {
        // Not the echo: what came is judged as it is.
        FEchoLeft = 0;
        FProbeMissed = FEchoProbe;
        FEchoProbe = false;
        return true;
    }
    if (FEchoProbe && n < std::size_t(FEchoLeft))
        return false;
    if (FEchoProbe) {
        FEchoProbe = false;
        FoundEcho();
    }
    PassEcho(FRxFrame.data(), qint64(n));
    FRxFrame.erase(FRxFrame.begin(), FRxFrame.begin() + qsizetype(n));
    FEchoLeft -= qint64(n);
    return FEchoLeft == 0;
}

// One inter-frame gap at the line speed, or the least wait.
int TModbusM::EchoGapMs() const {
    const quint32 baud = LineSettings().BaudRate;
    const int gap = baud == 0 ? 0 : int((kGapBitsTimes10 * 100 + baud - 1) / baud);
    return std::max(gap, kMinEchoGapMs);
}

// A write's reply may be byte for byte its request, and so may the echo of a line not known
// yet: such a frame waits one gap for a second one.
bool TModbusM::HoldEcho(const TDataByte& frame) {
    if (EchoKnown() || !FHeldFrame.empty() || frame != FSentFrame)
        return false;
    FHeldFrame = frame;
    FEchoGapTimer->start(EchoGapMs());
    return true;
}

// A second frame for the request shows the held one was the echo; none, that it was the answer.
void TModbusM::SettleHeld(bool echo) {
    FEchoGapTimer->stop();
    const TDataByte held = std::exchange(FHeldFrame, {});
    if (!echo) {
        JudgeOutcome(held);
        return;
    }
    FoundEcho();
    PassEcho(held.data(), qint64(held.size()));
}

void TModbusM::EchoGapEnded() {
    // What the driver holds may be the second frame.
    if (Connected())
        ReadPort();
    // Part of a second frame is there: it settles when whole, or the time-out does.
    if (!FHeldFrame.empty() && FRxFrame.empty())
        SettleHeld(false);
}
