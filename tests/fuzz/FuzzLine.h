#pragma once

#include "FuzzBytes.h"
#include "RtuFrame.h"

// A piece of what crosses the line: `head`, then fewer than `below` bytes of the input, and
// a CRC over all of it when `crc`, so that whole frames are reached without guessing one.
inline TDataByte LinePiece(TFuzzBytes& in, TDataByte head, quint8 below, bool crc) {
    const auto [bytes, n] = in.Take(in.Byte() % below);
    head.insert(head.end(), bytes, bytes + n);
    if (crc)
        AppendFrameCRC(head);
    return head;
}
