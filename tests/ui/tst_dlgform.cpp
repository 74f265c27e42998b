/*
 * Exercises the value-entry dialog on its own, with no bus behind it. A fixture shows a plain
 * widget as the main window and builds the dialog with a write callback that records every
 * address, register and value and returns a chosen result code. Each test fills the dialog with
 * ShowFor (title, text, register and, optionally, a target), acts through clicks or keys, and then
 * checks the recorded writes, whether the dialog is visible, the field text and the reason label.
 * The locale is Russian during every test, so the comma is the decimal separator unless a test
 * sets another locale. Placement is checked both through DlgPlace directly and against the
 * dialog's real position.
 */
#include "DlgForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// One recorded write; equality compares all three fields, so QCOMPARE on a vector of them checks
// both content and order.
struct TWrite {
    int Address;
    int Register;
    int Value;
    bool operator==(const TWrite& Other) const {
        return Address == Other.Address && Register == Other.Register && Value == Other.Value;
    }
};

// A stand-in main window and the dialog over it; every write is recorded and answered with
// Result.
struct TDialogFixture {
    // The main window gets a fixed frame and is shown before the dialog exists, so the placement
    // checks have real geometry to work from.
    TDialogFixture() {
        MainForm.setGeometry(100, 80, 600, 400);
        MainForm.show();
        // Result is read at each call rather than captured, so a test may set it after
        // construction and before the click.
        Dlg = std::make_unique<TDlgForm>(&MainForm, [this](const TEntryTo& To, quint8 R, qint32 V) {
            Writes.push_back({To.Address, R, V});
            return Result;
        });
    }

    // Declared before Dlg, so the unique_ptr deletes the dialog before its parent widget is
    // destroyed, and Qt then deletes it only once.
    QWidget MainForm;
    std::unique_ptr<TDlgForm> Dlg;
    std::vector<TWrite> Writes;
    // The code returned for every write, 0 unless a test sets another.
    int Result = 0;
};

// Russian uses a comma as the decimal separator and US English uses a point; typedFullStop relies
// on this difference.
const QLocale kRu(QLocale::Russian, QLocale::Russia);
const QLocale kEn(QLocale::English, QLocale::UnitedStates);

} // namespace

class TestDlgForm : public QObject {
    Q_OBJECT

private slots:
    // Set before each test and put back to C after it, so a test that changes the locale cannot
    // leak that change into the next one.
    void init() { QLocale::setDefault(kRu); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void createdHiddenOnTopWithoutCloseBox();
    void okResult_data();
    void okResult();
    void badEntryWritesNothing_data();
    void badEntryWritesNothing();
    void typedFullStop_data();
    void typedFullStop();
    void pastedTextUnchanged();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void enterActsAsOk();
    void unchangedValueWrittenBackExactly();
    void refilledInPlaceWhileOpen();
    void writesToTheInstrumentOpenedFor();
    void place_data();
    void place();
    void placedOverMainWindowOnEveryShow();
};

void TestDlgForm::createdHiddenOnTopWithoutCloseBox() {
    TDialogFixture F;
    const TDlgForm& Dlg = *F.Dlg;
    QVERIFY(!Dlg.isVisible());
    QCOMPARE(Dlg.objectName(), QStringLiteral("DlgForm"));
    QCOMPARE(Dlg.windowTitle(), QStringLiteral("Задать новое значение"));
    QCOMPARE(Dlg.MEdit->objectName(), QStringLiteral("MEdit"));
    QCOMPARE(Dlg.OKBtn->text(), QStringLiteral("Задать"));
    QCOMPARE(Dlg.CancelBtn->text(), QStringLiteral("Отмена"));
    QVERIFY(Dlg.OKBtn->isDefault());
    QVERIFY(Dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!Dlg.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!Dlg.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!Dlg.isModal());
    QCOMPARE(Dlg.MEdit->nextInFocusChain(), Dlg.OKBtn);
    QCOMPARE(Dlg.OKBtn->nextInFocusChain(), Dlg.CancelBtn);
    // The size is compared only after ShowFor has filled the dialog.
    F.Dlg->ShowFor(QStringLiteral("Порог №1, %об"), QString(), 8);
    QCOMPARE(Dlg.minimumSize(), Dlg.maximumSize()); // cannot be resized
    QVERIFY(!Dlg.isModal());
    QVERIFY(F.Writes.empty());
}

void TestDlgForm::okResult_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("fieldAfter");

