#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

struct mosquitto;
struct mosquitto_message;
class QSocketNotifier;
class QTimer;

// Where and how the link reaches its broker.
struct TMqttEndpoint {
    QString Host;
    int Port = 1883;
    bool Tls = false;
    QString CaFile;
    QString CertFile; // a client certificate, with its key
    QString KeyFile;
    QString User;
    QByteArray Password;
    QString ClientId;
    int KeepAliveS = 30;
};

// A message put on the broker, or what the broker publishes when the link dies.
struct TMqttMessage {
    QString Topic;
    QByteArray Payload;
    int Qos = 0;
    bool Retain = false;
};

// One connection to an MQTT broker through libmosquitto, its socket driven by Qt's event loop
// (no thread of the library's own). Once opened it connects, and again after every loss, with
// a back-off that doubles from kFirstRetryMs up to kLastRetryMs.
class TMqttLink : public QObject {
    Q_OBJECT
public:
    explicit TMqttLink(QObject* Parent = nullptr);
    ~TMqttLink() override;

    // False with the cause in Error when the library refuses the settings (TLS files).
    bool Open(const TMqttEndpoint& Endpoint, const TMqttMessage& Will, QString* Error);
    bool Connected() const { return FConnected; }
    // Hands the message to the library; false while not connected.
    bool Publish(const TMqttMessage& Message);
    bool Subscribe(const QString& Filter);
    // Leaves the broker with a clean disconnect (no Will); Closed follows.
    void Close();

    static constexpr int kFirstRetryMs = 500;
    static constexpr int kLastRetryMs = 8000;

signals:
    void Up();
    // The connection went or could not be made; Why in words.
    void Down(const QString& Why);
    void Closed();
    void Received(const QString& Topic, const QByteArray& Payload);

private:
    static void OnConnect(mosquitto*, void* Self, int Code);
    static void OnDisconnect(mosquitto*, void* Self, int Code);
    static void OnMessage(mosquitto*, void* Self, const mosquitto_message* Message);

    void Connect();
    void Watch();
    void Unwatch();
    void Readable();
    void Writable();
    void Misc();
    void Settle(int Code);
    void Lost(const QString& Why);
    void WantWrite();

    mosquitto* FMosq = nullptr;
    TMqttEndpoint FEndpoint;
    QSocketNotifier* FRead = nullptr;
    QSocketNotifier* FWrite = nullptr;
    QTimer* FMisc;
    QTimer* FRetry;
    int FRetryMs = kFirstRetryMs;
    QString FRefusal; // the broker's answer to a refused connection
    bool FStarted = false;
    bool FConnected = false;
    bool FClosing = false;
};
