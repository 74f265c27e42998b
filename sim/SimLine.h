#pragma once

#include <QString>
#include <QtGlobal>

// Line settings: speed and parity ('N', 'E' or 'O'), with 8 data bits.
struct SimLine {
    quint32 Speed = 0;
    char Parity = 'N';
};

// Parses "[ADDR:]SPEED,PARITY", e.g. "9600,N" or "5:19200,E"; address 0 when left out, for
// every instrument.
bool ParseLineSetting(const QString& text, int& address, SimLine& line, QString& error);

// What a master has set on the terminal whose slave side is `fd`, as far as it tells: Linux
// pseudo-terminals drop the parity enable and the data bits, so that even parity reads as
// none. Speed 0 for mark or space parity.
SimLine TerminalLine(int fd);

// An instrument listening at `own` hears a master at `sentAt` read from its terminal: the same
// speed, and odd parity on both or on neither.
bool LineHears(const SimLine& own, const SimLine& sentAt);
