#include "CalibrationCertificate.h"
#include "CalibrationHistory.h"
#include "CalibrationMenu.h"
#include "CalibrationTable.h"
#include "CalibrationWindow.h"
#include "CommandRegisters.h"
#include "PrintPrompt.h"
#include "RecordChain.h"
#include "RecordsOnSimBus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QSysInfo>
#include <QTableWidget>

using TPhase = TCalibrationProcedure::TPhase;

namespace {

constexpr int kStatus = 1;
constexpr int kGas = 2;
constexpr int kCurrent = 10; // the output current in hundredths of mA
constexpr int kRange = 5000; // the instrument's measuring range: 50,00 %об
constexpr int kX22 = 5;
constexpr quint16 kFixed = kOutputFixedBit;

// Kind 3 at address 1 on a line whose time runs 40 times faster: a T90 of 30 s takes 0,75 s.
// The window stands ready for a bump test with 25,00 %об, a stable window of 1 s.
class TCalibrationBench : public TRecordsOnSimBus {
public:
    TCalibrationBench() : TRecordsOnSimBus(3) {
        Bus.SetTimeScale(40);
        Bus.SetLive(true);
        Window = new TCalibrationWindow(Form.get(), DatabasePath(), Folder.path());
        Window->PollMs = 50;
        Window->Engineer->setText(QStringLiteral("Иванов И. И."));
        Window->Site->setText(QStringLiteral("Котельная 2"));
        Window->Tag->setText(QStringLiteral("QE-101"));
        Window->Gas->setValue(25);
        Window->Cylinder->setText(QStringLiteral("Б-4711"));
        Window->Accuracy->setText(QStringLiteral("±2 %"));
        Window->Window->setValue(1);
        Window->Limit->setValue(20);
    }

    // A window of the next procedure, beside the first, as the menu opens it; the figures are
    // those the settings kept.
    void NewWindow() {
        Window = new TCalibrationWindow(Form.get(), DatabasePath(), Folder.path());
        Window->PollMs = 50;
        Window->Gas->setValue(25);
    }

    // The instrument's response is off by Gain until calibrated.
    void Miscalibrate(double Gain) {
        Device().SetT90(0);
        Device().ApplyGas(1000);
        Device().Advance(1);
        Device().Write(kGas, quint16(qRound(1000 * Gain + SimDevice::kFactoryGasLevel)));
        Device().ApplyGas(0);
        Device().Advance(1);
        Device().SetT90(SimDevice::kDefaultT90);
    }

    bool Start() { return Read() && StartUnread(); }

    // The window has not read the instrument yet, or has.
    bool StartUnread() {
        Window->Next->click();
        return Window->Procedure() && WaitPhase(TPhase::WaitGas);
    }

    // A bump test that passes, through the loop check, with the window's figures.
    bool BumpTest(double At4 = 4) {
        if (!Start())
            return false;
        Device().ApplyGas(2500);
        Window->Next->click();
        return CheckLoop(At4, 20) && End();
    }

    bool WaitPhase(TPhase Phase, int Ms = 15000) {
        return QTest::qWaitFor([&] { return Window->Procedure()->Phase() == Phase; }, Ms);
    }

    // Waits for the procedure's end, taking the gas away once its clear-down asks for that.
    bool End(int Ms = 15000) {
        return QTest::qWaitFor(
            [&] {
                if (Window->Procedure()->Phase() == TPhase::ClearDown)
                    Device().ApplyGas(0);
                return Window->Procedure()->Phase() == TPhase::Done;
            },
            Ms);
    }

    // A calibration that passes, zero and span with 25,00 %об, through the loop check.
    bool Calibrate() {
        Window->Mode->setCurrentIndex(1);
        if (!Start())
            return false;
        Window->Next->click(); // zero gas is on
        if (!WaitPhase(TPhase::Confirm))
            return false;
        Window->ControllerInhibited->setChecked(true);
        Window->Next->click();
        if (!WaitPhase(TPhase::WaitGas))
            return false;
        Device().ApplyGas(2500);
        Window->Next->click();
        if (!WaitPhase(TPhase::Confirm))
            return false;
        Window->Next->click();
        return CheckLoop(4, 20) && End();
    }

    // The loop check: the output driven to 4, then 20 mA, and what the meter shows entered.
    bool CheckLoop(double At4, double At20) {
        const std::pair<TCalibrationProcedure::TStep, double> Steps[] = {
            {TCalibrationProcedure::TStep::Loop4, At4},
            {TCalibrationProcedure::TStep::Loop20, At20}};
        for (const auto& [Step, Shown] : Steps) {
            if (!WaitPhase(TPhase::LoopShown) || Window->Procedure()->Step() != Step)
                return false;
            Device().Advance(1);
            const quint16 Driven = Step == TCalibrationProcedure::TStep::Loop4 ? 400 : 2000;
            if (Device().Register(kCurrent) != Driven || Window->Meter->value() != 0)
                return false;
            Window->Meter->setValue(Shown);
            Window->Next->click();
        }
        return true;
    }

    QList<TCalibrationRecord> Register() {
        TRecordsDb Db(DatabasePath());
        QString Error;
        return TCalibrationTable(Db)
            .Select(QString(), &Error)
            .value_or(QList<TCalibrationRecord>());
    }

    std::vector<TSeenWrite> ExpectedWrites(std::initializer_list<std::pair<int, int>> Words) {
        std::vector<TSeenWrite> W;
        for (const auto& [Register, Value] : Words)
            W.push_back({1, Register, Value});
        return W;
    }

    // A calibration with 25,00 %об through the loop check, the output fixed at first: the
    // output freed around each command and put back as found (Status) at the end.
    std::vector<TSeenWrite> CalibrationWrites(quint16 Status) {
        return ExpectedWrites({{kStatus, Status | kFixed},
                               {kStatus, Status},
                               {kGas, kZeroCode},
                               {kStatus, Status | kFixed},
                               {kStatus, Status},
                               {kGas, 2500},
                               {kStatus, Status | kFixed},
                               {kCurrentSetRegister, 0},
                               {kCurrentSetRegister, kRange},
                               {kStatus, Status}});
    }

    // Frame, just taken off the line, writes Value to Register.
    bool IsWrite(const QByteArray& Frame, int Register, int Value) const {
        return Frame.size() == 8 && !Requests.empty() && Requests.back().Function == 6 &&
               Requests.back().Register == Register && Requests.back().Word == Value;
    }

    QString PdfText(const QString& Path) {
        QProcess Pdf;
        Pdf.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path, "-"});
        Pdf.waitForFinished(10000);
        return QString::fromUtf8(Pdf.readAllStandardOutput());
    }

    QTemporaryDir Folder;
    TCalibrationWindow* Window; // the main window owns it
};

