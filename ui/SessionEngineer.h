#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The engineer whose name this session's records carry: the one the command line gave, else
// asked once as the window starts, the name last given by this system user (kept in the
// user's settings) offered. Remembered in turn; empty when the question is cancelled.
QString SessionEngineer(QWidget* Parent, const std::optional<QString>& Given);

namespace SessionEngineerQuestion {
// Answers the question in place of the dialog (tests): the name, or nothing for "Отмена".
inline std::function<std::optional<QString>(const QString& Offered)> Hook;
} // namespace SessionEngineerQuestion
