#pragma once

#include "CsvFile.h"
#include "CsvFormat.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// Reads CSV back as a spreadsheet would (RFC 4180): quoted fields may hold the separator,
// doubled quotes and line breaks; records end in CRLF.
struct TCsvFile {
    bool HasBom = false;
    QList<QStringList> Rows;
};

inline TCsvFile ReadCsv(const QString& Path, QChar Separator) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    TCsvFile Csv;
    Csv.HasBom = File.read(3) == "\xEF\xBB\xBF";
    QString Error;
    Csv.Rows = ParseCsv(ReadCsvText(Path, &Error).value_or(QString()), Separator);
    return Csv;
}
