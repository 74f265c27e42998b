#include "ReadingsLog.h"

#include "CsvFile.h"
#include "MForm.h"
#include "ReadingsRow.h"
#include "StringGrid.h"

TReadingsLog::TReadingsLog(TMForm* Form) : QObject(Form), FForm(Form) {
    connect(Form, &TMForm::ReadShown, this, &TReadingsLog::Append);
}

bool TReadingsLog::Start(const QString& Path, QString* Error) {
    if (!ReplaceCsv(Path, {}, Error))
        return false;
    FPath = Path;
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
    if (!AppendCsv(FPath, {}, Rows, &Error)) {
        Stop();
        emit Failed(Error);
        return;
    }
    FHeaderKind = Kind;
}
