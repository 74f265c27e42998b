/*
 * Saves and restores an instrument's settable registers as a small key=value text file. BackupOf
 * copies the words of SettingRegisters out of a register image, and SettingsFileText writes them
 * with readable comment lines. ParseSettingsFile checks a file key by key against the same
 * register list before returning a backup. NextSettingWrite then picks one register at a time,
 * testing each saved word against the instrument's current image, so restoring alternates a write
 * with a fresh image until it returns nothing.
 */
#include "SettingsBackup.h"

#include "DevKinds.h"
#include "EntryRules.h"
#include "JournalRecord.h"
#include "RowLabels.h"
#include "WrittenValue.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The format key must equal this text exactly; any other value, or no format key, refuses the
// file.
const QString kFormat = QStringLiteral("1");

// Decimal digits only, as many as Max has, and no larger than Max.
std::optional<quint32> Number(const QString& Text, quint32 Max) {
    // Ten digits at most keep toULongLong from overflowing: "4294967295" passes for Max
    // 0xFFFFFFFF, "4294967296" fails against Max, and a sign or a blank fails the pattern.
    static const QRegularExpression Digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!Digits.match(Text).hasMatch())
        return std::nullopt;
    bool Ok = false;
    const qulonglong Value = Text.toULongLong(&Ok);
    return Ok && Value <= Max ? std::optional<quint32>(quint32(Value)) : std::nullopt;
}

// Stores Why only when Error is given, so that each refusal is a single return.
std::optional<TSettingsBackup> Refused(QString* Error, const QString& Why) {
    if (Error)
        *Error = Why;
    return std::nullopt;
}

// The keys as read, each once.
using TFields = std::map<QString, QString>;

std::optional<TFields> Fields(const QString& Text, QString* Why) {
    // A key is lowercase letters with optional trailing digits, as in reg5; everything after the
    // first '=' is the value, blanks included.
    static const QRegularExpression Line(QStringLiteral("^([a-z]+[0-9]*)=(.*)$"));
    TFields Read;
    int LineNumber = 0;
    for (QString L : Text.split(QLatin1Char('\n'))) {
        ++LineNumber;
        // Drops a carriage return, so files with CRLF line ends parse the same as LF ones.
        if (L.endsWith(QLatin1Char('\r')))
            L.chop(1);
        if (L.isEmpty() || L.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch M = Line.match(L);
        if (!M.hasMatch()) {
            *Why = QStringLiteral("строка %1 не вида «ключ=значение»").arg(LineNumber);
            return std::nullopt;
        }
        // emplace keeps the first value and reports false on a repeated key, which refuses the
        // file, so a later line cannot quietly override an earlier one.
        if (!Read.emplace(M.captured(1), M.captured(2)).second) {
            *Why = QStringLiteral("ключ «%1» повторяется").arg(M.captured(1));
            return std::nullopt;
        }
    }
    return Read;
}

// The value of Key, taken out of Read; empty when it is not there.
QString Take(TFields& Read, const QString& Key) {
    const auto It = Read.find(Key);
    if (It == Read.end())
        return QString();
    const QString Value = It->second;
    // Erasing each taken key leaves only unexpected keys in Read, which ParseSettingsFile refuses
    // at the end.
    Read.erase(It);
    return Value;
}

} // namespace

std::vector<quint8> SettingRegisters(int Kind) {
    const TDevKind& K = DevKind(Kind);
    std::vector<quint8> Registers;
    const auto Add = [&](bool Enabled, int Register) {
        if (Enabled)
            Registers.push_back(quint8(Register));
    };
    Add(K.Enabled.SBtWrMagnet, K.Tags.SBtWrMagnet);
    Add(K.Enabled.SBtWrLimit1, K.Tags.SBtWrLimit1);
    Add(K.Enabled.SBtWrLimit2, K.Tags.SBtWrLimit2);
    // Sorted ascending, so parsing takes and reports the registers lowest first.
    std::sort(Registers.begin(), Registers.end());
    return Registers;
}

TSettingsBackup BackupOf(int Kind, const QString& Serial, const QDateTime& Saved,
                         const TRegImage& Image) {
    TSettingsBackup Backup{Kind, Serial, Saved, {}};
    // Only the kind's setting registers go into Words; the image's other words are not kept.
    for (quint8 Register : SettingRegisters(Kind))
        Backup.Words[Register] = Image[Register];
    return Backup;
}

