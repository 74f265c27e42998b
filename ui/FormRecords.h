#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;
class TCalibrationMenu;
class TGasTrend;
class TJournalRecorder;
class TJournalView;
class TLineView;
class TMForm;
class TMenuBar;
class TReadingsLog;
class TScanProgress;
class TSettingsTransfer;
class TSweepWindow;
class TTrafficMonitor;

// The field records and views of a main window: the service journal and its view, the readings
// log, the traffic monitor, the gas trend, the scan progress, the line view, the sweep of the
// line's settings, the settings backup and the menu bar that reaches them.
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
    TSweepWindow* Sweep;
    TSettingsTransfer* Settings;

    // The views' windows, whose places and being open the window remembers.
    QList<QWidget*> Views() const;

private:
    void AddToTrend(quint8 Address);

    TMForm* FForm;
};
