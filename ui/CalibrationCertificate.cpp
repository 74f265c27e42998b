/*
 * Builds a calibration certificate as HTML from one TCalibrationRecord and lays it out in a
 * QTextDocument on the paged device it prints to, so a PDF and a printer get the same pages.
 * TCertificatePage joins its sections in order through the shared helpers Escaped, Vol, Heading
 * and Pairs. It takes its field titles from CalibrationColumns, so they match the history's column
 * headers. PrintCertificate sets the margins, sizes the document to one page's paint rectangle and
 * paints it page by page. WriteCertificate wraps that in an A4 PDF at 300 dpi and judges success
 * by the file it leaves, while CertificateName and FreeCertificatePath choose a file name that
 * replaces no other.
 */
#include "CalibrationCertificate.h"
#include "CertificateText.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>
#include <QTextDocument>

namespace {

// Point sizes, which become device pixels because the document is laid out on the device itself.
constexpr double kBodyPoints = 10;
constexpr double kCompanyPoints = 12;
constexpr double kHeadingPoints = 11;
constexpr double kTitlePoints = 15;
constexpr double kVerdictPoints = 12;
constexpr double kChainPoints = 8; // the hash fits one line
// Left, top, right and bottom, in millimetres.
const QMarginsF kMarginsMm(20, 15, 15, 15);
// Stands in for any empty value, so a blank field reads as a dash rather than as nothing.
const QString kNone = QStringLiteral("—");

// The certificate's page as HTML; lengths in px are the layout's own, scaled to the device.
class TCertificatePage {
    // Gives the class tr() in the CalibrationCertificate context, the same context CertificateName
    // and WriteCertificate translate in.
    Q_DECLARE_TR_FUNCTIONS(CalibrationCertificate)

public:
    // Record is kept by reference, so the page must not outlive it; in PrintCertificate the page
    // lives only for one Html() call.
    TCertificatePage(const TCalibrationRecord& Record, qint64 Number,
                     const RecordChain::TLinkMark& Link)
        : FRecord(Record), FNumber(Number), FLink(Link) {}
    // Sections in print order; an empty one, such as a missing company or chain link, adds
    // nothing.
    QString Html() const {
        return Company() + Header() + Instrument() + Gas() + Results() + Verdict() + Chain() +
               Signatures();
    }

private:
    using TPair = std::pair<QString, QString>;

    // Escapes the text for HTML, and an empty value becomes the dash.
    static QString Escaped(const QString& Text) {
        return Text.isEmpty() ? kNone : Text.toHtmlEscaped();
    }
    // The register's title of Field, as the history shows it.
    static QString Title(QString TCalibrationRecord::*Field) {
        // A linear search by pointer to member; a field that is not among the columns gets an
        // empty title.
        for (const TCalibrationColumn& C : CalibrationColumns())
            if (C.Field == Field)
                return QCoreApplication::translate("CalibrationColumns", C.Title);
        return {};
    }
    // A figure gets the volume-percent unit after it, escaped; an empty figure gives the dash with
    // no unit.
    static QString Vol(const QString& Figure) {
        return Figure.isEmpty() ? kNone : tr("%1 %об").arg(Figure.toHtmlEscaped());
    }
    static QString Heading(const QString& Text) {
        return QStringLiteral("<p style='font-size:%1pt; font-weight:bold; margin-top:10px; "
                              "margin-bottom:3px'>%2</p>")
            .arg(kHeadingPoints)
            .arg(Text);
    }
    // Two label and value pairs a row over the page's width; values are HTML already.
    static QString Pairs(const QList<TPair>& Items) {
        // Worked case: three items make two rows, the second padded with a pair of empty cells;
        // each pair takes 22% and 28%, so two pairs fill the width.
        QString Rows;
        for (qsizetype I = 0; I < Items.size(); I += 2) {
            Rows += QStringLiteral("<tr>");
            for (qsizetype J = I; J < I + 2; ++J)
                Rows += J < Items.size()
                            ? QStringLiteral("<td width='22%' style='color:#555555'>%1</td>"
                                             "<td width='28%'>%2</td>")
                                  .arg(Items[J].first, Items[J].second)
                            : QStringLiteral("<td></td><td></td>");
            Rows += QStringLiteral("</tr>");
        }
        return QStringLiteral("<table width='100%' cellspacing='0' cellpadding='2'>%1</table>")
            .arg(Rows);
    }

