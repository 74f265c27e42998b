/*
 * Runs a slave loop on a thread of its own: Serve polls every line at once, and Answer reads and
 * answers one request on each ready line, stamping each reply that was written.
 */
#include "LibmodbusSlave.h"

#include "BenchFigures.h"

#include <poll.h>

namespace {

constexpr int kRegisters = 16;

} // namespace

TLibmodbusSlave::TLibmodbusSlave(std::vector<int> Lines)
    : FLines(std::move(Lines)), FRepliedAt(FLines.size()),
      FContext(modbus_new_rtu("/dev/null", 19200, 'E', 8, 1)),
      FMapping(modbus_mapping_new(0, 0, kRegisters, 0)) {
    for (int N = 0; N < kRegisters; ++N)
        FMapping->tab_registers[N] = uint16_t(0x1000 + N);
    modbus_set_slave(FContext, kSlaveId);
    // Reserved ahead so the thread's appends seldom reallocate.
    for (std::vector<double>& Stamps : FRepliedAt)
        Stamps.reserve(1024);
    FThread = std::thread([this] { Serve(); });
}

TLibmodbusSlave::~TLibmodbusSlave() {
    Stop();
    modbus_mapping_free(FMapping);
    modbus_free(FContext);
}

void TLibmodbusSlave::Stop() {
    FStop = true;
    if (FThread.joinable())
        FThread.join();
}

void TLibmodbusSlave::Serve() {
    std::vector<pollfd> Polled;
    for (const int Fd : FLines)
        Polled.push_back({Fd, POLLIN, 0});
    while (!FStop) {
        // Short, so that Stop is seen soon.
        if (poll(Polled.data(), Polled.size(), 20) <= 0)
            continue;
        for (std::size_t Line = 0; Line < Polled.size(); ++Line)
            if (Polled[Line].revents & POLLIN)
                Answer(int(Line));
    }
}

void TLibmodbusSlave::Answer(int Line) {
    modbus_set_socket(FContext, FLines[Line]);
    uint8_t Request[MODBUS_RTU_MAX_ADU_LENGTH];
    const int Length = modbus_receive(FContext, Request);
    if (Length <= 0)
        return;
    // Only a reply actually written is stamped, so an ignored or unanswered request leaves no
    // stamp.
    if (modbus_reply(FContext, Request, Length, FMapping) > 0)
        FRepliedAt[Line].push_back(NowMs(CLOCK_MONOTONIC));
}
