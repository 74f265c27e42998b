/*
 * Works out the session engineer's name, from the command line or from a dialog, and remembers a
 * given name in QSettings under session/engineer.
 */
#include "SessionEngineer.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QSettings>

namespace {

const QString kEngineer = QStringLiteral("session/engineer");

std::optional<QString> Ask(QWidget* Parent, const QString& Offered) {
    if (SessionEngineerQuestion::Hook)
        return SessionEngineerQuestion::Hook(Offered);
    bool Ok = false;
    const QString Name = QInputDialog::getText(
        Parent, QCoreApplication::translate("SessionEngineer", "Инженер"),
        QCoreApplication::translate("SessionEngineer",
                                    "Фамилия и инициалы инженера, выполняющего работы.\n"
                                    "Журнал записывает их с каждой командой этого сеанса."),
        QLineEdit::Normal, Offered, &Ok);
    // nullopt on cancel; OK with an empty field gives an empty name, not nullopt.
    return Ok ? std::optional<QString>(Name) : std::nullopt;
}

} // namespace

QString SessionEngineer(QWidget* Parent, const std::optional<QString>& Given) {
    QSettings Settings;
    const QString Name =
        Given ? *Given : Ask(Parent, Settings.value(kEngineer).toString()).value_or(QString());
    // Only a name that is not blank is stored, with its surrounding spaces dropped, so a cancelled
    // or blank answer keeps the name remembered before.
    if (!Name.trimmed().isEmpty())
        Settings.setValue(kEngineer, Name.trimmed());
    return Name.trimmed();
}
