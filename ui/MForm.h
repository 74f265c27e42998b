#pragma once

#include "CommandWarning.h"
#include "DataByte.h"
#include "DevKinds.h"
#include "Instruments.h"
#include "KindProbe.h"
#include "LineSweepPlan.h"
#include "RegImage.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QEventLoop;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class TBusService;
class TDlgForm;
struct TEntryTarget;
struct TEntryTo;
class TModbusM;
class TStatusBar;
class TStringGrid;

// Last known words of the registers of the instrument the table shows; only accepted replies
// write it. The write rules and the commands take each instrument's own (ImageOf).
extern TRegImage RegImage;

// The main window. Every control is a public member under its objectName, so handlers in
// other files of this class and the tests reach it directly.
class TMForm : public QWidget {
    Q_OBJECT
public:
    explicit TMForm(QWidget* Parent = nullptr);
    ~TMForm() override;

    // Window state.
    bool FScanning = false;
    bool FPending = false;
    qint32 FFoundCount = 0;
    qint32 FDevKind = 0;
    quint8 FReadStart = 1;
    quint8 FReadCount = 13;
    quint8 FScanAddr = 1;
    qint32 FTxCount = 0;
    qint32 FRxCount = 0;
    qint32 FErrCount = 0;

    // "Связь": the serial port.
    QGroupBox* GBPort = nullptr;
    QLabel* LabelPort = nullptr;
    QComboBox* CBPortNum = nullptr;
    QLabel* LabelSpeed = nullptr;
    QComboBox* CBPortSpeed = nullptr;
    QLabel* LabelParity = nullptr;
    QComboBox* CBParity = nullptr;
    QToolButton* SBtFind = nullptr;

    // "Прибор": device kind and slave address.
    QGroupBox* GBDev = nullptr;
    QLabel* LabelType = nullptr;
    QComboBox* CBDev = nullptr;
    QLabel* LabelAddr = nullptr;
    QComboBox* CBAddr = nullptr;
    QToolButton* SBtGo = nullptr;

    // The value table and the buttons beside rows 5..8.
    QLabel* Label4 = nullptr;
    TStringGrid* Grid = nullptr;
    QToolButton* SBtWrLimit1 = nullptr;
    QToolButton* SBtWrLimit2 = nullptr;
    QToolButton* SBtWrMagnet = nullptr;
    QToolButton* SBtWrCurrent = nullptr;

    // Reading and commands.
    QCheckBox* BoxAuto = nullptr;
    QToolButton* SBtRead = nullptr;
    QPushButton* BtZero = nullptr;
    QPushButton* BtCalb = nullptr;
    QPushButton* BtInit = nullptr;

    // "Ток": the analogue current output.
    QGroupBox* GBCur = nullptr;
    QCheckBox* BoxFix = nullptr;
    QRadioButton* Box4 = nullptr;
    QRadioButton* Box20 = nullptr;

    TStatusBar* StBar = nullptr;
    // Beside the table: when its values were received, once they are no longer current.
    QLabel* LabelAge = nullptr;
    // In the status bar: switches to the kind that the instrument addressed said it is.
    QPushButton* BtKind = nullptr;

    QTimer* TimerEdit = nullptr;
    QTimer* TimerAuto = nullptr;
    QTimer* TimerOnes = nullptr;

    TModbusM* MB = nullptr;
    // The way to the bus of everything the window opens (the line view, procedures, dialogs):
    // MB is lent to it for the window's port.
    TBusService* Bus = nullptr;

    // Port selectors.
    void CBPortNumChange(QObject* Sender);
    void CBPortSpeedChange(QObject* Sender);
    void CBParityChange(QObject* Sender);
    // Tooltips of the port list: what each port stands for, enumerated afresh.
    void ShowPortDetails();

    // Applies the device kind selected in CBDev.
    void CBDevChange(QObject* Sender);
    // Redraws the value column from RegImage for FDevKind.
    void ShowValues();

