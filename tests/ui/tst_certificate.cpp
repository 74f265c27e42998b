#include "CalibrationCertificate.h"
#include "InterfaceLanguage.h"
#include "OrvikApp.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A passing calibration over a serial server, every field filled; the free texts an engineer
// types are Latin, so that an English certificate has no Cyrillic at all.
TCalibrationRecord Calibration() {
    TCalibrationRecord R;
    R.Time = QStringLiteral("2024-03-05T14:30:15+03:00");
    R.Port = QStringLiteral("COM3");
    R.PortPath = QStringLiteral("tcp://10.0.0.5:4001");
    R.Address = QStringLiteral("17");
    R.Kind = QStringLiteral("ОРВИК-X-22");
    R.Serial = QStringLiteral("A12345");
    R.Version = QStringLiteral("1.07");
    R.Engineer = QStringLiteral("I. Ivanov");
    R.Site = QStringLiteral("Pump station 2");
    R.Tag = QStringLiteral("GD-101");
    R.Mode = QStringLiteral("Градуировка");
    R.Gas = QStringLiteral("2,50");
    R.Cylinder = QStringLiteral("B-1234");
    R.Balance = QStringLiteral("air");
    R.Expiry = QStringLiteral("2025-12-31");
    R.Accuracy = QStringLiteral("±2 % rel.");
    R.Inhibited = QStringLiteral("да");
    R.Thresholds = QStringLiteral("0,88; 1,76");
    R.Band = QStringLiteral("0,05");
    R.Window = QStringLiteral("30");
    R.Limit = QStringLiteral("180");
    R.Tolerance = QStringLiteral("5,0");
    R.LoopTolerance = QStringLiteral("0,10");
    R.ZeroFound = QStringLiteral("0,03");
    R.ZeroLeft = QStringLiteral("0,00");
    R.SpanFound = QStringLiteral("2,30");
    R.SpanLeft = QStringLiteral("2,49");
    R.T90 = QStringLiteral("25,0");
    R.Loop4 = QStringLiteral("4,01");
    R.Loop20 = QStringLiteral("19,98");
    R.Verdict = QStringLiteral("Годен");
    R.Due = QStringLiteral("2025-03-05");
    return R;
}

bool HasPdfText() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// pdftotext's output for Path with Options; empty when it failed. The font's ligatures "fi"
// and "fl" come out as one character each, as a reader's search matches them.
QString PdfText(const QStringList& Options, const QString& Path) {
    QProcess Tool;
    Tool.start(QStringLiteral("pdftotext"), Options + QStringList{Path, QStringLiteral("-")});
    if (!Tool.waitForFinished() || Tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(Tool.readAllStandardOutput())
        .replace(QChar(0xFB01), QStringLiteral("fi"))
        .replace(QChar(0xFB02), QStringLiteral("fl"));
}

} // namespace

// The certificate as a customer reads it: pdftotext stands for the reader.
class TstCertificate : public QObject {
    Q_OBJECT
    QTemporaryDir Config;
    QTemporaryDir Folder;

    QString Written(const QString& Name) {
        const QString Path = Folder.filePath(Name);
        QString Error;
        if (!WriteCertificate(Path, Calibration(), &Error, 42))
            qWarning() << Error;
        return Path;
    }

private slots:
    void initTestCase();
    void pageAndBodyFont();
    void contents_data();
    void contents();
    void sameSecondTwoFiles();
    void quotesItsLinkAsWritten();
    void reviewerOnceSigned();
};

