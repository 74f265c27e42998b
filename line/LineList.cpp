/*
 * Writes and reads the site list format. LineListText renders the entries under the header line.
 * ParseLineList checks a text line by line and rejects the whole text at the first bad line, with
 * a translated message naming that line. SaveLineList writes through QSaveFile, so the old file
 * stays until the new one is complete. LoadLineList reads at most one byte past the size limit
 * before parsing.
 */
#include "LineList.h"

#include "SlaveAddress.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace {

const QString kHeader = QStringLiteral("orvik-line 1");
// The window offers COM1..COM10.
constexpr int kLastPort = 10;

QString Refused(int LineNumber, const QString& Why) {
    return QCoreApplication::translate("LineList", "Строка %1: %2").arg(LineNumber).arg(Why);
}

} // namespace

QString LineListText(const std::vector<TLineEntry>& Entries) {
    QString Text = kHeader + QLatin1Char('\n');
    for (const TLineEntry& Entry : Entries)
        Text += QStringLiteral("COM%1 %2\n").arg(Entry.Port).arg(Entry.Address);
    return Text;
}

std::optional<std::vector<TLineEntry>> ParseLineList(const QString& Text, QString* Error) {
    // The pattern forbids leading zeros, signs and extra spaces: "COM3 17" gives port 3 and
    // address 17, while "COM03 17" and "COM3  17" fail.
    static const QRegularExpression Entry(QStringLiteral("^COM([1-9][0-9]?) ([1-9][0-9]{0,2})$"));
    QStringList Lines = Text.split(QLatin1Char('\n'));
    // The last line ends in a line break, as LineListText writes it.
    if (Lines.size() > 1 && Lines.last().isEmpty())
        Lines.removeLast();
    if (Lines.first() != kHeader) {
        *Error = Refused(1, QCoreApplication::translate("LineList", "ожидалось «%1»").arg(kHeader));
        return std::nullopt;
    }
    std::vector<TLineEntry> Entries;
    QSet<QString> Seen;
    for (int N = 1; N < Lines.size(); ++N) {
        const QRegularExpressionMatch Match = Entry.match(Lines[N]);
        // A line that does not match gets port 0, which fails the range check, so bad syntax and
        // out-of-range numbers share one message. For example, "COM11 5" matches, but 11 is above
        // kLastPort.
        const int Port = Match.hasMatch() ? Match.captured(1).toInt() : 0;
        const int Address = Match.hasMatch() ? Match.captured(2).toInt() : 0;
        if (Port < 1 || Port > kLastPort || Address < kMinSlaveAddress ||
            Address > kMaxSlaveAddress) {
            *Error = Refused(N + 1, QCoreApplication::translate(
                                        "LineList", "ожидалось «COMn адрес» (n 1…%1, адрес 1…%2)")
                                        .arg(kLastPort)
                                        .arg(kMaxSlaveAddress));
            return std::nullopt;
        }
        // Duplicates are found by the line's text; the pattern allows only one spelling of each
        // entry, so equal text means equal port and address.
        if (Seen.contains(Lines[N])) {
            *Error = Refused(N + 1, QCoreApplication::translate("LineList", "прибор уже в списке"));
            return std::nullopt;
        }
        Seen.insert(Lines[N]);
        Entries.push_back({Port, quint8(Address)});
    }
    return Entries;
}

bool SaveLineList(const QString& Path, const std::vector<TLineEntry>& Entries, QString* Error) {
    QSaveFile File(Path);
    // commit replaces the file only after a complete write; a failure at any step leaves Path as
    // it was and reports QSaveFile's error.
    if (File.open(QIODevice::WriteOnly) && File.write(LineListText(Entries).toUtf8()) >= 0 &&
        File.commit())
        return true;
    *Error = QStringLiteral("%1: %2").arg(Path, File.errorString());
    return false;
}

std::optional<std::vector<TLineEntry>> LoadLineList(const QString& Path, QString* Error) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        *Error = QStringLiteral("%1: %2").arg(Path, File.errorString());
        return std::nullopt;
    }
    // Reading one byte past the limit is enough to tell an oversized file: a file of exactly
    // kLineListMaxBytes is accepted, and one byte more is refused.
    const QByteArray Bytes = File.read(kLineListMaxBytes + 1);
    if (Bytes.size() > kLineListMaxBytes) {
        *Error = QStringLiteral("%1: %2").arg(
            Path,
            QCoreApplication::translate("LineList", "файл больше %1 байт, это не список линии")
                .arg(kLineListMaxBytes));
        return std::nullopt;
    }
    // Bytes that are not valid UTF-8 are not refused here; they decode to replacement characters,
    // which then fail the header or the entry pattern.
    return ParseLineList(QString::fromUtf8(Bytes), Error);
}
