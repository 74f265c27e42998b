#include "TrafficModel.h"

#include "ExceptionAdvice.h"
#include "OutcomeWords.h"
#include "RtuFrame.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

enum TColumn { colTime, colDirection, colAddress, colFunction, colBytes, colOutcome, colCount };

const char* const kForeign = QT_TRANSLATE_NOOP("TTrafficModel", "чужой кадр");

// Register field of a request (bytes 2 and 3), which names the switch to the service protocol.
quint16 RequestRegister(const QByteArray& Frame) {
    return Frame.size() < 4 ? 0 : quint16(quint8(Frame[2]) << 8 | quint8(Frame[3]));
}

QString ByteText(const QByteArray& Frame, int At) {
    return Frame.size() > At ? QString::number(quint8(Frame[At])) : QString();
}

QString TwoDigits(quint8 Value) {
    return QStringLiteral("%1").arg(Value, 2, 10, QLatin1Char('0'));
}

bool IsException(const QByteArray& Frame) {
    return Frame.size() >= 3 && IsExceptionFunction(quint8(Frame[1]));
}

// "03", or for an exception reply its function and code: "03 исключение 02".
QString FunctionText(const QByteArray& Frame) {
    if (Frame.size() < 2)
        return QString();
    if (!IsException(Frame))
        return TwoDigits(quint8(Frame[1]));
    return QCoreApplication::translate("TrafficModel", "%1 исключение %2")
        .arg(TwoDigits(quint8(Frame[1]) & 0x7F), TwoDigits(quint8(Frame[2])));
}

} // namespace

TTrafficModel::TTrafficModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TTrafficModel::AddSent(const QByteArray& Frame) {
    FExchange = FAdded;
    FExchangeRegister = RequestRegister(Frame);
    Add({QDateTime::currentMSecsSinceEpoch(), true, true, Frame, QString()});
}

void TTrafficModel::AddReceived(const QByteArray& Frame, bool Belongs) {
    Add({QDateTime::currentMSecsSinceEpoch(), false, Belongs, Frame,
         Belongs ? QString() : tr(kForeign)});
}

// A full ring drops its oldest row, and the new frame takes that slot.
void TTrafficModel::Add(TFrame Frame) {
    if (FCount == kCapacity) {
        beginRemoveRows({}, 0, 0);
        FOldest = (FOldest + 1) % kCapacity;
        --FCount;
        endRemoveRows();
    }
    beginInsertRows({}, FCount, FCount);
    if (FRing.size() < size_t(kCapacity))
        FRing.push_back(std::move(Frame));
    else
        FRing[(FOldest + size_t(FCount)) % kCapacity] = std::move(Frame);
    ++FCount;
    ++FAdded;
    endInsertRows();
}

// Every frame of the exchange that is still in the ring takes the outcome; foreign ones keep
// theirs.
void TTrafficModel::SetOutcome(quint8 Code) {
    const qint64 FirstRowNumber = FAdded - rowCount();
    const int First = int(qMax(FExchange, FirstRowNumber) - FirstRowNumber);
    if (FExchange < 0 || First >= rowCount())
        return;
    const QString Words = ShownOutcomeWords(FExchangeRegister, Code);
    for (int Row = First; Row < rowCount(); ++Row) {
        TFrame& Frame = At(Row);
        if (Frame.Belongs)
            Frame.Outcome += (Frame.Outcome.isEmpty() ? QString() : QStringLiteral("; ")) + Words;
    }
    emit dataChanged(index(First, colOutcome), index(rowCount() - 1, colOutcome));
}

void TTrafficModel::Clear() {
    beginResetModel();
    FRing.clear();
    FOldest = 0;
    FCount = 0;
    FExchange = -1;
    FAdded = 0;
    endResetModel();
}

QStringList TTrafficModel::Header() {
    return {tr("Время"),   tr("Направление"), tr("Адрес"),
            tr("Функция"), tr("Байты"),       tr("Результат")};
}

QStringList TTrafficModel::RowTexts(int Row) const {
    const TFrame& F = At(Row);
    return {QDateTime::fromMSecsSinceEpoch(F.WhenMs).toString(QStringLiteral("HH:mm:ss.zzz")),
            F.Sent ? QStringLiteral("→") : QStringLiteral("←"),
            ByteText(F.Bytes, 0),
            FunctionText(F.Bytes),
            QString::fromLatin1(F.Bytes.toHex(' ').toUpper()),
            OutcomeText(F)};
}

// An exception reply says in words what its code means and what to check, as the status bar's
// tooltip does.
QString TTrafficModel::OutcomeText(const TFrame& F) {
    if (F.Sent || !F.Belongs || !IsException(F.Bytes))
        return F.Outcome;
    const QString Advice = ExceptionAdvice(ExceptionError(quint8(F.Bytes[2])));
    return F.Outcome.isEmpty() ? Advice : F.Outcome + QStringLiteral(" — ") + Advice;
}

const TTrafficModel::TFrame& TTrafficModel::At(int Row) const {
    return FRing[(FOldest + size_t(Row)) % FRing.size()];
}

TTrafficModel::TFrame& TTrafficModel::At(int Row) {
    return FRing[(FOldest + size_t(Row)) % FRing.size()];
}

int TTrafficModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FCount;
}

int TTrafficModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : colCount;
}

// A tooltip gives the whole text of a cell that is too narrow for it.
QVariant TTrafficModel::data(const QModelIndex& Index, int Role) const {
    if ((Role != Qt::DisplayRole && Role != Qt::ToolTipRole) || !Index.isValid())
        return {};
    return RowTexts(Index.row()).at(Index.column());
}

QVariant TTrafficModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    return Header().at(Section);
}
