#pragma once

#include "LineTexts.h"

#include <QAbstractTableModel>
#include <QHash>

#include <optional>
#include <vector>

class QTimer;
class TInstruments;
class TLineModel;
struct TLineRow;

// The line view's table: a row per instrument of the line model, its readings decoded, alarms
// marked by colour and a word, a silent instrument's last values greyed. SortRole gives
// numbers where a column holds them. Changed rows are announced a few times a second, not at
// each reply, so that drawing and sorting do not slow the polling.
class TLineTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn {
        ColPort,
        ColAddress,
        ColKind,
        ColSerial,
        ColGas,
        ColState,
        ColTemperature,
        ColStatus,
        ColThreshold1,
        ColThreshold2,
        ColReply,
        ColFailures,
        ColDue,
        ColumnCount
    };
    static constexpr int SortRole = Qt::UserRole + 1;

    TLineTable(TLineModel& Model, const TInstruments& Instruments, QObject* Parent);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

    // The texts of a row as shown, column by column.
    QStringList Texts(int Row) const;
    // The calibration register's due date by serial number (empty where the latest procedure
    // did not pass).
    void SetDueDates(const QHash<QString, QString>& BySerial);
    static QStringList Header();

private:
    const TLineTexts* ReadingTexts(int Index) const;
    QString Text(int Index, int Column) const;
    QString DueOf(const QString& Serial) const;
    QVariant SortKey(int Index, int Column) const;
    QVariant Colour(const TLineRow& Row, int Role) const;
    void Changed(int Row);
    void Announce();

    TLineModel& FModel;
    const TInstruments& FInstruments;
    QTimer* FAnnounce;
    // The rows changed since the last announcement; none while First > Last.
    int FFirstChanged = 0;
    int FLastChanged = -1;
    mutable std::vector<std::optional<TLineTexts>> FTexts; // by row, none until asked
    QHash<QString, QString> FDue;
};
