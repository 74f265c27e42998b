#pragma once

#include "JournalRecord.h"
#include "JournalTable.h"
#include "RecordsDb.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

// "Журнал": the service journal's records, newest first, filtered by serial number, address,
// command, outcome and dates, at most the last 5000 of them; a record whose outcome never came
// is marked, and so is one whose read-back differs from what was written. Copy puts the
// selected rows (all shown when none is) on the clipboard, tab-separated; export writes the
// rows shown to a CSV file. Above the table, the records' chain check in the words of
// --verify-records: as the view opens and when "Проверить записи" is pressed, not at every write,
// since it reads every record.
class TJournalView : public QWidget {
    Q_OBJECT
public:
    TJournalView(QWidget* Parent, const QString& DatabasePath);

    // Reads the records again as the filters stand.
    void Refresh();
    // Checks the chain of records and shows the verdict.
    void Verify();
    void CopyShown();
    // False with the cause in Error.
    bool ExportShown(const QString& Path, QString* Error);
    TJournalFilter Filter() const;

    QLineEdit* Serial;
    QLineEdit* Address;
    QComboBox* Command;
    QComboBox* Outcome;
    QCheckBox* FromOn;
    QDateEdit* From;
    QCheckBox* ToOn;
    QDateEdit* To;
    QTableWidget* Table;
    QLabel* Status;  // how many records are shown, or why none could be read
    QLabel* Verdict; // the chain's, and when it was checked

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FillChoices();
    void ShowRecords();
    void Export();

    TRecordsDb FDb;
    TJournalTable FTable;
    QList<TJournalRecord> FShown; // newest first, as the table shows them
};
