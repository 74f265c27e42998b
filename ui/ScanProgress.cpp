#include "ScanProgress.h"

#include "MForm.h"
#include "SlaveAddress.h"
#include "StatusBar.h"

#include <QTime>

namespace {
// Narrow enough that the window keeps its width.
constexpr int kBarWidth = 190;
} // namespace

TScanProgress::TScanProgress(TMForm* Form) : QProgressBar(Form->StBar), FForm(Form) {
    setObjectName(QStringLiteral("ScanProgress"));
    setRange(kMinSlaveAddress, kMaxSlaveAddress);
    setFixedWidth(kBarWidth);
    setMaximumHeight(Form->StBar->PanelHeight());
    hide();
    Form->StBar->addPermanentWidget(this);
    connect(Form, &TMForm::ScanStep, this, &TScanProgress::Step);
    connect(Form, &TMForm::ReadShown, this, [this] {
        if (FForm->FScanning)
            Show();
    });
    connect(Form, &TMForm::ScanEnded, this, &QWidget::hide);
}

void TScanProgress::Step(int Address) {
    FAddress = Address;
    Show();
}

void TScanProgress::Show() {
    // A quick scan steps as soon as a probe ends, which for the silent addresses is its time-out.
    const int StepMs = FForm->FScanTimeout != 0 ? FForm->FScanTimeout : FForm->FScanInterval;
    const int Left = (kMaxSlaveAddress - FAddress) * StepMs;
    setValue(FAddress);
    setFormat(QStringLiteral("%1 из %2, найдено %3, ещё %4")
                  .arg(FAddress)
                  .arg(kMaxSlaveAddress)
                  .arg(FForm->FFoundCount)
                  .arg(QTime(0, 0).addMSecs(Left).toString(QStringLiteral("m:ss"))));
    show();
}
