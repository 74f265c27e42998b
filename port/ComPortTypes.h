#pragma once

#include <QtGlobal>

// Port setting enumerations, one byte each; ordinals from 0.
// The port number accepts ordinals beyond pnCOM6: ordinal n is port COM(n+1).
enum TComPortNumber : quint8 { pnCOM1, pnCOM2, pnCOM3, pnCOM4, pnCOM5, pnCOM6 };
// Highest port a TComPortNumber can name: COM1..COM256.
constexpr int ComPortNumberMax = 256;
enum TComPortBaudRate : quint8 {
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000
};
enum TComPortDataBits : quint8 { db5BITS, db6BITS, db7BITS, db8BITS };
enum TComPortStopBits : quint8 { sb1BITS, sb1HALFBITS, sb2BITS };
enum TComPortParity : quint8 { ptNONE, ptODD, ptEVEN, ptMARK, ptSPACE };
enum TComPortHwHandshaking : quint8 { hhNONE, hhRTSCTS };
enum TComPortSwHandshaking : quint8 { shNONE, shXONXOFF };

constexpr int BaudRateCount = br256000 + 1;
// Bits per second of each TComPortBaudRate ordinal.
extern const quint32 BaudRateTable[BaudRateCount];
