#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class SimBus;
class SimListener;

// Commands on orvik-sim's standard input, one a line, so that a running line can change its
// faults without the terminal going away:
//   fault ADDR:FAULT[=ARG]   as --fault, from now on
//   gas ADDR:CONC            as --gas
//   t90 ADDR:SECONDS         as --t90
//   server FAULT[=ARG]       as --server-fault
// A refused line is named on standard error. End of input leaves the simulator running.
class SimConsole : public QObject {
    Q_OBJECT
public:
    SimConsole(SimBus& bus, SimListener& listener, QObject* parent = nullptr);
    // Starts listening on `fd`.
    void Listen(int fd);
    // Carries one line out; false with the cause in `error`.
    bool Run(const QString& line, QString& error);
    // One line per command for --help.
    static QString Help();

private:
    void ReadInput();
    bool RunFault(const QString& text, QString& error);
    bool RunServerFault(const QString& text, QString& error);
    template <typename TSet>
    bool RunSensor(const QString& text, int maxValue, TSet set, QString& error);

    SimBus& FBus;
    SimListener& FListener;
    int FFd = -1;
    QSocketNotifier* FNotifier = nullptr;
    QByteArray FPending; // an unfinished line
};
