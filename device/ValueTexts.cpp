#include "ValueTexts.h"

#include "ValueFormat.h"

namespace {

// Kinds 0..3: each kind shows the rows whose registers lie in its read window. Kind 2 leaves
// row 10 alone: register 13 is outside its window, so its word could only be stale.
void LayoutMB(int kind, const TRegImage& r, TValueTexts& rows) {
    rows[kSerialRow] = SerialText(kind, r);
    rows[1] = Gas(r[2]);
    rows[2] = Hundredths(r[3]);
    rows[3] = Hex(r[1]);
    rows[4] = Hundredths(r[4]);
    if (kind >= 1) {
        rows[5] = Hundredths(r[8]);
        rows[6] = Hundredths(r[9]);
        rows[7] = Hundredths(r[7]);
    }
    if (kind >= 2) {
        rows[8] = Hundredths(r[10]);
        rows[9] = PairDecimal(r[12], r[11]);
    }
    if (kind >= 3)
        rows[10] = Hundredths(r[13]);
}

// Kinds 4 and 5: alike in registers 1..6, different from register 7 on.
void Layout2x(int kind, const TRegImage& r, TValueTexts& rows) {
    rows[kSerialRow] = SerialText(kind, r);
    rows[1] = Gas(r[5]);
    rows[2] = Hundredths(r[4]);
    rows[3] = Hex(r[3]);
    rows[5] = Hundredths(r[6]);
    if (kind == 4) {
        rows[4] = Hundredths(r[7]);
        return;
    }
    rows[4] = WordDecimal(r[8]);
    rows[6] = Hundredths(r[7]);
    rows[7] = DateText(r[9], r[10]);
    rows[8] = TimeText(r[10], r[11]);
}

} // namespace

QString SerialText(int kind, const TRegImage& image) {
    return kind <= 3 ? PairDecimal(image[6], image[5]) : PairDecimal(image[2], image[1]);
}

TValueTexts ValueTexts(int kind, const TRegImage& image) {
    Q_ASSERT(kind >= 0 && kind < kDevKindCount);
    TValueTexts rows;
    if (kind <= 3)
        LayoutMB(kind, image, rows);
    else
        Layout2x(kind, image, rows);
    return rows;
}
