/*
 * Builds a slave's reply to a Modbus RTU request. Reads of holding registers and single-register
 * writes are passed to the device, any other function gets exception 1, and every reply built here
 * carries a CRC.
 */
#include "SimSlave.h"

#include "RtuFrame.h"
#include "SimDevice.h"

namespace {

constexpr quint8 kReadHolding = 3;
constexpr quint8 kWriteSingle = 6;
constexpr std::size_t kFixedRequestLength = 8;

int Word(const TDataByte& frame, int at) {
    // Fields are big-endian: the bytes 0x00 0x0A give 10. Offset 2 is the register address, offset
    // 4 is the count or the value.
    return frame[at] << 8 | frame[at + 1];
}

TDataByte AnswerRead(SimDevice& device, const TDataByte& request) {
    QVector<quint16> words;
    const quint8 code = device.Read(Word(request, 2), Word(request, 4), words);
    if (code)
        return ExceptionReply(request[0], kReadHolding, code);
    // Address, function and a byte count twice the word count come first, then each word high byte
    // first; two words give a byte count of 4 and, with the CRC, a 9-byte frame.
    TDataByte reply{request[0], kReadHolding, quint8(words.size() * 2)};
    for (quint16 w : words) {
        reply.push_back(quint8(w >> 8));
        reply.push_back(quint8(w & 0xFF));
    }
    AppendFrameCRC(reply);
    return reply;
}

TDataByte AnswerWrite(SimDevice& device, const TDataByte& request) {
    const quint8 code = device.Write(Word(request, 2), quint16(Word(request, 4)));
    if (code)
        return ExceptionReply(request[0], kWriteSingle, code);
    // A successful write answers with the request unchanged, its CRC included, because the reply
    // has the same bytes.
    return request; // the echo
}

} // namespace

TDataByte AnswerRequest(SimDevice& device, const TDataByte& request) {
    // Fewer than four bytes cannot hold an address, a function and a CRC, so there is no reply at
    // all.
    if (request.size() < 4)
        return {};
    const quint8 function = request[1];
    const bool fixedLayout = function == kReadHolding || function == kWriteSingle;
    // Other functions get exception 1 before any length check, because their layout is not known
    // here.
    if (!fixedLayout)
        return ExceptionReply(request[0], function, SimException::IllegalFunction);
    // Both functions need exactly 8 bytes: address, function, two words and the CRC; any other
    // length gets no reply.
    if (request.size() != kFixedRequestLength)
        return {};
    return function == kReadHolding ? AnswerRead(device, request) : AnswerWrite(device, request);
}

TDataByte ExceptionReply(quint8 address, quint8 function, quint8 code) {
    TDataByte reply{address, quint8(function | 0x80), code};
    AppendFrameCRC(reply);
    return reply;
}
