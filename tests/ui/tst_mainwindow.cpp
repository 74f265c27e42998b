/*
 * Qt Test suite for the main form TMForm. It checks captions, tool tips, list contents, the state
 * at start, table layout, tab order, switching the device kind and how the port selectors reach
 * the form's Modbus master. Each test function gets a fresh form from init, with message boxes
 * routed to qWarning and the shared RegImage reset, and cleanup destroys the form before
 * unhooking. The port tests open a pseudo-terminal, register its slave path as port 1, and read
 * the line settings back from the slave to see what the master applied.
 */
#include "ArrowsPicture.h"
#include "MForm.h"
#include "Modbusm.h"
#include "MsgBox.h"
#include "PortNames.h"
#include "RowLabels.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "Tag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Selects an item as the operator does, raising the change event.
void Choose(QComboBox* List, int Index) {
    // setCurrentIndex alone emits currentIndexChanged but not activated, which Qt raises only for
    // user interaction. Emitting activated by hand makes the form's operator handlers run.
    List->setCurrentIndex(Index);
    emit List->activated(Index);
}

// Collects the item texts in order, so a whole list can be checked with one QCOMPARE.
QStringList ItemsOf(const QComboBox* List) {
    QStringList Items;
    for (int i = 0; i < List->count(); ++i)
        Items << List->itemText(i);
    return Items;
}

// Buttons (tool, check and radio buttons included) give their text, labels their text and group
// boxes their title. Any other type gives a marker that matches no expected caption, so a control
// of the wrong type fails rather than passing as empty.
QString CaptionOf(const QObject* Control) {
    if (auto* Button = qobject_cast<const QAbstractButton*>(Control))
        return Button->text();
    if (auto* Label = qobject_cast<const QLabel*>(Control))
        return Label->text();
    if (auto* Group = qobject_cast<const QGroupBox*>(Control))
        return Group->title();
    return QStringLiteral("<no caption>");
}

// A pseudo-terminal standing in for COM1; its termios shows what the master applied.
struct TPtyPort {
    // Both descriptors stay -1 unless openpty succeeds.
    int Master = -1;
    int Slave = -1;
    TPtyPort() {
        char Name[64];
        // openpty writes the slave's device name into Name. Registering it under port number 1
        // lets a master set to COM1 open this pty.
        if (openpty(&Master, &Slave, Name, nullptr, nullptr) == 0)
            SetPortPath(1, QString::fromLocal8Bit(Name));
    }
    ~TPtyPort() {
        // The registered paths are dropped before both ends are closed, so no later test resolves
        // port 1 to a closed pty.
        ClearPortPaths();
        ::close(Master);
        ::close(Slave);
    }
    // The program opens the slave path, so whatever it sets on the line is read back from the
    // Slave descriptor.
    termios Settings() const {
        termios T{};
        tcgetattr(Slave, &T);
        return T;
    }
    // Only the output speed is compared, against the B-constants of termios.
    speed_t Speed() const {
        const termios T = Settings();
        return cfgetospeed(&T);
    }
};

} // namespace

// Fixture shared by all test functions; Form is rebuilt for each one.
class TstMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TMForm> Form;

private slots:
    void init() {
        // No modal box may wait for an operator here.
        MsgBox::Hook = [](const TMsgBoxRequest& Request) { qWarning() << "box:" << Request.Text; };
        // RegImage is global, so register values stored by one test would otherwise reach
        // ShowValues in the next.
        RegImage = TRegImage();
        Form = std::make_unique<TMForm>();
    }
    void cleanup() {
        // The form goes first, so any box raised while it is destroyed still meets the hook.
        Form.reset();
        MsgBox::Hook = nullptr;
    }

    // Each _data function feeds rows to the test of the same name without the suffix.
    void captions_data();
    void captions();
    void hints();
    void listsAtStart_data();
    void listsAtStart();
    void stateAtStart();
    void typedAddressIsNotAddedToList();
    void valueTableAtStart();
    void valueTableFitsItsTexts();
    void tabOrderAndFocus();
    void valueButtonsPicture();
    void valueButtonsBesideTheirRows_data();
    void valueButtonsBesideTheirRows();
    void devKindChange_data();
    void devKindChange();
    void devKindChangeKeepsOtherControls();
    void devKindRoundTripFiveToThree();
    void showValuesWritesOnlyTheKindsRows();
    void portSelectorsReachMaster_data();
    void portSelectorsReachMaster();
    void speedAndParityApplyToOpenPort();
    void portNumberTakenWhileOpenAndIdle();
    void closingWindowClosesPort();
};

