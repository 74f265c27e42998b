/*
 * Bisects the largest read window an instrument accepts, kept between FAccepted and FRefused:
 * NextWindow proposes a window, Answered narrows the bounds, and Kind maps the settled window to
 * the kind with that read count.
 */
#include "KindProbe.h"

#include "DevKinds.h"

namespace {

// The search runs between the window below every kind's and the one past the largest kind's.
constexpr quint8 kBelowAllKinds = 5;

} // namespace

TKindProbe::TKindProbe(int GuessedKind)
    : FGuess(DevKind(GuessedKind).FReadCount), FAccepted(kBelowAllKinds),
      FRefused(kPastAllKinds + 1) {}

quint8 TKindProbe::NextWindow() const {
    if (FRefused - FAccepted <= 1)
        return 0;
    if (FAccepted < FGuess && FGuess < FRefused)
        return FGuess;
    // A guess just accepted is tested by its next window: for guess 11, accepting 11 and refusing
    // 12 leaves the bounds one apart, which is settled.
    if (FAccepted == FGuess)
        return quint8(FGuess + 1);
    return quint8((FAccepted + FRefused) / 2);
}

void TKindProbe::Answered(quint8 Window, bool Accepted) {
    // Answers that do not narrow a bound are ignored, so a repeated or smaller window changes
    // nothing.
    if (Accepted && Window > FAccepted)
        FAccepted = Window;
    else if (!Accepted && Window < FRefused)
        FRefused = Window;
}

std::optional<int> TKindProbe::Kind() const {
    if (!Settled() || FAccepted >= kPastAllKinds)
        return std::nullopt;
    for (int Kind = 0; Kind < kDevKindCount; ++Kind)
        if (DevKind(Kind).FReadCount == FAccepted)
            return Kind;
    return std::nullopt;
}
