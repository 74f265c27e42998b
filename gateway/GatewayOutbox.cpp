/*
 * Holds messages while the broker is away: Hold appends, first dropping an older retained message
 * of the same topic, and past the bound drops the oldest; Take hands everything over oldest first
 * and leaves the outbox empty.
 */
#include "GatewayOutbox.h"

#include <algorithm>

bool TGatewayOutbox::Hold(const TMqttMessage& Message) {
    if (Message.Retain)
        FHeld.erase(std::remove_if(FHeld.begin(), FHeld.end(),
                                   [&](const TMqttMessage& Held) {
                                       return Held.Retain && Held.Topic == Message.Topic;
                                   }),
                    FHeld.end());
    FHeld.push_back(Message);
    if (FHeld.size() <= FBound)
        return true;
    FHeld.pop_front();
    return false;
}

bool TGatewayOutbox::Holds(const QString& Topic) const {
    return std::any_of(FHeld.begin(), FHeld.end(),
                       [&](const TMqttMessage& Held) { return Held.Topic == Topic; });
}

std::deque<TMqttMessage> TGatewayOutbox::Take() {
    std::deque<TMqttMessage> Taken;
    Taken.swap(FHeld);
    return Taken;
}
