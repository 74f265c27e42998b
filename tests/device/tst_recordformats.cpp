/*
 * Tests the CSV writing and reading of recorded values, together with how register words are named
 * and shown, under a Russian default locale set in init and put back to C in cleanup. CsvLine
 * quotes and marks one row and ParseCsv splits it back; ReplaceCsv and AppendCsv write files that
 * ReadCsv and ReadCsvText read again, so writer and reader are always checked as a pair. ImageWith
 * builds a register image that supplies the neighbouring words on which command names, shown
 * values and gas readings depend.
 */
#include "../CsvReader.h"
#include "CommandRegisters.h"
#include "CsvFile.h"
#include "CsvFormat.h"
#include "GasReading.h"
#include "JournalRecord.h"
#include "ReadingsRow.h"
#include "RowLabels.h"
#include "WrittenValue.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each word is stored as a two-byte reply at its own register, high byte first, the way an
// instrument's reply arrives; a later pair for the same register overwrites an earlier one.
TRegImage ImageWith(std::initializer_list<std::pair<int, quint16>> Words) {
    TRegImage Image;
    for (const auto& [Reg, Word] : Words) {
        const quint8 Bytes[] = {quint8(Word >> 8), quint8(Word & 0xFF)};
        Image.StoreReply(quint16(Reg), Bytes, sizeof Bytes);
    }
    return Image;
}

} // namespace

class TestRecordFormats : public QObject {
    Q_OBJECT

private slots:
    // With a Russian locale the decimal point is a comma, so a test sees that case unless it sets
    // its own locale; cleanup restores C so no later test inherits it.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void separatorFollowsDecimalPoint();
    void csvLineQuoting_data();
    void csvLineQuoting();
    void csvCellsInert_data();
    void csvCellsInert();
    void writtenAndParsedBack_data();
    void writtenAndParsedBack();
    void appendStartsFileOnce();
    void unwritableFileNamesCause();
    void readWithinBound();
    void commandNames_data();
    void commandNames();
    void shownWords_data();
    void shownWords();
    void localTimeCarriesOffset();
    void readingsColumnsFollowLabels();
    void gasReadingGapsOnMarks();
};

void TestRecordFormats::separatorFollowsDecimalPoint() {
    // The separator is ';' where the decimal point is a comma (Russian, German) and ',' where it
    // is a point (US English, C).
    QCOMPARE(CsvSeparator(QLocale(QLocale::Russian, QLocale::Russia)), QLatin1Char(';'));
    QCOMPARE(CsvSeparator(QLocale(QLocale::German, QLocale::Germany)), QLatin1Char(';'));
    QCOMPARE(CsvSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), QLatin1Char(','));
    QCOMPARE(CsvSeparator(QLocale::c()), QLatin1Char(','));
}

void TestRecordFormats::csvLineQuoting_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("line");
    // Under ',' a decimal comma forces quotes; under ';' the same field stays bare, as the next
    // row shows.
    QTest::newRow("plain") << QStringList{"a", "12,34"} << ","
                           << "a,\"12,34\"\r\n";
    QTest::newRow("comma kept under ;") << QStringList{"a", "12,34"} << ";"
                                        << "a;12,34\r\n";
    QTest::newRow("separator") << QStringList{"a;b", "c"} << ";"
                               << "\"a;b\";c\r\n";
    // A field holding a quote is quoted, and each quote inside it is doubled.
    QTest::newRow("quote") << QStringList{"say \"hi\""} << ";"
                           << "\"say \"\"hi\"\"\"\r\n";
    // Both LF and CR inside a field force quotes, while each line itself always ends in CRLF.
    QTest::newRow("line break") << QStringList{"a\nb", "x\ry"} << ";"
                                << "\"a\nb\";\"x\ry\"\r\n";
    // Three empty fields give two separators and no quotes.
    QTest::newRow("empty fields") << QStringList{"", "", ""} << ";"
                                  << ";;\r\n";
}

void TestRecordFormats::csvLineQuoting() {
    QFETCH(QStringList, fields);
    QFETCH(QString, separator);
    QFETCH(QString, line);
    // Only the first character of the separator column is used.
    QCOMPARE(CsvLine(fields, separator[0]), line);
}

