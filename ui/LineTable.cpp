/*
 * Serves the line model's rows to views as a Qt table model, and computes the text of each cell
 * when it is asked for. A row's reading texts come from LineTexts once and are cached in FTexts
 * until the model reports that row changed. The changed rows gather into one range, FFirstChanged
 * to FLastChanged, which the single-shot timer sends as one dataChanged at most every 250 ms. A
 * list change drops the cache and resets the model. SortRole gives numbers for the numeric
 * columns, and the due column looks up FDue by the row's serial text.
 */
#include "LineTable.h"

#include "AlarmMarks.h"
#include "CalibrationRules.h"
#include "ClockText.h"
#include "DevKinds.h"
#include "Instruments.h"
#include "LineModel.h"
#include "LineTexts.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

const QColor kSilentColour(Qt::gray);
// Readings are announced at most four times a second.
constexpr int kAnnounceMs = 250;

// The word beside the colour, so that an alarm does not hang on colour alone.
QString StateText(const TLineRow& Row) {
    // Silence comes before any last reading. A row that is not silent and has no reading shows
    // nothing.
    if (Row.Silent)
        return QCoreApplication::translate("LineTable", "нет ответа");
    if (!Row.Last)
        return QString();
    const QString Alarm = AlarmWord(LineAlarm(*Row.Last));
    // An empty alarm word means no alarm.
    return Alarm.isEmpty() ? QCoreApplication::translate("LineTable", "норма") : Alarm;
}

} // namespace

TLineTable::TLineTable(TLineModel& Model, const TInstruments& Instruments, QObject* Parent)
    : QAbstractTableModel(Parent), FModel(Model), FInstruments(Instruments),
      FAnnounce(new QTimer(this)) {
    // Single-shot, and Changed starts it only when it is idle, so a burst of replies within 250 ms
    // gives one announcement. Restarting the timer at each reply could put the announcement off
    // for as long as the replies keep coming.
    FAnnounce->setSingleShot(true);
    FAnnounce->setInterval(kAnnounceMs);
    connect(FAnnounce, &QTimer::timeout, this, &TLineTable::Announce);
    connect(&FModel, &TLineModel::RowChanged, this, &TLineTable::Changed);
    // A reset shows every row as it is now.
    connect(&FModel, &TLineModel::ListChanged, this, [this] {
        // The rows of a pending announcement may no longer exist. The cached texts are dropped as
        // well, because the row indexes may have shifted.
        FAnnounce->stop();
        FFirstChanged = 0;
        FLastChanged = -1;
        FTexts.clear();
        beginResetModel();
        endResetModel();
    });
}

void TLineTable::Changed(int Row) {
    // A row past the cache's end has nothing cached, since FTexts only grows when texts are asked
    // for.
    if (std::size_t(Row) < FTexts.size())
        FTexts[std::size_t(Row)].reset();
    // First above Last marks an empty range. From (0,-1), row 5 gives (5,5), then row 2 gives
    // (2,5); the announcement then also covers the unchanged rows 3 and 4.
    FFirstChanged = FFirstChanged > FLastChanged ? Row : std::min(FFirstChanged, Row);
    FLastChanged = std::max(FLastChanged, Row);
    if (!FAnnounce->isActive())
        FAnnounce->start();
}

void TLineTable::Announce() {
    // The range is emptied again once it is sent.
    emit dataChanged(index(FFirstChanged, 0), index(FLastChanged, ColumnCount - 1));
    FFirstChanged = 0;
    FLastChanged = -1;
}

int TLineTable::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(FModel.Rows().size());
}

int TLineTable::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ColumnCount;
}

QStringList TLineTable::Header() {
    return {tr("Порт"),
            tr("Адрес"),
            tr("Прибор"),
            tr("Сер. номер"),
            tr("Газ, %об."),
            tr("Состояние"),
            tr("t, С"),
            tr("Статус"),
            tr("Порог №1, %об"),
            tr("Порог №2, %об"),
            tr("Ответ"),
            tr("Сбои"),
            tr("Следующая проверка")};
}

QVariant TLineTable::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    return Header().value(Section);
}

QVariant TLineTable::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid())
        return {};
    // The row is fetched only for the colour roles.
    const TLineRow& Row = FModel.Rows()[std::size_t(Index.row())];
    switch (Role) {
    case Qt::DisplayRole:
        return Text(Index.row(), Index.column());
    case SortRole:
        return SortKey(Index.row(), Index.column());
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
        return Colour(Row, Role);
    default:
        return {};
    }
}

QStringList TLineTable::Texts(int Row) const {
    QStringList Fields;
    for (int Column = 0; Column < ColumnCount; ++Column)
        Fields << Text(Row, Column);
    return Fields;
}

