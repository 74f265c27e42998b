#pragma once

#include <QString>
#include <QWidget>

#include <cstddef>

class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TLineSweep;
class TMForm;

// "Найти на всех скоростях": runs a sweep of the window's line, shows its progress and time
// left, lists every instrument found with the settings it answered at, and takes the settings
// of the one selected into the window.
class TSweepWindow : public QWidget {
    Q_OBJECT
public:
    explicit TSweepWindow(TMForm* Form);

    // The item that opens this window, first in Menu.
    void AddTo(QMenu* Menu);

    TLineSweep* Sweep;
    QCheckBox* BoxSweepFirst;
    QPushButton* BtSweep;
    QProgressBar* SweepProgress;
    QTableWidget* SweepTable;
    QLabel* LabelSweep;
    QPushButton* BtTakeLine;

    void BtSweepClick();
    void BtTakeLineClick();

private:
    void ShowProgress(std::size_t Step, int Address);
    void AddFind(std::size_t Find);
    void ShowFinished(bool Stopped);
    void EnableTake();

    TMForm* FForm;
    QString FPort; // the window's port the sweep runs on, as the port list names it
};
