/*
 * Switches the interface to English and checks that no Russian text is left: in the translation
 * source file, in every top-level window after the menus have opened their views and dialogs, and
 * in the panels after reads, failed exchanges and a scan on the simulated bus. The helpers in the
 * anonymous namespace collect, by widget class, the texts each widget shows, keep those containing
 * Cyrillic and report each as "Class objectName: text", so a failure names the widget to fix.
 * initTestCase installs the English translation once, and the later tests rely on it being in
 * place.
 */
#include "CalibrationMenu.h"
#include "InterfaceLanguage.h"
#include "MenuBar.h"
#include "OrvikApp.h"
#include "RecordsOnSimBus.h"
#include "StringGrid.h"
#include "SweepWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QValueAxis>
#include <QtTest>

namespace {

bool IsRussian(const QString& Text) {
    // Matches a single character of the Unicode Cyrillic block, so one Russian letter anywhere
    // marks the whole text; "№" is U+2116, outside the block, so "№9: No response" passes. Static
    // so the pattern is compiled once for the many calls.
    static const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return Text.contains(kCyrillic);
}

// Every text an item view shows: its headers, and its cells with their tooltips.
QStringList ViewTexts(const QAbstractItemView& View) {
    QStringList Texts;
    const QAbstractItemModel* Model = View.model();
    // A view with no model has nothing to show, so it yields an empty list instead of a null
    // dereference.
    if (!Model)
        return Texts;
    for (int Column = 0; Column < Model->columnCount(); ++Column)
        Texts << Model->headerData(Column, Qt::Horizontal).toString();
    for (int Row = 0; Row < Model->rowCount(); ++Row)
        for (int Column = 0; Column < Model->columnCount(); ++Column)
            for (const int Role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                Texts << Model->index(Row, Column).data(Role).toString();
    return Texts;
}

QStringList ChartTexts(const QChartView& View) {
    QStringList Texts{View.chart()->title()};
    for (const QAbstractAxis* Axis : View.chart()->axes())
        Texts << Axis->titleText();
    return Texts;
}

// The texts one widget shows of itself, by what it is.
QStringList OwnTexts(const QWidget& W) {
    // The checks below are separate ifs, not else-ifs, so a widget that is several of these
    // classes contributes the texts of each.
    QStringList Texts{W.windowTitle(), W.toolTip(), W.statusTip(), W.whatsThis()};
    if (const auto* L = qobject_cast<const QLabel*>(&W))
        Texts << L->text();
    if (const auto* B = qobject_cast<const QAbstractButton*>(&W))
        Texts << B->text();
    if (const auto* G = qobject_cast<const QGroupBox*>(&W))
        Texts << G->title();
    if (const auto* E = qobject_cast<const QLineEdit*>(&W))
        Texts << E->placeholderText();
    if (const auto* M = qobject_cast<const QMenu*>(&W))
        Texts << M->title();
    if (const auto* P = qobject_cast<const QProgressBar*>(&W))
        Texts << P->text();
    if (const auto* S = qobject_cast<const QSpinBox*>(&W))
        Texts << S->prefix() << S->suffix() << S->specialValueText();
    if (const auto* S = qobject_cast<const QDoubleSpinBox*>(&W))
        Texts << S->prefix() << S->suffix() << S->specialValueText();
    if (const auto* C = qobject_cast<const QComboBox*>(&W))
        for (int Item = 0; Item < C->count(); ++Item)
            Texts << C->itemText(Item) << C->itemData(Item, Qt::ToolTipRole).toString();
    if (const auto* T = qobject_cast<const QTabWidget*>(&W))
        for (int Tab = 0; Tab < T->count(); ++Tab)
            Texts << T->tabText(Tab) << T->tabToolTip(Tab);
    if (const auto* V = qobject_cast<const QAbstractItemView*>(&W))
        Texts << ViewTexts(*V);
    if (const auto* C = qobject_cast<const QChartView*>(&W))
        Texts << ChartTexts(*C);
    // Actions attached to a widget are read here, which is how menu entries are reached through
    // their QMenu.
    for (const QAction* A : W.actions())
        Texts << A->text() << A->toolTip();
    return Texts;
}

// "Class objectName: text" for each Russian text of Root and of every widget inside it.
QStringList RussianLeft(const QWidget& Root) {
    // Root is listed explicitly because findChildren returns only descendants; findChildren is
    // recursive, so nested widgets are all reached.
    QList<const QWidget*> Widgets{&Root};
    for (const QWidget* W : Root.findChildren<QWidget*>())
        Widgets << W;
    QStringList Left;
    for (const QWidget* W : Widgets)
        for (const QString& Text : OwnTexts(*W))
            if (IsRussian(Text))
                Left << QStringLiteral("%1 %2: %3")
                            .arg(QLatin1String(W->metaObject()->className()), W->objectName(),
                                 Text);
    return Left;
}

QStringList RussianLeftInApp() {
    QStringList Left;
    // Views and dialogs opened from the menus are top-level widgets of their own, which is why the
    // test opens them before this scan.
    for (const QWidget* Window : QApplication::topLevelWidgets())
        Left << RussianLeft(*Window);
    return Left;
}

} // namespace

class TstEnglish : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyMessageTranslated();
    void windowAndViewsInEnglish();
    void panelsAfterReadAndScan();
};

