#pragma once

#include <QString>

#include <functional>

class QWidget;

// Asks the operator which file to save or open. Tests set Hook to answer without a modal
// dialog.
namespace FilePrompt {
extern std::function<QString(const QString& Title)> Hook;
// The chosen path, with the filter's extension when the operator typed none; empty when the
// operator cancelled. Name is offered to start with.
QString AskSavePath(QWidget* Parent, const QString& Title, const QString& Filter,
                    const QString& Name = QString());
QString AskOpenPath(QWidget* Parent, const QString& Title, const QString& Filter);
} // namespace FilePrompt
