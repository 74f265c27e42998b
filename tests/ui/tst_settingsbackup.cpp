#include "LineModel.h"
#include "LineView.h"
#include "RecordsOnSimBus.h"

#include "SettingsBackup.h"
#include "SettingsRestore.h"
#include "SettingsTransfer.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

// Settings saved from one instrument and restored onto another through the window against the
// simulator: what differs is written after a confirmation, journalled and read back, on the
// instrument the dialog was opened for; another kind and a damaged file are refused before
// anything is written.
class TestSettingsBackup : public QObject {
    Q_OBJECT

private slots:
    void restoredOntoReplacement_data();
    void restoredOntoReplacement();
    void ruleBreakingWordNotWritten();
    void wordNotKeptByInstrument();
    void restoreKeepsItsInstrument();
    void saveWhileTheLinePolls();
    void otherKindRefused_data();
    void otherKindRefused();
    void damagedFileRefused_data();
    void damagedFileRefused();
};

namespace {

// Registers 7, 8 and 9 of kind 3: magnetic calibration gas and the thresholds.
constexpr int kMagnet = 7;
constexpr int kLimit1 = 8;
constexpr int kLimit2 = 9;

// Opens the restore dialog on the file Answer names, once the instrument has been read.
TSettingsRestore* OpenRestore(TRecordsOnSimBus& F) {
    F.Records->Settings->Restore();
    QTest::qWaitFor([&] { return F.Records->Settings->Dialog() != nullptr; }, 3000);
    return F.Records->Settings->Dialog();
}

// Confirms the restore and waits for its end.
bool RunRestore(TRecordsOnSimBus& F, TSettingsRestore* Dialog) {
    F.TWindowOnSimBus::Answer = 0;
    Dialog->BtWrite->click();
    return Dialog->Running() && QTest::qWaitFor([&] { return !Dialog->Running(); }, 5000);
}

QByteArray FileText(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

void WriteFile(const QString& Path, const QByteArray& Text) {
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Text);
}

} // namespace

void TestSettingsBackup::restoredOntoReplacement_data() {
    QTest::addColumn<int>("limit1"); // the replacement's thresholds
    QTest::addColumn<int>("limit2");
    QTest::addColumn<QList<int>>("order"); // registers written, in order

    // Saved: 10,00 and 20,00. Threshold 1 may not go above threshold 2 as it stands.
    QTest::newRow("both higher") << 3000 << 4000 << QList<int>{kLimit1, kLimit2};
    QTest::newRow("both lower") << 100 << 500 << QList<int>{kLimit2, kLimit1};
    QTest::newRow("one differs") << 1000 << 4500 << QList<int>{kLimit2};
}

