#include "CsvFormat.h"

#include <cmath>

namespace {

constexpr QChar kInertMark = u'\'';

// "-12,50", "+5" or "-3.5" is a number to a spreadsheet, not a formula, and stays one.
bool IsNumber(QStringView Field) {
    if (Field != Field.trimmed())
        return false;
    bool Ok = false;
    double Value = QLocale().toDouble(Field, &Ok);
    if (!Ok)
        Value = QLocale::c().toDouble(Field, &Ok);
    return Ok && std::isfinite(Value);
}

bool RunsAsFormula(QStringView Field) {
    static const QString Starts = QStringLiteral("=+-@\t\r");
    return !Field.isEmpty() && Starts.contains(Field[0]) && !IsNumber(Field);
}

// A text that already begins with marks before such a start gets one more, so that reading
// takes off exactly the marks that writing put on.
bool NeedsMark(QStringView Field) {
    while (Field.startsWith(kInertMark))
        Field = Field.mid(1);
    return RunsAsFormula(Field);
}

QString Inert(const QString& Field) {
    return NeedsMark(Field) ? kInertMark + Field : Field;
}

QString Unmarked(const QString& Field) {
    return Field.startsWith(kInertMark) && NeedsMark(Field) ? Field.mid(1) : Field;
}

QString CsvField(const QString& Text, QChar Separator) {
    const QString Field = Inert(Text);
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

// A quote anywhere opens or closes quoting, as spreadsheets read it; a doubled quote inside
// quotes is one quote.
QStringList ReadCsvRecord(const QString& Text, qsizetype& At, QChar Separator) {
    QStringList Row;
    QString Field;
    bool Quoted = false;
    for (; At < Text.size(); ++At) {
        const QChar C = Text[At];
        const bool Next = At + 1 < Text.size();
        if (Quoted && C == u'"' && Next && Text[At + 1] == u'"') {
            Field += C;
            ++At;
        } else if (C == u'"') {
            Quoted = !Quoted;
        } else if (Quoted) {
            Field += C;
        } else if (C == Separator) {
            Row << Unmarked(Field);
            Field.clear();
        } else if (C == u'\r' && Next && Text[At + 1] == u'\n') {
            At += 2;
            break;
        } else {
            Field += C;
        }
    }
    return Row << Unmarked(Field);
}

QList<QStringList> ParseCsv(const QString& Text, QChar Separator) {
    QList<QStringList> Rows;
    qsizetype At = 0;
    while (At < Text.size())
        Rows << ReadCsvRecord(Text, At, Separator);
    return Rows;
}
