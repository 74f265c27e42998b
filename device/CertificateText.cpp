/*
 * Formats record texts for the certificate: dates and times are rewritten in day-first form, a
 * reading's deviation from the applied gas is given as a signed percentage, and the company's
 * lines are collected. Text that cannot be parsed is passed through or gives an empty result.
 */
#include "CertificateText.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <optional>

namespace {

std::optional<double> FigureValue(QString Text) {
    Text.remove(QChar::Nbsp).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool Ok = false;
    const double Value = Text.toDouble(&Ok);
    return Ok ? std::optional<double>(Value) : std::nullopt;
}

} // namespace

QString CertificateTime(const QString& RecordTime) {
    const QDateTime When = QDateTime::fromString(RecordTime, Qt::ISODate);
    return When.isValid() ? When.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : RecordTime;
}

QString CertificateDate(const QString& IsoDate) {
    const QDate Day = QDate::fromString(IsoDate, Qt::ISODate);
    return Day.isValid() ? Day.toString(QStringLiteral("dd.MM.yyyy")) : IsoDate;
}

QString DeviationText(const QString& Reading, const QString& Applied) {
    const std::optional<double> Shown = FigureValue(Reading);
    const std::optional<double> Given = FigureValue(Applied);
    if (!Shown || !Given || *Given <= 0)
        return {};
    // Rounded first, so that a deviation shown as zero has no sign.
    const double Percent = std::round((*Shown - *Given) / *Given * 1000) / 10 + 0.0;
    // Negative values get their minus from QLocale, so only positive ones need a sign added.
    const QString Sign = Percent > 0 ? QStringLiteral("+") : QString();
    return QStringLiteral("%1%2 %").arg(Sign, QLocale().toString(Percent, 'f', 1));
}

QStringList CompanyLines(const QString& Company, const QString& Address) {
    QStringList Lines;
    // The company's lines come before the address's.
    for (const QString& Text : {Company, Address})
        for (const QString& Line : Text.split(QLatin1Char('\n')))
            if (!Line.trimmed().isEmpty())
                Lines << Line.trimmed();
    return Lines;
}
