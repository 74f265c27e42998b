#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One calibration or bump test as the calibration register keeps it, every figure as the
// certificate prints it. The register, its export and the certificate take the columns in
// the order of CalibrationColumns().
struct TCalibrationRecord {
    QString Time; // LocalTimeText of the procedure's start
    QString Port;
    QString PortPath;
    QString Address;
    QString Kind;
    QString Serial;
    QString Version; // software version where the kind has one
    QString Engineer;
    QString Site;
    QString Tag;
    QString Mode; // CalibrationModeText
    QString Gas;  // certified concentration, %об
    QString Cylinder;
    QString Balance;
    QString Expiry;    // of the cylinder, ISO date
    QString Accuracy;  // stated by the cylinder's certificate
    QString Inhibited; // "да" when the output was fixed during gas
    QString Thresholds;
    QString Band;          // stability band, %об
    QString Window;        // s
    QString Limit;         // s
    QString Tolerance;     // of a bump test, %
    QString LoopTolerance; // mA
    QString ZeroFound;
    QString ZeroLeft;
    QString SpanFound;
    QString SpanLeft;
    QString T90;     // s
    QString Loop4;   // what the meter showed at 4 mA
    QString Loop20;  // and at 20 mA
    QString Verdict; // VerdictText
    QString Reason;
    QString Due;         // ISO date; empty when the procedure did not pass
    QString Certificate; // the PDF's path
    QString SystemUser;  // the account the program ran under
    QString Host;        // the computer's name
    // Not columns of the register: its id there, and the latest second signature of it, a
    // record of its own (the name and LocalTimeText of the signing).
    qint64 Id = 0;
    QString Reviewer;
    QString Reviewed;
};

struct TCalibrationColumn {
    const char* Name;  // in the register and the CSV header
    const char* Title; // on the certificate and in the history, translated there
    QString TCalibrationRecord::*Field;
};

const QList<TCalibrationColumn>& CalibrationColumns();
// How many of them the register's first version had; later steps added the others.
constexpr int kFirstCalibrationColumns = 34;
QStringList CalibrationHeader();
QStringList CalibrationFields(const TCalibrationRecord& Record);

enum class TCalibrationMode { Bump, Calibration };
enum class TVerdict { Passed, Failed, Aborted };
QString CalibrationModeText(TCalibrationMode Mode);
// The same in the interface's language, for the calibration window.
QString ShownCalibrationModeText(TCalibrationMode Mode);
QString VerdictText(TVerdict Verdict);
// A fixed word of the register (kind, mode, verdict, "да" / "нет") in the interface's language;
// any other text as it is.
QString ShownRecordWord(const QString& Word);
