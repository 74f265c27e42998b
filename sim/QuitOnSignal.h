#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Quits the application's event loop on SIGINT, SIGTERM or SIGHUP, through a self-pipe,
// so that the program leaves by its normal path and cleans up.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;
    // False with the cause in `error`.
    bool Install(QString& error);

private:
    void Quit();

    QSocketNotifier* FNotifier = nullptr;
};
