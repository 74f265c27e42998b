#pragma once

#include "LineRow.h"

#include <QString>

// What the line view shows of a reading: the value table's texts of the same registers.
struct TLineTexts {
    QString Serial;
    QString Gas;
    QString Temperature;
    QString Status;
    QString Threshold1; // empty where the kind has none
    QString Threshold2;
};

TLineTexts LineTexts(const TLineReading& Reading);

// The gas against the thresholds: at or above threshold 2, at or above threshold 1, or below
// both (also when the gas word is a mark of the instrument's state).
enum class TLineAlarm { None, Threshold1, Threshold2 };
TLineAlarm LineAlarm(const TLineReading& Reading);
