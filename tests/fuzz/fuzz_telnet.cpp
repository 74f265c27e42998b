// The Telnet reader and the client's negotiation on arbitrary streams: decoding in pieces
// cut where the input says gives what decoding at once gives; data escaped and decoded comes
// back unchanged; what is kept and answered is bounded by what came in.
#include "FuzzBytes.h"
#include "Telnet.h"

#include <vector>

namespace {

struct TDecoded {
    TDataByte Data;
    std::vector<TTelnetRequest> Requests;
    bool Overrun = false;

    bool operator==(const TDecoded& o) const {
        return Data == o.Data && Requests == o.Requests && Overrun == o.Overrun;
    }
};

// Decodes `stream` in pieces whose lengths come from `cuts` (0 ends the cutting).
TDecoded Decode(const TDataByte& stream, const TDataByte& cuts) {
    TTelnetReader reader;
    TDecoded out;
    TDataByte piece;
    std::size_t at = 0;
    for (std::size_t cut = 0; at < stream.size(); ++cut) {
        const std::size_t take = cut < cuts.size() && cuts[cut] ? cuts[cut] : stream.size() - at;
        piece.assign(stream.begin() + qsizetype(at),
                     stream.begin() + qsizetype(std::min(stream.size(), at + take)));
        at += piece.size();
        const qint64 kept = reader.Decode(piece.data(), qint64(piece.size()), out.Requests);
        FUZZ_CHECK(kept >= 0 && kept <= qint64(piece.size()));
        out.Data.insert(out.Data.end(), piece.begin(), piece.begin() + kept);
    }
    out.Overrun = reader.Overrun();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzBytes in(data, size);
    const auto [cutBytes, cutCount] = in.Take(in.Byte() % 16);
    const TDataByte cuts(cutBytes, cutBytes + cutCount);
    const auto [bytes, count] = in.Rest();
    const TDataByte stream(bytes, bytes + count);

    const TDecoded whole = Decode(stream, {});
    FUZZ_CHECK(Decode(stream, cuts) == whole);
    // A request takes three bytes of the stream, and only data is kept.
    FUZZ_CHECK(whole.Requests.size() * 3 + whole.Data.size() <= stream.size());

    TDataByte escaped;
    TelnetEscape(stream.data(), qint64(stream.size()), escaped);
    const TDecoded back = Decode(escaped, cuts);
    FUZZ_CHECK(back.Data == stream && back.Requests.empty() && !back.Overrun);

    // Each request gets at most one answer of three bytes, and binary mode refused is told.
    TTelnetNegotiation negotiation;
    TDataByte answers;
    negotiation.Start(answers);
    const std::size_t hello = answers.size();
    for (const TTelnetRequest& request : whole.Requests) {
        const std::size_t before = answers.size();
        const bool agreed = negotiation.Answer(request, answers);
        FUZZ_CHECK(answers.size() == before || answers.size() == before + 3);
        const bool refusesBinary = request.second == Telnet::Binary &&
                                   (request.first == Telnet::Wont || request.first == Telnet::Dont);
        FUZZ_CHECK(agreed == !refusesBinary);
    }
    FUZZ_CHECK(answers.size() <= hello + 3 * whole.Requests.size());
    return 0;
}
