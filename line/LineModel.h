#pragma once

#include "LineRow.h"

#include <QObject>

#include <optional>
#include <vector>

class TInstruments;

// The instruments of the line view, one row each, keyed by port device and address; what the
// polling learns of each is noted here and announced row by row.
class TLineModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::vector<TLineRow>& Rows() const { return FRows; }
    // False when the instrument is listed already.
    bool Add(int Port, const QString& Device, quint8 Address);
    void Remove(int Index);
    void Clear();
    // -1 when not listed.
    int IndexOf(const QString& Device, quint8 Address) const;

    void NoteReading(const QString& Device, quint8 Address, const TLineReading& Reading);
    // An exchange failed; Silent when nothing came back at all.
    void NoteFailure(const QString& Device, quint8 Address, bool Silent);
    // Failures count from the view's opening.
    void ResetFailures();

signals:
    void RowChanged(int Index);
    // Rows were added or removed.
    void ListChanged();

private:
    std::vector<TLineRow> FRows;
};

// The kind of the row's last reading, or the one its instrument told before any reading.
std::optional<int> RowKind(const TLineRow& Row, const TInstruments& Instruments);
