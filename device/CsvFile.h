#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// CSV files in UTF-8 with a byte order mark, every record of a file with the same separator.
// Each call's records are on disk when it returns; false with the cause in Error.

// Appends Rows, starting a new or empty file with its mark.
bool AppendCsv(const QString& Path, const QList<QStringList>& Rows, QChar Separator,
               QString* Error);
// Replaces the file by its mark and Rows.
bool ReplaceCsv(const QString& Path, const QList<QStringList>& Rows, QChar Separator,
                QString* Error);
// The text of a file, without its mark; nothing with the cause in Error, also when the file
// holds more than MaxBytes (a negative MaxBytes sets no bound).
std::optional<QString> ReadCsvText(const QString& Path, QString* Error, qint64 MaxBytes = -1);