void TestSettingsBackup::restoredOntoReplacement() {
    QFETCH(int, limit1);
    QFETCH(int, limit2);
    QFETCH(QList<int>, order);

    TRecordsOnSimBus F(3);
    F.Answer = F.Data.filePath(QStringLiteral("unit.orvik"));
    F.Records->Settings->Save();
    QTRY_VERIFY(QFile::exists(F.Answer));
    QCOMPARE(F.Boxes, QStringList{QStringLiteral("Настройки прибора 26300001 сохранены в файл ") +
                                  F.Answer});
    const std::optional<TSettingsBackup> Saved = ParseSettingsFile(FileText(F.Answer), nullptr);
    QVERIFY(Saved);
    QCOMPARE(Saved->Kind, 3);
    QCOMPARE(Saved->Serial, QStringLiteral("26300001"));
    QCOMPARE(Saved->Words,
             (std::map<quint8, quint16>{{kMagnet, 2500}, {kLimit1, 1000}, {kLimit2, 2000}}));
    QVERIFY(F.Writes().empty());

    // The replacement: the same kind, with other thresholds.
    F.Device().SetRegister(kLimit1, quint16(limit1));
    F.Device().SetRegister(kLimit2, quint16(limit2));
    TSettingsRestore* Dialog = OpenRestore(F);
    QVERIFY(Dialog);
    QCOMPARE(Dialog->Table->rowCount(), 3);
    QCOMPARE(Dialog->Table->item(1, 0)->text(), QStringLiteral("Порог №1, %об"));
    QCOMPARE(Dialog->Table->item(1, 1)->text(), QStringLiteral("10,00"));
    QCOMPARE(Dialog->Table->item(1, 2)->text(), QLocale().toString(limit1 / 100.0, 'f', 2));

    F.TWindowOnSimBus::Answer = 1;
    Dialog->BtWrite->click();
    QVERIFY(F.WaitIdle());
    QVERIFY(F.Writes().empty());
    QCOMPARE(F.Questions.size(), size_t(1));
    QVERIFY(
        F.Questions.front().Text.contains(QStringLiteral("Порог №2, %об: %1 → 20,00")
                                              .arg(QLocale().toString(limit2 / 100.0, 'f', 2))));
    QVERIFY(!F.Questions.front().Text.contains(QStringLiteral("Газ магн.")));

    const size_t ReadsBefore = F.Reads().size();
    QVERIFY(RunRestore(F, Dialog));
    std::vector<TSeenWrite> Expected;
    for (int Register : order)
        Expected.push_back({1, Register, Register == kLimit1 ? 1000 : 2000});
    QCOMPARE(F.Writes(), Expected);
    // Each write is read back before the next is judged.
    QCOMPARE(F.Reads().size(), ReadsBefore + size_t(order.size()));
    QCOMPARE(F.Device().Register(kLimit1), 1000);
    QCOMPARE(F.Device().Register(kLimit2), 2000);
    QCOMPARE(Dialog->Table->item(0, 3)->text(), QStringLiteral("совпадает"));
    for (int Row : {1, 2})
        QCOMPARE(Dialog->Table->item(Row, 3)->text(), order.contains(kMagnet + Row)
                                                          ? QStringLiteral("записано")
                                                          : QStringLiteral("совпадает"));
    QCOMPARE(Dialog->Result->text(), QStringLiteral("Настройки восстановлены."));
    QVERIFY(!Dialog->BtWrite->isEnabled());

    const QList<QStringList> Journal = F.Journal();
    QCOMPARE(Journal.size(), 1 + order.size());
    for (int i = 0; i < order.size(); ++i) {
        const QStringList& Record = Journal[1 + i];
        QVERIFY2(Record.contains(order[i] == kLimit1 ? QStringLiteral("Порог №1, %об")
                                                     : QStringLiteral("Порог №2, %об")),
                 qPrintable(Record.join(u'|')));
        QVERIFY(Record.contains(QStringLiteral("26300001")));
        QCOMPARE(Record[11], QStringLiteral("Ok"));
        // The restore's own read-back of each write is the record's.
        QCOMPARE(Record[12], Record[9]);
        QCOMPARE(Record[13], QStringLiteral("совпадает"));
    }
}

// A file edited by hand reaches the instrument only through the dialog's own rules: threshold 2
// above the measuring range is not written, and the dialog says so.
void TestSettingsBackup::ruleBreakingWordNotWritten() {
    TRecordsOnSimBus F(3);
    F.Answer = F.Data.filePath(QStringLiteral("edited.orvik"));
    WriteFile(F.Answer, "format=1\nkind=3\nserial=26300001\nsaved=2026-12-17T10:00:00+03:00\n"
                        "reg7=2500\nreg8=1000\nreg9=65535\n");
    F.Device().SetRegister(kLimit1, 3000);
    F.Device().SetRegister(kLimit2, 4000);
    TSettingsRestore* Dialog = OpenRestore(F);
    QVERIFY(Dialog);
    QVERIFY(RunRestore(F, Dialog));

    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, kLimit1, 1000}}));
    QCOMPARE(F.Device().Register(kLimit2), 4000);
    QCOMPARE(Dialog->Table->item(1, 3)->text(), QStringLiteral("записано"));
    QCOMPARE(Dialog->Table->item(2, 3)->text(),
             QStringLiteral("не записано: вне допустимых значений"));
    QCOMPARE(Dialog->Result->text(), QStringLiteral("Не восстановлено настроек: 1."));
}

