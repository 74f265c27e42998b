// The sweep of the line's settings ("Найти на всех скоростях") on a simulated line: its total
// time beside the sum of the time-outs of the probes it sent, per step and in all.
#include "BenchFigures.h"
#include "LineSweep.h"
#include "MsgBox.h"
#include "PortChoices.h"
#include "PortNames.h"
#include "SimBus.h"
#include "SlaveAddress.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>

#include <cstdio>
#include <cstdlib>

namespace {

// Instruments at settings of their own, as the demo's line has them.
struct TPlaced {
    int Address;
    int Kind;
    SimLine Line;
};
// Each instrument sits at a speed and parity of its own, so a sweep finds each one in a different
// step: 19200 even, 9600 none and 4800 odd. Kind goes to AddDevice and Line to SetLine.
const TPlaced kInstruments[] = {{1, 3, {19200, 'E'}}, {5, 5, {9600, 'N'}}, {17, 1, {4800, 'O'}}};

// Ms is the wall time from the start of one step to the start of the next, or to Finished for the
// last step. Probes counts the requests the simulated bus received meanwhile.
struct TStepFigures {
    double Ms = 0;
    int Probes = 0;
};

// The plan's steps at the speeds given (all of them without any).
bool ChoosePlan(int Argc, char** Argv, std::vector<TSweepStep>& Plan) {
    Plan = LineSweepPlan();
    // With no arguments the whole plan is timed. Otherwise steps keep the plan's order, whatever
    // the order of the arguments.
    if (Argc < 2)
        return true;
    std::vector<TSweepStep> Chosen;
    for (const TSweepStep& Step : Plan)
        for (int N = 1; N < Argc; ++N)
            if (BaudRateTable[Step.Line.Speed] == quint32(std::atoi(Argv[N])))
                Chosen.push_back(Step);
    Plan = Chosen;
    // False when no step matched, which leads main to print the usage.
    return !Plan.empty();
}

void PrintStep(const TSweepStep& Step, const TStepFigures& Figures) {
    // Sum is the time the step would take if every probe ran out its time-out. For example, 100
    // probes at 200 ms sum to 20 s; if the step took 21 s, the last column shows +5.00 %.
    const double Sum = double(Figures.Probes) * Step.TimeoutMs;
    std::printf("  %6u %-4s %4d ms  %5d probes  %8.1f s  beside %8.1f s  %+6.2f %%\n",
                BaudRateTable[Step.Line.Speed],
                qPrintable(ParityItems().value(int(Step.Line.Parity))), Step.TimeoutMs,
                Figures.Probes, Figures.Ms / 1e3, Sum / 1e3, 100 * (Figures.Ms / Sum - 1));
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    std::vector<TSweepStep> Plan;
    if (!ChoosePlan(argc, argv, Plan)) {
        std::fprintf(stderr, "usage: sweep_bench [SPEED...]  (speeds of the plan, 1200..115200)\n");
        return 2;
    }
    // Message boxes are printed to stderr rather than waited on.
    MsgBox::Hook = [](const TMsgBoxRequest& Box) {
        std::fprintf(stderr, "sweep_bench: %s %s\n", qPrintable(Box.Text), qPrintable(Box.Details));
    };
    SimBus Bus;
    QString Error;
    if (!Bus.Open(Error)) {
        std::fprintf(stderr, "sweep_bench: %s\n", qPrintable(Error));
        return 1;
    }
    for (const TPlaced& Placed : kInstruments) {
        Bus.AddDevice(Placed.Address, Placed.Kind);
        Bus.SetLine(Placed.Address, Placed.Line);
    }
    // Port 1 is pointed at the simulated bus, so the window's line opens it.
    SetPortPath(1, Bus.SlavePath());
    TMForm Form;
    Form.show();
    TLineSweep Sweep(&Form);
    Sweep.Plan = Plan;
    // Without stopping at the first find, every step of the plan runs and is timed.
    Sweep.StopAtFirst = false;

    std::vector<TStepFigures> Steps(Plan.size());
    std::size_t Step = 0;
    double StepStart = 0;
    // Each request is charged to the step that Step names at that moment.
    QObject::connect(&Bus, &SimBus::RequestReceived, &Bus, [&] { ++Steps[Step].Probes; });
    QObject::connect(&Sweep, &TLineSweep::Progress, &Sweep, [&](std::size_t At, int Address) {
        // Only a Progress with address 0 is taken as the start of step At. It closes the time of
        // the step before it.
        if (Address != 0)
            return;
        const double Now = NowMs(CLOCK_MONOTONIC);
        if (At > 0)
            Steps[Step].Ms = Now - StepStart;
        Step = At;
        StepStart = Now;
    });
    QEventLoop Loop;
    QObject::connect(&Sweep, &TLineSweep::Finished, &Loop, [&] {
        // The last step has no following start, so its time is closed here.
        Steps[Step].Ms = NowMs(CLOCK_MONOTONIC) - StepStart;
        Loop.quit();
    });
    double Load[3] = {};
    getloadavg(Load, 3);
    std::printf("Sweep of %zu settings x %d addresses, three instruments found (load average "
                "%.2f):\n\n  speed  parity time-out  probes  took  beside the sum of time-outs\n",
                Plan.size(), kMaxSlaveAddress, Load[0]);
    const double Start = NowMs(CLOCK_MONOTONIC);
    Sweep.Start();
    Loop.exec();
    const double Total = NowMs(CLOCK_MONOTONIC) - Start;
    double Sum = 0;
    int Probes = 0;
    for (std::size_t N = 0; N < Plan.size(); ++N) {
        PrintStep(Plan[N], Steps[N]);
        Sum += double(Steps[N].Probes) * Plan[N].TimeoutMs;
        Probes += Steps[N].Probes;
    }
    // Over is the time spent beyond the time-outs. Divided by the probe count, it gives the cost
    // per probe.
    const double Over = Total - Sum;
    std::printf("\n  total %.1f s beside %.1f s of time-outs over %d probes (%zu found): overhead "
                "%.2f %%, %.2f ms a probe (goal: under 5 %%)\n",
                Total / 1e3, Sum / 1e3, Probes, Sweep.Finds().size(), 100 * Over / Sum,
                Over / Probes);
    std::vector<TSweepStep> Whole = LineSweepPlan();
    double WholeSum = 0;
    for (const TSweepStep& At : Whole)
        WholeSum += double(At.TimeoutMs) * kMaxSlaveAddress;
    // Extrapolates by taking that cost per probe over every step of the whole plan, each probing
    // kMaxSlaveAddress addresses, and sets it beside the whole plan's time-outs.
    const double WholeOver = Over / Probes * double(Whole.size() * kMaxSlaveAddress);
    std::printf("  the whole plan at that cost a probe: %.1f s of time-outs + %.1f s = %.2f %%\n",
                WholeSum / 1e3, WholeOver / 1e3, 100 * WholeOver / WholeSum);
    return 0;
}
