#pragma once

#include "RequestFramer.h"

#include <QObject>
#include <QTimer>

#include <functional>

// The requests on one line as they complete: by the length their function implies, or
// for functions of unknown layout by the line falling silent for kGapMs.
class SimLineFramer : public QObject {
public:
    static constexpr int kGapMs = 20;
    using TOnFrame = std::function<void(const TDataByte&)>;

    SimLineFramer(TOnFrame onFrame, QObject* parent = nullptr);
    // Bytes as they arrive, in any pieces.
    void Push(const quint8* data, qsizetype count);
    // The line went away: what was buffered is dropped.
    void Reset();

private:
    void Flush();

    TOnFrame FOnFrame;
    RequestFramer FFramer;
    QTimer FGapTimer;
};