    QString Company() const {
        const QSettings Settings;
        const QStringList Lines =
            CompanyLines(Settings.value(QStringLiteral("certificate/company")).toString(),
                         Settings.value(QStringLiteral("certificate/address")).toString());
        // When neither a name nor an address is set, the page starts at its title, with no rule.
        if (Lines.isEmpty())
            return {};
        // The first line is the company, in larger bold type; the rest follow in body size with no
        // spacing.
        QString Html = QStringLiteral("<p style='font-size:%1pt; font-weight:bold; "
                                      "margin-bottom:0px'>%2</p>")
                           .arg(kCompanyPoints)
                           .arg(Lines.first().toHtmlEscaped());
        for (const QString& Line : Lines.mid(1))
            Html += QStringLiteral("<p style='margin:0px'>%1</p>").arg(Line.toHtmlEscaped());
        return Html + QStringLiteral("<hr>");
    }
    QString Header() const {
        // A number of 0 or below prints the title with no number.
        const QString Text = FNumber > 0 ? tr("Протокол проверки газоанализатора № %1").arg(FNumber)
                                         : tr("Протокол проверки газоанализатора");
        return QStringLiteral("<p align='center' style='font-size:%1pt; font-weight:bold; "
                              "margin-top:12px; margin-bottom:8px'>%2</p>")
                   .arg(kTitlePoints)
                   .arg(Text) +
               Pairs({{Title(&TCalibrationRecord::Mode), Escaped(ShownRecordWord(FRecord.Mode))},
                      {Title(&TCalibrationRecord::Time), Escaped(CertificateTime(FRecord.Time))}});
    }
    // The port by its name only: the device or server it stood for is the laptop's own.
    QString Instrument() const {
        return Heading(tr("Прибор")) +
               Pairs({{Title(&TCalibrationRecord::Kind), Escaped(ShownRecordWord(FRecord.Kind))},
                      {Title(&TCalibrationRecord::Serial), Escaped(FRecord.Serial)},
                      {Title(&TCalibrationRecord::Version), Escaped(FRecord.Version)},
                      {Title(&TCalibrationRecord::Address), Escaped(FRecord.Address)},
                      {Title(&TCalibrationRecord::Port), Escaped(FRecord.Port)},
                      {Title(&TCalibrationRecord::Tag), Escaped(FRecord.Tag)},
                      {Title(&TCalibrationRecord::Site), Escaped(FRecord.Site)},
                      {Title(&TCalibrationRecord::Thresholds), Vol(FRecord.Thresholds)}});
    }
    QString Gas() const {
        return Heading(tr("Поверочная газовая смесь")) +
               Pairs(
                   {{tr("Концентрация"), Vol(FRecord.Gas)},
                    {Title(&TCalibrationRecord::Cylinder), Escaped(FRecord.Cylinder)},
                    {Title(&TCalibrationRecord::Balance), Escaped(FRecord.Balance)},
                    {Title(&TCalibrationRecord::Expiry), Escaped(CertificateDate(FRecord.Expiry))},
                    {Title(&TCalibrationRecord::Accuracy), Escaped(FRecord.Accuracy)}});
    }
    // Zero and span as found and as left; a bump test has no zero and nothing left.
    QString Results() const {
        const QString Cell = QStringLiteral("<td align='center'>%1</td>");
        // The deviation title is used twice through %3, once for before and once for after, giving
        // five columns after the row name.
        QString Rows = QStringLiteral("<tr><th></th><th>%1</th><th>%2</th><th>%3</th><th>%4</th>"
                                      "<th>%3</th></tr>")
                           .arg(tr("Подано"), tr("До"), tr("Отклонение"), tr("После"));
        // Appends to Rows through the reference capture; when Deviation is false, both deviation
        // cells get the dash.
        const auto Row = [&](const QString& Name, const QString& Applied, const QString& Found,
                             const QString& Left, bool Deviation) {
            Rows += QStringLiteral("<tr><td>%1</td>").arg(Name) + Cell.arg(Vol(Applied)) +
                    Cell.arg(Vol(Found)) +
                    Cell.arg(Deviation ? Escaped(DeviationText(Found, Applied)) : kNone) +
                    Cell.arg(Vol(Left)) +
                    Cell.arg(Deviation ? Escaped(DeviationText(Left, Applied)) : kNone) +
                    QStringLiteral("</tr>");
        };
        // The zero row appears only when a zero reading was taken, as found or as left; its
        // applied value is 0 in the locale's form, for example 0,00 in a comma locale.
        if (!FRecord.ZeroFound.isEmpty() || !FRecord.ZeroLeft.isEmpty())
            Row(tr("Ноль"), QLocale().toString(0.0, 'f', 2), FRecord.ZeroFound, FRecord.ZeroLeft,
                false);
        // The span row is always printed, with both deviations computed by DeviationText against
        // the applied gas.
        Row(tr("ПГС"), FRecord.Gas, FRecord.SpanFound, FRecord.SpanLeft, true);
        QStringList Notes;
        if (!FRecord.Tolerance.isEmpty())
            Notes << tr("Допуск: ±%1 % от концентрации ПГС").arg(FRecord.Tolerance.toHtmlEscaped());
        if (!FRecord.T90.isEmpty())
            Notes << tr("Время установления показаний T90: %1 с").arg(FRecord.T90.toHtmlEscaped());
        // Either loop reading starts the note; a missing reading or tolerance shows as the dash.
        if (!FRecord.Loop4.isEmpty() || !FRecord.Loop20.isEmpty())
            Notes << tr("Токовый выход: 4 мА — %1 мА, 20 мА — %2 мА (допуск ±%3 мА)")
                         .arg(Escaped(FRecord.Loop4), Escaped(FRecord.Loop20),
                              Escaped(FRecord.LoopTolerance));
        if (!FRecord.Inhibited.isEmpty())
            Notes << tr("Токовый выход зафиксирован на время подачи газа: %1")
                         .arg(ShownRecordWord(FRecord.Inhibited).toHtmlEscaped());
        // Band, Window and Limit are printed together, but only Band decides whether the note
        // appears.
        if (!FRecord.Band.isEmpty())
            Notes << tr("Стабильность: в пределах %1 %об за %2 с, ожидание не более %3 с")
                         .arg(FRecord.Band.toHtmlEscaped(), FRecord.Window.toHtmlEscaped(),
                              FRecord.Limit.toHtmlEscaped());
        QString Html = Heading(tr("Результаты")) +
                       QStringLiteral("<table width='100%' border='1' cellspacing='0' "
                                      "cellpadding='3' style='border-collapse:collapse'>%1"
                                      "</table>")
                           .arg(Rows);
        for (const QString& Note : Notes)
            Html += QStringLiteral("<p style='margin:2px'>%1</p>").arg(Note);
        return Html;
    }
    QString Verdict() const {
        QString Html =
            QStringLiteral("<p style='font-size:%1pt; margin-top:10px'>%2: <b>%3</b></p>")
                .arg(kVerdictPoints)
                .arg(Title(&TCalibrationRecord::Verdict),
                     Escaped(ShownRecordWord(FRecord.Verdict)));
        if (!FRecord.Reason.isEmpty())
            Html += QStringLiteral("<p style='margin:2px'>%1: %2</p>")
                        .arg(Title(&TCalibrationRecord::Reason), FRecord.Reason.toHtmlEscaped());
        if (!FRecord.Due.isEmpty())
            Html += QStringLiteral("<p style='margin:2px'>%1: <b>%2</b></p>")
                        .arg(Title(&TCalibrationRecord::Due), CertificateDate(FRecord.Due));
        return Html;
    }
    QString Chain() const {
        // A link number of 0 or below prints no chain paragraph at all.
        if (FLink.Number <= 0)
            return QString();
        // In a fixed-width face, which has no ligatures: the hash is copied from the page.
        return QStringLiteral("<p style='margin-top:8px; font-size:%1pt'>%2<br>SHA-256: "
                              "<span style='font-family:monospace'>%3</span></p>")
            .arg(kChainPoints)
            .arg(tr("Запись № %1 в цепочке записей; её хеш — голова цепочки на момент записи.")
                     .arg(FLink.Number),
                 FLink.Hash.toHtmlEscaped());
    }
    QString Signatures() const {
        // A blank line to sign on, also used in place of the name when no reviewer is set.
        const QString Line = QStringLiteral("____________________");
        const QString Row = QStringLiteral("<tr><td width='20%'>%1</td><td width='40%'>%2</td>"
                                           "<td width='40%'>%3 %4</td></tr>");
        const QString Signature = tr("(подпись)");
        // In the second row, an unreviewed record leaves a blank line for the name, while a
        // reviewed one shows the reviewer and CertificateDate of the first ten characters of
        // Reviewed.
        return QStringLiteral("<table width='100%' cellspacing='0' cellpadding='2' "
                              "style='margin-top:30px'>%1%2</table>")
            .arg(Row.arg(Title(&TCalibrationRecord::Engineer), Escaped(FRecord.Engineer), Line,
                         Signature),
                 Row.arg(tr("Проверил"),
                         FRecord.Reviewer.isEmpty()
                             ? Line + QLatin1Char(' ') + tr("(Ф.И.О.)")
                             : FRecord.Reviewer.toHtmlEscaped() + QLatin1Char(' ') +
                                   CertificateDate(FRecord.Reviewed.left(10)),
                         Line, Signature));
    }

