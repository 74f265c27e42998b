/*
 * Checks, through whole runs of the window, what TWindowSettings keeps between starts. Each test
 * builds a TRun, changes the operator's choices and closes it so the settings are written. It then
 * builds a second TRun on the same database and compares what that run restored. Settings and data
 * go to temporary folders, set as XDG_CONFIG_HOME and XDG_DATA_HOME before the program is named,
 * and init wipes the settings before each test. The port lister returns no ports, so only
 * SetPortPath mappings decide which port a stored device is found on.
 */
#include "FormRecords.h"
#include "GasTrend.h"
#include "JournalView.h"
#include "LineModel.h"
#include "LineView.h"
#include "MForm.h"
#include "Modbusm.h"
#include "OrvikApp.h"
#include "PortInfo.h"
#include "PortNames.h"
#include "RecordsDb.h"
#include "StartOptions.h"
#include "TrafficMonitor.h"
#include "WindowSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The device path a stored port is tied to; init maps it to port 2, which Choose's index 1 selects
// as COM2.
const QString kAdapter = QStringLiteral("/dev/ttyUSB-adapter");

// One run of the program as main() starts it: the window, its records and views, and the
// settings restored after the command line's options.
struct TRun {
    // The order follows a start: the records and their views exist before Restore is handed
    // Records->Views(), and the form is shown last.
    explicit TRun(const QString& Database, const TStartOptions& Options = {})
        : Form(std::make_unique<TMForm>()) {
        Records = new TFormRecords(Form.get(), Database);
        (new TWindowSettings(Form.get(), Records->Views()))->Restore(Options);
        Form->show();
    }
    // As the operator closes it: what it shows is remembered.
    void Close() { QVERIFY(Form->close()); }

    // Destroyed with the TRun; the scoped blocks in the tests end the first run before the second
    // reads the settings.
    std::unique_ptr<TMForm> Form;
    // Not deleted by TRun; kept for reaching the views Trend, Monitor, JournalView and Line.
    TFormRecords* Records;
};

// The line and instrument an engineer would choose, away from every default.
void Choose(TMForm* Form, int Port, int Speed, int Parity, int Kind, const QString& Address) {
    // Each index set is followed by the form's own handler for that box, as an operator's choice
    // would be; the address is typed as edit text with no handler call.
    Form->CBPortNum->setCurrentIndex(Port);
    Form->CBPortNumChange(Form->CBPortNum);
    Form->CBPortSpeed->setCurrentIndex(Speed);
    Form->CBPortSpeedChange(Form->CBPortSpeed);
    Form->CBParity->setCurrentIndex(Parity);
    Form->CBParityChange(Form->CBParity);
    Form->CBDev->setCurrentIndex(Kind);
    Form->CBDevChange(Form->CBDev);
    Form->CBAddr->setEditText(Address);
}

} // namespace

// What the window remembers between runs, in a settings folder of the test's own.
class TstWindowSettings : public QObject {
    Q_OBJECT
    QTemporaryDir Config;
    QTemporaryDir Data;
    // Each TRun is passed this path explicitly, so the default records path that platformPlaces
    // checks is never used by the runs.
    QString Database() const { return Data.filePath(QStringLiteral("records.sqlite")); }

private slots:
    void initTestCase() {
        // Set before any QSettings or data path is resolved, so nothing the tests write reaches
        // the user's own folders.
        qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
        qputenv("XDG_DATA_HOME", Data.path().toUtf8());
        // The names given here decide the folder and file QSettings opens, as platformPlaces
        // checks.
        TOrvikApp::NameProgram();
        // No serial port present: only the mappings the tests make stand for a device.
        SetPortLister([] { return std::vector<TPortInfo>{}; });
    }
    void init() {
        // Each test starts with no stored settings and with only port 2 mapped to the adapter;
        // portGoneOrMoved changes the mapping between its runs.
        QSettings().clear();
        ClearPortPaths();
        SetPortPath(2, kAdapter);
    }
    void cleanupTestCase() {
        // Undoes the process-wide port mappings and the empty lister set for these tests.
        ClearPortPaths();
        SetPortLister({});
    }

    void platformPlaces();
    void restoredAtNextStart();
    void optionOverridesForThatRun();
    void portGoneOrMoved_data();
    void portGoneOrMoved();
    void resetForgets();
    void unusableValuesKeepDefaults();
};

// The settings in $XDG_CONFIG_HOME; the records stay where earlier versions kept them.
void TstWindowSettings::platformPlaces() {
    // The organisation folder ORVIK and the file orvik-util.conf are expected under the config
    // home.
    QCOMPARE(QSettings().fileName(), Config.filePath(QStringLiteral("ORVIK/orvik-util.conf")));
    QCOMPARE(TRecordsDb::DefaultPath(), Data.filePath(QStringLiteral("orvik-util/records.sqlite")));
}

