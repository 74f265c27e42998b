#include "Modbusm.h"

#include <utility>

#include "ModbusTrace.h"
#include "NotifyWnd.h"
#include "PortNames.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

bool TNotifyWnd::event(QEvent* e) {
    FOwner->TimerWndProc(e);
    return QObject::event(e);
}

bool TModbusM::Connect() {
    if (Connected())
        return true;
    const int number = FComPort + 1;
    QString path;
    QString error;
    OpenListed(number, path, error);
    if (!Connected()) {
        const QString port = QStringLiteral("COM%1").arg(number);
        FConnectError = (path.isEmpty() ? port : QStringLiteral("%1 (%2)").arg(port, path)) +
                        QStringLiteral(": ") + error;
        qWarning("cannot open %s", qPrintable(FConnectError));
        return false;
    }
    if (!ApplyLine(error)) {
        FPort->Close(FComHandle);
        FComHandle = ComHandleInvalid;
        // A line left at its previous speed would talk to nobody, or to the wrong instruments.
        FConnectError = QStringLiteral("COM%1 (%2): %3").arg(number).arg(path, error);
        qWarning("cannot set up %s", qPrintable(FConnectError));
        return false;
    }
    FConnectError.clear();
    StartPoll();
    return true;
}

// Opens COMn at the path the ports listed give; the ports may have changed since they were
// listed, so after a failure once more if those present now give another path.
void TModbusM::OpenListed(int number, QString& path, QString& error) {
    path = PortPath(number);
    OpenPath(path, error);
    if (Connected())
        return;
    const QString fresh = FreshPortPath(number);
    if (fresh == path)
        return;
    path = fresh;
    OpenPath(path, error);
}

void TModbusM::OpenPath(const QString& path, QString& error) {
    error = tr("последовательного порта с таким номером нет");
    FComHandle = path.isEmpty() ? ComHandleInvalid : FPort->Open(path, error);
}

bool TModbusM::Connected() const {
    return FComHandle != ComHandleNone && FComHandle != ComHandleInvalid;
}

void TModbusM::Disconnect() {
    if (!Connected())
        return;
    // A request cut off while being written ends by the time-out, as one awaiting its reply.
    if (Sending()) {
        StopSending();
        if (FTimeoutTimer)
            FTimeoutTimer->start();
    }
    StopPoll();
    // What a server that let an exchange time out, or garbled its reply, still sends would meet
    // the next one: after a flood, every exchange for a while.
    if (FLastError == ModbusError::Timeout || FLastError == ModbusError::Communication)
        FPort->Abandon(FComHandle);
    else
        FPort->Close(FComHandle);
    FComHandle = ComHandleNone;
}

TLineSettings TModbusM::LineSettings() const {
    TLineSettings s;
    s.BaudRate = FComPortSpeed < BaudRateCount ? BaudRateTable[FComPortSpeed] : 0;
    s.DataBits = FComPortDataBits;
    s.StopBits = FComPortStopBits;
    s.Parity = FComPortParity;
    s.HwHandshaking = FComPortHwHandshaking;
    s.SwHandshaking = FComPortSwHandshaking;
    s.DtrEnable = FDtrEnable;
    return s;
}

bool TModbusM::ApplyLine(QString& error) {
    const bool applied = FPort->Apply(FComHandle, LineSettings(), error);
    FlushBuffers(true, true);
    return applied;
}

void TModbusM::ApplyCOMSettings() {
    if (!Connected())
        return;
    QString error;
    if (ApplyLine(error))
        return;
    // Closed, so that the next Connect fails with the cause instead of talking at the old speed.
    qWarning("line settings refused: %s", qPrintable(error));
    Disconnect();
}

void TModbusM::FlushBuffers(bool Input, bool Output) {
    if (Connected())
        FPort->Purge(FComHandle, Input, Output);
}

quint16 TModbusM::OutFreeSpace() {
    if (!Connected())
        return 0xFFFF;
    // The kernel queue can hold more than FOutQueueSize: no room then, not a wrap.
    const quint32 queued = FPort->OutQueue(FComHandle);
    return queued >= FOutQueueSize ? 0 : quint16(FOutQueueSize - queued);
}

