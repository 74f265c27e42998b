#include "Gateway.h"

#include "LinePort.h"
#include "PortNames.h"

#include <QTextStream>
#include <QTimer>

TGateway::TGateway(const TGatewaySettings& Settings, QTextStream& Log, QObject* Parent)
    : QObject(Parent), FSettings(Settings), FLog(Log) {
    List();
    connect(&FModel, &TLineModel::RowChanged, this, &TGateway::RowChanged);
    connect(&FLink, &TMqttLink::Up, this, &TGateway::Up);
    connect(&FLink, &TMqttLink::Down, this, &TGateway::Down);
    connect(&FLink, &TMqttLink::Closed, this, &TGateway::Stopped);
    connect(&FLink, &TMqttLink::Received, this, &TGateway::Command);
}

TGateway::~TGateway() = default;

bool TGateway::Start(QString* Error) {
    const TMqttEndpoint& Broker = FSettings.Broker;
    if (!FLink.Open(Broker, GatewayJson::Presence(FSettings.Site, false), Error))
        return false;
    Say(QStringLiteral("site %1: %2 instruments, broker %3:%4")
            .arg(FSettings.Site)
            .arg(FModel.Rows().size())
            .arg(Broker.Host)
            .arg(Broker.Port));
    UseLines();
    FPolling.Start();
    PacePorts();
    return true;
}

void TGateway::Reload(const TGatewaySettings& New) {
    if (New.Site != FSettings.Site || New.Broker.Host != FSettings.Broker.Host ||
        New.Broker.Port != FSettings.Broker.Port)
        Say(QStringLiteral("the broker and the site change only with a restart"));
    FSettings.Lists = New.Lists;
    FSettings.PollPeriodMs = New.PollPeriodMs;
    FSettings.Lines = New.Lines;
    UseLines();
    std::set<TKey> Listed;
    for (const TGatewayList& List : FSettings.Lists)
        for (const TLineEntry& Entry : List.Entries)
            Listed.insert({PortPath(Entry.Port), Entry.Address});
    for (int Index = int(FModel.Rows().size()) - 1; Index >= 0; --Index) {
        const TLineRow& Row = FModel.Rows()[std::size_t(Index)];
        if (Listed.count(KeyOf(Row)))
            continue;
        // An empty retained message takes the retained one away.
        Publish({GatewayJson::InstrumentTopic(FSettings.Site, Row, "state"), {}, 1, true}, true);
        FTold.erase(KeyOf(Row));
        FModel.Remove(Index);
    }
    List();
    PacePorts();
    Say(QStringLiteral("site lists reread: %1 instruments").arg(FModel.Rows().size()));
}

// Each port's line settings belong to its queue; what its instruments said at others is forgotten.
void TGateway::UseLines() {
    for (const auto& [Com, Line] : FSettings.Lines)
        FBus.SetLine(PortPath(Com), Line);
}

// Adds the instruments listed that are not yet.
void TGateway::List() {
    for (const TGatewayList& List : FSettings.Lists)
        for (const TLineEntry& Entry : List.Entries)
            FModel.Add(Entry.Port, PortPath(Entry.Port), Entry.Address);
}

void TGateway::Stop() {
    if (FStopping)
        return;
    FStopping = true;
    FPolling.Stop();
    if (FLink.Connected())
        FLink.Publish(GatewayJson::Presence(FSettings.Site, false));
    FLink.Close();
    QTimer::singleShot(kStopWaitMs, this, &TGateway::Stopped);
}

// A port's round ends its turn; the next begins a poll period later.
void TGateway::PacePorts() {
    for (const TLineRow& Row : FModel.Rows()) {
        TLinePort* Port = FPolling.Port(Row.Device);
        if (!Port || !FPaced.insert(Row.Device).second)
            continue;
        connect(Port, &TLinePort::RoundEnded, this, [this, Port] {
            Port->Stop();
            if (!FStopping)
                QTimer::singleShot(FSettings.PollPeriodMs, Port, &TLinePort::Start);
        });
    }
}

// Runs as the poll that changed the row ends: its state when that changed, its reading, and
// an alarm raised or cleared.
void TGateway::RowChanged(int Index) {
    const TLineRow& Row = FModel.Rows()[std::size_t(Index)];
    TTold& Told = FTold[KeyOf(Row)];
    const bool Failed = Row.Failures != Told.Failures;
    Told.Failures = Row.Failures;
    const TMqttMessage State = GatewayJson::State(FSettings.Site, Row);
    if (State.Payload != Told.State) {
        Told.State = State.Payload;
        Publish(State, true);
    }
    if (!Failed && Row.Last)
        Publish(GatewayJson::Reading(FSettings.Site, Row), false);
    const TGatewayAlarm Alarm = RowAlarm(Row);
    if (Alarm != Told.Alarm) {
        Told.Alarm = Alarm;
        const QDateTime At = Failed || !Row.Last ? QDateTime::currentDateTimeUtc() : Row.Last->At;
        Publish(GatewayJson::Alarm(FSettings.Site, Row, Alarm, At), true);
    }
}

// Readings are of the moment and go only while the broker is there.
void TGateway::Publish(const TMqttMessage& Message, bool Keep) {
    if (FLink.Publish(Message) || !Keep)
        return;
    if (!FOutbox.Hold(Message) && !FDropping) {
        FDropping = true;
        Say(QStringLiteral("too much waits for the broker: the oldest messages held are dropped"));
    }
}

// The gateway's presence first, then every state the broker may have lost with a restart,
// then what waited, in order; only then anything new.
void TGateway::Up() {
    Say(QStringLiteral("connected to %1:%2").arg(FSettings.Broker.Host).arg(FSettings.Broker.Port));
    FWasUp = true;
    FDropping = false;
    FLink.Publish(GatewayJson::Presence(FSettings.Site, true));
    for (const TLineRow& Row : FModel.Rows()) {
        const TMqttMessage State = GatewayJson::State(FSettings.Site, Row);
        const auto Told = FTold.find(KeyOf(Row));
        if (Told != FTold.end() && !Told->second.State.isEmpty() && !FOutbox.Holds(State.Topic))
            FLink.Publish(State);
    }
    std::deque<TMqttMessage> Held = FOutbox.Take();
    while (!Held.empty() && FLink.Publish(Held.front()))
        Held.pop_front();
    // The broker went again: what it did not take waits on, still first.
    for (const TMqttMessage& Message : Held)
        FOutbox.Hold(Message);
    for (const QString& Filter : GatewayJson::CommandFilters(FSettings.Site))
        FLink.Subscribe(Filter);
}

void TGateway::Down(const QString& Why) {
    Say(QStringLiteral("%1 %2:%3: %4; trying again")
            .arg(FWasUp ? QStringLiteral("lost the broker") : QStringLiteral("no broker at"))
            .arg(FSettings.Broker.Host)
            .arg(FSettings.Broker.Port)
            .arg(Why));
    FWasUp = false;
}

void TGateway::Command(const QString& Topic) {
    Say(QStringLiteral("a command on %1 is ignored: the gateway writes nothing to instruments")
            .arg(Topic));
}

void TGateway::Say(const QString& What) {
    FLog << "orvik-gateway: " << What << '\n';
    FLog.flush();
}