    // The caller's record, held by reference rather than copied.
    const TCalibrationRecord& FRecord;
    qint64 FNumber;
    RecordChain::TLinkMark FLink;
};

} // namespace

// The serial comes first, or a translated placeholder when there is none. A Time that does not
// parse as ISO gives an invalid QDateTime whose text is empty, which leaves two underscores
// together before the number.
QString CertificateName(const TCalibrationRecord& Record, qint64 Number) {
    const QDateTime When = QDateTime::fromString(Record.Time, Qt::ISODate);
    const QString Serial = Record.Serial.isEmpty()
                               ? QCoreApplication::translate("CalibrationCertificate", "б-н")
                               : Record.Serial;
    return QStringLiteral("%1_%2_%3.pdf")
        .arg(Serial, When.toString(QStringLiteral("yyyy-MM-dd_HHmmss")))
        .arg(Number);
}

// Worked case: with a.pdf and a-2.pdf both present, the loop tries a-2.pdf, then a-3.pdf, and
// returns it. Only the last suffix is split off, so x.tar.pdf becomes x.tar-2.pdf.
QString FreeCertificatePath(const QString& Folder, const QString& Name) {
    const QDir Dir(Folder);
    const QFileInfo Info(Name);
    QString Path = Dir.filePath(Name);
    for (int Copy = 2; QFileInfo::exists(Path); ++Copy)
        Path = Dir.filePath(
            QStringLiteral("%1-%2.%3").arg(Info.completeBaseName()).arg(Copy).arg(Info.suffix()));
    return Path;
}

