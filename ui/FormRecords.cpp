#include "FormRecords.h"

#include "GasReading.h"
#include "GasTrend.h"
#include "JournalRecorder.h"
#include "MForm.h"
#include "MenuBar.h"
#include "ReadingsLog.h"
#include "ScanProgress.h"
#include "StringGrid.h"
#include "TrafficMonitor.h"

TFormRecords::TFormRecords(TMForm* Form, const QString& JournalPath)
    : QObject(Form), Journal(new TJournalRecorder(Form, JournalPath)), Log(new TReadingsLog(Form)),
      Monitor(new TTrafficMonitor(Form)), Trend(new TGasTrend(Form)),
      Progress(new TScanProgress(Form)), Menu(new TMenuBar(Form, this)), FForm(Form) {
    connect(Form, &TMForm::ReadShown, this, &TFormRecords::AddToTrend);
}

void TFormRecords::AddToTrend(quint8 Address) {
    Trend->AddReading(Address, FForm->Grid->Cells(1, kSerialRow), QDateTime::currentDateTime(),
                      GasReading(FForm->FDevKind, RegImage));
}
