#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TLineModel;
class TLinePolling;
class TLineTable;
class TMForm;

// "Линия": every instrument of the lines in one table, polled in turn while the window is
// open and not paused. Rows come from the main window's scans and from "Добавить" (port and
// address); double-click or Enter selects the row's instrument in the main window. The list
// is saved and loaded as a site's file, and the table exported as CSV.
class TLineView : public QWidget {
    Q_OBJECT
public:
    explicit TLineView(TMForm* Form);

    // False with the reason in the status line.
    bool AddInstrument(int Port, const QString& Address);
    void RemoveSelected();
    // False with the cause in Error.
    bool SaveList(const QString& Path, QString* Error);
    bool LoadList(const QString& Path, QString* Error);
    bool ExportCsv(const QString& Path, QString* Error);
    void SetPaused(bool Paused);
    // The calibration register the due dates come from, read when the view is shown and again
    // by RefreshDue.
    void FollowCalibrations(const QString& DatabasePath);
    void RefreshDue();

    TLineModel* Model;
    TLinePolling* Polling;
    TLineTable* Table;
    QSortFilterProxyModel* Sorted;
    QTableView* View;
    QPushButton* Pause;
    QComboBox* AddPort;
    QLineEdit* AddAddress;
    QLabel* Status;
    // The list file last saved or opened; empty before either.
    QString ListFile;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void CreateButtons(QLayout* Bar);
    void AddScanFinds();
    void Select(const QModelIndex& Index);
    void OfferWindowPort();
    void AskSave();
    void AskLoad();
    void AskExport();
    void ShowCount();
    void Refused(const QString& What, const QString& Error);

    TMForm* FForm;
    QString FDatabasePath; // the calibration register's; none, no due dates
};