// The instrument answers the write of threshold 1 but keeps another word: the read-back shows
// it, and the row says the instrument did not take it.
void TestSettingsBackup::wordNotKeptByInstrument() {
    TRecordsOnSimBus F(3);
    F.Answer = F.Data.filePath(QStringLiteral("unit.orvik"));
    WriteFile(F.Answer, "format=1\nkind=3\nserial=26300001\nsaved=2026-12-17T10:00:00+03:00\n"
                        "reg7=2500\nreg8=1000\nreg9=2000\n");
    F.Device().SetRegister(kLimit1, 1500);
    QObject::connect(&F.Bus, &SimBus::ReplySent, &F.Bus, [&] {
        if (F.Device().Register(kLimit1) == 1000)
            F.Device().SetRegister(kLimit1, 1200);
    });
    TSettingsRestore* Dialog = OpenRestore(F);
    QVERIFY(Dialog);
    QVERIFY(RunRestore(F, Dialog));

    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, kLimit1, 1000}}));
    QCOMPARE(Dialog->Table->item(1, 2)->text(), QStringLiteral("12,00"));
    QCOMPARE(Dialog->Table->item(1, 3)->text(), QStringLiteral("не принято прибором"));
    QCOMPARE(Dialog->Table->item(2, 3)->text(), QStringLiteral("совпадает"));
    QCOMPARE(Dialog->Result->text(), QStringLiteral("Не восстановлено настроек: 1."));
    QVERIFY(Dialog->BtWrite->isEnabled());
}

// The window turns to another kind and address once the dialog is open: the restore still
// goes to the instrument the dialog names, and only to it.
void TestSettingsBackup::restoreKeepsItsInstrument() {
    TRecordsOnSimBus F(3);
    F.AddDevice(2, 3);
    F.Answer = F.Data.filePath(QStringLiteral("unit.orvik"));
    WriteFile(F.Answer, "format=1\nkind=3\nserial=26300001\nsaved=2026-12-17T10:00:00+03:00\n"
                        "reg7=2500\nreg8=1000\nreg9=3000\n");
    TSettingsRestore* Dialog = OpenRestore(F);
    QVERIFY(Dialog);
    F.Form->CBAddr->setEditText(QStringLiteral("2"));
    F.Form->CBDev->setCurrentIndex(5);
    F.Form->CBDevChange(F.Form->CBDev);
    QVERIFY(RunRestore(F, Dialog));

    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, kLimit2, 3000}}));
    QCOMPARE(F.Bus.Device(2)->Register(kLimit2), 2000);
    QCOMPARE(Dialog->Result->text(), QStringLiteral("Настройки восстановлены."));
    QVERIFY(F.Questions.front().Text.contains(QStringLiteral("Адрес: 1\nПрибор: ОРВИК-X-X1 MB4")));
}

// The line view polls the window's port the whole time: the save's read takes its turn on the
// bus, and the file is written.
void TestSettingsBackup::saveWhileTheLinePolls() {
    TRecordsOnSimBus F(3);
    TLineView* Line = F.Records->Line;
    QVERIFY(Line->AddInstrument(1, QStringLiteral("1")));
    Line->show();
    QTRY_VERIFY(Line->Model->Rows()[0].Last.has_value());
    F.Answer = F.Data.filePath(QStringLiteral("polled.orvik"));
    F.Records->Settings->Save();
    QTRY_VERIFY(QFile::exists(F.Answer));
    const std::optional<TSettingsBackup> Saved = ParseSettingsFile(FileText(F.Answer), nullptr);
    QVERIFY(Saved);
    QCOMPARE(Saved->Serial, QStringLiteral("26300001"));
    // Only the box that says where the file went.
    QCOMPARE(F.Boxes.size(), 1);
    const QDateTime Polled = Line->Model->Rows()[0].Last->At;
    QTRY_VERIFY(Line->Model->Rows()[0].Last->At > Polled);
}

