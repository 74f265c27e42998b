#pragma once

#include <QObject>

class TModbusM;

// Hidden receiver of the reception poll timer; hands its events to TimerWndProc.
class TNotifyWnd : public QObject {
public:
    explicit TNotifyWnd(TModbusM* owner) : FOwner(owner) {}

protected:
    bool event(QEvent* e) override;

private:
    TModbusM* FOwner;
};
