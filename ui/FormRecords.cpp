#include "FormRecords.h"

#include "CalibrationMenu.h"
#include "GasReading.h"
#include "GasTrend.h"
#include "JournalRecorder.h"
#include "JournalView.h"
#include "LineView.h"
#include "MForm.h"
#include "MenuBar.h"
#include "Modbusm.h"
#include "ReadingsLog.h"
#include "ScanProgress.h"
#include "StringGrid.h"
#include "TrafficMonitor.h"

TFormRecords::TFormRecords(TMForm* Form, const QString& DatabasePath)
    : QObject(Form), Journal(new TJournalRecorder(Form, DatabasePath)),
      JournalView(new TJournalView(Form, DatabasePath)), Log(new TReadingsLog(Form)),
      Monitor(new TTrafficMonitor(Form)), Trend(new TGasTrend(Form)),
      Progress(new TScanProgress(Form)), Line(new TLineView(Form)), Menu(new TMenuBar(Form, this)),
      Calibration(new TCalibrationMenu(Form, Menu, DatabasePath)), FForm(Form) {
    connect(Form, &TMForm::ReadShown, this, &TFormRecords::AddToTrend);
    connect(Journal, &TJournalRecorder::Written, JournalView, [this] {
        if (JournalView->isVisible())
            JournalView->Refresh();
    });
    connect(Form->MB, &TModbusM::FrameSent, Monitor, &TTrafficMonitor::AddSent);
    connect(Form->MB, &TModbusM::FrameReceived, Monitor, &TTrafficMonitor::AddReceived);
    connect(Form->MB, &TModbusM::Outcome, Monitor, &TTrafficMonitor::SetOutcome);
}

void TFormRecords::AddToTrend(quint8 Address) {
    Trend->AddReading(Address, FForm->Grid->Cells(1, kSerialRow), QDateTime::currentDateTime(),
                      GasReading(FForm->FDevKind, RegImage));
}
