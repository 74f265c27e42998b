// The line's rules without a line: what a reading shows and which alarm it raises, and the
// site list's file, written and read strictly.

#include "CommandRegisters.h"
#include "LineList.h"
#include "LineTexts.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

// Checks, with no line attached, how one instrument reading is judged and shown, and how the site
// list is written, parsed and refused. Each reading is built with the local Reading helper, which
// stores words at the registers of the reading's own kind. LineAlarm and LineTexts then judge and
// display that reading. The list tests work in two ways: some write a file and load it back,
// others give text straight to ParseLineList and check only the start of the error.
Q_DECLARE_METATYPE(TLineAlarm)

namespace {

// A reading of Kind with the gas and thresholds at the kind's own registers, in hundredths.
TLineReading Reading(int Kind, quint16 Gas, quint16 Limit1, quint16 Limit2) {
    TLineReading R;
    R.Kind = Kind;
    const TWriteTargets& Tags = DevKind(Kind).Tags;
    const auto Put = [&](int Register, quint16 Word) {
        // The word goes high byte first, as a Modbus reply carries it: 1000 = 0x03E8 becomes
        // {0x03, 0xE8}.
        const quint8 Bytes[] = {quint8(Word >> 8), quint8(Word & 0xFF)};
        R.Image.StoreReply(quint16(Register), Bytes, 2);
    };
    Put(Tags.SBtWrLimit1, Limit1);
    Put(Tags.SBtWrLimit2, Limit2);
    // The gas word is written last, after both thresholds.
    Put(GasRegister(Kind), Gas);
    return R;
}

} // namespace

