#include "RecordsOnSimBus.h"

#include "GasTrend.h"
#include "JournalRecord.h"
#include "MenuBar.h"
#include "ReadingsLog.h"
#include "ReadingsRow.h"
#include "ScanProgress.h"
#include "StringGrid.h"
#include "TrafficModel.h"
#include "TrafficMonitor.h"
#include "ValueFormat.h"
#include "WrittenValue.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

constexpr int kSerial1 = 26300001; // kind 3 at address 1 in the simulator

// Carries out one write command of the window as the operator would.
void RunCommand(TWindowOnSimBus& F, const QString& Command) {
    const auto Dialog = [&](QAbstractButton* Button, const char* Value) {
        Button->click();
        F.Dlg->MEdit->setText(QString::fromUtf8(Value));
        F.Dlg->OKBtn->click();
    };
    TMForm& W = *F.Form;
    if (Command == "limit1")
        Dialog(W.SBtWrLimit1, "12,34");
    else if (Command == "limit2")
        Dialog(W.SBtWrLimit2, "15,00");
    else if (Command == "magnet")
        Dialog(W.SBtWrMagnet, "30,00");
    else if (Command == "current")
        Dialog(W.SBtWrCurrent, "4,00");
    else if (Command == "calibration")
        Dialog(W.BtCalb, "1,00");
    else if (Command == "zero")
        W.BtZero->click();
    else if (Command == "reset")
        W.BtInit->click();
    else if (Command == "fix" || Command == "release")
        W.BoxFix->click();
    else if (Command == "4mA")
        W.Box4Enter(W.Box4);
    else if (Command == "20mA")
        W.Box20Enter(W.Box20);
    else if (Command == "service")
        W.SBtGo->click();
}

void Fail(TWindowOnSimBus& F, const QString& Failure) {
    if (Failure == "silence")
        F.Bus.SetFault(1, {SimFault::Silence, 0});
    else if (Failure == "exception")
        F.Bus.SetFault(1, {SimFault::Exception, 2});
    else if (Failure == "crc")
        F.Bus.SetFault(1, {SimFault::BadCrc, 0});
    else if (Failure == "ack")
        F.Bus.SetFault(1, {SimFault::AckThenSilence, 0});
    else if (Failure == "ack reply")
        F.Bus.SetFault(1, {SimFault::AckThenReply, 200});
    else if (Failure == "port")
        SetPortPath(1, QStringLiteral("/nonexistent/tty"));
}

std::array<QString, kRowCount> ValueColumn(const TMForm& Form) {
    std::array<QString, kRowCount> Values;
    for (int Row = 0; Row < kRowCount; ++Row)
        Values[Row] = Form.Grid->Cells(1, Row);
    return Values;
}

bool IsRecentLocalTime(const QString& Text, const QDateTime& Since) {
    const QDateTime When = QDateTime::fromString(Text, Qt::ISODate);
    return When.isValid() && When >= Since.addSecs(-1) &&
           When <= QDateTime::currentDateTime().addSecs(1);
}

QByteArray Frame(int Number) {
    return QByteArray::number(Number).rightJustified(6, '0');
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void journalRecordsEveryWrite_data();
    void journalRecordsEveryWrite();
    void journalOnlyAppends();
    void journalFailureLeavesCommandsWorking();
    void readingsLogMatchesTable();
    void readingsLogCancelledOrUnwritable();
    void trendTakesOnePointPerRead();
    void trendKeepsOneDay();
    void trendDrawingStaysBounded();
    void monitorRowsMatchLine();
    void ringKeepsLastFrames();
    void monitorSavesCopiesAndPauses();
    void menuBarAboveUnchangedLayout();
    void scanProgressWhileScanning();
};