double Figure(const QString& Text) {
    return QLocale().toDouble(Text);
}

// An instrument's answer of exception 5: it carries the request out, its final answer to come.
bool IsAcknowledge(const QByteArray& Bytes) {
    return Bytes.size() >= 3 && (quint8(Bytes[1]) & 0x80) && Bytes[2] == 5;
}

} // namespace

class TestCalibration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fullCalibration();
    void bumpTest_data();
    void bumpTest();
    void expiredCylinderRefused();
    void concentrationJudgedByTheInstrument_data();
    void concentrationJudgedByTheInstrument();
    void abortPutsTheOutputBack_data();
    void abortPutsTheOutputBack();
    void stabilityTimeOut();
    void historyMarksOverdue();
    void historySignsRecord();
    void figuresKeptAcrossProcedures();
    void printsTheCertificate();
    void backReturnsToPreparation();
    void serialFromTheInstruments_data();
    void serialFromTheInstruments();
    void certificateFolderWithoutFileManager();
    void spanTakenOnlyOnTheGas_data();
    void spanTakenOnlyOnTheGas();
    void acknowledgedStepsGoOn_data();
    void acknowledgedStepsGoOn();
    void otherKindRefused_data();
    void otherKindRefused();
    void procedureKeepsItsInstrument_data();
    void procedureKeepsItsInstrument();
    void certificatesNeverShared();
    void closingAsksAndAborts_data();
    void closingAsksAndAborts();
    void zeroWriteEnds_data();
    void zeroWriteEnds();
    void enterNeverAborts();
    void abortKeepsTheEarlierPass();
    void firstPageNamesTheInstrument();

private:
    QTemporaryDir FConfig;
};

// The settings of this run only, and every test from the procedure's defaults.
void TestCalibration::initTestCase() {
    qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
}

void TestCalibration::init() {
    QSettings().remove(QStringLiteral("calibration"));
}

