/*
 * Builds Modbus RTU request frames and frames, matches and judges the replies. BuildRequest lays
 * out a request and appends its CRC. On reception, ReplyFrameLength cuts one frame from the byte
 * stream, ReplyBelongs tells whether it answers the request, and JudgeReply checks CRC, function
 * and length before copying the data out. The CRC is table-driven and stored low byte first.
 */
#include "RtuFrame.h"

#include "ModbusErrors.h"

#include <algorithm>
#include <array>

namespace {

// The CRC of each byte value, worked out bit by bit once at compile time: a frame is checked
// up to three times per exchange.
constexpr std::array<quint16, 256> kCrcTable = [] {
    std::array<quint16, 256> table{};
    for (std::size_t value = 0; value < table.size(); ++value) {
        quint16 crc = quint16(value);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        table[value] = crc;
    }
    return table;
}();

quint16 Crc16(const std::uint8_t* data, std::size_t count) {
    quint16 crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i)
        crc = (crc >> 8) ^ kCrcTable[(crc ^ data[i]) & 0xFF];
    return crc;
}

void CopyCountedData(const TDataByte& frame, TDataByte& readData) {
    // Byte 2 may claim more than the frame holds; take only what is there.
    const std::size_t present = frame.size() - 5;
    const std::size_t count = std::min<std::size_t>(frame[2], present);
    readData.assign(frame.begin() + 3, frame.begin() + 3 + count);
}

} // namespace

bool IsExceptionFunction(quint8 function) {
    return (function & 0x80) && IsSupportedFunction(function & 0x7F);
}

quint8 ExceptionError(quint8 exceptionCode) {
    switch (exceptionCode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
        return exceptionCode;
    default:
        // An exception the master does not know is a fault on the slave's side.
        return ModbusError::SlaveFailure;
    }
}

quint16 FrameCRC(const TDataByte& frame) {
    // Keeps size - 2 from wrapping; a 2-byte frame runs the CRC over nothing and also gives
    // 0xFFFF.
    if (frame.size() < 3)
        return 0xFFFF;
    return Crc16(frame.data(), frame.size() - 2);
}

void StoreFrameCRC(TDataByte& frame) {
    const quint16 crc = FrameCRC(frame);
    // The frame must already end in two bytes reserved for the CRC; they are overwritten.
    frame[frame.size() - 2] = crc & 0xFF;
    frame[frame.size() - 1] = crc >> 8;
}

void AppendFrameCRC(TDataByte& frame) {
    // The two new bytes lie outside FrameCRC's range, so the CRC covers exactly the old frame.
    frame.resize(frame.size() + 2);
    StoreFrameCRC(frame);
}

bool FrameCRCValid(const TDataByte& frame) {
    if (frame.size() < 2)
        return false;
    const quint16 crc = FrameCRC(frame);
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

bool IsSupportedFunction(quint8 function) {
    switch (function) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 15:
    case 16:
        return true;
    default:
        return false;
    }
}

quint8 CoilByteCount(quint16 quantity) {
    // Rounds up, so 10 coils take 2 bytes. From 2041 coils on, the count wraps in 8 bits.
    return static_cast<quint8>((quantity + 7) / 8);
}

quint8 RegisterByteCount(quint16 quantity, quint8 registerDim) {
    // For example, 300 registers of 2 bytes give (300 & 0xFF) * 2 = 88.
    return static_cast<quint8>((quantity & 0xFF) * registerDim);
}

