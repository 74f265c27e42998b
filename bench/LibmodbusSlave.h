#pragma once

#include <modbus/modbus.h>

#include <atomic>
#include <thread>
#include <vector>

// A libmodbus RTU slave in a thread of its own, answering on several lines at once (the peer
// ends of pseudo-terminals), with holding registers 0..15 holding 0x1000 + n. One context and
// one register map serve every line, so each master meets the same slave.
class TLibmodbusSlave {
public:
    static constexpr int kSlaveId = 1;

    explicit TLibmodbusSlave(std::vector<int> Lines);
    ~TLibmodbusSlave();
    TLibmodbusSlave(const TLibmodbusSlave&) = delete;
    TLibmodbusSlave& operator=(const TLibmodbusSlave&) = delete;

    // Ends the thread; the stamps are read after it.
    void Stop();
    // CLOCK_MONOTONIC ms at which each reply on the line had been written whole, in order.
    const std::vector<double>& RepliedAt(int Line) const { return FRepliedAt[Line]; }

private:
    void Serve();
    void Answer(int Line);

    std::vector<int> FLines;
    std::vector<std::vector<double>> FRepliedAt;
    modbus_t* FContext;
    modbus_mapping_t* FMapping;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
