#include "ScanProgress.h"

#include "MForm.h"
#include "SlaveAddress.h"
#include "StatusBar.h"

#include <QCoreApplication>
#include <QTime>

namespace {

QString ProgressText(int Address, int Found, int LeftMs) {
    return QCoreApplication::translate("ScanProgress", "%1 из %2, найдено %3, ещё %4")
        .arg(Address)
        .arg(kMaxSlaveAddress)
        .arg(Found)
        .arg(QTime(0, 0).addMSecs(LeftMs).toString(QStringLiteral("m:ss")));
}

// Room around the text inside the bar's frame, on both sides together.
constexpr int kTextMargin = 12;

} // namespace

TScanProgress::TScanProgress(TMForm* Form) : QProgressBar(Form->StBar), FForm(Form) {
    setObjectName(QStringLiteral("ScanProgress"));
    setRange(kMinSlaveAddress, kMaxSlaveAddress);
    setAlignment(Qt::AlignCenter);
    // As wide as its longest text, which the bar's chunk never hides.
    setFixedWidth(fontMetrics().horizontalAdvance(
                      ProgressText(kMaxSlaveAddress, kMaxSlaveAddress, 59 * 60 * 1000)) +
                  kTextMargin);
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
    setFormat(ProgressText(FAddress, FForm->FFoundCount, Left));
    show();
}
