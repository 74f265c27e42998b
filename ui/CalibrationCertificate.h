#pragma once

#include "CalibrationRecord.h"

#include <QString>

class QPagedPaintDevice;

// "<serial>_<yyyy-MM-dd>_<HHmm>.pdf" of the procedure's start.
QString CertificateName(const TCalibrationRecord& Record);
// The certificate of Record on Device's pages: every column of the register under its title,
// and a line for the signature. A printer gets the same pages as the PDF.
void PrintCertificate(QPagedPaintDevice& Device, const TCalibrationRecord& Record);
// The certificate as a PDF at Path; false with the cause in Error.
bool WriteCertificate(const QString& Path, const TCalibrationRecord& Record, QString* Error);