// The texts of a row's last reading, worked out once after each change of the row: a drawing
// asks for them cell by cell.
const TLineTexts* TLineTable::ReadingTexts(int Index) const {
    const TLineRow& Row = FModel.Rows()[std::size_t(Index)];
    if (!Row.Last)
        return nullptr;
    // Resized each time to the current row count, since rows may have been added; the entries
    // already cached are kept.
    FTexts.resize(FModel.Rows().size());
    std::optional<TLineTexts>& Texts = FTexts[std::size_t(Index)];
    if (!Texts)
        Texts = LineTexts(*Row.Last);
    return &*Texts;
}

QString TLineTable::Text(int Index, int Column) const {
    const TLineRow& Row = FModel.Rows()[std::size_t(Index)];
    const TLineTexts* Values = ReadingTexts(Index);
    // Gives empty text while the row has no reading.
    const auto Value = [&](QString TLineTexts::*Field) {
        return Values ? Values->*Field : QString();
    };
    switch (Column) {
    case ColPort:
        return QStringLiteral("COM%1").arg(Row.Port);
    case ColAddress:
        return QString::number(Row.Address);
    case ColKind: {
        if (const std::optional<int> Kind = RowKind(Row, FInstruments))
            return ShownKindName(*Kind);
        const TInstrument* Instrument = FInstruments.Find(Row.Device, Row.Address);
        // "неизвестен" only when the kind was asked of the instrument and not learnt. It stays
        // blank while the kind has not been asked.
        return Instrument && Instrument->KindAsked ? tr("неизвестен") : QString();
    }
    case ColSerial:
        return Value(&TLineTexts::Serial);
    case ColGas:
        return Value(&TLineTexts::Gas);
    case ColState:
        return StateText(Row);
    case ColTemperature:
        return Value(&TLineTexts::Temperature);
    case ColStatus:
        return Value(&TLineTexts::Status);
    case ColThreshold1:
        return Value(&TLineTexts::Threshold1);
    case ColThreshold2:
        return Value(&TLineTexts::Threshold2);
    case ColReply:
        return Row.Last ? ClockText(Row.Last->At) : QString();
    case ColFailures:
        return QString::number(Row.Failures);
    case ColDue:
        // The serial number comes from the reading, so a row without one has no due text.
        return DueOf(Values ? Values->Serial : QString());
    default:
        return {};
    }
}

void TLineTable::SetDueDates(const QHash<QString, QString>& BySerial) {
    FDue = BySerial;
    // Only the due column is announced. With no rows, rowCount() - 1 would give an invalid index.
    if (!FModel.Rows().empty())
        emit dataChanged(index(0, ColDue), index(rowCount() - 1, ColDue));
}

// None for an instrument without a record or whose serial number is not known yet.
QString TLineTable::DueOf(const QString& Serial) const {
    const auto Found = FDue.constFind(Serial);
    if (Serial.isEmpty() || Found == FDue.constEnd())
        return {};
    return DueText(*Found, QDate::currentDate());
}

// Numbers sort as numbers; a column with no value sorts before every value.
QVariant TLineTable::SortKey(int Index, int Column) const {
    const TLineRow& Row = FModel.Rows()[std::size_t(Index)];
    switch (Column) {
    case ColPort:
        return Row.Port;
    case ColAddress:
        return Row.Address;
    case ColFailures:
        return Row.Failures;
    case ColReply:
        // A row without a reply sorts as 0, before every reply time.
        return Row.Last ? Row.Last->At.toMSecsSinceEpoch() : 0;
    case ColGas:
    case ColTemperature:
    case ColThreshold1:
    case ColThreshold2: {
        bool Number = false;
        // The shown text is read back as a number with the default locale. Text that does not
        // parse, such as an empty cell, becomes the lowest double and sorts before every value.
        const double Value = QLocale().toDouble(Text(Index, Column), &Number);
        return Number ? Value : std::numeric_limits<double>::lowest();
    }
    default:
        return Text(Index, Column);
    }
}

QVariant TLineTable::Colour(const TLineRow& Row, int Role) const {
    // A silent row gets grey text and no background, so its last alarm colour is not shown.
    if (Row.Silent)
        return Role == Qt::ForegroundRole ? QBrush(kSilentColour) : QVariant();
    if (Role != Qt::BackgroundRole || !Row.Last)
        return {};
    const QColor Alarm = AlarmColour(LineAlarm(*Row.Last));
    // No alarm colour leaves the view's own background.
    return Alarm.isValid() ? QVariant(QBrush(Alarm)) : QVariant();
}
