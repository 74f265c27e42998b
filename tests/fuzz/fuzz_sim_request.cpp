// The simulator's side of the line: arbitrary bytes in arbitrary pieces, with gaps between
// some, cut into requests and answered by one instrument. No byte may be lost or doubled
// by the framing, its buffer stays bounded, and every answer is a frame the master takes
// as the reply to that request.
#include "FuzzBytes.h"
#include "RequestFramer.h"
#include "RtuFrame.h"
#include "SimDevice.h"
#include "SimSlave.h"

namespace {

// The longest request of a known layout (function 23 with 255 bytes to write).
constexpr qsizetype kLongestRequest = 13 + 255;

quint16 Word(const TDataByte& frame, int at) {
    return quint16(frame[at] << 8 | frame[at + 1]);
}

void CheckAnswer(const TDataByte& request, const TDataByte& reply) {
    if (reply.empty())
        return;
    FUZZ_CHECK(FrameCRCValid(reply) && reply[0] == request[0]);
    if (reply[1] & 0x80) {
        FUZZ_CHECK(reply.size() == 5 && reply[1] == (request[1] | 0x80));
        return;
    }
    const quint16 quantity = request[1] == 3 ? Word(request, 4) : 1;
    TDataByte data;
    FUZZ_CHECK(JudgeReply(reply, quantity, 2, data) == 0);
    if (request[1] == 6)
        FUZZ_CHECK(reply == request);
    else
        FUZZ_CHECK(request[1] == 3 && data.size() == quantity * 2u);
}

class TRun {
public:
    explicit TRun(TFuzzBytes& in) : In(in), Device(in.Byte(), in.Byte() % 6) {}

    void Step() {
        switch (In.Byte() % 5) {
        case 0:
            return Push(false, false);
        case 1:
            return Push(true, false);
        case 2:
            return Push(true, true);
        case 3:
            return Serve(Framer.Flush());
        default:
            return Device.Advance(In.Byte());
        }
    }

    void Finish() {
        Serve(Framer.Flush());
        FUZZ_CHECK(Framed == Sent && !Framer.Pending());
    }

private:
    // Raw bytes, bytes with a CRC appended, or a request to this instrument.
    void Push(bool crc, bool request) {
        TDataByte piece;
        if (request) {
            piece.push_back(quint8(Device.Address()));
            piece.push_back(In.Byte() % 2 ? 3 : In.Byte());
        }
        const auto [bytes, n] = In.Take(In.Byte() % 24);
        piece.insert(piece.end(), bytes, bytes + n);
        if (crc)
            AppendFrameCRC(piece);
        Sent.insert(Sent.end(), piece.begin(), piece.end());
        for (const TDataByte& frame : Framer.Push(piece.data(), qsizetype(piece.size()))) {
            const qint64 length = RequestFramer::RequestLength(frame);
            FUZZ_CHECK(qint64(frame.size()) ==
                       (length < 0 ? RequestFramer::kLongestFrame : length));
            Serve(frame);
        }
        FUZZ_CHECK(qsizetype(Sent.size() - Framed.size()) <= kLongestRequest);
    }

    // As the bus does: only a whole frame with a valid CRC for this instrument is answered.
    void Serve(const TDataByte& frame) {
        Framed.insert(Framed.end(), frame.begin(), frame.end());
        if (frame.size() < 4 || !FrameCRCValid(frame) || frame[0] != Device.Address() ||
            Device.InService())
            return;
        CheckAnswer(frame, AnswerRequest(Device, frame));
    }

    TFuzzBytes& In;
    SimDevice Device;
    RequestFramer Framer;
    TDataByte Sent;
    TDataByte Framed;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzBytes in(data, size);
    TRun run(in);
    while (!in.AtEnd())
        run.Step();
    run.Finish();
    return 0;
}
