#pragma once

#include "../CsvReader.h"
#include "CsvFormat.h"
#include "FilePrompt.h"
#include "FormRecords.h"
#include "JournalRecorder.h"
#include "WindowOnSimBus.h"

#include <QCoreApplication>
#include <QTemporaryDir>

// The window on a simulated line with its field records attached, the journal in a data
// folder of its own and every file dialog answered with Answer.
class TRecordsOnSimBus : public TWindowOnSimBus {
public:
    explicit TRecordsOnSimBus(int Kind) : TWindowOnSimBus(Kind) {
        qputenv("XDG_DATA_HOME", Data.path().toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("orvik-util"));
        FilePrompt::Hook = [this](const QString&) { return Answer; };
        Records = new TFormRecords(Form.get(), TJournalRecorder::DefaultPath());
    }

    ~TRecordsOnSimBus() { FilePrompt::Hook = nullptr; }

    QString JournalPath() const { return Data.filePath(QStringLiteral("orvik-util/journal.csv")); }
    QList<QStringList> Journal() const { return ReadCsv(JournalPath(), CsvSeparator()).Rows; }

    QTemporaryDir Data;
    QString Answer;
    TFormRecords* Records = nullptr; // the window owns it
};
