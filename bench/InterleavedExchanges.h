#pragma once

#include "Modbusm.h"

#include <QString>
#include <QTimer>

#include <modbus/modbus.h>

#include <cstddef>
#include <utility>
#include <vector>

class QEventLoop;

// How a master uses its port: open for the whole run, or opened before each exchange and
// closed once the reply is handled, as the main window does.
enum class TPortPattern { KeptOpen, OpenPerExchange };

// What one master did in one run.
struct TMasterFigures {
    std::vector<double> ReplyMs; // request sent -> reply handled, accepted replies only
    // Per accepted reply: its place among the requests on the master's line, and when it was
    // handled (CLOCK_MONOTONIC ms).
    std::vector<std::pair<std::size_t, double>> Handled;
    double CpuMs = 0; // process CPU over the master's turns
    int Failed = 0;

    // Last reply byte written by the slave -> reply handled, given the slave's stamps.
    std::vector<double> LastByteMs(const std::vector<double>& RepliedAt) const;
};

// Our master TModbusM and a libmodbus master read 13 registers from the same slave, each on a
// line of its own, taking turns exchange by exchange; which of them goes first alternates.
// Runs in the Qt event loop, which our master needs; the libmodbus master blocks in its turn.
class TInterleavedExchanges {
public:
    TInterleavedExchanges(const QString& OurPath, const QString& TheirPath);
    ~TInterleavedExchanges();
    TInterleavedExchanges(const TInterleavedExchanges&) = delete;
    TInterleavedExchanges& operator=(const TInterleavedExchanges&) = delete;

    // Count exchanges of each master; false when a port would not open.
    bool Run(TPortPattern Pattern, int Count, TMasterFigures& Ours, TMasterFigures& Theirs);

private:
    void Turn();
    void OurExchange();
    void TheirExchange();
    void OurOutcome(bool Accepted);
    void Book(TMasterFigures& Figures, std::size_t Request);
    void EndTurn();

    TModbusM FOur;
    modbus_t* FTheir;
    QTimer FPump;
    QEventLoop* FLoop = nullptr;
    TPortPattern FPattern = TPortPattern::KeptOpen;
    int FCount = 0;
    int FTurn = 0;
    TMasterFigures* FOurs = nullptr;
    TMasterFigures* FTheirs = nullptr;
    TMasterFigures* FActive = nullptr; // whose turn is running
    double FTurnCpu = 0;
    double FSentAt = 0;
    std::size_t FOurRequests = 0;   // requests our master put on its line, all runs
    std::size_t FOurRequest = 0;    // the one out now
    std::size_t FTheirRequests = 0; // and the libmodbus master on its own
};
