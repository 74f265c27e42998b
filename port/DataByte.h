#pragma once

#include <cstdint>
#include <vector>

// Growable byte array with its own length: request frames, the reply being
// received, the data to write and the data of the last accepted reply.
using TDataByte = std::vector<std::uint8_t>;
