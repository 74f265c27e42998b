/*
 * Parses fault settings and shapes faulty answers. A table ties each fault name to its kind,
 * whether it takes an argument, its default and bounds, and its help text; ParseFault and
 * FaultHelp both read it, so a row added there is parsed and listed alike. FaultyReply turns a
 * fault and a request into timed chunks, asking for the real answer only when the fault lets the
 * request be carried out.
 */
#include "SimFault.h"

#include "SimDevice.h"
#include "SimSlave.h"

#include <QStringList>

namespace {

struct TFaultName {
    const char* Name;
    SimFault::TKind Kind;
    bool TakesArg;
    int DefaultArg; // -1: the argument is required
    int MinArg;
    int MaxArg;
    const char* Usage;
    const char* Help;
};

// Echo's argument defaults to 0, its plain form, yet its minimum is 1, so echo=0 is refused;
// delay, exception and ack-delay have no default and need a value.
const TFaultName kFaultNames[] = {
    {"none", SimFault::None, false, 0, 0, 0, "none", "answer normally"},
    {"silence", SimFault::Silence, false, 0, 0, 0, "silence",
     "never answer; the request is not carried out"},
    {"delay", SimFault::Delay, true, -1, 0, 60000, "delay=MS", "answer after MS milliseconds"},
    {"bad-crc", SimFault::BadCrc, false, 0, 0, 0, "bad-crc", "answer with a wrong CRC"},
    {"exception", SimFault::Exception, true, -1, 1, 255, "exception=N",
     "answer exception N instead; not carried out"},
    {"ack-silence", SimFault::AckThenSilence, false, 0, 0, 0, "ack-silence",
     "carry the request out, answer exception 5 (acknowledge), then nothing"},
    {"ack-delay", SimFault::AckThenReply, true, -1, 0, 60000, "ack-delay=MS",
     "carry the request out, answer exception 5, then the answer MS ms later"},
    {"split", SimFault::Split, true, kDefaultSplitMs, 0, 60000, "split[=MS]",
     "answer in two parts, MS ms apart (default 200)"},
    {"garbage", SimFault::Garbage, true, kDefaultGarbageBytes, 1, 256, "garbage[=N]",
     "N stray bytes before the answer (default 4)"},
    {"echo", SimFault::Echo, true, 0, 1, 255, "echo[=N]",
     "the request back first, as an echoing adapter returns it, then the answer (or exception N "
     "instead; not carried out)"},
};

const TFaultName* FindFault(const QString& name) {
    for (const TFaultName& f : kFaultNames)
        if (name == QLatin1String(f.Name))
            return &f;
    return nullptr;
}

// A missing argument takes the default and fails only where there is none: "delay" alone fails,
// "split" gets kDefaultSplitMs. Any argument given to a fault that takes none is refused.
bool ParseArg(const TFaultName& f, const QString& arg, bool given, int& value, QString& error) {
    if (!given) {
        value = f.DefaultArg;
        if (value < 0)
            error = QStringLiteral("fault '%1' needs a value").arg(QLatin1String(f.Name));
        return value >= 0;
    }
    bool ok = false;
    value = arg.toInt(&ok);
    if (!f.TakesArg || !ok || value < f.MinArg || value > f.MaxArg) {
        error = f.TakesArg ? QStringLiteral("value of '%1' must be %2..%3")
                                 .arg(QLatin1String(f.Name))
                                 .arg(f.MinArg)
                                 .arg(f.MaxArg)
                           : QStringLiteral("fault '%1' takes no value").arg(QLatin1String(f.Name));
        return false;
    }
    return true;
}

// A fixed pattern, the same bytes for a given count, so a run can be repeated.
TDataByte GarbageBytes(int count) {
    TDataByte bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(quint8(0xA5 ^ (i * 0x3B)));
    return bytes;
}

} // namespace

bool ParseFault(const QString& text, int& address, SimFault& fault, QString& error) {
    const int colon = text.indexOf(QLatin1Char(':'));
    bool ok = false;
    // A missing colon, or one at the start, leaves ok false, so both fail with the address
    // message. "3:delay=500" gives address 3, the name delay and the argument 500.
    address = colon > 0 ? text.left(colon).toInt(&ok) : 0;
    if (!ok || address < 1 || address > 247) {
        error = QStringLiteral("'%1': expected ADDR:FAULT with ADDR 1..247").arg(text);
        return false;
    }
    const QString body = text.mid(colon + 1);
    const int eq = body.indexOf(QLatin1Char('='));
    const TFaultName* f = FindFault(eq < 0 ? body : body.left(eq));
    if (!f) {
        error = QStringLiteral("'%1': unknown fault").arg(text);
        return false;
    }
    fault.Kind = f->Kind;
    // Without '=', eq is -1 and mid(0) passes the whole body, which ParseArg ignores because given
    // is false.
    return ParseArg(*f, body.mid(eq + 1), eq >= 0, fault.Arg, error);
}

QString FaultHelp() {
    QStringList lines;
    for (const TFaultName& f : kFaultNames)
        lines << QStringLiteral("  %1 %2")
                     .arg(QLatin1String(f.Usage), -14)
                     .arg(QLatin1String(f.Help));
    return lines.join(QLatin1Char('\n'));
}

std::vector<SimChunk> FaultyReply(const SimFault& fault, const TDataByte& request,
                                  const std::function<TDataByte()>& answer) {
    // Silence, exception, and echo with N are settled before answer() runs, so those requests are
    // never carried out. The request must hold its address and function bytes, which Serve's
    // minimum frame size ensures.
    switch (fault.Kind) {
    case SimFault::Silence:
        return {};
    case SimFault::Exception:
        return {{0, ExceptionReply(request[0], request[1], quint8(fault.Arg))}};
    case SimFault::Echo: {
        const TDataByte reply =
            fault.Arg != 0 ? ExceptionReply(request[0], request[1], quint8(fault.Arg)) : answer();
        // An empty answer still sends the echo alone.
        return reply.empty() ? std::vector<SimChunk>{{0, request}}
                             : std::vector<SimChunk>{{0, request}, {0, reply}};
    }
    default:
        break;
    }
    TDataByte reply = answer();
    // An empty answer sends nothing, whatever the fault.
    if (reply.empty())
        return {};
    switch (fault.Kind) {
    case SimFault::AckThenSilence: // accepted, but the final answer never comes
        // answer() has already run, so the request is carried out although only the acknowledge is
        // sent.
        return {{0, ExceptionReply(request[0], request[1], SimException::Acknowledge)}};
    case SimFault::AckThenReply:
        return {{0, ExceptionReply(request[0], request[1], SimException::Acknowledge)},
                {fault.Arg, reply}};
    case SimFault::Delay:
        return {{fault.Arg, reply}};
    case SimFault::BadCrc:
        // Flipping every bit of the last CRC byte makes the check fail.
        reply.back() ^= 0xFF;
        return {{0, reply}};
    case SimFault::Split: {
        // The first half rounds down: a 7-byte reply sends 3 bytes at once and 4 after Arg ms.
        const auto half = reply.begin() + qsizetype(reply.size() / 2);
        return {{0, TDataByte(reply.begin(), half)}, {fault.Arg, TDataByte(half, reply.end())}};
    }
    case SimFault::Garbage: {
        TDataByte bytes = GarbageBytes(fault.Arg);
        bytes.insert(bytes.end(), reply.begin(), reply.end());
        return {{0, bytes}};
    }
    default:
        return {{0, reply}};
    }
}
