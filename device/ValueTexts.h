#pragma once

#include "DevKinds.h"
#include "RegImage.h"

#include <QString>

#include <array>
#include <optional>

// Column 1 of the value table for a kind: the text of each row the kind writes, or nothing
// for rows the kind leaves alone (they keep their text).
using TValueTexts = std::array<std::optional<QString>, kRowCount>;

TValueTexts ValueTexts(int kind, const TRegImage& image);
// The serial number's row alone, which every kind shows.
QString SerialText(int kind, const TRegImage& image);
