// A second program for the journal's tests, doing what the test that starts it asks:
//
//   journal_writer window DB        the window zeroes the instrument at address 1 and freezes
//                                   once the request is on the line, to be killed there
//   journal_writer many DB COUNT TAG  COUNT records of command TAG, each added then finished
//   journal_writer fill DB          records until the file size limit stops one, then one more
//                                   with the limit lifted
//
// It prints what happened, a line each, and exits 0 when it could do what was asked.
#include "FormRecords.h"
#include "JournalTable.h"
#include "RecordsDb.h"
#include "WindowOnSimBus.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void Say(const QString& Line) {
    std::printf("%s\n", qUtf8Printable(Line));
    std::fflush(stdout);
}

int Window(const QString& Path) {
    TWindowOnSimBus F(3);
    new TFormRecords(F.Form.get(), Path);
    if (!F.Opened || !F.Read())
        return 1;
    F.Bus.SetFault(1, {SimFault::Silence, 0});
    QObject::connect(&F.Bus, &SimBus::RequestReceived, [](const QByteArray& Frame) {
        if (Frame.size() < 2 || Frame[1] != 6)
            return;
        Say(QStringLiteral("sent"));
        for (;;)
            pause();
    });
    F.Form->BtZero->click();
    QTest::qWait(5000);
    return 1;
}

TJournalRecord Numbered(const QString& Command, int Number, const QString& Before) {
    TJournalRecord R;
    R.Time = QStringLiteral("2026-12-17T10:00:00+03:00");
    R.Port = QStringLiteral("COM1");
    R.Address = 1;
    R.Command = Command;
    R.Register = Number;
    R.Word = QStringLiteral("0x0001");
    R.Before = Before;
    return R;
}

bool AddAndFinish(TJournalTable& Table, const TJournalRecord& Record, QString* Error) {
    const std::optional<qint64> Id = Table.Add(Record, Error);
    return Id && Table.Finish(*Id, QStringLiteral("Ok"), Error);
}

int Many(const QString& Path, int Count, const QString& Tag) {
    TRecordsDb Db(Path);
    TJournalTable Table(Db);
    for (int Number = 1; Number <= Count; ++Number) {
        QString Error;
        if (!AddAndFinish(Table, Numbered(Tag, Number, QString()), &Error)) {
            Say(QStringLiteral("record %1: %2").arg(Number).arg(Error));
            return 1;
        }
    }
    return 0;
}

// Past the limit a write fails with EFBIG instead of the signal that would end the program.
bool LimitFileSize(rlim_t Bytes) {
    rlimit Limit{};
    getrlimit(RLIMIT_FSIZE, &Limit);
    Limit.rlim_cur = std::min(Bytes, Limit.rlim_max);
    return setrlimit(RLIMIT_FSIZE, &Limit) == 0;
}

int Fill(const QString& Path) {
    std::signal(SIGXFSZ, SIG_IGN);
    TRecordsDb Db(Path);
    TJournalTable Table(Db);
    QString Error;
    if (!Db.Open(&Error)) {
        Say(Error);
        return 1;
    }
    const qint64 Largest = std::max(QFileInfo(Path).size(), QFileInfo(Path + "-wal").size());
    if (!LimitFileSize(rlim_t(Largest + 256 * 1024)))
        return 1;
    const QString Before(3000, QChar(u'Ж'));
    int Added = 0;
    for (; Added < 1000; ++Added) {
        if (!AddAndFinish(Table, Numbered(QStringLiteral("fill"), Added + 1, Before), &Error))
            break;
    }
    Say(QStringLiteral("added %1").arg(Added));
    Say(QStringLiteral("error %1").arg(Error));
    LimitFileSize(RLIM_INFINITY);
    Error.clear();
    const bool After = AddAndFinish(Table, Numbered(QStringLiteral("after"), 0, Before), &Error);
    Say(After ? QStringLiteral("after ok") : QStringLiteral("after %1").arg(Error));
    return Added < 1000 && After ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    const QStringList Args = App.arguments();
    const QString Mode = Args.value(1);
    const QString Path = Args.value(2);
    if (Mode == "window")
        return Window(Path);
    if (Mode == "many")
        return Many(Path, Args.value(3).toInt(), Args.value(4));
    if (Mode == "fill")
        return Fill(Path);
    Say(QStringLiteral("usage: journal_writer window|many|fill DB [COUNT TAG]"));
    return 2;
}