void TestRecords::journalRecordsEveryWrite_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fixed"); // the output is fixed before the command
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // empty: the hex of the word on the line
    QTest::addColumn<QString>("outcome");

    struct TCommand {
        const char* Command;
        bool Fixed;
        int Reg;
        const char* Name;
        const char* Written;
    };
    const TCommand Commands[] = {
        {"limit1", false, 8, "Порог №1, %об", "12,34"},
        {"limit2", false, 9, "Порог №2, %об", "15,00"},
        {"magnet", false, 7, "Газ магн. град-ки, %об", "30,00"},
        {"current", true, 10, "Ток, мА", "4,00"},
        {"calibration", false, 2, "Градуировка", "1,00"},
        {"zero", false, 2, "Уст. 0", "BBBB"},
        {"reset", false, 2, "Сброс", "FFFF"},
        {"fix", false, 1, "Фиксировать", ""},
        {"release", true, 1, "Фиксировать (снять)", ""},
        {"4mA", true, 2, "4мА", "0,00"},
        {"20mA", true, 2, "20мА", "50,00"},
        {"service", false, 99, "Переключить", "9E2B"},
    };
    for (const TCommand& C : Commands) {
        const QString Ok = C.Reg == 99 ? "Переключен на служебный протокол" : "Ok";
        for (const auto& [Failure, Outcome] :
             {std::pair<QString, QString>{"", Ok}, {"silence", "Нет связи"}})
            QTest::addRow("%s %s", C.Command, Failure.isEmpty() ? "confirmed" : "failed")
                << C.Command << C.Fixed << Failure << C.Reg << C.Name << C.Written << Outcome;
    }
    QTest::newRow("zero refused") << "zero" << false << "exception" << 2 << "Уст. 0"
                                  << "BBBB"
                                  << "Ошибка 02 (неверное значение)";
    QTest::newRow("zero bad crc") << "zero" << false << "crc" << 2 << "Уст. 0"
                                  << "BBBB"
                                  << "Ошибка 09 (CRC)";
    QTest::newRow("fix acknowledged only") << "fix" << false << "ack" << 1 << "Фиксировать"
                                           << ""
                                           << "Ошибка 05; Нет связи";
    QTest::newRow("fix acknowledged, then confirmed")
        << "fix" << false << "ack reply" << 1 << "Фиксировать"
        << ""
        << "Ошибка 05; Ok";
    QTest::newRow("zero without port") << "zero" << false << "port" << 2 << "Уст. 0"
                                       << "BBBB"
                                       << "Не могу открыть порт!";
}

// One record per command, with the instrument's serial number from the read before, the
// value as the table would show it and the table's text before the write.
void TestRecords::journalRecordsEveryWrite() {
    QFETCH(QString, command);
    QFETCH(bool, fixed);
    QFETCH(QString, failure);
    QFETCH(int, reg);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, outcome);

    TRecordsOnSimBus F(3);
    QVERIFY(F.Opened);
    if (fixed)
        F.Device().SetRegister(1, F.Device().Register(1) | SimDevice::kOutputFixed);
    QVERIFY(F.Read());
    QCOMPARE(F.Form->BoxFix->isChecked(), fixed);
    const int Row = RowOfRegister(3, quint16(reg));
    const QString Before = Row < 0 ? QString() : F.Form->Grid->Cells(1, Row);
    Fail(F, failure);
    const QDateTime Start = QDateTime::currentDateTime();

    RunCommand(F, command);
    if (failure != "port")
        QVERIFY(F.WaitWrites(1));
    QVERIFY(F.WaitOutcome());

    QCOMPARE(F.Writes().size(), size_t(failure == "port" ? 0 : 1));
    const int Word = failure == "port" ? 0xBBBB : F.Writes().back().Value;
    if (written.isEmpty())
        written = Hex(quint16(Word));
    const QList<QStringList> Rows = F.Journal();
    QCOMPARE(Rows.size(), 2);
    QCOMPARE(Rows[0], JournalHeader());
    QVERIFY2(IsRecentLocalTime(Rows[1][0], Start), qPrintable(Rows[1][0]));
    QCOMPARE(Rows[1].mid(1), (QStringList{"COM1", PortPath(1), "1", "ОРВИК-X-X1 MB4",
                                          QString::number(kSerial1), name, QString::number(reg),
                                          "0x" + Hex(quint16(Word)), written, Before, outcome}));
}