quint8 BuildRequest(const TRequest& request, const TDataByte& writeData, TDataByte& frame) {
    const quint8 fn = request.FunctionCode;
    // Address, function, two offset bytes, two bytes of quantity or value, and the CRC.
    std::size_t length = 8;
    std::size_t dataCount = 0;
    quint8 byteCount = 0;
    switch (fn) {
    case 1:
    case 2:
    case 3:
    case 4:
        break;
    case 5:
        dataCount = 2;
        break;
    case 6:
        dataCount = request.RegisterDim;
        // Function 6 carries RegisterDim value bytes in place of a quantity: with RegisterDim 2
        // the frame is 8 bytes.
        length = request.RegisterDim + 6;
        break;
    case 15:
    case 16:
        byteCount = fn == 15 ? CoilByteCount(request.Quantity)
                             : RegisterByteCount(request.Quantity, request.RegisterDim);
        dataCount = byteCount;
        // Nine bytes surround the data. For example, 10 coils give 2 data bytes and an 11-byte
        // frame.
        length = byteCount + 9;
        break;
    default:
        frame.clear();
        return ModbusError::IllegalFunction;
    }
    // Extra write data is ignored; only the first dataCount bytes are copied.
    if (writeData.size() < dataCount) {
        frame.clear();
        return ModbusError::IllegalValue;
    }
    frame.assign(length, 0);
    frame[0] = request.SlaveId;
    frame[1] = fn;
    frame[2] = request.Offset >> 8;
    frame[3] = request.Offset & 0xFF;
    std::size_t at = 4;
    // Reads and multiple writes carry the quantity; functions 5 and 6 go straight on to their
    // data.
    if (fn <= 4 || fn >= 15) {
        frame[at++] = request.Quantity >> 8;
        frame[at++] = request.Quantity & 0xFF;
    }
    if (fn >= 15)
        frame[at++] = byteCount;
    // For reads dataCount is 0, so nothing is copied.
    std::copy_n(writeData.begin(), dataCount, frame.begin() + at);
    StoreFrameCRC(frame);
    return ModbusError::NoError;
}

qint64 ExpectedReplyLength(quint8 function, quint16 quantity, quint8 registerDim) {
    switch (function) {
    case 1:
    case 2:
        return CoilByteCount(quantity) + 5;
    case 3:
    case 4:
        // Widened to 64 bits so the product cannot wrap: 10 registers of 2 bytes expect 25 bytes.
        return qint64(quantity) * registerDim + 5;
    case 5:
    case 15:
    case 16:
        return 8;
    case 6:
        return registerDim + 6;
    default:
        return IsExceptionFunction(function) ? 5 : -1;
    }
}

quint8 JudgeReply(const TDataByte& frame, quint16 quantity, quint8 registerDim,
                  TDataByte& readData) {
    if (!FrameCRCValid(frame))
        return ModbusError::Communication;
    const quint8 fn = frame[1];
    if (IsExceptionFunction(fn))
        return ExceptionError(frame[2]);
    const qint64 expected = ExpectedReplyLength(fn, quantity, registerDim);
    if (expected < 0)
        return ModbusError::IllegalFunction;
    // The right function with the wrong length is taken as a slave fault, not a communication
    // error.
    if (qint64(frame.size()) != expected)
        return ModbusError::SlaveFailure;
    // Writes keep bytes 4 and 5: the value for function 5, the quantity for 15 and 16, and the
    // first two value bytes for 6.
    if (fn <= 4)
        CopyCountedData(frame, readData);
    else
        readData.assign(frame.begin() + 4, frame.begin() + 6);
    return ModbusError::NoError;
}

qint64 ReplyFrameLength(const TDataByte& bytes, quint8 registerDim) {
    // The function byte sits at index 1; until it arrives the length cannot be told.
    if (bytes.size() < 2)
        return 0;
    const quint8 fn = bytes[1];
    const bool counted = fn >= 1 && fn <= 4;
    if (counted && bytes.size() < 3)
        return 0;
    // For example, a read reply 01 03 04 … gives 4 + 5 = 9 bytes. A byte count above 251 exceeds
    // kMaxRtuFrame. Other functions ignore the quantity here.
    const qint64 length = counted ? bytes[2] + 5 : ExpectedReplyLength(fn, 0, registerDim);
    return length > kMaxRtuFrame ? -1 : length;
}

bool ReplyBelongs(const TDataByte& frame, const TRequest& request) {
    // Fewer than 3 bytes can hold neither a byte count nor an exception code.
    if (frame.size() < 3 || frame[0] != request.SlaveId)
        return false;
    const quint8 fn = frame[1];
    // An exception to the requested function belongs whatever its code.
    if (fn == (request.FunctionCode | 0x80))
        return true;
    if (fn != request.FunctionCode)
        return false;
    switch (fn) {
    case 1:
    case 2:
        return frame[2] == CoilByteCount(request.Quantity);
    case 3:
    case 4:
        // Compared in 64 bits, so a request asking for more than 255 bytes never matches.
        return frame[2] == qint64(request.Quantity) * request.RegisterDim;
    default:
        // A write's reply names where it wrote; the value it reports may be what the
        // instrument kept, so only the address must match.
        return frame.size() >= 4 && (frame[2] << 8 | frame[3]) == request.Offset;
    }
}
