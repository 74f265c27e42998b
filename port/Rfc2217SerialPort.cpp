#include "Rfc2217SerialPort.h"

#include "Descriptors.h"
#include "Rfc2217.h"

#include <QCoreApplication>
#include <algorithm>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Escaped bytes held back before Write reports no room, and before the server counts as
// one that does not read (negotiation answers and settings come on top of the data).
constexpr std::size_t kUnsentLimit = kTcpBufferBound;
constexpr std::size_t kUnsentBound = 2 * kUnsentLimit;
// Bytes taken off the socket per activation, so that a flood cannot hold the event loop.
constexpr qint64 kPumpSlice = 1024;

} // namespace

TComHandle TRfc2217SerialPort::Open(const QString& path, QString& error) {
    bool reused = false;
    const int fd = Connect(path, error, reused);
    if (fd < 0)
        return ComHandleInvalid;
    const TComHandle handle = TComHandle(fd);
    if (reused)
        return handle;
    TLink& link = FLinks[handle];
    link.DataReady = MoveAboveStdio(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    link.Incoming = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
    QObject::connect(link.Incoming.get(), &QSocketNotifier::activated,
                     [this, handle] { Pump(handle); });
    TDataByte hello;
    link.Negotiation.Start(hello);
    Transmit(handle, hello);
    return handle;
}

TRfc2217SerialPort::~TRfc2217SerialPort() {
    for (const auto& [handle, link] : FLinks)
        ::close(link.DataReady);
}

bool TRfc2217SerialPort::Apply(TComHandle handle, const TLineSettings& settings, QString& error) {
    if (settings.BaudRate == 0) {
        error = QCoreApplication::translate("Rfc2217SerialPort", "скорость не поддерживается");
        return false;
    }
    if (!Transmit(handle, ComPortSettings(settings))) {
        error = QCoreApplication::translate("Rfc2217SerialPort", "связь с сервером порта потеряна");
        return false;
    }
    return true;
}

void TRfc2217SerialPort::Purge(TComHandle handle, bool input, bool output) {
    TTcpSerialPort::Purge(handle, input, output);
    Transmit(handle, ComPortPurge(input, output));
}

quint32 TRfc2217SerialPort::OutQueue(TComHandle handle) {
    return quint32(FLinks[handle].Unsent.size()) + TTcpSerialPort::OutQueue(handle);
}

void TRfc2217SerialPort::Pump(TComHandle handle) {
    TLink& link = FLinks[handle];
    quint8 buffer[kPumpSlice];
    const qint64 n = Receive(handle, buffer, sizeof buffer);
    const QString past = n > 0 ? Take(handle, link, buffer, n) : QString();
    if (!past.isEmpty())
        Lose(handle, past);
    // A closed socket stays readable: it has said all it will.
    if (Lost(handle) && link.Incoming)
        link.Incoming->setEnabled(false);
    const quint64 one = 1;
    // The eventfd only wakes the master; its counter cannot fill at one a pump.
    if (!link.Received.empty()) {
        [[maybe_unused]] const ssize_t woken = ::write(link.DataReady, &one, sizeof one);
    }
}

QString TRfc2217SerialPort::Take(TComHandle handle, TLink& link, quint8* bytes, qint64 count) {
    std::vector<TTelnetRequest> requests;
    const qint64 data = link.Reader.Decode(bytes, count, requests);
    if (link.Reader.Overrun())
        return QStringLiteral("a sub-negotiation longer than %1 bytes").arg(kTelnetSubLimit);
    if (link.Received.size() + std::size_t(data) > kTcpBufferBound)
        return QStringLiteral("more than %1 bytes sent that were not read").arg(kTcpBufferBound);
    link.Received.insert(link.Received.end(), bytes, bytes + data);
    TDataByte answers;
    for (const TTelnetRequest& request : requests) {
        if (!link.Negotiation.Answer(request, answers))
            return QStringLiteral("the server refuses binary mode");
    }
    Transmit(handle, answers);
    return {};
}

// The socket is taken from only once what was kept has been read, so that reading in small
// pieces cannot pile up more than the bound.
qint64 TRfc2217SerialPort::Read(TComHandle handle, quint8* buffer, qint64 size) {
    TLink& link = FLinks[handle];
    if (link.Received.empty())
        Pump(handle);
    if (link.Received.empty())
        return -1;
    const qint64 n = std::min<qint64>(size, qint64(link.Received.size()));
    std::copy_n(link.Received.begin(), n, buffer);
    link.Received.erase(link.Received.begin(), link.Received.begin() + n);
    quint64 signalled = 0;
    // An eventfd not signalled has nothing to clear, and a non-blocking read of it just fails.
    if (link.Received.empty()) {
        [[maybe_unused]] const ssize_t cleared =
            ::read(link.DataReady, &signalled, sizeof signalled);
    }
    return n;
}

qint64 TRfc2217SerialPort::Write(TComHandle handle, const quint8* data, qint64 count) {
    if (FLinks[handle].Unsent.size() >= kUnsentLimit)
        return 0;
    TDataByte escaped;
    TelnetEscape(data, count, escaped);
    return Transmit(handle, escaped) ? count : -1;
}

void TRfc2217SerialPort::WaitForRoom(TComHandle handle, int ms) {
    TTcpSerialPort::WaitForRoom(handle, ms);
    Transmit(handle, {});
}

int TRfc2217SerialPort::Descriptor(TComHandle handle) {
    return FLinks[handle].DataReady;
}

void TRfc2217SerialPort::Forget(TComHandle handle) {
    const auto link = FLinks.find(handle);
    if (link == FLinks.end())
        return;
    ::close(link->second.DataReady);
    FLinks.erase(link);
}

bool TRfc2217SerialPort::Transmit(TComHandle handle, const TDataByte& bytes) {
    TDataByte& unsent = FLinks[handle].Unsent;
    if (unsent.size() + bytes.size() > kUnsentBound) {
        Lose(handle, QStringLiteral("the server does not take what it is sent"));
        return false;
    }
    unsent.insert(unsent.end(), bytes.begin(), bytes.end());
    if (unsent.empty())
        return true;
    const qint64 sent = TTcpSerialPort::Send(handle, unsent.data(), qint64(unsent.size()));
    if (sent < 0)
        return false;
    unsent.erase(unsent.begin(), unsent.begin() + sent);
    return true;
}
