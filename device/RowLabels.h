#pragma once

#include "DevKinds.h"
#include "RegImage.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Column 0 of the value table per kind: RowLabels[kind][row]. Empty rows are empty strings.
// These are the words the journal and the readings log keep; the window shows ShownRowLabel.
extern const std::array<std::array<QStringView, kRowCount>, kDevKindCount> RowLabels;

// RowLabels[Kind][Row] in the interface's language.
QString ShownRowLabel(int Kind, int Row);

// The word of a threshold row (kThreshold1Row or kThreshold2Row), where the kind has that
// threshold.
std::optional<quint16> ThresholdWord(int Kind, const TRegImage& Image, int Row);
