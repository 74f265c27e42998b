// Serial servers that flood, never read, never end a sub-negotiation or refuse binary mode,
// played at the other end of a socket pair.
#include "PairedPort.h"
#include "Rfc2217SerialPort.h"
#include "Telnet.h"

#include <QtTest>

#include <sys/socket.h>

namespace {

using TRfc2217Port = TPairedPort<TRfc2217SerialPort>;
using TTcpPort = TPairedPort<TTcpSerialPort>;

const QString kRfc2217Url = QStringLiteral("rfc2217://server:2217");
const QString kTcpUrl = QStringLiteral("tcp://server:4001");

QStringList Warnings;

void KeepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        Warnings << text;
}

// The connection was dropped, with `cause` on standard error.
bool Dropped(const QString& cause) {
    for (const QString& w : Warnings)
        if (w.startsWith(QStringLiteral("serial server connection lost: ")) && w.contains(cause))
            return true;
    return false;
}

// Sends what the socket takes of `bytes`, from `offset` on, wrapping around.
void SendRepeated(int fd, const QByteArray& bytes, qsizetype& offset) {
    for (int i = 0; i < 64; ++i) {
        const ssize_t n = ::send(fd, bytes.constData() + offset, size_t(bytes.size() - offset),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0)
            return;
        offset = (offset + n) % bytes.size();
    }
}

// Everything Read hands out until it has nothing.
qint64 ReadAll(TSerialPort& port, TComHandle handle) {
    quint8 buffer[512];
    qint64 total = 0;
    for (qint64 n = 0; (n = port.Read(handle, buffer, sizeof buffer)) > 0;)
        total += n;
    return total;
}

// Purges what the server sent, `waiting` data bytes, and reads what is left: -1 on failure.
template <class TPort> qint64 LeftAfterPurge(const QString& url, int waiting) {
    TPort port;
    QString error;
    const TComHandle handle = port.Open(url, error);
    const QByteArray data(waiting, '\x11');
    if (handle == ComHandleInvalid ||
        ::send(port.Peer, data.constData(), size_t(waiting), MSG_NOSIGNAL) != waiting)
        return -1;
    port.Purge(handle, true, false);
    const qint64 left = ReadAll(port, handle);
    port.Close(handle);
    return left;
}

QByteArray Bytes(std::initializer_list<quint8> bytes) {
    return QByteArray(reinterpret_cast<const char*>(std::data(bytes)), qsizetype(bytes.size()));
}

} // namespace

class TstServerBounds : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Warnings.clear();
        qInstallMessageHandler(KeepWarnings);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }
    void hostileServerDropped_data();
    void hostileServerDropped();
    void purgeIsBounded_data();
    void purgeIsBounded();
    void unansweredConnectionNotKept_data();
    void unansweredConnectionNotKept();
};

void TstServerBounds::hostileServerDropped_data() {
    using namespace Telnet;
    QTest::addColumn<QByteArray>("opening");  // sent once
    QTest::addColumn<QByteArray>("repeated"); // then sent for as long as the socket takes it
    QTest::addColumn<QString>("cause");
    QTest::newRow("floods data") << QByteArray() << QByteArray(512, '\x11')
                                 << QStringLiteral("bytes sent that were not read");
    QTest::newRow("endless sub-negotiation")
        << Bytes({Iac, Sb, ComPortOption, 101}) << QByteArray(64, 'x')
        << QStringLiteral("sub-negotiation longer than 256 bytes");
    QTest::newRow("will not send binary")
        << Bytes({Iac, Wont, Binary}) << QByteArray() << QStringLiteral("refuses binary mode");
    QTest::newRow("will not take binary")
        << Bytes({Iac, Dont, Binary}) << QByteArray() << QStringLiteral("refuses binary mode");
    QTest::newRow("never reads, flips an option")
        << QByteArray() << Bytes({Iac, Dont, SuppressGoAhead, Iac, Do, SuppressGoAhead})
        << QStringLiteral("does not take what it is sent");
}

// The connection is dropped with the cause, and what was kept for reading stays within the
// bound however much the server sent.
void TstServerBounds::hostileServerDropped() {
    QFETCH(QByteArray, opening);
    QFETCH(QByteArray, repeated);
    QFETCH(QString, cause);
    TRfc2217Port port;
    QString error;
    const TComHandle handle = port.Open(kRfc2217Url, error);
    QVERIFY2(handle != ComHandleInvalid, qPrintable(error));
    // Small socket buffers, so that a server that never reads is found within a test's time.
    const int small = 4096;
    ::setsockopt(int(handle), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    QCOMPARE(::send(port.Peer, opening.constData(), size_t(opening.size()), MSG_NOSIGNAL),
             ssize_t(opening.size()));
    qsizetype offset = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (!repeated.isEmpty())
                SendRepeated(port.Peer, repeated, offset);
            return Dropped(cause);
        }(),
        10000);
    QVERIFY(ReadAll(port, handle) <= qint64(kTcpBufferBound));
    port.Close(handle);
}

void TstServerBounds::purgeIsBounded_data() {
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<int>("waiting"); // bytes the server sent before the purge
    QTest::addColumn<int>("leastLeft");
    for (const bool rfc2217 : {false, true}) {
        const char* scheme = rfc2217 ? "RFC 2217" : "raw TCP";
        QTest::addRow("%s, a few stale bytes", scheme) << rfc2217 << 100 << 0;
        QTest::addRow("%s, a flood", scheme)
            << rfc2217 << 65536 << int(65536 - 2 * kTcpBufferBound);
    }
}

// A purge discards what came before it, but does not follow a server that keeps sending:
// what it leaves is judged as it comes.
void TstServerBounds::purgeIsBounded() {
    QFETCH(bool, rfc2217);
    QFETCH(int, waiting);
    QFETCH(int, leastLeft);
    const qint64 left = rfc2217 ? LeftAfterPurge<TRfc2217Port>(kRfc2217Url, waiting)
                                : LeftAfterPurge<TTcpPort>(kTcpUrl, waiting);
    QVERIFY2(left >= leastLeft && left <= qMax(leastLeft, waiting - 1),
             qPrintable(QString::number(left)));
}

void TstServerBounds::unansweredConnectionNotKept_data() {
    QTest::addColumn<bool>("abandoned");
    QTest::newRow("closed after an answer") << false;
    QTest::newRow("abandoned after a time-out") << true;
}

// A connection is kept for the next exchange only after one that was answered.
void TstServerBounds::unansweredConnectionNotKept() {
    QFETCH(bool, abandoned);
    TTcpPort port;
    QString error;
    const TComHandle first = port.Open(kTcpUrl, error);
    QVERIFY2(first != ComHandleInvalid, qPrintable(error));
    if (abandoned)
        port.Abandon(first);
    else
        port.Close(first);
    const TComHandle second = port.Open(kTcpUrl, error);
    QVERIFY2(second != ComHandleInvalid, qPrintable(error));
    QCOMPARE(port.Dials, abandoned ? 2 : 1);
    port.Close(second);
}

QTEST_GUILESS_MAIN(TstServerBounds)
#include "tst_serverbounds.moc"
