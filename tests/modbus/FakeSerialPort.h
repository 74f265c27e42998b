/*
 * Stands in for the platform serial port in master tests. TFakePortState is held in a shared
 * pointer by both the test and the fake, so the test can set failures and queued input and then
 * read back what the master did. Opens, settings, purges and written bytes are all recorded there.
 * Incoming chunks are handed out by Read. Time moves only through WaitForRoom.
 */
#pragma once

#include "DataByte.h"

#include "SerialPort.h"
#include <QStringList>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

// In-memory platform port. The test keeps `state` while the master owns the port.
struct TFakePortState {
    bool OpenFails = false;
    QStringList Missing; // paths whose open fails
    bool ApplyFails = false;
    int ReadableFd = -1; // the port's descriptor, for its read notifier
    QStringList OpenedPaths;
    int Closes = 0;
    int Abandons = 0;
    std::vector<TLineSettings> Applied;
    // One pair per Purge call, in the order (input, output).
    std::vector<std::pair<bool, bool>> Purges;
    TDataByte Written;
    // A read never spans two chunks; a chunk is removed only once it has been read in full.
    std::deque<TDataByte> Incoming; // one chunk per read
    bool ReadFails = false;
    // Returned as is by OutQueue and never changed by the fake.
    quint32 OutQueued = 0;
    qint64 WriteLimit = -1;  // bytes taken per write; -1 all
    // Once this reaches 0, every further write returns 0. For example, a budget of 5 and a write
    // of 8 take 5 bytes, and the next write takes none.
    qint64 WriteBudget = -1; // bytes taken in all before the line stalls; -1 no end
    bool WriteFails = false;
    quint32 Tick = 0;
    int Waits = 0;
};

class TFakeSerialPort : public TSerialPort {
public:
    static constexpr TComHandle Handle = 7;

    explicit TFakeSerialPort(std::shared_ptr<TFakePortState> state) : S(std::move(state)) {}

    TComHandle Open(const QString& path, QString& error) override {
        S->OpenedPaths << path;
        // The error text is set even when the open succeeds. The path is recorded before the
        // outcome is decided.
        error = QStringLiteral("refused by the fake");
        return S->OpenFails || S->Missing.contains(path) ? ComHandleInvalid : Handle;
    }
    bool Apply(TComHandle, const TLineSettings& settings, QString& error) override {
        S->Applied.push_back(settings);
        error = QStringLiteral("settings refused by the fake");
        return !S->ApplyFails;
    }
    void Purge(TComHandle, bool input, bool output) override {
        S->Purges.emplace_back(input, output);
    }
    quint32 OutQueue(TComHandle) override { return S->OutQueued; }
    qint64 Read(TComHandle, quint8* buffer, qint64 size) override {
        // A failing read and an empty queue look the same to the caller: both return -1.
        if (S->ReadFails || S->Incoming.empty())
            return -1;
        TDataByte& chunk = S->Incoming.front();
        const qint64 n = std::min<qint64>(size, qint64(chunk.size()));
        std::copy_n(chunk.begin(), n, buffer);
        chunk.erase(chunk.begin(), chunk.begin() + n);
        if (chunk.empty())
            S->Incoming.pop_front();
        return n;
    }
    qint64 Write(TComHandle, const quint8* data, qint64 count) override {
        if (S->WriteFails)
            return -1;
        qint64 n = S->WriteLimit < 0 ? count : std::min(count, S->WriteLimit);
        if (S->WriteBudget >= 0) {
            n = std::min(n, S->WriteBudget);
            S->WriteBudget -= n;
        }
        S->Written.insert(S->Written.end(), data, data + n);
        return n;
    }
    // Time passes only while the master waits.
    void WaitForRoom(TComHandle, int ms) override {
        ++S->Waits;
        S->Tick += quint32(ms);
    }
    void Close(TComHandle) override { ++S->Closes; }
    void Abandon(TComHandle) override { ++S->Abandons; }
    quint32 TickCount() override { return S->Tick; }
    int Descriptor(TComHandle) override { return S->ReadableFd; }

private:
    std::shared_ptr<TFakePortState> S;
};
