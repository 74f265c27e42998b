#pragma once

#include <QByteArray>
#include <QString>
#include <QtTest>

// Requests as they reached a simulated line, for the tests that watch the wire.

// The big-endian word at byte At of a frame.
inline int FrameWord(const QByteArray& Frame, int At) {
    return quint8(Frame[At]) << 8 | quint8(Frame[At + 1]);
}

// One request as it reached the line: slave, function, first register, and the quantity of a
// read or the value of a write.
struct TSeenRequest {
    int Address;
    int Function;
    int Register;
    int Word;
};

// One single-register write as it reached the line.
struct TSeenWrite {
    int Address;
    int Register;
    int Value;
    bool operator==(const TSeenWrite& Other) const {
        return Address == Other.Address && Register == Other.Register && Value == Other.Value;
    }
};

inline char* toString(const TSeenWrite& W) {
    return QTest::toString(QStringLiteral("%1: %2 := 0x%3")
                               .arg(W.Address)
                               .arg(W.Register)
                               .arg(W.Value, 4, 16, QLatin1Char('0')));
}
