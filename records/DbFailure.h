#pragma once

#include <QString>

class QSqlError;

// Why the database could not be read or written, in the operator's words, with its file.
QString DbFailureText(const QSqlError& Error, const QString& Path);