// Records go to the end of the file; what is there stays byte for byte.
void TestRecords::journalOnlyAppends() {
    QByteArray Earlier;
    {
        TRecordsOnSimBus F(3);
        QDir().mkpath(QFileInfo(F.JournalPath()).path());
        QFile Old(F.JournalPath());
        QVERIFY(Old.open(QIODevice::WriteOnly));
        Old.write("\xEF\xBB\xBF"
                  "earlier;records\r\n");
        Old.close();
        QVERIFY(F.Read());
        // Address 7 has not answered yet: its serial number is not known.
        F.Bus.AddDevice(7, 3);
        F.Form->CBAddr->setEditText(QStringLiteral("7"));
        F.Form->SBtGo->click();
        QVERIFY(F.WaitWrites(1));
        QFile File(F.JournalPath());
        QVERIFY(File.open(QIODevice::ReadOnly));
        Earlier = File.readAll();
        QVERIFY(Earlier.startsWith("\xEF\xBB\xBF"
                                   "earlier;records\r\n"));
        F.Form->CBAddr->setEditText(QStringLiteral("1"));
        QVERIFY(F.Read());
        F.Form->BtInit->click();
        QVERIFY(F.WaitWrites(2));
        QFile Again(F.JournalPath());
        QVERIFY(Again.open(QIODevice::ReadOnly));
        const QByteArray Now = Again.readAll();
        QVERIFY(Now.startsWith(Earlier));
        const QList<QStringList> Rows = F.Journal();
        QCOMPARE(Rows.size(), 3);
        QCOMPARE(Rows[1][3], QStringLiteral("7"));
        QCOMPARE(Rows[1][5], QString());
        QCOMPARE(Rows[2][6], QStringLiteral("Сброс"));
        QCOMPARE(Rows[2][5], QString::number(kSerial1));
    }
}