// A text a spreadsheet would run as a formula is written behind an apostrophe, a number as it
// is; the reader takes off only the apostrophe the writer put on.
void TestRecordFormats::csvCellsInert_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("field"); // as in the file, separator ';'
    QTest::newRow("=") << "=SUM(A1:A9)"
                       << "'=SUM(A1:A9)";
    QTest::newRow("+") << "+cmd"
                       << "'+cmd";
    QTest::newRow("- before a formula") << "-1+cmd|' /C calc'!A0"
                                        << "'-1+cmd|' /C calc'!A0";
    QTest::newRow("@") << "@A1"
                       << "'@A1";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    QTest::newRow("tab before a number") << "\t5"
                                         << "'\t5";
    // The carriage return both marks the cell and makes it quoted; the apostrophe goes inside the
    // quotes.
    QTest::newRow("carriage return") << "\r=1"
                                     << "\"'\r=1\"";
    QTest::newRow("quoted") << "=a;\"b\""
                            << "\"'=a;\"\"b\"\"\"";
    // A leading minus is marked unless the rest reads as a number: "-", "-inf" and "-5 " with its
    // trailing space are marked, while "-12,50", "-3.5" and "-1e5" are written as they are.
    QTest::newRow("lone minus") << "-"
                                << "'-";
    QTest::newRow("-inf") << "-inf"
                          << "'-inf";
    QTest::newRow("number and a space") << "-5 "
                                        << "'-5 ";
    QTest::newRow("locale's number") << "-12,50"
                                     << "-12,50";
    QTest::newRow("C number") << "-3.5"
                              << "-3.5";
    QTest::newRow("whole") << "-3"
                           << "-3";
    QTest::newRow("plus") << "+5"
                          << "+5";
    QTest::newRow("exponent") << "-1e5"
                              << "-1e5";
    QTest::newRow("inside") << "a=b-c"
                            << "a=b-c";
    // A leading apostrophe is left alone when what follows it would not be marked ('abc, '-3);
    // when it would be ('=1, ''@x), one more apostrophe goes in front, so the reader strips
    // exactly one and gets the cell back.
    QTest::newRow("apostrophe of its own") << "'abc"
                                           << "'abc";
    QTest::newRow("apostrophe before a number") << "'-3"
                                                << "'-3";
    QTest::newRow("marked already") << "'=1"
                                    << "''=1";
    QTest::newRow("marked twice") << "''@x"
                                  << "'''@x";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRecordFormats::csvCellsInert() {
    QFETCH(QString, cell);
    QFETCH(QString, field);
    // The second cell "-2" checks that a negative number after the separator stays unmarked and
    // that a mark touches only its own field.
    const QString Line = CsvLine({cell, QStringLiteral("-2")}, u';');
    QCOMPARE(Line, field + QStringLiteral(";-2\r\n"));
    // Parsing must give back the original cell, so only the apostrophe the writer added is
    // removed.
    QCOMPARE(ParseCsv(Line, u';'), (QList<QStringList>{{cell, QStringLiteral("-2")}}));
}

// In both kinds of locale the file is read back field for field: a label with a comma, a value
// shown in hex, quotes and Cyrillic.
void TestRecordFormats::writtenAndParsedBack_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("ru") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("en") << QLocale(QLocale::English, QLocale::UnitedStates);
}

void TestRecordFormats::writtenAndParsedBack() {
    QFETCH(QLocale, locale);
    // Overrides init's Russian default for this row; cleanup puts C back.
    QLocale::setDefault(locale);
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("t.csv"));
    const QList<QStringList> Rows{
        {QStringLiteral("Газ, %об."), QStringLiteral("270F"), QStringLiteral("12,34")},
        {QStringLiteral("Порог №1, %об"), QStringLiteral("0400"), QStringLiteral("a \"b\"; c")},
        {QStringLiteral("=1+2"), QStringLiteral("-0,05"), QStringLiteral("@x")},
    };
    QString Error;
    QVERIFY2(ReplaceCsv(Path, Rows, CsvSeparator(), &Error), qPrintable(Error));
    const TCsvFile Csv = ReadCsv(Path, CsvSeparator());
    // The file starts with a byte order mark, which ReadCsv reports apart from the rows.
    QVERIFY(Csv.HasBom);
    QCOMPARE(Csv.Rows, Rows);
    const QString Text = ReadCsvText(Path, &Error).value();
    // The raw text still holds the formula cells behind their apostrophes, while ReadCsv above
    // returned them without.
    QVERIFY2(Text.contains(QStringLiteral("\r\n'=1+2%1").arg(CsvSeparator())), qPrintable(Text));
    QVERIFY2(Text.contains(QStringLiteral("%1'@x\r\n").arg(CsvSeparator())), qPrintable(Text));
}

