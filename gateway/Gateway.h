#pragma once

#include "BusService.h"
#include "GatewayJson.h"
#include "GatewayOutbox.h"
#include "GatewaySettings.h"
#include "Instruments.h"
#include "LineModel.h"
#include "LinePolling.h"
#include "MqttLink.h"

#include <QObject>

#include <map>
#include <set>
#include <utility>

class QTextStream;

// The gateway: the instruments of the site lists polled on the bus service, a round per port
// every poll period, and what they say published to the broker. It writes nothing to an
// instrument. While the broker is away, alarms and states wait in the outbox and go first
// once it is back.
class TGateway : public QObject {
    Q_OBJECT
public:
    TGateway(const TGatewaySettings& Settings, QTextStream& Log, QObject* Parent = nullptr);
    ~TGateway() override;

    // False with the cause in Error when the MQTT client cannot be made.
    bool Start(QString* Error);
    // Says "offline" and leaves the broker; Stopped follows.
    void Stop();
    // Polls the instruments of New's site lists from now on, every New poll period; the state of
    // an instrument no longer listed is taken off the broker. The broker and the site stay.
    void Reload(const TGatewaySettings& New);

    // How long a stop waits for the broker to take the last messages.
    static constexpr int kStopWaitMs = 3000;

signals:
    void Stopped();

private:
    // What was last told of a row.
    struct TTold {
        int Failures = 0;
        TGatewayAlarm Alarm = TGatewayAlarm::None;
        QByteArray State;
    };

    using TKey = std::pair<QString, quint8>; // port device, address
    static TKey KeyOf(const TLineRow& Row) { return {Row.Device, Row.Address}; }

    void List();
    void RowChanged(int Index);
    void Publish(const TMqttMessage& Message, bool Keep);
    void Up();
    void Down(const QString& Why);
    void Command(const QString& Topic);
    void PacePorts();
    void UseLines();
    void Say(const QString& What);

    TGatewaySettings FSettings;
    QTextStream& FLog;
    TInstruments FInstruments;
    TBusService FBus{FInstruments};
    TLineModel FModel;
    TLinePolling FPolling{FModel, FBus, nullptr};
    TMqttLink FLink;
    TGatewayOutbox FOutbox;
    std::map<TKey, TTold> FTold;
    std::set<QString> FPaced; // the port devices whose rounds are paced
    bool FStopping = false;
    bool FWasUp = false;
    bool FDropping = false; // told once a broker's absence
};
