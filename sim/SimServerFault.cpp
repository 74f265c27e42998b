/*
 * Maps server-fault names to their kinds and usage text; a single table drives both parsing and
 * the --help lines, so the two always list the same faults.
 */
#include "SimServerFault.h"

#include <QStringList>

namespace {

constexpr int kMaxFloodKib = 1024;

struct TServerFaultName {
    const char* Name;
    SimServerFault::TKind Kind;
    const char* Usage;
    const char* Help;
};

const TServerFaultName kServerFaultNames[] = {
    {"none", SimServerFault::None, "none", "serve normally"},
    {"drop", SimServerFault::Drop, "drop", "close the connection at a request"},
    {"flood", SimServerFault::Flood, "flood[=KIB]",
     "KIB KiB of stray bytes at a request instead of its answer (default 64)"},
    {"stall", SimServerFault::Stall, "stall",
     "read and answer nothing, keeping the connection; what waits is served once it ends"},
};

} // namespace

bool ParseServerFault(const QString& text, SimServerFault& fault, QString& error) {
    const int eq = text.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? text : text.left(eq);
    for (const TServerFaultName& f : kServerFaultNames) {
        if (name != QLatin1String(f.Name))
            continue;
        fault.Kind = f.Kind;
        // Arg is set per kind before any value is read: "flood" alone gives 64 KiB, every other
        // kind gives 0.
        fault.Arg = f.Kind == SimServerFault::Flood ? kDefaultFloodKib : 0;
        if (eq < 0)
            return true;
        bool ok = false;
        fault.Arg = text.mid(eq + 1).toInt(&ok);
        // Only flood accepts a value, 1..kMaxFloodKib: "flood=16" passes, while "flood=0" and
        // "drop=1" fall through to the error.
        if (f.Kind == SimServerFault::Flood && ok && fault.Arg >= 1 && fault.Arg <= kMaxFloodKib)
            return true;
        error = f.Kind == SimServerFault::Flood
                    ? QStringLiteral("value of 'flood' must be 1..%1").arg(kMaxFloodKib)
                    : QStringLiteral("server fault '%1' takes no value").arg(name);
        return false;
    }
    // Names are compared exactly, case included, so "Drop" is unknown.
    error = QStringLiteral("'%1': unknown server fault").arg(text);
    return false;
}

QString ServerFaultHelp() {
    QStringList lines;
    for (const TServerFaultName& f : kServerFaultNames)
        lines << QStringLiteral("  %1 %2")
                     .arg(QLatin1String(f.Usage), -14)
                     .arg(QLatin1String(f.Help));
    return lines.join(QLatin1Char('\n'));
}
