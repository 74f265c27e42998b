#pragma once

#include "CliOptions.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class QTextStream;

// Rows of one kind of result, printed as the format asks: a table whose columns are padded to
// their widest text (each batch as it is flushed, the header once), one JSON object per row
// named by the keys, or CSV with the keys as its one header line.
class TCliOutput {
public:
    TCliOutput(TCliFormat Format, QTextStream& Out) : FFormat(Format), FOut(Out) {}
    ~TCliOutput() { Flush(); }

    // The keys name the fields in JSON and CSV; the titles head the table.
    void Columns(const QStringList& Keys, const QStringList& Titles);
    void Row(const QVariantList& Values);
    // Prints what the table holds; JSON and CSV go out row by row.
    void Flush();

    // Now as RFC 3339 in UTC, to the millisecond.
    static QString Now();

private:
    TCliFormat FFormat;
    QTextStream& FOut;
    QStringList FKeys;
    QStringList FTitles;
    QList<QStringList> FHeld;
    bool FHeaderOut = false;
};
