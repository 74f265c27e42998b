/*
 * Turns rows into CSV text with CsvLine, encodes it as UTF-8 and writes it through one QFile per
 * call, appending or replacing, then flushes and syncs before reporting success. Reading refuses a
 * file longer than a given bound and takes off a leading byte order mark before decoding. Each
 * failure puts the file's error text in Error and returns false or nothing.
 */
#include "CsvFile.h"

#include "CsvFormat.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

QByteArray CsvBytes(const QList<QStringList>& Rows, QChar Separator) {
    QString Text;
    for (const QStringList& Row : Rows)
        Text += CsvLine(Row, Separator);
    return Text.toUtf8();
}

// Writes Bytes and waits until they are on the disk, so that a crash or a pulled plug right
// after a command keeps its record.
bool WriteDurably(QFile& File, const QByteArray& Bytes, QString* Error) {
    // A short write, a failed flush of QFile's buffer or a failed fsync of the descriptor each
    // count as failure; flush must come first, or fsync would miss bytes still held inside QFile.
    if (File.write(Bytes) != Bytes.size() || !File.flush() || ::fsync(File.handle()) != 0) {
        *Error = File.errorString();
        return false;
    }
    return true;
}

bool OpenCsv(QFile& File, QIODevice::OpenMode Mode, QString* Error) {
    if (File.open(Mode))
        return true;
    *Error = QStringLiteral("%1: %2").arg(File.fileName(), File.errorString());
    return false;
}

} // namespace

bool AppendCsv(const QString& Path, const QList<QStringList>& Rows, QChar Separator,
               QString* Error) {
    QFile File(Path);
    if (!OpenCsv(File, QIODevice::WriteOnly | QIODevice::Append, Error))
        return false;
    // Only a file that is empty when opened gets the mark, so appending to an existing file never
    // puts one in the middle of it.
    const QByteArray Mark = File.size() == 0 ? kUtf8Bom : "";
    return WriteDurably(File, Mark + CsvBytes(Rows, Separator), Error);
}

bool ReplaceCsv(const QString& Path, const QList<QStringList>& Rows, QChar Separator,
                QString* Error) {
    QFile File(Path);
    if (!OpenCsv(File, QIODevice::WriteOnly | QIODevice::Truncate, Error))
        return false;
    return WriteDurably(File, kUtf8Bom + CsvBytes(Rows, Separator), Error);
}

std::optional<QString> ReadCsvText(const QString& Path, QString* Error, qint64 MaxBytes) {
    QFile File(Path);
    if (!OpenCsv(File, QIODevice::ReadOnly, Error))
        return std::nullopt;
    // One byte past the bound is asked for: with MaxBytes 1000, getting 1001 bytes proves the file
    // too long without reading all of it.
    QByteArray Bytes = MaxBytes < 0 ? File.readAll() : File.read(MaxBytes + 1);
    if (MaxBytes >= 0 && Bytes.size() > MaxBytes) {
        *Error = QCoreApplication::translate("CsvFile", "%1: файл больше %2 байт, не прочитан")
                     .arg(Path)
                     .arg(MaxBytes);
        return std::nullopt;
    }
    if (Bytes.startsWith(kUtf8Bom))
        Bytes.remove(0, 3);
    return QString::fromUtf8(Bytes);
}