void TestCalibration::fullCalibration() {
    TCalibrationBench B;
    B.Miscalibrate(0.92); // reads 23,00 on the gas: within 10 % of it, so the span is taken
    B.Window->Mode->setCurrentIndex(1);
    QVERIFY(B.Start());
    QCOMPARE(B.Window->Procedure()->Step(), TCalibrationProcedure::TStep::Zero);
    B.Window->Next->click(); // zero gas is on
    QVERIFY(B.WaitPhase(TPhase::Confirm));
    QVERIFY2(B.Window->Prompt->text().contains("«Уст. 0»") &&
                 B.Window->Prompt->text().contains("26300001") &&
                 B.Window->Prompt->text().contains("три записи подряд"),
             qPrintable(B.Window->Prompt->text()));
    // The output is freed for the command on this kind: not without the controller's inhibit.
    QVERIFY(!B.Window->ControllerInhibited->isHidden());
    QVERIFY(!B.Window->Next->isEnabled());
    B.Window->Procedure()->Next();
    QCOMPARE(B.Window->Procedure()->Phase(), TPhase::Confirm);
    B.Window->ControllerInhibited->setChecked(true);
    QVERIFY(B.Window->Next->isEnabled());
    B.Window->Next->click();
    QVERIFY(B.WaitPhase(TPhase::WaitGas));
    QCOMPARE(B.Window->Procedure()->Step(), TCalibrationProcedure::TStep::Span);
    B.Device().ApplyGas(2500);
    B.Window->Next->click();
    QVERIFY(B.WaitPhase(TPhase::Confirm));
    B.Window->Next->click();
    QVERIFY(B.CheckLoop(4.02, 19.95));
    QVERIFY(B.End());

    const quint16 Status = B.Device().Register(kStatus) & ~kFixed;
    QCOMPARE(B.Writes(), B.CalibrationWrites(Status));
    QVERIFY(!B.Device().OutputFixed());
    QCOMPARE(B.Journal().size(), 1 + 10);

    const QList<TCalibrationRecord> Register = B.Register();
    QCOMPARE(Register.size(), 1);
    const TCalibrationRecord& R = Register[0];
    QCOMPARE(R.Verdict, QStringLiteral("Годен"));
    QCOMPARE(R.Mode, QStringLiteral("Градуировка"));
    QCOMPARE(R.Serial, QStringLiteral("26300001"));
    QVERIFY2(qAbs(Figure(R.ZeroFound) - 0.08) < 0.05, qPrintable(R.ZeroFound));
    QVERIFY2(qAbs(Figure(R.ZeroLeft)) < 0.05, qPrintable(R.ZeroLeft));
    QVERIFY2(qAbs(Figure(R.SpanFound) - 23) < 0.6, qPrintable(R.SpanFound));
    QVERIFY2(qAbs(Figure(R.SpanLeft) - 25) < 0.1, qPrintable(R.SpanLeft));
    QVERIFY2(Figure(R.T90) > 0, qPrintable(R.T90));
    QCOMPARE(R.Due, QDate::currentDate().addDays(180).toString(Qt::ISODate));
    QCOMPARE(R.Loop4, QStringLiteral("4,02"));
    QCOMPARE(R.Loop20, QStringLiteral("19,95"));
    QVERIFY2(R.Inhibited.startsWith("да") && R.Inhibited.contains("контроллере"),
             qPrintable(R.Inhibited));
    // The result page gives the figures besides the verdict.
    const QString Result = B.Window->Result->text();
    for (const QString& Shown :
         {R.ZeroFound, R.ZeroLeft, R.SpanFound, R.SpanLeft, QStringLiteral("после"),
          QStringLiteral("19,95"), QStringLiteral(" %)")})
        QVERIFY2(Result.contains(Shown), qPrintable(Shown + "\n" + Result));

    QCOMPARE(R.Certificate, B.Window->CertificatePath());
    QVERIFY2(
        QFileInfo(R.Certificate)
            .fileName()
            .startsWith(
                QStringLiteral("26300001_%1_").arg(QDate::currentDate().toString(Qt::ISODate))),
        qPrintable(R.Certificate));
    const QString Pdf = B.PdfText(R.Certificate);
    for (const QString& Shown :
         {QStringLiteral("Протокол проверки"), R.Serial, R.Kind, QStringLiteral("Иванов И. И."),
          QStringLiteral("Б-4711"), R.SpanLeft,
          QDate::fromString(R.Due, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy")),
          QStringLiteral("Годен"), QStringLiteral("подпись")})
        QVERIFY2(Pdf.contains(Shown), qPrintable(Shown + "\n" + Pdf));
    // The record names its author; its certificate quotes its link in the chain of records.
    QCOMPARE(R.Host, QSysInfo::machineHostName());
    QVERIFY(!R.SystemUser.isEmpty());
    TRecordsDb Db(B.DatabasePath());
    QString Error;
    QVERIFY2(Db.Open(&Error), qPrintable(Error));
    QSqlQuery Link = Db.Query();
    QVERIFY(Link.exec("SELECT seq, hash FROM chain WHERE kind = 'calibration'"));
    QVERIFY(Link.next());
    QVERIFY2(Pdf.contains(QStringLiteral("Запись № %1 в цепочке").arg(Link.value(0).toLongLong())),
             qPrintable(Pdf));
    QVERIFY2(Pdf.contains(QStringLiteral("SHA-256: ") + Link.value(1).toString()), qPrintable(Pdf));
}

// The instrument reads what is applied; the engineer's cylinder says 25,00; the loop check
// allows 0,1 mA. A reading steady outside the tolerance is watched until the limit, 5 s here.
void TestCalibration::bumpTest_data() {
    QTest::addColumn<int>("applied");
    QTest::addColumn<double>("at4");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("reason");
    QTest::newRow("within 10 %") << 2400 << 3.9 << "Годен"
                                 << "";
    QTest::newRow("outside 10 %") << 2000 << 4.0 << "Не годен"
                                  << "нужна градуировка";
    QTest::newRow("output off by more than 0,1 mA") << 2500 << 4.11 << "Не годен"
                                                    << "токовый выход 4 мА вне допуска";
}

void TestCalibration::bumpTest() {
    QFETCH(int, applied);
    QFETCH(double, at4);
    QFETCH(QString, verdict);
    QFETCH(QString, reason);
    TCalibrationBench B;
    B.Window->Limit->setValue(5);
    B.Device().Write(kGas, kZeroCode);
    QVERIFY(B.Start());
    B.Device().ApplyGas(quint16(applied));
    B.Window->Next->click();
    // A reading outside the tolerance gives the verdict: no loop check is asked for.
    const bool GasPassed = IsBumpPassed(applied, 2500, 10);
    if (GasPassed)
        QVERIFY(B.CheckLoop(at4, 20));
    QVERIFY(B.End());
    const quint16 Status = B.Device().Register(kStatus) & ~kFixed;
    QCOMPARE(B.Writes(), GasPassed
                             ? B.ExpectedWrites({{kStatus, Status | kFixed},
                                                 {kCurrentSetRegister, 0},
                                                 {kCurrentSetRegister, 5000},
                                                 {kStatus, Status}})
                             : B.ExpectedWrites({{kStatus, Status | kFixed}, {kStatus, Status}}));
    const TCalibrationRecord R = B.Register().value(0);
    QCOMPARE(R.Verdict, verdict);
    QCOMPARE(R.Mode, QStringLiteral("Проверка"));
    QVERIFY2(qAbs(Figure(R.SpanFound) - applied / 100.0) < 0.6, qPrintable(R.SpanFound));
    QCOMPARE(R.Due.isEmpty(), verdict != "Годен");
    QVERIFY2(reason.isEmpty() ? R.Reason.isEmpty() : R.Reason.contains(reason),
             qPrintable(R.Reason));
    QVERIFY(B.PdfText(R.Certificate).contains(verdict));
}

void TestCalibration::expiredCylinderRefused() {
    TCalibrationBench B;
    QVERIFY(B.Read());
    B.Window->Expiry->setDate(QDate::currentDate().addDays(-1));
    B.Window->Next->click();
    QVERIFY(!B.Window->Procedure());
    QVERIFY2(B.Boxes.join("").contains("Срок годности баллона истёк"),
             qPrintable(B.Boxes.join("")));
    QVERIFY(B.WaitIdle());
    QVERIFY(B.Writes().empty());
    QVERIFY(B.Register().isEmpty());
}

void TestCalibration::concentrationJudgedByTheInstrument_data() {
    QTest::addColumn<int>("range"); // the instrument's measuring range, hundredths of %об
    QTest::addColumn<bool>("refused");
    QTest::newRow("within its range") << 5000 << false;
    QTest::newRow("beyond its range") << 2000 << true;
}

// An instrument the window has not read yet is read first and the calibration gas judged
// against its own range: never refused for want of a reading, never sent beyond it.
void TestCalibration::concentrationJudgedByTheInstrument() {
    QFETCH(int, range);
    QFETCH(bool, refused);
    TCalibrationBench B;
    B.Device().SetRegister(kRangeRegister, quint16(range));
    B.Window->Mode->setCurrentIndex(1);
    B.Window->Next->click();
    QVERIFY(B.Window->Procedure());
    if (!refused) {
        QVERIFY(B.WaitPhase(TPhase::WaitGas));
        QCOMPARE(B.Window->Procedure()->Step(), TCalibrationProcedure::TStep::Zero);
        B.Window->Abort->click();
        QVERIFY(B.End());
        return;
    }
    QTRY_VERIFY(!B.Window->Procedure());
    QVERIFY2(B.Boxes.join("").contains("Концентрация ПГС недопустима"),
             qPrintable(B.Boxes.join("")));
    QCOMPARE(B.Window->Pages->currentIndex(), 0);
    QVERIFY(B.WaitIdle());
    QVERIFY(B.Writes().empty());
    QVERIFY(B.Register().isEmpty());
}

// Прервать, and closing the window, which does the same.
void TestCalibration::abortPutsTheOutputBack_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("Прервать") << false;
    QTest::newRow("window closed") << true;
}

void TestCalibration::abortPutsTheOutputBack() {
    QFETCH(bool, close);
    TCalibrationBench B;
    QVERIFY(B.Start());
    QVERIFY(B.Device().OutputFixed());
    B.Device().ApplyGas(2500);
    B.Window->Next->click();
    QVERIFY(B.WaitPhase(TPhase::Watching));
    QTest::qWait(1000); // the gas reaches the sensor
    B.Window->show();
    QTest::keyClick(B.Window, Qt::Key_Escape);
    QCOMPARE(B.Window->Procedure()->Phase(), TPhase::Watching);
    QVERIFY(B.Window->isVisible());
    if (close) {
        B.Window->close();
    } else
        B.Window->Abort->click();
    // The gas is still on: the output stays fixed, and Прервать cannot end the wait.
    QVERIFY(B.WaitPhase(TPhase::ClearDown));
    QVERIFY(!B.Window->Abort->isEnabled());
    QTest::qWait(1500);
    QCOMPARE(B.Window->Procedure()->Phase(), TPhase::ClearDown);
    QVERIFY(B.Window->isVisible());
    QVERIFY(B.Device().OutputFixed());
    int GasAtRelease = -1;
    QObject::connect(&B.Bus, &SimBus::RequestReceived, &B.Bus, [&](const QByteArray& Frame) {
        if (B.IsWrite(Frame, kStatus, B.Device().Register(kStatus) & ~kFixed))
            GasAtRelease = B.Device().Register(kGas);
    });
    QVERIFY(B.End());
    QVERIFY(!B.Device().OutputFixed());
    QVERIFY2(GasAtRelease >= 0 && GasAtRelease < 1000, qPrintable(QString::number(GasAtRelease)));
    const quint16 Status = B.Device().Register(kStatus);
    QCOMPARE(B.Writes(), B.ExpectedWrites({{kStatus, Status | kFixed}, {kStatus, Status}}));
    const TCalibrationRecord R = B.Register().value(0);
    QCOMPARE(R.Verdict, QStringLiteral("Прервано"));
    QVERIFY2(R.Reason.contains("ПГС"), qPrintable(R.Reason));
    QCOMPARE(B.Journal().size(), 1 + 2);
}

