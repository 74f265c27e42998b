#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>

// The six instrument kinds, indexed as the items of CBDev (FDevKind).
constexpr int kDevKindCount = 6;
// Rows of the value table.
constexpr int kRowCount = 11;
// The row that shows the serial number, on every kind.
constexpr int kSerialRow = 0;
// The rows of the values the window edits and the line view shows, on the kinds that have
// them (RowLabels leaves the others empty).
constexpr int kGasRow = 1;
constexpr int kTemperatureRow = 2;
constexpr int kStatusRow = 3;
constexpr int kThreshold1Row = 5;
constexpr int kThreshold2Row = 6;
constexpr int kMagnetRow = 7;
constexpr int kCurrentRow = 8;

// Write target (register number) that each command button carries in its Tag.
struct TWriteTargets {
    int BtCalb;
    int SBtWrLimit1;
    int SBtWrLimit2;
    int SBtWrMagnet;
    int SBtWrCurrent;
};

// Enabled state of the command controls that a kind switches. BtCalb is never disabled
// by a kind, so it has no entry here.
struct TKindControls {
    bool SBtWrLimit1;
    bool SBtWrLimit2;
    bool SBtWrMagnet;
    bool SBtWrCurrent;
    bool GBCur;
};

struct TDevKind {
    QStringView Item; // the kind's name as records keep it; CBDev shows ShownKindName
    quint8 FReadStart;
    quint8 FReadCount;
    TWriteTargets Tags;
    TKindControls Enabled;
};

// The kind selected at start-up.
constexpr int kStartDevKind = 3;

// Row of the kind table; kind must be 0..kDevKindCount - 1.
const TDevKind& DevKind(int kind);

// The kind's name in the interface's language.
QString ShownKindName(int kind);
