/*
 * Decides a purpose's urgency and builds the read of the registers that every kind shares.
 */
#include "BusRequest.h"

#include "KindProbe.h"

bool IsUrgent(TBusPurpose Purpose) {
    // Only the two poll purposes are not urgent.
    return Purpose != TBusPurpose::Poll && Purpose != TBusPurpose::LinePoll;
}

TBusRequest CommonRead(const QString& Device, quint8 Address, quint8 Window, TBusPurpose Purpose,
                       bool Urgent) {
    TBusRequest Request;
    Request.Target = {Device, Address, -1};
    Request.Purpose = Purpose;
    Request.Register = kFirstRegister;
    Request.Quantity = Window;
    Request.Urgent = Urgent;
    return Request;
}
