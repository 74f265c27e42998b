/*
 * Runs the simulator: parses the options, sets up the bus and the TCP listener, prints where to
 * connect, then serves until a signal, taking console commands from standard input. Help and
 * version go to standard output with exit code 0; errors go to standard error with exit code 1.
 */
#include "QuitOnSignal.h"
#include "SimBus.h"
#include "SimConsole.h"
#include "SimListener.h"
#include "SimOptions.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "orvik-sim: %s\n", qPrintable(message));
    return 1;
}

bool SetUp(SimBus& bus, SimListener& listener, const SimOptions& options, QString& error) {
    // With --no-terminal the bus's terminal is never opened.
    if (!options.NoTerminal && !bus.Open(error))
        return false;
    if (!options.Listen.isEmpty() && !listener.Listen(options.Listen, error))
        return false;
    listener.SetFault(options.ServerFault);
    for (const auto& [address, kind] : options.Devices)
        bus.AddDevice(address, kind);
    for (const auto& [address, fault] : options.Faults)
        bus.SetFault(address, fault);
    for (const auto& [address, line] : options.Lines)
        bus.SetLine(address, line);
    // These lookups rely on the AddDevice calls above and on ParseSimOptions having rejected any
    // address without an instrument.
    for (const SimSensorSetting& gas : options.Gases)
        bus.Device(gas.Address)->ApplyGas(quint16(gas.Value));
    for (const SimSensorSetting& t90 : options.T90s)
        bus.Device(t90.Address)->SetT90(t90.Value);
    bus.SetTimeScale(options.TimeScale);
    bus.SetLive(!options.Frozen);
    // The link is created last, only after every other step has succeeded.
    return options.Link.isEmpty() || bus.CreateLink(options.Link, error);
}

void Announce(const SimBus& bus, const SimListener& listener, const SimOptions& options) {
    // Standard output gets only the terminal path and the URL, one per line, flushed at once so
    // that a program reading them gets them before the event loop starts; notes go to standard
    // error.
    if (!options.NoTerminal)
        std::printf("%s\n", qPrintable(bus.SlavePath()));
    if (!options.Listen.isEmpty())
        std::printf("%s\n", qPrintable(listener.Url()));
    std::fflush(stdout);
    for (const auto& [address, kind] : options.Devices)
        std::fprintf(stderr, "orvik-sim: instrument at address %d, kind %d\n", address, kind);
    if (!options.Link.isEmpty())
        std::fprintf(stderr, "orvik-sim: linked as %s\n", qPrintable(options.Link));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    SimOptions options;
    QString message;
    switch (ParseSimOptions(app.arguments(), options, message)) {
    case SimOptionsResult::Help:
    case SimOptionsResult::Version:
        std::fputs(qPrintable(message), stdout);
        return 0;
    case SimOptionsResult::Error:
        return Fail(message + QStringLiteral(" (see --help)"));
    case SimOptionsResult::Run:
        break;
    }
    // Nothing is set up before the options are known, so the help, version and error paths open no
    // terminal.
    QuitOnSignal quit;
    SimBus bus;
    SimListener listener(bus);
    if (!quit.Install(message) || !SetUp(bus, listener, options, message))
        return Fail(message);
    Announce(bus, listener, options);
    // Console commands are read only after the announcement, once everything they act on exists.
    SimConsole console(bus, listener);
    console.Listen(STDIN_FILENO);
    return app.exec();
}