    // Everything known of each instrument met, by its port's device and address.
    TInstruments Instruments;
    // The device (path or URL) of the port the master is on; it takes the port chosen in the
    // list once nothing is out on it.
    QString PortDevice() const;
    // The device of the port chosen in the list.
    QString ChosenDevice() const;
    // The words of the instrument at Address (0: the address field's) on the selected port,
    // read under the kind selected; none before such a reply.
    const TRegImage& ImageOf(quint8 Address) const;
    // The words of the instrument at Address on Device, read under Kind; none otherwise.
    const TRegImage& ImageOf(const QString& Device, quint8 Address, int Kind) const;
    // The table's text of Row while the table shows the instrument at Address under the kind
    // selected; empty otherwise.
    QString ShownText(quint8 Address, int Row) const;
    // No exchange, kind question or waiting command is left to run.
    bool Settled() const;

    void FormClose(QObject* Sender);

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreatePortGroup();
    void CreateDevGroup();
    void CreateGrid();
    void CreateValueButtons();
    void CreateCommands();
    void CreateCurrentGroup();
    void CreateTimers();
    void CreateMB();
    void CreateBus();
    void SetupEcho();
    void ArrangeControls();
    void ArrangeTabOrder();
    void ConnectHandlers();
    void ApplyKind();
    void ApplyKindControls();
    void ApplyTags(const TWriteTargets& Tags);
    void ShowCounters();

public:
    // Parameter commands and the value entry dialog (MFormCommands.cpp).
    // The dialog is created once at start-up, beside the window; the caller owns it.
    std::unique_ptr<TDlgForm> CreateDlgForm();
    TDlgForm* DlgForm = nullptr;

    void SBtWrLimit1Click(QObject* Sender);
    void SBtWrLimit2Click(QObject* Sender);
    void SBtWrMagnetClick(QObject* Sender);
    void SBtWrCurrentClick(QObject* Sender);
    void BtCalbClick(QObject* Sender);
    void BtZeroClick(QObject* Sender);
    void BtInitClick(QObject* Sender);
    void SBtGoClick(QObject* Sender);
    // An operator command waits for the exchange on the line.
    bool HasWaitingCommand() const { return bool(FWaitingCommand); }
    // Waits in the event loop until Done, for the release of an output that a close or a change
    // of instrument waits on; false when the window went meanwhile.
    bool WaitFor(const std::function<bool()>& Done);
    void BoxFixClick(QObject* Sender);
    void Box4Enter(QObject* Sender);
    void Box20Enter(QObject* Sender);

private:
    void SetupCommands();
    bool ReplyReceived() const;
    bool OutputFixed() const;
    bool CalibrationAllowed() const;
    void OpenValueDialog(int Row, const QObject* Button);
    // The value dialog's write, to the instrument it was opened for.
    int WriteEntry(const TEntryTo& To, quint8 Register, qint32 Value);
    void WriteThroughBus(const TEntryTo& To, quint8 Register, quint16 Word);
    TEntryTarget DescribeEntry(const TEntryTo& To, int Register) const;
    void WriteGasCommand(quint16 Code);
    void SendServiceSwitch();

public:
    // Commands that change what an instrument measures or take it off the line ask first,
    // naming it (MFormConfirm.cpp).
    QString InstrumentText() const;
    QString InstrumentText(const QString& Device, const QString& Address, int Kind,
                           const QString& Serial) const;
    // Names Instrument, or the one a command pressed now goes to when it is empty. The reason
    // given is kept for the write it lets go.
    bool Confirmed(TCommand Command, const QString& Value = QString(),
                   const QString& Instrument = QString());
    // That reason, once: the journal's record of the write takes it.
    QString TakeReason() { return std::exchange(FReason, QString()); }
    // Asks before leaving instruments with their output fixed (MFormRelease.cpp): true to go
    // on, each released or left as it is; false when the operator stays or a release failed.
    // The instrument at Address on the port and under the kind selected, before a change:
    bool OutputLeftAsAsked(quint8 Address);
    // Every instrument met, before the window closes:
    bool OutputsLeftAsAsked();

private:
    int AskLeaving(const QString& Instrument, const QString& Going);
    bool ReleaseOutput(const TFixedOutput& Fixed);
    QString SerialOf(quint8 Address) const;
    void TurnTo(int Item, quint8 Address, std::optional<int> Kind);
    // The port list's item that stands for Device; -1 when none does.
    int PortItemOf(const QString& Device) const;
    // That item's name ("COM2"); the device itself when no item stands for it.
    QString PortNameOf(const QString& Device) const;
    void CBAddrChange();
    QString FAddrText;       // the address field's text, as last taken
    bool FSelecting = false; // the selection changes from code: nothing is asked
    bool FLeaving = false;   // an instrument with its output fixed is being left

public:
    // Finding the line's settings (MFormSweep.cpp): a sweep scans at settings it puts on the
    // master alone; the selectors keep the operator's until found ones are taken.
    TLineSetting LineInUse() const;
    // The selectors' settings, which the line's other ports are polled at.
    TLineSetting ChosenLine() const;
    // What the instruments of the line answered holds only for the settings they answered at.
    void UseLine(const TLineSetting& Line);
    // The selectors take Line's speed and parity, as the operator's choice would.
    void TakeLine(const TLineSetting& Line);
    // The address list with each item's details, and the address field's text.
    struct TAddressList {
        std::vector<QMap<int, QVariant>> Items;
        QString Text;
    };
    TAddressList AddressList() const;
    void PutAddressList(const TAddressList& List);
    // Selects a scan's find in the address list, with its kind where known.
    void SelectFound(quint8 Address);

public:
    // The bus on the window's master (MFormLine.cpp): it sends on the window's port only while
    // nothing of the window's is outstanding or due within WithinMs, no close waits and no
    // instrument is being left; a command pressed meanwhile waits for its exchange.
    bool LineFree(int WithinMs) const;
    void SetLineExchange(bool Busy);
    // The bus's exchange on a port with a master of its own; the window waits for it there.
    void SetLineOwnExchange(const QString& Device, bool Busy);
    // The master takes the port chosen in the list, unless an exchange is out on it.
    void TakeChosenPort();
    // Selects an instrument as the operator would: port, address and, where known, kind.
    void SelectInstrument(int Port, quint8 Address, std::optional<int> Kind);

public:
    // Requests, their outcomes and the reading modes (MFormRequests.cpp, MFormOutcome.cpp,
    // MFormReading.cpp). The two requests return a TRequestResult code (Requests.h).
    int ReadRegisters(quint8 Address, quint8 First, quint8 Count);
    int WriteRegister(quint8 Address, quint8 Register, qint32 Value);
    void MBResponseReady(QObject* Sender);
    void MBError(QObject* Sender, const QString& ErrorMsg);

