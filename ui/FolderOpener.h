#pragma once

class QString;
class QWidget;

// Shows Folder in the desktop's file manager, made first if missing. Where none opens it, a box
// over Parent says where the folder is: Missing, translated, with %1 for the folder.
void OpenFolder(QWidget* Parent, const QString& Folder, const QString& Missing);