void TstMainWindow::captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Rows are keyed by object name. The four value buttons show only an icon, hence their empty
    // captions.
    const QList<QPair<const char*, const char*>> Rows{
        {"GBPort", "Связь"},         {"LabelPort", "Порт:"},
        {"LabelSpeed", "Скорость:"}, {"LabelParity", "Чётность:"},
        {"SBtFind", "Найти"},        {"GBDev", "Прибор"},
        {"LabelType", "Тип:"},       {"LabelAddr", "Адрес:"},
        {"SBtGo", "Переключить"},    {"Label4", "Показания:"},
        {"SBtWrLimit1", ""},         {"SBtWrLimit2", ""},
        {"SBtWrMagnet", ""},         {"SBtWrCurrent", ""},
        {"BoxAuto", "Авто"},         {"SBtRead", "Читать"},
        {"BtZero", "Уст. 0"},        {"BtCalb", "Градуировка"},
        {"BtInit", "Сброс"},         {"GBCur", "Ток"},
        {"BoxFix", "Фиксировать"},   {"Box4", "4мА"},
        {"Box20", "20мА"},
    };
    for (const auto& [Name, Caption] : Rows)
        QTest::newRow(Name) << QString::fromUtf8(Name) << QString::fromUtf8(Caption);
}

void TstMainWindow::captions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    // findChild searches recursively and as QObject, so group boxes and buttons nested in them are
    // found.
    const QObject* Control = Form->findChild<QObject*>(name);
    QVERIFY2(Control, qPrintable(name));
    QCOMPARE(CaptionOf(Control), caption);
}

void TstMainWindow::hints() {
    const QString Threshold = QStringLiteral("Задать новый порог");
    const QMap<QString, QString> Expected{
        {"SBtGo", "Переключить на работу с ORVIK терминалом"},
        {"SBtWrLimit1", Threshold},
        {"SBtWrLimit2", Threshold},
        {"SBtWrMagnet", "Задать новую концентрацию газа для магнитной градуировки"},
        {"SBtWrCurrent", "Указать текущее значение тока (только для границ диапазона)"},
        {"SBtRead", "Считать текущие показания из прибора"},
        {"BtZero", "Установка нуля показаний по концентрации"},
        {"BtCalb", "Градуировка показаний по концентрации"},
        {"BtInit", "Сброс градуировки показаний по концентрации к заводской"},
    };
    // Every widget of the form is checked, not only the listed ones. value gives an empty string
    // for unlisted names, so any other widget must have no tool tip at all.
    for (const QWidget* Control : Form->findChildren<QWidget*>()) {
        const QString Name = Control->objectName();
        QVERIFY2(Control->toolTip() == Expected.value(Name), qPrintable(Name));
    }
    // The first loop cannot tell a listed control that is missing, so each name is looked up here.
    for (const QString& Name : Expected.keys())
        QVERIFY2(Form->findChild<QWidget*>(Name), qPrintable(Name));
    QCOMPARE(Form->SBtGo->cursor().shape(), Qt::PointingHandCursor);
}

void TstMainWindow::listsAtStart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");
    // The third column is the expected current index. For example, 4 on CBPortSpeed gives "19200",
    // matching the master's br19200, and 3 on CBDev matches FDevKind 3 in stateAtStart.
    QTest::newRow("CBPortNum") << "CBPortNum"
                               << QStringList{"COM1", "COM2", "COM3", "COM4", "COM5",
                                              "COM6", "COM7", "COM8", "COM9", "COM10"}
                               << 0;
    QTest::newRow("CBPortSpeed") << "CBPortSpeed"
                                 << QStringList{"1200",  "2400",  "4800",  "9600",
                                                "19200", "38400", "57600", "115200"}
                                 << 4;
    QTest::newRow("CBParity") << "CBParity" << QStringList{"None", "Odd", "Even"} << 2;
    QTest::newRow("CBDev") << "CBDev"
                           << QStringList{"ОРВИК-X-X1 MB1", "ОРВИК-X-X1 MB2", "ОРВИК-X-X1 MB3",
                                          "ОРВИК-X-X1 MB4", "ОРВИК-X-20",     "ОРВИК-X-22"}
                           << 3;
    QTest::newRow("CBAddr") << "CBAddr" << QStringList{"1"} << 0;
}

