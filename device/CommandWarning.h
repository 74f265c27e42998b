#pragma once

#include <QString>

// The commands that change what an instrument measures or whether it stays on the line, and
// what the operator is told before one goes out.
enum class TCommand { Zero, Calibrate, Reset, Service };

struct TCommandWarning {
    QString Title; // the command's caption
    QString Does;  // what the instrument does with it
    QString Undo;  // how it is undone
    QString Go;    // the button that sends it
};

// Value: the calibration gas as typed, for Calibrate.
TCommandWarning CommandWarning(TCommand Command, const QString& Value = QString());