    // Results 1, 5 and 4 keep the dialog open, while 0, 2 and 3 close it; in every case the field
    // keeps the text it had.
    QTest::newRow("0 sent") << 0 << false << "12,34";
    QTest::newRow("1 rejected") << 1 << true << "12,34";
    QTest::newRow("5 not confirmed") << 5 << true << "12,34";
    QTest::newRow("2 address refused") << 2 << false << "12,34";
    QTest::newRow("3 port failed") << 3 << false << "12,34";
    QTest::newRow("4 busy, nothing sent") << 4 << true << "12,34";
}

void TestDlgForm::okResult() {
    QFETCH(int, result);
    QFETCH(bool, staysOpen);
    QFETCH(QString, fieldAfter);

    TDialogFixture F;
    F.Result = result;
    F.Dlg->ShowFor(QStringLiteral("Порог №1, %об"), QStringLiteral("12,34"), 8);
    QTest::mouseClick(F.Dlg->OKBtn, Qt::LeftButton);

    // With no target given, the write goes to address 0; "12,34" is sent in hundredths, as 1234,
    // to register 8.
    QCOMPARE(F.Writes, (std::vector<TWrite>{{0, 8, 1234}}));
    QCOMPARE(F.Dlg->isVisible(), staysOpen);
    QCOMPARE(F.Dlg->MEdit->text(), fieldAfter);
    // FValue stays 0.0 on the rejecting codes 1, 5 and 6 and holds 12.34 otherwise; only rejection
    // fills the reason label, and code 4 leaves it empty.
    QCOMPARE(F.Dlg->FValue, result == 1 || result == 5 || result == 6 ? 0.0 : 12.34);
    QCOMPARE(F.Dlg->LabelReason->text().isEmpty(), result != 1 && result != 5 && result != 6);
}

void TestDlgForm::badEntryWritesNothing_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    QTest::newRow("two separators") << "1,2,3";
    QTest::newRow("negative") << "-1";
    // 700 would be 70000 hundredths, more than 655,35 (65535), the largest value allowed.
    QTest::newRow("above 655,35") << "700";
    QTest::newRow("huge") << "1e30";
    QTest::newRow("not finite") << "nan";
}

// Nothing that cannot be written exactly reaches the instrument; the field keeps the text,
// selected for correction, and says why.
void TestDlgForm::badEntryWritesNothing() {
    QFETCH(QString, text);

    TDialogFixture F;
    F.Dlg->ShowFor(QStringLiteral("Порог №1, %об"), text, 8);
    QTest::mouseClick(F.Dlg->OKBtn, Qt::LeftButton);

    QVERIFY(F.Writes.empty());
    QVERIFY(F.Dlg->isVisible());
    QCOMPARE(F.Dlg->MEdit->text(), text);
    QCOMPARE(F.Dlg->MEdit->selectedText(), text);
    QVERIFY(!F.Dlg->LabelReason->text().isEmpty());
    QCOMPARE(F.Dlg->FValue, 0.0);
}

void TestDlgForm::typedFullStop_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");

    QTest::newRow("comma locale") << kRu << "1,5";
    QTest::newRow("point locale") << kEn << "1.5";
}

void TestDlgForm::typedFullStop() {
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);

    QLocale::setDefault(locale);
    TDialogFixture F;
    F.Dlg->ShowFor(QStringLiteral("Порог №1, %об"), QString(), 8);
    // A full stop typed in the comma locale is shown as a comma, but pastedTextUnchanged expects
    // pasted text to stay as it is.
    QTest::keyClicks(F.Dlg->MEdit, QStringLiteral("1.5"));
    QCOMPARE(F.Dlg->MEdit->text(), shown);
    QTest::mouseClick(F.Dlg->OKBtn, Qt::LeftButton);
    // Both locales send 150, so only the shown text differs between them.
    QCOMPARE(F.Writes, (std::vector<TWrite>{{0, 8, 150}}));
    QVERIFY(!F.Dlg->isVisible());
}

