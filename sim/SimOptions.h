#pragma once

#include "SimFault.h"
#include "SimGas.h"
#include "SimLine.h"
#include "SimServerFault.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct SimOptions {
    std::vector<std::pair<int, int>> Devices; // address, kind
    std::vector<std::pair<int, SimFault>> Faults;
    std::vector<std::pair<int, SimLine>> Lines; // address 0: every instrument's
    QString Link;
    QString Listen;          // [HOST:]PORT to serve RTU over TCP on; empty for none
    bool NoTerminal = false; // only over TCP
    SimServerFault ServerFault;
    bool Frozen = false;
    std::vector<SimSensorSetting> Gases; // gas applied from the start
    std::vector<SimSensorSetting> T90s;
    int TimeScale = 1;
};

enum class SimOptionsResult { Run, Help, Version, Error };

// Parses orvik-sim's command line (arguments[0] is the program). Without --device there is
// one instrument, address 1, kind 3. On Help `message` is the help text, on Version the
// version text, on Error the cause.
SimOptionsResult ParseSimOptions(const QStringList& arguments, SimOptions& options,
                                 QString& message);
