#include "Modbusm.h"

#include "ModbusTrace.h"
#include "NotifyWnd.h"
#include "RtuFrame.h"
#include "SchemeSerialPort.h"

#include <QTimer>

#include <utility>

TModbusM::TModbusM(QObject* owner) : TModbusM(owner, std::make_unique<TSchemeSerialPort>()) {}

TModbusM::TModbusM(QObject* owner, std::unique_ptr<TSerialPort> port)
    : QObject(owner), FPort(std::move(port)), FNotifyWnd(std::make_unique<TNotifyWnd>(this)),
      FRxBuffer(std::make_unique<quint8[]>(FInQueueSize)) {
    FTimeoutTimer = new QTimer(this);
    FTimeoutTimer->setSingleShot(true);
    FTimeoutTimer->setTimerType(Qt::PreciseTimer);
    FTimeoutTimer->setInterval(FTimeout);
    connect(FTimeoutTimer, &QTimer::timeout, this, [this] { OnTimeout(this); });
    FEchoGapTimer = new QTimer(this);
    FEchoGapTimer->setSingleShot(true);
    FEchoGapTimer->setTimerType(Qt::PreciseTimer);
    connect(FEchoGapTimer, &QTimer::timeout, this, [this] { EchoGapEnded(); });
    SetupSending();
}

TModbusM::~TModbusM() {
    delete FTimeoutTimer;
    FTimeoutTimer = nullptr;
    Disconnect();
}

void TModbusM::SetFTimeout(quint16 Value) {
    if (Value == FTimeout || Value <= 10)
        return;
    FTimeout = Value;
    FTimeoutTimer->setInterval(Value);
}

void TModbusM::RaiseError(quint8 code) {
    FLastError = code;
    emit Outcome(code);
    // A copy, so that a handler may reassign OnError while it runs.
    if (const TOnErrorEvent handler = OnError)
        handler(this, ModbusErrorMsg[code]);
}

void TModbusM::RaiseResponseReady() {
    emit Outcome(ModbusError::NoError);
    if (const TNotifyEvent handler = OnResponseReady)
        handler(this);
}

void TModbusM::EndTransaction() {
    FBusy = false;
    emit Idle();
}

TRequest TModbusM::Request() const {
    return {SlaveId, FunctionCode, Offset, Quantity, RegisterDim};
}

void TModbusM::Query() {
    if (!Connected()) {
        RaiseError(ModbusError::PortClosed);
        return;
    }
    if (FBusy) {
        RaiseError(ModbusError::MasterBusy);
        return;
    }
    FBusy = true;
    FLastError = ModbusError::NoError;
    FRxFrame.clear();
    FEchoLeft = 0;
    FEchoProbe = false;
    FProbeMissed = false;
    FHeldFrame.clear();
    FEchoGapTimer->stop();
    TDataByte frame;
    const quint8 refused = BuildRequest(Request(), FWriteData, frame);
    if (refused != ModbusError::NoError) {
        RaiseError(refused);
        EndTransaction();
        return;
    }
    StartSend(frame);
}

// Moves the frame at the front of FRxFrame into `frame`; false while a reply is still on the
// wire (it is judged when complete, or ends by the time-out). Bytes received while idle are
// judged once, in whole frames where their length is known, and never kept.
bool TModbusM::TakeFrame(TDataByte& frame) {
    qint64 length = ReplyFrameLength(FRxFrame, RegisterDim);
    if (length == 0 || length > qint64(FRxFrame.size())) {
        if (FBusy)
            return false;
        length = qint64(FRxFrame.size());
    }
    if (length < 0)
        length = qint64(FRxFrame.size());
    frame.assign(FRxFrame.begin(), FRxFrame.begin() + length);
    FRxFrame.erase(FRxFrame.begin(), FRxFrame.begin() + length);
    return true;
}

void TModbusM::Response(QObject* /*Sender*/, const quint8* Data, qint32 Count) {
    if (Count <= 0)
        return;
    FRxFrame.insert(FRxFrame.end(), Data, Data + Count);
    if (FBusy && !DropEcho())
        return;
    TDataByte frame;
    while (!FRxFrame.empty() && TakeFrame(frame)) {
        JudgeFrame(frame);
        // A handler that closed the port dropped what the port had received.
        if (!Connected())
            FRxFrame.clear();
    }
}

void TModbusM::JudgeFrame(const TDataByte& frame) {
    const bool valid = FrameCRCValid(frame);
    const bool belongs = valid && FBusy && ReplyBelongs(frame, Request());
    // A read whose first frame answers it shows a line without echo.
    if (std::exchange(FProbeMissed, false) && belongs)
        FPlainPorts.insert(FComPort);
    // With no request out, a frame that passes the CRC answers nothing: a late reply to a request
    // that has had its outcome would be a second one.
    if (valid && !belongs) {
        TraceFrame("foreign", frame.data(), qint64(frame.size()));
        emit FrameReceived(ByteArrayOf(frame), false);
        return;
    }
    // The next frame settles a held one: a frame for the request makes it the echo, noise the
    // answer.
    if (!FHeldFrame.empty())
        SettleHeld(belongs);
    if (belongs && HoldEcho(frame))
        return;
    JudgeOutcome(frame);
}

void TModbusM::JudgeOutcome(const TDataByte& frame) {
    // Only the transaction outstanding now is ended here, not one a handler starts.
    const bool outstanding = FBusy;
    emit FrameReceived(ByteArrayOf(frame), outstanding);
    if (outstanding)
        FTimeoutTimer->stop();
    const quint8 code = JudgeReply(frame, Quantity, RegisterDim, FReadData);
    if (code == ModbusError::Acknowledge) {
        // The slave needs more time: a full time-out from now, still busy; its reply comes
        // as a frame of its own.
        if (outstanding)
            FTimeoutTimer->start();
        RaiseError(code);
        return;
    }
    // An outcome judged while the request was still being written ends the writing too.
    if (outstanding)
        StopSending();
    if (code == ModbusError::NoError)
        RaiseResponseReady();
    else
        RaiseError(code);
    if (outstanding)
        EndTransaction();
}

void TModbusM::OnTimeout(QObject* /*Sender*/) {
    if (!FHeldFrame.empty()) {
        SettleHeld(false);
        return;
    }
    FTimeoutTimer->stop();
    RaiseError(ModbusError::Timeout);
    EndTransaction();
}
