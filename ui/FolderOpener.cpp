/*
 * Creates the folder, then opens it with xdg-open in a child process owned by Parent. A clean exit
 * lets the process delete itself later; failing to start, crashing or a non-zero exit shows
 * Missing instead.
 */
#include "FolderOpener.h"

#include "MsgBox.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QWidget>

void OpenFolder(QWidget* Parent, const QString& Folder, const QString& Missing) {
    QDir().mkpath(Folder);
    auto* Opener = new QProcess(Parent);
    const auto Failed = [Parent, Opener, Folder, Missing] {
        Opener->deleteLater();
        MsgBox::Show({Parent, QMessageBox::Information, Parent->windowTitle(),
                      Missing.arg(QDir::toNativeSeparators(Folder)), QString()});
    };
    // Only FailedToStart counts here: a process that did start also emits finished, which judges
    // its exit, so one failure shows one box.
    QObject::connect(Opener, &QProcess::errorOccurred, Parent,
                     [Failed](QProcess::ProcessError Error) {
                         if (Error == QProcess::FailedToStart)
                             Failed();
                     });
    QObject::connect(Opener, &QProcess::finished, Parent,
                     [Opener, Failed](int Code, QProcess::ExitStatus Status) {
                         if (Status == QProcess::NormalExit && Code == 0)
                             Opener->deleteLater();
                         else
                             Failed();
                     });
    Opener->start(QStringLiteral("xdg-open"), {Folder});
}
