#pragma once

#include "DataByte.h"

#include <QtGlobal>

// Modbus RTU wire format shared by the master and any slave: CRC-16/MODBUS,
// request layouts and the reply acceptance rules.

// CRC of all bytes of the frame but the last two (0xFFFF for fewer than 3 bytes).
quint16 FrameCRC(const TDataByte& frame);
// Stores FrameCRC into the last two bytes, low byte first.
void StoreFrameCRC(TDataByte& frame);
// Appends the CRC of the whole frame, low byte first.
void AppendFrameCRC(TDataByte& frame);
// The last two bytes match FrameCRC.
bool FrameCRCValid(const TDataByte& frame);

// Functions 1, 2, 3, 4, 5, 6, 15 and 16.
bool IsSupportedFunction(quint8 function);
// A supported function with the exception bit (0x80) set.
bool IsExceptionFunction(quint8 function);
// The master's error code for a slave's exception code: 1 to 6 and 8 are the same, any other
// is 4, a fault on the slave's side.
quint8 ExceptionError(quint8 exceptionCode);
// Bytes that hold `quantity` bits, kept in 8 bits (function 15, replies to 1 and 2).
quint8 CoilByteCount(quint16 quantity);
// Low byte of `quantity` times `registerDim`, kept in 8 bits (function 16).
quint8 RegisterByteCount(quint16 quantity, quint8 registerDim);

struct TRequest {
    quint8 SlaveId = 0;
    quint8 FunctionCode = 0;
    quint16 Offset = 0;
    quint16 Quantity = 0;
    quint8 RegisterDim = 2;
};

// Builds the request frame with its CRC. Returns 0, or the error code:
// 1 unsupported function, 3 write data too short (frame left empty).
quint8 BuildRequest(const TRequest& request, const TDataByte& writeData, TDataByte& frame);

// Length of the reply that function byte `function` announces for the request
// in progress; 5 for an exception reply, -1 for an unsupported function byte.
qint64 ExpectedReplyLength(quint8 function, quint16 quantity, quint8 registerDim);

// Largest RTU frame: address, 253 bytes of function and data, CRC.
constexpr qint64 kMaxRtuFrame = 256;

// Length of the reply frame at the start of `bytes`: 0 while too few bytes are there to tell,
// -1 when its function byte announces no length or more than kMaxRtuFrame bytes. Replies to
// reads are framed by their own byte count, so that a foreign reply is framed as sent.
qint64 ReplyFrameLength(const TDataByte& bytes, quint8 registerDim);

// The frame answers `request`: same address, its function or that function's exception, and
// for reads the byte count the request asks for, for writes the register or coil it starts at.
bool ReplyBelongs(const TDataByte& frame, const TRequest& request);

// Judges a whole received frame: CRC, then function byte, then length or
// exception code. Returns 0 when accepted (readData replaced), otherwise the
// error code; 5 is the exception that keeps the transaction open.
quint8 JudgeReply(const TDataByte& frame, quint16 quantity, quint8 registerDim,
                  TDataByte& readData);
