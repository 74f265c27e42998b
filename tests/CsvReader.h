#pragma once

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

inline QList<QStringList> ParseCsv(const QString& Text, QChar Separator) {
    QList<QStringList> Rows;
    QStringList Row;
    QString Field;
    bool Quoted = false;
    for (int i = 0; i < Text.size(); ++i) {
        const QChar C = Text[i];
        if (Quoted) {
            if (C == u'"' && i + 1 < Text.size() && Text[i + 1] == u'"')
                Field += Text[++i];
            else if (C == u'"')
                Quoted = false;
            else
                Field += C;
        } else if (C == u'"') {
            Quoted = true;
        } else if (C == Separator) {
            Row << Field;
            Field.clear();
        } else if (C == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') {
            Row << Field;
            Rows << Row;
            Row.clear();
            Field.clear();
            ++i;
        } else {
            Field += C;
        }
    }
    if (!Field.isEmpty() || !Row.isEmpty())
        Rows << (Row << Field);
    return Rows;
}

inline TCsvFile ReadCsv(const QString& Path, QChar Separator) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QByteArray Bytes = File.readAll();
    TCsvFile Csv;
    Csv.HasBom = Bytes.startsWith("\xEF\xBB\xBF");
    if (Csv.HasBom)
        Bytes.remove(0, 3);
    Csv.Rows = ParseCsv(QString::fromUtf8(Bytes), Separator);
    return Csv;
}
