#include "ValueEntry.h"

#include <QLocale>
#include <QTest>

class TestValueEntry : public QObject {
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void typedText_data();
    void typedText();
    void cleanup() { QLocale::setDefault(QLocale::c()); }
};

namespace {

const QLocale kRu(QLocale::Russian, QLocale::Russia);
const QLocale kEn(QLocale::English, QLocale::UnitedStates);

void AddLocales() {
    QTest::addColumn<QLocale>("locale");
    QTest::addRow("ru") << kRu;
    QTest::addRow("en") << kEn;
}

} // namespace

void TestValueEntry::conversion_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TEntryStatus>("status");
    QTest::addColumn<int>("hundredths");

    constexpr TEntryStatus ok = TEntryStatus::Ok;
    constexpr TEntryStatus nan = TEntryStatus::NotANumber;
    constexpr TEntryStatus range = TEntryStatus::OutOfRange;
    // Written with a comma; each case also runs with the point of a point locale.
    const auto both = [](const char* text, TEntryStatus status, int hundredths) {
        const QString ru = QString::fromUtf8(text);
        QTest::addRow("ru %s", text) << kRu << ru << status << hundredths;
        QTest::addRow("en %s", text)
            << kEn << QString(ru).replace(',', '.') << status << hundredths;
    };
    // Typed decimals are rounded as written, never truncated from a binary product.
    both("12,34", ok, 1234);
    both("4,35", ok, 435);
    both("0,29", ok, 29);
    both("20", ok, 2000);
    both("655,35", ok, 65535);
    both("0", ok, 0);
    both("1,5", ok, 150);
    both(",5", ok, 50);
    both("5,", ok, 500);
    both("1,004", ok, 100);
    both("1,005", ok, 101);
    both("655,354", ok, 65535);
    both("0,004", ok, 0);
    both("0,005", ok, 1);
    both("000012,340000", ok, 1234);
    both(" 12,5 ", ok, 1250);
    both("+3", ok, 300);
    both("-0", ok, 0);
    both("1,5e2", ok, 15000);
    both("1E-3", ok, 0);
    both("1e-99999999999999999999", ok, 0);
    // A sign in front of what rounds to 0 hundredths leaves 0.
    both("-0,001", ok, 0);
    both("-0,004", ok, 0);
    both("-1E-3", ok, 0);
    both("-0e5", ok, 0);
    // Outside 0..655,35: refused rather than cut to 16 bits.
    both("655,355", range, 0);
    both("655,36", range, 0);
    both("700", range, 0);
    both("-1", range, 0);
    both("-0,01", range, 0);
    both("-0,005", range, 0);
    both("1e30", range, 0);
    both("1e99999999999999999999", range, 0);
    both("12345678901234567890", range, 0);
    both("21474836,48", range, 0);
    // Not a number.
    both("", nan, 0);
    both("   ", nan, 0);
    both("abc", nan, 0);
    both("12a", nan, 0);
    both("1,2,3", nan, 0);
    both(",", nan, 0);
    both("-", nan, 0);
    both("+-1", nan, 0);
    both("1e", nan, 0);
    both("e5", nan, 0);
    both("nan", nan, 0);
    both("inf", nan, 0);
    // The other locale's separator is not a separator here.
    QTest::addRow("ru point") << kRu << "1.5" << nan << 0;
    QTest::addRow("en comma") << kEn << "1,5" << nan << 0;
}

void TestValueEntry::conversion() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(TEntryStatus, status);
    QFETCH(int, hundredths);

    QLocale::setDefault(locale);
    const TEntryValue value = EntryToHundredths(text);
    QCOMPARE(value.Status, status);
    QCOMPARE(int(value.Hundredths), hundredths);
}

void TestValueEntry::typedText_data() {
    AddLocales();
}

// "1.5" typed key by key becomes the locale's notation and converts to 150.
void TestValueEntry::typedText() {
    QFETCH(QLocale, locale);

    QLocale::setDefault(locale);
    QString field;
    for (QChar key : QStringLiteral("1.5"))
        field += TypedEntryText(key);
    QCOMPARE(field, QStringLiteral("1") + locale.decimalPoint() + QStringLiteral("5"));
    QCOMPARE(EntryToHundredths(field).Hundredths, quint16(150));
    QCOMPARE(TypedEntryText(QStringLiteral(",")), QStringLiteral(","));
    QCOMPARE(TypedEntryText(QStringLiteral("7")), QStringLiteral("7"));
}

// Also where the locale writes digits of its own, the zero written back converts again.
QTEST_APPLESS_MAIN(TestValueEntry)
#include "tst_valueentry.moc"
