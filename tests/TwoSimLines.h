#pragma once

#include "BusService.h"
#include "InstrumentHandle.h"
#include "Instruments.h"
#include "PortNames.h"
#include "SeenRequests.h"
#include "SimBus.h"

#include <QElapsedTimer>
#include <QtTest>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// One request frame as it reached a line, and when: milliseconds since the lines opened.
struct TSeenFrame {
    QByteArray Bytes;
    qint64 Ms;
    int Function() const { return Bytes.size() > 1 ? quint8(Bytes[1]) : -1; }
};

// COM1 and COM2, two simulated lines with no instrument yet, and the bus service of the process
// over both; no window. Every request frame on either line is kept, so that a test sees what
// reached the other line as well as its own.
class TTwoSimLines {
public:
    TTwoSimLines() {
        QString Error;
        Opened = Lines[0].Open(Error) && Lines[1].Open(Error);
        for (int Com : {1, 2}) {
            SetPortPath(Com, PortPath(Com));
            QObject::connect(&Line(Com), &SimBus::RequestReceived, &Line(Com),
                             [this, Com](const QByteArray& Frame) {
                                 Seen[std::size_t(Com - 1)].push_back({Frame, Clock.elapsed()});
                             });
        }
        Clock.start();
    }
    ~TTwoSimLines() { ClearPortPaths(); }

    SimBus& Line(int Com) { return Lines[std::size_t(Com - 1)]; }
    // The terminal COMn stands for: the port device the bus and the records name.
    QString PortPath(int Com) const { return Lines[std::size_t(Com - 1)].SlavePath(); }
    TInstrumentHandle On(int Com, quint8 Address = 1) {
        return TInstrumentHandle(Bus, PortPath(Com), Address);
    }
    const std::vector<TSeenFrame>& Frames(int Com) const { return Seen[std::size_t(Com - 1)]; }
    // The single-register writes among COMn's frames, in the order they reached it.
    std::vector<TSeenWrite> Writes(int Com) const {
        std::vector<TSeenWrite> Written;
        for (const TSeenFrame& F : Frames(Com))
            if (F.Bytes.size() == 8 && F.Function() == kBusWrite)
                Written.push_back(
                    {quint8(F.Bytes[0]), FrameWord(F.Bytes, 2), FrameWord(F.Bytes, 4)});
        return Written;
    }

    // Runs a command and waits for its one outcome; a second outcome, or none, ends the test
    // program, as no assertion after it could be trusted.
    TBusOutcome Run(const std::function<void(TBusDone)>& Command) {
        std::optional<TBusOutcome> Got;
        int Calls = 0;
        Command([&](const TBusOutcome& Outcome) {
            Got = Outcome;
            ++Calls;
        });
        if (!QTest::qWaitFor([&] { return Got.has_value(); }, 5000))
            qFatal("no outcome");
        QTest::qWait(20);
        if (Calls != 1)
            qFatal("%d outcomes", Calls);
        return *Got;
    }

    bool Opened = false;

private:
    QElapsedTimer Clock;
    std::array<std::vector<TSeenFrame>, 2> Seen;
    // Before the bus, so that its ports close while the lines are still there.
    std::array<SimBus, 2> Lines;

public:
    TInstruments Instruments;
    TBusService Bus{Instruments};
};
