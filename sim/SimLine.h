#pragma once

#include <QString>
#include <QtGlobal>

// The line settings an instrument listens at: speed and parity, with 8 data bits. Stop bits
// are not compared: a receiver checks only the first one.
struct SimLine {
    quint32 Speed = 0; // 0: settings no instrument can read (other data bits, mark or space)
    char Parity = 'N'; // 'N', 'E' or 'O'

    bool operator==(const SimLine& other) const {
        return Speed == other.Speed && Parity == other.Parity;
    }
};

// Parses "[ADDR:]SPEED,PARITY", e.g. "9600,N" or "5:19200,E"; address 0 when left out, for
// every instrument.
bool ParseLineSetting(const QString& text, int& address, SimLine& line, QString& error);

// What a master has set on the terminal whose slave side is `fd`.
SimLine TerminalLine(int fd);
