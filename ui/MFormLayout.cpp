/*
 * Creates the main window's controls and lays them out: the port and instrument groups on the
 * left, the reading table with its four value buttons beside it, and the command column with the
 * current group on the right. Small helpers create each control with its object name and minimum
 * size. The Create methods must run before ArrangeControls and ArrangeTabOrder, which only place
 * and order the controls they made. The root layout never lets the window shrink below its design
 * size, and any room beyond that goes to the table.
 */
#include "MForm.h"

#include "AlarmMarks.h"
#include "ArrowsPicture.h"
#include "FoundItemDelegate.h"
#include "PortChoices.h"
#include "RowLabels.h"
#include "StatusBar.h"
#include "StringGrid.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Height of a table row at the design size; the value buttons start at this height and later
// follow the rows they face.
constexpr int kRowHeight = 22;
constexpr int kLabelColWidth = 122;
constexpr int kValueColWidth = 110;
// Widest texts of the value column.
const QStringList kWidestValues{QStringLiteral("-2147483648"), QStringLiteral("655,40")};

// Returns the same pointer, so creating and naming a control fit in one expression.
template <class T> T* Named(T* Control, const char* Name) {
    Control->setObjectName(QLatin1String(Name));
    return Control;
}

QLabel* NewLabel(const QString& Caption, const char* Name, QWidget* Parent) {
    return Named(new QLabel(Caption, Parent), Name);
}

QComboBox* NewList(const QStringList& Items, int Selected, int Width, const char* Name,
                   QWidget* Parent) {
    auto* List = Named(new QComboBox(Parent), Name);
    List->addItems(Items);
    List->setCurrentIndex(Selected);
    List->setMinimumWidth(Width);
    return List;
}

QToolButton* NewSpeedButton(const QString& Caption, const QSize& Size, const char* Name,
                            QWidget* Parent) {
    auto* Button = Named(new QToolButton(Parent), Name);
    Button->setText(Caption);
    Button->setMinimumSize(Size);
    // Speed buttons never take keyboard focus, so Tab passes over them; none of them appears in
    // ArrangeTabOrder.
    Button->setFocusPolicy(Qt::NoFocus);
    return Button;
}

QPushButton* NewButton(const QString& Caption, const QString& Hint, const char* Name,
                       QWidget* Parent) {
    auto* Button = Named(new QPushButton(Caption, Parent), Name);
    Button->setToolTip(Hint);
    Button->setMinimumSize(75, 25);
    return Button;
}

QTimer* NewTimer(int Interval, const char* Name, QObject* Parent) {
    auto* Timer = Named(new QTimer(Parent), Name);
    Timer->setInterval(Interval);
    return Timer;
}

// Labels in the first column, fields in the second.
void ArrangeFields(QGroupBox* Group, const QList<QPair<QLabel*, QWidget*>>& Rows) {
    // The layout is created on the group and becomes its layout. Column 1 takes all spare width
    // while each field stays left-aligned in it.
    auto* Layout = new QGridLayout(Group);
    for (int i = 0; i < Rows.size(); ++i) {
        Layout->addWidget(Rows[i].first, i, 0);
        Layout->addWidget(Rows[i].second, i, 1, Qt::AlignLeft);
    }
    Layout->setColumnStretch(1, 1);
}

// A layout that needs all the room it asks for: the window never gets smaller than its design
// (with whatever the records put in it, the menu bar), so its controls never overlap.
class TDesignLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    QSize minimumSize() const override { return sizeHint(); }
};

// Tab reaches a radio button only while it is selected, so moving into the group lands on the
// selected choice: the focus-entered handlers write the choice they land on.
void TabStopWhileSelected(QRadioButton* Button) {
    auto Apply = [Button](bool Selected) {
        Button->setFocusPolicy(Selected ? Qt::StrongFocus : Qt::ClickFocus);
    };
    Apply(Button->isChecked());
    // The button is the connection's context, so the connection ends with the button; the call
    // before it covers the state set before this function ran.
    QObject::connect(Button, &QRadioButton::toggled, Button, Apply);
}

} // namespace

