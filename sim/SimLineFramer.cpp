/*
 * Feeds raw line bytes to a RequestFramer, passes each complete request to the callback, and
 * flushes a partial frame after kGapMs without bytes.
 */
#include "SimLineFramer.h"

SimLineFramer::SimLineFramer(TOnFrame onFrame, QObject* parent)
    : QObject(parent), FOnFrame(std::move(onFrame)) {
    FGapTimer.setSingleShot(true);
    FGapTimer.setInterval(kGapMs);
    connect(&FGapTimer, &QTimer::timeout, this, &SimLineFramer::Flush);
}

void SimLineFramer::Push(const quint8* data, qsizetype count) {
    for (const TDataByte& frame : FFramer.Push(data, count))
        FOnFrame(frame);
    // The timer restarts on every push that leaves bytes pending, so the gap is measured from the
    // last byte.
    if (FFramer.Pending())
        FGapTimer.start();
    else
        FGapTimer.stop();
}

void SimLineFramer::Reset() {
    FGapTimer.stop();
    FFramer.Flush();
}

void SimLineFramer::Flush() {
    const TDataByte frame = FFramer.Flush();
    if (!frame.empty())
        FOnFrame(frame);
}