// Choices of a first run come back in a second one started without options, including the scan
// timeout of 100 given only on the first run's command line.
void TstWindowSettings::restoredAtNextStart() {
    TStartOptions Quick;
    Quick.ScanTimeout = 100;
    QSize Chosen;
    const QString Site = Data.filePath(QStringLiteral("site.orvik-line"));
    {
        TRun First(Database(), Quick);
        Choose(First.Form.get(), 1, 3, 0, 5, QStringLiteral("17"));
        // Larger than the minimum by 120 x 80, so a restored size is told apart from the default,
        // which resetForgets shows is the minimum size.
        First.Form->resize(First.Form->minimumSize() + QSize(120, 80));
        Chosen = First.Form->size();
        First.Records->Trend->show();
        First.Records->Trend->resize(500, 300);
        // Opened and closed again: a view shut by the operator stays shut at the next start.
        First.Records->Monitor->show();
        First.Records->Monitor->hide();
        TLineView* Line = First.Records->Line;
        // Two rows in the order added; the list saved to Site is what the next run reopens.
        QVERIFY(Line->AddInstrument(2, QStringLiteral("17")));
        QVERIFY(Line->AddInstrument(1, QStringLiteral("5")));
        QString Error;
        QVERIFY2(Line->SaveList(Site, &Error), qPrintable(Error));
        Line->show();
        // Closed with the line view still open, so its open state and list file are stored.
        First.Close();
    }
    // Closing the first run has written the settings file.
    QVERIFY(QFile::exists(QSettings().fileName()));

    TRun Second(Database());
    TMForm* Form = Second.Form.get();
    QCOMPARE(Form->CBPortNum->currentText(), QStringLiteral("COM2"));
    // Each index choice shows both in the box and in the Modbus object: speed index 3 is 9600 and
    // parity index 0 is None.
    QCOMPARE(Form->MB->ComPort(), pnCOM2);
    QCOMPARE(Form->CBPortSpeed->currentText(), QStringLiteral("9600"));
    QCOMPARE(Form->MB->ComPortSpeed(), br9600);
    QCOMPARE(Form->CBParity->currentText(), QStringLiteral("None"));
    QCOMPARE(Form->MB->ComPortParity(), ptNONE);
    QCOMPARE(Form->CBDev->currentIndex(), 5);
    QCOMPARE(Form->FDevKind, 5);
    // Kind index 5 comes back together with the read count 11 that goes with it.
    QCOMPARE(Form->FReadCount, quint8(11));
    QCOMPARE(Form->CBAddr->currentText(), QStringLiteral("17"));
    // No scan timeout was given to this run, yet the first run's 100 holds.
    QCOMPARE(Form->FScanTimeout, quint16(100));
    QCOMPARE(Form->size(), Chosen);
    QVERIFY(Second.Records->Trend->isVisible());
    QCOMPARE(Second.Records->Trend->size(), QSize(500, 300));
    // The monitor, shown and hidden again, and the journal, never opened, both stay closed.
    QVERIFY(!Second.Records->Monitor->isVisible());
    QVERIFY(!Second.Records->JournalView->isVisible());
    // The line view open again, on its list file.
    TLineView* Line = Second.Records->Line;
    QVERIFY(Line->isVisible());
    QCOMPARE(Line->ListFile, Site);
    // Rows come back in saved order: the first one added, port 2 address 17, is row 0.
    QCOMPARE(Line->Model->Rows().size(), std::size_t(2));
    QCOMPARE(Line->Model->Rows()[0].Port, 2);
    QCOMPARE(Line->Model->Rows()[0].Address, quint8(17));
}

// --scan-timeout holds for its run and is what the next run remembers; 0 gives the scan its
// own timing back.
void TstWindowSettings::optionOverridesForThatRun() {
    TStartOptions Quick;
    Quick.ScanTimeout = 100;
    // A temporary run given 100 and closed at once stores it.
    TRun(Database(), Quick).Close();
    TStartOptions Own;
    Own.ScanTimeout = 0;
    TRun Second(Database(), Own);
    // A given 0 overrides the stored 100 for this run.
    QCOMPARE(Second.Form->FScanTimeout, quint16(0));
    Second.Close();
    // A third run, with no option, gets 0: the 0 was stored and is not taken as an absent value.
    QCOMPARE(TRun(Database()).Form->FScanTimeout, quint16(0));
}

void TstWindowSettings::portGoneOrMoved_data() {
    QTest::addColumn<int>("now");      // the port the adapter is mapped to at the next start
    QTest::addColumn<QString>("port"); // what the window then selects
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("parity");
    // The adapter is still on port 2, so the stored port comes back with its speed and parity.
    QTest::newRow("same port") << 2 << "COM2"
                               << "9600"
                               << "None";
    // The adapter is now on port 4: the window follows the device to COM4 and keeps its speed and
    // parity.
    QTest::newRow("moved to another") << 4 << "COM4"
                                      << "9600"
                                      << "None";
    // No mapping at all: the port falls back to COM1, and speed and parity to 19200 and Even, the
    // same values resetForgets sees.
    QTest::newRow("gone") << 0 << "COM1"
                          << "19200"
                          << "Even";
}

