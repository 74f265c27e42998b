#pragma once

#include "../SeenRequests.h"
#include "DlgForm.h"
#include "MForm.h"
#include "Modbusm.h"
#include "MsgBox.h"
#include "PortNames.h"
#include "SimBus.h"
#include "SimListener.h"
#include "StatusBar.h"

#include <QComboBox>
#include <QLocale>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// How COM1 reaches the simulated line: its pseudo-terminal, or RTU over TCP on loopback.
enum class TSimLine { Terminal, Tcp };

// The main window and its value dialog on COM1, which is a simulated line with one instrument
// of the given kind at address 1. Message boxes are recorded instead of shown, and the register
// image starts empty as at program start.
class TWindowOnSimBus {
public:
    explicit TWindowOnSimBus(int Kind, TSimLine Line = TSimLine::Terminal) : Listener(Bus) {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        RegImage = TRegImage();
        QString Error;
        Opened = Bus.Open(Error);
        if (Line == TSimLine::Tcp)
            Opened = Opened && Listener.Listen(QStringLiteral("0"), Error);
        SetPortPath(1, Line == TSimLine::Tcp ? Listener.Url() : Bus.SlavePath());
        MsgBox::Hook = [this](const TMsgBoxRequest& Request) {
            Boxes << Request.Text;
            BoxDetails << Request.Details;
        };
        MsgBox::AskHook = [this](const TMsgBoxQuestion& Question) {
            Questions.push_back(Question);
            return Answer;
        };
        QObject::connect(&Bus, &SimBus::RequestReceived, &Bus, [this](const QByteArray& Frame) {
            if (Frame.size() == 8)
                Requests.push_back(
                    {quint8(Frame[0]), quint8(Frame[1]), FrameWord(Frame, 2), FrameWord(Frame, 4)});
        });
        Form = std::make_unique<TMForm>();
        Dlg = Form->CreateDlgForm();
        Form->CBDev->setCurrentIndex(Kind);
        Form->CBDevChange(Form->CBDev);
        AddDevice(1, Kind);
    }

    ~TWindowOnSimBus() {
        LetGo();
        Dlg.reset();
        Form.reset();
        MsgBox::Hook = nullptr;
        MsgBox::AskHook = nullptr;
        ClearPortPaths();
        QLocale::setDefault(QLocale::c());
    }

    // Waits until the outcome of the last request is handled, with the kind probes and the
    // command that waited for them. The re-read some writes schedule is dropped, so that each
    // test decides when to read.
    bool WaitIdle() {
        const bool Idle = QTest::qWaitFor([this] { return Form->Settled(); }, 4000);
        Form->TimerOnes->stop();
        return Idle;
    }

    // Waits until the outcome of the last request is handled, with the kind probes and the
    // command that waited for them, keeping any re-read. An exchange that the instrument keeps
    // open with exception 5 ends only at its time-out.
    bool WaitOutcome() const {
        return QTest::qWaitFor([this] { return Form->Settled() && !Form->MB->FBusy; }, 4000);
    }

    // Reads the instrument once, as "Читать" does, and waits for the table.
    bool Read() {
        const int Rx = Form->FRxCount;
        Form->SBtReadClick(Form->SBtRead);
        if (!WaitIdle())
            return false;
        return Form->FRxCount == Rx + 1;
    }

    // Waits until Count writes reached the instrument and the last one's outcome is handled.
    bool WaitWrites(size_t Count) {
        return QTest::qWaitFor([&] { return Writes().size() >= Count; }, 2000) && WaitIdle();
    }

    // The single-register writes among the requests, in the order they reached the line.
    std::vector<TSeenWrite> Writes() const {
        std::vector<TSeenWrite> Seen;
        for (const TSeenRequest& R : Requests)
            if (R.Function == 6)
                Seen.push_back({R.Address, R.Register, R.Word});
        return Seen;
    }

    SimDevice& Device() { return *Bus.Device(1); }

    // Slave address and quantity of every read that reached the line.
    std::vector<std::pair<int, int>> Reads() const {
        std::vector<std::pair<int, int>> Seen;
        for (const TSeenRequest& R : Requests)
            if (R.Function == 3)
                Seen.emplace_back(R.Address, R.Word);
        return Seen;
    }

    // Puts an instrument on the line that the window has met before and knows the kind of, so
    // that a test of one exchange sees that exchange alone, without the kind probes of a first
    // contact.
    SimDevice& AddDevice(int Address, int Kind) {
        Meet(Address, Kind);
        return Bus.AddDevice(Address, Kind);
    }
    // The window has met the instrument at Address on COM1 as it now stands, of that kind.
    void Meet(int Address, int Kind) {
        TInstrument& Met = Form->Instruments.At(Form->PortDevice(), quint8(Address));
        Met.KindAsked = true;
        Met.Kind = Kind;
    }
    // The window met the instrument but could not tell its kind: the operator's choice stands.
    void KindUntold(int Address) {
        Form->Instruments.At(Form->PortDevice(), quint8(Address)).Kind.reset();
    }
    // As at the first contact: the window knows nothing of the instrument.
    void Forget(int Address) { Form->Instruments.Forget(Form->PortDevice(), quint8(Address)); }

    // Another program holds the line's terminal, so that COM1 no longer opens, until LetGo.
    bool HoldLine() {
        Held = ::open(qPrintable(Bus.SlavePath()), O_RDWR | O_NOCTTY | O_CLOEXEC);
        return Held >= 0 && ::flock(Held, LOCK_EX | LOCK_NB) == 0;
    }
    void LetGo() {
        if (Held >= 0)
            ::close(Held);
        Held = -1;
    }

    QString Panel(int Index) const { return Form->StBar->PanelText(Index); }

    SimBus Bus;
    SimListener Listener; // listens only for TSimLine::Tcp
    bool Opened = false;
    std::unique_ptr<TMForm> Form;
    std::unique_ptr<TDlgForm> Dlg;
    std::vector<TSeenRequest> Requests; // every request frame that reached the line
    QStringList Boxes;
    QStringList BoxDetails;
    // The questions asked, and the button each is answered with: 0 goes ahead.
    std::vector<TMsgBoxQuestion> Questions;
    int Answer = 0;
    int Held = -1; // the line's terminal, held as another program would
};