// The document is laid out on the device itself, so that its point sizes are points at the
// device's resolution and its pages are the device's paint rectangle in device pixels.
void PrintCertificate(QPagedPaintDevice& Device, const TCalibrationRecord& Record, qint64 Number,
                      const RecordChain::TLinkMark& Link) {
    // Margins come first, because the paint rectangle read below is what remains inside them.
    Device.setPageMargins(kMarginsMm, QPageLayout::Millimeter);
    QTextDocument Doc;
    // Without the device here, point sizes would follow the screen's resolution and the pages
    // would not match the device's.
    Doc.documentLayout()->setPaintDevice(&Device);
    QFont Font = Doc.defaultFont();
    Font.setPointSizeF(kBodyPoints);
    Doc.setDefaultFont(Font);
    Doc.setDocumentMargin(0);
    // At 300 dpi on A4 this is about 2067 x 3154 pixels, that is 175 by 267 millimetres inside the
    // margins; logicalDpiX serves for both axes.
    const QSizeF Page = Device.pageLayout().paintRectPixels(Device.logicalDpiX()).size();
    // Setting the page size makes the document paginate, so pageCount below counts sheets of
    // exactly this size.
    Doc.setPageSize(Page);
    Doc.setHtml(TCertificatePage(Record, Number, Link).Html());
    QPainter Painter(&Device);
    // Nothing is painted when the painter did not start on the device; WriteCertificate then
    // notices the result only through the file it finds.
    if (!Painter.isActive())
        return;
    // Each sheet shows one slice of the document, its height times Sheet down: the painter moves
    // up by that offset and drawContents clips to the slice. At 300 dpi, sheet 1 shows document y
    // 3154 to 6308.
    for (int Sheet = 0; Sheet < Doc.pageCount(); ++Sheet) {
        if (Sheet > 0)
            Device.newPage();
        const QRectF Shown(QPointF(0, Sheet * Page.height()), Page);
        Painter.save();
        Painter.translate(0, -Shown.top());
        Doc.drawContents(&Painter, Shown);
        Painter.restore();
    }
}

bool WriteCertificate(const QString& Path, const TCalibrationRecord& Record, QString* Error,
                      qint64 Number, const RecordChain::TLinkMark& Link) {
    // The painter in PrintCertificate ends when that function returns, which finishes the file
    // before it is checked.
    QPdfWriter Writer(Path);
    Writer.setPageSize(QPageSize(QPageSize::A4));
    Writer.setTitle(QFileInfo(Path).completeBaseName());
    Writer.setResolution(300);
    PrintCertificate(Writer, Record, Number, Link);
    // Success is judged by a non-empty file at Path; Error must point to a string, because it is
    // written without a check.
    if (!QFileInfo(Path).isFile() || QFileInfo(Path).size() == 0) {
        *Error = QCoreApplication::translate("CalibrationCertificate", "%1: протокол не записан")
                     .arg(Path);
        return false;
    }
    return true;
}
