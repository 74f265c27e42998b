#pragma once

#include <QString>

#include <functional>

class QSqlDatabase;
class QSqlQuery;

// The utility's database of records that must last, one SQLite file in the data folder shared
// by every running copy: write-ahead logging so that readers never wait, each write a
// transaction of its own, a busy time-out so that two programs writing at once both succeed.
// Opening brings the schema to this program's version.
//
// A committed transaction survives the program's end at any moment. One written durably is
// also on the disk when Write returns, with what was committed before it, and survives a power
// cut or a system crash; that costs a wait for the disk (milliseconds).
class TRecordsDb {
public:
    explicit TRecordsDb(const QString& Path);
    ~TRecordsDb();
    TRecordsDb(const TRecordsDb&) = delete;
    TRecordsDb& operator=(const TRecordsDb&) = delete;

    // $XDG_DATA_HOME/orvik-util/records.sqlite
    static QString DefaultPath();
    QString Path() const { return FPath; }
    QString Folder() const;

    // Opens the file, creating it and its folder, unless open already; false with the cause
    // in Error, and the next call tries again.
    bool Open(QString* Error);
    enum class TSync { Durable, Committed };
    // Runs Work in one transaction that holds the write lock from its start: all it does is
    // committed, or nothing when it or the commit fails (false with the cause in Error).
    bool Write(const std::function<bool(QSqlQuery&)>& Work, QString* Error,
               TSync Sync = TSync::Durable);
    // A query on the open connection.
    QSqlQuery Query() const;
    // The cause of the last failure of Query, with the file.
    QString FailureOf(const QSqlQuery& Query) const;

private:
    QSqlDatabase Connection() const;
    bool Migrate(QSqlQuery& Query, QString* Error);
    bool Transaction(const std::function<bool(QSqlQuery&)>& Work, QString* Error);
    bool SetSync(TSync Sync, QSqlQuery& Query);

    QString FPath;
    QString FName; // of the connection
    bool FOpen = false;
    TSync FSync = TSync::Durable; // as the connection is set
};
