#pragma once

#include <QMenuBar>

class QAction;
class TFormRecords;
class TMForm;

// The main window's menu, above its controls: "Файл" (the readings log, the journal's export
// and folder, whether a change needs a reason, exit), "Вид" (the traffic monitor, the gas trend,
// the journal, the line) and "Справка".
class TMenuBar : public QMenuBar {
    Q_OBJECT
public:
    TMenuBar(TMForm* Form, TFormRecords* Records);

    QAction* ActLog;
    QAction* ActExportJournal;
    QAction* ActJournalFolder;
    QAction* ActRequireReason;
    QAction* ActExit;
    QAction* ActTraffic;
    QAction* ActTrend;
    QAction* ActJournal;
    QAction* ActLine;
    QAction* ActAbout;

private:
    void SwitchLog(bool On);
    void ExportJournalFile();
    void OpenJournalFolder();
    void ShowAbout();

    TMForm* FForm;
    TFormRecords* FRecords;
};
