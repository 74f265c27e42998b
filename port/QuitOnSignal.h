#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// On SIGINT, SIGTERM or SIGHUP runs `quit` in the event loop, through a self-pipe, so that
// the program leaves by its normal path and cleans up; a service that rereads its settings on
// SIGHUP gives `hangup`, which runs instead for that signal.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr,
                          std::function<void()> quit = &QCoreApplication::quit,
                          std::function<void()> hangup = nullptr);
    ~QuitOnSignal() override;
    // False with the cause in `error`.
    bool Install(QString& error);

private:
    void Quit();

    std::function<void()> FQuit;
    std::function<void()> FHangup;
    QSocketNotifier* FNotifier = nullptr;
};
