#pragma once

#include "RegImage.h"

#include <optional>

// The gas concentration of the last read in %об, or nothing where the word is a mark that the
// table shows in hex.
std::optional<double> GasReading(int Kind, const TRegImage& Image);