void TestDlgForm::pastedTextUnchanged() {
    TDialogFixture F;
    F.Dlg->ShowFor(QStringLiteral("Порог №1, %об"), QString(), 8);
    QGuiApplication::clipboard()->setText(QStringLiteral("2.5"));
    F.Dlg->MEdit->paste();
    QCOMPARE(F.Dlg->MEdit->text(), QStringLiteral("2.5"));
}

void TestDlgForm::cancelWritesNothing_data() {
    QTest::addColumn<bool>("escape");

    QTest::newRow("Отмена") << false;
    QTest::newRow("Escape") << true;
}

void TestDlgForm::cancelWritesNothing() {
    QFETCH(bool, escape);

    TDialogFixture F;
    F.Dlg->ShowFor(QStringLiteral("Порог №1, %об"), QStringLiteral("12,34"), 8);
    if (escape)
        QTest::keyClick(F.Dlg->MEdit, Qt::Key_Escape);
    else
        QTest::mouseClick(F.Dlg->CancelBtn, Qt::LeftButton);

    QVERIFY(!F.Dlg->isVisible());
    QVERIFY(F.Writes.empty());
}

void TestDlgForm::enterActsAsOk() {
    TDialogFixture F;
    F.Dlg->ShowFor(QStringLiteral("Ток, мА"), QStringLiteral("20"), 10);
    // Return on the field triggers OKBtn because it is the default button; "20" goes to register
    // 10 as 2000.
    QTest::keyClick(F.Dlg->MEdit, Qt::Key_Return);
    QCOMPARE(F.Writes, (std::vector<TWrite>{{0, 10, 2000}}));
    QVERIFY(!F.Dlg->isVisible());
}

// Values whose binary product falls just below the hundredth are written as shown, so OK on an
// unchanged field never lowers the register.
void TestDlgForm::unchangedValueWrittenBackExactly() {
    TDialogFixture F;
    // In double arithmetic, 4.35 × 100 gives 434.999…, which truncates to 434; the expected value
    // of 435 shows the dialog rounds to the shown hundredth instead.
    for (const auto& [Text, Value] : {std::pair{"4,35", 435}, {"0,29", 29}, {"655,35", 65535}}) {
        F.Dlg->ShowFor(QStringLiteral("Газ, %об."), QString::fromUtf8(Text), 2);
        QTest::mouseClick(F.Dlg->OKBtn, Qt::LeftButton);
        QCOMPARE(F.Writes.back(), (TWrite{0, 2, Value}));
    }
}

void TestDlgForm::refilledInPlaceWhileOpen() {
    TDialogFixture F;
    F.Dlg->ShowFor(QStringLiteral("Порог №1, %об"), QStringLiteral("10,00"), 6);
    // A second ShowFor while the dialog is still open must keep this moved position rather than
    // place the dialog again.
    F.Dlg->move(F.Dlg->pos() + QPoint(37, 21)); // the operator moved it
    const QPoint Where = F.Dlg->pos();

    F.Dlg->ShowFor(QStringLiteral("Порог №2, %об"), QStringLiteral("20,00"), 7);
    QCOMPARE(F.Dlg->pos(), Where);
    QCOMPARE(F.Dlg->windowTitle(), QStringLiteral("Порог №2, %об"));
    QCOMPARE(F.Dlg->MEdit->text(), QStringLiteral("20,00"));
    QTest::mouseClick(F.Dlg->OKBtn, Qt::LeftButton);
    QCOMPARE(F.Writes, (std::vector<TWrite>{{0, 7, 2000}}));
}

