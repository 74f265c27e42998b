#pragma once

#include "MqttLink.h"

#include <cstddef>
#include <deque>

// What waits for the broker while it is away, in the order it was raised: alarms, and the
// retained messages, of which a newer one takes the place of the one held for its topic, as
// the broker keeps only the last. Bounded: past the bound the oldest goes.
class TGatewayOutbox {
public:
    explicit TGatewayOutbox(std::size_t Bound = kBound) : FBound(Bound) {}

    // False when the oldest message was dropped to make room.
    bool Hold(const TMqttMessage& Message);
    bool Holds(const QString& Topic) const;
    bool Empty() const { return FHeld.empty(); }
    // Everything held, oldest first; the outbox is empty after.
    std::deque<TMqttMessage> Take();

    static constexpr std::size_t kBound = 10000;

private:
    std::size_t FBound;
    std::deque<TMqttMessage> FHeld;
};
