#include "MForm.h"

#include "AlarmMarks.h"
#include "CalibrationWindow.h"
#include "DevKinds.h"
#include "Guarded.h"
#include "OrvikVersion.h"
#include "RowLabels.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "Tag.h"
#include "ValueTexts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

TRegImage RegImage;

namespace {

constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowCloseButtonHint;
// The window's font: 8 points, the size the layout was designed for.
constexpr int kFontPointSize = 8;

} // namespace

TMForm::TMForm(QWidget* Parent) : QWidget(Parent, kWindowFlags) {
    setObjectName(QStringLiteral("MForm"));
    setWindowTitle(QStringLiteral("ORVIK-X-XX Util v" ORVIK_RELEASE));
    QFont Font = font();
    Font.setPointSize(kFontPointSize);
    setFont(Font);

    CreatePortGroup();
    CreateDevGroup();
    CreateGrid();
    CreateValueButtons();
    CreateCommands();
    CreateCurrentGroup();
    StBar = new TStatusBar(this);
    StBar->setObjectName(QStringLiteral("StBar"));
    BtKind = new QPushButton(StBar);
    BtKind->setObjectName(QStringLiteral("BtKind"));
    BtKind->setMaximumHeight(StBar->PanelHeight());
    BtKind->hide();
    StBar->addPermanentWidget(BtKind);
    CreateTimers();
    CreateMB();
    ShowPortDetails();
    ArrangeControls();
    ArrangeTabOrder();
    ConnectHandlers();
    SetupCommands();
    SetupReading();
    CreateBus();

    ShowCounters();
    // Not CBDevChange: the controls are created in the start kind's enabled states, and the
    // value column is empty.
    ApplyKind();

    adjustSize();
    if (const QScreen* Screen = screen())
        move(Screen->availableGeometry().center() - rect().center());
}

TMForm::~TMForm() = default;

// Labels, targets and read window of the kind selected in CBDev.
void TMForm::ApplyKind() {
    FDevKind = CBDev->currentIndex();
    const TDevKind& Kind = DevKind(FDevKind);
    for (int Row = 0; Row < kRowCount; ++Row)
        Grid->SetCells(0, Row, ShownRowLabel(FDevKind, Row));
    ApplyTags(Kind.Tags);
    FReadStart = Kind.FReadStart;
    FReadCount = Kind.FReadCount;
}

void TMForm::ConnectHandlers() {
    connect(CBPortNum, &QComboBox::activated, this,
            Guarded([this] { CBPortNumChange(CBPortNum); }));
    connect(CBPortSpeed, &QComboBox::activated, this,
            Guarded([this] { CBPortSpeedChange(CBPortSpeed); }));
    connect(CBParity, &QComboBox::activated, this, Guarded([this] { CBParityChange(CBParity); }));
    connect(CBDev, &QComboBox::activated, this, Guarded([this] { CBDevChange(CBDev); }));
    connect(CBAddr, &QComboBox::activated, this,
            Guarded<int>([this](int Index) { FoundAddressChosen(Index); }));
    FAddrText = CBAddr->currentText();
    connect(CBAddr, &QComboBox::editTextChanged, this, Guarded([this] { CBAddrChange(); }));
    connect(BtKind, &QPushButton::clicked, this, Guarded([this] { TakeOfferedKind(); }));
}

// Closed while a connection is under way (the window's or the line view's on its master), the
// window would be deleted under the open.
void TMForm::closeEvent(QCloseEvent* Event) {
    if (FOpening || FLineExchange) {
        FCloseWhenOpened = true;
        Event->ignore();
        return;
    }
    // A close that waited is over here, whether the operator leaves or stays.
    FCloseWhenOpened = false;
    // A calibration running is asked about first; once its abort has put its output back, the
    // window closes again, and only fixed outputs left are asked about.
    bool Leave = true;
    RunGuarded([&] { Leave = CalibrationsLetClose(this) && OutputsLeftAsAsked(); });
    if (!Leave) {
        Event->ignore();
        return;
    }
    RunGuarded([this] { FormClose(this); });
    QWidget::closeEvent(Event);
}

void TMForm::ShowCounters() {
    StBar->SetPanelText(0, QStringLiteral("Tx: %1").arg(FTxCount));
    StBar->SetPanelText(1, QStringLiteral("Rx: %1").arg(FRxCount));
    StBar->SetPanelText(2, QStringLiteral("Err: %1").arg(FErrCount));
}

void TMForm::ApplyTags(const TWriteTargets& Tags) {
    SetTag(BtCalb, Tags.BtCalb);
    SetTag(SBtWrLimit1, Tags.SBtWrLimit1);
    SetTag(SBtWrLimit2, Tags.SBtWrLimit2);
    SetTag(SBtWrMagnet, Tags.SBtWrMagnet);
    SetTag(SBtWrCurrent, Tags.SBtWrCurrent);
}

void TMForm::CBDevChange(QObject*) {
    if (CBDev->currentIndex() != FDevKind && !OutputLeftAsAsked(TargetAddress(0))) {
        CBDev->setCurrentIndex(FDevKind);
        return;
    }
    ApplyKind();
    for (int Row = 0; Row < kRowCount; ++Row)
        Grid->SetCells(1, Row, QString());
    Grid->SetCellMark(1, kGasRow, QString(), QColor());
    FShown = {};
    ShowAge();
    ApplyKindControls();
}

void TMForm::ApplyKindControls() {
    const TKindControls& Enabled = DevKind(FDevKind).Enabled;
    SBtWrLimit1->setEnabled(Enabled.SBtWrLimit1);
    SBtWrLimit2->setEnabled(Enabled.SBtWrLimit2);
    SBtWrMagnet->setEnabled(Enabled.SBtWrMagnet);
    SBtWrCurrent->setEnabled(Enabled.SBtWrCurrent);
    GBCur->setEnabled(Enabled.GBCur);
}

void TMForm::ShowValues() {
    const TValueTexts Texts = ValueTexts(FDevKind, RegImage);
    for (int Row = 0; Row < kRowCount; ++Row)
        if (Texts[Row])
            Grid->SetCells(1, Row, *Texts[Row]);
    // The line view's decision, on the words the table shows.
    const TLineAlarm Alarm = LineAlarm({FDevKind, RegImage, {}});
    Grid->SetCellMark(1, kGasRow, AlarmWord(Alarm), AlarmColour(Alarm));
    ShowAge();
}
