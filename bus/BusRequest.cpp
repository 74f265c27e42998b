#include "BusRequest.h"

bool IsUrgent(TBusPurpose Purpose) {
    return Purpose != TBusPurpose::Poll && Purpose != TBusPurpose::LinePoll;
}