qint32 TModbusM::SendData(const quint8* Data, qint32 Count) {
    if (!Connected())
        return 0;
    qint32 sent = 0;
    quint32 stallClock = FPort->TickCount();
    while (sent < Count) {
        const quint16 room = OutFreeSpace();
        const qint64 written =
            room > 0 ? FPort->Write(FComHandle, Data + sent, std::min<qint64>(room, Count - sent))
                     : 0;
        if (written < 0)
            return -sent;
        if (written > 0) {
            TraceFrame("tx", Data + sent, written);
            sent += qint32(written);
            stallClock = FPort->TickCount();
            continue;
        }
        if (quint32(FPort->TickCount() - stallClock) > FWriteStallLimit)
            return -sent;
        FPort->WaitForRoom(FComHandle, 1);
    }
    return sent;
}

void TModbusM::TimerWndProc(QEvent* Message) {
    if (Message->type() != QEvent::Timer || !Connected())
        return;
    if (static_cast<QTimerEvent*>(Message)->timerId() != FPollTimerId)
        return;
    ReadPort();
    // A notifier turned off by a poll that took its bytes first, or by a hung-up line, is
    // given one more chance a poll later: never a spin, never a lasting loss of speed.
    if (FReadNotifier)
        FReadNotifier->setEnabled(true);
}

// One read of what the driver holds, handed to Response; false when nothing came.
bool TModbusM::ReadPort() {
    const qint64 count = FPort->Read(FComHandle, FRxBuffer.get(), FInQueueSize);
    if (count <= 0)
        return false;
    TraceFrame("rx", FRxBuffer.get(), count);
    Response(this, FRxBuffer.get(), qint32(count));
    return true;
}

// Bytes are read the moment they arrive; the poll stays as a safety net.
void TModbusM::StartPoll() {
    FPollTimerId = FNotifyWnd->startTimer(FPollInterval, Qt::PreciseTimer);
    const int fd = FPort->Descriptor(FComHandle);
    if (fd < 0)
        return;
    WatchWrites(fd);
    FReadNotifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(FReadNotifier, &QSocketNotifier::activated, this, [this] {
        // Readable with nothing to read: a hung-up or failing line, or bytes a poll took
        // first. Off until the next poll, so that a hung-up line does not spin.
        if (Connected() && !ReadPort() && FReadNotifier)
            FReadNotifier->setEnabled(false);
    });
}

void TModbusM::StopPoll() {
    if (FPollTimerId != 0)
        FNotifyWnd->killTimer(FPollTimerId);
    FPollTimerId = 0;
    // Their signals may be what led here: deleted once those have returned.
    for (QSocketNotifier** Notifier : {&FReadNotifier, &FWriteNotifier}) {
        if (!*Notifier)
            continue;
        (*Notifier)->setEnabled(false);
        (*Notifier)->deleteLater();
        *Notifier = nullptr;
    }
}

bool TModbusM::TakeConnection(TModbusM& From) {
    if (Connected() || FBusy || !From.Connected() || From.FBusy || From.FComPort != FComPort)
        return false;
    From.StopPoll();
    std::swap(FPort, From.FPort);
    FComHandle = std::exchange(From.FComHandle, ComHandleNone);
    QString Error;
    if (!ApplyLine(Error)) {
        Disconnect();
        return false;
    }
    StartPoll();
    LearnEchoFrom(From);
    return true;
}

void TModbusM::SetComHandle(TComHandle Handle) {
    if (Handle == FComHandle)
        return;
    if (Handle == ComHandleInvalid) {
        StopPoll();
        FComHandle = ComHandleNone;
        return;
    }
    Disconnect();
    if (Handle != ComHandleNone) {
        FComHandle = Handle;
        StartPoll();
    }
}

void TModbusM::SetComPort(TComPortNumber Value) {
    if (!Connected())
        FComPort = Value;
}

void TModbusM::SetComPortBaudRate(TComPortBaudRate Value) {
    FComPortSpeed = Value;
    ApplyCOMSettings();
}

void TModbusM::SetComPortDataBits(TComPortDataBits Value) {
    FComPortDataBits = Value;
    ApplyCOMSettings();
}

void TModbusM::SetComPortStopBits(TComPortStopBits Value) {
    FComPortStopBits = Value;
    ApplyCOMSettings();
}

void TModbusM::SetComPortParity(TComPortParity Value) {
    FComPortParity = Value;
    ApplyCOMSettings();
}

void TModbusM::SetComPortHwHandshaking(TComPortHwHandshaking Value) {
    FComPortHwHandshaking = Value;
    ApplyCOMSettings();
}
