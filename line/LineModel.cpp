/*
 * Keeps the line view's rows and what polling learns of them. Add, Remove and Clear change the
 * list and emit ListChanged, while NoteReading, NoteFailure and ResetFailures change rows in place
 * and emit RowChanged with the row's index. Rows are found by device and address through a linear
 * search, so the same address on two devices makes two rows.
 */
#include "LineModel.h"

#include "Instruments.h"

bool TLineModel::Add(int Port, const QString& Device, quint8 Address) {
    // Port is not part of the key, so an address already listed on the device is refused whatever
    // Port is given.
    if (IndexOf(Device, Address) >= 0)
        return false;
    TLineRow Row;
    Row.Port = Port;
    Row.Device = Device;
    Row.Address = Address;
    FRows.push_back(Row);
    emit ListChanged();
    return true;
}

void TLineModel::Remove(int Index) {
    FRows.erase(FRows.begin() + Index);
    emit ListChanged();
}

void TLineModel::Clear() {
    FRows.clear();
    emit ListChanged();
}

int TLineModel::IndexOf(const QString& Device, quint8 Address) const {
    for (std::size_t Index = 0; Index < FRows.size(); ++Index)
        if (FRows[Index].Device == Device && FRows[Index].Address == Address)
            return int(Index);
    return -1;
}

void TLineModel::NoteReading(const QString& Device, quint8 Address, const TLineReading& Reading) {
    const int Index = IndexOf(Device, Address);
    // Results for an instrument removed in the meantime are dropped.
    if (Index < 0)
        return;
    FRows[Index].Last = Reading;
    // A reading clears Silent but keeps the Failures count, which only ResetFailures sets back to
    // zero.
    FRows[Index].Silent = false;
    emit RowChanged(Index);
}

void TLineModel::NoteFailure(const QString& Device, quint8 Address, bool Silent) {
    const int Index = IndexOf(Device, Address);
    if (Index < 0)
        return;
    ++FRows[Index].Failures;
    FRows[Index].Silent = Silent;
    emit RowChanged(Index);
}

void TLineModel::ResetFailures() {
    for (std::size_t Index = 0; Index < FRows.size(); ++Index) {
        FRows[Index].Failures = 0;
        emit RowChanged(int(Index));
    }
}

std::optional<int> RowKind(const TLineRow& Row, const TInstruments& Instruments) {
    if (Row.Last)
        return Row.Last->Kind;
    const TInstrument* Instrument = Instruments.Find(Row.Device, Row.Address);
    return Instrument ? Instrument->Kind : std::nullopt;
}
