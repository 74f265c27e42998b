/*
 * Sized by BaudRateCount; an ordinal left without an entry reads 0.
 */
#include "ComPortTypes.h"

const quint32 BaudRateTable[BaudRateCount] = {
    110,   300,   600,   1200,  2400,   4800,   9600,   14400,
    19200, 38400, 56000, 57600, 115200, 128000, 256000,
};
