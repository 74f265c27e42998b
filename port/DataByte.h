#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// Growable byte array with its own length: request frames, the reply being
// received, the data to write and the data of the last accepted reply.
using TDataByte = std::vector<std::uint8_t>;

// The same bytes as Qt's signals carry them.
inline QByteArray ByteArrayOf(const TDataByte& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}
