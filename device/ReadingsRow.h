#pragma once

#include "DevKinds.h"

#include <QDateTime>
#include <QStringList>

#include <array>

// Rows of the readings log: one per read, with a column per row label of the kind.

QStringList ReadingsHeader(int Kind);
// Values: column 1 of the value table, row by row, as shown.
QStringList ReadingsFields(const QDateTime& When, int Address, int Kind,
                           const std::array<QString, kRowCount>& Values);
