/*
 * Reads commands from a descriptor on the event loop and applies them to the bus and the TCP
 * listener. ReadInput gathers bytes into lines, and Run splits each line into words and dispatches
 * on the first. The Run helpers parse the argument with the shared parsers, then change a fault or
 * an instrument's sensor; the fault, gas and t90 commands refuse an address with no instrument.
 */
#include "SimConsole.h"

#include "SimBus.h"
#include "SimGas.h"
#include "SimListener.h"

#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// Longer lines are no command; the cap keeps a stream without newlines from growing.
constexpr qsizetype kMaxLine = 256;

} // namespace

SimConsole::SimConsole(SimBus& bus, SimListener& listener, QObject* parent)
    : QObject(parent), FBus(bus), FListener(listener) {}

void SimConsole::Listen(int fd) {
    FFd = fd;
    FNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &SimConsole::ReadInput);
}

bool SimConsole::Run(const QString& line, QString& error) {
    // Whitespace is collapsed first, so "  gas   3:500 " splits into gas and 3:500; a blank line
    // counts as success with nothing to do.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    if (words.size() == 2 && words[0] == QLatin1String("fault"))
        return RunFault(words[1], error);
    if (words.size() == 2 && words[0] == QLatin1String("gas"))
        return RunSensor(words[1], kMaxGas, &SimDevice::ApplyGas, error);
    if (words.size() == 2 && words[0] == QLatin1String("t90"))
        return RunSensor(words[1], kMaxT90, &SimDevice::SetT90, error);
    if (words.size() == 2 && words[0] == QLatin1String("server"))
        return RunServerFault(words[1], error);
    // Any other first word, or a word count other than two, ends here.
    error = QStringLiteral("'%1': expected fault ADDR:FAULT[=ARG], gas ADDR:CONC, t90 "
                           "ADDR:SECONDS or server FAULT[=ARG]")
                .arg(line.simplified());
    return false;
}

bool SimConsole::RunFault(const QString& text, QString& error) {
    int address = 0;
    SimFault fault;
    if (!ParseFault(text, address, fault, error))
        return false;
    if (!FBus.Device(address)) {
        error = QStringLiteral("'%1': no instrument at address %2").arg(text).arg(address);
        return false;
    }
    FBus.SetFault(address, fault);
    return true;
}

bool SimConsole::RunServerFault(const QString& text, QString& error) {
    SimServerFault fault;
    if (!ParseServerFault(text, fault, error))
        return false;
    FListener.SetFault(fault);
    return true;
}

// The member pointer lets gas and t90 share the lookup and the error text; Run passes
// SimDevice::ApplyGas or SimDevice::SetT90.
template <typename TSet>
bool SimConsole::RunSensor(const QString& text, int maxValue, TSet set, QString& error) {
    SimSensorSetting setting;
    if (!ParseSensorSetting(text, maxValue, setting, error))
        return false;
    SimDevice* device = FBus.Device(setting.Address);
    if (!device) {
        error = QStringLiteral("'%1': no instrument at address %2").arg(text).arg(setting.Address);
        return false;
    }
    (device->*set)(setting.Value);
    return true;
}

QString SimConsole::Help() {
    return QStringLiteral(
        "  fault ADDR:FAULT[=ARG]  the instrument at ADDR shows FAULT from now on\n"
        "  gas ADDR:CONC           gas of CONC (gas register units) on its sensor from now on\n"
        "  t90 ADDR:SECONDS        its sensor's response time to 90 % from now on\n"
        "  server FAULT[=ARG]      the TCP listener shows FAULT from now on");
}

void SimConsole::ReadInput() {
    char buffer[512];
    const ssize_t n = ::read(FFd, buffer, sizeof buffer);
    // An interrupted or would-block read only waits for the next notification; end of input or
    // another error stops listening, and the simulator keeps running.
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        FNotifier->setEnabled(false);
        return;
    }
    FPending.append(buffer, n);
    qsizetype end;
    // Each complete line is run and then removed together with its newline; a refused line is
    // reported and the lines after it still run. What remains is an unfinished line.
    while ((end = FPending.indexOf('\n')) >= 0) {
        QString error;
        if (!Run(QString::fromLocal8Bit(FPending.left(end)), error))
            std::fprintf(stderr, "orvik-sim: %s\n", qPrintable(error));
        FPending.remove(0, end + 1);
    }
    // The cap is checked only on the leftover, so an unfinished line longer than 256 bytes is
    // dropped and its later bytes start a new line.
    if (FPending.size() > kMaxLine)
        FPending.clear();
}