void TestRecords::journalFailureLeavesCommandsWorking() {
    TRecordsOnSimBus F(3);
    QVERIFY(F.Read());
    // A file where the journal's folder should be.
    QFile Blocker(F.Data.filePath(QStringLiteral("orvik-util")));
    QVERIFY(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    QLabel* Failure = F.Records->Journal->FailureLabel();
    QVERIFY(Failure->isHidden());

    F.Form->BtZero->click();
    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(F.Device().Register(2), quint16(0));
    QVERIFY(!Failure->isHidden());
    QVERIFY(!Failure->toolTip().isEmpty());

    QVERIFY(Blocker.remove());
    F.Form->BtInit->click();
    QVERIFY(F.WaitWrites(2));
    QVERIFY(Failure->isHidden());
    QCOMPARE(F.Journal().size(), 2);
}

// Each read adds the value column as shown; a change of kind starts a new header.
void TestRecords::readingsLogMatchesTable() {
    TRecordsOnSimBus F(3);
    QTemporaryDir Dir;
    F.Answer = Dir.filePath(QStringLiteral("log.csv"));
    QFile Stale(F.Answer);
    QVERIFY(Stale.open(QIODevice::WriteOnly));
    Stale.write("replaced");
    Stale.close();
    TMenuBar* Menu = F.Records->Menu;
    Menu->ActLog->trigger();
    QVERIFY(Menu->ActLog->isChecked());

    QList<std::array<QString, kRowCount>> Shown;
    const QDateTime Start = QDateTime::currentDateTime();
    for (quint16 Limit : {1000, 1111, 1234}) {
        F.Device().SetRegister(8, Limit);
        QVERIFY(F.Read());
        Shown << ValueColumn(*F.Form);
    }
    F.Form->CBDev->setCurrentIndex(1);
    F.Form->CBDevChange(F.Form->CBDev);
    QVERIFY(F.Read());
    Shown << ValueColumn(*F.Form);
    Menu->ActLog->trigger();
    QVERIFY(!F.Records->Log->IsOn());
    QVERIFY(F.Read());

    const TCsvFile Csv = ReadCsv(F.Answer, CsvSeparator());
    QVERIFY(Csv.HasBom);
    QCOMPARE(Csv.Rows.size(), 6);
    QCOMPARE(Csv.Rows[0], ReadingsHeader(3));
    QCOMPARE(Csv.Rows[4], ReadingsHeader(1));
    const QList<int> DataRows{1, 2, 3, 5};
    for (int i = 0; i < DataRows.size(); ++i) {
        const QStringList& Row = Csv.Rows[DataRows[i]];
        const int Kind = i < 3 ? 3 : 1;
        QVERIFY2(IsRecentLocalTime(Row[0], Start), qPrintable(Row[0]));
        QCOMPARE(Row.mid(1), ReadingsFields(Start, 1, Kind, Shown[i]).mid(1));
    }
    QCOMPARE(Csv.Rows[3][3 + 5], QStringLiteral("12,34"));
}

void TestRecords::readingsLogCancelledOrUnwritable() {
    TRecordsOnSimBus F(3);
    TMenuBar* Menu = F.Records->Menu;
    Menu->ActLog->trigger(); // the file dialog cancelled
    QVERIFY(!Menu->ActLog->isChecked());
    QVERIFY(!F.Records->Log->IsOn());
    QVERIFY(F.Boxes.isEmpty());

    F.Answer = F.Data.filePath(QStringLiteral("no/such/folder/log.csv"));
    Menu->ActLog->trigger();
    QVERIFY(!Menu->ActLog->isChecked());
    QVERIFY(!F.Records->Log->IsOn());
    QCOMPARE(F.Boxes.size(), 1);
    QVERIFY(F.Read());
}

// Every accepted read is a point of its address's line; a gas word shown in hex breaks it.
void TestRecords::trendTakesOnePointPerRead() {
    TRecordsOnSimBus F(3);
    TGasTrend* Trend = F.Records->Trend;
    for (int i = 0; i < 3; ++i)
        QVERIFY(F.Read());
    QCOMPARE(Trend->PointCount(1), 3);
    QCOMPARE(Trend->SegmentCount(1), 1);
    QVERIFY2(Trend->LineName(1).contains(QString::number(kSerial1)),
             qPrintable(Trend->LineName(1)));

    F.Device().SetRegister(2, 9999);
    QVERIFY(F.Read());
    QCOMPARE(F.Form->Grid->Cells(1, 1), QStringLiteral("270F"));
    QCOMPARE(Trend->PointCount(1), 3);
    F.Device().SetRegister(2, 120);
    QVERIFY(F.Read());
    QCOMPARE(Trend->PointCount(1), 4);
    QCOMPARE(Trend->SegmentCount(1), 2);

    F.Bus.AddDevice(7, 3);
    F.Form->CBAddr->setEditText(QStringLiteral("7"));
    QVERIFY(F.Read());
    QCOMPARE(Trend->PointCount(7), 1);
    QCOMPARE(Trend->PointCount(1), 4);
    QVERIFY(Trend->LineName(7).contains(QStringLiteral("26300007")));

    F.Bus.SetFault(7, {SimFault::Silence, 0});
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(F.WaitIdle());
    QCOMPARE(Trend->PointCount(7), 1);

    QTemporaryDir Dir;
    const QString Png = Dir.filePath(QStringLiteral("trend.png"));
    QVERIFY(Trend->SavePng(Png));
    QVERIFY(QImage(Png).width() > 0);
}

void TestRecords::trendKeepsOneDay() {
    TGasTrend Trend(nullptr);
    const QDateTime Now = QDateTime::currentDateTime();
    Trend.AddReading(1, QStringLiteral("1"), Now.addSecs(-25 * 3600), 1.0);
    Trend.AddReading(1, QStringLiteral("1"), Now.addSecs(-23 * 3600), std::nullopt);
    Trend.AddReading(1, QStringLiteral("1"), Now.addSecs(-23 * 3600), 2.0);
    QCOMPARE(Trend.PointCount(1), 2);
    QCOMPARE(Trend.SegmentCount(1), 2);
    Trend.AddReading(1, QStringLiteral("1"), Now, 3.0);
    QCOMPARE(Trend.PointCount(1), 2);
    // The piece that emptied keeps the line's name.
    QCOMPARE(Trend.LineName(1), QStringLiteral("№1: 1"));
}

// A gap between readings is drawn. A day of readings that flicker to a hex mark, with
// outages of 5 minutes every 10, keeps one day and draws it with a bounded number of series.
void TestRecords::trendDrawingStaysBounded() {
    TGasTrend Trend(nullptr);
    Trend.show();
    QTemporaryDir Dir;
    const QString Png = Dir.filePath(QStringLiteral("trend.png"));
    const QDateTime Start = QDateTime::currentDateTime().addSecs(-26 * 3600);
    const auto Reading = [](int i) {
        return i % 2 || (i / 150) % 2 ? std::nullopt : std::optional<double>(1.0);
    };
    for (int i = 0; i < 3; ++i)
        Trend.AddReading(1, QStringLiteral("1"), Start.addSecs(2 * i), Reading(i));
    QVERIFY(Trend.SavePng(Png));
    QCOMPARE(Trend.SeriesCount(), 2);

    // 26 hours of 2-second polls, the last one read.
    const int Polls = 26 * 1800 + 1;
    int Kept = 0;
    for (int i = 3; i < Polls; ++i) {
        Trend.AddReading(1, QStringLiteral("1"), Start.addSecs(2 * i), Reading(i));
        Kept += Reading(i) && i >= Polls - 1 - 24 * 1800 ? 1 : 0;
    }
    QCOMPARE(Trend.PointCount(1), Kept);
    QVERIFY(Trend.SavePng(Png));
    QVERIFY2(Trend.SeriesCount() <= TGasTrend::kPiecesShown,
             qPrintable(QString::number(Trend.SeriesCount())));
}

// What the monitor shows is what the simulator took off the line and put on it, frame for
// frame and byte for byte, with each exchange's outcome.
void TestRecords::monitorRowsMatchLine() {
    TRecordsOnSimBus F(3);
    QByteArray Replies;
    QObject::connect(&F.Bus, &SimBus::ReplySent, &F.Bus,
                     [&](const QByteArray& Bytes) { Replies += Bytes; });
    QStringList Requests;
    QObject::connect(&F.Bus, &SimBus::RequestReceived, &F.Bus, [&](const QByteArray& Frame) {
        Requests << QString::fromLatin1(Frame.toHex(' ').toUpper());
    });
    // Each exchange's outcome as the status bar says it.
    QStringList Outcomes;
    const auto Exchange = [&](const std::function<void()>& Start) {
        const int Sent = F.Form->FTxCount;
        Start();
        QVERIFY(F.Form->FTxCount == Sent + 1 && F.WaitOutcome());
        Outcomes << F.Panel(3).section(QStringLiteral(": "), 1);
    };
    const auto Read = [&] { F.Form->SBtReadClick(F.Form->SBtRead); };
    Exchange(Read);
    F.Bus.SetFault(1, {SimFault::Garbage, 3});
    Exchange(Read);
    F.Bus.SetFault(1, {});
    Exchange([&] { F.Form->BtZero->click(); });
    F.Bus.SetFault(1, {SimFault::Silence, 0});
    Exchange(Read);
    QCOMPARE(Outcomes.first(), QStringLiteral("Ok"));
    QCOMPARE(Outcomes.last(), QStringLiteral("Нет связи"));

    const TTrafficModel* Model = F.Records->Monitor->Model();
    QStringList Sent, SentOutcomes;
    QByteArray Received;
    for (int Row = 0; Row < Model->rowCount(); ++Row) {
        const QStringList Texts = Model->RowTexts(Row);
        if (Texts[1] == QStringLiteral("→")) {
            Sent << Texts[4];
            SentOutcomes << Texts[5];
            QCOMPARE(Texts[2], QStringLiteral("1"));
        } else {
            Received += QByteArray::fromHex(Texts[4].toLatin1());
        }
    }
    QCOMPARE(Sent, Requests);
    QCOMPARE(SentOutcomes, Outcomes);
    QCOMPARE(Received.toHex(' '), Replies.toHex(' '));
    QVERIFY(QTime::fromString(Model->RowTexts(0)[0], QStringLiteral("HH:mm:ss.zzz")).isValid());
}

void TestRecords::ringKeepsLastFrames() {
    TTrafficModel Model;
    const int Extra = 7;
    for (int i = 0; i < TTrafficModel::kCapacity + Extra; ++i)
        Model.AddSent(Frame(i));
    QCOMPARE(Model.rowCount(), TTrafficModel::kCapacity);
    QCOMPARE(Model.RowTexts(0)[4], QString::fromLatin1(Frame(Extra).toHex(' ').toUpper()));
    QCOMPARE(Model.RowTexts(TTrafficModel::kCapacity - 1)[4],
             QString::fromLatin1(Frame(TTrafficModel::kCapacity + Extra - 1).toHex(' ').toUpper()));
    Model.AddReceived(QByteArray("\x01\x03", 2), true);
    Model.AddReceived(QByteArray("\x09", 1), false);
    Model.SetOutcome(7);
    const int Last = Model.rowCount() - 1;
    QCOMPARE(Model.RowTexts(Last - 2)[5], QStringLiteral("Нет связи"));
    QCOMPARE(Model.RowTexts(Last - 1)[5], QStringLiteral("Нет связи"));
    QCOMPARE(Model.RowTexts(Last)[5], QStringLiteral("чужой кадр"));
    QCOMPARE(Model.RowTexts(Last - 3)[5], QString());
    Model.Clear();
    QCOMPARE(Model.rowCount(), 0);
    Model.SetOutcome(0);
    QCOMPARE(Model.rowCount(), 0);
}

void TestRecords::monitorSavesCopiesAndPauses() {
    TTrafficMonitor Monitor(nullptr);
    Monitor.AddSent(QByteArray::fromHex("0103000100")); // odd bytes are the line's business
    Monitor.AddReceived(QByteArray::fromHex("0103020008"), true);
    Monitor.SetOutcome(0);
    TTrafficModel* Model = Monitor.Model();
    QCOMPARE(Model->RowTexts(0).mid(1), (QStringList{"→", "1", "3", "01 03 00 01 00", "Ok"}));
    QCOMPARE(Model->RowTexts(1).mid(1), (QStringList{"←", "1", "3", "01 03 02 00 08", "Ok"}));

    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("traffic.csv"));
    QString Error;
    QVERIFY2(Monitor.SaveTo(Path, &Error), qPrintable(Error));
    QCOMPARE(ReadCsv(Path, CsvSeparator()).Rows,
             (QList<QStringList>{TTrafficModel::Header(), Model->RowTexts(0), Model->RowTexts(1)}));

    Monitor.View()->selectRow(1);
    Monitor.CopySelected();
    QCOMPARE(QGuiApplication::clipboard()->text(), Model->RowTexts(1).join(QLatin1Char('\t')));

    Monitor.SetPaused(true);
    Monitor.AddSent(QByteArray::fromHex("0106"));
    QCOMPARE(Model->rowCount(), 2);
    Monitor.SetPaused(false);
    Monitor.AddSent(QByteArray::fromHex("0106"));
    QCOMPARE(Model->rowCount(), 3);
}

