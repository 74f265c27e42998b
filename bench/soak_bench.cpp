// Soak of the main window against orvik-sim in its own process: "Авто" polls three instruments
// in turn while the line's fault changes every few seconds, the adapter's loss included (the
// simulator stops while a reply is awaited, so its terminal and link vanish, then starts
// again). Checks at every outcome that the counters add up and that an accepted reply carries
// the serial number of the instrument asked; prints the counters, the largest gap between two
// polls, CPU and memory. Exits 1 when a check failed.
//
//   soak_bench [MINUTES]   (default 30; the offscreen platform unless QT_QPA_PLATFORM is set)

#include "MForm.h"
#include "Modbusm.h"
#include "MsgBox.h"
#include "OrvikApp.h"
#include "PortNames.h"
#include "SimOnCom1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/resource.h>

namespace {

// Fault of every instrument in each phase; the last phase unplugs the line. A clean phase
// after each fault shows that the window recovers from it.
const char* const kPhases[] = {"none",          "silence",     "none",  "delay=1100",  "none",
                               "bad-crc",       "none",        "split", "none",        "garbage",
                               "none",          "exception=4", "none",  "ack-silence", "none",
                               "ack-delay=200", "none",        nullptr};
constexpr int kPhaseCount = int(std::size(kPhases));
constexpr int kPollMs = 2000; // the window's polling interval
// A fault phase spans two polls and changes halfway between two, so that no request goes out
// while the simulator takes a new fault.
constexpr int kPollsPerPhase = 2;
// How long the line stays unplugged once the simulator has gone: a poll or two fall in it.
constexpr int kUnpluggedMs = 3000;
const int kAddresses[] = {1, 5, 17};
constexpr quint32 kSerialBase = 26300000; // kind 3, the window's kind at start
constexpr int kSerialLow = 5;
constexpr int kSerialHigh = 6;
constexpr long kAllowedGrowthKb = 1024;

struct TFigures {
    int Exchanges = 0;
    int Acks = 0;
    int Accepted = 0;
    int WrongSerial = 0;
    int CounterMismatches = 0;
    int Unplugs = 0;
    int Recovered = 0;
    int FailuresUnplugged = 0; // failures shown while the line was unplugged
    int MinFailuresPerUnplug = INT_MAX;
    int MaxFailuresPerUnplug = 0;
    int BoxesUnplugged = 0;
    int BoxesPlugged = 0;
    qint64 MaxTickGapMs = 0;
    std::map<QByteArray, std::pair<int, int>> ByFault; // exchanges ended Ok and failed
    long RssStartKb = -1;
    long RssWarmKb = -1;
    long RssPeakKb = 0;
};

class TSoak : public QObject {
public:
    TSoak(TMForm& Form, const QString& Link) : FForm(Form), FLink(Link) {
        WrapOutcomes();
        MsgBox::Hook = [this](const TMsgBoxRequest&) {
            ++(FPlugged ? FFig.BoxesPlugged : FFig.BoxesUnplugged);
        };
        connect(FForm.TimerAuto, &QTimer::timeout, this, &TSoak::AfterTick);
        connect(&FSim, &QProcess::readyReadStandardOutput, this, &TSoak::SimUp);
        connect(&FSim, &QProcess::finished, this, &TSoak::SimGone);
        connect(&FRssTimer, &QTimer::timeout, this, &TSoak::SampleRss);
        FRssTimer.start(1000);
    }

    ~TSoak() override { MsgBox::Hook = nullptr; }

    void StartSim() {
        FSim.start(QStringLiteral(ORVIK_SIM),
                   {QStringLiteral("--device"), QStringLiteral("1:3"), QStringLiteral("--device"),
                    QStringLiteral("5:3"), QStringLiteral("--device"), QStringLiteral("17:3"),
                    QStringLiteral("--link"), FLink});
    }

