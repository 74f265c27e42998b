#pragma once

#include <QString>

#include <functional>

class QWidget;

// Asks the operator where to save a file, or which file to open. Tests set Hook to answer
// without a modal dialog.
namespace FilePrompt {
extern std::function<QString(const QString& Title)> Hook;
// The chosen path, or empty when the operator cancelled.
QString AskSavePath(QWidget* Parent, const QString& Title, const QString& Filter);
QString AskOpenPath(QWidget* Parent, const QString& Title, const QString& Filter);
} // namespace FilePrompt
