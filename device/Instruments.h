#pragma once

#include "Instrument.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

// An instrument whose output was fixed when it was last heard of.
struct TFixedOutput {
    QString Device;
    quint8 Address;
    int Kind;       // the kind its words were read under
    quint16 Status; // its status word
    QString Serial;
};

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
    // Each instrument whose last words show its output fixed, also one forgotten since, until
    // it answers again.
    std::vector<TFixedOutput> WithOutputFixed() const;

private:
    using TKey = std::pair<QString, quint8>;
    void KeepFixed(const TKey& Key, const TInstrument& Item);

    std::map<TKey, TInstrument> FItems;
    // Forgotten instruments whose output was fixed: a lost reply does not free an output.
    std::map<TKey, TInstrument> FLeftFixed;
};
