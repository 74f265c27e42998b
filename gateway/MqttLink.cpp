/*
 * Drives one libmosquitto client from Qt's event loop. Open configures the client and starts an
 * asynchronous connect. Watch then puts read and write notifiers on the library's socket and a
 * one-second timer on its housekeeping, and each of these hands the library's result to Settle.
 * Settle keeps watching while the socket stays open and otherwise calls Lost, which either
 * finishes a Close with Closed or emits Down and schedules Connect again after a doubling delay.
 * The library's callbacks run inside those loop calls and only flip FConnected, store a refusal,
 * or emit Up and Received.
 */
#include "MqttLink.h"

#include <QSocketNotifier>
#include <QTimer>

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The library's state is process-wide: set up before the first client, released after the last.
int gClients = 0;

QByteArray Local(const QString& Text) {
    return Text.toLocal8Bit();
}

// The library's words for Code, as the end of a sentence of ours.
QString Words(int Code) {
    // MOSQ_ERR_ERRNO means the cause is in errno rather than in the code. Trailing full stops are
    // cut, so a text ending "refused." ends as "refused" and fits at the end of the caller's
    // sentence.
    QString Text = QString::fromLocal8Bit(Code == MOSQ_ERR_ERRNO ? std::strerror(errno)
                                                                 : mosquitto_strerror(Code));
    while (Text.endsWith(u'.'))
        Text.chop(1);
    return Text;
}

// An unset file becomes null rather than an empty string, so a path that was never given is not
// handed to the library as one.
const char* OrNull(const QByteArray& Text) {
    return Text.isEmpty() ? nullptr : Text.constData();
}

} // namespace

TMqttLink::TMqttLink(QObject* Parent)
    : QObject(Parent), FMisc(new QTimer(this)), FRetry(new QTimer(this)) {
    // Only the first instance initialises the library, and the destructor's matching decrement
    // cleans up after the last, so instances may be made and destroyed in any order.
    if (gClients++ == 0)
        mosquitto_lib_init();
    FRetry->setSingleShot(true);
    connect(FMisc, &QTimer::timeout, this, &TMqttLink::Misc);
    connect(FRetry, &QTimer::timeout, this, &TMqttLink::Connect);
}

TMqttLink::~TMqttLink() {
    // The notifiers are disabled before the client is destroyed, so no socket event is handled
    // with a destroyed client.
    Unwatch();
    if (FMosq)
        mosquitto_destroy(FMosq);
    if (--gClients == 0)
        mosquitto_lib_cleanup();
}

bool TMqttLink::Open(const TMqttEndpoint& Endpoint, const TMqttMessage& Will, QString* Error) {
    FEndpoint = Endpoint;
    // The last argument is this object; the static callbacks cast it back through their Self
    // parameter.
    FMosq = mosquitto_new(Local(Endpoint.ClientId).constData(), true, this);
    if (!FMosq) {
        *Error = QStringLiteral("the MQTT client cannot be made");
        return false;
    }
    mosquitto_connect_callback_set(FMosq, &TMqttLink::OnConnect);
    mosquitto_disconnect_callback_set(FMosq, &TMqttLink::OnDisconnect);
    mosquitto_message_callback_set(FMosq, &TMqttLink::OnMessage);
    const QByteArray WillTopic = Will.Topic.toUtf8();
    int Code = mosquitto_will_set(FMosq, WillTopic.constData(), int(Will.Payload.size()),
                                  Will.Payload.constData(), Will.Qos, Will.Retain);
    // Each step runs only while every step before it succeeded, so Code ends holding the first
    // failure. An empty User sends no credentials at all.
    if (Code == MOSQ_ERR_SUCCESS && !Endpoint.User.isEmpty())
        Code = mosquitto_username_pw_set(FMosq, Endpoint.User.toUtf8().constData(),
                                         Endpoint.Password.constData());
    if (Code == MOSQ_ERR_SUCCESS && Endpoint.Tls)
        Code = mosquitto_tls_set(FMosq, OrNull(Local(Endpoint.CaFile)), nullptr,
                                 OrNull(Local(Endpoint.CertFile)), OrNull(Local(Endpoint.KeyFile)),
                                 nullptr);
    if (Code != MOSQ_ERR_SUCCESS) {
        *Error = Words(Code);
        return false;
    }
    // Returning true means only that the settings were accepted; whether the broker is reached is
    // told later by Up or Down.
    Connect();
    return true;
}

bool TMqttLink::Publish(const TMqttMessage& Message) {
    if (!FConnected)
        return false;
    const int Code = mosquitto_publish(FMosq, nullptr, Message.Topic.toUtf8().constData(),
                                       int(Message.Payload.size()), Message.Payload.constData(),
                                       Message.Qos, Message.Retain);
    // Settle gets success rather than Code so that it judges by the socket alone. Outside the
    // callbacks a publication is written at once and may find the connection gone, which closes
    // the socket.
    Settle(MOSQ_ERR_SUCCESS);
    return Code == MOSQ_ERR_SUCCESS;
}

bool TMqttLink::Subscribe(const QString& Filter) {
    const int Code = mosquitto_subscribe(FMosq, nullptr, Filter.toUtf8().constData(), 1);
    Settle(MOSQ_ERR_SUCCESS);
    return Code == MOSQ_ERR_SUCCESS;
}

