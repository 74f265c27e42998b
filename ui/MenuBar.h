#pragma once

#include <QMenuBar>

class QAction;
class TFormRecords;
class TMForm;

// The main window's menu, above its controls: "Файл" (the readings log, the journal's folder,
// exit), "Вид" (the traffic monitor, the gas trend) and "Справка".
class TMenuBar : public QMenuBar {
    Q_OBJECT
public:
    TMenuBar(TMForm* Form, TFormRecords* Records);

    QAction* ActLog;
    QAction* ActJournalFolder;
    QAction* ActExit;
    QAction* ActTraffic;
    QAction* ActTrend;
    QAction* ActAbout;

private:
    void SwitchLog(bool On);
    void OpenJournalFolder();
    void ShowAbout();

    TMForm* FForm;
    TFormRecords* FRecords;
};
