#pragma once

#include "../CsvReader.h"
#include "CsvFormat.h"
#include "FilePrompt.h"
#include "FormRecords.h"
#include "JournalRecorder.h"
#include "JournalTable.h"
#include "RecordsDb.h"
#include "WindowOnSimBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>

// The window on a simulated line with its field records attached, the records database in a
// data folder of its own and every file dialog answered with Answer. Prepare gets the folder
// before the records start.
class TRecordsOnSimBus : public TWindowOnSimBus {
public:
    explicit TRecordsOnSimBus(int Kind, const std::function<void(const QDir&)>& Prepare = {})
        : TWindowOnSimBus(Kind) {
        qputenv("XDG_DATA_HOME", Data.path().toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("orvik-util"));
        if (Prepare)
            Prepare(QDir(Data.path()));
        FilePrompt::Hook = [this](const QString&) { return Answer; };
        Records = new TFormRecords(Form.get(), TRecordsDb::DefaultPath());
    }

    ~TRecordsOnSimBus() { FilePrompt::Hook = nullptr; }

    QString DatabasePath() const {
        return Data.filePath(QStringLiteral("orvik-util/records.sqlite"));
    }
    // The journal's records as exported, after the header; only the header when the database
    // cannot be read.
    QList<QStringList> Journal() const {
        TRecordsDb Db(DatabasePath());
        QString Error;
        QList<QStringList> Rows{JournalHeader()};
        for (const TJournalRecord& R :
             TJournalTable(Db).Select({}, &Error).value_or(QList<TJournalRecord>()))
            Rows << JournalFields(R);
        return Rows;
    }

    QTemporaryDir Data;
    QString Answer;
    TFormRecords* Records = nullptr; // the window owns it
};
