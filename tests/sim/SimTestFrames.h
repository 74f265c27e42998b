#pragma once

#include "DataByte.h"
#include "RtuFrame.h"

#include <QByteArray>
#include <QMetaType>

#include <initializer_list>

// A frame of the given bytes followed by its CRC.
inline TDataByte WithCrc(std::initializer_list<quint8> bytes) {
    TDataByte frame(bytes);
    AppendFrameCRC(frame);
    return frame;
}

inline QByteArray Bytes(const TDataByte& frame) {
    return ByteArrayOf(frame);
}

inline TDataByte Frame(const QByteArray& bytes) {
    return TDataByte(bytes.begin(), bytes.end());
}

// Frame bytes without the CRC, for tables.
inline QByteArray Body(const TDataByte& frame) {
    return Bytes(frame).left(qsizetype(frame.size()) - 2);
}

Q_DECLARE_METATYPE(TDataByte)