void TMForm::CreatePortGroup() {
    GBPort = Named(new QGroupBox(tr("Связь"), this), "GBPort");
    GBPort->setMinimumWidth(181);
    LabelPort = NewLabel(tr("Порт:"), "LabelPort", GBPort);
    CBPortNum = NewList(PortItems(), 0, 69, "CBPortNum", GBPort);
    LabelSpeed = NewLabel(tr("Скорость:"), "LabelSpeed", GBPort);
    CBPortSpeed = NewList(SpeedItems(), 4, 69, "CBPortSpeed", GBPort);
    LabelParity = NewLabel(tr("Чётность:"), "LabelParity", GBPort);
    CBParity = NewList(ParityItems(), 2, 69, "CBParity", GBPort);
    ArrangeFields(GBPort,
                  {{LabelPort, CBPortNum}, {LabelSpeed, CBPortSpeed}, {LabelParity, CBParity}});
    SBtFind = NewSpeedButton(tr("Найти"), {81, 26}, "SBtFind", this);
}

void TMForm::CreateDevGroup() {
    GBDev = Named(new QGroupBox(tr("Прибор"), this), "GBDev");
    GBDev->setMinimumWidth(181);
    LabelType = NewLabel(tr("Тип:"), "LabelType", GBDev);
    QStringList Kinds;
    // One entry per kind in kind order, so a kind number is also its index in CBDev;
    // TakeOfferedKind, FoundAddressChosen and TurnTo set the list by kind number on that basis.
    for (int Kind = 0; Kind < kDevKindCount; ++Kind)
        Kinds << ShownKindName(Kind);
    CBDev = NewList(Kinds, kStartDevKind, 121, "CBDev", GBDev);
    LabelAddr = NewLabel(tr("Адрес:"), "LabelAddr", GBDev);
    CBAddr = NewList({QStringLiteral("1")}, 0, 61, "CBAddr", GBDev);
    CBAddr->setEditable(true);
    // Typing an address and pressing Enter selects it; the list holds only found instruments.
    CBAddr->setInsertPolicy(QComboBox::NoInsert);
    CBAddr->setMaximumWidth(61);
    CBAddr->setItemDelegate(new TFoundItemDelegate(CBAddr));
    // The list names each found address's kind and serial number beside it.
    CBAddr->view()->setMinimumWidth(260);
    ArrangeFields(GBDev, {{LabelType, CBDev}, {LabelAddr, CBAddr}});
    SBtGo = NewSpeedButton(tr("Переключить"), {81, 26}, "SBtGo", this);
    SBtGo->setCursor(Qt::PointingHandCursor);
    SBtGo->setToolTip(tr("Переключить на работу с ORVIK терминалом"));
}

void TMForm::CreateGrid() {
    Label4 = NewLabel(tr("Показания:"), "Label4", this);
    LabelAge = NewLabel(QString(), "LabelAge", this);
    // Two columns, labels and values, with kRowCount rows of kRowHeight each.
    Grid = Named(new TStringGrid(2, kRowCount, kRowHeight, this), "Grid");
    QStringList Labels;
    // Column 0 is sized for the widest label of every kind, so choosing another kind never resizes
    // the table.
    for (int Kind = 0; Kind < kDevKindCount; ++Kind)
        for (int Row = 0; Row < kRowCount; ++Row)
            Labels << ShownRowLabel(Kind, Row);
    Grid->SetColWidth(0, kLabelColWidth, Labels);
    // A gas reading with its alarm beside it.
    Grid->SetColWidth(
        1, kValueColWidth,
        kWidestValues + QStringList{QStringLiteral("655,40 ") + AlarmWord(TLineAlarm::Threshold2)});
}

