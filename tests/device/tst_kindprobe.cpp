#include "DevKinds.h"
#include "KindProbe.h"

#include <QtTest>

#include <optional>

namespace {

// Runs the probe against an instrument that answers every window up to `registers`.
struct TOutcome {
    std::optional<int> Kind;
    int Probes = 0;
};

TOutcome Ask(int Guess, int Registers) {
    TKindProbe Probe(Guess);
    TOutcome Outcome;
    for (quint8 Window = Probe.NextWindow(); Window != 0; Window = Probe.NextWindow()) {
        Probe.Answered(Window, Window <= Registers);
        if (++Outcome.Probes > 10)
            break;
    }
    Outcome.Kind = Probe.Kind();
    return Outcome;
}

} // namespace

class TstKindProbe : public QObject {
    Q_OBJECT
private slots:
    void everyKindFromEveryGuess();
    void windowsOfNoKind_data();
    void windowsOfNoKind();
};

// Whatever the operator chose, each kind is told by its window; a right choice costs two
// probes, a wrong one at most five.
void TstKindProbe::everyKindFromEveryGuess() {
    for (int Kind = 0; Kind < kDevKindCount; ++Kind) {
        for (int Guess = 0; Guess < kDevKindCount; ++Guess) {
            const TOutcome Outcome = Ask(Guess, DevKind(Kind).FReadCount);
            QCOMPARE(Outcome.Kind, std::optional<int>(Kind));
            QVERIFY2(Outcome.Probes <= (Guess == Kind ? 2 : 5),
                     qPrintable(QStringLiteral("kind %1, guess %2: %3 probes")
                                    .arg(Kind)
                                    .arg(Guess)
                                    .arg(Outcome.Probes)));
        }
    }
}

void TstKindProbe::windowsOfNoKind_data() {
    QTest::addColumn<int>("registers");
    QTest::newRow("refuses every window") << 0;
    QTest::newRow("8 registers") << 8;
    QTest::newRow("10 registers") << 10;
    QTest::newRow("answers every window") << 125;
}

// An instrument whose window is no kind's stays unknown, so that the operator's choice stands.
void TstKindProbe::windowsOfNoKind() {
    QFETCH(int, registers);
    for (int Guess = 0; Guess < kDevKindCount; ++Guess)
        QCOMPARE(Ask(Guess, registers).Kind, std::nullopt);
}

QTEST_GUILESS_MAIN(TstKindProbe)
#include "tst_kindprobe.moc"