void TstCertificate::initTestCase() {
    qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
    TOrvikApp::NameProgram();
    QSettings Settings;
    Settings.setValue(QStringLiteral("certificate/company"), QStringLiteral("Gas Service Ltd"));
    Settings.setValue(QStringLiteral("certificate/address"),
                      QStringLiteral("12 Industrial Road, Samara\n\n  Tel. +7 846 000-00-00  "));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// An A4 page whose text spans its width within the margins, the body in a readable size.
void TstCertificate::pageAndBodyFont() {
    if (!HasPdfText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString Boxes = PdfText({QStringLiteral("-bbox")}, Written(QStringLiteral("box.pdf")));
    const QRegularExpression Page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    const QRegularExpressionMatch Size = Page.match(Boxes);
    QVERIFY2(Size.hasMatch(), qPrintable(Boxes));
    QCOMPARE(qRound(Size.captured(1).toDouble()), 595);
    QCOMPARE(qRound(Size.captured(2).toDouble()), 842);
    const QRegularExpression Word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">(.*)</word>"));
    double Left = 1e9;
    double Right = 0;
    std::optional<double> Body;
    for (const QRegularExpressionMatch& M : Word.globalMatch(Boxes)) {
        Left = std::min(Left, M.captured(1).toDouble());
        Right = std::max(Right, M.captured(3).toDouble());
        if (M.captured(5) == QStringLiteral("A12345"))
            Body = M.captured(4).toDouble() - M.captured(2).toDouble();
    }
    // Margins of 20 and 15 mm (57 and 43 pt), the text reaching past two thirds of the width.
    QVERIFY2(Left >= 56 && Left < 70, qPrintable(QString::number(Left)));
    QVERIFY2(Right > 400 && Right <= 595 - 42, qPrintable(QString::number(Right)));
    // A word's box is the font's ascent and descent, a little over the point size: a 10 pt body
    // gives about 11.6 pt, the 3.4 pt of a document laid out at screen resolution about 4.
    QVERIFY(Body);
    QVERIFY2(*Body >= 9 && *Body <= 14, qPrintable(QString::number(*Body)));
}

void TstCertificate::contents_data() {
    QTest::addColumn<bool>("English");
    QTest::addColumn<QStringList>("Shown");
    // Rows in this order: the English translation, once installed, stays.
    QTest::newRow("russian") << false
                             << QStringList{
                                    "Протокол проверки газоанализатора № 42",
                                    "Вид работ Градуировка",
                                    "Дата и время 05.03.2024 14:30:15",
                                    "Тип прибора ОРВИК-X-22",
                                    "Адрес 17",
                                    "Порт COM3",
                                    "Пороги 0,88; 1,76 %об",
                                    "Концентрация 2,50 %об",
                                    "Годен до 31.12.2025",
                                    "Ноль 0,00 %об 0,03 %об — 0,00 %об —",
                                    "ПГС 2,50 %об 2,30 %об -8,0 % 2,49 %об -0,4 %",
                                    "Допуск: ±5,0 % от концентрации ПГС",
                                    "T90: 25,0 с",
                                    "4 мА — 4,01 мА, 20 мА — 19,98 мА (допуск ±0,10 мА)",
                                    "подачи газа: да",
                                    "Заключение: Годен",
                                    "Следующая проверка: 05.03.2025",
                                    "Исполнитель I. Ivanov",
                                    "Проверил",
                                };
    QTest::newRow("english") << true
                             << QStringList{
                                    "Gas detector test certificate No. 42",
                                    "Kind of work Calibration",
                                    "Date and time 05.03.2024 14:30:15",
                                    "Instrument type ORVIK-X-22",
                                    "Address 17",
                                    "Port COM3",
                                    "Thresholds 0,88; 1,76 % vol",
                                    "Concentration 2,50 % vol",
                                    "Expires 31.12.2025",
                                    "Zero 0,00 % vol 0,03 % vol — 0,00 % vol —",
                                    "Span gas 2,50 % vol 2,30 % vol -8,0 % 2,49 % vol -0,4 %",
                                    "Tolerance: ±5,0 % of the span gas concentration",
                                    "T90: 25,0 s",
                                    "4 mA — 4,01 mA, 20 mA — 19,98 mA (tolerance ±0,10 mA)",
                                    "gas was applied: yes",
                                    "Verdict: Passed",
                                    "Next test: 05.03.2025",
                                    "Engineer I. Ivanov",
                                    "Checked by",
                                };
}

