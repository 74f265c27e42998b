#pragma once

#include "DataByte.h"

#include <QtGlobal>

#include <map>
#include <utility>
#include <vector>

// Telnet (RFC 854) as a serial server speaks it: data with IAC doubled, option
// negotiation and sub-negotiations.
namespace Telnet {
constexpr quint8 Se = 240;
constexpr quint8 Sb = 250;
constexpr quint8 Will = 251;
constexpr quint8 Wont = 252;
constexpr quint8 Do = 253;
constexpr quint8 Dont = 254;
constexpr quint8 Iac = 255;
constexpr quint8 Binary = 0;
constexpr quint8 SuppressGoAhead = 3;
constexpr quint8 ComPortOption = 44;
} // namespace Telnet

using TTelnetRequest = std::pair<quint8, quint8>; // verb, option

// Longest sub-negotiation taken: a serial server's notices are a few bytes, and one that
// never ends would swallow the line's data for good.
constexpr int kTelnetSubLimit = 256;

// Appends `data` with every IAC byte doubled.
void TelnetEscape(const quint8* data, qint64 count, TDataByte& out);

// Takes the data out of a Telnet stream that arrives in any pieces: IAC IAC is one 0xFF,
// option requests are handed out, sub-negotiations and other commands are dropped.
class TTelnetReader {
public:
    // Decodes in place (data never outgrows the stream): the number of data bytes now at
    // the start of `bytes`.
    qint64 Decode(quint8* bytes, qint64 count, std::vector<TTelnetRequest>& requests);
    // A sub-negotiation ran past kTelnetSubLimit: nothing after it is data any more.
    bool Overrun() const { return FState == Lost; }

private:
    enum TState { Data, Command, Option, Sub, SubIac, Lost };
    TState FState = Data;
    quint8 FVerb = 0;
    int FSubLength = 0;
};

// The client's side of option negotiation: binary both ways, no go-ahead, and the COM
// port option for this side; everything else refused. An answer goes out only when it
// differs from what was last said about that option, so negotiation never loops.
class TTelnetNegotiation {
public:
    // What the client asks for on connecting.
    void Start(TDataByte& out);
    // False when the server refuses binary mode, without which the line's bytes may be
    // mangled.
    bool Answer(const TTelnetRequest& request, TDataByte& out);

private:
    void Say(quint8 verb, quint8 option, TDataByte& out);

    std::map<std::pair<bool, quint8>, quint8> FSaid; // (about this side, option) -> verb
};
