#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// CSV files in UTF-8 with a byte order mark, fields separated as the default locale wants.
// Each call's records are on disk when it returns; false with the cause in Error.

// Appends Rows, starting a new or empty file with its mark and Header (when not empty).
bool AppendCsv(const QString& Path, const QStringList& Header, const QList<QStringList>& Rows,
               QString* Error);
// Replaces the file by its mark and Rows.
bool ReplaceCsv(const QString& Path, const QList<QStringList>& Rows, QString* Error);
