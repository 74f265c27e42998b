#pragma once

#include "RegImage.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The last accepted read of an instrument of the line, kept by the view after the instrument
// stops answering, so that its last values stay in sight.
struct TLineReading {
    int Kind = 0;
    TRegImage Image;
    QDateTime At;
};

// One instrument of the line view: where it is, what it last said, how often it failed.
struct TLineRow {
    int Port = 0;   // n of COMn
    QString Device; // what COMn stood for when the row was added
    quint8 Address = 0;
    std::optional<TLineReading> Last;
    int Failures = 0;    // since the view was opened
    bool Silent = false; // its last exchange got no answer
};
