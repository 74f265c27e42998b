#pragma once

#include "RegImage.h"
#include "WriteRules.h"

#include <QString>
#include <QtGlobal>

// Whether a value typed in the entry dialog may be written to register reg of a kind: the
// write rules first; on the gas register a calibration value besides, which is never one of
// the command codes that the same register takes (zero, reset), at least 0,01 and not above
// the measuring range on the kinds that report one.
bool IsEntryAccepted(int kind, quint8 reg, qint32 value, const TRegImage& image);

// The values IsEntryAccepted takes, as the dialog tells the operator: "от 0,00 до 20,00", with
// the command codes that fall inside named apart.
QString EntryRangeText(int kind, quint8 reg, const TRegImage& image);
