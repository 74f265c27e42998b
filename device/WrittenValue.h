#pragma once

#include "RegImage.h"

#include <QString>
#include <QtGlobal>

// What a write means on the window: the command's name and the value as the table shows it.

// Row of the value table that shows register Reg on Kind, or -1 when no row does.
int RowOfRegister(int Kind, quint16 Reg);
// Word in Reg as the table would show it once stored; four hex digits where no row shows Reg.
QString ShownWord(int Kind, quint16 Reg, quint16 Word, const TRegImage& Image);
// The command that writes Word to Reg, named as on the window; Image is what the window knew
// when it sent the write (it tells 4 and 20 mA from zero and calibration).
QString WriteCommandName(int Kind, quint16 Reg, quint16 Word, const TRegImage& Image);