void TestCalibration::stabilityTimeOut() {
    TCalibrationBench B;
    B.Window->Window->setValue(5);
    B.Window->Limit->setValue(1);
    QVERIFY(B.Start());
    B.Device().SetT90(3000);
    B.Device().ApplyGas(2500);
    B.Window->Next->click();
    QVERIFY(B.End());
    QVERIFY(!B.Device().OutputFixed());
    const TCalibrationRecord R = B.Register().value(0);
    QCOMPARE(R.Verdict, QStringLiteral("Не годен"));
    QVERIFY2(R.Reason.contains("не установилось за 1 с"), qPrintable(R.Reason));
    QVERIFY(R.SpanFound.isEmpty());
}

// "Проверить…" signs the selected record as a record of its own and writes its certificate
// again beside the first, "Проверил" filled with the name and date.
void TestCalibration::historySignsRecord() {
    TCalibrationBench B;
    TCalibrationRecord R;
    R.Serial = QStringLiteral("26300001");
    R.Time = QStringLiteral("2026-12-01T10:00:00+03:00");
    R.Certificate = B.Folder.filePath(QStringLiteral("26300001_2026-12-01_100000_1.pdf"));
    QString Error;
    {
        TRecordsDb Db(B.DatabasePath());
        QVERIFY2(TCalibrationTable(Db).Add(R, &Error), qPrintable(Error));
        QVERIFY2(WriteCertificate(R.Certificate, R, &Error, 1), qPrintable(Error));
    }
    TCalibrationHistory* History = B.Records->Calibration->History;
    B.Records->Calibration->ActHistory->trigger();
    History->Review(QStringLiteral("Сидоров С.С.")); // nothing selected: nothing signed
    History->Table->setCurrentCell(0, 0);
    History->Review(QStringLiteral("Сидоров С.С."));

    TRecordsDb Db(B.DatabasePath());
    const QList<TCalibrationRecord> Records = TCalibrationTable(Db).Select({}, &Error).value();
    QCOMPARE(Records.size(), 1);
    QCOMPARE(Records[0].Reviewer, QStringLiteral("Сидоров С.С."));
    const std::optional<RecordChain::TVerdict> Verdict = RecordChain::Verify(Db, &Error);
    QVERIFY2(Verdict && Verdict->Intact, qPrintable(Error));
    QCOMPARE(Verdict->Number, 3); // start, the record, its signature
    const QString Signed = B.Folder.filePath(QStringLiteral("26300001_2026-12-01_100000_1-2.pdf"));
    QVERIFY2(History->Status->text().contains(Signed), qPrintable(History->Status->text()));
    const QString Pdf = B.PdfText(Signed).simplified();
    QVERIFY2(Pdf.contains(QStringLiteral("Сидоров С.С. ") +
                          QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
             qPrintable(Pdf));
    QVERIFY(!B.PdfText(R.Certificate).contains(QStringLiteral("Сидоров")));
}

// Only an instrument's latest record counts: an old one past due is history.
void TestCalibration::historyMarksOverdue() {
    TCalibrationBench B;
    const QDate Today = QDate::currentDate();
    const auto Add = [&B](const QString& Serial, const QString& Time, const QDate& Due) {
        TCalibrationRecord R;
        R.Serial = Serial;
        R.Time = Time;
        R.Gas = QStringLiteral("2,20");
        R.Due = Due.toString(Qt::ISODate);
        TRecordsDb Db(B.DatabasePath());
        QString Error;
        QVERIFY2(TCalibrationTable(Db).Add(R, &Error), qPrintable(Error));
    };
    Add("26300001", "2025-01-01T10:00:00+03:00", Today.addDays(-10));
    Add("26300002", "2025-02-01T10:00:00+03:00", Today.addDays(-1));
    Add("26300001", "2025-03-01T10:00:00+03:00", Today.addDays(30));
    TCalibrationHistory* History = B.Records->Calibration->History;
    QCOMPARE(B.Records->Calibration->ActCalibrate->text(), QStringLiteral("Калибровка прибора…"));
    QCOMPARE(B.Records->Calibration->ActHistory->text(), QStringLiteral("Журнал калибровок…"));
    B.Records->Calibration->ActHistory->trigger();
    QVERIFY(History->isVisible());
    QCOMPARE(History->windowTitle(), QStringLiteral("Журнал калибровок"));
    QCOMPARE(History->Table->rowCount(), 3);
    // It opens with every column in sight, or as wide as the screen where they need more; the
    // gas applied is among them.
    QTRY_VERIFY(History->Table->horizontalScrollBar()->maximum() == 0 ||
                History->width() == History->screen()->availableGeometry().width());
    int Gas = 0;
    while (Gas < History->Table->columnCount() &&
           History->Table->horizontalHeaderItem(Gas)->text() != QStringLiteral("ПГС, %об"))
        ++Gas;
    QVERIFY(Gas < History->Table->columnCount());
    QCOMPARE(History->Table->item(0, Gas)->text(), QStringLiteral("2,20"));
    const int Due = History->Table->columnCount() - 1;
    QCOMPARE(History->Table->item(0, Due)->text(), Today.addDays(30).toString(Qt::ISODate));
    QVERIFY(History->Table->item(1, Due)->text().endsWith("просрочено"));
    QVERIFY(!History->Table->item(2, Due)->text().endsWith("просрочено"));
    QVERIFY2(History->Status->text().contains("к проверке: 1"),
             qPrintable(History->Status->text()));
    History->Serial->setText("26300001");
    QCOMPARE(History->Table->rowCount(), 2);

    B.Answer = B.Folder.filePath("calibrations.csv");
    History->Export();
    QCOMPARE(ReadCsv(B.Answer, CsvSeparator()).Rows.size(), 1 + 2);
}

// The figures a procedure was started with are those the next window offers, and its record
// prints them.
void TestCalibration::figuresKeptAcrossProcedures() {
    TCalibrationBench B;
    B.Window->Band->setValue(0.05);
    B.Window->Limit->setValue(30);
    B.Window->Tolerance->setValue(15);
    B.Window->Interval->setValue(90);
    B.Window->LoopTolerance->setValue(0.2);
    QVERIFY(B.Start());
    B.Window->Abort->click();
    QVERIFY(B.End());

    B.NewWindow();
    // The session's entries are offered for the next instrument too.
    QCOMPARE(B.Window->Engineer->text(), QStringLiteral("Иванов И. И."));
    QCOMPARE(B.Window->Site->text(), QStringLiteral("Котельная 2"));
    QCOMPARE(B.Window->Cylinder->text(), QStringLiteral("Б-4711"));
    QCOMPARE(B.Window->Accuracy->text(), QStringLiteral("±2 %"));
    QCOMPARE(B.Window->Expiry->date(), QDate::currentDate().addYears(1));
    QVERIFY(B.Window->Tag->text().isEmpty());
    QCOMPARE(B.Window->Band->value(), 0.05);
    QCOMPARE(B.Window->Window->value(), 1);
    QCOMPARE(B.Window->Limit->value(), 30);
    QCOMPARE(B.Window->Tolerance->value(), 15.0);
    QCOMPARE(B.Window->Interval->value(), 90);
    QCOMPARE(B.Window->LoopTolerance->value(), 0.2);
    QVERIFY(B.BumpTest(4.15)); // within 0,2 mA, not within the default 0,1
    const TCalibrationRecord R = B.Register().value(1);
    QCOMPARE(R.Verdict, QStringLiteral("Годен"));
    QCOMPARE(R.Band, QStringLiteral("0,05"));
    QCOMPARE(R.Window, QStringLiteral("1"));
    QCOMPARE(R.Limit, QStringLiteral("30"));
    QCOMPARE(R.Tolerance, QStringLiteral("15,0"));
    QCOMPARE(R.LoopTolerance, QStringLiteral("0,20"));
    QCOMPARE(R.Due, QDate::currentDate().addDays(90).toString(Qt::ISODate));
    const QString Pdf = B.PdfText(R.Certificate);
    QVERIFY2(Pdf.contains("15,0") && Pdf.contains("0,20"), qPrintable(Pdf));
}

// The printer gets the certificate's pages; a cancelled dialog prints nothing.
void TestCalibration::printsTheCertificate() {
    TCalibrationBench B;
    QVERIFY(B.BumpTest());
    const QString Printed = B.Folder.filePath(QStringLiteral("printed.pdf"));
    bool Go = false;
    QString DocName;
    PrintPrompt::Hook = [&](QPrinter& Printer) {
        DocName = Printer.docName();
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(Printed);
        return Go;
    };
    const auto Unhook = qScopeGuard([] { PrintPrompt::Hook = nullptr; });
    B.Window->Print->click();
    QCOMPARE(DocName, QFileInfo(B.Window->CertificatePath()).completeBaseName());
    QVERIFY(!QFileInfo::exists(Printed));
    Go = true;
    B.Window->Print->click();
    const auto Words = [&B](const QString& Path) {
        QStringList W = B.PdfText(Path).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        W.sort();
        return W;
    };
    const QStringList Certificate = Words(B.Window->CertificatePath());
    QVERIFY(Certificate.contains("Годен"));
    QCOMPARE(Words(Printed), Certificate);
}

// Before a command the preparation can still change, the output put back and nothing kept;
// once the zero is sent, Назад no longer leads there.
void TestCalibration::backReturnsToPreparation() {
    TCalibrationBench B;
    QVERIFY(B.Start());
    QVERIFY(B.Device().OutputFixed());
    QVERIFY(B.Window->Back->isEnabled());
    B.Window->Back->click();
    QTRY_VERIFY(!B.Window->Procedure());
    QCOMPARE(B.Window->Pages->currentIndex(), 0);
    QVERIFY(!B.Device().OutputFixed());
    QVERIFY(B.WaitIdle());
    const quint16 Status = B.Device().Register(kStatus);
    QCOMPARE(B.Writes(), B.ExpectedWrites({{kStatus, Status | kFixed}, {kStatus, Status}}));
    QVERIFY(B.Register().isEmpty());

    B.Miscalibrate(0.8);
    B.Window->Mode->setCurrentIndex(1);
    QVERIFY(B.StartUnread());
    B.Window->Next->click(); // zero gas is on
    QVERIFY(B.WaitPhase(TPhase::Confirm));
    QVERIFY(B.Window->Back->isEnabled());
    B.Window->ControllerInhibited->setChecked(true);
    B.Window->Next->click();
    QVERIFY(B.WaitPhase(TPhase::WaitGas));
    QCOMPARE(B.Window->Procedure()->Step(), TCalibrationProcedure::TStep::Span);
    QVERIFY(!B.Window->Back->isEnabled());
    B.Window->Abort->click();
    QVERIFY(B.End());
    QCOMPARE(B.Register().size(), 1);
}

void TestCalibration::serialFromTheInstruments_data() {
    QTest::addColumn<bool>("readBefore");
    QTest::newRow("known") << true;
    QTest::newRow("not read yet") << false;
}

// A serial number the window knows is not read again; an instrument not read yet is read
// first, so that its serial number and status word are its own.
void TestCalibration::serialFromTheInstruments() {
    QFETCH(bool, readBefore);
    TCalibrationBench B;
    if (readBefore)
        QVERIFY(B.Read());
    const std::size_t ReadsBefore = B.Reads().size();
    QVERIFY(B.StartUnread());
    QCOMPARE(B.Reads().size() > ReadsBefore, !readBefore);
    B.Window->Abort->click();
    QVERIFY(B.End());
    const quint16 Status = B.Device().Register(kStatus);
    QCOMPARE(B.Writes(), B.ExpectedWrites({{kStatus, Status | kFixed}, {kStatus, Status}}));
    QCOMPARE(B.Register().value(0).Serial, QStringLiteral("26300001"));
}

// Where nothing opens the certificates' folder, the operator is told where it is.
void TestCalibration::certificateFolderWithoutFileManager() {
    TCalibrationBench B;
    QTemporaryDir Bin; // no desktop opener in it
    const QByteArray Path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(Bin.path()));
    B.Window->OpenFolder->click();
    qputenv("PATH", Path);
    QTRY_COMPARE(B.Boxes.size(), 1);
    QVERIFY2(B.Boxes[0].endsWith(B.Folder.path()), qPrintable(B.Boxes[0]));
}

