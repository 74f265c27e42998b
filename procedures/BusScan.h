#pragma once

#include "BusRequest.h"
#include "DevKinds.h"
#include "LineSweepPlan.h"
#include "SlaveAddress.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <vector>

class TBusService;

// An instrument a scan found, and the settings it answered at.
struct TScanFind {
    std::size_t Step; // of the plan
    TLineSetting Line;
    quint8 Address;
    int Kind; // -1 when untold
    QString Serial;
};

// Finds the instruments of one port through the bus, with no window: at each step of the plan
// in turn the port takes the step's settings, each address from 1 to 247 is read what every kind
// has with the step's time-out, and each that answers is asked its kind. A plan of one step is a
// scan; of many, a sweep of the line's settings, which ends with the first step at which any
// instrument answered when StopAtFirst. The port keeps the settings of the last step scanned.
class TBusScan : public QObject {
    Q_OBJECT
public:
    TBusScan(TBusService& Bus, const QString& Device, std::vector<TSweepStep> Plan,
             QObject* Parent = nullptr);

    bool StopAtFirst = true;
    // The kind tried first when a find is asked its kind.
    int Guess = kStartDevKind;
    // The last address probed at each step.
    int Last = kMaxSlaveAddress;

    void Start();
    // Ends the scan once the probe out has its outcome.
    void Stop();
    bool Running() const { return FRunning; }
    const std::vector<TSweepStep>& Plan() const { return FPlan; }
    const std::vector<TScanFind>& Finds() const { return FFinds; }

signals:
    // The step's probe of Address is about to go out.
    void Progress(std::size_t Step, int Address);
    void Found(std::size_t Find);
    // Stopped before the plan's end: by Stop, or by the port, which did not open (Code is then
    // the master's error code; 0 otherwise).
    void Finished(bool Stopped, quint8 Code);

private:
    void StartStep();
    void Probe();
    void Probed(const TBusOutcome& Outcome);
    void Asked(const TBusOutcome& Outcome);
    void Next();
    void Finish(bool Stopped, quint8 Code);

    TBusService& FBus;
    QString FDevice;
    std::vector<TSweepStep> FPlan;
    std::vector<TScanFind> FFinds;
    std::size_t FStep = 0;
    int FAddress = 0;
    bool FRunning = false;
    bool FStopping = false;
};
