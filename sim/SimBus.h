#pragma once

#include "SimDevice.h"
#include "SimFault.h"
#include "SimLine.h"
#include "SimLineFramer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

class QSocketNotifier;

// A simulated RS-485 line with ORVIK instruments on it, behind a pseudo-terminal.
// A master opens SlavePath() as it would a serial port. Runs on the Qt event loop.
class SimBus : public QObject {
    Q_OBJECT
public:
    // Silence after which buffered bytes count as a frame of their own.
    static constexpr int kFrameGapMs = SimLineFramer::kGapMs;

    explicit SimBus(QObject* parent = nullptr);
    ~SimBus() override;

    // Opens the pseudo-terminal; false with the cause in `error`.
    bool Open(QString& error);
    // The terminal a master opens; empty before Open.
    QString SlavePath() const { return FSlavePath; }
    // A symbolic link to SlavePath() at `path`, replacing what is there; removed with the bus.
    bool CreateLink(const QString& path, QString& error);

    // Puts an instrument on the line, replacing one at the same address.
    SimDevice& AddDevice(int address, int kind);
    SimDevice* Device(int address);
    void SetFault(int address, const SimFault& fault);
    SimFault Fault(int address) const;
    // The settings the instrument at `address` listens at on the terminal, or every
    // instrument's for address 0; one without any answers whatever the master has set.
    void SetLine(int address, const SimLine& line);
    // While live, readings wander and counters run once a second. Off until set.
    void SetLive(bool live);
    // Instrument time runs `scale` times faster than the clock on the wall.
    void SetTimeScale(int scale);

    // Puts answer bytes on the line a request came from.
    using TWriter = std::function<void(const TDataByte&)>;
    // Answers a request frame taken off a line, as the instruments do, through `write`;
    // parts of an answer that are due later are written later. `sentAt` is the terminal's
    // settings the request came at; none over TCP, where a serial server keeps its own.
    void Serve(const TDataByte& frame, const TWriter& write, const SimLine* sentAt = nullptr);

signals:
    // Every frame taken off the line, whatever its CRC or address.
    void RequestReceived(const QByteArray& frame);
    // Every part of an answer, when it is written, on whichever line.
    void ReplySent(const QByteArray& bytes);

private:
    void ReadLine();
    void Send(const std::vector<SimChunk>& chunks, const TWriter& write);
    void Write(const TDataByte& bytes);
    void Tick();
    bool Hears(int address, const SimLine& sentAt) const;

    int FMaster = -1;
    int FHeldSlave = -1; // keeps the line up while the master's port is closed
    QString FSlavePath;
    QString FLinkPath;
    QSocketNotifier* FNotifier = nullptr;
    SimLineFramer FFramer;
    QTimer FLiveTimer;
    std::map<int, SimDevice> FDevices;
    std::map<int, SimFault> FFaults;
    std::map<int, SimLine> FLines; // by address, 0 for every instrument
    SimLine FSentAt;               // the terminal's settings as its last bytes came
};
