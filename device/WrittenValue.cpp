/*
 * Describes a register write in the window's terms by reusing the value table's layout instead of
 * a second register map. RowOfRegister finds a register's row by rendering probe images, ShownWord
 * renders the written word through that row, WriteCommandName names the write, and ReadBackMatches
 * decides whether a later read confirms it. The service, gas and status registers are taken as
 * commands before any row lookup.
 */
#include "WrittenValue.h"

#include "CommandRegisters.h"
#include "RowLabels.h"
#include "ValueFormat.h"
#include "ValueTexts.h"

namespace {

TRegImage WithWord(TRegImage Image, quint16 Reg, quint16 Word) {
    const quint8 Bytes[] = {quint8(Word >> 8), quint8(Word & 0xFF)};
    Image.StoreReply(Reg, Bytes, sizeof Bytes);
    return Image;
}

QString GasCommandName(int Kind, quint16 Word, const TRegImage& Image) {
    if (HasOutputFixedBit(Kind) && IsOutputFixed(Image))
        return Word == 0 ? QStringLiteral("4мА") : QStringLiteral("20мА");
    if (Word == kZeroCode)
        return QStringLiteral("Уст. 0");
    if (Word == kResetCode)
        return QStringLiteral("Сброс");
    return QStringLiteral("Градуировка");
}

} // namespace

// The row whose text follows the register: the value table's layout is kept in one place.
int RowOfRegister(int Kind, quint16 Reg) {
    if (Reg >= TRegImage::kSize)
        return -1;
    const TRegImage Zeros;
    const TValueTexts Before = ValueTexts(Kind, Zeros);
    // A register no row reads leaves every text unchanged and gives -1; one shown in several rows,
    // like register 10 of kind 5 in both date and time, gives the lowest such row.
    const TValueTexts After = ValueTexts(Kind, WithWord(Zeros, Reg, 0x1234));
    for (int Row = 0; Row < kRowCount; ++Row)
        if (Before[Row] != After[Row])
            return Row;
    return -1;
}

QString ShownWord(int Kind, quint16 Reg, quint16 Word, const TRegImage& Image) {
    const int Row = RowOfRegister(Kind, Reg);
    if (Row < 0)
        return Hex(Word);
    // The dereference holds because the rows a kind writes depend on the kind alone, so the
    // differing row is filled for any image.
    return *ValueTexts(Kind, WithWord(Image, Reg, Word))[Row];
}

QString WriteCommandName(int Kind, quint16 Reg, quint16 Word, const TRegImage& Image) {
    if (Reg == kServiceRegister)
        return QStringLiteral("Переключить");
    if (Reg == GasRegister(Kind))
        return GasCommandName(Kind, Word, Image);
    if (HasOutputFixedBit(Kind) && Reg == kStatusRegister)
        return Word & kOutputFixedBit ? QStringLiteral("Фиксировать")
                                      : QStringLiteral("Фиксировать (снять)");
    const int Row = RowOfRegister(Kind, Reg);
    if (Row < 0)
        return QStringLiteral("Регистр %1").arg(Reg);
    return RowLabels[Kind][Row].toString();
}

std::optional<bool> ReadBackMatches(int Kind, quint16 Reg, quint16 Written, quint16 Read) {
    if (Reg == kServiceRegister || Reg == GasRegister(Kind))
        return std::nullopt;
    if (HasOutputFixedBit(Kind) && Reg == kStatusRegister)
        return (Written & kOutputFixedBit) == (Read & kOutputFixedBit);
    return Written == Read;
}
