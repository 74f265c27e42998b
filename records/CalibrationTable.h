#pragma once

#include "CalibrationRecord.h"
#include "RecordChain.h"

#include <QList>
#include <QString>

#include <optional>

class TRecordsDb;

// The calibration register: one record a procedure, kept for the instrument's life.
class TCalibrationTable {
public:
    explicit TCalibrationTable(TRecordsDb& Db) : FDb(Db) {}

    // Link, when given, gets the record's link in the chain.
    bool Add(const TCalibrationRecord& Record, QString* Error,
             RecordChain::TLinkMark* Link = nullptr);
    // Signs record Id as checked by Name, now, from this account and computer: a record of its
    // own in the chain. False with the cause in Error (a record that is not there included).
    bool Review(qint64 Id, const QString& Name, QString* Error);
    // An instrument's records (all with an empty Serial), oldest first, each with its id and
    // latest signature.
    std::optional<QList<TCalibrationRecord>> Select(const QString& Serial, QString* Error);

private:
    TRecordsDb& FDb;
};

// The register of Serial (all with an empty one) as calibrations.csv: the header and the
// columns of CalibrationHeader(); false with the cause in Error.
bool ExportCalibrations(TRecordsDb& Db, const QString& Serial, const QString& Path, QChar Separator,
                        QString* Error);
