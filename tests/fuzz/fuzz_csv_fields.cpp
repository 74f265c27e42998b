// The CSV the journal export and the readings log write, and the reader the journal import
// uses: any rows of any field text, written with either separator, read back field for field
// after the trip through UTF-8; and any text at all read as an old journal without harm.
//
// Input: a byte choosing the separator, then the rows, fields ended by 0x00 and rows by 0x01.
#include "CsvFormat.h"
#include "FuzzBytes.h"
#include "JournalImport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace {

QList<QStringList> RowsOf(const QByteArray& Bytes) {
    QList<QStringList> Rows;
    for (const QByteArray& Row : Bytes.split('\x01')) {
        QStringList Fields;
        for (const QByteArray& Field : Row.split('\x00'))
            Fields << QString::fromUtf8(Field);
        Rows << Fields;
    }
    return Rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzBytes in(data, size);
    const QChar Separator = in.Byte() % 2 ? u';' : u',';
    const auto [At, Count] = in.Rest();
    const QByteArray Bytes(reinterpret_cast<const char*>(At), qsizetype(Count));
    const QList<QStringList> Rows = RowsOf(Bytes);
    QString Text;
    for (const QStringList& Row : Rows)
        Text += CsvLine(Row, Separator);
    FUZZ_CHECK(ParseCsv(QString::fromUtf8(Text.toUtf8()), Separator) == Rows);
    ParseOldJournal(QString::fromUtf8(Bytes));
    return 0;
}