void TstEnglish::initTestCase() {
    QVERIFY(TranslateInterface(QLocale::English));
    QCOMPARE(TranslatedLanguage(), QLocale::English);
}

// lupdate marks a message it found new, or whose source changed, unfinished: none may be left,
// nor an empty translation.
void TstEnglish::everyMessageTranslated() {
    QFile Ts(QStringLiteral(ORVIK_TS));
    QVERIFY(Ts.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Ts.readAll());
    // The floor keeps an empty or truncated file from passing the zero counts that follow.
    QVERIFY(Text.count(QStringLiteral("<source>")) > 300);
    QCOMPARE(Text.count(QStringLiteral("type=\"unfinished\"")), 0);
    QCOMPARE(Text.count(QStringLiteral("<translation></translation>")), 0);
    // Equal counts mean every source element has a translation element beside it.
    QCOMPARE(Text.count(QStringLiteral("<source>")), Text.count(QStringLiteral("<translation>")));
}

// The window, its menus, its value dialog and every view and dialog the menus open.
void TstEnglish::windowAndViewsInEnglish() {
    TRecordsOnSimBus F(3);
    QVERIFY(F.Opened);
    F.Form->show();
    TMenuBar* Menu = F.Records->Menu;
    // Each action opens a view or dialog, so its widgets exist as top-level windows when
    // RussianLeftInApp scans them.
    for (QAction* Opens :
         {Menu->ActTraffic, Menu->ActTrend, Menu->ActJournal, Menu->ActLine,
          F.Records->Calibration->ActHistory, F.Records->Calibration->ActCalibrate})
        Opens->trigger();
    // The sweep window is shown directly, since none of the triggered actions opens it.
    F.Records->Sweep->show();
    const QStringList Left = RussianLeftInApp();
    QVERIFY2(Left.isEmpty(), qPrintable(Left.join(u'\n')));
    // The about text is checked through F.Boxes, which holds exactly one entry after this trigger.
    Menu->ActAbout->trigger();
    QCOMPARE(F.Boxes.size(), 1);
    QVERIFY2(!IsRussian(F.Boxes[0]), qPrintable(F.Boxes[0]));
    QVERIFY(F.Boxes[0].startsWith(QStringLiteral("ORVIK Service Utility 2.")));
    QCOMPARE(F.Form->CBDev->itemText(3), QStringLiteral("ORVIK-X-X1 MB4"));
    QCOMPARE(F.Form->SBtRead->text(), QStringLiteral("Read"));
}

// What a read, a failed exchange and a scan against the simulator write into the panels, the
// table and the address list.
void TstEnglish::panelsAfterReadAndScan() {
    TWindowOnSimBus F(3);
    QVERIFY(F.Opened);
    QVERIFY(F.Read());
    QCOMPARE(F.Form->Grid->Cells(0, 0), QStringLiteral("Serial No."));
    // Puts an address in the address box, reads, waits for the outcome, then checks the panel text
    // and that the window shows no Russian after the failure.
    const auto ReadFails = [&](const QString& Address, const QString& Panel) {
        F.Form->CBAddr->setEditText(Address);
        F.Form->SBtReadClick(F.Form->SBtRead);
        QVERIFY(F.WaitOutcome());
        QCOMPARE(F.Panel(3), Panel);
        const QStringList Left = RussianLeft(*F.Form);
        QVERIFY2(Left.isEmpty(), qPrintable(Left.join(u'\n')));
    };
    // Exception 2 from the instrument at address 1 must read as "Error 02 (invalid value)".
    F.Bus.SetFault(1, {SimFault::Exception, 2});
    ReadFails(QStringLiteral("1"), QStringLiteral("№1: Error 02 (invalid value)"));
    F.Bus.SetFault(1, {});
    // With the fault cleared, a read at address 9, where no instrument is set up, must end as "No
    // response".
    ReadFails(QStringLiteral("9"), QStringLiteral("№9: No response"));
    // A second instrument at address 5, which the window is made to forget, so the scan has to
    // find it again.
    F.AddDevice(5, 5);
    F.Forget(5);
    // A shorter wait per address keeps the scan within the 30 s waits below.
    F.Form->FScanTimeout = 300;
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(QTest::qWaitFor([&] { return F.Form->FScanAddr == 6; }, 30000));
    // Once addresses 1 to 5 are behind the scan, jumping to 246 skips most of the range; the two
    // found are at addresses 1 and 5.
    F.Form->FScanAddr = 246;
    QVERIFY(QTest::qWaitFor([&] { return !F.Form->FScanning && F.Form->Settled(); }, 30000));
    QCOMPARE(F.Panel(3), QStringLiteral("Instruments found: 2"));
    const QStringList Left = RussianLeft(*F.Form);
    QVERIFY2(Left.isEmpty(), qPrintable(Left.join(u'\n')));
}

QTEST_MAIN(TstEnglish)
#include "tst_english.moc"
