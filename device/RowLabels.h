#pragma once

#include "DevKinds.h"

#include <QStringView>

#include <array>

// Column 0 of the value table per kind: RowLabels[kind][row]. Empty rows are empty strings.
extern const std::array<std::array<QStringView, kRowCount>, kDevKindCount> RowLabels;
