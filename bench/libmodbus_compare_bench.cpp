// Figures of our master beside a libmodbus master, both reading 13 registers from the same
// libmodbus RTU slave over pseudo-terminals, taking turns exchange by exchange; then the time
// the main window takes to scan all 247 addresses of a simulated line with three instruments,
// one probe a second and with the quick scan, with the quick scan's probe period on the line.
//
//   libmodbus_compare_bench [--no-slow-scan]
//
// --no-slow-scan leaves out the scan of one probe a second, which takes over four minutes.

#include "BenchFigures.h"
#include "BenchPty.h"
#include "InterleavedExchanges.h"
#include "LibmodbusSlave.h"
#include "MForm.h"
#include "MsgBox.h"
#include "PortNames.h"
#include "SimBus.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Each master makes this many exchanges for each port pattern, and Summary divides the CPU total
// by it to get the figure per exchange.
constexpr int kExchanges = 300;
constexpr int kScanKind = 3;
// The three instruments sit at the first, a middle and the last of the 247 addresses that the scan
// probes.
constexpr int kInstruments[] = {1, 124, 247};
// This is the time-out of the quick scan, and PrintGoals also subtracts it from the quick scan's
// median probe period.
constexpr quint16 kQuickScanTimeoutMs = 100;
constexpr double kLastByteGoalMs = 2;
constexpr double kP99GoalRatio = 1.5;
// The goal is met when the quick scan takes at most an eighth of the seconds of the normal scan.
constexpr double kScanGoalRatio = 1.0 / 8;
constexpr double kProbePeriodGoalMs = 5;

// One master over one pattern.
struct TResult {
    TSpread Reply;    // request sent -> reply handled
    TSpread LastByte; // last reply byte written -> reply handled
    // Summary gets this by dividing the master's CPU total by kExchanges.
    double CpuMs = 0; // per exchange
    int Failed = 0;
};

// One row per port pattern; MeasureExchanges fills Ours and Theirs, while Pattern and Name are set
// by main.
struct TRow {
    TPortPattern Pattern;
    const char* Name;
    TResult Ours;
    TResult Theirs;
};

// The last-byte spread comes from the master's figures set against the slave's reply stamps for
// that master's line.
TResult Summary(const TMasterFigures& Figures, const std::vector<double>& RepliedAt) {
    return {TSpread::Of(Figures.ReplyMs), TSpread::Of(Figures.LastByteMs(RepliedAt)),
            Figures.CpuMs / kExchanges, Figures.Failed};
}

// One slave serves both peers while the two masters take turns, so both face the same slave and
// load; it returns false if either pseudo-terminal fails to open or any run fails.
bool MeasureExchanges(std::vector<TRow>& Rows) {
    TBenchPty OurLine;
    TBenchPty TheirLine;
    if (!OurLine.Opened() || !TheirLine.Opened())
        return false;
    TLibmodbusSlave Slave({OurLine.Peer, TheirLine.Peer});
    TInterleavedExchanges Exchanges(OurLine.Path(), TheirLine.Path());
    // Index N matches Rows[N]: first holds our master's figures, second holds the libmodbus
    // master's.
    std::vector<std::pair<TMasterFigures, TMasterFigures>> Figures(Rows.size());
    for (std::size_t N = 0; N < Rows.size(); ++N)
        if (!Exchanges.Run(Rows[N].Pattern, kExchanges, Figures[N].first, Figures[N].second))
            return false;
    // The rows are only summarised after every pattern has run and the slave has stopped.
    Slave.Stop();
    for (std::size_t N = 0; N < Rows.size(); ++N) {
        // Stamp list 0 belongs to OurLine.Peer and list 1 to TheirLine.Peer, in the order the
        // slave was given them.
        Rows[N].Ours = Summary(Figures[N].first, Slave.RepliedAt(0));
        Rows[N].Theirs = Summary(Figures[N].second, Slave.RepliedAt(1));
    }
    return true;
}

void PrintResult(const char* Pattern, const char* Master, const TResult& R) {
    std::printf("%-18s %-10s %8.3f %8.3f %8.3f %9.3f %10.3f %10.3f %7d\n", Pattern, Master,
                R.Reply.P50, R.Reply.P99, R.Reply.Max, R.CpuMs, R.LastByte.P50, R.LastByte.P99,
                R.Failed);
}

// This returns 0 when the libmodbus figure is not positive, which avoids a division by zero; for
// example, 0.6 against 0.4 prints as 1.50x.
double Ratio(double Ours, double Theirs) {
    return Theirs > 0 ? Ours / Theirs : 0;
}

