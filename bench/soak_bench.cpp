// Soak of the main window against orvik-sim in its own process: "Авто" polls three instruments
// in turn while the line's fault changes every few seconds. On the serial leg the window opens
// the simulator's terminal, and the adapter's loss joins the faults (the simulator stops while a
// reply is awaited, so its terminal and link vanish, then starts again; "Авто", which the port's
// box unticks, is ticked again as the operator would). On the network leg it reaches the
// simulator's listener by tcp://, whose drops, floods and stalls join the faults. Checks at
// every outcome that the counters add up and that an accepted reply carries the serial number
// of the instrument asked, that the first exchange after each fault is answered, that polling
// goes on, and that memory stays flat after one rotation of the faults; prints the counters,
// the largest gap between two polls, CPU and memory. Exits 1 when a check failed.
//
//   soak_bench [MINUTES [serial|network]]   (default 30 min on the serial leg; the offscreen
//                                            platform unless QT_QPA_PLATFORM is set)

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
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

enum class TLeg { Serial, Network };

// A phase of the rotation: the fault of every instrument and, on the network leg, of the
// listener; or the line unplugged.
struct TPhase {
    QByteArray Name; // as the figures name it
    QByteArray Instrument;
    QByteArray Server; // empty on the serial leg
    bool Unplug = false;
};

const char* const kInstrumentFaults[] = {"silence", "delay=1100",  "bad-crc",     "split",
                                         "garbage", "exception=4", "ack-silence", "ack-delay=200"};
const char* const kServerFaults[] = {"drop", "flood", "stall"};

// A clean phase after each fault shows that the window recovers from it; the rotation ends
// with the leg's own faults.
std::vector<TPhase> Rotation(TLeg Leg) {
    const QByteArray NoServerFault = Leg == TLeg::Network ? "none" : "";
    std::vector<TPhase> Phases;
    const auto Add = [&](const TPhase& Fault) {
        Phases.push_back({"none", "none", NoServerFault});
        Phases.push_back(Fault);
    };
    for (const char* Fault : kInstrumentFaults)
        Add({Fault, Fault, NoServerFault});
    if (Leg == TLeg::Serial) // unplugged while a reply is awaited: silent until a poll is out
        Add({"unplug", "silence", "", true});
    else
        for (const char* Fault : kServerFaults)
            Add({QByteArray("server ") + Fault, "none", Fault});
    return Phases;
}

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
    int FaultsEnded = 0;
    int Recovered = 0; // first exchanges after a fault answered
    int Unplugs = 0;
    int FailuresUnplugged = 0; // failures shown while the line was unplugged
    int MinFailuresPerUnplug = INT_MAX;
    int MaxFailuresPerUnplug = 0;
    int BoxesUnplugged = 0;
    int BoxesPlugged = 0;
    int AutoTickedAgain = 0;
    int SilentMinutes = 0; // minutes without an exchange
    qint64 MaxTickGapMs = 0;
    std::map<QByteArray, std::pair<int, int>> ByFault; // exchanges ended Ok and failed
    std::map<QByteArray, int> NotRecovered; // the fault before a first exchange that failed
    long RssStartKb = -1;
    long RssWarmKb = -1;
    long RssPeakKb = 0;
};

class TSoak : public QObject {
public:
    TSoak(TMForm& Form, TLeg Leg, const QString& Link)
        : FForm(Form), FLeg(Leg), FPhases(Rotation(Leg)), FLink(Link) {
        FSim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        WrapOutcomes();
        MsgBox::Hook = [this](const TMsgBoxRequest&) {
            ++(FPlugged ? FFig.BoxesPlugged : FFig.BoxesUnplugged);
        };
        connect(FForm.TimerAuto, &QTimer::timeout, this, &TSoak::AfterTick);
        connect(FForm.MB, &TModbusM::FrameSent, this, &TSoak::FrameSent);
        connect(&FSim, &QProcess::readyReadStandardOutput, this, &TSoak::SimUp);
        connect(&FSim, &QProcess::finished, this, &TSoak::SimGone);
        connect(&FRssTimer, &QTimer::timeout, this, &TSoak::SampleRss);
        FRssTimer.start(1000);
    }

    ~TSoak() override { MsgBox::Hook = nullptr; }

