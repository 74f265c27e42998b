#pragma once

#include <QProgressBar>

class TMForm;

// While a scan runs, a bar at the right of the status bar: the address probed of 247, the
// instruments found and the time left at the current step. Hidden when the scan ends.
class TScanProgress : public QProgressBar {
    Q_OBJECT
public:
    explicit TScanProgress(TMForm* Form);

private:
    void Step(int Address);
    void Show();

    TMForm* FForm;
    int FAddress = 0;
};
