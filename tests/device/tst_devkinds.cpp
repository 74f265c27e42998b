/*
 * Checks the per-kind device tables: for kinds 0 to 5, the item name, the read window, the
 * register each write button targets, and which controls are enabled. It then checks the row
 * labels. Two cross-checks run over every kind below kDevKindCount: value texts appear only in
 * labelled rows, and each enabled write target lies inside the kind's read window.
 */
#include "DevKinds.h"
#include "RowLabels.h"
#include "ValueTexts.h"

#include <QTest>

class TestDevKinds : public QObject {
    Q_OBJECT

private slots:
    void kindTable_data();
    void kindTable();
    void labels_data();
    void labels();
    void writtenRowsAreLabelled();
    void enabledTargetsAreRead();
};

void TestDevKinds::kindTable_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("count");
    // Targets of BtCalb, SBtWrLimit1, SBtWrLimit2, SBtWrMagnet, SBtWrCurrent.
    QTest::addColumn<QList<int>>("tags");
    // Enabled SBtWrLimit1, SBtWrLimit2, SBtWrMagnet, SBtWrCurrent, GBCur.
    QTest::addColumn<QList<bool>>("enabled");

    // Every kind reads from register 1 and the count sets where the window ends, so kind 0 covers
    // 1 to 6. Its targets 8, 9, 7 and 10 lie outside that window, which passes only because kind 0
    // enables none of those controls.
    QTest::newRow("0") << 0 << "ОРВИК-X-X1 MB1" << 6 << QList<int>{2, 8, 9, 7, 10}
                       << QList<bool>{false, false, false, false, false};
    QTest::newRow("1") << 1 << "ОРВИК-X-X1 MB2" << 9 << QList<int>{2, 8, 9, 7, 10}
                       << QList<bool>{true, true, true, false, false};
    QTest::newRow("2") << 2 << "ОРВИК-X-X1 MB3" << 12 << QList<int>{2, 8, 9, 7, 10}
                       << QList<bool>{true, true, true, true, true};
    QTest::newRow("3") << 3 << "ОРВИК-X-X1 MB4" << 13 << QList<int>{2, 8, 9, 7, 10}
                       << QList<bool>{true, true, true, true, true};
    QTest::newRow("4") << 4 << "ОРВИК-X-20" << 7 << QList<int>{5, 6, 7, 7, 10}
                       << QList<bool>{true, false, false, false, false};
    QTest::newRow("5") << 5 << "ОРВИК-X-22" << 11 << QList<int>{5, 6, 7, 7, 10}
                       << QList<bool>{true, true, false, false, false};
}

void TestDevKinds::kindTable() {
    QFETCH(int, kind);
    QFETCH(QString, item);
    QFETCH(int, count);
    QFETCH(QList<int>, tags);
    QFETCH(QList<bool>, enabled);

    const TDevKind& k = DevKind(kind);
    QCOMPARE(k.Item.toString(), item);
    QCOMPARE(k.FReadStart, quint8(1));
    QCOMPARE(k.FReadCount, quint8(count));
    const TWriteTargets& t = k.Tags;
    QCOMPARE((QList<int>{t.BtCalb, t.SBtWrLimit1, t.SBtWrLimit2, t.SBtWrMagnet, t.SBtWrCurrent}),
             tags);
    const TKindControls& e = k.Enabled;
    QCOMPARE((QList<bool>{e.SBtWrLimit1, e.SBtWrLimit2, e.SBtWrMagnet, e.SBtWrCurrent, e.GBCur}),
             enabled);
}

void TestDevKinds::labels_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("labels");

    // All kinds share the four head labels; kinds 0 to 3 take 5, 8, 10 and then all 11 labels of
    // mb and pad with empty strings, so each expected list has 11 rows.
    const QStringList head{"Сер. номер", "Газ, %об.", "t, С", "Статус"};
    const QStringList mb = head + QStringList{"Диапазон, %об", "Порог №1, %об",
                                              "Порог №2, %об", "Газ магн. град-ки, %об",
                                              "Ток, мА",       "Время работы, с",
                                              "Версия ПО"};
    QTest::newRow("0") << 0 << mb.mid(0, 5) + QStringList(6, "");
    QTest::newRow("1") << 1 << mb.mid(0, 8) + QStringList(3, "");
    QTest::newRow("2") << 2 << mb.mid(0, 10) + QStringList{""};
    QTest::newRow("3") << 3 << mb;
    QTest::newRow("4") << 4
                       << head + QStringList{"Версия ПО", "Порог №1, %об"} + QStringList(5, "");
    QTest::newRow("5") << 5 << head + QStringList{"Интервал опросов, с",
                                                  "Порог №1, %об",
                                                  "Порог №2, %об",
                                                  "Дата",
                                                  "Время",
                                                  "",
                                                  ""};
}

void TestDevKinds::labels() {
    QFETCH(int, kind);
    QFETCH(QStringList, labels);

    QStringList actual;
    // Labels are QStringView, so each is copied into a QString before being compared with the
    // expected list.
    for (QStringView label : RowLabels[kind])
        actual << label.toString();
    QCOMPARE(actual, labels);
    // The temperature unit is the Cyrillic letter Es, not a Latin C.
    QCOMPARE(RowLabels[kind][2].back(), QChar(0x0421));
}

// Each kind shows a value in exactly the rows that carry a label.
void TestDevKinds::writtenRowsAreLabelled() {
    for (int kind = 0; kind < kDevKindCount; ++kind) {
        // A default TRegImage is enough here, because only whether a row has a value is checked,
        // not its text.
        const TValueTexts texts = ValueTexts(kind, TRegImage());
        for (int row = 0; row < kRowCount; ++row)
            QVERIFY2(texts[row].has_value() == !RowLabels[kind][row].isEmpty(),
                     qPrintable(QString("kind %1 row %2").arg(kind).arg(row)));
    }
}

// A button the kind enables writes a register that the kind's read brings back.
void TestDevKinds::enabledTargetsAreRead() {
    for (int kind = 0; kind < kDevKindCount; ++kind) {
        const TDevKind& k = DevKind(kind);
        const auto inWindow = [&](int reg) {
            // The window is half-open: with start 1 and count 6, registers 1 to 6 pass and 7 does
            // not.
            return reg >= k.FReadStart && reg < k.FReadStart + k.FReadCount;
        };
        // BtCalb is checked for every kind; the other four targets are checked only when the kind
        // enables their control.
        QVERIFY(inWindow(k.Tags.BtCalb));
        QVERIFY(!k.Enabled.SBtWrLimit1 || inWindow(k.Tags.SBtWrLimit1));
        QVERIFY(!k.Enabled.SBtWrLimit2 || inWindow(k.Tags.SBtWrLimit2));
        QVERIFY(!k.Enabled.SBtWrMagnet || inWindow(k.Tags.SBtWrMagnet));
        QVERIFY(!k.Enabled.SBtWrCurrent || inWindow(k.Tags.SBtWrCurrent));
    }
}

QTEST_APPLESS_MAIN(TestDevKinds)
#include "tst_devkinds.moc"
