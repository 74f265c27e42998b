/*
 * Parses line settings from option text, reads the speed and parity a master set on a
 * pseudo-terminal, and decides whether an instrument's settings match them, comparing parity only
 * as finely as the terminal reports it.
 */
#include "SimLine.h"

#include "CustomSpeed.h"

#include <QStringList>

#include <termios.h>

namespace {

constexpr quint32 kMaxSpeed = 4000000;

bool ParseLine(const QString& text, SimLine& line) {
    const QStringList parts = text.split(QLatin1Char(','));
    bool ok = false;
    if (parts.size() != 2 || parts[1].size() != 1)
        return false;
    line.Speed = parts[0].toUInt(&ok);
    // The size check above guarantees one character here; lowercase is accepted through toUpper,
    // so "9600,e" gives parity 'E'.
    line.Parity = parts[1].toUpper()[0].toLatin1();
    return ok && line.Speed > 0 && line.Speed <= kMaxSpeed &&
           QByteArrayLiteral("NEO").contains(line.Parity);
}

} // namespace

bool ParseLineSetting(const QString& text, int& address, SimLine& line, QString& error) {
    const QStringList parts = text.split(QLatin1Char(':'));
    bool okAddress = parts.size() == 1;
    address = 0;
    if (parts.size() == 2)
        address = parts[0].toInt(&okAddress);
    // An address part must be 1..247; without a colon, parts.last() is the whole text and address
    // stays 0, meaning every instrument.
    if (parts.size() > 2 || !okAddress || (parts.size() == 2 && (address < 1 || address > 247)) ||
        !ParseLine(parts.last(), line)) {
        error = QStringLiteral("'%1': expected [ADDR:]SPEED,PARITY with ADDR 1..247, SPEED in "
                               "bit/s and PARITY N, E or O")
                    .arg(text);
        return false;
    }
    return true;
}

SimLine TerminalLine(int fd) {
    termios t{};
    // A failing tcgetattr or mark/space parity (CMSPAR) returns a default SimLine, whose speed is
    // 0.
    if (::tcgetattr(fd, &t) != 0 || (t.c_cflag & CMSPAR))
        return {};
    return {LineSpeed(fd), (t.c_cflag & PARODD) ? 'O' : 'N'};
}

bool LineHears(const SimLine& own, const SimLine& sentAt) {
    // Only odd against not-odd is compared: an instrument set to 9600,E hears a master at 9600,N,
    // since the terminal reads even parity as N.
    return own.Speed == sentAt.Speed && (own.Parity == 'O') == (sentAt.Parity == 'O');
}
