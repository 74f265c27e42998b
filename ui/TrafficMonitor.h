#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class TTrafficModel;

// "Обмен по линии": a window of the frames the master sends and receives.
// Pause stops taking frames (and counts the ones it lets pass); copy puts the selected rows on
// the clipboard, tab-separated; save writes every row kept to a CSV file.
class TTrafficMonitor : public QWidget {
    Q_OBJECT
public:
    explicit TTrafficMonitor(QWidget* Parent);

    // Fed by the master's signals. While paused, frames pass uncounted in the table.
    void AddSent(const QByteArray& Frame);
    void AddReceived(const QByteArray& Frame, bool Belongs);
    void SetOutcome(quint8 Code);

    TTrafficModel* Model() const { return FModel; }
    QTableView* View() const { return FView; }

    void SetPaused(bool Paused);
    void CopySelected();
    // False with the cause in Error.
    bool SaveTo(const QString& Path, QString* Error);

private:
    void Save();
    void CountPassed();
    void FollowNewRows();

    TTrafficModel* FModel;
    QTableView* FView;
    QPushButton* FPause;
    QLabel* FPassed;
    int FPassedCount = 0;
};