    void SBtReadClick(QObject* Sender);
    void BoxAutoClick(QObject* Sender);
    void TimerAutoTimer(QObject* Sender);
    void SBtFindClick(QObject* Sender);
    void TimerOnesTimer(QObject* Sender);
    void TimerEditTimer(QObject* Sender);

    // Interval of TimerAuto between two scan probes, in ms.
    int FScanInterval = 1000;
    // Time-out of a scan probe in ms; 0 keeps the ticks of FScanInterval, any other value
    // sends each probe as soon as the previous one's outcome is handled.
    quint16 FScanTimeout = 0;

private:
    void SetupReading();
    std::optional<quint8> WorkOutAddress(quint8 Address);
    bool OpenPort();
    bool ExchangeOutstanding() const;
    // What a request was sent for; kind probes are the window's own and count in no panel.
    enum class TPurpose { Operator, ScanProbe, KindProbe };
    int SendRequest(quint8 Slave, quint8 Function, quint8 Register);
    int SendExchange(quint8 Slave, quint8 Function, quint8 Register, TPurpose Purpose);
    int SendWrite(quint8 Slave, quint8 Register, quint16 Word);
    int WriteAfterRead(quint8 Slave, quint8 Address, quint8 Register, qint32 Value);
    bool FEchoAsked = false; // a write that waited for a read to show the line's echo
    void EndOutcome();
    void StartScan();
    void StopScan();
    void EnableOutsideScan(bool Enabled);
    void QuickScanNext();
    bool WaitForOutcome();
    void FollowFailedWrite(bool Acknowledged);
    void PutBackFailedWrite(quint16 Register);
    bool DrivesCurrent(quint16 Register) const;
    void ShowDrivenCurrent();
    bool FCurrentWritten = false; // the next read shows the current the output reports
    struct TSentTo;
    void StoreReply(TInstrument& Instrument, const TSentTo& To, quint16 Offset,
                    const TDataByte& Data);
    void NoteFailure();
    // A failure in the status bar and the error count, as the operator's exchanges show it.
    void ShowFailure(quint8 Slave, quint8 Code);
    // The line's echo, once found, is noted after the outcome shown next.
    void ShowEchoNote();
    int FEchoNote = 0; // the number of the port whose echo was found, until noted
    // Address, or the address field's when 0; 0 when the field holds no slave address.
    quint8 TargetAddress(quint8 Address) const;
    // The table shows the words of the instrument at Address (0: the address field's) on the
    // selected port, under the kind selected.
    bool TableShows(quint8 Address) const;
    // The table's values are current while its instrument is the one selected and its last
    // exchange did not fail.
    void ShowAge();
    bool HoldWhileBusy(std::function<void()> Command);
    void RunWaitingCommandLater();
    void RunWaitingCommand();
    // The fields that a command pressed now goes to.
    QString Target() const;

