#pragma once

#include <QString>
#include <QStringList>

// Texts of a calibration certificate that do not depend on its layout.

// "dd.MM.yyyy HH:mm:ss" of a record's time (ISO 8601 with offset), the wall time it was taken
// at; the text as it is when it is not such a time.
QString CertificateTime(const QString& RecordTime);
// "dd.MM.yyyy" of an ISO date; the text as it is when it is not one.
QString CertificateDate(const QString& IsoDate);
// Reading's deviation from Applied in % of Applied, signed, one decimal in the interface's
// locale ("+2,0 %"); empty when either is not a figure or Applied is not above zero. Figures
// are taken with a comma or a point, as the locale of the procedure wrote them.
QString DeviationText(const QString& Reading, const QString& Applied);
// The lines of the company's name and address, trimmed, empty ones left out.
QStringList CompanyLines(const QString& Company, const QString& Address);
