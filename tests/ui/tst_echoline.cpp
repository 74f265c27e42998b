// The window on a line that returns every byte sent: declared with --echo, or found by the
// master on the first read; and a line without echo, never taken for one.
#include "RecordsOnSimBus.h"

#include "PortEcho.h"
#include "Requests.h"

#include <QToolButton>

namespace {

const QString kEchoNote = QStringLiteral("; COM1: эхо линии учтено");

// A read and a write of threshold 1 (register 8 of kind 2), each with its outcome handled.
bool ReadAndWrite(TWindowOnSimBus& F) {
    return F.Read() && F.Form->WriteRegister(0, 8, 1234) == rrSent && F.WaitOutcome() &&
           F.Panel(3) == QStringLiteral("№1: Ok") && F.Device().Register(8) == 1234;
}

} // namespace

class TestEchoLine : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ClearPortEchoes(); }
    void declared();
    void foundOnFirstRead();
    void writeBeforeEchoFound();
    void refusedWriteBeforeEchoFound();
    void lineWithoutEcho();
};

void TestEchoLine::declared() {
    QString Error;
    QVERIFY(SetPortEchoOption(QStringLiteral("COM1"), &Error));
    TWindowOnSimBus F(2);
    F.Bus.SetFault(1, {SimFault::Echo, 0});
    F.Device().SetRegister(9, 2000);
    QVERIFY(F.Form->MB->LocalEcho());
    QVERIFY(ReadAndWrite(F));
    QCOMPARE(RegImage[5], F.Device().Register(5));
    QCOMPARE(F.Form->FErrCount, 0);
}

// The first read shows the echo: it is still read correctly, said once, and kept.
void TestEchoLine::foundOnFirstRead() {
    TWindowOnSimBus F(2);
    F.Bus.SetFault(1, {SimFault::Echo, 0});
    F.Device().SetRegister(9, 2000);
    QVERIFY(!F.Form->MB->LocalEcho());
    QVERIFY(F.Read());
    QTRY_COMPARE(F.Panel(3), QStringLiteral("№1: Ok") + kEchoNote);
    QCOMPARE(RegImage[5], F.Device().Register(5));
    QVERIFY(F.Form->MB->LocalEcho());
    QVERIFY(ReadAndWrite(F));
    QTest::qWait(50);
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Ok"));
    QCOMPARE(F.Form->FErrCount, 0);
}

// A read answered without echo shows a line that does not echo: a write then takes the first
// copy of itself as its reply, at once; the read after it finds the echo and the instrument's
// late reply to the write disturbs nothing.
void TestEchoLine::writeBeforeEchoFound() {
    TWindowOnSimBus F(2);
    F.Device().SetRegister(9, 2000);
    QVERIFY(F.Read());
    F.Bus.SetFault(1, {SimFault::Echo, 0});
    QCOMPARE(F.Form->WriteRegister(1, 8, 1234), int(rrSent));
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Device().Register(8), 1234);
    QVERIFY(F.Read());
    QCOMPARE(RegImage[8], 1234);
    QVERIFY(F.Form->MB->LocalEcho());
    QCOMPARE(F.Form->FErrCount, 0);
}

// Before anything shows whether the line echoes, the copy of a write waits for a second
// frame: the instrument's refusal behind the echo is what the window shows and journals.
void TestEchoLine::refusedWriteBeforeEchoFound() {
    TRecordsOnSimBus F(2);
    F.Bus.SetFault(1, {SimFault::Echo, 3});
    F.Form->SBtGo->click();
    QVERIFY(F.WaitWrites(1));
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Form->FErrCount, 1);
    QTRY_COMPARE(F.Panel(3), QStringLiteral("№1: Ошибка 03") + kEchoNote);
    QVERIFY(F.Form->MB->LocalEcho());
    const QList<QStringList> Rows = F.Journal();
    QCOMPARE(Rows.size(), 2);
    QCOMPARE(Rows[1][6], QStringLiteral("Переключить"));
    QVERIFY2(Rows[1].last().startsWith(QStringLiteral("Ошибка 03")), qPrintable(Rows[1].last()));
}

// Answers, exceptions and silence on a line without echo never mark it echoing.
void TestEchoLine::lineWithoutEcho() {
    TWindowOnSimBus F(2);
    F.Device().SetRegister(9, 2000);
    QVERIFY(ReadAndWrite(F));
    F.Bus.SetFault(1, {SimFault::Exception, 2});
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(F.WaitOutcome());
    F.Bus.SetFault(1, {SimFault::Silence, 0});
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Form->FErrCount, 2);
    QVERIFY(!F.Form->MB->LocalEcho());
    QVERIFY(!F.Panel(3).contains(QStringLiteral("эхо")));
}

QTEST_MAIN(TestEchoLine)
#include "tst_echoline.moc"