void TMForm::CreateValueButtons() {
    // All four buttons share one picture, and each is fixed at 23 pixels wide.
    const QPixmap Picture = ArrowsPicture();
    auto New = [&](const char* Name, const QString& Hint) {
        QToolButton* Button = NewSpeedButton(QString(), {23, kRowHeight}, Name, this);
        Button->setAutoRaise(true);
        Button->setIcon(Picture);
        Button->setIconSize(Picture.size());
        Button->setFixedWidth(23);
        Button->setToolTip(Hint);
        return Button;
    };
    const QString Threshold = tr("Задать новый порог");
    SBtWrLimit1 = New("SBtWrLimit1", Threshold);
    SBtWrLimit2 = New("SBtWrLimit2", Threshold);
    SBtWrMagnet =
        New("SBtWrMagnet", tr("Задать новую концентрацию газа для магнитной градуировки"));
    SBtWrCurrent =
        New("SBtWrCurrent", tr("Указать текущее значение тока (только для границ диапазона)"));
}

void TMForm::CreateCommands() {
    BoxAuto = Named(new QCheckBox(tr("Авто"), this), "BoxAuto");
    SBtRead = NewSpeedButton(tr("Читать"), {75, 26}, "SBtRead", this);
    SBtRead->setToolTip(tr("Считать текущие показания из прибора"));
    BtZero =
        NewButton(tr("Уст. 0"), tr("Установка нуля показаний по концентрации"), "BtZero", this);
    BtCalb =
        NewButton(tr("Градуировка"), tr("Градуировка показаний по концентрации"), "BtCalb", this);
    BtInit = NewButton(tr("Сброс"), tr("Сброс градуировки показаний по концентрации к заводской"),
                       "BtInit", this);
}

void TMForm::CreateCurrentGroup() {
    GBCur = Named(new QGroupBox(tr("Ток"), this), "GBCur");
    GBCur->setMinimumWidth(113);
    BoxFix = Named(new QCheckBox(tr("Фиксировать"), GBCur), "BoxFix");
    Box4 = Named(new QRadioButton(tr("4мА"), GBCur), "Box4");
    Box4->setChecked(true);
    Box4->setEnabled(false);
    Box20 = Named(new QRadioButton(tr("20мА"), GBCur), "Box20");
    Box20->setEnabled(false);
    TabStopWhileSelected(Box4);
    TabStopWhileSelected(Box20);
    auto* Layout = new QGridLayout(GBCur);
    Layout->addWidget(BoxFix, 0, 0, 1, 2);
    Layout->addWidget(Box4, 1, 0);
    Layout->addWidget(Box20, 1, 1);
}

void TMForm::CreateTimers() {
    TimerEdit = NewTimer(200, "TimerEdit", this);
    TimerAuto = NewTimer(2000, "TimerAuto", this);
    TimerOnes = NewTimer(2000, "TimerOnes", this);
}

