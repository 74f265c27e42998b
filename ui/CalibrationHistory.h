#pragma once

#include "CalibrationRecord.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;

// The calibration register, one row a procedure, filtered by serial; the latest record of an
// instrument whose next check is past due says so.
class TCalibrationHistory : public QWidget {
    Q_OBJECT
public:
    TCalibrationHistory(QWidget* Parent, const QString& DatabasePath);

    void Refresh();
    // The register of the serial filtered as calibrations.csv, asking where.
    void Export();
    // "Проверить…": the selected record signed as checked by Name, a record of its own in the
    // chain, and its certificate written again beside the first with "Проверил" filled.
    void Review(const QString& Name);

    QLineEdit* Serial;
    QTableWidget* Table;
    QLabel* Status;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void WidenToColumns();

    QString FDatabasePath;
    QList<TCalibrationRecord> FShown; // as the rows show them
};