// The target given when the dialog opens is the one named, the one a refusal names again and
// the one written to.
void TestDlgForm::writesToTheInstrumentOpenedFor() {
    TDialogFixture F;
    std::vector<int> Described;
    // Replaces the fixture's dialog. The write callback returns 0 only for device "/dev/ttyS1"
    // with kind 5 and returns 6 for anything else, while the describe callback records which
    // address it was asked about.
    F.Dlg = std::make_unique<TDlgForm>(
        &F.MainForm,
        [&](const TEntryTo& To, quint8 R, qint32 V) {
            F.Writes.push_back({To.Address, R, V});
            return To.Device == QStringLiteral("/dev/ttyS1") && To.Kind == 5 ? 0 : 6;
        },
        [&](const TEntryTo& To, int) {
            Described.push_back(To.Address);
            return TEntryTarget{QStringLiteral("Адрес: %1").arg(To.Address), QString()};
        });
    // The first click, on "abc", writes nothing; after that, "30" goes to address 5 as 3000.
    // Described ends with two calls, both for address 5.
    F.Dlg->ShowFor(QStringLiteral("Порог №2, %об"), QStringLiteral("abc"), 7,
                   {QStringLiteral("/dev/ttyS1"), 5, 5});
    QTest::mouseClick(F.Dlg->OKBtn, Qt::LeftButton);
    F.Dlg->MEdit->setText(QStringLiteral("30"));
    QTest::mouseClick(F.Dlg->OKBtn, Qt::LeftButton);
    QCOMPARE(Described, (std::vector<int>{5, 5}));
    QCOMPARE(F.Dlg->LabelTarget->text(), QStringLiteral("Адрес: 5"));
    QCOMPARE(F.Writes, (std::vector<TWrite>{{5, 7, 3000}}));
    QVERIFY(!F.Dlg->isVisible());
}

void TestDlgForm::place_data() {
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QSize>("dlgFrame");
    QTest::addColumn<bool>("firstShow");
    QTest::addColumn<QPoint>("expected");

    // An even main window and an odd dialog show where the two rules part by a pixel.
    const QRect Main(100, 80, 600, 400);
    const QSize Dlg(133, 71);
    // Centred: 100 + (600 − 133) / 2 = 333 and 80 + (400 − 71) / 2 = 244, since integer division
    // drops the half.
    QTest::newRow("first, centred") << Main << Dlg << true << QPoint(333, 244);
    // Halves: 100 + 600 / 2 − 133 / 2 = 334 and 80 + 400 / 2 − 71 / 2 = 245.
    QTest::newRow("later, halves") << Main << Dlg << false << QPoint(334, 245);
    const QRect OffEdge(-200, -150, 100, 60);
    // On first show the dialog is clamped to the screen, so a main window above and left of the
    // origin gives (0, 0).
    QTest::newRow("first, kept on the screen") << OffEdge << Dlg << true << QPoint(0, 0);
    // Later shows are not clamped: −200 + 50 − 66 = −216 and −150 + 30 − 35 = −155.
    QTest::newRow("later, may leave it") << OffEdge << Dlg << false << QPoint(-216, -155);
}

void TestDlgForm::place() {
    QFETCH(QRect, mainFrame);
    QFETCH(QSize, dlgFrame);
    QFETCH(bool, firstShow);
    QFETCH(QPoint, expected);

    QCOMPARE(DlgPlace(mainFrame, dlgFrame, firstShow), expected);
}

void TestDlgForm::placedOverMainWindowOnEveryShow() {
    TDialogFixture F;
    F.Dlg->ShowFor(QStringLiteral("Порог №1, %об"), QString(), 8);
    // The first show uses the first-show rule; after cancelling, moving the main window and
    // showing again, the later rule applies and the dialog follows the window.
    QCOMPARE(F.Dlg->pos(), DlgPlace(F.MainForm.frameGeometry(), F.Dlg->frameSize(), true));
    F.Dlg->CancelBtnClick();

    F.MainForm.move(250, 190);
    F.Dlg->ShowFor(QStringLiteral("Порог №1, %об"), QString(), 8);
    QCOMPARE(F.Dlg->pos(), DlgPlace(F.MainForm.frameGeometry(), F.Dlg->frameSize(), false));
}

QTEST_MAIN(TestDlgForm)
#include "tst_dlgform.moc"
