#pragma once

#include <QChar>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// CSV that a spreadsheet in the operator's locale opens without an import dialog.

// ';' where the locale writes decimals with a comma, so that "12,34" stays one field.
QChar CsvSeparator(const QLocale& Locale = QLocale());
// One record ending in CRLF; a field holding the separator, a quote or a line break is
// quoted, its quotes doubled (RFC 4180). A text that a spreadsheet would take for a formula
// (beginning with '=', '+', '-', '@', a tab or a carriage return, and not a number) gets a
// leading apostrophe, and so does a text that would read back as one so marked.
QString CsvLine(const QStringList& Fields, QChar Separator);
// The record of Text that starts at At, read as CsvLine writes it, the apostrophe it added
// taken off; At moves past its CRLF.
QStringList ReadCsvRecord(const QString& Text, qsizetype& At, QChar Separator);
// Every record of Text.
QList<QStringList> ParseCsv(const QString& Text, QChar Separator);
