#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

// Last known words of holding registers 0..13, all zero until a reply carries them.
class TRegImage {
public:
    static constexpr int kSize = 14;

    // Register n's word; registers outside 0..13 read as 0.
    quint16 operator[](int reg) const;

    // Stores the data bytes of an accepted reply to a request starting at register offset:
    // one big-endian word per register. A trailing odd byte is ignored, and words for
    // registers above 13 (the echo of the command register 99) are dropped.
    void StoreReply(quint16 offset, const quint8* data, qsizetype size);
    void StoreReply(quint16 offset, const QByteArray& data);

    // The words are from now on those of the instrument at address of kind. Another
    // instrument's words are dropped first, so that the image never mixes two instruments.
    void SetOwner(quint8 address, int kind);
    // Whether the words are those of the instrument at address of kind; false before the
    // first reply.
    bool BelongsTo(quint8 address, int kind) const;
    // The kind the words were read under; -1 before the first reply.
    int OwnerKind() const { return FOwnerKind; }

private:
    std::array<quint16, kSize> FWords{};
    quint8 FOwnerAddress = 0; // no slave has address 0
    int FOwnerKind = -1;
};
