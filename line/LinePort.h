#pragma once

#include "BusRequest.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QTimer;
class TLinePolling;

// Polls the instruments of one port in turn, one request after another on the bus: a read of
// each one's window, after its kind has been asked at the first contact. Its requests are
// line polls, which wait behind every command of the port.
class TLinePort : public QObject {
    Q_OBJECT
public:
    TLinePort(const QString& Device, TLinePolling& Polling);

    const QString& Device() const { return FDevice; }
    // Takes the port's instruments from the line model, after a change of the list.
    void FollowList();
    void Start();
    void Stop();
    // Exchanges handled since the port was made.
    int Exchanges() const { return FExchanges; }

    // An exchange's time-out, and how long a port that did not open is left alone.
    static constexpr int kTimeoutMs = 500;
    static constexpr int kPortRetryMs = 1000;

signals:
    // Every listed instrument of the port has had its turn.
    void RoundEnded();

private:
    void Next();
    std::optional<quint8> NextAddress() const;
    void Read(quint8 Address);
    void Ended(const TBusOutcome& Outcome);
    void Failed(quint8 Code);

    QString FDevice;
    TLinePolling& FPolling;
    bool FRunning = false;
    bool FOut = false; // a request of the port's waits for its outcome
    QTimer* FTimer;
    quint8 FAddress = 0;            // of the request out, or of the last one
    std::vector<quint8> FAddresses; // the port's instruments listed, in order
    int FExchanges = 0;
};
