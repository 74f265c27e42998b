#include "LineSweep.h"

#include "Guarded.h"
#include "Modbusm.h"
#include "SlaveAddress.h"
#include "StatusBar.h"

#include <QCheckBox>
#include <QTimer>
#include <QToolButton>

namespace {

// How soon a sweep looks again for the exchange it waits to end before its first step.
constexpr int kIdleRetryMs = 20;

} // namespace

TLineSweep::TLineSweep(TMForm* Form) : QObject(Form), FForm(Form) {
    connect(Form, &TMForm::ScanStep, this, &TLineSweep::Probing);
    connect(Form, &TMForm::InstrumentFound, this, &TLineSweep::Note);
    connect(Form, &TMForm::ScanEnded, this, &TLineSweep::StepEnded);
}

void TLineSweep::Start() {
    if (FRunning || FForm->FScanning || Plan.empty())
        return;
    FSavedLine = FForm->LineInUse();
    FSavedTimeout = FForm->FScanTimeout;
    FSavedAddresses = FForm->AddressList();
    FFoundAddresses.clear();
    FFinds.clear();
    FStep = 0;
    FRunning = true;
    FStopping = false;
    FForm->BoxAuto->setChecked(false);
    StartStep();
}

void TLineSweep::Stop() {
    if (!FRunning)
        return;
    FStopping = true;
    if (FForm->FScanning)
        FForm->SBtFindClick(FForm->SBtFind);
}

// The master takes other settings only between exchanges: a read still out before the first
// step (polling was on) is let end.
void TLineSweep::StartStep() {
    if (FStopping)
        return Finish(true);
    if (!FForm->Settled() || FForm->MB->FBusy) {
        QTimer::singleShot(kIdleRetryMs, this, Guarded([this] { StartStep(); }));
        return;
    }
    const TSweepStep& Step = Plan[FStep];
    FForm->UseLine(Step.Line);
    FForm->FScanTimeout = Step.TimeoutMs;
    emit Progress(FStep, 0);
    FForm->SBtFindClick(FForm->SBtFind);
    // The port did not open, and the window has said so; or a connection under way holds the
    // scan's start until it is made.
    if (!FForm->FScanning && !FForm->HasWaitingCommand())
        Finish(true);
}

// A stop that met a connection under way, which the scan cannot stop, is tried at each probe.
void TLineSweep::Probing(int Address) {
    if (!FRunning)
        return;
    if (FStopping && FForm->FScanning)
        FForm->SBtFindClick(FForm->SBtFind);
    else
        emit Progress(FStep, Address);
}

void TLineSweep::Note(quint8 Address, int Kind, const QString& Serial) {
    if (!FRunning)
        return;
    FFinds.push_back({FStep, Plan[FStep].Line, Address, Kind, Serial});
    emit Found(FFinds.size() - 1);
}

// A scan stopped before its last address (Стоп in either window) stops the sweep.
void TLineSweep::StepEnded() {
    if (!FRunning)
        return;
    const bool Answered = FForm->FFoundCount > 0;
    if (Answered)
        FFoundAddresses[FStep] = FForm->AddressList();
    if (FStopping || FForm->FScanAddr <= kMaxSlaveAddress)
        return Finish(true);
    if ((StopAtFirst && Answered) || ++FStep == Plan.size())
        return Finish(false);
    // After the window's scan has finished ending.
    QTimer::singleShot(0, this, Guarded([this] { StartStep(); }));
}

void TLineSweep::Finish(bool Stopped) {
    FRunning = false;
    FForm->FScanTimeout = FSavedTimeout;
    FForm->UseLine(FSavedLine);
    FForm->PutAddressList(FSavedAddresses);
    FForm->StBar->SetPanelText(3, tr("Найдено приборов на всех скоростях: %1").arg(FFinds.size()));
    emit Finished(Stopped);
}

void TLineSweep::Take(std::size_t Find) {
    if (FRunning || Find >= FFinds.size())
        return;
    const TScanFind& Taken = FFinds[Find];
    FForm->TakeLine(Taken.Line);
    FForm->PutAddressList(FFoundAddresses[Taken.Step]);
    FForm->SelectFound(Taken.Address);
}
