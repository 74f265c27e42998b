#include "CalibrationCertificate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextDocument>

QString CertificateName(const TCalibrationRecord& Record, qint64 Number) {
    const QDateTime When = QDateTime::fromString(Record.Time, Qt::ISODate);
    const QString Serial = Record.Serial.isEmpty()
                               ? QCoreApplication::translate("CalibrationCertificate", "б-н")
                               : Record.Serial;
    return QStringLiteral("%1_%2_%3.pdf")
        .arg(Serial, When.toString(QStringLiteral("yyyy-MM-dd_HHmmss")))
        .arg(Number);
}

QString FreeCertificatePath(const QString& Folder, const QString& Name) {
    const QDir Dir(Folder);
    const QFileInfo Info(Name);
    QString Path = Dir.filePath(Name);
    for (int Copy = 2; QFileInfo::exists(Path); ++Copy)
        Path = Dir.filePath(
            QStringLiteral("%1-%2.%3").arg(Info.completeBaseName()).arg(Copy).arg(Info.suffix()));
    return Path;
}

void PrintCertificate(QPagedPaintDevice& Device, const TCalibrationRecord& Record) {
    QString Rows;
    for (const TCalibrationColumn& C : CalibrationColumns())
        if (C.Field != &TCalibrationRecord::Certificate)
            Rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg(QCoreApplication::translate("CalibrationColumns", C.Title),
                             (Record.*C.Field).toHtmlEscaped());
    QTextDocument Doc;
    Doc.setHtml(
        QCoreApplication::translate("CalibrationCertificate",
                                    "<h2>Протокол проверки газоанализатора</h2>"
                                    "<table border='1' cellpadding='3' cellspacing='0'>%1</table>"
                                    "<p><br>Исполнитель: %2 ______________________ (подпись)</p>")
            .arg(Rows, Record.Engineer.toHtmlEscaped()));
    Doc.setPageSize(Device.pageLayout().paintRectPixels(Device.logicalDpiX()).size());
    Doc.print(&Device);
}

bool WriteCertificate(const QString& Path, const TCalibrationRecord& Record, QString* Error) {
    QPdfWriter Writer(Path);
    Writer.setPageSize(QPageSize(QPageSize::A4));
    Writer.setTitle(QFileInfo(Path).completeBaseName());
    Writer.setResolution(300);
    PrintCertificate(Writer, Record);
    if (!QFileInfo(Path).isFile() || QFileInfo(Path).size() == 0) {
        *Error = QCoreApplication::translate("CalibrationCertificate", "%1: протокол не записан")
                     .arg(Path);
        return false;
    }
    return true;
}
