#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QStringList>

#include <vector>

// The frames on the line, as a table: time, direction, address, function, bytes and the
// outcome of their exchange. Keeps the last kCapacity frames, so memory stays flat however
// long the line runs.
class TTrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCapacity = 10000;

    explicit TTrafficModel(QObject* Parent = nullptr);

    // A frame the master sent, which opens an exchange.
    void AddSent(const QByteArray& Frame);
    // Bytes received; Belongs is false for another station's frame or noise.
    void AddReceived(const QByteArray& Frame, bool Belongs);
    // The outcome of the exchange opened by the last frame sent.
    void SetOutcome(quint8 Code);
    void Clear();

    static QStringList Header();
    QStringList RowTexts(int Row) const;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    struct TFrame {
        qint64 WhenMs;
        bool Sent;
        bool Belongs;
        QByteArray Bytes;
        QString Outcome;
    };

    static QString OutcomeText(const TFrame& F);
    void Add(TFrame Frame);
    const TFrame& At(int Row) const;
    TFrame& At(int Row);

    std::vector<TFrame> FRing;
    size_t FOldest = 0;    // slot of row 0
    int FCount = 0;        // rows
    qint64 FAdded = 0;     // frames ever added
    qint64 FExchange = -1; // number of the last sent frame
    quint16 FExchangeRegister = 0;
};
