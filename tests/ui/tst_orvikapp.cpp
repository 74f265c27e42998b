#include "Guarded.h"
#include "MsgBox.h"
#include "OrvikApp.h"

#include <QPushButton>
#include <QtTest>

#include <stdexcept>

// An exception escaping an event handler is shown in the standard error box, and the
// program goes on with the next event.
class TstOrvikApp : public QObject {
    Q_OBJECT
    QList<TMsgBoxRequest> Shown;

private slots:
    void init() {
        Shown.clear();
        MsgBox::Hook = [this](const TMsgBoxRequest& Request) { Shown << Request; };
    }
    void cleanup() { MsgBox::Hook = nullptr; }

    void exceptionInTimerHandler_data();
    void exceptionInTimerHandler();
    void exceptionInClickHandler();
    void guardedHandlerStopsException();
};

void TstOrvikApp::exceptionInTimerHandler_data() {
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("text");
    QTest::newRow("std::exception") << true << QStringLiteral("Деление на ноль");
    QTest::newRow("other type") << false << QString();
}

void TstOrvikApp::exceptionInTimerHandler() {
    QFETCH(bool, standard);
    QFETCH(QString, text);
    bool NextRan = false;
    QTimer::singleShot(0, this, [&] {
        if (standard)
            throw std::runtime_error(text.toStdString());
        throw 42;
    });
    QTimer::singleShot(0, this, [&] { NextRan = true; });
    QTRY_VERIFY(NextRan);
    QCOMPARE(Shown.size(), 1);
    QCOMPARE(Shown[0].Text, text);
    QCOMPARE(Shown[0].Icon, QMessageBox::Critical);
}

void TstOrvikApp::exceptionInClickHandler() {
    QPushButton Button(QStringLiteral("Go"));
    int Clicks = 0;
    connect(&Button, &QPushButton::clicked, this, [&] {
        if (++Clicks == 1)
            throw std::runtime_error("first click fails");
    });
    Button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Button));
    QTest::mouseClick(&Button, Qt::LeftButton);
    QCOMPARE(Shown.size(), 1);
    QCOMPARE(Shown[0].Text, QStringLiteral("first click fails"));
    QTest::mouseClick(&Button, Qt::LeftButton);
    QCOMPARE(Clicks, 2);
    QCOMPARE(Shown.size(), 1);
}

// The handlers of the program are guarded where Qt calls them: the exception never leaves
// the handler, the box is the same, and the signal's arguments still reach the handler.
void TstOrvikApp::guardedHandlerStopsException() {
    QPushButton Button(QStringLiteral("Go"));
    Button.setCheckable(true);
    QList<bool> Seen;
    connect(&Button, &QPushButton::clicked, this, Guarded<bool>([&](bool Checked) {
        Seen << Checked;
        throw std::runtime_error("click fails");
    }));
    Button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Button));
    QTest::mouseClick(&Button, Qt::LeftButton);
    QCOMPARE(Seen, QList<bool>{true});
    QCOMPARE(Shown.size(), 1);
    QCOMPARE(Shown[0].Text, QStringLiteral("click fails"));

    const auto OnError =
        Guarded<QObject*, const QString&>([](QObject*, const QString&) { throw 42; });
    OnError(this, QStringLiteral("Нет связи"));
    QCOMPARE(Shown.size(), 2);
    QCOMPARE(Shown[1].Text, QString());
}

int main(int argc, char** argv) {
    TOrvikApp App(argc, argv);
    TstOrvikApp Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_orvikapp.moc"
