#pragma once

#include "LineModel.h"
#include "LinePolling.h"
#include "LineTable.h"
#include "LineView.h"
#include "WindowOnSimBus.h"

#include <utility>
#include <vector>

// The main window on two simulated lines, COM1 (the fixture's, an MB4 at address 1 that the
// window knows; behind a serial server when asked) and COM2, with the line view beside it, shown
// but not yet polling anything.
class TLineOnSimBus : public TWindowOnSimBus {
public:
    static constexpr int kWindowKind = 3;

    explicit TLineOnSimBus(TSimLine Com1 = TSimLine::Terminal)
        : TWindowOnSimBus(kWindowKind, Com1) {
        QString Error;
        Opened = Opened && Bus2.Open(Error);
        SetPortPath(2, Bus2.SlavePath());
        QObject::connect(&Bus2, &SimBus::RequestReceived, &Bus2, [this](const QByteArray& Frame) {
            if (Frame.size() != 8)
                return;
            Requests2.push_back({quint8(Frame[0]), quint8(Frame[1]),
                                 quint8(Frame[2]) << 8 | quint8(Frame[3]),
                                 quint8(Frame[4]) << 8 | quint8(Frame[5])});
            if (Frame[1] == 3)
                Reads2.emplace_back(quint8(Frame[0]), quint8(Frame[5]));
        });
        Line = new TLineView(Form.get());
    }

    // The row of the instrument at Address on COM Port; -1 when not listed.
    int RowOf(int Port, int Address) const {
        return Line->Model->IndexOf(PortPath(Port), quint8(Address));
    }
    const TLineRow& Row(int Port, int Address) const {
        return Line->Model->Rows()[std::size_t(RowOf(Port, Address))];
    }
    QVariant Cell(int Port, int Address, int Column, int Role = Qt::DisplayRole) const {
        return Line->Table->data(Line->Table->index(RowOf(Port, Address), Column), Role);
    }
    // Waits until the instrument's row shows a reading newer than Since.
    bool WaitReading(int Port, int Address, const QDateTime& Since = {}) const {
        return QTest::qWaitFor(
            [&] {
                const TLineRow& R = Row(Port, Address);
                return R.Last && (!Since.isValid() || R.Last->At > Since);
            },
            3000);
    }
    // Reads of COM1 from Address, as many as reached the line.
    int ReadsOf(int Address) const {
        int Count = 0;
        for (const auto& [Slave, Quantity] : Reads())
            Count += Slave == Address;
        return Count;
    }

    SimBus Bus2;
    std::vector<TSeenRequest> Requests2;     // every request frame that reached COM2
    std::vector<std::pair<int, int>> Reads2; // slave and quantity of each read on COM2
    TLineView* Line = nullptr;               // the window owns it
};
