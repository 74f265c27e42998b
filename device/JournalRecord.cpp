#include "JournalRecord.h"

#include "ValueFormat.h"

QStringList JournalHeader() {
    return {
        QStringLiteral("Время"),    QStringLiteral("Порт"),    QStringLiteral("Устройство порта"),
        QStringLiteral("Адрес"),    QStringLiteral("Прибор"),  QStringLiteral("Серийный номер"),
        QStringLiteral("Команда"),  QStringLiteral("Регистр"), QStringLiteral("Слово"),
        QStringLiteral("Записано"), QStringLiteral("Было"),    QStringLiteral("Результат")};
}

QStringList JournalFields(const TJournalRecord& R) {
    return {LocalTimeText(R.When),
            R.Port,
            R.PortPath,
            QString::number(R.Address),
            R.Kind,
            R.Serial,
            R.Command,
            QString::number(R.Register),
            QStringLiteral("0x") + Hex(R.Word),
            R.Written,
            R.Before,
            R.Outcome};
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
