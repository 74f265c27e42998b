#pragma once

#include "CalibrationRecord.h"
#include "RecordChain.h"

#include <QString>

class QPagedPaintDevice;

// "<serial>_<yyyy-MM-dd>_<HHmmss>_<number>.pdf": the procedure's start to the second and the
// record's number in the register.
QString CertificateName(const TCalibrationRecord& Record, qint64 Number);
// Folder's path of Name, or of Name with "-2", "-3"… before its extension while a file of that
// name is there: a certificate never replaces another.
QString FreeCertificatePath(const QString& Folder, const QString& Name);
// The certificate of Record, numbered Number in the register (0: no number printed), on
// Device's pages within the certificate's margins, in the interface's language: the company
// (settings "certificate/company" and "certificate/address"), the instrument, the test gas,
// zero and span as found and as left with their deviation, the loop check, the verdict, the
// next check and the signature lines. A printer gets the same pages as the PDF.
// Link, the record's in the chain of records, is printed under the verdict with its hash, which
// is the chain's head as the record was made: a copy of the certificate anchors the chain.
void PrintCertificate(QPagedPaintDevice& Device, const TCalibrationRecord& Record,
                      qint64 Number = 0, const RecordChain::TLinkMark& Link = {});
// The certificate as an A4 PDF at Path; false with the cause in Error.
bool WriteCertificate(const QString& Path, const TCalibrationRecord& Record, QString* Error,
                      qint64 Number = 0, const RecordChain::TLinkMark& Link = {});
