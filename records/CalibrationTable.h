#pragma once

#include "CalibrationRecord.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class TRecordsDb;

// The calibration register: one record a procedure, kept for the instrument's life.
class TCalibrationTable {
public:
    explicit TCalibrationTable(TRecordsDb& Db) : FDb(Db) {}

    bool Add(const TCalibrationRecord& Record, QString* Error);
    // An instrument's records (all with an empty Serial), oldest first.
    std::optional<QList<TCalibrationRecord>> Select(const QString& Serial, QString* Error);
    // The due date of each serial number's latest record (empty where it did not pass).
    std::optional<QHash<QString, QString>> LatestDue(QString* Error);

private:
    TRecordsDb& FDb;
};

// The register of Serial (all with an empty one) as calibrations.csv: the header and the
// columns of CalibrationHeader(); false with the cause in Error.
bool ExportCalibrations(TRecordsDb& Db, const QString& Serial, const QString& Path, QChar Separator,
                        QString* Error);
