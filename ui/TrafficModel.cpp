#include "TrafficModel.h"

#include "OutcomeWords.h"

#include <QDateTime>

namespace {

enum TColumn { colTime, colDirection, colAddress, colFunction, colBytes, colOutcome, colCount };

const QString kForeign = QStringLiteral("чужой кадр");

// Register field of a request (bytes 2 and 3), which names the switch to the service protocol.
quint16 RequestRegister(const QByteArray& Frame) {
    return Frame.size() < 4 ? 0 : quint16(quint8(Frame[2]) << 8 | quint8(Frame[3]));
}

QString ByteText(const QByteArray& Frame, int At) {
    return Frame.size() > At ? QString::number(quint8(Frame[At])) : QString();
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
         Belongs ? QString() : kForeign});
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
    const QString Words = OutcomeWords(FExchangeRegister, Code);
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
    return {QStringLiteral("Время"),   QStringLiteral("Направление"), QStringLiteral("Адрес"),
            QStringLiteral("Функция"), QStringLiteral("Байты"),       QStringLiteral("Результат")};
}

QStringList TTrafficModel::RowTexts(int Row) const {
    const TFrame& F = At(Row);
    return {QDateTime::fromMSecsSinceEpoch(F.WhenMs).toString(QStringLiteral("HH:mm:ss.zzz")),
            F.Sent ? QStringLiteral("→") : QStringLiteral("←"),
            ByteText(F.Bytes, 0),
            ByteText(F.Bytes, 1),
            QString::fromLatin1(F.Bytes.toHex(' ').toUpper()),
            F.Outcome};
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

QVariant TTrafficModel::data(const QModelIndex& Index, int Role) const {
    if (Role != Qt::DisplayRole || !Index.isValid())
        return {};
    return RowTexts(Index.row()).at(Index.column());
}

QVariant TTrafficModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    return Header().at(Section);
}