    bool Run(int Minutes) {
        if (!QTest::qWaitFor([this] { return FPlugged; }, 5000)) {
            std::fprintf(stderr, "soak_bench: orvik-sim did not come up\n");
            return false;
        }
        QElapsedTimer Wall;
        Wall.start();
        const double Cpu = CpuMs();
        FFig.RssStartKb = StatusKb("VmRSS:");
        FTick.start();
        FForm.BoxAuto->setChecked(true);
        QTimer::singleShot(kPollMs / 2, this, &TSoak::NextPhase);
        for (int Minute = 1; Minute <= Minutes; ++Minute) {
            RunEventLoopFor(60000);
            Progress(Minute);
        }
        FEnding = true;
        FForm.BoxAuto->setChecked(false);
        if (!QTest::qWaitFor([this] { return !FForm.FPending && !FForm.MB->FBusy && FPlugged; },
                             10000))
            std::fprintf(stderr, "soak_bench: the last exchange did not end\n");
        FStopping = true;
        FSim.terminate();
        FSim.waitForFinished(5000);
        return Report(100.0 * (CpuMs() - Cpu) / Wall.elapsed());
    }

private:
    void WrapOutcomes() {
        const TModbusM::TNotifyEvent WindowReady = FForm.MB->OnResponseReady;
        FForm.MB->OnResponseReady = [this, WindowReady](QObject* Sender) {
            WindowReady(Sender);
            CheckSerial();
            Outcome(true);
        };
        const TModbusM::TOnErrorEvent WindowError = FForm.MB->OnError;
        FForm.MB->OnError = [this, WindowError](QObject* Sender, const QString& Message) {
            WindowError(Sender, Message);
            if (FForm.MB->FLastError == ModbusError::Acknowledge)
                ++FFig.Acks;
            if (!FPlugged) {
                ++FFig.FailuresUnplugged;
                ++FFailuresThisUnplug;
            }
            Outcome(false);
        };
    }

    void CheckSerial() {
        ++FFig.Accepted;
        const quint32 Serial = RegImage[kSerialLow] | quint32(RegImage[kSerialHigh]) << 16;
        if (Serial == kSerialBase + FForm.MB->SlaveId)
            return;
        if (++FFig.WrongSerial <= 5)
            std::printf("  reply for address %d carries serial %u\n", FForm.MB->SlaveId, Serial);
    }

    // The master raises an outcome while still busy; only an acknowledge leaves the exchange
    // open. An outcome inside Query comes before the window counts the request: the counters
    // are compared once the event that raised it has been handled.
    void Outcome(bool Ok) {
        if (Ok || FForm.MB->FLastError != ModbusError::Acknowledge) {
            ++FFig.Exchanges;
            auto& [Answered, Failed] = FFig.ByFault[FSentFault];
            ++(Ok ? Answered : Failed);
            if (FAwaitRecovery) {
                FAwaitRecovery = false;
                FFig.Recovered += Ok;
            }
        }
        QTimer::singleShot(0, this, [this] {
            const int Open = FForm.MB->FBusy ? 1 : 0;
            if (FForm.FRxCount + FForm.FErrCount + Open != FForm.FTxCount + FFig.Acks &&
                ++FFig.CounterMismatches <= 5)
                std::printf("  counters do not add up: Tx %d, Rx %d, Err %d, acks %d, open %d\n",
                            FForm.FTxCount, FForm.FRxCount, FForm.FErrCount, FFig.Acks, Open);
        });
    }

    // Runs after the window's own handler of the same tick: the request of this poll is out.
    void AfterTick() {
        FFig.MaxTickGapMs = std::max(FFig.MaxTickGapMs, FTick.restart());
        if (FForm.FTxCount != FLastTx) {
            FLastTx = FForm.FTxCount;
            FSentFault = kPhases[FPhase]             ? kPhases[FPhase]
                         : FUnplugArmed || !FPlugged ? "unplug"
                                                     : "replugged";
        }
        if (FPhaseTicks > 0 && --FPhaseTicks == 0)
            QTimer::singleShot(kPollMs / 2, this, &TSoak::NextPhase);
        FNextAddress = (FNextAddress + 1) % int(std::size(kAddresses));
        FForm.CBAddr->setEditText(QString::number(kAddresses[FNextAddress]));
        if (FUnplugArmed && FForm.MB->FBusy) {
            FUnplugArmed = false;
            FPlugged = false;
            ++FFig.Unplugs;
            FFailuresThisUnplug = 0;
            FSim.terminate();
        }
    }

    void NextPhase() {
        if (FEnding)
            return;
        FPhase = (FPhase + 1) % kPhaseCount;
        if (FPhase == 0 && FFig.RssWarmKb < 0 && FFig.Unplugs > 0)
            FFig.RssWarmKb = StatusKb("VmRSS:");
        const char* Fault = kPhases[FPhase];
        // Unplugged while a reply is awaited: the instruments fall silent until a poll is out.
        SetFault(Fault ? Fault : "silence");
        if (Fault)
            FPhaseTicks = kPollsPerPhase;
        else
            FUnplugArmed = true;
    }

    void SetFault(const char* Fault) {
        for (int Address : kAddresses)
            FSim.write(QStringLiteral("fault %1:%2\n").arg(Address).arg(Fault).toLocal8Bit());
    }

