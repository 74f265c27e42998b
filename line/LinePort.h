#pragma once

#include "DataByte.h"
#include "KindProbe.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QTimer;
class TInstruments;
class TLineModel;
class TLinePolling;
class TModbusM;

// Polls the instruments of one port in turn, one exchange after another: a read of each one's
// window, after asking its kind at the first contact. The window's port goes through the
// window's master while the window leaves it free; any other port through a master of its own.
// The window's port stays open while the line polls it; a port of the line's own is open only
// during an exchange, so that the window can take it over.
class TLinePort : public QObject {
    Q_OBJECT
public:
    TLinePort(const QString& Device, int Port, TLinePolling& Polling);

    const QString& Device() const { return FDevice; }
    // Takes the port's instruments from the line model, after a change of the list.
    void FollowList();
    void Start();
    void Stop();
    // The outcome of the exchange out: accepted, or the master's error code.
    void Ended(bool Accepted);
    // Exchanges handled since the port was made.
    int Exchanges() const { return FExchanges; }

    // An exchange's time-out, and how long a port that did not open is left alone.
    static constexpr int kTimeoutMs = 500;
    static constexpr int kPortRetryMs = 1000;

signals:
    // Every listed instrument of the port has had its turn.
    void RoundEnded();

private:
    void Schedule(int Ms);
    void Resume();
    void Next();
    std::optional<quint8> NextAddress() const;
    TModbusM* TakeMaster();
    TModbusM& OwnMaster();
    void Send(TModbusM& Master, quint8 Address);
    void Release();
    void ProbeEnded(bool Accepted, quint8 Code, const TDataByte& Data, quint8 Window);
    void Store(quint8 Kind, quint16 Offset, const TDataByte& Data);
    void Failed(quint8 Code);

    QString FDevice;
    int FPort;
    TLinePolling& FPolling;
    TModbusM* FOwn = nullptr;
    TModbusM* FOut = nullptr; // the master of the exchange out
    bool FRunning = false;
    bool FSending = false; // inside the master's Query
    bool FNextDue = false; // started as soon as the master takes it
    QTimer* FTimer;
    quint8 FAddress = 0;            // of the exchange out, or of the last one
    std::vector<quint8> FAddresses; // the port's instruments listed, in order
    int FExchanges = 0;
    // The kind being asked of FAddress, and the widest window it answered.
    std::optional<TKindProbe> FProbe;
    TDataByte FWidest;
};
