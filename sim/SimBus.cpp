/*
 * Serves a simulated line through a pseudo-terminal. ReadLine drains the master side into the line
 * framer, whose completed frames come back to Serve. Serve drops frames that fail the CRC,
 * address, service or terminal-setting checks, lets the fault set for the address shape the
 * answer, and Send writes the parts at once or on timers. The live timer's Tick moves every
 * instrument one second on, and the time scale only changes how often that happens.
 */
#include "SimBus.h"

#include "RtuFrame.h"
#include "SimSlave.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kLiveTickMs = 1000;
// Address, function and two CRC bytes; shorter frames go unanswered.
constexpr std::size_t kMinFrame = 4; // address, function, CRC

QString ErrnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// Requests framed from this terminal are answered on it and checked against the settings FSentAt
// recorded at their last read.
SimBus::SimBus(QObject* parent)
    : QObject(parent), FFramer([this](const TDataByte& frame) {
          Serve(
              frame, [this](const TDataByte& bytes) { Write(bytes); }, &FSentAt);
      }) {
    FLiveTimer.setInterval(kLiveTickMs);
    connect(&FLiveTimer, &QTimer::timeout, this, &SimBus::Tick);
}

// The link is removed only while it still points at this terminal, so a path that something else
// has since taken is left alone.
SimBus::~SimBus() {
    delete FNotifier;
    if (!FLinkPath.isEmpty() && QFileInfo(FLinkPath).symLinkTarget() == FSlavePath)
        ::unlink(QFile::encodeName(FLinkPath).constData());
    if (FMaster >= 0)
        ::close(FMaster);
    if (FHeldSlave >= 0)
        ::close(FHeldSlave);
}

// Does nothing once open. The master side is made non-blocking so that ReadLine's loop ends on
// EAGAIN instead of stalling the event loop.
bool SimBus::Open(QString& error) {
    if (FMaster >= 0)
        return true;
    termios raw{};
    cfmakeraw(&raw);
    cfsetspeed(&raw, B9600);
    if (::openpty(&FMaster, &FHeldSlave, nullptr, &raw, nullptr) < 0) {
        error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(ErrnoText());
        return false;
    }
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    ::fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    ::fcntl(FHeldSlave, F_SETFD, FD_CLOEXEC);
    FSlavePath = QString::fromLocal8Bit(::ptsname(FMaster));
    FNotifier = new QSocketNotifier(FMaster, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &SimBus::ReadLine);
    return true;
}

bool SimBus::CreateLink(const QString& path, QString& error) {
    const QByteArray name = QFile::encodeName(path);
    const QFileInfo old(path);
    if (old.isDir() && !old.isSymLink()) {
        error = QStringLiteral("%1 is a directory").arg(path);
        return false;
    }
    // A dangling link reports exists() false, hence the isSymLink test; a link to a directory is
    // removed as a link, not followed.
    if ((old.exists() || old.isSymLink()) && ::unlink(name.constData()) < 0) {
        error = QStringLiteral("cannot replace %1: %2").arg(path, ErrnoText());
        return false;
    }
    if (::symlink(QFile::encodeName(FSlavePath).constData(), name.constData()) < 0) {
        error = QStringLiteral("cannot link %1: %2").arg(path, ErrnoText());
        return false;
    }
    FLinkPath = path;
    return true;
}

SimDevice& SimBus::AddDevice(int address, int kind) {
    return FDevices.insert_or_assign(address, SimDevice(address, kind)).first->second;
}

SimDevice* SimBus::Device(int address) {
    const auto it = FDevices.find(address);
    return it == FDevices.end() ? nullptr : &it->second;
}

void SimBus::SetFault(int address, const SimFault& fault) {
    FFaults[address] = fault;
}

SimFault SimBus::Fault(int address) const {
    const auto it = FFaults.find(address);
    return it == FFaults.end() ? SimFault{} : it->second;
}

void SimBus::SetLine(int address, const SimLine& line) {
    FLines[address] = line;
}

void SimBus::SetLive(bool live) {
    if (live)
        FLiveTimer.start();
    else
        FLiveTimer.stop();
}

void SimBus::SetTimeScale(int scale) {
    // Ticks are counted, not timed, so the scale shortens the interval: 4 gives 250 ms, 3 gives
    // 333 ms, 0 or less counts as 1, and past 1000 the interval stays at 1 ms.
    FLiveTimer.setInterval(std::max(1, kLiveTickMs / std::max(1, scale)));
}

void SimBus::ReadLine() {
    quint8 buffer[512];
    // Drains every byte available, retrying on EINTR and stopping on EAGAIN; end of file or
    // another error disables the notifier so that it does not keep firing.
    for (;;) {
        const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
        if (n > 0) {
            // Read while the master still has its port open with the settings it sent at.
            FSentAt = TerminalLine(FHeldSlave);
            FFramer.Push(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN) {
            // The held slave keeps the line up, so this is not a master closing its port.
            qWarning("orvik-sim: line lost: %s", n == 0 ? "end of file" : std::strerror(errno));
            FNotifier->setEnabled(false);
        }
        break;
    }
}

void SimBus::Serve(const TDataByte& frame, const TWriter& write, const SimLine* sentAt) {
    emit RequestReceived(ByteArrayOf(frame));
    // A bad or foreign request goes unanswered, as on a real bus.
    if (frame.size() < kMinFrame || !FrameCRCValid(frame))
        return;
    SimDevice* device = Device(frame[0]);
    // At other settings than its own an instrument hears only garbage.
    if (!device || device->InService() || (sentAt && !Hears(frame[0], *sentAt)))
        return;
    // The answer is built only inside FaultyReply's callback, so a fault that never asks for it
    // leaves the request not carried out.
    Send(FaultyReply(Fault(frame[0]), frame, [&] { return AnswerRequest(*device, frame); }), write);
}

void SimBus::Send(const std::vector<SimChunk>& chunks, const TWriter& write) {
    int at = 0;
    // Delays add up: chunks with delays 0 and 200 are written at once and 200 ms later. Each part
    // copies the writer because it may run after Serve returns.
    for (const SimChunk& chunk : chunks) {
        const auto part = [this, write, bytes = chunk.Bytes] {
            write(bytes);
            emit ReplySent(ByteArrayOf(bytes));
        };
        at += chunk.DelayMs;
        if (at == 0)
            part();
        else
            QTimer::singleShot(at, this, part);
    }
}

void SimBus::Write(const TDataByte& bytes) {
    const ssize_t n = ::write(FMaster, bytes.data(), bytes.size());
    if (n != ssize_t(bytes.size()))
        qWarning("orvik-sim: answer not written whole (%zd of %zu bytes)", n, bytes.size());
}

bool SimBus::Hears(int address, const SimLine& sentAt) const {
    auto it = FLines.find(address);
    // Falls back to the setting for address 0; with neither, every setting is heard.
    if (it == FLines.end())
        it = FLines.find(0);
    return it == FLines.end() || LineHears(it->second, sentAt);
}

void SimBus::Tick() {
    for (auto& [address, device] : FDevices)
        device.Advance(1);
}
