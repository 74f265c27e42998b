#pragma once

#include "CalibrationRecord.h"

#include <QString>

class QPagedPaintDevice;

// "<serial>_<yyyy-MM-dd>_<HHmmss>_<number>.pdf": the procedure's start to the second and the
// record's number in the register.
QString CertificateName(const TCalibrationRecord& Record, qint64 Number);
// Folder's path of Name, or of Name with "-2", "-3"… before its extension while a file of that
// name is there: a certificate never replaces another.
QString FreeCertificatePath(const QString& Folder, const QString& Name);
// The certificate of Record on Device's pages: every column of the register under its title,
// and a line for the signature. A printer gets the same pages as the PDF.
void PrintCertificate(QPagedPaintDevice& Device, const TCalibrationRecord& Record);
// The certificate as a PDF at Path; false with the cause in Error.
bool WriteCertificate(const QString& Path, const TCalibrationRecord& Record, QString* Error);
