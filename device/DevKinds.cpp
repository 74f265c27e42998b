#include "DevKinds.h"

#include <QCoreApplication>

namespace {

// Each name is also the message its translation is found by.
constexpr QStringView kMB1 = u"" QT_TRANSLATE_NOOP("DevKinds", "ОРВИК-X-X1 MB1");
constexpr QStringView kMB2 = u"" QT_TRANSLATE_NOOP("DevKinds", "ОРВИК-X-X1 MB2");
constexpr QStringView kMB3 = u"" QT_TRANSLATE_NOOP("DevKinds", "ОРВИК-X-X1 MB3");
constexpr QStringView kMB4 = u"" QT_TRANSLATE_NOOP("DevKinds", "ОРВИК-X-X1 MB4");
constexpr QStringView kX20 = u"" QT_TRANSLATE_NOOP("DevKinds", "ОРВИК-X-20");
constexpr QStringView kX22 = u"" QT_TRANSLATE_NOOP("DevKinds", "ОРВИК-X-22");

// Kinds 0..3 share one register layout; 4 and 5 another, with the gas concentration (which
// calibration writes) in register 5 and the thresholds in 6 and 7. SBtWrMagnet and
// SBtWrCurrent keep their targets.
constexpr std::array<TDevKind, kDevKindCount> kKinds = {{
    {kMB1, 1, 6, {2, 8, 9, 7, 10}, {false, false, false, false, false}},
    {kMB2, 1, 9, {2, 8, 9, 7, 10}, {true, true, true, false, false}},
    {kMB3, 1, 12, {2, 8, 9, 7, 10}, {true, true, true, true, true}},
    {kMB4, 1, 13, {2, 8, 9, 7, 10}, {true, true, true, true, true}},
    // Threshold 1 is shown on kind 4, so it can be set there too.
    {kX20, 1, 7, {5, 6, 7, 7, 10}, {true, false, false, false, false}},
    {kX22, 1, 11, {5, 6, 7, 7, 10}, {true, true, false, false, false}},
}};

} // namespace

const TDevKind& DevKind(int kind) {
    Q_ASSERT(kind >= 0 && kind < kDevKindCount);
    return kKinds[kind];
}

QString ShownKindName(int kind) {
    return QCoreApplication::translate("DevKinds", DevKind(kind).Item.toUtf8().constData());
}
