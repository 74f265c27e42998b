#pragma once

#include "RegImage.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Everything known of one instrument on a line, found by its port's device and its address.
struct TInstrument {
    // The words of its last accepted replies, owned by the address and the kind they were
    // read under.
    TRegImage Image;
    // As the table showed it after the last read; empty before the first.
    QString Serial;
    // What its read windows told; nothing while unknown (not asked, or not settled by them).
    std::optional<int> Kind;
    // Its kind has been asked, whatever the answer; asked again once it stops answering.
    bool KindAsked = false;
    // When it last answered, in local time or UTC (the line's), so shown through toLocalTime;
    // not valid before its first accepted reply.
    QDateTime LastReply;
};
