#pragma once

#include "BusScan.h"
#include "LineSweepPlan.h"
#include "MForm.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <map>
#include <vector>

// Finds the line's settings: the window's own scan at each step of the plan in turn, with that
// step's time-out, until the plan ends, the first settings that answer (when StopAtFirst) or
// Stop. At the end the window's line settings, scan time-out and address list are put back;
// Take then puts a find's settings and the address list of its step in their place.
class TLineSweep : public QObject {
    Q_OBJECT
public:
    explicit TLineSweep(TMForm* Form);

    std::vector<TSweepStep> Plan = LineSweepPlan();
    bool StopAtFirst = true;

    // Ignored while the window scans.
    void Start();
    // Ends the sweep once the probe out is handled; at any point.
    void Stop();
    bool Running() const { return FRunning; }
    const std::vector<TScanFind>& Finds() const { return FFinds; }
    void Take(std::size_t Find);

signals:
    // The step's scan probes Address (0: the step begins).
    void Progress(std::size_t Step, int Address);
    void Found(std::size_t Find);
    void Finished(bool Stopped);

private:
    void StartStep();
    void Probing(int Address);
    void Note(quint8 Address, int Kind, const QString& Serial);
    void StepEnded();
    void Finish(bool Stopped);

    TMForm* FForm;
    bool FRunning = false;
    bool FStopping = false;
    std::size_t FStep = 0;
    TLineSetting FSavedLine;
    quint16 FSavedTimeout = 0;
    TMForm::TAddressList FSavedAddresses;
    std::map<std::size_t, TMForm::TAddressList> FFoundAddresses; // by step
    std::vector<TScanFind> FFinds;
};
