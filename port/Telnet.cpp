/*
 * Implements the client's Telnet layer: escaping of outgoing data, a byte-by-byte decoder whose
 * state carries over between calls, and a negotiator that remembers the last verb sent for each
 * side and option.
 */
#include "Telnet.h"

using namespace Telnet;

namespace {

bool Wanted(quint8 option, bool thisSide) {
    // Binary and suppress-go-ahead are accepted for both sides, the COM port option only for this
    // side.
    return option == Binary || option == SuppressGoAhead || (thisSide && option == ComPortOption);
}

// WILL and WONT speak of this side, DO and DONT of the other.
bool AboutThisSide(quint8 verb) {
    return verb == Will || verb == Wont;
}

} // namespace

void TelnetEscape(const quint8* data, qint64 count, TDataByte& out) {
    for (qint64 i = 0; i < count; ++i) {
        out.push_back(data[i]);
        if (data[i] == Iac)
            out.push_back(Iac);
    }
}

qint64 TTelnetReader::Decode(quint8* bytes, qint64 count, std::vector<TTelnetRequest>& requests) {
    qint64 kept = 0;
    for (qint64 i = 0; i < count; ++i) {
        const quint8 b = bytes[i];
        switch (FState) {
        case Data:
            if (b == Iac)
                FState = Command;
            else
                bytes[kept++] = b;
            break;
        case Command:
            FVerb = b;
            // After IAC, a second IAC is a literal 0xFF and SB opens a sub-negotiation. WILL
            // through DONT expect an option byte. Any other verb is a two-byte command that is
            // dropped.
            FState = b == Iac ? Data : b == Sb ? Sub : b >= Will ? Option : Data;
            FSubLength = 0;
            if (b == Iac)
                bytes[kept++] = b;
            break;
        case Option:
            requests.emplace_back(FVerb, b);
            FState = Data;
            break;
        case Sub:
            // Every byte inside SB counts, so the 257th enters Lost. The next byte then makes
            // Decode return what it kept so far.
            if (++FSubLength > kTelnetSubLimit)
                FState = Lost;
            else if (b == Iac)
                FState = SubIac;
            break;
        case SubIac:
            FState = b == Se ? Data : Sub;
            break;
        case Lost:
            return kept;
        }
    }
    return kept;
}

void TTelnetNegotiation::Start(TDataByte& out) {
    for (const quint8 option : {Binary, SuppressGoAhead, ComPortOption})
        Say(Will, option, out);
    for (const quint8 option : {Binary, SuppressGoAhead})
        Say(Do, option, out);
}

bool TTelnetNegotiation::Answer(const TTelnetRequest& request, TDataByte& out) {
    const auto [verb, option] = request;
    // A DO or DONT asks about this side; the answer is WILL or WONT.
    const bool thisSide = verb == Do || verb == Dont;
    const bool agree = (verb == Do || verb == Will) && Wanted(option, thisSide);
    Say(thisSide ? (agree ? Will : Wont) : (agree ? Do : Dont), option, out);
    // Only a refusal of Binary returns false.
    return option != Binary || verb == Do || verb == Will;
}

void TTelnetNegotiation::Say(quint8 verb, quint8 option, TDataByte& out) {
    quint8& said = FSaid[{AboutThisSide(verb), option}];
    // A repeat is not sent: a DO BINARY after WILL BINARY was already said produces nothing.
    if (said == verb)
        return;
    said = verb;
    out.insert(out.end(), {Iac, verb, option});
}
