#pragma once

#include <QString>

// "ADDR:VALUE" for the sensor of one instrument: the gas applied to it (gas register units)
// or its T90 in seconds.
struct SimSensorSetting {
    int Address = 0;
    int Value = 0;
};

// Parses "ADDR:VALUE" with ADDR 1..247 and VALUE 0..maxValue.
bool ParseSensorSetting(const QString& text, int maxValue, SimSensorSetting& setting,
                        QString& error);

constexpr int kMaxGas = 65535;
constexpr int kMaxT90 = 3600;
