/*
 * Checks the certificate text helpers under a Russian default locale, set once in initTestCase so
 * that figures come out with a decimal comma. It covers the signed deviation of a reading from the
 * applied gas, the time and date texts, and the company lines.
 */
#include "CertificateText.h"

#include <QLocale>
#include <QTest>

class TestCertificateText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void deviation_data();
    void deviation();
    void timesAndCompany();
};

void TestCertificateText::deviation_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("shown");
    // The deviation is (reading - applied) / applied × 100 to one decimal: 2,49 against 2,50 gives
    // -0,4 and 2,60 against 2,50 gives +4,0, and input may use a comma or a point.
    QTest::newRow("below, comma") << "2,49"
                                  << "2,50"
                                  << "-0,4 %";
    QTest::newRow("above, point") << "2.60"
                                  << "2.50"
                                  << "+4,0 %";
    QTest::newRow("exact") << "2,50"
                           << "2,50"
                           << "0,0 %";
    // 2,499 gives -0,04, which rounds to zero and is shown without a sign.
    QTest::newRow("rounds to zero unsigned") << "2,499"
                                             << "2,50"
                                             << "0,0 %";
    // An empty or non-numeric reading, or zero applied, yields an empty text instead of a figure.
    QTest::newRow("no reading") << ""
                                << "2,50"
                                << "";
    QTest::newRow("not a figure") << "нет"
                                  << "2,50"
                                  << "";
    QTest::newRow("zero applied") << "0,10"
                                  << "0,00"
                                  << "";
}

// In % of the applied concentration, as the bump test's tolerance is.
void TestCertificateText::deviation() {
    QFETCH(QString, reading);
    QFETCH(QString, applied);
    QFETCH(QString, shown);
    QCOMPARE(DeviationText(reading, applied), shown);
}

// The wall time the record was taken at, whatever the offset; texts that are not times as they
// are; the company's lines without the empty ones.
void TestCertificateText::timesAndCompany() {
    // The -05:00 offset is not applied: 23:30:15 stays as written, with the day first.
    QCOMPARE(CertificateTime(QStringLiteral("2024-03-05T23:30:15-05:00")),
             QStringLiteral("05.03.2024 23:30:15"));
    QCOMPARE(CertificateTime(QStringLiteral("вчера")), QStringLiteral("вчера"));
    QCOMPARE(CertificateDate(QStringLiteral("2025-12-31")), QStringLiteral("31.12.2025"));
    QCOMPARE(CertificateDate(QString()), QString());
    // Names and address lines are trimmed and blank or whitespace-only lines are dropped; two
    // empty inputs give an empty list.
    QCOMPARE(CompanyLines(QStringLiteral(" Gas Service "), QStringLiteral("Road 1\n \n\nSamara")),
             QStringList({"Gas Service", "Road 1", "Samara"}));
    QCOMPARE(CompanyLines(QString(), QString()), QStringList());
}

QTEST_APPLESS_MAIN(TestCertificateText)
#include "tst_certificatetext.moc"