    void StartSim() {
        QStringList Arguments;
        for (int Address : kAddresses)
            Arguments << QStringLiteral("--device") << QStringLiteral("%1:3").arg(Address);
        if (FLeg == TLeg::Serial)
            Arguments << QStringLiteral("--link") << FLink;
        else
            Arguments << QStringLiteral("--listen") << QStringLiteral("0")
                      << QStringLiteral("--no-terminal");
        FSim.start(QStringLiteral(ORVIK_SIM), Arguments);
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
        NextPhase();
        FForm.BoxAuto->setChecked(true);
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
    // The window's kind probes end without counting in its panels: they are not the soak's.
    void WrapOutcomes() {
        const TModbusM::TNotifyEvent WindowReady = FForm.MB->OnResponseReady;
        FForm.MB->OnResponseReady = [this, WindowReady](QObject* Sender) {
            const int Rx = FForm.FRxCount;
            WindowReady(Sender);
            if (FForm.FRxCount == Rx)
                return;
            CheckSerial();
            Outcome(true);
        };
        const TModbusM::TOnErrorEvent WindowError = FForm.MB->OnError;
        FForm.MB->OnError = [this, WindowError](QObject* Sender, const QString& Message) {
            const int Err = FForm.FErrCount;
            FFailure = Message;
            WindowError(Sender, Message);
            if (FForm.FErrCount == Err)
                return;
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
            const bool Clean = FSentFault == "none" || FSentFault == "replugged";
            if (Clean && !FLastFault.isEmpty()) {
                ++FFig.FaultsEnded;
                FFig.Recovered += Ok;
                if (!Ok && ++FFig.NotRecovered[FLastFault] <= 2)
                    std::printf("  first exchange with %d after %s failed: %s\n", FForm.MB->SlaveId,
                                FLastFault.constData(), qPrintable(FFailure));
            }
            FLastFault = Clean ? QByteArray() : FSentFault;
        }
        QTimer::singleShot(0, this, [this] {
            const int Open = FForm.MB->FBusy ? 1 : 0;
            if (FForm.FRxCount + FForm.FErrCount + Open != FForm.FTxCount + FFig.Acks &&
                ++FFig.CounterMismatches <= 5)
                std::printf("  counters do not add up: Tx %d, Rx %d, Err %d, acks %d, open %d\n",
                            FForm.FTxCount, FForm.FRxCount, FForm.FErrCount, FFig.Acks, Open);
        });
    }

    // Runs after the window's own handler of the same tick: the request of this poll, or the
    // kind probe before it, is out.
    void AfterTick() {
        FFig.MaxTickGapMs = std::max(FFig.MaxTickGapMs, FTick.restart());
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

    // The fault a request went out under: a request after a kind probe goes out later than the
    // poll's tick.
    void FrameSent() {
        const TPhase& Phase = FPhases[std::size_t(FPhase)];
        FSentFault = !Phase.Unplug               ? Phase.Name
                     : FUnplugArmed || !FPlugged ? QByteArray("unplug")
                                                 : QByteArray("replugged");
    }

    void NextPhase() {
        if (FEnding)
            return;
        const bool Wrapped = FPhase + 1 == int(FPhases.size());
        FPhase = Wrapped ? 0 : FPhase + 1;
        if (Wrapped && FFig.RssWarmKb < 0)
            FFig.RssWarmKb = StatusKb("VmRSS:");
        const TPhase& Phase = FPhases[std::size_t(FPhase)];
        SetFault(Phase);
        if (Phase.Unplug)
            FUnplugArmed = true;
        else
            FPhaseTicks = kPollsPerPhase;
    }

    void SetFault(const TPhase& Phase) {
        for (int Address : kAddresses)
            FSim.write("fault " + QByteArray::number(Address) + ':' + Phase.Instrument + '\n');
        if (!Phase.Server.isEmpty())
            FSim.write("server " + Phase.Server + '\n');
    }

    // The simulator names its terminal, or on the network leg the URL to connect to.
    void SimUp() {
        const QByteArray Said = FSim.readAllStandardOutput();
        if (FPlugged)
            return;
        if (FLeg == TLeg::Network)
            SetPortPath(1, QString::fromLocal8Bit(Said.trimmed()));
        FPlugged = true;
        if (FFig.Unplugs == 0)
            return;
        FFig.MinFailuresPerUnplug = std::min(FFig.MinFailuresPerUnplug, FFailuresThisUnplug);
        FFig.MaxFailuresPerUnplug = std::max(FFig.MaxFailuresPerUnplug, FFailuresThisUnplug);
        // The port's box unticked "Авто" if a poll fell while unplugged: ticked again, as the
        // operator would.
        if (!FForm.BoxAuto->isChecked()) {
            ++FFig.AutoTickedAgain;
            FTick.restart();
            FForm.BoxAuto->setChecked(true);
        }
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

    void Progress(int Minute) {
        if (FFig.Exchanges == FExchangesBefore)
            ++FFig.SilentMinutes;
        FExchangesBefore = FFig.Exchanges;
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
        std::printf("faults ended %d, first exchange after them Ok %d", F.FaultsEnded, F.Recovered);
        for (const auto& [Fault, Count] : F.NotRecovered)
            std::printf("; failed after %s %d", Fault.constData(), Count);
        std::printf("\n");
        std::printf("unplugs %d: failures shown while unplugged %d (per unplug %d..%d), "
                    "port boxes while unplugged %d, while plugged %d; \"Авто\" ticked again %d\n",
                    F.Unplugs, F.FailuresUnplugged, F.Unplugs ? F.MinFailuresPerUnplug : 0,
                    F.MaxFailuresPerUnplug, F.BoxesUnplugged, F.BoxesPlugged, F.AutoTickedAgain);
        std::printf("minutes without an exchange %d\n", F.SilentMinutes);
        std::printf("exchanges by the fault they were sent under (Ok / failed):");
        for (const auto& [Fault, Counts] : F.ByFault)
            std::printf(" %s %d/%d;", Fault.constData(), Counts.first, Counts.second);
        std::printf("\nlargest gap between two polls %lld ms (interval 2000 ms)\n",
                    qint64(F.MaxTickGapMs));
        std::printf("CPU %.2f %% of a core\n", CpuShare);
        const bool Warm = F.RssWarmKb >= 0;
        if (Warm)
            std::printf("RSS at start %ld kB, after warm-up %ld kB, peak %ld kB, end %ld kB "
                        "(growth %+ld kB); VmHWM %ld kB\n",
                        F.RssStartKb, F.RssWarmKb, std::max(F.RssPeakKb, End), End,
                        End - F.RssWarmKb, StatusKb("VmHWM:"));
        else
            std::printf("RSS at start %ld kB, end %ld kB; too short to judge memory: the warm-up "
                        "is one rotation of the faults\n",
                        F.RssStartKb, End);
        const bool Ok = F.CounterMismatches == 0 && F.WrongSerial == 0 && F.BoxesPlugged == 0 &&
                        F.BoxesUnplugged <= F.Unplugs && F.SilentMinutes == 0 &&
                        F.Recovered == F.FaultsEnded && F.MaxFailuresPerUnplug <= 1 &&
                        (!Warm || End - F.RssWarmKb <= kAllowedGrowthKb);
        std::printf("%s\n", Ok ? "all checks passed" : "CHECKS FAILED");
        return Ok;
    }

    TMForm& FForm;
    const TLeg FLeg;
    const std::vector<TPhase> FPhases;
    const QString FLink;
    QProcess FSim;
    QTimer FRssTimer;
    QElapsedTimer FTick;
    TFigures FFig;
    int FPhase = -1;
    int FPhaseTicks = 0;
    QByteArray FSentFault;
    int FNextAddress = 0;
    int FFailuresThisUnplug = 0;
    bool FPlugged = false;
    bool FUnplugArmed = false;
    QByteArray FLastFault; // the last exchange's fault; empty for none
    int FExchangesBefore = 0;
    QString FFailure;     // the last failure's message
    bool FEnding = false; // no more phases
    bool FStopping = false;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TOrvikApp App(argc, argv);
    const int Minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
    const QByteArray LegName = argc > 2 ? argv[2] : "serial";
    if (LegName != "serial" && LegName != "network") {
        std::fprintf(stderr, "usage: soak_bench [MINUTES [serial|network]]\n");
        return 2;
    }
    const TLeg Leg = LegName == "serial" ? TLeg::Serial : TLeg::Network;
    QTemporaryDir Dir;
    const QString Link = Dir.filePath(QStringLiteral("bus"));
    SetPortPath(1, Link); // the network leg's URL once the simulator names it

    TMForm Form;
    Form.show();
    Form.CBAddr->setEditText(QString::number(kAddresses[0]));
    TSoak Soak(Form, Leg, Link);
    Soak.StartSim();
    std::printf("soak %d min, %s leg: 3 instruments polled every %d ms, a fault phase spans %d "
                "polls\n",
                Minutes, LegName.constData(), kPollMs, kPollsPerPhase);
    return Soak.Run(Minutes) ? 0 : 1;
}