void TestCalibration::spanTakenOnlyOnTheGas_data() {
    QTest::addColumn<int>("mode"); // 0 bump test, 1 calibration
    QTest::addColumn<bool>("gas"); // applied after the reading has been steady at zero
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("reason");
    QTest::newRow("calibration, no gas") << 1 << false << "Не годен"
                                         << "градуировка не выполнена";
    QTest::newRow("calibration, gas late") << 1 << true << "Годен"
                                           << "";
    QTest::newRow("bump test, gas late") << 0 << true << "Годен"
                                         << "";
}

// A reading steady at zero is no span: the procedure watches on until the gas reaches the
// sensor, or fails at the limit without sending the span.
void TestCalibration::spanTakenOnlyOnTheGas() {
    QFETCH(int, mode);
    QFETCH(bool, gas);
    QFETCH(QString, verdict);
    QFETCH(QString, reason);
    TCalibrationBench B;
    B.Window->Mode->setCurrentIndex(mode);
    B.Window->Inhibit->setChecked(false);
    B.Window->Limit->setValue(gas ? 20 : 4);
    QVERIFY(B.Start());
    if (mode == 1) {
        B.Window->Next->click();
        QVERIFY(B.WaitPhase(TPhase::Confirm));
        B.Window->Next->click();
        QVERIFY(B.WaitPhase(TPhase::WaitGas));
    }
    B.Window->Next->click(); // the gas said to be on, but not yet on the sensor
    QTest::qWait(2500);      // steady at zero for longer than the window of 1 s
    QCOMPARE(B.Window->Procedure()->Phase(), TPhase::Watching);
    if (gas) {
        B.Device().ApplyGas(2500);
        if (mode == 1) {
            QVERIFY(B.WaitPhase(TPhase::Confirm));
            B.Window->Next->click();
        }
    }
    QVERIFY(B.End());
    const TCalibrationRecord R = B.Register().value(0);
    QCOMPARE(R.Verdict, verdict);
    QVERIFY2(reason.isEmpty() ? R.Reason.isEmpty() : R.Reason.contains(reason),
             qPrintable(R.Reason));
    QVERIFY2(qAbs(Figure(R.SpanFound) - (gas ? 25 : 0)) < 0.6, qPrintable(R.SpanFound));
    bool SpanSent = false;
    for (const TSeenWrite& W : B.Writes())
        SpanSent = SpanSent || (W.Register == kGas && W.Value == 2500);
    QCOMPARE(SpanSent, gas && mode == 1);
}