void TstMainWindow::listsAtStart() {
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    QFETCH(int, selected);
    const QComboBox* List = Form->findChild<QComboBox*>(name);
    QVERIFY(List);
    QCOMPARE(ItemsOf(List), items);
    QCOMPARE(List->currentIndex(), selected);
    // Only the address list is editable; every other list is a fixed choice.
    QCOMPARE(List->isEditable(), name == QLatin1String("CBAddr"));
    QCOMPARE(List->currentText(), items[selected]);
}

void TstMainWindow::stateAtStart() {
    QCOMPARE(Form->objectName(), QStringLiteral("MForm"));
    QCOMPARE(Form->windowTitle(), QStringLiteral("ORVIK-X-XX Util v2.1"));
    QVERIFY(!(Form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Sized to its contents, never smaller, centred on the desktop.
    Form->show();
    QCOMPARE(Form->size(), Form->minimumSize());
    QCOMPARE(Form->minimumSize(), Form->sizeHint());
    // The maximum must exceed the current size so the window can still be enlarged, as
    // valueButtonsBesideTheirRows does.
    QVERIFY(Form->maximumWidth() > Form->width() && Form->maximumHeight() > Form->height());
    // A tolerance of 2 pixels allows for rounding when a size and the screen differ by an odd
    // number.
    const QPoint Offset = Form->geometry().center() - Form->screen()->availableGeometry().center();
    QVERIFY2(qAbs(Offset.x()) <= 2 && qAbs(Offset.y()) <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(Offset.x()).arg(Offset.y())));

    QCOMPARE(Form->FScanning, false);
    QCOMPARE(Form->FPending, false);
    QCOMPARE(Form->FFoundCount, 0);
    // Kind 3 with a read count of 13 is the same pair devKindChange expects for the "kind 3" row.
    QCOMPARE(Form->FDevKind, 3);
    QCOMPARE(Form->FReadStart, quint8(1));
    QCOMPARE(Form->FReadCount, quint8(13));
    QCOMPARE(Form->FScanAddr, quint8(1));
    QCOMPARE(Form->FTxCount + Form->FRxCount + Form->FErrCount, 0);

    // Four panels: three counters and an empty last one.
    const QStringList Panels{"Tx: 0", "Rx: 0", "Err: 0", ""};
    for (int i = 0; i < TStatusBar::kPanelCount; ++i)
        QCOMPARE(Form->StBar->PanelText(i), Panels[i]);

    // These tags are the kind 3 values, the same ones the first four devKindChange rows expect.
    const QList<QPair<QObject*, int>> Tags{{Form->BtCalb, 2},
                                           {Form->SBtWrLimit1, 8},
                                           {Form->SBtWrLimit2, 9},
                                           {Form->SBtWrMagnet, 7},
                                           {Form->SBtWrCurrent, 10}};
    for (const auto& [Control, Value] : Tags)
        QVERIFY2(Tag(Control) == Value, qPrintable(Control->objectName()));

    // isEnabledTo checks each widget's own chain up to the form, which works whether or not the
    // form is shown. Only the two current radio buttons start disabled.
    for (const QWidget* Control : Form->findChildren<QWidget*>()) {
        const bool Disabled = Control == Form->Box4 || Control == Form->Box20;
        QVERIFY2(Control->isEnabledTo(Form.get()) != Disabled, qPrintable(Control->objectName()));
    }
    QVERIFY(Form->Box4->isChecked());
    QVERIFY(!Form->Box20->isChecked());
    QVERIFY(!Form->BoxFix->isChecked());
    QVERIFY(!Form->BoxAuto->isChecked());

    // Intervals are in milliseconds, and no timer runs before the operator acts.
    const QList<QPair<QTimer*, int>> Timers{
        {Form->TimerEdit, 200}, {Form->TimerAuto, 2000}, {Form->TimerOnes, 2000}};
    for (const auto& [Timer, Interval] : Timers) {
        QCOMPARE(Timer->interval(), Interval);
        QVERIFY(!Timer->isActive());
    }

    // COM1, 19200 baud, 8 data bits, even parity, 1 stop bit, closed.
    const TModbusM* MB = Form->MB;
    QCOMPARE(MB->objectName(), QStringLiteral("MB"));
    QCOMPARE(MB->ComPort(), pnCOM1);
    QCOMPARE(MB->ComPortSpeed(), br19200);
    QCOMPARE(MB->ComPortDataBits(), db8BITS);
    QCOMPARE(MB->ComPortParity(), ptEVEN);
    QCOMPARE(MB->ComPortStopBits(), sb1BITS);
    QCOMPARE(MB->ComPortHwHandshaking(), hhNONE);
    QCOMPARE(MB->SlaveId, quint8(1));
    QCOMPARE(MB->FunctionCode, quint8(3));
    QCOMPARE(MB->Offset, quint16(0));
    QCOMPARE(MB->Quantity, quint16(1));
    QCOMPARE(MB->RegisterDim, quint8(2));
    QCOMPARE(MB->Timeout(), quint16(1000));
    QVERIFY(!MB->Connected());
}

void TstMainWindow::typedAddressIsNotAddedToList() {
    QLineEdit* Edit = Form->CBAddr->lineEdit();
    // Selecting first makes the typed text replace "1" instead of giving "117".
    Edit->selectAll();
    QTest::keyClicks(Edit, QStringLiteral("17"));
    QTest::keyClick(Edit, Qt::Key_Return);
    // On Return an editable QComboBox normally inserts the text as a new item. The list staying
    // {"1"} shows the form keeps it out, while the text itself stays in the edit.
    QCOMPARE(ItemsOf(Form->CBAddr), QStringList{"1"});
    QCOMPARE(Form->CBAddr->currentText(), QStringLiteral("17"));
}

void TstMainWindow::valueTableAtStart() {
    // Placed by the window's layout as it is shown.
    Form->show();
    const TStringGrid* Grid = Form->Grid;
    QCOMPARE(Grid->columnCount(), 2);
    QCOMPARE(Grid->rowCount(), 11);
    QVERIFY(Grid->horizontalHeader()->isHidden());
    QVERIFY(Grid->verticalHeader()->isHidden());
    QCOMPARE(Grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(Grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(Grid->showGrid());
    QCOMPARE(Grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(Grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // These widths are lower bounds; valueTableFitsItsTexts checks that they suffice for the
    // texts.
    QVERIFY(Grid->columnWidth(0) >= 122);
    QVERIFY(Grid->columnWidth(1) >= 110);
    // The 11 rows of 22 pixels fill the grid exactly.
    QCOMPARE(Grid->height(), 11 * 22 + 2 * Grid->frameWidth());
    // The width is exactly both columns plus the frame, so no spare strip or scroll bar remains.
    QCOMPARE(Grid->width(), Grid->columnWidth(0) + Grid->columnWidth(1) + 2 * Grid->frameWidth());

    // Labels of kind 3, the device kind CBDev selects at start.
    const QStringList Kind3{
        "Сер. номер",    "Газ, %об.",       "t, С",          "Статус",
        "Диапазон, %об", "Порог №1, %об",   "Порог №2, %об", "Газ магн. град-ки, %об",
        "Ток, мА",       "Время работы, с", "Версия ПО"};
    for (int Row = 0; Row < 11; ++Row) {
        QCOMPARE(Grid->rowHeight(Row), 22);
        QCOMPARE(Grid->Cells(0, Row), Kind3[Row]);
        QCOMPARE(Grid->Cells(1, Row), QString());
        // Label cells can be neither edited nor selected. Value cells cannot be edited but stay
        // selectable.
        QVERIFY(!(Grid->item(Row, 0)->flags() & (Qt::ItemIsEditable | Qt::ItemIsSelectable)));
        QVERIFY(!(Grid->item(Row, 1)->flags() & Qt::ItemIsEditable));
        // Label cells are painted in the button colour of the table's palette.
        QCOMPARE(Grid->item(Row, 0)->background().color(), Grid->palette().button().color());
    }
}

void TstMainWindow::valueTableFitsItsTexts() {
    const TStringGrid* Grid = Form->Grid;
    const QFontMetrics Metrics(Grid->font());
    // The delegate keeps a margin on each side of the text.
    const int Margin = 2 * (Grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    // The labels of every kind are checked, since the column width does not change with the kind.
    for (const auto& Labels : RowLabels)
        for (QStringView Label : Labels)
            QVERIFY2(Metrics.horizontalAdvance(Label.toString()) + Margin <= Grid->columnWidth(0),
                     qPrintable(Label.toString()));
    // The widest values: the lowest 32-bit integer, and a decimal written with a comma and with a
    // point, for both locale settings.
    for (const QString Value : {"-2147483648", "655,40", "655.40"})
        QVERIFY2(Metrics.horizontalAdvance(Value) + Margin <= Grid->columnWidth(1),
                 qPrintable(Value));
    QVERIFY(Metrics.height() <= Grid->rowHeight(0));
}

void TstMainWindow::tabOrderAndFocus() {
    // The output fixed, so that the radio buttons take part. Of the two, only the selected one
    // is a tab stop.
    Form->Box4->setEnabled(true);
    // Disabled widgets are skipped by Tab, and both radio buttons start disabled.
    Form->Box20->setEnabled(true);
    Form->show();
    // Keyboard focus moves only within the active window.
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    // The chain is walked twice, once with each radio button checked, since only the checked one
    // of an exclusive pair is in the chain.
    for (QRadioButton* Selected : {Form->Box4, Form->Box20}) {
        Selected->setChecked(true);
        // The order ends with CBPortNum again, so the chain is seen to wrap around.
        const QList<QWidget*> Order{
            Form->CBPortNum, Form->CBPortSpeed, Form->CBParity, Form->CBDev,  Form->CBAddr,
            Form->Grid,      Form->BtInit,      Form->BtZero,   Form->BoxFix, Selected,
            Form->BoxAuto,   Form->BtCalb,      Form->CBPortNum};
        Order.first()->setFocus(Qt::TabFocusReason);
        for (QWidget* Expected : Order) {
            QWidget* Focused = QApplication::focusWidget();
            // For the editable CBAddr the focus lands on its inner line edit, hence the ancestor
            // check.
            QVERIFY2(Focused == Expected || Expected->isAncestorOf(Focused),
                     qPrintable(Expected->objectName()));
            // Tab goes to whichever widget holds focus, so the next loop step sees where it moved.
            QTest::keyClick(Focused, Qt::Key_Tab);
        }
    }
    // Tool buttons never take focus, which keeps the four value buttons out of the chain.
    for (const QWidget* Control : Form->findChildren<QToolButton*>())
        QCOMPARE(Control->focusPolicy(), Qt::NoFocus);
    for (const QWidget* Control : Form->findChildren<QLabel*>())
        QVERIFY(!(Control->focusPolicy() & Qt::TabFocus));
}

void TstMainWindow::valueButtonsPicture() {
    // The picture is rebuilt for each use, and the buttons' icons must equal a fresh copy.
    const QImage Picture = ArrowsPicture().toImage();
    QCOMPARE(Picture.size(), QSize(16, 16));
    QCOMPARE(qAlpha(Picture.pixel(0, 0)), 0);
    // The upper arrow's tip is at the right, the lower one's at the left.
    auto Green = [&](int X, int Y) {
        const QColor C = Picture.pixelColor(X, Y);
        return C.alpha() == 255 && C.green() > 100 && C.red() < 50 && C.blue() < 50;
    };
    QVERIFY(Green(14, 3) && !Green(1, 0));
    QVERIFY(Green(1, 11) && !Green(14, 8));
    for (QToolButton* Button :
         {Form->SBtWrLimit1, Form->SBtWrLimit2, Form->SBtWrMagnet, Form->SBtWrCurrent}) {
        QVERIFY(Button->autoRaise());
        QCOMPARE(Button->text(), QString());
        // Icons are compared as images, since pixmaps do not compare by content.
        QCOMPARE(Button->icon().pixmap(16, 16).toImage(), ArrowsPicture().toImage());
    }
}

void TstMainWindow::valueButtonsBesideTheirRows_data() {
    QTest::addColumn<QSize>("larger");
    // Zero growth checks the design layout; the second row adds 150 by 121 pixels.
    QTest::newRow("design size") << QSize(0, 0);
    QTest::newRow("enlarged") << QSize(150, 121);
}

// Made larger, the window gives the room to the table, whose rows still fill it; smaller than
// its design it does not get.
void TstMainWindow::valueButtonsBesideTheirRows() {
    QFETCH(QSize, larger);
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    // The size at first show is the design size, which stateAtStart shows is also the minimum.
    const QSize Design = Form->size();
    const QSize GridDesign = Form->Grid->minimumSize();
    // Halving is refused because the minimum equals the design size.
    Form->resize(Design / 2);
    QCOMPARE(Form->size(), Design);
    Form->resize(Design + larger);
    // The layout applies the new size asynchronously, so the grid size is polled until all of the
    // growth has reached the table.
    QTRY_COMPARE(Form->Grid->size(), GridDesign + larger);
    // The row heights must sum to the inner height. For example, 121 extra pixels on 11 rows of 22
    // give 363 pixels of rows in total.
    int Rows = 0;
    for (int Row = 0; Row < Form->Grid->rowCount(); ++Row)
        Rows += Form->Grid->rowHeight(Row);
    QCOMPARE(Rows + 2 * Form->Grid->frameWidth(), Form->Grid->height());
    QCOMPARE(Form->Grid->columnWidth(0) + Form->Grid->columnWidth(1) + 2 * Form->Grid->frameWidth(),
             Form->Grid->width());
    const QList<QToolButton*> Buttons{Form->SBtWrLimit1, Form->SBtWrLimit2, Form->SBtWrMagnet,
                                      Form->SBtWrCurrent};
    const QRect GridRect = Form->Grid->geometry();
    for (int i = 0; i < Buttons.size(); ++i) {
        // Rows 5 to 8 hold the four values the buttons write. visualRect is in viewport
        // coordinates, so it is moved into form coordinates.
        const QRect Row = Form->Grid->visualRect(Form->Grid->model()->index(5 + i, 1))
                              .translated(Form->Grid->viewport()->mapTo(Form.get(), QPoint()));
        // The buttons follow the rows at the next layout pass.
        QTRY_VERIFY2(qAbs(Buttons[i]->geometry().center().y() - Row.center().y()) <= 1,
                     qPrintable(Buttons[i]->objectName()));
        const QRect Button = Buttons[i]->geometry();
        // Each button is exactly as tall as its row.
        QCOMPARE(Button.height(), Form->Grid->rowHeight(5 + i));
        // Each button starts right of the table, at most 8 pixels from its edge.
        QVERIFY2(Button.left() >= GridRect.right() && Button.left() - GridRect.right() <= 8,
                 qPrintable(Buttons[i]->objectName()));
    }
}

void TstMainWindow::devKindChange_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("readCount");
    // Tags of BtCalb, SBtWrLimit1, SBtWrLimit2, SBtWrMagnet, SBtWrCurrent.
    QTest::addColumn<QList<int>>("tags");
    // Enabled: SBtWrLimit1, SBtWrLimit2, SBtWrMagnet, SBtWrCurrent, GBCur.
    QTest::addColumn<QList<bool>>("enabled");
    // Per kind: the registers read, the five tags and the enabled states. For example, kind 4
    // reads 7 registers and moves BtCalb's tag to 5 and SBtWrLimit1's to 6.
    QTest::newRow("kind 0") << 0 << 6 << QList<int>{2, 8, 9, 7, 10}
                            << QList<bool>{false, false, false, false, false};
    QTest::newRow("kind 1") << 1 << 9 << QList<int>{2, 8, 9, 7, 10}
                            << QList<bool>{true, true, true, false, false};
    QTest::newRow("kind 2") << 2 << 12 << QList<int>{2, 8, 9, 7, 10}
                            << QList<bool>{true, true, true, true, true};
    QTest::newRow("kind 3") << 3 << 13 << QList<int>{2, 8, 9, 7, 10}
                            << QList<bool>{true, true, true, true, true};
    QTest::newRow("kind 4") << 4 << 7 << QList<int>{5, 6, 7, 7, 10}
                            << QList<bool>{true, false, false, false, false};
    QTest::newRow("kind 5") << 5 << 11 << QList<int>{5, 6, 7, 7, 10}
                            << QList<bool>{true, true, false, false, false};
}

void TstMainWindow::devKindChange() {
    QFETCH(int, kind);
    QFETCH(int, readCount);
    QFETCH(QList<int>, tags);
    QFETCH(QList<bool>, enabled);
    // The value cells are filled so that clearing them on a kind change is seen.
    for (int Row = 0; Row < 11; ++Row)
        Form->Grid->SetCells(1, Row, QStringLiteral("old"));
    // Start from the opposite enabled states, so each one is seen to be set.
    for (QWidget* Control : QList<QWidget*>{Form->SBtWrLimit1, Form->SBtWrLimit2, Form->SBtWrMagnet,
                                            Form->SBtWrCurrent, Form->GBCur})
        Control->setEnabled(!enabled[0]);

    // Goes through activated, so the form's change handler runs as for an operator.
    Choose(Form->CBDev, kind);

    QCOMPARE(Form->FDevKind, kind);
    QCOMPARE(Form->FReadStart, quint8(1));
    QCOMPARE(int(Form->FReadCount), readCount);
    for (int Row = 0; Row < 11; ++Row) {
        // RowLabels holds the label column for each kind, indexed by the kind.
        QCOMPARE(Form->Grid->Cells(0, Row), RowLabels[kind][Row].toString());
        QCOMPARE(Form->Grid->Cells(1, Row), QString());
    }
    const QList<QObject*> Tagged{Form->BtCalb, Form->SBtWrLimit1, Form->SBtWrLimit2,
                                 Form->SBtWrMagnet, Form->SBtWrCurrent};
    for (int i = 0; i < Tagged.size(); ++i)
        QVERIFY2(Tag(Tagged[i]) == tags[i], qPrintable(Tagged[i]->objectName()));
    const QList<QWidget*> Switched{Form->SBtWrLimit1, Form->SBtWrLimit2, Form->SBtWrMagnet,
                                   Form->SBtWrCurrent, Form->GBCur};
    for (int i = 0; i < Switched.size(); ++i)
        QVERIFY2(Switched[i]->isEnabled() == enabled[i], qPrintable(Switched[i]->objectName()));
    // The calibration button stays enabled for every kind.
    QVERIFY(Form->BtCalb->isEnabled());
}

void TstMainWindow::devKindChangeKeepsOtherControls() {
    // The stored reply fills registers from 1 onward; it must survive the kind changes below.
    RegImage.StoreReply(1, QByteArray::fromHex("0400 04d2"));
    {
        // The output as fixed by an earlier reply; no write is meant here.
        const QSignalBlocker Quiet(Form->BoxFix);
        Form->BoxFix->setChecked(true);
    }
    Form->Box20->setEnabled(true);
    Form->Box20->setChecked(true);
    Form->CBAddr->setEditText(QStringLiteral("17"));
    // Kind 0 disables all the switched controls and kind 2 enables them again, so the states are
    // taken through both sides.
    Choose(Form->CBDev, 0);
    Choose(Form->CBDev, 2);
    // The group is enabled as a whole; its members keep their own states.
    QVERIFY(Form->BoxFix->isChecked());
    QVERIFY(Form->Box20->isChecked() && Form->Box20->isEnabled());
    QVERIFY(!Form->Box4->isEnabled());
    QCOMPARE(Form->CBAddr->currentText(), QStringLiteral("17"));
    // A kind change leaves the register image as it was.
    QCOMPARE(RegImage[1], quint16(0x0400));
    QCOMPARE(RegImage[2], quint16(1234));
}

void TstMainWindow::devKindRoundTripFiveToThree() {
    // Kind 5 moves the tags and shortens the read; switching back must restore every kind 3
    // setting.
    Choose(Form->CBDev, 5);
    Form->Grid->SetCells(1, 0, QStringLiteral("123"));
    Choose(Form->CBDev, 3);
    QCOMPARE(Tag(Form->BtCalb), 2);
    QCOMPARE(Tag(Form->SBtWrLimit1), 8);
    QCOMPARE(Tag(Form->SBtWrLimit2), 9);
    for (QWidget* Control : QList<QWidget*>{Form->SBtWrLimit1, Form->SBtWrLimit2, Form->SBtWrMagnet,
                                            Form->SBtWrCurrent, Form->GBCur})
        QVERIFY2(Control->isEnabled(), qPrintable(Control->objectName()));
    QCOMPARE(Form->FReadCount, quint8(13));
    QCOMPARE(Form->Grid->Cells(0, 10), QStringLiteral("Версия ПО"));
    QCOMPARE(Form->Grid->Cells(0, 4), QStringLiteral("Диапазон, %об"));
    // The value typed under kind 5 is cleared by the switch.
    QCOMPARE(Form->Grid->Cells(1, 0), QString());
}

void TstMainWindow::showValuesWritesOnlyTheKindsRows() {
    // With the Russian locale decimals are written with a comma; the C locale is set back at the
    // end for later tests.
    QLocale::setDefault(QLocale(QLocale::Russian));
    // Kind 4: serial 0x0001_0002, gas 9999, temperature 2345, status 0x1A2F, threshold 1 1234,
    // version 101.
    RegImage.StoreReply(1, QByteArray::fromHex("0002 0001 1a2f 0929 270f 04d2 0065"));
    Choose(Form->CBDev, 4);
    // Kind 4 shows six values, so rows 6 to 10 get markers that ShowValues must leave alone.
    for (int Row = 6; Row < 11; ++Row)
        Form->Grid->SetCells(1, Row, QStringLiteral("kept %1").arg(Row));
    Form->ShowValues();
    // The expected texts of the six value rows, in row order.
    const QStringList Written{"65538", "270F", "23,45", "1A2F", "1,01", "12,34"};
    for (int Row = 0; Row < Written.size(); ++Row)
        QCOMPARE(Form->Grid->Cells(1, Row), Written[Row]);
    for (int Row = 6; Row < 11; ++Row)
        QCOMPARE(Form->Grid->Cells(1, Row), QStringLiteral("kept %1").arg(Row));
    QLocale::setDefault(QLocale::c());
}

void TstMainWindow::portSelectorsReachMaster_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("item");
    // ordinal is the master's expected enum value. For the port number it equals the item index,
    // e.g. item 6 ("COM7") gives 6.
    QTest::addColumn<int>("ordinal");
    QTest::newRow("COM2") << "CBPortNum" << 1 << 1;
    QTest::newRow("COM7") << "CBPortNum" << 6 << 6;
    QTest::newRow("COM10") << "CBPortNum" << 9 << 9;
    QTest::newRow("1200") << "CBPortSpeed" << 0 << int(br1200);
    QTest::newRow("9600") << "CBPortSpeed" << 3 << int(br9600);
    QTest::newRow("38400") << "CBPortSpeed" << 5 << int(br38400);
    QTest::newRow("57600") << "CBPortSpeed" << 6 << int(br57600);
    QTest::newRow("115200") << "CBPortSpeed" << 7 << int(br115200);
    QTest::newRow("None") << "CBParity" << 0 << int(ptNONE);
    QTest::newRow("Odd") << "CBParity" << 1 << int(ptODD);
}

void TstMainWindow::portSelectorsReachMaster() {
    QFETCH(QString, name);
    QFETCH(int, item);
    QFETCH(int, ordinal);
    Choose(Form->findChild<QComboBox*>(name), item);
    // All three master settings are read after the choice.
    const QMap<QString, int> Setting{{"CBPortNum", Form->MB->ComPort()},
                                     {"CBPortSpeed", Form->MB->ComPortSpeed()},
                                     {"CBParity", Form->MB->ComPortParity()}};
    QCOMPARE(Setting.value(name), ordinal);
    // The other two settings stay as they were.
    QCOMPARE(Setting.value("CBPortNum") == pnCOM1, name != QLatin1String("CBPortNum"));
    QCOMPARE(Setting.value("CBPortSpeed") == br19200, name != QLatin1String("CBPortSpeed"));
    QCOMPARE(Setting.value("CBParity") == ptEVEN, name != QLatin1String("CBParity"));
}

void TstMainWindow::speedAndParityApplyToOpenPort() {
    // A pty keeps the speed and PARODD but always clears PARENB, so odd against even parity is
    // what can be seen on it.
    TPtyPort Port;
    // Connect opens the pty through the path registered as port 1.
    QVERIFY(Form->MB->Connect());
    QCOMPARE(Port.Speed(), speed_t(B19200));
    // Even parity shows as PARODD clear.
    QCOMPARE(Port.Settings().c_cflag & PARODD, tcflag_t(0));

    // Item 5 of the speed list is 38400.
    Choose(Form->CBPortSpeed, 5);
    QCOMPARE(Port.Speed(), speed_t(B38400));
    Choose(Form->CBParity, 1);
    QCOMPARE(Port.Settings().c_cflag & PARODD, tcflag_t(PARODD));
    Choose(Form->CBParity, 2);
    QCOMPARE(Port.Settings().c_cflag & PARODD, tcflag_t(0));
    Choose(Form->CBPortSpeed, 7);
    QCOMPARE(Port.Speed(), speed_t(B115200));
    // Speed and parity changes are applied to the open line without closing it.
    QVERIFY(Form->MB->Connected());
}

// A port left open with nothing out on it (as the line view leaves the window's) is closed, and
// the port chosen taken at once.
void TstMainWindow::portNumberTakenWhileOpenAndIdle() {
    TPtyPort Port;
    QVERIFY(Form->MB->Connect());
    // Item 2 of the port list is COM3.
    Choose(Form->CBPortNum, 2);
    QCOMPARE(Form->MB->ComPort(), pnCOM3);
    QVERIFY(!Form->MB->Connected());
}

void TstMainWindow::closingWindowClosesPort() {
    // The pty is registered as port 1 before the form's master connects.
    TPtyPort Port;
    Form->show();
    QVERIFY(Form->MB->Connect());
    // close returns true once the window has accepted the close.
    QVERIFY(Form->close());
    QVERIFY(!Form->MB->Connected());
    // The port is free again: another master can take it.
    TModbusM Other;
    Other.SetComPort(pnCOM1);
    QVERIFY(Other.Connect());
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
