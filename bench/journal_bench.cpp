// Figures of the service journal in its database, on the disk of the data folder:
//  - records a second, each added and then finished as a write's record is: two transactions,
//    each on the disk when it returns;
//  - what a record adds to a write exchange of the window against orvik-sim in its own
//    process: the recorder's work when the write goes out and when its outcome comes (median,
//    99th percentile, largest), beside the whole exchange.
//
//   journal_bench [RECORDS [WRITES]]   (default 1000 and 300; run with QT_QPA_PLATFORM=offscreen)

#include "BenchFigures.h"
#include "FormRecords.h"
#include "JournalTable.h"
#include "MForm.h"
#include "Modbusm.h"
#include "RecordsDb.h"
#include "Requests.h"
#include "SimOnCom1.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include <cstdio>

namespace {

double Now() {
    return NowMs(CLOCK_MONOTONIC);
}

void PrintSpread(const char* What, const std::vector<double>& Ms) {
    const TSpread S = TSpread::Of(Ms);
    std::printf("%s: median %.2f ms, 99th percentile %.2f ms, largest %.2f ms\n", What, S.P50,
                S.P99, S.Max);
}

bool RecordsPerSecond(const QString& Folder, int Count) {
    TRecordsDb Db(Folder + QStringLiteral("/records.sqlite"));
    TJournalTable Table(Db);
    QString Error;
    if (!Db.Open(&Error)) {
        std::fprintf(stderr, "journal_bench: %s\n", qUtf8Printable(Error));
        return false;
    }
    TJournalRecord R;
    R.Time = QStringLiteral("2026-12-17T10:00:00+03:00");
    R.Port = QStringLiteral("COM1");
    R.PortPath = QStringLiteral("/dev/ttyUSB0");
    R.Kind = QStringLiteral("ОРВИК-X-X1 MB4");
    R.Serial = QStringLiteral("26300001");
    R.Command = QStringLiteral("Уст. 0");
    R.Word = QStringLiteral("0xBBBB");
    std::vector<double> Added;
    std::vector<double> Finished;
    const double Start = Now();
    for (int Number = 0; Number < Count; ++Number) {
        R.Address = Number % 247 + 1;
        const double T0 = Now();
        const std::optional<qint64> Id = Table.Add(R, &Error);
        const double T1 = Now();
        if (!Id || !Table.Finish(*Id, QStringLiteral("Ok"), &Error)) {
            std::fprintf(stderr, "journal_bench: %s\n", qUtf8Printable(Error));
            return false;
        }
        Added.push_back(T1 - T0);
        Finished.push_back(Now() - T1);
    }
    const double Seconds = (Now() - Start) / 1000;
    std::printf("%d records added and finished in %.2f s: %.0f records a second\n", Count, Seconds,
                Count / Seconds);
    PrintSpread("  add (before the request leaves)", Added);
    PrintSpread("  finish (with the outcome)", Finished);
    return true;
}

// Stamps taken by slots connected before and after the recorder's own, which run in between.
bool CostPerExchange(const QString& Folder, int Writes) {
    QTemporaryDir Dir;
    QProcess Sim;
    if (!StartSimOnCom1(Sim, Dir, "journal_bench"))
        return false;
    TMForm Form;
    double Sent = 0, Begun = 0, Ended = 0;
    std::vector<double> Cost;
    std::vector<double> Exchange;
    QObject::connect(&Form, &TMForm::WriteSent, [&] { Sent = Now(); });
    QObject::connect(&Form, &TMForm::ExchangeEnded, [&] { Ended = Now(); });
    new TFormRecords(&Form, Folder + QStringLiteral("/window.sqlite"));
    QObject::connect(&Form, &TMForm::WriteSent, [&] { Begun = Now(); });
    QObject::connect(&Form, &TMForm::ExchangeEnded, [&](quint8 Function) {
        if (Function != kWriteFunction || Sent == 0)
            return;
        const double Done = Now();
        Cost.push_back(Begun - Sent + Done - Ended);
        Exchange.push_back(Done - Sent);
        Sent = 0;
    });
    Form.CBDev->setCurrentIndex(3);
    Form.CBDevChange(Form.CBDev);
    Form.SBtReadClick(Form.SBtRead);
    const auto Idle = [&] {
        const bool Done = QTest::qWaitFor([&] { return !Form.FPending && !Form.MB->FBusy; }, 3000);
        Form.TimerOnes->stop();
        return Done;
    };
    for (int Write = 0; Write < Writes && Idle(); ++Write)
        Form.BtZero->click();
    Idle();
    Sim.terminate();
    Sim.waitForFinished();
    std::printf("%zu writes of the window to orvik-sim with the journal on:\n", Cost.size());
    PrintSpread("  the record's cost per exchange", Cost);
    PrintSpread("  the whole exchange, request to outcome", Exchange);
    return Cost.size() == size_t(Writes);
}

} // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    const int Records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int Writes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300;
    // Beside the data folder, so on its disk.
    const QString Data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(Data);
    QTemporaryDir Folder(Data + QStringLiteral("/journal_bench-XXXXXX"));
    std::printf("database folder: %s\n", qUtf8Printable(Folder.path()));
    const bool Done =
        RecordsPerSecond(Folder.path(), Records) && CostPerExchange(Folder.path(), Writes);
    return Done ? 0 : 1;
}