void TestCalibration::acknowledgedStepsGoOn_data() {
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("value"); // -1: the status word with the output fixed
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("undone"); // the instrument no longer shows the write when read
    QTest::addColumn<QString>("verdict");
    QTest::newRow("zero, no answer after")
        << kGas << int(kZeroCode) << int(SimFault::AckThenSilence) << false << "Годен";
    QTest::newRow("span, answered after")
        << kGas << 2500 << int(SimFault::AckThenReply) << false << "Годен";
    QTest::newRow("output fixed, no answer after")
        << kStatus << -1 << int(SimFault::AckThenSilence) << false << "Годен";
    QTest::newRow("20 mA driven, no answer after")
        << int(kCurrentSetRegister) << kRange << int(SimFault::AckThenSilence) << false << "Годен";
    QTest::newRow("output fixed, read back free")
        << kStatus << -1 << int(SimFault::AckThenSilence) << true << "Не годен";
}

// Exception 5 says the instrument carries the write out: the step waits for the final answer
// or, when none comes, for a read showing the word, and goes on; only a read that contradicts
// the write fails it.
void TestCalibration::acknowledgedStepsGoOn() {
    QFETCH(int, reg);
    QFETCH(int, value);
    QFETCH(int, fault);
    QFETCH(bool, undone);
    QFETCH(QString, verdict);
    TCalibrationBench B;
    B.Miscalibrate(0.92);
    const quint16 Status = B.Device().Register(kStatus) & ~kFixed;
    const int Word = value < 0 ? Status | kFixed : value;
    bool Armed = true;
    bool Acknowledged = false;
    QObject::connect(&B.Bus, &SimBus::RequestReceived, &B.Bus, [&](const QByteArray& Frame) {
        if (Armed && B.IsWrite(Frame, reg, Word)) {
            Armed = false;
            B.Bus.SetFault(1, {SimFault::TKind(fault), 200});
        }
    });
    QObject::connect(&B.Bus, &SimBus::ReplySent, &B.Bus, [&](const QByteArray& Bytes) {
        if (!IsAcknowledge(Bytes) || Acknowledged)
            return;
        Acknowledged = true;
        B.Bus.SetFault(1, {});
        if (undone)
            B.Device().SetRegister(kStatus, Status);
    });
    if (undone) {
        B.Window->Mode->setCurrentIndex(1);
        QVERIFY(B.Read());
        B.Window->Next->click();
        QVERIFY(B.Window->Procedure() && B.End());
    } else {
        QVERIFY(B.Calibrate());
    }
    QVERIFY(Acknowledged);
    QVERIFY(!B.Device().OutputFixed());
    const TCalibrationRecord R = B.Register().value(0);
    QCOMPARE(R.Verdict, verdict);
    if (undone) {
        QVERIFY2(R.Reason.contains("не подтвердил"), qPrintable(R.Reason));
        QCOMPARE(B.Writes(), B.ExpectedWrites({{kStatus, Status | kFixed}, {kStatus, Status}}));
        return;
    }
    QCOMPARE(B.Writes(), B.CalibrationWrites(Status));
    QVERIFY2(qAbs(Figure(R.SpanLeft) - 25) < 0.1, qPrintable(R.SpanLeft));
}

void TestCalibration::otherKindRefused_data() {
    QTest::addColumn<bool>("known"); // the window identified it before; else it asks first
    QTest::newRow("identified before") << true;
    QTest::newRow("asked at the start") << false;
}

// An X-22 at address 5 while MB2 is selected, whose read window the X-22 answers: nothing is
// written to it (its register 1 is part of its serial number).
void TestCalibration::otherKindRefused() {
    QFETCH(bool, known);
    TCalibrationBench B;
    B.Bus.AddDevice(5, kX22);
    if (known)
        B.Meet(5, kX22);
    B.Form->CBDev->setCurrentIndex(1);
    B.Form->CBDevChange(B.Form->CBDev);
    B.Form->CBAddr->setEditText(QStringLiteral("5"));
    B.Window->Next->click();
    QTRY_VERIFY(!B.Window->Procedure());
    QVERIFY2(B.Boxes.join("").contains("ничего не записано"), qPrintable(B.Boxes.join("")));
    QCOMPARE(B.Window->Pages->currentIndex(), 0);
    QVERIFY(B.WaitIdle());
    QVERIFY(B.Writes().empty());
    QVERIFY(B.Register().isEmpty());
}