void TestSettingsBackup::otherKindRefused_data() {
    QTest::addColumn<int>("selected");  // the kind selected when restoring
    QTest::addColumn<QString>("named"); // the instrument's kind as the refusal names it

    // The file holds kind 5's settings; the instrument on the line is kind 3.
    QTest::newRow("kind selected is the file's") << 5 << "ОРВИК-X-X1 MB4";
    QTest::newRow("kind selected is the instrument's") << 3 << "ОРВИК-X-X1 MB4";
}

void TestSettingsBackup::otherKindRefused() {
    QFETCH(int, selected);
    QFETCH(QString, named);

    TRecordsOnSimBus F(3);
    F.Answer = F.Data.filePath(QStringLiteral("x22.orvik"));
    TRegImage Image;
    Image.StoreReply(6, QByteArray::fromHex("0100020003E8"));
    WriteFile(F.Answer, SettingsFileText(BackupOf(5, QStringLiteral("26500001"),
                                                  QDateTime::currentDateTime(), Image)));
    F.Form->CBDev->setCurrentIndex(selected);
    F.Form->CBDevChange(F.Form->CBDev);
    F.Records->Settings->Restore();
    QTRY_COMPARE(F.Boxes.size(), 1);

    QVERIFY(!F.Records->Settings->Dialog());
    QVERIFY2(F.Boxes.front().contains(QStringLiteral("ОРВИК-X-22")) &&
                 F.Boxes.front().contains(QStringLiteral("— ") + named) &&
                 F.Boxes.front().contains(QStringLiteral("того же типа")),
             qPrintable(F.Boxes.front()));
    QVERIFY(F.Writes().empty());
}

void TestSettingsBackup::damagedFileRefused_data() {
    QTest::addColumn<QByteArray>("text");

    const QByteArray Head = "format=1\nkind=3\nserial=26300001\nsaved=2026-12-17T10:00:00+03:00\n";
    const QByteArray Words = "reg7=2500\nreg8=1000\nreg9=2000\n";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not ours") << QByteArray("[General]\nport=COM1\n");
    QTest::newRow("binary") << QByteArray("format=1\n\xff\xfe\x00\x01", 12) + Words;
    QTest::newRow("other format") << QByteArray(Head).replace("format=1", "format=2") + Words;
    QTest::newRow("unknown kind") << QByteArray(Head).replace("kind=3", "kind=9") + Words;
    QTest::newRow("serial not a number") << QByteArray(Head).replace("26300001", "abc") + Words;
    QTest::newRow("no date") << QByteArray(Head).replace("2026-12-17T10:00:00+03:00", "") + Words;
    QTest::newRow("register missing") << Head + QByteArray("reg7=2500\nreg8=1000\n");
    QTest::newRow("register of no setting") << Head + Words + "reg2=48059\n";
    QTest::newRow("word too large") << Head + QByteArray(Words).replace("2000", "70000");
    QTest::newRow("negative word") << Head + QByteArray(Words).replace("1000", "-1000");
    QTest::newRow("key twice") << Head + Words + "reg9=2000\n";
    QTest::newRow("stray line") << Head + Words + "Порог 1 = 10\n";
    QTest::newRow("huge") << Head + Words + "# " + QByteArray(kSettingsFileMaxSize, 'x') + "\n";
}

// Refused as it is read: nothing reaches the line, not even a read, and no dialog opens.
void TestSettingsBackup::damagedFileRefused() {
    QFETCH(QByteArray, text);

    TRecordsOnSimBus F(3);
    F.Answer = F.Data.filePath(QStringLiteral("damaged.orvik"));
    WriteFile(F.Answer, text);
    F.Records->Settings->Restore();

    QVERIFY(!F.Records->Settings->Dialog());
    QCOMPARE(F.Boxes.size(), 1);
    QVERIFY(F.Boxes.front().startsWith(QStringLiteral("Файл не принят")));
    QVERIFY(F.BoxDetails.front().startsWith(F.Answer + QStringLiteral(": ")));
    QVERIFY(F.Requests.empty());
}

QTEST_MAIN(TestSettingsBackup)
#include "tst_settingsbackup.moc"
