/*
 * Keeps a CSV log of readings. Start replaces the file and fixes the separator; each ReadShown
 * from the form then appends the grid's value column. A header goes before the row whenever the
 * kind differs from the last header's. A failed write stops the log and emits Failed.
 */
#include "ReadingsLog.h"

#include "CsvFile.h"
#include "CsvFormat.h"
#include "MForm.h"
#include "ReadingsRow.h"
#include "StringGrid.h"

TReadingsLog::TReadingsLog(TMForm* Form) : QObject(Form), FForm(Form) {
    connect(Form, &TMForm::ReadShown, this, &TReadingsLog::Append);
}

bool TReadingsLog::Start(const QString& Path, QString* Error) {
    // The locale may change while the log is on; its file keeps one separator.
    const QChar Separator = CsvSeparator();
    if (!ReplaceCsv(Path, {}, Separator, Error))
        return false;
    FPath = Path;
    FSeparator = Separator;
    // -1 matches no kind, so the first row after Start always gets a header.
    FHeaderKind = -1;
    return true;
}

void TReadingsLog::Stop() {
    FPath.clear();
}

void TReadingsLog::Append(quint8 Address) {
    if (!IsOn())
        return;
    const int Kind = FForm->FDevKind;
    std::array<QString, kRowCount> Values;
    for (int Row = 0; Row < kRowCount; ++Row)
        Values[Row] = FForm->Grid->Cells(1, Row);
    QList<QStringList> Rows;
    if (Kind != FHeaderKind)
        Rows << ReadingsHeader(Kind);
    Rows << ReadingsFields(QDateTime::currentDateTime(), Address, Kind, Values);
    QString Error;
    if (!AppendCsv(FPath, Rows, FSeparator, &Error)) {
        Stop();
        emit Failed(Error);
        return;
    }
    // Updated only after the rows are on disk.
    FHeaderKind = Kind;
}
