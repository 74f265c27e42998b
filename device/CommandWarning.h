#pragma once

#include <QString>
#include <QtGlobal>

// The commands that change what an instrument measures or whether it stays on the line, and
// what the operator is told before one goes out.
// LoopFault: an output current that a 4-20 mA loop reads as a fault. Threshold: a new alarm
// threshold, asked only where the site requires a reason for each change.
enum class TCommand { Zero, Calibrate, Reset, Service, LoopFault, Threshold };

struct TCommandWarning {
    QString Title; // the command's caption
    QString Does;  // what the instrument does with it
    QString Undo;  // how it is undone
    QString Go;    // the button that sends it
};

// Value: the calibration gas as typed, for Calibrate; the current as typed, for LoopFault; the
// threshold as typed, for Threshold.
TCommandWarning CommandWarning(TCommand Command, const QString& Value = QString());

// On kinds 0 to 3 the output current, in hundredths of a mA, outside 3,6-21,0 mA: a controller
// reads it as a fault of the loop (NAMUR NE 43).
bool IsLoopFaultCurrent(int Kind, int Register, qint32 Value);