void TMForm::ArrangeControls() {
    auto* Left = new QVBoxLayout;
    Left->addWidget(GBPort);
    Left->addWidget(SBtFind, 0, Qt::AlignLeft);
    Left->addWidget(GBDev);
    Left->addWidget(SBtGo, 0, Qt::AlignLeft);
    Left->addStretch();

    // The value buttons sit beside rows 5 to 8 of the grid, however tall the rows are.
    auto* ValueButtons = new QVBoxLayout;
    ValueButtons->setSpacing(0);
    // Its height is set on each resize of the cells, so that the first button lines up with row 5.
    auto* AboveButtons = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    ValueButtons->addSpacerItem(AboveButtons);
    const QList<QToolButton*> Buttons{SBtWrLimit1, SBtWrLimit2, SBtWrMagnet, SBtWrCurrent};
    for (QToolButton* Button : Buttons)
        ValueButtons->addWidget(Button);
    ValueButtons->addStretch();
    Grid->OnCellsResized = [this, ValueButtons, AboveButtons, Buttons] {
        // The offset is the grid's frame plus row 5's position in the viewport, so a scrolled or
        // resized grid moves the buttons with it.
        AboveButtons->changeSize(0, Grid->frameWidth() + Grid->rowViewportPosition(5),
                                 QSizePolicy::Minimum, QSizePolicy::Fixed);
        for (int i = 0; i < Buttons.size(); ++i)
            Buttons[i]->setFixedHeight(Grid->rowHeight(5 + i));
        // changeSize alone does not make the layout recompute, so the layout is invalidated here.
        ValueButtons->invalidate();
    };
    // Called once now, so the buttons are placed before the grid first reports a resize.
    Grid->OnCellsResized();

    auto* Commands = new QVBoxLayout;
    Commands->addWidget(BoxAuto);
    Commands->addWidget(SBtRead);
    Commands->addSpacing(16);
    for (QPushButton* Button : {BtZero, BtCalb, BtInit})
        Commands->addWidget(Button);
    Commands->addStretch();
    Commands->addWidget(GBCur);

    auto* Values = new QGridLayout;
    Values->setHorizontalSpacing(4);
    Values->addWidget(Label4, 0, 0);
    // Label4 and LabelAge share one cell, one at its left edge and one at its right.
    Values->addWidget(LabelAge, 0, 0, Qt::AlignRight);
    // At the design size the grid keeps its rows of kRowHeight: what the controls on the left
    // need beyond it lies below it. Only a larger window gives the grid room.
    auto* GridColumn = new QVBoxLayout;
    GridColumn->setSpacing(0);
    GridColumn->addWidget(Grid, 1);
    // The spacer that the end of ArrangeControls sizes; it is item 1 of this layout, after the
    // grid.
    GridColumn->addSpacing(0);
    Values->addLayout(GridColumn, 1, 0);
    Values->addLayout(ValueButtons, 1, 1);
    Values->addLayout(Commands, 1, 2);
    // Reserves at least the current group's minimum width of 113 for the command column.
    Values->setColumnMinimumWidth(2, 113);
    Values->setRowStretch(1, 1);
    Values->setColumnStretch(0, 1);

    // Made larger than its design, the window gives the room to the table.
    auto* Top = new QHBoxLayout;
    Top->addLayout(Left);
    Top->addSpacing(4);
    Top->addLayout(Values, 1);

    auto* Root = new TDesignLayout(this);
    Root->setContentsMargins(6, 6, 6, 0);
    Root->addLayout(Top, 1);
    Root->addWidget(StBar);
    // Together with TDesignLayout's minimumSize, this makes the window's minimum size equal to its
    // size hint.
    Root->setSizeConstraint(QLayout::SetMinimumSize);
    // Runs after every control is placed, so both size hints are final. Any height the left column
    // needs beyond the values goes below the grid, so the rows keep kRowHeight. For example, a
    // left hint of 400 and a values hint of 350 give a 50 pixel spacer; when the values are
    // taller, qMax gives 0.
    GridColumn->itemAt(1)->spacerItem()->changeSize(
        0, qMax(0, Left->sizeHint().height() - Values->sizeHint().height()), QSizePolicy::Minimum,
        QSizePolicy::Fixed);
    // Without this the layout would keep the spacer's old height until something else invalidated
    // it.
    GridColumn->invalidate();
}

void TMForm::ArrangeTabOrder() {
    // The radio buttons take a Tab stop only while selected (TabStopWhileSelected), so of Box4 and
    // Box20 only the selected one is reached here.
    const QList<QWidget*> Order{CBPortNum, CBPortSpeed, CBParity, CBDev, CBAddr,  Grid,  BtInit,
                                BtZero,    BoxFix,      Box4,     Box20, BoxAuto, BtCalb};
    // Each call chains one widget after the one before it, building the whole cycle in the list's
    // order.
    for (int i = 1; i < Order.size(); ++i)
        setTabOrder(Order[i - 1], Order[i]);
}