// The menu sits above the controls, which keep their sizes and their places among themselves.
void TestRecords::menuBarAboveUnchangedLayout() {
    TMForm Plain;
    Plain.layout()->activate();
    TRecordsOnSimBus F(3);
    F.Form->CBDev->setCurrentIndex(3);
    F.Form->CBDevChange(F.Form->CBDev);
    F.Form->layout()->activate();
    TMenuBar* Menu = F.Records->Menu;
    QCOMPARE(F.Form->layout()->menuBar(), Menu);
    const int MenuHeight = Menu->sizeHint().height();
    for (const char* Name : {"GBPort", "GBDev", "Grid", "SBtRead", "BtZero", "GBCur", "StBar"}) {
        const auto* Mine = F.Form->findChild<QWidget*>(QLatin1String(Name));
        const auto* Theirs = Plain.findChild<QWidget*>(QLatin1String(Name));
        QCOMPARE(Mine->size(), Theirs->size());
        QCOMPARE(Mine->pos(), Theirs->pos() + QPoint(0, MenuHeight));
    }
    QStringList Titles;
    for (QAction* Action : Menu->actions())
        Titles << Action->text();
    QCOMPARE(Titles, (QStringList{"Файл", "Вид", "Справка"}));
    QCOMPARE(Menu->ActTraffic->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    QCOMPARE(Menu->ActTrend->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));

    Menu->ActTraffic->trigger();
    QVERIFY(F.Records->Monitor->isVisible());
    Menu->ActTrend->trigger();
    QVERIFY(F.Records->Trend->isVisible());
    Menu->ActAbout->trigger();
    QCOMPARE(F.Boxes.size(), 1);
    QVERIFY(F.Boxes[0].contains(QString::fromLatin1(qVersion())));
    QVERIFY(F.Boxes[0].contains(QStringLiteral("ORVIK-X-XX Util v2.1")));
}

void TestRecords::scanProgressWhileScanning() {
    TRecordsOnSimBus F(3);
    F.Form->layout()->activate();
    const QSize Size = F.Form->size();
    TScanProgress* Progress = F.Records->Progress;
    QVERIFY(Progress->isHidden());

    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(!Progress->isHidden());
    QVERIFY2(Progress->text().startsWith(QStringLiteral("1 из 247, найдено 0")),
             qPrintable(Progress->text()));
    QTRY_VERIFY_WITH_TIMEOUT(Progress->text().startsWith(QStringLiteral("1 из 247, найдено 1")),
                             2000);
    QTRY_COMPARE_WITH_TIMEOUT(Progress->value(), 2, 2000);
    QCOMPARE(Progress->text(), QStringLiteral("2 из 247, найдено 1, ещё 4:05"));
    F.Form->layout()->activate();
    QCOMPARE(F.Form->size(), Size);
    QCOMPARE(F.Panel(3), QStringLiteral("№2"));

    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(!F.Form->FScanning);
    QVERIFY(Progress->isHidden());
}

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
