/*
 * Lays out a service-journal record as one CSV row and reads it back. The column enum fixes each
 * field's position, JournalFields and JournalRecordOf map a record to and from that order, and the
 * header comes untranslated for the file or translated for the view. WriteRecord fills the fields
 * known when a write goes out, keeping the kind and the check words untranslated so records read
 * the same in either language.
 */
#include "JournalRecord.h"

#include "DevKinds.h"
#include "ValueFormat.h"
#include "WrittenValue.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <functional>
#include <iterator>

#include <pwd.h>
#include <unistd.h>

namespace {

// The order is the file's column order; the first twelve, up to jcOutcome, are the earlier
// program's columns, and a column added at the end keeps older files readable.
enum TJournalColumn {
    jcTime,
    jcPort,
    jcPortPath,
    jcAddress,
    jcKind,
    jcSerial,
    jcCommand,
    jcRegister,
    jcWord,
    jcWritten,
    jcBefore,
    jcOutcome,
    jcReadBack,
    jcReadBackSame,
    jcEngineer,
    jcSystemUser,
    jcHost,
    jcReason,
    jcCount
};

// The export's header; the view shows it translated.
const char* const kHeader[] = {QT_TRANSLATE_NOOP("JournalHeader", "Время"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Порт"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Устройство порта"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Адрес"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Прибор"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Серийный номер"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Команда"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Регистр"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Слово"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Записано"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Было"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Результат"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Прочитано после"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Сверка"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Инженер"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Пользователь"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Компьютер"),
                               QT_TRANSLATE_NOOP("JournalHeader", "Причина")};
// Keeps header and columns the same length, so a column added to one without the other fails to
// build.
static_assert(std::size(kHeader) == jcCount);

// The check of a read-back as the record says it.
const char kSame[] = "совпадает";
// These words go into the file untranslated, so JournalRecordOf can compare them whatever the
// interface language.
const char kDiffers[] = "отличается";

QStringList HeaderOf(const std::function<QString(const char*)>& Text) {
    QStringList Header;
    for (const char* Title : kHeader)
        Header << Text(Title);
    return Header;
}

} // namespace

QStringList JournalHeader() {
    return HeaderOf([](const char* Title) { return QString::fromUtf8(Title); });
}

QStringList ShownJournalHeader() {
    return HeaderOf(
        [](const char* Title) { return QCoreApplication::translate("JournalHeader", Title); });
}

QStringList JournalFields(const TJournalRecord& R) {
    // The check column stays empty with no read-back or with no comparison, as for a written
    // command; a record still open writes UnknownOutcome in place of its outcome.
    const QString Check = !R.ReadBack || !R.ReadBackSame
                              ? QString()
                              : QString::fromUtf8(*R.ReadBackSame ? kSame : kDiffers);
    return {R.Time,
            R.Port,
            R.PortPath,
            QString::number(R.Address),
            R.Kind,
            R.Serial,
            R.Command,
            QString::number(R.Register),
            R.Word,
            R.Written,
            R.Before,
            R.Finished ? R.Outcome : UnknownOutcome(),
            R.ReadBack.value_or(QString()),
            Check,
            R.Author.Engineer,
            R.Author.SystemUser,
            R.Author.Host,
            R.Reason};
}

TJournalRecord JournalRecordOf(const QStringList& Fields) {
    // Extra columns are dropped and missing ones padded empty, so an earlier program's
    // twelve-column row gives empty read-back, author and reason.
    QStringList F = Fields.mid(0, jcCount);
    while (F.size() < jcCount)
        F << QString();
    TJournalRecord R;
    R.Time = F[jcTime];
    R.Port = F[jcPort];
    R.PortPath = F[jcPortPath];
    // toInt gives 0 for a field that is not a number.
    R.Address = F[jcAddress].toInt();
    R.Kind = F[jcKind];
    R.Serial = F[jcSerial];
    R.Command = F[jcCommand];
    R.Register = F[jcRegister].toInt();
    R.Word = F[jcWord];
    R.Written = F[jcWritten];
    R.Before = F[jcBefore];
    // Everything read from a file counts as finished, so its outcome, even the unknown-outcome
    // words, is kept as written.
    R.Finished = true;
    R.Outcome = F[jcOutcome];
    if (!F[jcReadBack].isEmpty())
        R.ReadBack = F[jcReadBack];
    // Any other text in the check column, empty included, leaves ReadBackSame unset.
    if (R.ReadBack && (F[jcReadBackSame] == QString::fromUtf8(kSame) ||
                       F[jcReadBackSame] == QString::fromUtf8(kDiffers)))
        R.ReadBackSame = F[jcReadBackSame] == QString::fromUtf8(kSame);
    R.Author = {F[jcEngineer], F[jcSystemUser], F[jcHost]};
    R.Reason = F[jcReason];
    return R;
}

bool IsReadBackDifferent(const TJournalRecord& R) {
    // An unset ReadBackSame compares unequal to false, so only an explicit mismatch counts.
    return R.ReadBack && R.ReadBackSame == false;
}

TRecordAuthor SessionAuthor(const QString& Engineer) {
    // The effective user's account entry; without one, the USER environment variable is taken.
    const passwd* Account = getpwuid(geteuid());
    return {Engineer,
            Account ? QString::fromLocal8Bit(Account->pw_name) : qEnvironmentVariable("USER"),
            QSysInfo::machineHostName()};
}

QString UnknownOutcome() {
    return QStringLiteral("Результат неизвестен");
}

// Always written as +HH:MM, also where local time is UTC, so that every record says its offset.
QString LocalTimeText(const QDateTime& When) {
    const QDateTime Local = When.toLocalTime();
    const int Offset = Local.offsetFromUtc();
    // offsetFromUtc is in seconds: 10800 gives 180 minutes and +03:00, and -12600 gives 210
    // minutes and -03:30.
    const int Minutes = qAbs(Offset) / 60;
    return Local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(Offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(Minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(Minutes % 60, 2, 10, QLatin1Char('0'));
}

TJournalRecord WriteRecord(const QString& Port, const QString& Device, int Address, int Kind,
                           const QString& Serial, quint16 Register, quint16 Word,
                           const TRegImage& Image) {
    TJournalRecord R;
    R.Time = LocalTimeText(QDateTime::currentDateTime());
    R.Port = Port;
    R.PortPath = Device;
    R.Address = Address;
    // The kind's untranslated name, so the record does not change with the interface language.
    R.Kind = DevKind(Kind).Item.toString();
    R.Serial = Serial;
    R.Command = WriteCommandName(Kind, Register, Word, Image);
    R.Register = Register;
    R.Word = QStringLiteral("0x") + Hex(Word);
    R.Written = ShownWord(Kind, Register, Word, Image);
    return R;
}
