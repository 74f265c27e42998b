#pragma once

// The procedure's figures as the engineer last used them, kept in the settings (group
// "calibration"), so that the next procedure starts from them. A band of 0 stands for the
// default the instrument's range gives.
struct TCalibrationFigures {
    double Band = 0; // %об
    int WindowSeconds;
    int LimitSeconds;
    double Tolerance; // %
    int IntervalDays;
    double LoopTolerance; // mA

    // The settings' figures; the procedure's defaults where there are none.
    static TCalibrationFigures Load();
    void Save() const;
};
