#pragma once

#include "Instrument.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

// The instruments met on every line, each keyed by its port's device (path or URL) and its
// address, so that nothing known of one is ever taken for another's.
class TInstruments {
public:
    TInstrument& At(const QString& Device, quint8 Address);
    // Nothing before the first exchange with it.
    const TInstrument* Find(const QString& Device, quint8 Address) const;
    // An instrument that stopped answering is met anew at the next contact.
    void Forget(const QString& Device, quint8 Address);
    // What the line of Device said no longer holds once its settings change.
    void ForgetLine(const QString& Device);
    // The device and address of each instrument whose last words show its output fixed.
    std::vector<std::pair<QString, quint8>> WithOutputFixed() const;

private:
    std::map<std::pair<QString, quint8>, TInstrument> FItems;
};