QByteArray SettingsFileText(const TSettingsBackup& B) {
    QString Text = QStringLiteral("# Настройки прибора ORVIK: %1, заводской номер %2\n")
                       .arg(DevKind(B.Kind).Item.toString(), B.Serial);
    Text += QStringLiteral("format=%1\nkind=%2\nserial=%3\nsaved=%4\n")
                .arg(kFormat)
                .arg(B.Kind)
                .arg(B.Serial, LocalTimeText(B.Saved));
    TRegImage Image;
    for (const auto& [Register, Word] : B.Words) {
        // Each register gets a comment line with its row label and shown value, then the
        // reg<n>=<word> line that the parser reads back; the parser skips the comment lines.
        const int Row = RowOfRegister(B.Kind, Register);
        Text +=
            QStringLiteral("# %1 = %2\nreg%3=%4\n")
                .arg(RowLabels[B.Kind][Row].toString(), ShownWord(B.Kind, Register, Word, Image))
                .arg(Register)
                .arg(Word);
    }
    return Text.toUtf8();
}

std::optional<TSettingsBackup> ParseSettingsFile(const QByteArray& Bytes, QString* Error) {
    if (Bytes.size() > kSettingsFileMaxSize)
        return Refused(Error, QStringLiteral("файл больше %1 байт").arg(kSettingsFileMaxSize));
    QStringDecoder Decoder(QStringDecoder::Utf8);
    const QString Text = Decoder.decode(Bytes);
    // A NUL character is refused just like invalid UTF-8.
    if (Decoder.hasError() || Text.contains(QChar(0)))
        return Refused(Error, QStringLiteral("файл не в кодировке UTF-8"));
    QString Why;
    std::optional<TFields> Read = Fields(Text, &Why);
    if (!Read)
        return Refused(Error, Why);
    // Keys are taken in a fixed order (format, kind, serial, saved, then each register), so the
    // first problem in that order is the one reported.
    if (Take(*Read, QStringLiteral("format")) != kFormat)
        return Refused(Error, QStringLiteral("не файл настроек прибора этой версии"));
    const std::optional<quint32> Kind =
        Number(Take(*Read, QStringLiteral("kind")), kDevKindCount - 1);
    if (!Kind)
        return Refused(Error, QStringLiteral("тип прибора не указан или неизвестен"));
    // Such a kind is refused even though its file could parse, as its backup holds nothing to
    // restore.
    if (SettingRegisters(int(*Kind)).empty())
        return Refused(Error, QStringLiteral("у приборов этого типа нет настроек"));
    TSettingsBackup B;
    B.Kind = int(*Kind);
    B.Serial = Take(*Read, QStringLiteral("serial"));
    // The serial must be decimal digits no larger than 4294967295, but it is kept as the text
    // read, leading zeros included.
    if (!Number(B.Serial, 0xFFFFFFFF))
        return Refused(Error, QStringLiteral("заводской номер не указан или не число"));
    // saved must parse as an ISO 8601 date and time.
    B.Saved = QDateTime::fromString(Take(*Read, QStringLiteral("saved")), Qt::ISODate);
    if (!B.Saved.isValid())
        return Refused(Error, QStringLiteral("дата сохранения не указана или неверна"));
    for (quint8 Register : SettingRegisters(B.Kind)) {
        const std::optional<quint32> Word =
            Number(Take(*Read, QStringLiteral("reg%1").arg(Register)), 0xFFFF);
        if (!Word)
            return Refused(
                Error, QStringLiteral("значение регистра %1 не указано или неверно").arg(Register));
        B.Words[Register] = quint16(*Word);
    }
    // A key left over was not expected for this kind, such as a reg line for a register the kind
    // does not set; the first in key order is named.
    if (!Read->empty())
        return Refused(Error, QStringLiteral("лишний ключ «%1»").arg(Read->begin()->first));
    return B;
}

std::optional<quint8> NextSettingWrite(const TSettingsBackup& Backup, const TRegImage& Now,
                                       const std::vector<quint8>& Skip) {
    // Walks the registers in ascending order and returns the first that differs, is not in Skip
    // and passes IsEntryAccepted against Now. A register refused now can come back on a later
    // call, once Now has changed.
    for (const auto& [Register, Word] : Backup.Words)
        if (Word != Now[Register] && std::find(Skip.begin(), Skip.end(), Register) == Skip.end() &&
            IsEntryAccepted(Backup.Kind, Register, Word, Now))
            return Register;
    return std::nullopt;
}

std::optional<TSettingsBackup> ReadSettingsFile(const QString& Path, QString* Error) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        *Error = File.errorString();
        return std::nullopt;
    }
    // Reading one byte past the limit lets ParseSettingsFile refuse an oversized file without
    // reading all of it.
    return ParseSettingsFile(File.read(kSettingsFileMaxSize + 1), Error);
}
