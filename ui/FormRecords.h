#pragma once

#include <QObject>
#include <QString>

class TCalibrationMenu;
class TGasTrend;
class TJournalRecorder;
class TJournalView;
class TLineView;
class TMForm;
class TMenuBar;
class TReadingsLog;
class TScanProgress;
class TTrafficMonitor;

// The field records and views of a main window: the service journal and its view, the readings
// log, the traffic monitor, the gas trend, the scan progress, the line view and the menu bar that
// reaches them.
// They observe the window and its master through signals and live as long as the window.
class TFormRecords : public QObject {
    Q_OBJECT
public:
    TFormRecords(TMForm* Form, const QString& DatabasePath);

    TJournalRecorder* Journal;
    TJournalView* JournalView;
    TReadingsLog* Log;
    TTrafficMonitor* Monitor;
    TGasTrend* Trend;
    TScanProgress* Progress;
    TLineView* Line;
    TMenuBar* Menu;
    TCalibrationMenu* Calibration;

private:
    void AddToTrend(quint8 Address);

    TMForm* FForm;
};
