/*
 * Reads and writes the calibration figures under the settings group calibration, one key per
 * field. Load falls back to TCalibrationSetup's defaults for every figure except the band, whose
 * absent value is 0.
 */
#include "CalibrationFigures.h"

#include "CalibrationProcedure.h"

#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("calibration");
const QString kBand = QStringLiteral("band");
const QString kWindow = QStringLiteral("window");
const QString kLimit = QStringLiteral("limit");
const QString kTolerance = QStringLiteral("tolerance");
const QString kInterval = QStringLiteral("interval");
const QString kLoopTolerance = QStringLiteral("loopTolerance");

} // namespace

TCalibrationFigures TCalibrationFigures::Load() {
    const TCalibrationSetup Defaults;
    QSettings Settings;
    Settings.beginGroup(kGroup);
    TCalibrationFigures F;
    // A stored value that is not a number reads as 0, for the band and for every other figure.
    F.Band = Settings.value(kBand, 0.0).toDouble();
    F.WindowSeconds = Settings.value(kWindow, Defaults.Rule.WindowSeconds).toInt();
    F.LimitSeconds = Settings.value(kLimit, Defaults.Rule.LimitSeconds).toInt();
    F.Tolerance = Settings.value(kTolerance, Defaults.Tolerance).toDouble();
    F.IntervalDays = Settings.value(kInterval, Defaults.IntervalDays).toInt();
    F.LoopTolerance = Settings.value(kLoopTolerance, Defaults.LoopTolerance).toDouble();
    return F;
}

void TCalibrationFigures::Save() const {
    QSettings Settings;
    Settings.beginGroup(kGroup);
    // All six figures are written on each Save, so after one Save, Load takes none of them from
    // the defaults.
    Settings.setValue(kBand, Band);
    Settings.setValue(kWindow, WindowSeconds);
    Settings.setValue(kLimit, LimitSeconds);
    Settings.setValue(kTolerance, Tolerance);
    Settings.setValue(kInterval, IntervalDays);
    Settings.setValue(kLoopTolerance, LoopTolerance);
}
