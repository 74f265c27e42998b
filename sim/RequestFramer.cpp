#include "RequestFramer.h"

namespace {

// A counted request: its byte count sits at `countAt`, `fixed` bytes besides the data.
qint64 CountedLength(const TDataByte& head, std::size_t countAt, qint64 fixed) {
    return head.size() > countAt ? fixed + head[countAt] : 0;
}

} // namespace

qint64 RequestFramer::RequestLength(const TDataByte& head) {
    if (head.size() < 2)
        return 0;
    switch (head[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
        return 8;
    case 7:
    case 11:
    case 12:
    case 17:
        return 4;
    case 15:
    case 16:
        return CountedLength(head, 6, 9);
    case 22:
        return 10;
    case 23:
        return CountedLength(head, 10, 13);
    case 24:
        return 6;
    default:
        return -1;
    }
}

std::vector<TDataByte> RequestFramer::Push(const quint8* data, qsizetype count) {
    std::vector<TDataByte> frames;
    FBuffer.insert(FBuffer.end(), data, data + count);
    for (;;) {
        qint64 length = RequestLength(FBuffer);
        // No RTU frame is longer, so a stream without a gap is cut here at the latest.
        if (length < 0)
            length = kLongestFrame;
        if (length == 0 || qint64(FBuffer.size()) < length)
            break;
        frames.emplace_back(FBuffer.begin(), FBuffer.begin() + length);
        FBuffer.erase(FBuffer.begin(), FBuffer.begin() + length);
    }
    return frames;
}

TDataByte RequestFramer::Flush() {
    TDataByte frame;
    frame.swap(FBuffer);
    return frame;
}
