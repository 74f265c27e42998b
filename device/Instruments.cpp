/*
 * Keeps what is known of each instrument in a map keyed by port device and address, and a second
 * map of copies of forgotten instruments whose output was fixed. Forgetting moves such an
 * instrument's last state into the second map. WithOutputFixed merges both maps, and a live
 * instrument with words of its own overrides its kept copy.
 */
#include "Instruments.h"

#include "CommandRegisters.h"

namespace {

bool OutputFixed(const TInstrument& Item) {
    return HasOutputFixedBit(Item.Image.OwnerKind()) && IsOutputFixed(Item.Image);
}

} // namespace

TInstrument& TInstruments::At(const QString& Device, quint8 Address) {
    // operator[] makes an empty record at the first contact, so callers always get one to fill.
    return FItems[{Device, Address}];
}

const TInstrument* TInstruments::Find(const QString& Device, quint8 Address) const {
    const auto It = FItems.find({Device, Address});
    return It == FItems.end() ? nullptr : &It->second;
}

void TInstruments::Forget(const QString& Device, quint8 Address) {
    const auto It = FItems.find({Device, Address});
    if (It == FItems.end())
        return;
    KeepFixed(It->first, It->second);
    FItems.erase(It);
}

void TInstruments::ForgetLine(const QString& Device) {
    for (auto It = FItems.begin(); It != FItems.end();) {
        if (It->first.first != Device) {
            ++It;
            continue;
        }
        KeepFixed(It->first, It->second);
        // erase hands back the next element, so the walk goes on without using an erased iterator.
        It = FItems.erase(It);
    }
}

// An instrument forgotten before it answered a read again leaves what was known as it was.
void TInstruments::KeepFixed(const TKey& Key, const TInstrument& Item) {
    if (OutputFixed(Item))
        FLeftFixed[Key] = Item;
    else if (Item.Image.OwnerKind() >= 0)
        FLeftFixed.erase(Key);
}

// An instrument that has answered since it was forgotten tells anew.
std::vector<TFixedOutput> TInstruments::WithOutputFixed() const {
    std::map<TKey, const TInstrument*> Fixed;
    for (const auto& [Key, Item] : FLeftFixed) {
        const auto Now = FItems.find(Key);
        if (Now == FItems.end() || Now->second.Image.OwnerKind() < 0)
            Fixed[Key] = &Item;
    }
    for (const auto& [Key, Item] : FItems)
        if (OutputFixed(Item))
            Fixed[Key] = &Item;
    std::vector<TFixedOutput> Outputs;
    for (const auto& [Key, Item] : Fixed)
        Outputs.push_back({Key.first, Key.second, Item->Image.OwnerKind(),
                           Item->Image[kStatusRegister], Item->Serial});
    return Outputs;
}
