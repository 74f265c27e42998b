#pragma once

#include "DataByte.h"

#include <QtGlobal>

class SimDevice;

// Reply of `device` to a request frame that carries its address and a valid CRC:
// functions 3 and 6 as the register map allows, exception 1 for any other function.
// Empty when the frame is not a well-formed request.
TDataByte AnswerRequest(SimDevice& device, const TDataByte& request);

// Exception reply with its CRC: address, function | 0x80, code.
TDataByte ExceptionReply(quint8 address, quint8 function, quint8 code);