class TestLineRules : public QObject {
    Q_OBJECT
private slots:
    // Every expected text below uses a decimal comma, so each run needs this locale in place
    // before any test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void alarm_data() {
        QTest::addColumn<int>("Kind");
        QTest::addColumn<int>("Gas");
        QTest::addColumn<TLineAlarm>("Alarm");
        // Thresholds 10,00 and 20,00 %об.
        QTest::newRow("below both") << 3 << 999 << TLineAlarm::None;
        // Reaching a threshold exactly already raises its alarm: 1000 against 1000 gives
        // Threshold1.
        QTest::newRow("at threshold 1") << 3 << 1000 << TLineAlarm::Threshold1;
        QTest::newRow("between") << 1 << 1999 << TLineAlarm::Threshold1;
        QTest::newRow("at threshold 2") << 2 << 2000 << TLineAlarm::Threshold2;
        // The rows spread over kinds 1, 2, 3 and 5, so each kind's own register layout is
        // exercised.
        QTest::newRow("X-22 above 2") << 5 << 2500 << TLineAlarm::Threshold2;
        // Kind 4 has threshold 1 only; register 7 is its software version.
        QTest::newRow("X-20 above 2's register") << 4 << 2500 << TLineAlarm::Threshold1;
        // Kind 0 has no thresholds at all.
        QTest::newRow("MB1 has none") << 0 << 5000 << TLineAlarm::None;
        // A gas word from 9999 on is a state of the instrument, not a concentration.
        QTest::newRow("mark") << 3 << 9999 << TLineAlarm::None;
    }
    void alarm() {
        QFETCH(int, Kind);
        QFETCH(int, Gas);
        QFETCH(TLineAlarm, Alarm);
        // All rows share thresholds of 1000 and 2000 hundredths, which is what lets a single Gas
        // value pick the expected alarm.
        QCOMPARE(LineAlarm(Reading(Kind, quint16(Gas), 1000, 2000)), Alarm);
    }

    void textsFollowTheKindsLayout() {
        TLineReading MB4 = Reading(3, 1234, 1000, 2000);
        const TLineTexts Shown = LineTexts(MB4);
        // Hundredths are shown with two decimals: 1234 becomes 12,34.
        QCOMPARE(Shown.Gas, QStringLiteral("12,34"));
        QCOMPARE(Shown.Threshold1, QStringLiteral("10,00"));
        QCOMPARE(Shown.Threshold2, QStringLiteral("20,00"));
        // The status register is never written here, so it shows as four zero digits.
        QCOMPARE(Shown.Status, QStringLiteral("0000"));
        const TLineTexts X20 = LineTexts(Reading(4, 1234, 1000, 2000));
        QCOMPARE(X20.Threshold1, QStringLiteral("10,00"));
        // A threshold that the kind lacks is shown as an empty text, not as a zero.
        QVERIFY(X20.Threshold2.isEmpty());
        QVERIFY(LineTexts(Reading(0, 1234, 1000, 2000)).Threshold1.isEmpty());
    }

    // The output-fixed bit is named where the kind has it; on kinds 4 and 5 register 1 is
    // part of the serial number.
    void statusNamesTheOutputFixedBit() {
        TLineReading MB4 = Reading(3, 0, 1000, 2000);
        // The status word 0x0401 is shown as its four hex digits, followed by the name of the bit.
        MB4.Image.StoreReply(kStatusRegister, QByteArray("\x04\x01", 2));
        QCOMPARE(LineTexts(MB4).Status, QStringLiteral("0401 ток фиксирован"));
        TLineReading X22 = Reading(5, 0, 1000, 2000);
        X22.Image.StoreReply(kStatusRegister, QByteArray("\x04\x01", 2));
        QVERIFY(!LineTexts(X22).Status.contains(QStringLiteral("ток")));
    }

    void listRoundTrip() {
        const std::vector<TLineEntry> Entries{{1, 1}, {1, 247}, {10, 17}};
        QString Error;
        QTemporaryDir Dir;
        // The file lives in a temporary directory that is removed when Dir goes out of scope.
        const QString Path = Dir.filePath(QStringLiteral("site.orvik-line"));
        QVERIFY(SaveLineList(Path, Entries, &Error));
        const auto Loaded = LoadLineList(Path, &Error);
        QVERIFY2(Loaded, qPrintable(Error));
        QVERIFY(*Loaded == Entries);
        // The text has a header line, then one line per entry of the form "COM<port> <address>",
        // each ending in a newline and kept in the given order.
        QCOMPARE(LineListText(Entries),
                 QStringLiteral("orvik-line 1\nCOM1 1\nCOM1 247\nCOM10 17\n"));
        // When the file is missing, loading fails and the error names the path it tried.
        QVERIFY(!LoadLineList(Dir.filePath(QStringLiteral("none")), &Error));
        QVERIFY(Error.contains(QStringLiteral("none")));
    }

    void listRefused_data() {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Error");
        QTest::newRow("empty") << ""
                               << "Строка 1";
        QTest::newRow("no header") << "COM1 1\n"
                                   << "Строка 1";
        QTest::newRow("other version") << "orvik-line 2\nCOM1 1\n"
                                       << "Строка 1";
        // Ports are accepted from 1 to 10 and addresses from 1 to 247; each row steps one past a
        // bound.
        QTest::newRow("port 0") << "orvik-line 1\nCOM0 1\n"
                                << "Строка 2";
        QTest::newRow("port 11") << "orvik-line 1\nCOM1 1\nCOM11 1\n"
                                 << "Строка 3";
        QTest::newRow("address 0") << "orvik-line 1\nCOM1 0\n"
                                   << "Строка 2";
        QTest::newRow("address 248") << "orvik-line 1\nCOM1 248\n"
                                     << "Строка 2";
        // Numbers are read strictly: a leading zero, a trailing blank or an empty line each
        // refuses the file.
        QTest::newRow("leading zero") << "orvik-line 1\nCOM1 05\n"
                                      << "Строка 2";
        QTest::newRow("blank around") << "orvik-line 1\nCOM1 5 \n"
                                      << "Строка 2";
        QTest::newRow("empty line") << "orvik-line 1\n\nCOM1 5\n"
                                    << "Строка 2";
        QTest::newRow("carriage return") << "orvik-line 1\r\nCOM1 5\r\n"
                                         << "Строка 1";
        // Only a repeated port and address pair counts as a duplicate. COM2 5 is accepted, and the
        // error names the later line, 4.
        QTest::newRow("twice") << "orvik-line 1\nCOM1 5\nCOM2 5\nCOM1 5\n"
                               << "Строка 4: прибор уже в списке";
    }
    void listRefused() {
        QFETCH(QString, Text);
        QFETCH(QString, Error);
        QString Cause;
        QVERIFY(!ParseLineList(Text, &Cause));
        // Only the start of the error is compared, so the line number must come first.
        QVERIFY2(Cause.startsWith(Error), qPrintable(Cause));
    }

    void listWithoutInstruments() {
        QString Error;
        const auto Entries = ParseLineList(QStringLiteral("orvik-line 1\n"), &Error);
        // A header with no entries parses to an empty list, not to a failure.
        QVERIFY(Entries && Entries->empty());
    }

    // A file of the bound is read and judged line by line; one byte more and it is refused
    // unread, naming the file and the bound.
    void listLargerThanBoundRefused_data() {
        QTest::addColumn<qint64>("Size");
        QTest::addColumn<QString>("Error");
        QTest::newRow("at the bound") << kLineListMaxBytes << "Строка 3";
        QTest::newRow("one byte more")
            << kLineListMaxBytes + 1
            << QStringLiteral("файл больше %1 байт").arg(kLineListMaxBytes);
    }
    void listLargerThanBoundRefused() {
        QFETCH(qint64, Size);
        QFETCH(QString, Error);
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("big.orvik-line"));
        QFile File(Path);
        QVERIFY(File.open(QIODevice::WriteOnly));
        const QByteArray Start = "orvik-line 1\nCOM1 1\n";
        QVERIFY(File.write(Start + QByteArray(Size - Start.size(), 'x')) == Size);
        File.close();
        QString Cause;
        QVERIFY(!LoadLineList(Path, &Cause));
        QVERIFY2(Cause.contains(Error), qPrintable(Cause));
        // Only the oversize refusal puts the path at the start of the error.
        QCOMPARE(Cause.startsWith(Path), Size > kLineListMaxBytes);
    }
};

QTEST_GUILESS_MAIN(TestLineRules)
#include "tst_linerules.moc"
