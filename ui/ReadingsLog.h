#pragma once

#include <QChar>
#include <QObject>
#include <QString>

class TMForm;

// While on, every accepted read appends a row to a CSV file: time, address, kind and the
// value column as the table shows it. A header row starts the file and every change of kind.
class TReadingsLog : public QObject {
    Q_OBJECT
public:
    explicit TReadingsLog(TMForm* Form);

    // Starts a log in Path, replacing the file; false with the cause in Error.
    bool Start(const QString& Path, QString* Error);
    void Stop();
    bool IsOn() const { return !FPath.isEmpty(); }

signals:
    // A row could not be written; the log has stopped.
    void Failed(const QString& Error);

private:
    void Append(quint8 Address);

    TMForm* FForm;
    QString FPath;
    QChar FSeparator;     // chosen when the file was started
    int FHeaderKind = -1; // kind of the last header written
};
