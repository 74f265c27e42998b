#pragma once

#include "ComPortTypes.h"
#include "DataByte.h"
#include "ModbusErrors.h"
#include "RtuFrame.h"
#include "SerialPort.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QEvent;
class QSocketNotifier;
class QTimer;
class TNotifyWnd;

// Modbus RTU master: one outstanding transaction with its time-out, reply
// validation, error codes, and the serial link under it. Both events are
// raised before FBusy is cleared, so a Query from inside a handler is refused.
// A received frame that does not answer the outstanding request is dropped as
// foreign: it neither ends nor disturbs the transaction. With none outstanding,
// only noise (bytes that fail the CRC) is reported.
class TModbusM : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TOnErrorEvent = std::function<void(QObject* Sender, const QString& ErrorMsg)>;

    explicit TModbusM(QObject* owner = nullptr);
    // Runs on the given platform port instead of the POSIX one.
    TModbusM(QObject* owner, std::unique_ptr<TSerialPort> port);
    ~TModbusM() override;

    TNotifyEvent OnResponseReady;
    TOnErrorEvent OnError;

    quint8 SlaveId = 0;
    quint8 FunctionCode = 0;
    quint16 Offset = 0;
    quint16 Quantity = 0;
    quint8 RegisterDim = 2;

    quint8 FLastError = 0;
    bool FBusy = false;
    TDataByte FReadData;
    TDataByte FWriteData;

    TComPortNumber ComPort() const { return FComPort; }
    TComPortBaudRate ComPortSpeed() const { return FComPortSpeed; }
    TComPortDataBits ComPortDataBits() const { return FComPortDataBits; }
    TComPortStopBits ComPortStopBits() const { return FComPortStopBits; }
    TComPortParity ComPortParity() const { return FComPortParity; }
    TComPortHwHandshaking ComPortHwHandshaking() const { return FComPortHwHandshaking; }
    quint16 Timeout() const { return FTimeout; }

    void SetComPort(TComPortNumber Value);
    void SetComPortBaudRate(TComPortBaudRate Value);
    void SetComPortDataBits(TComPortDataBits Value);
    void SetComPortStopBits(TComPortStopBits Value);
    void SetComPortParity(TComPortParity Value);
    void SetComPortHwHandshaking(TComPortHwHandshaking Value);
    void SetFTimeout(quint16 Value);

    // Transaction cycle.
    void Query();
    void Response(QObject* Sender, const quint8* Data, qint32 Count);
    void OnTimeout(QObject* Sender);

    // Serial link.
    bool Connect();
    bool Connected() const;
    void Disconnect();
    void ApplyCOMSettings();
    void FlushBuffers(bool Input, bool Output);
    quint16 OutFreeSpace();
    qint32 SendData(const quint8* Data, qint32 Count);
    void TimerWndProc(QEvent* Message);
    void SetComHandle(TComHandle Handle);
    // Device path and cause of the last failed Connect, for the operator.
    QString LastConnectError() const { return FConnectError; }

    // A line that returns every byte sent: the master drops its own request from what it
    // receives. Found by itself when a read's reply begins with the request, or when a frame
    // identical to a write request is followed by a second answer (EchoGapMs).
    void SetLocalEcho(TComPortNumber Port, bool On);
    bool LocalEcho() const { return FEchoPorts.contains(FComPort); }
    // Whether the port echoes has been learnt (or set); until then a copy of a write request
    // may be the echo or the answer.
    bool EchoKnown() const;
    // What Other has learnt of the echo of this master's port, where this one knows nothing yet:
    // two masters taking turns on one port.
    void LearnEchoFrom(const TModbusM& Other);
    // Takes From's open connection to this master's port, when neither has an exchange out and
    // this one is not connected: a port, or a serial server that takes one client, is held once
    // by masters taking turns on it. False when it could not be taken.
    bool TakeConnection(TModbusM& From);

signals:
    // For observers of the line: a request written, received bytes as judged (belongs is
    // false for foreign frames, echo and noise), and every outcome raised (0 accepted).
    void FrameSent(const QByteArray& frame);
    void FrameReceived(const QByteArray& frame, bool belongs);
    void Outcome(quint8 code);
    void EchoDetected();
    // The transaction's outcome has been handled and a Query is taken again: the next exchange
    // can start here, without waiting for a turn of the event loop.
    void Idle();

private:
    TLineSettings LineSettings() const;
    void OpenListed(int number, QString& path, QString& error);
    void OpenPath(const QString& path, QString& error);
    void StartPoll();
    void StopPoll();
    void RaiseError(quint8 code);
    void RaiseResponseReady();
    void EndTransaction();
    TRequest Request() const;
    bool DropEcho();
    void FoundEcho();
    void PassEcho(const quint8* Data, qint64 Count);
    int EchoGapMs() const;
    bool HoldEcho(const TDataByte& frame);
    void SettleHeld(bool echo);
    void EchoGapEnded();
    bool TakeFrame(TDataByte& frame);
    void JudgeFrame(const TDataByte& frame);
    void JudgeOutcome(const TDataByte& frame);
    bool ApplyLine(QString& error);
    bool ReadPort();
    void SetupSending();
    void WatchWrites(int Descriptor);
    void StartSend(const TDataByte& Frame);
    void WriteRest();
    void StopSending();
    bool Sending() const;
    void SendComplete(const TDataByte& Frame);
    void SendFailed();

    std::unique_ptr<TSerialPort> FPort;
    QTimer* FTimeoutTimer = nullptr;
    TComHandle FComHandle = ComHandleNone;
    TComPortNumber FComPort = pnCOM2;
    TComPortBaudRate FComPortSpeed = br9600;
    TComPortDataBits FComPortDataBits = db8BITS;
    TComPortStopBits FComPortStopBits = sb1BITS;
    TComPortParity FComPortParity = ptNONE;
    TComPortHwHandshaking FComPortHwHandshaking = hhNONE;
    TComPortSwHandshaking FComPortSwHandshaking = shNONE;
    quint16 FInQueueSize = 1028;
    quint16 FOutQueueSize = 1028;
    quint16 FPollInterval = 100;
    bool FDtrEnable = false;
    quint16 FWriteStallLimit = 5000;
    std::unique_ptr<TNotifyWnd> FNotifyWnd;
    int FPollTimerId = 0;
    std::unique_ptr<quint8[]> FRxBuffer;
    quint16 FTimeout = 1000;
    TDataByte FRxFrame;
    QString FConnectError;
    QSocketNotifier* FReadNotifier = nullptr;
    QSocketNotifier* FWriteNotifier = nullptr;
    QTimer* FStallTimer = nullptr;
    QTimer* FRoomTimer = nullptr;
    TDataByte FTxFrame; // the request being written, while the line cannot take all of it
    std::size_t FTxSent = 0;
    QSet<int> FEchoPorts;
    TDataByte FSentFrame;
    qint64 FEchoLeft = 0;
    bool FEchoProbe = false;
    bool FProbeMissed = false; // the next frame judged is the first thing the probe heard
    QSet<int> FPlainPorts;     // ports a read has shown not to echo
    TDataByte FHeldFrame;      // a frame identical to the write request, echo or answer
    QTimer* FEchoGapTimer = nullptr;
};
