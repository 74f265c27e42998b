#include "FilePrompt.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

// The extension of the first pattern of a dialog's filter: "png" of "PNG (*.png)".
QString Extension(const QString& Filter) {
    static const QRegularExpression Pattern(QStringLiteral("\\*\\.(\\w+)"));
    return Pattern.match(Filter).captured(1);
}

} // namespace

namespace FilePrompt {

std::function<QString(const QString& Title)> Hook;

// The dialog adds the extension itself, so that it also asks before overwriting the file
// with the extension added.
QString AskSavePath(QWidget* Parent, const QString& Title, const QString& Filter,
                    const QString& Name) {
    if (Hook)
        return Hook(Title);
    QFileDialog Dialog(Parent, Title, QString(), Filter);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setDefaultSuffix(Extension(Filter));
    if (!Name.isEmpty())
        Dialog.selectFile(Name);
    if (Dialog.exec() != QDialog::Accepted)
        return QString();
    return Dialog.selectedFiles().value(0);
}

QString AskOpenPath(QWidget* Parent, const QString& Title, const QString& Filter) {
    if (Hook)
        return Hook(Title);
    return QFileDialog::getOpenFileName(Parent, Title, QString(), Filter);
}

} // namespace FilePrompt
