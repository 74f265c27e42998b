#pragma once

#include "FakeSerialPort.h"
#include "Modbusm.h"
#include "PortNames.h"
#include "RtuFrame.h"

#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <vector>

// What the master raised, with FBusy and FLastError as the handler saw them.
struct TEventRecord {
    bool Error = false;
    int Code = 0;
    QString Text;
    bool BusyInHandler = false;
    bool FromMaster = false; // the sender was the master itself
};

inline void RecordEvents(TModbusM& mb, std::vector<TEventRecord>& events) {
    mb.OnError = [&mb, &events](QObject* sender, const QString& text) {
        events.push_back({true, mb.FLastError, text, mb.FBusy, sender == &mb});
    };
    mb.OnResponseReady = [&mb, &events](QObject* sender) {
        events.push_back({false, mb.FLastError, QString(), mb.FBusy, sender == &mb});
    };
}

// Loads a read of `quantity` holding registers from slave 1 at 0.
inline void LoadRead(TModbusM& mb, quint16 quantity) {
    mb.SlaveId = 1;
    mb.FunctionCode = 3;
    mb.Offset = 0;
    mb.Quantity = quantity;
    mb.RegisterDim = 2;
}

// Loads a write of 0x1234 into register 1 of slave 1.
inline void LoadWrite(TModbusM& mb) {
    mb.SlaveId = 1;
    mb.FunctionCode = 6;
    mb.Offset = 1;
    mb.Quantity = 1;
    mb.RegisterDim = 2;
    mb.FWriteData = {0x12, 0x34};
}

// A master on a fake port, opened on COM2, with both events recorded.
struct TMasterFixture {
    std::shared_ptr<TFakePortState> Port = std::make_shared<TFakePortState>();
    TModbusM MB{nullptr, std::make_unique<TFakeSerialPort>(Port)};
    std::vector<TEventRecord> Events;

    explicit TMasterFixture(bool open = true) {
        SetPortPath(2, QStringLiteral("/fake/com2"));
        RecordEvents(MB, Events);
        if (open)
            MB.Connect();
    }

    void LoadRead(quint16 quantity) { ::LoadRead(MB, quantity); }

    void Deliver(const TDataByte& bytes) { MB.Response(&MB, bytes.data(), qint32(bytes.size())); }

    // Hands bytes to the master pieceSize at a time; false when an outcome or new read data
    // came before the last piece.
    bool DeliverInPieces(const TDataByte& bytes, std::size_t pieceSize) {
        const TDataByte readBefore = MB.FReadData;
        for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
            if (!Events.empty() || MB.FReadData != readBefore)
                return false;
            const std::size_t end = std::min(bytes.size(), at + pieceSize);
            Deliver(TDataByte(bytes.begin() + qsizetype(at), bytes.begin() + qsizetype(end)));
        }
        return true;
    }

    // The time-out of the outstanding request, the master's first timer.
    QTimer* TimeoutTimer() const { return MB.findChild<QTimer*>(); }
};

// Reply of slave 1 to a read of registers whose words are 0x0101, 0x0202, ...
inline TDataByte ReadReply(int registers) {
    TDataByte frame{1, 3, quint8(registers * 2)};
    for (int i = 1; i <= registers; ++i) {
        frame.push_back(quint8(i));
        frame.push_back(quint8(i));
    }
    AppendFrameCRC(frame);
    return frame;
}

// Reply of slave 1 to LoadWrite's request: byte for byte that request.
inline TDataByte WriteReply() {
    TDataByte frame{1, 6, 0, 1, 0x12, 0x34};
    AppendFrameCRC(frame);
    return frame;
}

// Exception reply of slave 1: function byte with its top bit set, the exception code, the CRC.
inline TDataByte ExceptionReply(quint8 functionByte, quint8 code) {
    TDataByte frame{1, functionByte, code};
    AppendFrameCRC(frame);
    return frame;
}

inline TDataByte ReplyData(const TDataByte& reply) {
    return TDataByte(reply.begin() + 3, reply.end() - 2);
}

// The notifier that has the master read its port when bytes arrive.
inline QSocketNotifier* ReadNotifier(const TModbusM& mb) {
    for (QSocketNotifier* n : mb.findChildren<QSocketNotifier*>())
        if (n->type() == QSocketNotifier::Read)
            return n;
    return nullptr;
}
