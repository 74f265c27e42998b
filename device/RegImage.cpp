/*
 * Keeps a 14-word register image tied to one instrument: SetOwner clears it when the address or
 * kind changes, StoreReply fills it from reply bytes, and operator[] reads it.
 */
#include "RegImage.h"

quint16 TRegImage::operator[](int reg) const {
    return reg >= 0 && reg < kSize ? FWords[reg] : 0;
}

void TRegImage::StoreReply(quint16 offset, const quint8* data, qsizetype size) {
    const qsizetype words = size / 2;
    // For example, offset 10 with 10 bytes stores registers 10..13 and drops the fifth word.
    for (qsizetype i = 0; i < words && offset + i < kSize; ++i)
        FWords[offset + i] = quint16(data[2 * i] << 8 | data[2 * i + 1]);
}

void TRegImage::StoreReply(quint16 offset, const QByteArray& data) {
    StoreReply(offset, reinterpret_cast<const quint8*>(data.constData()), data.size());
}

void TRegImage::SetOwner(quint8 address, int kind) {
    if (BelongsTo(address, kind))
        return;
    FWords.fill(0);
    FOwnerAddress = address;
    FOwnerKind = kind;
}

bool TRegImage::BelongsTo(quint8 address, int kind) const {
    return address != 0 && address == FOwnerAddress && kind == FOwnerKind;
}
