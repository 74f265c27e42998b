#include "DevKinds.h"

namespace {

// Kinds 0..3 share one register layout; 4 and 5 another, with the gas concentration (which
// calibration writes) in register 5 and the thresholds in 6 and 7. SBtWrMagnet and
// SBtWrCurrent keep their targets.
constexpr std::array<TDevKind, kDevKindCount> kKinds = {{
    {u"ОРВИК-X-X1 MB1", 1, 6, {2, 8, 9, 7, 10}, {false, false, false, false, false}},
    {u"ОРВИК-X-X1 MB2", 1, 9, {2, 8, 9, 7, 10}, {true, true, true, false, false}},
    {u"ОРВИК-X-X1 MB3", 1, 12, {2, 8, 9, 7, 10}, {true, true, true, true, true}},
    {u"ОРВИК-X-X1 MB4", 1, 13, {2, 8, 9, 7, 10}, {true, true, true, true, true}},
    // Threshold 1 is shown on kind 4, so it can be set there too.
    {u"ОРВИК-X-20", 1, 7, {5, 6, 7, 7, 10}, {true, false, false, false, false}},
    {u"ОРВИК-X-22", 1, 11, {5, 6, 7, 7, 10}, {true, true, false, false, false}},
}};

} // namespace

const TDevKind& DevKind(int kind) {
    Q_ASSERT(kind >= 0 && kind < kDevKindCount);
    return kKinds[kind];
}
