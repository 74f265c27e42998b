/*
 * Builds the window's journal, views and menus, all parented to the form, and wires them to the
 * form's and master's signals. Members are initialised in their declared order. The calibration
 * menu needs the menu bar, and the settings transfer and sweep use the calibration menu's Service,
 * so that order must hold.
 */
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
#include "Requests.h"
#include "ScanProgress.h"
#include "SettingsTransfer.h"
#include "SweepWindow.h"
#include "TrafficMonitor.h"

TFormRecords::TFormRecords(TMForm* Form, const QString& DatabasePath)
    : QObject(Form), Journal(new TJournalRecorder(Form, DatabasePath)),
      JournalView(new TJournalView(Form, DatabasePath)), Log(new TReadingsLog(Form)),
      Monitor(new TTrafficMonitor(Form)), Trend(new TGasTrend(Form)),
      Progress(new TScanProgress(Form)), Line(new TLineView(Form)), Menu(new TMenuBar(Form, this)),
      Calibration(new TCalibrationMenu(Form, Menu, DatabasePath)), Sweep(new TSweepWindow(Form)),
      Settings(new TSettingsTransfer(Form, Calibration->Service)), FForm(Form) {
    Sweep->AddTo(Calibration->Service);
    Line->FollowCalibrations(DatabasePath);
    connect(Calibration, &TCalibrationMenu::Recorded, Line, &TLineView::RefreshDue);
    connect(Form, &TMForm::ReadShown, this, &TFormRecords::AddToTrend);
    // A failed read breaks the trend line of the address the master is set to, so the next good
    // reading starts a new piece.
    connect(Form, &TMForm::ExchangeEnded, this, [this](quint8 Function, quint16, quint8 Code) {
        if (Function == kReadFunction && Code != 0)
            Trend->Break(FForm->MB->SlaveId);
    });
    // The journal view reloads only while it is shown; a hidden one stays as it was.
    connect(Journal, &TJournalRecorder::Written, JournalView, [this] {
        if (JournalView->isVisible())
            JournalView->Refresh();
    });
    connect(Form->MB, &TModbusM::FrameSent, Monitor, &TTrafficMonitor::AddSent);
    connect(Form->MB, &TModbusM::FrameReceived, Monitor, &TTrafficMonitor::AddReceived);
    connect(Form->MB, &TModbusM::Outcome, Monitor, &TTrafficMonitor::SetOutcome);
}

QList<QWidget*> TFormRecords::Views() const {
    return {Monitor, Trend, JournalView, Line};
}

// The serial number only as read under the kind the instrument said it is: under another, the
// words taken for it mean something else.
void TFormRecords::AddToTrend(quint8 Address) {
    const TInstrument* Instrument = FForm->Instruments.Find(FForm->PortDevice(), Address);
    const bool KindKnown = Instrument && Instrument->Kind == FForm->FDevKind;
    // The reading is stamped with the time ReadShown arrives and decoded under the kind the window
    // is set to.
    Trend->AddReading(Address, KindKnown ? Instrument->Serial : QString(),
                      QDateTime::currentDateTime(), GasReading(FForm->FDevKind, RegImage));
}
