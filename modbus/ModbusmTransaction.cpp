#include "Modbusm.h"

#include "NotifyWnd.h"
#include "RtuFrame.h"
#include "SchemeSerialPort.h"

#include <QTimer>

TModbusM::TModbusM(QObject* owner) : TModbusM(owner, std::make_unique<TSchemeSerialPort>()) {}

TModbusM::TModbusM(QObject* owner, std::unique_ptr<TSerialPort> port)
    : QObject(owner), FPort(std::move(port)), FNotifyWnd(std::make_unique<TNotifyWnd>(this)),
      FRxBuffer(std::make_unique<quint8[]>(FInQueueSize)) {
    FTimeoutTimer = new QTimer(this);
    FTimeoutTimer->setSingleShot(true);
    FTimeoutTimer->setTimerType(Qt::PreciseTimer);
    FTimeoutTimer->setInterval(FTimeout);
    connect(FTimeoutTimer, &QTimer::timeout, this, [this] { OnTimeout(this); });
}

TModbusM::~TModbusM() {
    delete FTimeoutTimer;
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
    // A copy, so that a handler may reassign OnError while it runs.
    if (const TOnErrorEvent handler = OnError)
        handler(this, ModbusErrorMsg[code]);
}

void TModbusM::RaiseResponseReady() {
    if (const TNotifyEvent handler = OnResponseReady)
        handler(this);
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
    TDataByte frame;
    const quint8 refused =
        BuildRequest({SlaveId, FunctionCode, Offset, Quantity, RegisterDim}, FWriteData, frame);
    if (refused != ModbusError::NoError) {
        RaiseError(refused);
        FBusy = false;
        return;
    }
    if (SendData(frame.data(), qint32(frame.size())) == qint32(frame.size())) {
        FTimeoutTimer->start();
        return;
    }
    RaiseError(ModbusError::Communication);
    FBusy = false;
}

bool TModbusM::AwaitingRestOfReply() const {
    if (!FBusy)
        return false;
    if (FRxFrame.size() < 2)
        return true;
    const qint64 expected = ExpectedReplyLength(FRxFrame[1], Quantity, RegisterDim);
    return qint64(FRxFrame.size()) < expected;
}

void TModbusM::Response(QObject* /*Sender*/, const quint8* Data, qint32 Count) {
    if (Count <= 0)
        return;
    FRxFrame.insert(FRxFrame.end(), Data, Data + Count);
    // A reply still on the wire is judged when complete, or ends by the time-out.
    if (AwaitingRestOfReply())
        return;
    FTimeoutTimer->stop();
    const quint8 code = JudgeReply(FRxFrame, Quantity, RegisterDim, FReadData);
    if (code == ModbusError::NoError) {
        RaiseResponseReady();
        FBusy = false;
    } else if (code == ModbusError::Acknowledge) {
        // The slave needs more time: a full time-out from now, still busy.
        if (FBusy)
            FTimeoutTimer->start();
        RaiseError(code);
    } else {
        RaiseError(code);
        FBusy = false;
    }
}

void TModbusM::OnTimeout(QObject* /*Sender*/) {
    FTimeoutTimer->stop();
    RaiseError(ModbusError::Timeout);
    FBusy = false;
}
