#pragma once

#include <QString>

#include <functional>

class TModbusM;

// The master of the main window. The line polls the window's port through it, never opening
// that port a second time, and only while the window leaves it free, so that an operator's
// command waits at most for the exchange on the line.
struct TSharedMaster {
    TModbusM* Master = nullptr;
    // The device the window's port stands for now.
    std::function<QString()> Device;
    // Nothing of the window's is outstanding or due within WithinMs.
    std::function<bool(int WithinMs)> Free;
    // An exchange of the line on it begins (true) or has been handled (false).
    std::function<void(bool Busy)> Busy;
    // An exchange of the line on a master of its own on Device begins (true) or has ended and
    // let the port go (false): a window that turned to Device meanwhile waits for it.
    std::function<void(const QString& Device, bool Busy)> OwnBusy;
};