void TMqttLink::Close() {
    FClosing = true;
    FRetry->stop();
    // With no socket watched there is nothing to disconnect, so Closed comes at once. Otherwise
    // Settle finds the closed socket and calls Lost, which emits Closed instead of retrying
    // because FClosing is set.
    if (!FRead) {
        emit Closed();
        return;
    }
    mosquitto_disconnect(FMosq);
    Settle(MOSQ_ERR_SUCCESS);
}

// The first attempt names the broker; every later one goes to the same.
void TMqttLink::Connect() {
    static_assert(kFirstRetryMs <= kLastRetryMs);
    const int Code = FStarted ? mosquitto_reconnect_async(FMosq)
                              : mosquitto_connect_async(FMosq, Local(FEndpoint.Host).constData(),
                                                        FEndpoint.Port, FEndpoint.KeepAliveS);
    // FStarted is set even when the first attempt fails, so every retry uses reconnect. A failure
    // goes straight to Lost, which schedules the next attempt.
    FStarted = true;
    if (Code != MOSQ_ERR_SUCCESS)
        return Lost(Words(Code));
    Watch();
}

void TMqttLink::Watch() {
    Unwatch();
    const int Socket = mosquitto_socket(FMosq);
    // The socket can change with each connect, so the notifiers are rebuilt every time. WantWrite
    // enables writing only while the library has output queued.
    FRead = new QSocketNotifier(Socket, QSocketNotifier::Read, this);
    FWrite = new QSocketNotifier(Socket, QSocketNotifier::Write, this);
    connect(FRead, &QSocketNotifier::activated, this, &TMqttLink::Readable);
    connect(FWrite, &QSocketNotifier::activated, this, &TMqttLink::Writable);
    // The one-second period bounds how late a keep-alive ping or a library time-out is handled.
    FMisc->start(1000);
    WantWrite();
}

// A notifier may be the one whose signal is being handled.
void TMqttLink::Unwatch() {
    for (QSocketNotifier** Notifier : {&FRead, &FWrite}) {
        if (!*Notifier)
            continue;
        (*Notifier)->setEnabled(false);
        (*Notifier)->deleteLater();
        *Notifier = nullptr;
    }
    FMisc->stop();
}

void TMqttLink::Readable() {
    Settle(mosquitto_loop_read(FMosq, 1));
}

void TMqttLink::Writable() {
    Settle(mosquitto_loop_write(FMosq, 1));
}

// Keep-alive pings and the library's own time-outs.
void TMqttLink::Misc() {
    Settle(mosquitto_loop_misc(FMosq));
}

// The library closes its socket when the connection ends, whatever the call that saw it: outside
// its callbacks a publication or the disconnect is written at once.
void TMqttLink::Settle(int Code) {
    if (!FRead)
        return;
    // A good result with the socket still open keeps the link and re-arms the write notifier.
    // Anything else counts as a loss, named by the broker's refusal when OnConnect stored one.
    if (Code == MOSQ_ERR_SUCCESS && mosquitto_socket(FMosq) >= 0)
        return WantWrite();
    Lost(FRefusal.isEmpty() ? Words(Code) : FRefusal);
}

void TMqttLink::Lost(const QString& Why) {
    Unwatch();
    FConnected = false;
    // The refusal is cleared so that it cannot name a later loss. Back-off example: successive
    // losses wait 500, 1000, 2000, 4000 and 8000 ms, then 8000 ms each time, until OnConnect
    // resets the delay to 500.
    FRefusal.clear();
    if (FClosing) {
        emit Closed();
        return;
    }
    emit Down(Why);
    FRetry->start(FRetryMs);
    FRetryMs = std::min(FRetryMs * 2, kLastRetryMs);
}

void TMqttLink::WantWrite() {
    if (FWrite)
        FWrite->setEnabled(mosquitto_want_write(FMosq));
}

void TMqttLink::OnConnect(mosquitto*, void* Self, int Code) {
    auto* Link = static_cast<TMqttLink*>(Self);
    if (Code != 0) {
        // A non-zero code is a refusal. Its text is kept, without the full stop, for Settle to
        // report once the connection ends.
        Link->FRefusal = QString::fromLocal8Bit(mosquitto_connack_string(Code));
        Link->FRefusal.chop(Link->FRefusal.endsWith(u'.') ? 1 : 0);
        return;
    }
    Link->FConnected = true;
    Link->FRetryMs = kFirstRetryMs;
    emit Link->Up();
}

// What ended the connection is told by the call that saw it (Settle).
void TMqttLink::OnDisconnect(mosquitto*, void* Self, int) {
    // Only the flag changes here, so Publish refuses at once; the cleanup waits for Settle after
    // the loop call returns.
    static_cast<TMqttLink*>(Self)->FConnected = false;
}

void TMqttLink::OnMessage(mosquitto*, void* Self, const mosquitto_message* Message) {
    // The payload is copied with its explicit length, so it need not end in a zero byte.
    emit static_cast<TMqttLink*>(Self)->Received(
        QString::fromUtf8(Message->topic),
        QByteArray(static_cast<const char*>(Message->payload), Message->payloadlen));
}
