/*
 * Adds a service menu to the menu bar with two actions. One opens a new calibration window on each
 * trigger and passes its Recorded signal on through this object's own. The other shows the single
 * history widget built with the menu. Certificates are kept in a folder beside the database file.
 */
#include "CalibrationMenu.h"

#include "CalibrationHistory.h"
#include "CalibrationWindow.h"
#include "MForm.h"

#include <QDir>
#include <QFileInfo>
#include <QMenuBar>

// The menu goes in front of the bar's last action; on an empty bar, value(-1) gives null and it is
// appended.
TCalibrationMenu::TCalibrationMenu(TMForm* Form, QMenuBar* Bar, const QString& DatabasePath)
    : QObject(Form), Service(new QMenu(tr("Сервис"), Bar)),
      History(new TCalibrationHistory(Form, DatabasePath)), FForm(Form),
      FDatabasePath(DatabasePath) {
    // Before "Справка", which stays last.
    Bar->insertMenu(Bar->actions().value(Bar->actions().size() - 1), Service);
    ActCalibrate = Service->addAction(tr("Калибровка прибора…"));
    ActCalibrate->setObjectName(QStringLiteral("ActCalibrate"));
    ActHistory = Service->addAction(tr("Журнал калибровок…"));
    ActHistory->setObjectName(QStringLiteral("ActHistory"));
    connect(ActCalibrate, &QAction::triggered, this, &TCalibrationMenu::Calibrate);
    connect(ActHistory, &QAction::triggered, History, [this] {
        History->show();
        History->raise();
    });
}

QString TCalibrationMenu::CertificateFolder() const {
    // For example, "data/reg.db" gives "data/certificates".
    return QFileInfo(FDatabasePath).dir().filePath(QStringLiteral("certificates"));
}

void TCalibrationMenu::Calibrate() {
    auto* Window = new TCalibrationWindow(FForm, FDatabasePath, CertificateFolder());
    // Each trigger makes a fresh window, freed when it closes.
    Window->setAttribute(Qt::WA_DeleteOnClose);
    connect(Window, &TCalibrationWindow::Recorded, this, &TCalibrationMenu::Recorded);
    Window->show();
}