// Every field in the interface's language, with its unit; the port by its name only.
void TstCertificate::contents() {
    QFETCH(bool, English);
    QFETCH(QStringList, Shown);
    if (!HasPdfText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    if (English)
        QVERIFY(TranslateInterface(QLocale::English));
    const QString Text =
        PdfText({QStringLiteral("-layout")},
                Written(English ? QStringLiteral("en.pdf") : QStringLiteral("ru.pdf")))
            .simplified();
    QVERIFY2(!Text.isEmpty(), "pdftotext read nothing");
    const QStringList Common{"Gas Service Ltd",
                             "12 Industrial Road, Samara",
                             "Tel. +7 846 000-00-00",
                             "A12345",
                             "1.07",
                             "GD-101",
                             "Pump station 2",
                             "B-1234",
                             "air",
                             "±2 % rel."};
    for (const QString& Part : Common + Shown)
        QVERIFY2(Text.contains(Part), qPrintable(Part + QStringLiteral("\n---\n") + Text));
    for (const char* Never : {"tcp://", "10.0.0.5", "/dev/", "2024-03-05T"})
        QVERIFY2(!Text.contains(Never), qPrintable(Never));
    if (English)
        QVERIFY2(!Text.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]"))),
                 qPrintable(Text));
}

// Two procedures started in the same second: their numbers in the register name them apart,
// and a name already taken (the register unread gives every one the same number) gets a
// file of its own.
void TstCertificate::sameSecondTwoFiles() {
    QTemporaryDir Same;
    const TCalibrationRecord R = Calibration();
    QString Error;
    QStringList Paths;
    for (const qint64 Number : {7, 8, 8}) {
        Paths << FreeCertificatePath(Same.path(), CertificateName(R, Number));
        QVERIFY2(WriteCertificate(Paths.last(), R, &Error, Number), qPrintable(Error));
    }
    QCOMPARE(QFileInfo(Paths[0]).fileName(), QStringLiteral("A12345_2024-03-05_143015_7.pdf"));
    QCOMPARE(QFileInfo(Paths[1]).fileName(), QStringLiteral("A12345_2024-03-05_143015_8.pdf"));
    QCOMPARE(QFileInfo(Paths[2]).fileName(), QStringLiteral("A12345_2024-03-05_143015_8-2.pdf"));
    QCOMPARE(QDir(Same.path()).entryList(QDir::Files).size(), 3);
}

// The record's link, its hash copyable as it stands: "ff" is never one ligature character.
void TstCertificate::quotesItsLinkAsWritten() {
    if (!HasPdfText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString Hash = QStringLiteral("00ff") + QString(60, QLatin1Char('f'));
    const QString Path = Folder.filePath(QStringLiteral("link.pdf"));
    QString Error;
    QVERIFY2(WriteCertificate(Path, Calibration(), &Error, 42, {1234, Hash}), qPrintable(Error));
    const QString Text = PdfText({}, Path);
    QVERIFY2(Text.contains(QStringLiteral(" 1234 ")), qPrintable(Text));
    QVERIFY2(Text.contains(QStringLiteral("SHA-256: ") + Hash), qPrintable(Text));
    QVERIFY(!PdfText({}, Written(QStringLiteral("unlinked.pdf"))).contains("SHA-256"));
}

// "Проверил" gets the second signature's name and date once the record is signed.
void TstCertificate::reviewerOnceSigned() {
    if (!HasPdfText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TCalibrationRecord R = Calibration();
    R.Reviewer = QStringLiteral("Sidorov S.");
    R.Reviewed = QStringLiteral("2026-12-18T09:30:00+03:00");
    const QString Path = Folder.filePath(QStringLiteral("signed.pdf"));
    QString Error;
    QVERIFY2(WriteCertificate(Path, R, &Error), qPrintable(Error));
    const QString Text = PdfText({}, Path);
    QVERIFY2(Text.contains(QStringLiteral("Sidorov S. 18.12.2026")), qPrintable(Text));
    QVERIFY(!PdfText({}, Written(QStringLiteral("unsigned.pdf"))).contains("Sidorov"));
}

QTEST_MAIN(TstCertificate)
#include "tst_certificate.moc"
