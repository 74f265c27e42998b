#include "MForm.h"

#include "Guarded.h"
#include "Modbusm.h"
#include "Requests.h"
#include "SlaveAddress.h"
#include "StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kPollIntervalMs = 2000;

} // namespace

void TMForm::SetupReading() {
    MB->OnResponseReady = Guarded<QObject*>([this](QObject* Sender) { MBResponseReady(Sender); });
    MB->OnError = Guarded<QObject*, const QString&>(
        [this](QObject* Sender, const QString& ErrorMsg) { MBError(Sender, ErrorMsg); });
    connect(SBtRead, &QToolButton::clicked, this, Guarded([this] { SBtReadClick(SBtRead); }));
    connect(SBtFind, &QToolButton::clicked, this, Guarded([this] { SBtFindClick(SBtFind); }));
    // toggled, not clicked: unticking from code at the start of a scan must stop polling.
    connect(BoxAuto, &QCheckBox::toggled, this, Guarded([this] { BoxAutoClick(BoxAuto); }));
    connect(TimerAuto, &QTimer::timeout, this, Guarded([this] { TimerAutoTimer(TimerAuto); }));
    connect(TimerOnes, &QTimer::timeout, this, Guarded([this] { TimerOnesTimer(TimerOnes); }));
    connect(TimerEdit, &QTimer::timeout, this, Guarded([this] { TimerEditTimer(TimerEdit); }));
}

void TMForm::SBtReadClick(QObject* Sender) {
    if (FScanning)
        return;
    const auto Command = [this, Sender] { SBtReadClick(Sender); };
    if (!HoldWhileBusy(Command) && !WithKnownKind(0, Command))
        ReadRegisters(0, FReadStart, FReadCount);
}

void TMForm::BoxAutoClick(QObject*) {
    TimerAuto->setInterval(kPollIntervalMs);
    if (BoxAuto->isChecked())
        TimerAuto->start();
    else
        TimerAuto->stop();
    SBtRead->setEnabled(!BoxAuto->isChecked());
}

// Timers click buttons by calling their handlers, which also works while a button is disabled.
void TMForm::TimerAutoTimer(QObject*) {
    if (!FScanning) {
        // A poll that meets an outstanding exchange is skipped, not kept for later.
        if (!ExchangeOutstanding())
            SBtReadClick(SBtRead);
        return;
    }
    if (FScanAddr >= kMaxSlaveAddress) {
        FScanAddr = kMaxSlaveAddress + 1;
        SBtFindClick(SBtFind);
        return;
    }
    const quint8 Next = FScanAddr + 1;
    // An exchange is still out (a probe whose instrument asked for more time, or a write from
    // the value dialog): probe the same address at the next tick rather than skip it.
    if (ReadRegisters(Next, kFirstRegister, kCommonWindow) == rrBusy)
        return;
    FScanAddr = Next;
    StBar->SetPanelText(3, QStringLiteral("№%1").arg(FScanAddr));
    emit ScanStep(FScanAddr);
}

void TMForm::SBtFindClick(QObject*) {
    if (FScanning)
        StopScan();
    else
        StartScan();
}

void TMForm::StartScan() {
    if (HoldWhileBusy([this] { StartScan(); }))
        return;
    FFoundCount = 0;
    FScanAddr = kMinSlaveAddress;
    // Set first, so that the first probe gets the quick scan's time-out too.
    FScanning = true;
    if (ReadRegisters(FScanAddr, kFirstRegister, kCommonWindow) != rrSent) {
        FScanning = false;
        return;
    }
    StBar->SetPanelText(3, QStringLiteral("№%1").arg(FScanAddr));
    emit ScanStep(FScanAddr);
    SBtFind->setText(tr("Стоп"));
    BoxAuto->setChecked(false);
    EnableOutsideScan(false);
    // Each address that answers is added and selected as it comes.
    CBAddr->clear();
    CBAddr->clearEditText();
    TimerAuto->setInterval(FScanInterval);
    if (FScanTimeout == 0)
        TimerAuto->start();
}

// The quick scan's next probe, once the outcome handler has returned and the exchange is over.
void TMForm::QuickScanNext() {
    if (!FScanning || FScanTimeout == 0)
        return;
    QTimer::singleShot(0, this, Guarded([this] {
                           if (FScanning && !FOutcomeWait && !FPending && !ExchangeOutstanding())
                               TimerAutoTimer(TimerAuto);
                       }));
}

void TMForm::StopScan() {
    // A click while the stop waits (the operator again, or the last tick) has nothing to add;
    // nor has one while a probe's connection is under way, which cannot end under a wait.
    if (FOutcomeWait || FOpening)
        return;
    if (!WaitForOutcome())
        return;
    FScanning = false;
    TimerAuto->stop();
    SBtFind->setText(tr("Найти"));
    // The scan's silent addresses are no failures of the line: the count starts again, and
    // panel 2 says so.
    FErrCount = 0;
    ShowCounters();
    StBar->SetPanelText(3, tr("Найдено приборов: %1").arg(FFoundCount));
    EnableOutsideScan(true);
    if (FFoundCount == 0) {
        CBAddr->addItem(QStringLiteral("1"));
        CBAddr->setCurrentIndex(0);
    }
    emit ScanEnded();
}

// The controls that a scan locks while it runs: a scan is only probes, so every control that
// writes is among them. Once it ends, the kind decides again which value controls work.
void TMForm::EnableOutsideScan(bool Enabled) {
    for (QWidget* Control : std::initializer_list<QWidget*>{
             BoxAuto, SBtGo, GBPort, GBDev, SBtRead, BtInit, BtZero, BtCalb, SBtWrLimit1,
             SBtWrLimit2, SBtWrMagnet, SBtWrCurrent, GBCur})
        Control->setEnabled(Enabled);
    if (Enabled)
        ApplyKindControls();
}

// Sleeps in a nested event loop until the outstanding probe's reply or time-out is handled,
// and again if a tick sent one more probe meanwhile. A probe answered with exception 5 is
// still outstanding after its first outcome, until its time-out. False when the window went
// away meanwhile.
bool TMForm::WaitForOutcome() {
    const QPointer<TMForm> Alive(this);
    while (FPending || MB->FBusy || FKindQuery) {
        QEventLoop Loop;
        connect(this, &QObject::destroyed, &Loop, &QEventLoop::quit);
        FOutcomeWait = &Loop;
        Loop.exec();
        if (!Alive)
            return false;
        FOutcomeWait = nullptr;
    }
    return true;
}

// The re-read after a write never takes the place of an operator's waiting command.
void TMForm::TimerOnesTimer(QObject*) {
    if (!FWaitingCommand)
        SBtReadClick(SBtRead);
    TimerOnes->stop();
}

void TMForm::TimerEditTimer(QObject*) {
    TimerEdit->stop();
    CBAddr->setEditText(QString::number(FLastAddress));
    QPalette Palette = CBAddr->palette();
    Palette.setColor(QPalette::Base, palette().color(QPalette::Base));
    CBAddr->setPalette(Palette);
}