void TestCalibration::procedureKeepsItsInstrument_data() {
    QTest::addColumn<int>("port"); // where the main window turns: COM port, address, kind
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("abort"); // Прервать while it stands there; else the test runs on
    QTest::newRow("to COM2, aborted") << 2 << 1 << 3 << true;
    QTest::newRow("to COM2, to the end") << 2 << 1 << 3 << false;
    QTest::newRow("to another kind, aborted") << 1 << 1 << 2 << true;
    QTest::newRow("to another address, to the end") << 1 << 2 << 3 << false;
}

// The main window turns elsewhere ("Оставить и перейти") while a bump test watches COM1's
// instrument: the procedure goes on reading it, and its writes, the output's put-back among
// them, reach that instrument alone, never COM2's of the same kind at the same address, whether
// it is aborted there or runs to its end.
void TestCalibration::procedureKeepsItsInstrument() {
    QFETCH(int, port);
    QFETCH(int, address);
    QFETCH(int, kind);
    QFETCH(bool, abort);
    TCalibrationBench B;
    SimBus Com2;
    QString Error;
    QVERIFY2(Com2.Open(Error), qPrintable(Error));
    Com2.AddDevice(1, 3);
    SetPortPath(2, Com2.SlavePath());
    int Com2Requests = 0;
    QObject::connect(&Com2, &SimBus::RequestReceived, &Com2, [&] { ++Com2Requests; });
    QVERIFY(B.Start());
    B.Window->Next->click(); // no gas yet: the reading is watched on
    QVERIFY(B.WaitPhase(TPhase::Watching));
    B.TWindowOnSimBus::Answer = 1; // "Оставить и перейти"
    B.Form->SelectInstrument(port, quint8(address), kind);
    QVERIFY(B.WaitIdle());
    const QString Turned = B.Form->PortDevice();
    const std::size_t Reads = B.Reads().size();
    QTRY_VERIFY(B.Reads().size() >= Reads + 3);
    QCOMPARE(B.Window->Procedure()->Phase(), TPhase::Watching);
    const quint16 Status = B.Device().Register(kStatus) & ~kFixed;
    if (abort) {
        B.Window->Abort->click();
        QVERIFY(B.End());
        QCOMPARE(B.Writes(), B.ExpectedWrites({{kStatus, Status | kFixed}, {kStatus, Status}}));
    } else {
        B.Device().ApplyGas(2500);
        QVERIFY(B.CheckLoop(4, 20) && B.End());
        QCOMPARE(B.Writes(), B.ExpectedWrites({{kStatus, Status | kFixed},
                                               {kCurrentSetRegister, 0},
                                               {kCurrentSetRegister, kRange},
                                               {kStatus, Status}}));
    }
    QVERIFY(!B.Device().OutputFixed());
    QCOMPARE(Com2Requests, 0);
    QCOMPARE(B.Form->PortDevice(), Turned);
    const TCalibrationRecord R = B.Register().value(0);
    QCOMPARE(R.Verdict, abort ? QStringLiteral("Прервано") : QStringLiteral("Годен"));
    QCOMPARE(R.PortPath, B.Bus.SlavePath());
    QCOMPARE(R.Address, QStringLiteral("1"));
}

// Each record has a certificate of its own, named by the second and the record's number; a
// file already of that name is kept.
void TestCalibration::certificatesNeverShared() {
    TCalibrationBench B;
    QVERIFY(B.Start());
    B.Window->Abort->click();
    QVERIFY(B.End());

    B.NewWindow();
    QVERIFY(B.Start());
    const QDateTime Started =
        QDateTime::fromString(B.Window->Procedure()->Record().Time, Qt::ISODate);
    const QString Taken = B.Folder.filePath(
        QStringLiteral("26300001_%1_2.pdf").arg(Started.toString("yyyy-MM-dd_HHmmss")));
    QFile Other(Taken);
    QVERIFY(Other.open(QIODevice::WriteOnly));
    Other.write("another file");
    Other.close();
    B.Device().ApplyGas(2500);
    B.Window->Next->click();
    QVERIFY(B.CheckLoop(4, 20) && B.End());

    const QList<TCalibrationRecord> Register = B.Register();
    QCOMPARE(Register.size(), 2);
    QVERIFY2(QFileInfo(Register[0].Certificate).fileName().endsWith("_1.pdf"),
             qPrintable(Register[0].Certificate));
    QCOMPARE(Register[1].Certificate,
             B.Folder.filePath(QFileInfo(Taken).completeBaseName() + "-2.pdf"));
    QVERIFY(B.PdfText(Register[0].Certificate).contains("Прервано"));
    QVERIFY(B.PdfText(Register[1].Certificate).contains("Годен"));
    QVERIFY(Other.open(QIODevice::ReadOnly));
    QCOMPARE(Other.readAll(), QByteArray("another file"));
}

void TestCalibration::closingAsksAndAborts_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("abort and quit") << 0;
    QTest::newRow("stay") << 1;
}

// Closing the main window while a procedure runs asks first; going on aborts it, the output
// put back and "Прервано" recorded before the window closes.
void TestCalibration::closingAsksAndAborts() {
    QFETCH(int, answer);
    TCalibrationBench B;
    B.Form->show();
    QVERIFY(B.Start());
    B.Window->Next->click();
    QVERIFY(B.WaitPhase(TPhase::Watching));
    B.TWindowOnSimBus::Answer = answer;
    QVERIFY(!B.Form->close()); // at most once the put-back has had its outcome
    QCOMPARE(B.Questions.size(), std::size_t(1));
    QVERIFY2(B.Questions[0].Text.contains("COM1, адрес 1"), qPrintable(B.Questions[0].Text));
    QCOMPARE(B.Questions[0].Buttons,
             QStringList({QStringLiteral("Прервать и выйти"), QStringLiteral("Отмена")}));
    const quint16 Status = B.Device().Register(kStatus) & ~kFixed;
    if (answer != 0) {
        QTest::qWait(300);
        QVERIFY(B.Form->isVisible());
        QCOMPARE(B.Window->Procedure()->Phase(), TPhase::Watching);
        QVERIFY(B.Device().OutputFixed());
        QVERIFY(B.Register().isEmpty());
        return;
    }
    QTRY_VERIFY(!B.Form->isVisible());
    QCOMPARE(B.Window->Procedure()->Phase(), TPhase::Done);
    QVERIFY(!B.Device().OutputFixed());
    QCOMPARE(B.Writes(), B.ExpectedWrites({{kStatus, Status | kFixed}, {kStatus, Status}}));
    QCOMPARE(B.Register().value(0).Verdict, QStringLiteral("Прервано"));
    QCOMPARE(B.Questions.size(), std::size_t(1)); // no fixed output left to ask about
}

QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"

void TestCalibration::zeroWriteEnds_data() {
    QTest::addColumn<int>("command"); // the zero or the span's concentration
    QTest::addColumn<bool>("abort"); // "Прервать" while the command is out; else it is refused
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("reason");
    QTest::newRow("zero aborted while written") << int(kZeroCode) << true << "Прервано"
                                                << "Ноль";
    QTest::newRow("zero refused by the instrument") << int(kZeroCode) << false << "Не годен"
                                                    << "не принял";
    QTest::newRow("span aborted while written") << 2500 << true << "Прервано"
                                                << "ПГС";
    QTest::newRow("span refused by the instrument") << 2500 << false << "Не годен"
                                                    << "не принял";
}

// The zero or span command out, then aborted or refused: nothing more is sent but the output put
// back as found, and the record says why. With span gas on, the output freed for the command is
// fixed again and stays so until the gas is gone.
void TestCalibration::zeroWriteEnds() {
    QFETCH(int, command);
    QFETCH(bool, abort);
    QFETCH(QString, verdict);
    QFETCH(QString, reason);
    const bool Span = command != kZeroCode;
    TCalibrationBench B;
    B.Window->Mode->setCurrentIndex(1);
    QVERIFY(B.Start());
    const quint16 Status = B.Device().Register(kStatus) & ~kFixed;
    // The fault meets the command alone: the next request clears it before it is served.
    QObject::connect(&B.Bus, &SimBus::RequestReceived, &B.Bus, [&](const QByteArray& Frame) {
        if (!B.IsWrite(Frame, kGas, command))
            B.Bus.SetFault(1, {});
        else if (abort)
            B.Window->Abort->click();
        else
            B.Bus.SetFault(1, {SimFault::Exception, 3});
    });
    B.Window->Next->click(); // zero gas is on
    QVERIFY(B.WaitPhase(TPhase::Confirm));
    B.Window->ControllerInhibited->setChecked(true);
    B.Window->Next->click();
    if (Span) {
        QVERIFY(B.WaitPhase(TPhase::WaitGas));
        B.Device().ApplyGas(2500);
        B.Window->Next->click();
        QVERIFY(B.WaitPhase(TPhase::Confirm));
        B.Window->Next->click();
        QVERIFY(B.WaitPhase(TPhase::ClearDown));
        QTest::qWait(1000);
        QVERIFY(B.Device().OutputFixed());
    }
    QVERIFY(B.End());
    QVERIFY(!B.Device().OutputFixed());
    const std::vector<TSeenWrite> Zero = B.ExpectedWrites(
        {{kStatus, Status | kFixed}, {kStatus, Status}, {kGas, kZeroCode}, {kStatus, Status}});
    QCOMPARE(B.Writes(), Span ? B.ExpectedWrites({{kStatus, Status | kFixed},
                                                  {kStatus, Status},
                                                  {kGas, kZeroCode},
                                                  {kStatus, Status | kFixed},
                                                  {kStatus, Status},
                                                  {kGas, 2500},
                                                  {kStatus, Status | kFixed},
                                                  {kStatus, Status}})
                              : Zero);
    const TCalibrationRecord R = B.Register().value(0);
    QCOMPARE(R.Verdict, verdict);
    QVERIFY2(R.Reason.contains(reason), qPrintable(R.Reason));
}

// The focus left on "Прервать" as it lands there when "Далее" is disabled: Enter on every page
// of a bump test is "Далее" or nothing, and the test ends passed.
void TestCalibration::enterNeverAborts() {
    TCalibrationBench B;
    QVERIFY(B.Read());
    B.Window->show();
    QVERIFY(QTest::qWaitForWindowActive(B.Window));
    const auto Enter = [&B] {
        B.Window->Abort->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return B.Window->Procedure() && B.Window->Procedure()->Phase() != TPhase::Done;
    };
    QVERIFY(Enter()); // the preparation: the procedure starts
    QVERIFY(B.WaitPhase(TPhase::WaitGas));
    B.Device().ApplyGas(2500);
    QVERIFY(Enter());
    QCOMPARE(B.Window->Procedure()->Phase(), TPhase::Watching);
    QVERIFY(Enter());
    for (const double Shown : {4.0, 20.0}) {
        QVERIFY(B.WaitPhase(TPhase::LoopShown));
        B.Window->Meter->setValue(Shown);
        if (Shown == 4.0)
            QVERIFY(Enter());
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QVERIFY(B.End());
    QCOMPARE(B.Register().value(0).Verdict, QStringLiteral("Годен"));
    QVERIFY(B.Window->isVisible());
}

// A pass, then a procedure aborted: the history still shows the pass as what counts.
void TestCalibration::abortKeepsTheEarlierPass() {
    TCalibrationBench B;
    QVERIFY(B.BumpTest());
    B.NewWindow();
    QVERIFY(B.StartUnread());
    B.Window->Abort->click();
    QVERIFY(B.End());
    const QList<TCalibrationRecord> Register = B.Register();
    QCOMPARE(Register.size(), 2);
    QCOMPARE(Register[1].Verdict, QStringLiteral("Прервано"));
    const QString Due = Register[0].Due;
    QVERIFY(!Due.isEmpty());

    TCalibrationHistory* History = B.Records->Calibration->History;
    B.Records->Calibration->ActHistory->trigger();
    const int DueColumn = History->Table->columnCount() - 1;
    QCOMPARE(History->Table->item(0, DueColumn)->text(), QString());
    QCOMPARE(History->Table->item(1, DueColumn)->text(), Due);
    QVERIFY2(History->Status->text().contains("к проверке: 0"),
             qPrintable(History->Status->text()));
}

// Kind, serial number, address and the port's name, never its device path; kept up to date
// with the main window.
void TestCalibration::firstPageNamesTheInstrument() {
    TCalibrationBench B;
    QVERIFY(B.Read());
    const QString Serial = B.Form->Instruments.Find(B.Form->PortDevice(), 1)->Serial;
    QVERIFY(!Serial.isEmpty());
    for (const QString& Named :
         {B.Form->CBDev->currentText(), Serial, QStringLiteral("адрес 1"), QStringLiteral("COM1")})
        QTRY_VERIFY2(B.Window->Instrument->text().contains(Named),
                     qPrintable(Named + QStringLiteral(" in ") + B.Window->Instrument->text()));
    QVERIFY(!B.Window->Instrument->text().contains(B.Form->PortDevice()));
    B.Form->CBAddr->setCurrentText(QStringLiteral("7"));
    QTRY_VERIFY2(B.Window->Instrument->text().contains(QStringLiteral("адрес 7")),
                 qPrintable(B.Window->Instrument->text()));
}