    // Which kind an instrument is (MFormKind.cpp): asked at the first contact, before a
    // command runs; a command to an instrument of another kind is refused with an offer.
    bool WithKnownKind(quint8 Address, std::function<void()> Command);
    void StartKindQuery(quint8 Address, bool Found);
    void SendKindProbe();
    void KindProbeEnded(bool Accepted);
    struct TKindQuery;
    void FinishKindQuery(bool Asked);
    void FailKindQuery(quint8 Code);
    void ShowFound(const TKindQuery& Query, TInstrument& Instrument);
    void OfferKind(quint8 Address, int Kind);
    void TakeOfferedKind();
    void FoundAddressChosen(int Index);

    bool FPortBoxOpen = false;             // a port error box is on screen
    bool FOpening = false;                 // the port is being opened (a connection under way)
    bool FLineExchange = false;            // the line view's exchange is on the master
    QSet<QString> FLineOwnExchanges;       // devices of the line's exchanges on masters of its own
    bool FCloseWhenOpened = false;         // the window was closed meanwhile
    QEventLoop* FOutcomeWait = nullptr;    // stopping a scan waits in it for the outcome
    std::function<void()> FWaitingCommand; // an operator command waiting for the master
    QString FWaitingTarget;                // the fields it was pressed for
    quint8 FLastAddress = 1;               // a refused address field turns back to it

    // The request out: to which instrument, under which kind, and why.
    struct TSentTo {
        QString Device;
        quint8 Address = 0;
        int Kind = 0;
        TPurpose Purpose = TPurpose::Operator;
    };
    TSentTo FSentTo;
    // The instrument whose kind is being asked, the probes' answers and the widest reply.
    struct TKindQuery {
        QString Device;
        quint8 Address;
        TKindProbe Probe;
        TDataByte Widest;
        bool Found;                  // by a scan
        QString ForTarget;           // of the command waiting for it; empty for a scan's find
        std::optional<quint8> Write; // the register of the write waiting for it
    };
    std::optional<TKindQuery> FKindQuery;

    // Given at the last confirmation, for the write it lets go.
    QString FReason;

    int FOfferedKind = -1;
    // The instrument whose values the table shows, and whether its last exchange failed.
    TSentTo FShown;
    QDateTime FShownAt;
    bool FShownFailed = false;

signals:
    // What happened, for the records and views that observe the window (FormRecords.h).
    // A write is about to go out; the port may still fail to open.
    void WriteSent(quint8 Address, quint8 Register, quint16 Value);
    // The port could not be opened for the request just made.
    void PortFailed();
    // The outcome of an exchange, before its follow-ups: 0 for an accepted reply, else the
    // master's error code.
    void ExchangeEnded(quint8 Function, quint16 Register, quint8 Code);
    // An accepted read reply is in the table.
    void ReadShown(quint8 Address);
    // A scan's find once its kind was asked: Kind -1 and no serial number when untold.
    void InstrumentFound(quint8 Address, int Kind, const QString& Serial);
    // A scan probes Address; and the scan is over.
    void ScanStep(int Address);
    void ScanEnded();
};
