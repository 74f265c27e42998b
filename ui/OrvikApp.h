#pragma once

#include <QApplication>

#include <exception>

// The application object. An exception that escapes an event handler is shown in the
// standard error box and the message loop goes on.
class TOrvikApp : public QApplication {
public:
    TOrvikApp(int& argc, char** argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

    // The standard error box. An exception of another type than std::exception is passed as
    // nullptr and shown with an empty message.
    static void ShowException(const std::exception* E);
};
