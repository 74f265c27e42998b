#include "Guarded.h"
#include "MsgBox.h"
#include "OrvikApp.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>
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
    void exceptionInMasterEvent();
    void qtTextsInRussian();
};

void TstOrvikApp::exceptionInTimerHandler_data() {
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("text");
    QTest::newRow("std::exception") << true << QStringLiteral("Деление на ноль");
    QTest::newRow("other type") << false << QString();
}

// A handler left unguarded: TOrvikApp::notify is the last resort.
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

// The program's handlers are guarded where Qt calls them (an exception thrown on through
// Qt's widget code leaks what Qt held): the same box, the signal's arguments still reach
// the handler, and the next click works.
void TstOrvikApp::exceptionInClickHandler() {
    QPushButton Button(QStringLiteral("Go"));
    Button.setCheckable(true);
    QList<bool> Seen;
    connect(&Button, &QPushButton::clicked, this, Guarded<bool>([&](bool Checked) {
        Seen << Checked;
        if (Seen.size() == 1)
            throw std::runtime_error("first click fails");
    }));
    Button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Button));
    QTest::mouseClick(&Button, Qt::LeftButton);
    QCOMPARE(Shown.size(), 1);
    QCOMPARE(Shown[0].Text, QStringLiteral("first click fails"));
    QTest::mouseClick(&Button, Qt::LeftButton);
    QCOMPARE(Seen, (QList<bool>{true, false}));
    QCOMPARE(Shown.size(), 1);
}

// The master's events are called from its poll: guarded the same way.
void TstOrvikApp::exceptionInMasterEvent() {
    const auto OnError =
        Guarded<QObject*, const QString&>([](QObject*, const QString&) { throw 42; });
    OnError(this, QStringLiteral("Нет связи"));
    QCOMPARE(Shown.size(), 1);
    QCOMPARE(Shown[0].Text, QString());
}

// Qt's own texts in the window: the details button of a box, a text field's context menu and
// the file dialog, from the translations the system ships.
void TstOrvikApp::qtTextsInRussian() {
    QVERIFY(TOrvikApp::TranslateQt());
    QMessageBox Box;
    Box.setDetailedText(QStringLiteral("COM1: нет такого устройства"));
    QStringList Buttons;
    for (const QAbstractButton* Button : Box.findChildren<QAbstractButton*>())
        Buttons << Button->text();
    QVERIFY2(Buttons.contains(QStringLiteral("Показать подробности...")),
             qPrintable(Buttons.join(u'|')));

    QLineEdit Edit;
    const std::unique_ptr<QMenu> Menu(Edit.createStandardContextMenu());
    QStringList Items;
    for (const QAction* Action : Menu->actions())
        if (!Action->isSeparator())
            Items << Action->text();
    QVERIFY2(Items.join(u'|').contains(QStringLiteral("&Копировать\tCtrl+C")),
             qPrintable(Items.join(u'|')));

    QFileDialog Dialog(nullptr, QString(), QString(), QStringLiteral("PNG (*.png)"));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto* Label = Dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    QVERIFY(Label);
    QVERIFY2(Label->text().contains(QStringLiteral("Тип")), qPrintable(Label->text()));
}

int main(int argc, char** argv) {
    TOrvikApp App(argc, argv);
    TstOrvikApp Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_orvikapp.moc"
