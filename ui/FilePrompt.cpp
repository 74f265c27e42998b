/*
 * Both prompts answer through Hook when one is set, passing it only the title and ignoring parent
 * and filter; otherwise Qt's file dialog asks the operator.
 */
#include "FilePrompt.h"

#include <QFileDialog>

namespace FilePrompt {

std::function<QString(const QString& Title)> Hook;

QString AskSavePath(QWidget* Parent, const QString& Title, const QString& Filter) {
    if (Hook)
        return Hook(Title);
    return QFileDialog::getSaveFileName(Parent, Title, QString(), Filter);
}

QString AskOpenPath(QWidget* Parent, const QString& Title, const QString& Filter) {
    if (Hook)
        return Hook(Title);
    return QFileDialog::getOpenFileName(Parent, Title, QString(), Filter);
}

} // namespace FilePrompt
