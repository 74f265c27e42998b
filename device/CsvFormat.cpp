#include "CsvFormat.h"

namespace {

QString CsvField(const QString& Field, QChar Separator) {
    const bool Quoted = Field.contains(Separator) || Field.contains(QLatin1Char('"')) ||
                        Field.contains(QLatin1Char('\n')) || Field.contains(QLatin1Char('\r'));
    if (!Quoted)
        return Field;
    QString Doubled = Field;
    Doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + Doubled + QLatin1Char('"');
}

} // namespace

QChar CsvSeparator(const QLocale& Locale) {
    return Locale.decimalPoint() == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(',');
}

QString CsvLine(const QStringList& Fields, QChar Separator) {
    QStringList Out;
    Out.reserve(Fields.size());
    for (const QString& Field : Fields)
        Out << CsvField(Field, Separator);
    return Out.join(Separator) + QLatin1String("\r\n");
}
