#pragma once

#include <QtGlobal>

#include <optional>

// Every kind answers a read of this window, the scan's probe.
constexpr quint8 kFirstRegister = 1;
constexpr quint8 kCommonWindow = 6;
// The widest window a kind question reads: one past the largest kind's.
constexpr quint8 kPastAllKinds = 14;

// Finds an instrument's kind from the largest read window, from register 1, that it answers:
// the kinds differ in how many registers they have, and a read past the last one gets
// exception 2. The kind the operator chose is tried first, then the window past it, which
// settles a right choice in two probes; otherwise the windows are bisected between the
// largest accepted and the smallest refused. A window larger than every kind's tells an
// instrument that answers anything, whose kind stays unknown.
class TKindProbe {
public:
    explicit TKindProbe(int GuessedKind);

    // The window to read next, or 0 once settled.
    quint8 NextWindow() const;
    // What the instrument did with a read of Window registers from register 1.
    void Answered(quint8 Window, bool Accepted);
    bool Settled() const { return NextWindow() == 0; }
    // The kind once settled; nothing when no kind has exactly that many registers.
    std::optional<int> Kind() const;

private:
    quint8 FGuess;
    quint8 FAccepted; // the largest window accepted, or the one below all kinds
    quint8 FRefused;  // the smallest window refused, or the one past all kinds
};