void TestRecordFormats::appendStartsFileOnce() {
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("j.csv"));
    QString Error;
    // The first append creates the file with the mark; the second only adds rows, as the count
    // below shows.
    QVERIFY(AppendCsv(Path, {{"A", "B"}}, u';', &Error));
    QVERIFY(AppendCsv(Path, {{"1", "2"}, {"3", "4"}}, u';', &Error));
    const TCsvFile Csv = ReadCsv(Path, u';');
    QVERIFY(Csv.HasBom);
    QCOMPARE(Csv.Rows, (QList<QStringList>{{"A", "B"}, {"1", "2"}, {"3", "4"}}));
    QFile File(Path);
    QVERIFY(File.open(QIODevice::ReadOnly));
    // EF BB BF is the UTF-8 byte order mark; it must appear exactly once.
    QCOMPARE(File.readAll().count("\xEF\xBB\xBF"), 1);
}

void TestRecordFormats::unwritableFileNamesCause() {
    QTemporaryDir Dir;
    // The directory "missing" is never created, so every open fails.
    const QString Path = Dir.filePath(QStringLiteral("missing/j.csv"));
    QString Error;
    QVERIFY(!AppendCsv(Path, {{"1"}}, u';', &Error));
    QVERIFY2(Error.contains(Path), qPrintable(Error));
    // ReplaceCsv fails the same way, and ReadCsvText returns an empty optional.
    QVERIFY(!ReplaceCsv(Path, {}, u';', &Error));
    QVERIFY(!ReadCsvText(Path, &Error));
}

// The bound counts the file's bytes, its mark included; a larger file is refused unread.
void TestRecordFormats::readWithinBound() {
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("b.csv"));
    QString Error;
    QVERIFY(ReplaceCsv(Path, {{"1", "2"}}, u';', &Error));
    const qint64 Size = QFileInfo(Path).size();
    // The bound equals the file size, mark included, and the returned text comes without the mark;
    // one byte less refuses the file with a message giving path and bound.
    QCOMPARE(ReadCsvText(Path, &Error, Size), QStringLiteral("1;2\r\n"));
    QVERIFY(!ReadCsvText(Path, &Error, Size - 1));
    QCOMPARE(Error, QStringLiteral("%1: файл больше %2 байт, не прочитан").arg(Path).arg(Size - 1));
}

void TestRecordFormats::commandNames_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("name");
    // The name of a write depends on kind, register and word, and for some on whether register 1
    // of the image has the 0x0400 bit, which "fixed" sets: register 2 with 0 or 5000 is the 4 mA
    // or 20 mA point only when fixed.
    QTest::newRow("limit1") << 3 << 8 << 1000 << false << "Порог №1, %об";
    QTest::newRow("limit2") << 3 << 9 << 2000 << false << "Порог №2, %об";
    QTest::newRow("magnet") << 3 << 7 << 2500 << false << "Газ магн. град-ки, %об";
    QTest::newRow("current") << 3 << 10 << 400 << true << "Ток, мА";
    QTest::newRow("zero") << 3 << 2 << 0xBBBB << false << "Уст. 0";
    QTest::newRow("reset") << 3 << 2 << 0xFFFF << false << "Сброс";
    QTest::newRow("calibration") << 3 << 2 << 150 << false << "Градуировка";
    QTest::newRow("4 mA") << 3 << 2 << 0 << true << "4мА";
    QTest::newRow("20 mA") << 3 << 2 << 5000 << true << "20мА";
    QTest::newRow("fix") << 3 << 1 << 0x0401 << false << "Фиксировать";
    QTest::newRow("release") << 3 << 1 << 0x0001 << true << "Фиксировать (снять)";
    QTest::newRow("service") << 3 << 99 << 0x9E2B << false << "Переключить";
    // Kind 5 keeps its gas command at register 5 and its second limit at 7, so names follow the
    // kind's layout, not the register number alone.
    QTest::newRow("kind 5 zero") << 5 << 5 << 0xBBBB << false << "Уст. 0";
    QTest::newRow("kind 5 bit 10 calibration") << 5 << 5 << 150 << true << "Градуировка";
    QTest::newRow("kind 5 limit2") << 5 << 7 << 2000 << false << "Порог №2, %об";
    QTest::newRow("kind 4 limit1") << 4 << 6 << 1000 << false << "Порог №1, %об";
}

void TestRecordFormats::commandNames() {
    QFETCH(int, kind);
    QFETCH(int, reg);
    QFETCH(int, word);
    QFETCH(bool, fixed);
    QFETCH(QString, name);
    // Register 1 is 0x0401 when fixed and 0x0001 otherwise; register 4 holds 5000 in both cases.
    const TRegImage Image = ImageWith({{1, quint16(fixed ? 0x0401 : 0x0001)}, {4, 5000}});
    QCOMPARE(WriteCommandName(kind, quint16(reg), quint16(word), Image), name);
}

