#pragma once

#include <QString>

#include <functional>

class QWidget;

// Asks the operator where to save a file. Tests set Hook to answer without a modal dialog.
namespace FilePrompt {
extern std::function<QString(const QString& Title)> Hook;
// The chosen path, with the filter's extension when the operator typed none; empty when the
// operator cancelled.
QString AskSavePath(QWidget* Parent, const QString& Title, const QString& Filter);
} // namespace FilePrompt
