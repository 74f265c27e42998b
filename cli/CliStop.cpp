/*
 * Keeps one process-wide signal handler and the session it should stop. Catch points it at the
 * current session and installs the handler only on its first call. Forget clears the pointer when
 * that session ends. Stopped stays true from any signal until Reset, even when no session is set.
 */
#include "CliStop.h"

#include "CliSession.h"
#include "QuitOnSignal.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

TCliSession* gSession = nullptr;
bool gStopped = false;
// Owned by the application, which outlives every session.
QuitOnSignal* gSignals = nullptr;

} // namespace

void CliStop::Catch(TCliSession* Session, QTextStream& Err) {
    gSession = Session;
    if (gSignals)
        return;
    gSignals = new QuitOnSignal(QCoreApplication::instance(), [] {
        gStopped = true;
        if (gSession)
            gSession->Stop();
    });
    QObject::connect(gSignals, &QObject::destroyed, [] { gSignals = nullptr; });
    QString Error;
    if (!gSignals->Install(Error))
        Err << "orvik-cli: signals: " << Error << '\n';
}

void CliStop::Forget(const TCliSession* Session) {
    if (gSession == Session)
        gSession = nullptr;
}

bool CliStop::Stopped() {
    return gStopped;
}

void CliStop::Reset() {
    gStopped = false;
}
