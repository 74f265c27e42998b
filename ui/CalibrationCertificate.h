#pragma once

#include "CalibrationRecord.h"

#include <QString>

// "<serial>_<yyyy-MM-dd>_<HHmm>.pdf" of the procedure's start.
QString CertificateName(const TCalibrationRecord& Record);
// The certificate of Record as a PDF at Path: every column of the register under its title,
// and a line for the signature; false with the cause in Error.
bool WriteCertificate(const QString& Path, const TCalibrationRecord& Record, QString* Error);