    void SimUp() {
        FSim.readAllStandardOutput();
        if (FPlugged)
            return;
        FPlugged = true;
        if (FFig.Unplugs == 0)
            return;
        FAwaitRecovery = true;
        FFig.MinFailuresPerUnplug = std::min(FFig.MinFailuresPerUnplug, FFailuresThisUnplug);
        FFig.MaxFailuresPerUnplug = std::max(FFig.MaxFailuresPerUnplug, FFailuresThisUnplug);
        const int ToHalfway = (FForm.TimerAuto->remainingTime() + kPollMs / 2) % kPollMs;
        QTimer::singleShot(ToHalfway, this, &TSoak::NextPhase);
    }

    void SimGone() {
        if (!FStopping)
            QTimer::singleShot(kUnpluggedMs, this, &TSoak::StartSim);
    }

    void SampleRss() {
        if (FFig.RssWarmKb >= 0)
            FFig.RssPeakKb = std::max(FFig.RssPeakKb, StatusKb("VmRSS:"));
    }

    void Counters() const {
        std::printf("exchanges %d: Tx %d, Rx %d, Err %d, acknowledges %d; accepted %d\n",
                    FFig.Exchanges, FForm.FTxCount, FForm.FRxCount, FForm.FErrCount, FFig.Acks,
                    FFig.Accepted);
    }

    void Progress(int Minute) const {
        std::printf("[%d min] ", Minute);
        Counters();
        std::printf("         RSS %ld kB, unplugs %d, largest gap between polls %lld ms\n",
                    StatusKb("VmRSS:"), FFig.Unplugs, qint64(FFig.MaxTickGapMs));
        std::fflush(stdout);
    }

    bool Report(double CpuShare) const {
        const TFigures& F = FFig;
        const long End = StatusKb("VmRSS:");
        std::printf("\nsummary\n");
        Counters();
        std::printf("counter checks failed %d; replies with another serial %d\n",
                    F.CounterMismatches, F.WrongSerial);
        std::printf("unplugs %d: failures shown while unplugged %d (per unplug %d..%d), "
                    "port boxes while unplugged %d, while plugged %d; first exchange after "
                    "replug Ok %d\n",
                    F.Unplugs, F.FailuresUnplugged, F.Unplugs ? F.MinFailuresPerUnplug : 0,
                    F.MaxFailuresPerUnplug, F.BoxesUnplugged, F.BoxesPlugged, F.Recovered);
        std::printf("exchanges by the fault they were sent under (Ok / failed):");
        for (const auto& [Fault, Counts] : F.ByFault)
            std::printf(" %s %d/%d;", Fault.constData(), Counts.first, Counts.second);
        std::printf("\nlargest gap between two polls %lld ms (interval 2000 ms)\n",
                    qint64(F.MaxTickGapMs));
        std::printf("CPU %.2f %% of a core\n", CpuShare);
        std::printf(
            "RSS at start %ld kB, after warm-up %ld kB, peak %ld kB, end %ld kB (growth %+ld kB); "
            "VmHWM %ld kB\n",
            F.RssStartKb, F.RssWarmKb, std::max(F.RssPeakKb, End), End, End - F.RssWarmKb,
            StatusKb("VmHWM:"));
        const bool Ok = F.CounterMismatches == 0 && F.WrongSerial == 0 && F.BoxesPlugged == 0 &&
                        F.Recovered == F.Unplugs && F.MaxFailuresPerUnplug <= 1 &&
                        F.RssWarmKb >= 0 && End - F.RssWarmKb <= kAllowedGrowthKb;
        std::printf("%s\n", Ok ? "all checks passed" : "CHECKS FAILED");
        return Ok;
    }

    TMForm& FForm;
    const QString FLink;
    QProcess FSim;
    QTimer FRssTimer;
    QElapsedTimer FTick;
    TFigures FFig;
    int FPhase = -1;
    int FPhaseTicks = 0;
    int FLastTx = 0;
    QByteArray FSentFault;
    int FNextAddress = 0;
    int FFailuresThisUnplug = 0;
    bool FPlugged = false;
    bool FUnplugArmed = false;
    bool FAwaitRecovery = false;
    bool FEnding = false; // no more phases
    bool FStopping = false;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TOrvikApp App(argc, argv);
    const int Minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
    QTemporaryDir Dir;
    const QString Link = Dir.filePath(QStringLiteral("bus"));
    SetPortPath(1, Link);

    TMForm Form;
    Form.show();
    Form.CBAddr->setEditText(QString::number(kAddresses[0]));
    TSoak Soak(Form, Link);
    Soak.StartSim();
    std::printf("soak %d min: 3 instruments polled every %d ms, a fault phase spans %d polls\n",
                Minutes, kPollMs, kPollsPerPhase);
    return Soak.Run(Minutes) ? 0 : 1;
}