// The speed and parity go with their line; the instrument chosen stays either way.
void TstWindowSettings::portGoneOrMoved() {
    QFETCH(int, now);
    QFETCH(QString, port);
    QFETCH(QString, speed);
    QFETCH(QString, parity);
    {
        TRun First(Database());
        Choose(First.Form.get(), 1, 3, 0, 5, QStringLiteral("17"));
        First.Close();
    }
    // The mapping is changed between the runs, as replugging the adapter would change it.
    ClearPortPaths();
    if (now != 0)
        SetPortPath(now, kAdapter);
    TRun Second(Database());
    QCOMPARE(Second.Form->CBPortNum->currentText(), port);
    // ComPort is zero-based: for COM4, port.mid(3) gives 4, so ComPort must be 3.
    QCOMPARE(Second.Form->MB->ComPort() + 1, port.mid(3).toInt());
    QCOMPARE(Second.Form->CBPortSpeed->currentText(), speed);
    QCOMPARE(Second.Form->CBParity->currentText(), parity);
    // The instrument kind and address survive every case.
    QCOMPARE(Second.Form->CBDev->currentIndex(), 5);
    QCOMPARE(Second.Form->CBAddr->currentText(), QStringLiteral("17"));
}

void TstWindowSettings::resetForgets() {
    {
        TRun First(Database());
        Choose(First.Form.get(), 1, 3, 0, 5, QStringLiteral("17"));
        First.Records->Trend->show();
        First.Close();
    }
    TStartOptions Reset;
    Reset.ResetSettings = true;
    // ResetSettings discards everything the first run stored.
    TRun Second(Database(), Reset);
    QCOMPARE(Second.Form->CBPortNum->currentText(), QStringLiteral("COM1"));
    QCOMPARE(Second.Form->CBPortSpeed->currentText(), QStringLiteral("19200"));
    QCOMPARE(Second.Form->CBParity->currentText(), QStringLiteral("Even"));
    QCOMPARE(Second.Form->CBDev->currentIndex(), 3);
    QCOMPARE(Second.Form->CBAddr->currentText(), QStringLiteral("1"));
    // The trend was open at close, yet it stays hidden after the reset.
    QVERIFY(!Second.Records->Trend->isVisible());
    QCOMPARE(Second.Form->size(), Second.Form->minimumSize());
}

// A settings file edited by hand, or from another version, never selects what the window
// does not offer.
void TstWindowSettings::unusableValuesKeepDefaults() {
    {
        // Written straight to the settings before any run, as a hand edit would be; the block ends
        // this QSettings before TRun reads.
        QSettings Settings;
        Settings.setValue(QStringLiteral("window/port"), QStringLiteral("COM2"));
        Settings.setValue(QStringLiteral("window/device"), kAdapter);
        Settings.setValue(QStringLiteral("window/speed"), QStringLiteral("14400"));
        Settings.setValue(QStringLiteral("window/parity"), QStringLiteral("Mark"));
        Settings.setValue(QStringLiteral("window/kind"), 9);
        Settings.setValue(QStringLiteral("window/address"), QStringLiteral("300"));
        Settings.setValue(QStringLiteral("window/scan-timeout"), 5);
        Settings.setValue(QStringLiteral("window/geometry"), QByteArray("nonsense"));
        Settings.setValue(QStringLiteral("views/LineView/list"),
                          QStringLiteral("/gone.orvik-line"));
    }
    TRun Run(Database());
    // The missing list file leaves the line view empty, with a status that begins with a message
    // naming the path.
    QVERIFY(Run.Records->Line->Model->Rows().empty());
    QVERIFY2(Run.Records->Line->Status->text().startsWith(
                 QStringLiteral("Список /gone.orvik-line не открыт: ")),
             qPrintable(Run.Records->Line->Status->text()));
    // Only the port is accepted, because COM2 with this device matches init's mapping of port 2 to
    // the adapter.
    QCOMPARE(Run.Form->CBPortNum->currentText(), QStringLiteral("COM2"));
    // Speed 14400, parity Mark, kind 9, address 300 and scan timeout 5 are each refused, and the
    // default is kept.
    QCOMPARE(Run.Form->CBPortSpeed->currentText(), QStringLiteral("19200"));
    QCOMPARE(Run.Form->CBParity->currentText(), QStringLiteral("Even"));
    QCOMPARE(Run.Form->CBDev->currentIndex(), 3);
    QCOMPARE(Run.Form->CBAddr->currentText(), QStringLiteral("1"));
    QCOMPARE(Run.Form->FScanTimeout, quint16(0));
    // The unreadable geometry leaves the window at its minimum size.
    QCOMPARE(Run.Form->size(), Run.Form->minimumSize());
}

// QTEST_MAIN creates the application object the widgets need, then runs the private slots in
// order.
QTEST_MAIN(TstWindowSettings)
#include "tst_windowsettings.moc"
