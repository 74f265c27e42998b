#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimerEvent>

#include <map>
#include <vector>

// Event dispatcher under which no timer fires by itself: the test fires one when it wants
// that time to have passed, so a run depends on its input only.
class TManualTimers : public QAbstractEventDispatcher {
public:
    // Delivers the timer's event to its object; false when no such timer runs.
    bool Fire(int timerId) {
        const auto it = FTimers.find(timerId);
        if (it == FTimers.end())
            return false;
        QTimerEvent e(timerId);
        QCoreApplication::sendEvent(it->second.Object, &e);
        return true;
    }
    // Lets every running timer's time pass once, in the order they were started.
    void FireAll() {
        std::vector<int> ids;
        for (const auto& entry : FTimers)
            ids.push_back(entry.first);
        for (int id : ids)
            Fire(id);
    }
    // A running timer of another object than `except`, or 0.
    int OtherTimer(const QObject* except) const {
        for (const auto& [id, timer] : FTimers)
            if (timer.Object != except)
                return id;
        return 0;
    }

    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int id, qint64 interval, Qt::TimerType type, QObject* object) override {
        FTimers[id] = {object, interval, type};
    }
    bool unregisterTimer(int id) override { return FTimers.erase(id) > 0; }
    bool unregisterTimers(QObject* object) override {
        bool any = false;
        for (auto it = FTimers.begin(); it != FTimers.end();) {
            const bool mine = it->second.Object == object;
            any |= mine;
            it = mine ? FTimers.erase(it) : std::next(it);
        }
        return any;
    }
    QList<TimerInfo> registeredTimers(QObject* object) const override {
        QList<TimerInfo> list;
        for (const auto& [id, timer] : FTimers)
            if (timer.Object == object)
                list.append(TimerInfo(id, int(timer.Interval), timer.Type));
        return list;
    }
    int remainingTime(int id) override { return FTimers.count(id) ? 0 : -1; }
    void wakeUp() override {}
    void interrupt() override {}

private:
    struct TTimer {
        QObject* Object;
        qint64 Interval;
        Qt::TimerType Type;
    };
    std::map<int, TTimer> FTimers;
};

// main() of a test whose timers fire only when it says so: the dispatcher, kept in `timers`,
// has to be in place before the application is made. The test includes QtTest itself.
#define MANUAL_TIMERS_TEST_MAIN(TestObject, timers)                                                \
    int main(int argc, char** argv) {                                                              \
        timers = new TManualTimers;                                                                \
        QCoreApplication::setEventDispatcher(timers);                                              \
        QCoreApplication app(argc, argv);                                                          \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
