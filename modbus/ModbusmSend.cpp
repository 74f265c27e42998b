#include "Modbusm.h"

#include "ModbusTrace.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// How soon a line whose output queue is full is looked at again.
constexpr int kRoomRetryMs = 5;

} // namespace

// A port with a descriptor takes the request without blocking the window: what the line cannot
// take now is written when it has room, within the stall limit.
void TModbusM::StartSend(const TDataByte& Frame) {
    if (FPort->Descriptor(FComHandle) < 0) {
        if (SendData(Frame.data(), qint32(Frame.size())) == qint32(Frame.size()))
            SendComplete(Frame);
        else
            SendFailed();
        return;
    }
    FTxFrame = Frame;
    FTxSent = 0;
    WriteRest();
}

// The stall limit runs only while the line keeps the request waiting, from its last progress:
// a request written at once, as nearly every one is, sets no timer.
void TModbusM::WriteRest() {
    bool progressed = false;
    while (FTxSent < FTxFrame.size()) {
        const quint16 room = OutFreeSpace();
        const qint64 written =
            room == 0 ? 0
                      : FPort->Write(FComHandle, FTxFrame.data() + FTxSent,
                                     std::min<qint64>(room, qint64(FTxFrame.size() - FTxSent)));
        if (written < 0) {
            SendFailed();
            return;
        }
        if (written == 0) {
            if (progressed || !FStallTimer->isActive())
                FStallTimer->start(FWriteStallLimit);
            if (room == 0)
                FRoomTimer->start(kRoomRetryMs);
            else
                FWriteNotifier->setEnabled(true);
            return;
        }
        TraceFrame("tx", FTxFrame.data() + FTxSent, written);
        FTxSent += std::size_t(written);
        progressed = true;
    }
    const TDataByte Frame = std::move(FTxFrame);
    StopSending();
    SendComplete(Frame);
}

void TModbusM::StopSending() {
    FTxFrame.clear();
    FTxSent = 0;
    FStallTimer->stop();
    FRoomTimer->stop();
    if (FWriteNotifier)
        FWriteNotifier->setEnabled(false);
}

bool TModbusM::Sending() const {
    return !FTxFrame.empty();
}

void TModbusM::SendComplete(const TDataByte& Frame) {
    FSentFrame = Frame;
    // A read's reply never equals its request, so only a read can reveal an echo.
    FEchoProbe = !LocalEcho() && FunctionCode >= 1 && FunctionCode <= 4;
    FEchoLeft = LocalEcho() || FEchoProbe ? qint64(Frame.size()) : 0;
    emit FrameSent(ByteArrayOf(Frame));
    FTimeoutTimer->start();
}

void TModbusM::SendFailed() {
    StopSending();
    RaiseError(ModbusError::Communication);
    EndTransaction();
}

void TModbusM::SetupSending() {
    FStallTimer = new QTimer(this);
    FStallTimer->setSingleShot(true);
    // A coarse timer may end the stall limit up to 5 % early.
    FStallTimer->setTimerType(Qt::PreciseTimer);
    connect(FStallTimer, &QTimer::timeout, this, [this] { SendFailed(); });
    FRoomTimer = new QTimer(this);
    FRoomTimer->setSingleShot(true);
    connect(FRoomTimer, &QTimer::timeout, this, [this] { WriteRest(); });
}

void TModbusM::WatchWrites(int Descriptor) {
    FWriteNotifier = new QSocketNotifier(qintptr(Descriptor), QSocketNotifier::Write, this);
    FWriteNotifier->setEnabled(false);
    connect(FWriteNotifier, &QSocketNotifier::activated, this, [this] {
        FWriteNotifier->setEnabled(false);
        WriteRest();
    });
}
