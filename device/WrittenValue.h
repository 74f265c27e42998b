#pragma once

#include "RegImage.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// What a write means on the window: the command's name and the value as the table shows it.

// Row of the value table that shows register Reg on Kind, or -1 when no row does.
int RowOfRegister(int Kind, quint16 Reg);
// Word in Reg as the table would show it once stored; four hex digits where no row shows Reg.
QString ShownWord(int Kind, quint16 Reg, quint16 Word, const TRegImage& Image);
// The command that writes Word to Reg, named as on the window; Image is what the window knew
// when it sent the write (it tells 4 and 20 mA from zero and calibration).
QString WriteCommandName(int Kind, quint16 Reg, quint16 Word, const TRegImage& Image);
// Whether Read, the word of Reg at the first read after Written was written to it, shows what
// was written: nothing where Written is a command (zero, reset, calibration, 4 or 20 mA, the
// service code), not a value the register keeps; of the status word only the output-fixed
// bit counts, the rest being the instrument's own.
std::optional<bool> ReadBackMatches(int Kind, quint16 Reg, quint16 Written, quint16 Read);
