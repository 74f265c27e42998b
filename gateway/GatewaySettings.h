#pragma once

#include "LineList.h"
#include "LineSweepPlan.h"
#include "MqttLink.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

// Exit status of orvik-gateway.
enum TGatewayExit : int {
    kGatewayStopped = 0,      // stopped by a signal, or the settings checked
    kGatewayFailed = 1,       // the program could not start (the MQTT client, the signals)
    kGatewayUsage = 2,        // wrong command line
    kGatewaySettings = 3,     // the settings file is missing, unreadable or wrong
    kGatewayFileNamed = 4,    // a file the settings name is missing, unreadable or wrong
    kGatewayPasswordOpen = 5, // the password file is readable by group or others
};

// What the payloads follow.
enum class TGatewayProfile { Json };

// A site list, where the settings named it.
struct TGatewayList {
    QString Path;
    int Line = 0; // of the settings file
    std::vector<TLineEntry> Entries;
};

// The settings of one gateway, read from its file.
struct TGatewaySettings {
    QString File;
    TMqttEndpoint Broker;
    QString Site;
    int PollPeriodMs = 1000;
    TGatewayProfile Profile = TGatewayProfile::Json;
    std::vector<TGatewayList> Lists;
    std::map<int, TLineSetting> Lines; // by COM number; the others at 19200 even
};

constexpr const char* kGatewayDefaultConfig = "/etc/orvik/gateway.conf";

// Reads the settings file at Path, the site lists and the password file it names, and sets the
// port mappings it gives; nothing with one message in Error ("FILE:LINE: why") and the exit
// status in Code.
std::optional<TGatewaySettings> ReadGatewaySettings(const QString& Path, QString* Error, int* Code);
