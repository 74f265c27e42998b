#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class TCalibrationHistory;
class TMForm;

// "Сервис" in the menu bar: the guided calibration of the instrument selected, and the
// register's history. Other services add their items to Service.
class TCalibrationMenu : public QObject {
    Q_OBJECT
public:
    TCalibrationMenu(TMForm* Form, QMenuBar* Bar, const QString& DatabasePath);

    QMenu* Service;
    QAction* ActCalibrate;
    QAction* ActHistory;
    TCalibrationHistory* History;

    // The certificates' folder beside the database.
    QString CertificateFolder() const;

signals:
    // A calibration window put a record into the register.
    void Recorded();

private:
    void Calibrate();

    TMForm* FForm;
    QString FDatabasePath;
};
