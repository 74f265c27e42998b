/*
 * Walks a plan of line settings and, at each one, probes slave addresses from kMinSlaveAddress to
 * Last, one request at a time. Probe sends, Probed judges the reply, Asked records a find and Next
 * moves on. Each callback checks a QPointer, so a scan destroyed mid-request ignores late answers.
 * Stop only sets a flag that Probe reads, so the request in flight finishes first.
 */
#include "BusScan.h"

#include "BusService.h"
#include "InstrumentHandle.h"
#include "Instruments.h"
#include "ModbusErrors.h"

#include <QPointer>

TBusScan::TBusScan(TBusService& Bus, const QString& Device, std::vector<TSweepStep> Plan,
                   QObject* Parent)
    : QObject(Parent), FBus(Bus), FDevice(Device), FPlan(std::move(Plan)) {}

void TBusScan::Start() {
    if (FRunning || FPlan.empty())
        return;
    FFinds.clear();
    FStep = 0;
    FRunning = true;
    FStopping = false;
    StartStep();
}

void TBusScan::Stop() {
    // Has effect only while running; otherwise FStopping stays false.
    FStopping = FRunning;
}

// What the instruments said at other settings no longer holds: the bus forgets it.
void TBusScan::StartStep() {
    FBus.SetLine(FDevice, FPlan[FStep].Line);
    FAddress = kMinSlaveAddress;
    Probe();
}

void TBusScan::Probe() {
    if (FStopping)
        return Finish(true, 0);
    emit Progress(FStep, FAddress);
    const QPointer<TBusScan> Alive(this);
    TInstrumentHandle(FBus, FDevice, quint8(FAddress))
        .ReadCommon(
            TBusPurpose::Probe,
            [this, Alive](const TBusOutcome& Outcome) {
                if (Alive)
                    Probed(Outcome);
            },
            FPlan[FStep].TimeoutMs);
}

void TBusScan::Probed(const TBusOutcome& Outcome) {
    // A closed port ends the scan as stopped and passes the code on to Finished.
    if (Outcome.Code == ModbusError::PortClosed)
        return Finish(true, Outcome.Code);
    if (!Outcome.Accepted())
        return Next();
    const QPointer<TBusScan> Alive(this);
    FBus.WithKind(FDevice, quint8(FAddress), Guess, true, [this, Alive](const TBusOutcome& Asked) {
        if (Alive)
            this->Asked(Asked);
    });
}

// A find whose kind question failed is still a find: it answered the probe.
void TBusScan::Asked(const TBusOutcome& Outcome) {
    const TInstrument* Known = FBus.Instruments().Find(FDevice, quint8(FAddress));
    const bool Told = Outcome.Accepted() && Known && Known->Kind;
    // Kind is -1 when the kind question failed or gave none; Serial is empty when the bus knows no
    // instrument at this address.
    FFinds.push_back({FStep, FPlan[FStep].Line, quint8(FAddress), Told ? *Known->Kind : -1,
                      Known ? Known->Serial : QString()});
    emit Found(FFinds.size() - 1);
    Next();
}

void TBusScan::Next() {
    if (++FAddress <= Last)
        return Probe();
    // With StopAtFirst, the scan ends after the first step whose latest find belongs to it.
    const bool Answered = !FFinds.empty() && FFinds.back().Step == FStep;
    if ((StopAtFirst && Answered) || ++FStep == FPlan.size())
        return Finish(false, 0);
    StartStep();
}

void TBusScan::Finish(bool Stopped, quint8 Code) {
    FRunning = false;
    emit Finished(Stopped, Code);
}
