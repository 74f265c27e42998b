#include "Instruments.h"

#include "CommandRegisters.h"

TInstrument& TInstruments::At(const QString& Device, quint8 Address) {
    return FItems[{Device, Address}];
}

const TInstrument* TInstruments::Find(const QString& Device, quint8 Address) const {
    const auto It = FItems.find({Device, Address});
    return It == FItems.end() ? nullptr : &It->second;
}

void TInstruments::Forget(const QString& Device, quint8 Address) {
    FItems.erase({Device, Address});
}

void TInstruments::ForgetLine(const QString& Device) {
    for (auto It = FItems.begin(); It != FItems.end();)
        It = It->first.first == Device ? FItems.erase(It) : std::next(It);
}

std::vector<std::pair<QString, quint8>> TInstruments::WithOutputFixed() const {
    std::vector<std::pair<QString, quint8>> Fixed;
    for (const auto& [Key, Item] : FItems)
        if (HasOutputFixedBit(Item.Image.OwnerKind()) && IsOutputFixed(Item.Image))
            Fixed.push_back(Key);
    return Fixed;
}
