#pragma once

#include "DevKinds.h"

#include <QString>
#include <QStringView>

#include <array>

// Column 0 of the value table per kind: RowLabels[kind][row]. Empty rows are empty strings.
// These are the words the journal and the readings log keep; the window shows ShownRowLabel.
extern const std::array<std::array<QStringView, kRowCount>, kDevKindCount> RowLabels;

// RowLabels[Kind][Row] in the interface's language.
QString ShownRowLabel(int Kind, int Row);