void PrintRatios(const TResult& Ours, const TResult& Theirs) {
    std::printf("%-18s %-10s %7.2fx %7.2fx %7.2fx %8.2fx %9.2fx %9.2fx\n", "", "ours/lib",
                Ratio(Ours.Reply.P50, Theirs.Reply.P50), Ratio(Ours.Reply.P99, Theirs.Reply.P99),
                Ratio(Ours.Reply.Max, Theirs.Reply.Max), Ratio(Ours.CpuMs, Theirs.CpuMs),
                Ratio(Ours.LastByte.P50, Theirs.LastByte.P50),
                Ratio(Ours.LastByte.P99, Theirs.LastByte.P99));
}

void PrintExchanges(const std::vector<TRow>& Rows) {
    // If getloadavg fails, Load stays zeroed and the header shows 0.00.
    double Load[3] = {};
    getloadavg(Load, 3);
    std::printf("Reading 13 registers from a libmodbus RTU slave over pseudo-terminals, %d "
                "exchanges per master and port pattern, taking turns (load average %.2f):\n\n",
                kExchanges, Load[0]);
    std::printf("%-18s %-10s %-26s %9s %21s\n", "", "", "request -> handled", "CPU",
                "last byte -> handled");
    // The column widths match the format strings of PrintResult and PrintRatios, so the figures
    // line up under these headings.
    std::printf("%-18s %-10s %8s %8s %8s %9s %10s %10s %7s\n", "port", "master", "p50", "p99",
                "max", "per exch", "p50", "p99", "failed");
    for (const TRow& Row : Rows) {
        PrintResult(Row.Name, "ours", Row.Ours);
        PrintResult("", "libmodbus", Row.Theirs);
        PrintRatios(Row.Ours, Row.Theirs);
    }
    std::printf("\nms throughout. request -> handled: from the request written (the port already "
                "open) to OnResponseReady,\nor to modbus_read_registers returning. last byte: from "
                "the slave's modbus_reply returning. CPU: the\nprocess's, the slave's share "
                "included, from the start of a turn to the next turn.\n");
}

struct TScan {
    double Seconds = 0;
    int Found = 0;
    int Probes = 0;
    // With n stamped probes there are n-1 periods, each the gap between two consecutive
    // RequestReceived stamps.
    TSpread PeriodMs; // from one probe reaching the line to the next
};

// A full scan by the main window of a simulated line, until the window says it is over.
TScan TimeFullScan(quint16 ScanTimeout) {
    SimBus Bus;
    QString Error;
    if (!Bus.Open(Error)) {
        std::fprintf(stderr, "libmodbus_compare_bench: %s\n", qPrintable(Error));
        return {};
    }
    for (const int Address : kInstruments)
        Bus.AddDevice(Address, kScanKind);
    // Port 1 is pointed at the simulated bus, so the window's master opens the simulator's slave
    // end.
    SetPortPath(1, Bus.SlavePath());
    TMForm Form;
    Form.CBDev->setCurrentIndex(kScanKind);
    // Setting the index alone is not relied upon; the change handler is called directly so the
    // form takes up the kind before the scan.
    Form.CBDevChange(Form.CBDev);
    // A value of 0 gives the normal scan, which the output labels as one probe a second with a 500
    // ms time-out; main passes kQuickScanTimeoutMs for the quick scan.
    Form.FScanTimeout = ScanTimeout;
    Form.show();
    std::vector<double> ReachedMs;
    QElapsedTimer Wall;
    // Each request the simulator receives is stamped in milliseconds since Wall started, which
    // happens just before the scan starts.
    QObject::connect(&Bus, &SimBus::RequestReceived, &Bus,
                     [&] { ReachedMs.push_back(Wall.nsecsElapsed() / 1e6); });
    QEventLoop Loop;
    // A plain event loop: waiting with QTest would hold every probe back by its sleeps.
    QTimer Watch;
    // The loop ends at most about 5 ms after FScanning clears, so Seconds can run slightly long.
    Watch.setInterval(5);
    QObject::connect(&Watch, &QTimer::timeout, &Loop, [&] {
        if (!Form.FScanning)
            Loop.quit();
    });
    Wall.start();
    Form.SBtFindClick(Form.SBtFind);
    Watch.start();
    Loop.exec();
    std::vector<double> Periods;
    for (std::size_t N = 1; N < ReachedMs.size(); ++N)
        Periods.push_back(ReachedMs[N] - ReachedMs[N - 1]);
    // Probes is the form's count of frames sent, and Found is its count of instruments that
    // answered.
    return {Wall.nsecsElapsed() / 1e9, Form.FFoundCount, Form.FTxCount, TSpread::Of(Periods)};
}

