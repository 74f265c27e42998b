#include "JournalRecord.h"

namespace {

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
    jcCount
};

} // namespace

QStringList JournalHeader() {
    return {
        QStringLiteral("Время"),    QStringLiteral("Порт"),    QStringLiteral("Устройство порта"),
        QStringLiteral("Адрес"),    QStringLiteral("Прибор"),  QStringLiteral("Серийный номер"),
        QStringLiteral("Команда"),  QStringLiteral("Регистр"), QStringLiteral("Слово"),
        QStringLiteral("Записано"), QStringLiteral("Было"),    QStringLiteral("Результат")};
}

QStringList JournalFields(const TJournalRecord& R) {
    return {R.Time, R.Port,    R.PortPath, QString::number(R.Address),
            R.Kind, R.Serial,  R.Command,  QString::number(R.Register),
            R.Word, R.Written, R.Before,   R.Finished ? R.Outcome : UnknownOutcome()};
}

TJournalRecord JournalRecordOf(const QStringList& Fields) {
    QStringList F = Fields.mid(0, jcCount);
    while (F.size() < jcCount)
        F << QString();
    TJournalRecord R;
    R.Time = F[jcTime];
    R.Port = F[jcPort];
    R.PortPath = F[jcPortPath];
    R.Address = F[jcAddress].toInt();
    R.Kind = F[jcKind];
    R.Serial = F[jcSerial];
    R.Command = F[jcCommand];
    R.Register = F[jcRegister].toInt();
    R.Word = F[jcWord];
    R.Written = F[jcWritten];
    R.Before = F[jcBefore];
    R.Finished = true;
    R.Outcome = F[jcOutcome];
    return R;
}

QString UnknownOutcome() {
    return QStringLiteral("Результат неизвестен");
}

// Always written as +HH:MM, also where local time is UTC, so that every record says its offset.
QString LocalTimeText(const QDateTime& When) {
    const QDateTime Local = When.toLocalTime();
    const int Offset = Local.offsetFromUtc();
    const int Minutes = qAbs(Offset) / 60;
    return Local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(Offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(Minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(Minutes % 60, 2, 10, QLatin1Char('0'));
}