void TestRecordFormats::shownWords_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    // Columns: kind, register, written word, the table row of that register (-1 when it has none)
    // and the text shown under the Russian locale.
    QTest::newRow("threshold") << 3 << 8 << 1234 << 5 << "12,34";
    QTest::newRow("gas mark") << 3 << 2 << 0xBBBB << 1 << "BBBB";
    // 9998 shows as hundredths, while the mark 0xBBBB above stays in hex.
    QTest::newRow("gas below mark") << 3 << 2 << 9998 << 1 << "99,98";
    QTest::newRow("status") << 3 << 1 << 0x0400 << 3 << "0400";
    // Register 5 is the low word and register 6, set to 1 in the image, the high word: 1 × 65536 +
    // 2 = 65538.
    QTest::newRow("serial low word") << 3 << 5 << 2 << 0 << "65538";
    QTest::newRow("service register") << 3 << 99 << 0x9E2B << -1 << "9E2B";
    QTest::newRow("kind 5 limit2") << 5 << 7 << 2000 << 6 << "20,00";
    QTest::newRow("kind 5 gas") << 5 << 5 << 150 << 1 << "1,50";
    // Kind 1 has no row for register 10, so the word falls back to hex: 400 is 0x0190.
    QTest::newRow("outside kind 1") << 1 << 10 << 400 << -1 << "0190";
}

// The value as the table would show it, with the other words of the pair from the image.
void TestRecordFormats::shownWords() {
    QFETCH(int, kind);
    QFETCH(int, reg);
    QFETCH(int, word);
    QFETCH(int, row);
    QFETCH(QString, shown);
    QCOMPARE(RowOfRegister(kind, quint16(reg)), row);
    QCOMPARE(ShownWord(kind, quint16(reg), quint16(word), ImageWith({{6, 1}})), shown);
}

void TestRecordFormats::localTimeCarriesOffset() {
    // With a fixed offset of +3 hours the text must be ISO 8601 with seconds and an explicit
    // ±hh:mm offset, and reading it back must give the same moment.
    const QDateTime When(QDate(2026, 3, 9), QTime(7, 5, 3), QTimeZone(3 * 3600));
    const QString Text = LocalTimeText(When);
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$)"))
                 .match(Text)
                 .hasMatch(),
             qPrintable(Text));
    QCOMPARE(QDateTime::fromString(Text, Qt::ISODate), When);
}

void TestRecordFormats::readingsColumnsFollowLabels() {
    // Each row's value is "v" plus its row number, so the output shows which row went to which
    // column.
    std::array<QString, kRowCount> Values;
    for (int Row = 0; Row < kRowCount; ++Row)
        Values[Row] = QStringLiteral("v%1").arg(Row);
    const QDateTime When = QDateTime::currentDateTime();
    // Kind 4 labels rows 0..5; kind 2 leaves row 10 without a label.
    QCOMPARE(ReadingsHeader(4).mid(3), (QStringList{"Сер. номер", "Газ, %об.", "t, С", "Статус",
                                                    "Версия ПО", "Порог №1, %об"}));
    // Header and fields both have three leading columns; mid(3) and mid(1) skip the ones that are
    // not compared, leaving address 5 and the kind's name before v0..v5.
    QCOMPARE(ReadingsFields(When, 5, 4, Values).mid(1),
             (QStringList{"5", "ОРВИК-X-20", "v0", "v1", "v2", "v3", "v4", "v5"}));
    // Row 10 of kind 2 has no label and so no column: header and fields both have 13 entries, the
    // last being v9.
    QCOMPARE(ReadingsHeader(2).size(), 3 + 10);
    QCOMPARE(ReadingsFields(When, 1, 2, Values).size(), 3 + 10);
    QCOMPARE(ReadingsFields(When, 1, 2, Values).last(), QStringLiteral("v9"));
}

void TestRecordFormats::gasReadingGapsOnMarks() {
    // Kind 3 reads gas from register 2 in hundredths, 9998 giving 99.98 and 9999 no reading; kind
    // 5 reads register 5 instead, so 9999 in register 2 is ignored, 8 gives 0.08 and 0xFFFF no
    // reading.
    QCOMPARE(GasReading(3, ImageWith({{2, 9998}})), std::optional<double>(99.98));
    QCOMPARE(GasReading(3, ImageWith({{2, 9999}})), std::nullopt);
    QCOMPARE(GasReading(5, ImageWith({{5, 8}, {2, 9999}})), std::optional<double>(0.08));
    QCOMPARE(GasReading(5, ImageWith({{5, 0xFFFF}})), std::nullopt);
}

QTEST_GUILESS_MAIN(TestRecordFormats)
#include "tst_recordformats.moc"