void PrintScan(const char* Name, const TScan& Scan) {
    std::printf("  %-36s %7.1f s, %d probes, %d found; probe period on the line %.1f ms "
                "(p99 %.1f)\n",
                Name, Scan.Seconds, Scan.Probes, Scan.Found, Scan.PeriodMs.P50, Scan.PeriodMs.P99);
}

const char* Verdict(bool Met) {
    return Met ? "met" : "NOT met";
}

void PrintGoals(const std::vector<TRow>& Rows, const TScan* Normal, const TScan& Quick) {
    std::printf("\nGoals:\n");
    for (const TRow& Row : Rows) {
        const double LastByte = Row.Ours.LastByte.P99;
        const double P99Ratio = Ratio(Row.Ours.Reply.P99, Row.Theirs.Reply.P99);
        std::printf("  %s: last byte -> OnResponseReady p99 %.3f ms (<= %.0f ms) %s, libmodbus "
                    "%.3f ms; our p99 %.2f x libmodbus's (<= %.1f) %s\n",
                    Row.Name, LastByte, kLastByteGoalMs, Verdict(LastByte <= kLastByteGoalMs),
                    Row.Theirs.LastByte.P99, P99Ratio, kP99GoalRatio,
                    Verdict(P99Ratio <= kP99GoalRatio));
    }
    // For example, a median period of 103.2 ms against the 100 ms time-out is 3.2 ms over, which
    // meets the 5 ms goal.
    const double Over = Quick.PeriodMs.P50 - kQuickScanTimeoutMs;
    std::printf("  quick scan probe period %.1f ms for a time-out of %d ms, %.1f ms over (<= %.0f) "
                "%s\n",
                Quick.PeriodMs.P50, kQuickScanTimeoutMs, Over, kProbePeriodGoalMs,
                Verdict(Over <= kProbePeriodGoalMs));
    // Without the slow scan there is nothing to compare the quick scan's duration against.
    if (!Normal)
        return;
    // For example, a quick scan of 30 s against a normal scan of 250 s gives 0.120, printed as
    // 1/8.3, which is met because it is at most 0.125.
    const double ScanRatio = Ratio(Quick.Seconds, Normal->Seconds);
    std::printf("  quick scan %.3f of the normal one, 1/%.1f (<= 1/8) %s\n", ScanRatio,
                ScanRatio > 0 ? 1 / ScanRatio : 0.0, Verdict(ScanRatio <= kScanGoalRatio));
}

} // namespace

int main(int argc, char** argv) {
    // Without a platform set, the windows run offscreen so that no display is needed; a value that
    // is already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    bool SlowScan = true;
    // Any argument other than --no-slow-scan makes the program print its usage and exit with
    // status 2; a repeated flag is accepted.
    for (int N = 1; N < argc; ++N) {
        if (std::strcmp(argv[N], "--no-slow-scan") != 0) {
            std::fprintf(stderr, "usage: libmodbus_compare_bench [--no-slow-scan]\n");
            return 2;
        }
        SlowScan = false;
    }
    // A failing probe would open a modal box that nobody closes.
    MsgBox::Hook = [](const TMsgBoxRequest& Box) {
        // The text and details go to stderr, so the failure still shows in the bench output.
        std::fprintf(stderr, "libmodbus_compare_bench: %s %s\n", qPrintable(Box.Text),
                     qPrintable(Box.Details));
    };

    // Each pattern starts with empty results, which MeasureExchanges fills in.
    std::vector<TRow> Rows{{TPortPattern::KeptOpen, "kept open", {}, {}},
                           {TPortPattern::OpenPerExchange, "open per exchange", {}, {}}};
    // Any failure of MeasureExchanges ends the bench with status 1, before anything is printed to
    // stdout.
    if (!MeasureExchanges(Rows)) {
        std::fprintf(stderr, "libmodbus_compare_bench: a pseudo-terminal would not open\n");
        return 1;
    }
    PrintExchanges(Rows);

    std::printf("\nFull scan of 247 addresses by the main window, instruments of kind %d at",
                kScanKind);
    for (const int Address : kInstruments)
        std::printf(" %d", Address);
    std::printf(":\n");
    // When the slow scan is skipped, Normal keeps its zero values and PrintGoals receives null
    // instead of a pointer to it.
    TScan Normal;
    if (SlowScan) {
        Normal = TimeFullScan(0);
        PrintScan("one probe a second (500 ms time-out)", Normal);
    }
    // The quick scan always runs, because the probe-period goal needs it.
    const TScan Quick = TimeFullScan(kQuickScanTimeoutMs);
    PrintScan("--scan-timeout 100", Quick);
    PrintGoals(Rows, SlowScan ? &Normal : nullptr, Quick);
    return 0;
}
