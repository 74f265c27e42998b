/*
 * Turns SIGINT, SIGTERM and SIGHUP into calls on the event loop. The handler writes the signal
 * number as one byte into a pipe, and a socket notifier on the read end calls Quit, which picks
 * the callback to run.
 */
#include "QuitOnSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

int gPipe[2] = {-1, -1};

void OnSignal(int signal) {
    const int saved = errno;
    const char byte = char(signal);
    // Only write is called and errno is restored. Because the pipe is non-blocking, a full pipe
    // drops the byte instead of blocking the handler.
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject* parent, std::function<void()> quit,
                           std::function<void()> hangup)
    : QObject(parent), FQuit(std::move(quit)), FHangup(std::move(hangup)) {}

QuitOnSignal::~QuitOnSignal() {
    delete FNotifier;
    // Handlers return to default before the pipe is closed, so a late signal cannot write to a
    // closed descriptor.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    for (int& fd : gPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool QuitOnSignal::Install(QString& error) {
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &QuitOnSignal::Quit);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

void QuitOnSignal::Quit() {
    char byte;
    bool quit = false;
    bool hangup = false;
    // Drains every pending byte, and quit wins: SIGHUP followed by SIGTERM runs only FQuit, and
    // SIGHUP with no hangup callback counts as quit.
    while (::read(gPipe[0], &byte, 1) > 0) {
        const bool isHangup = byte == SIGHUP && FHangup;
        hangup = hangup || isHangup;
        quit = quit || !isHangup;
    }
    if (quit)
        return FQuit();
    if (hangup)
        FHangup();
}
