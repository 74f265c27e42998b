#pragma once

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

    QLineEdit* Serial;
    QTableWidget* Table;
    QLabel* Status;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void WidenToColumns();

    QString FDatabasePath;
};
