#pragma once

#include "DataByte.h"

#include <QtGlobal>

#include <vector>

// Cuts the bytes a master sends into request frames. A frame ends when it has the length
// its function implies; for functions of unknown layout the line's silence ends it (Flush),
// or its length reaching kLongestFrame.
class RequestFramer {
public:
    static constexpr qint64 kLongestFrame = 256;

    // Appends bytes as they arrive, in any pieces; returns the frames they complete.
    std::vector<TDataByte> Push(const quint8* data, qsizetype count);
    // The line fell silent: whatever is buffered is taken as one frame (possibly empty).
    TDataByte Flush();
    bool Pending() const { return !FBuffer.empty(); }

    // Length of the request whose first bytes are `head`: 0 while not yet known,
    // -1 for a function whose layout is not known.
    static qint64 RequestLength(const TDataByte& head);

private:
    TDataByte FBuffer;
};
