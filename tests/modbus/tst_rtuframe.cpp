/*
 * Checks the frame functions that need no port or event loop, each through a data table whose rows
 * give the bytes in and the result or error code out. The rows fix the request layout (slave,
 * function, address high byte first, then quantity or data, then the CRC) and the byte-count
 * arithmetic with its wrap to one byte. They also fix the codes for refused requests and bad
 * replies, the expected reply length from a partial header, and which frames count as the answer
 * to a given request.
 */
#include "ModbusErrors.h"
#include "RtuFrame.h"

#include <QtTest>

namespace {

// Narrows each int to a byte, so values such as 0x83 can be written without casts.
TDataByte Bytes(std::initializer_list<int> values) {
    TDataByte out;
    for (int v : values)
        out.push_back(quint8(v));
    return out;
}

TDataByte WithCRC(TDataByte frame) {
    AppendFrameCRC(frame);
    return frame;
}

// Gives first, first + 1, … with each value narrowed to a byte: Filled(26, 1) gives 1 to 26.
TDataByte Filled(std::size_t count, int first) {
    TDataByte out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = quint8(first + i);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(TDataByte)

class TstRtuFrame : public QObject {
    Q_OBJECT
private slots:
    void crc_data();
    void crc();
    void request_data();
    void request();
    void requestRefused_data();
    void requestRefused();
    void reply_data();
    void reply();
    void replyFrameLength_data();
    void replyFrameLength();
    void replyBelongs_data();
    void replyBelongs();
};

void TstRtuFrame::crc_data() {
    QTest::addColumn<TDataByte>("frame");
    QTest::addColumn<int>("crc");
    // The check value of CRC-16/MODBUS, with two CRC places behind the digits.
    TDataByte digits;
    for (char c : QByteArray("123456789"))
        digits.push_back(quint8(c));
    // Nine digits plus two zero bytes: FrameCRC covers all but the last two bytes, the place of
    // the CRC, so the published check value comes out.
    digits.resize(11);
    QTest::newRow("check value") << digits << 0x4B37;
    QTest::newRow("read request") << Bytes({1, 3, 0, 0, 0, 1, 0, 0}) << 0x0A84;
    // With two bytes or fewer nothing is covered, and the result is the starting value 0xFFFF.
    QTest::newRow("empty") << TDataByte{} << 0xFFFF;
    QTest::newRow("two bytes") << Bytes({0x12, 0x34}) << 0xFFFF;
}

void TstRtuFrame::crc() {
    QFETCH(TDataByte, frame);
    QFETCH(int, crc);
    QCOMPARE(int(FrameCRC(frame)), crc);
}

void TstRtuFrame::request_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("dim");
    QTest::addColumn<TDataByte>("writeData");
    QTest::addColumn<TDataByte>("head"); // frame without its CRC

    const TDataByte none;
    // Slave 0x11 and address 0x0102 come from the TRequest built in request(), high byte first;
    // function 3 then sends the quantity.
    QTest::newRow("3 example") << 3 << 1 << 2 << none << Bytes({0x11, 3, 0x01, 0x02, 0, 1});
    // Functions 1 to 4 take no write data, so the given bytes are dropped.
    QTest::newRow("1 ignores write data")
        << 1 << 10 << 2 << Bytes({9, 9}) << Bytes({0x11, 1, 0x01, 0x02, 0, 10});
    QTest::newRow("4 full quantity")
        << 4 << 0x1234 << 2 << none << Bytes({0x11, 4, 0x01, 0x02, 0x12, 0x34});
    // Function 5 sends the first two data bytes as they are and ignores the rest; function 6 sends
    // the first dim bytes.
    QTest::newRow("5 coil bytes as given")
        << 5 << 0 << 2 << Bytes({0xFF, 0, 7}) << Bytes({0x11, 5, 0x01, 0x02, 0xFF, 0});
    QTest::newRow("6 two bytes") << 6 << 0 << 2 << Bytes({0x12, 0x34})
                                 << Bytes({0x11, 6, 0x01, 0x02, 0x12, 0x34});
    QTest::newRow("6 dim 4") << 6 << 0 << 4 << Bytes({1, 2, 3, 4, 5})
                             << Bytes({0x11, 6, 0x01, 0x02, 1, 2, 3, 4});
    // Function 15 sends the quantity, then the byte count (quantity + 7) / 8 and that many data
    // bytes: 8 coils give 1 byte, 9 give 2.
    QTest::newRow("15 quantity 0") << 15 << 0 << 2 << none << Bytes({0x11, 15, 1, 2, 0, 0, 0});
    QTest::newRow("15 quantity 8")
        << 15 << 8 << 2 << Bytes({0xA5}) << Bytes({0x11, 15, 1, 2, 0, 8, 1, 0xA5});
    QTest::newRow("15 quantity 9")
        << 15 << 9 << 2 << Bytes({0xA5, 1}) << Bytes({0x11, 15, 1, 2, 0, 9, 2, 0xA5, 1});
    // 2041 coils need 256 bytes, which becomes 0 as a one-byte count.
    QTest::newRow("15 quantity 2041 wraps to 0")
        << 15 << 2041 << 2 << none << Bytes({0x11, 15, 1, 2, 0x07, 0xF9, 0});
    // Function 16 counts quantity × dim bytes: 128 × 2 = 256, which again becomes 0.
    QTest::newRow("16 quantity 128 wraps to 0")
        << 16 << 128 << 2 << none << Bytes({0x11, 16, 1, 2, 0, 0x80, 0});
    // 300 registers take 600 bytes, whose low byte is 88, and the frame then carries 88 data
    // bytes.
    TDataByte head300 = Bytes({0x11, 16, 1, 2, 0x01, 0x2C, 88});
    const TDataByte data300 = Filled(88, 1);
    head300.insert(head300.end(), data300.begin(), data300.end());
    QTest::newRow("16 quantity 300 uses low byte") << 16 << 300 << 2 << data300 << head300;
}

void TstRtuFrame::request() {
    QFETCH(int, function);
    QFETCH(int, quantity);
    QFETCH(int, dim);
    QFETCH(TDataByte, writeData);
    QFETCH(TDataByte, head);
    const TRequest r{0x11, quint8(function), 0x0102, quint16(quantity), quint8(dim)};
    TDataByte frame;
    // Code 0 means the frame was built.
    QCOMPARE(int(BuildRequest(r, writeData, frame)), 0);
    QCOMPARE(frame, WithCRC(head));
}

void TstRtuFrame::requestRefused_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("dim");
    QTest::addColumn<TDataByte>("writeData");
    QTest::addColumn<int>("code");
    // The functions here (0, 7, 8, 14, 17 and 0x83) are refused with code 1.
    for (int fn : {0, 7, 8, 14, 17, 0x83})
        QTest::addRow("function %d", fn) << fn << 1 << 2 << TDataByte{} << 1;
    // Write data shorter than the function needs is refused with code 3: 5 and 6 need 2 bytes (6
    // with dim 4 needs 4), 15 needs (quantity + 7) / 8, and 16 needs quantity × dim.
    QTest::newRow("5 one byte") << 5 << 1 << 2 << Bytes({0xFF}) << 3;
    QTest::newRow("6 empty") << 6 << 1 << 2 << TDataByte{} << 3;
    QTest::newRow("6 dim 4 three bytes") << 6 << 1 << 4 << Bytes({1, 2, 3}) << 3;
    QTest::newRow("15 quantity 9 one byte") << 15 << 9 << 2 << Bytes({1}) << 3;
    QTest::newRow("16 quantity 2 three bytes") << 16 << 2 << 2 << Bytes({1, 2, 3}) << 3;
}

void TstRtuFrame::requestRefused() {
    QFETCH(int, function);
    QFETCH(int, quantity);
    QFETCH(int, dim);
    QFETCH(TDataByte, writeData);
    QFETCH(int, code);
    // Starts non-empty, so the check below proves that a refusal clears the output.
    TDataByte frame = Bytes({1, 2, 3});
    const TRequest r{1, quint8(function), 0, quint16(quantity), quint8(dim)};
    QCOMPARE(int(BuildRequest(r, writeData, frame)), code);
    QVERIFY(frame.empty());
}

void TstRtuFrame::reply_data() {
    QTest::addColumn<TDataByte>("frame");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("dim");
    QTest::addColumn<int>("code");
    QTest::addColumn<TDataByte>("readData"); // after judging; starts as {0xEE}

    // Failing rows expect old, showing that a refused reply leaves the caller's data untouched.
    const TDataByte old = Bytes({0xEE});
    const TDataByte regs13 = Filled(26, 1);
    TDataByte reply13 = Bytes({1, 3, 26});
    reply13.insert(reply13.end(), regs13.begin(), regs13.end());
    // 26 = 13 registers × 2 bytes.
    QTest::newRow("3 of 13 registers") << WithCRC(reply13) << 13 << 2 << 0 << regs13;
    TDataByte short13 = reply13;
    short13.pop_back();
    // 25 data bytes for 13 registers of 2 bytes give code 4.
    QTest::newRow("3 one byte short") << WithCRC(short13) << 13 << 2 << 4 << old;
    // The byte count, not quantity × dim, sets how much is taken: a count of 1 keeps only 0xAA of
    // the two bytes present.
    QTest::newRow("3 byte count sets length")
        << WithCRC(Bytes({1, 3, 1, 0xAA, 0xBB})) << 1 << 2 << 0 << Bytes({0xAA});
    // A byte count past the frame's end takes what is there, up to the CRC, and still succeeds.
    QTest::newRow("3 byte count past the frame")
        << WithCRC(Bytes({1, 3, 200, 0xAA, 0xBB})) << 1 << 2 << 0 << Bytes({0xAA, 0xBB});
    QTest::newRow("4 answers a request for 3")
        << WithCRC(Bytes({1, 4, 2, 0x12, 0x34})) << 1 << 2 << 0 << Bytes({0x12, 0x34});
    // Ten coils need (10 + 7) / 8 = 2 bytes, so the next row's single byte gives code 4.
    QTest::newRow("1 of 10 coils")
        << WithCRC(Bytes({1, 1, 2, 0xFF, 0x03})) << 10 << 2 << 0 << Bytes({0xFF, 0x03});
    QTest::newRow("2 of 10 inputs, one byte short")
        << WithCRC(Bytes({1, 2, 1, 0xFF})) << 10 << 2 << 4 << old;
    // Replies to functions 5, 6 and 16 give the bytes at offsets 4 and 5; with dim 4 only those
    // two are taken, but the frame must be long enough to hold 4.
    QTest::newRow("5 echo") << WithCRC(Bytes({1, 5, 0, 7, 0xFF, 0})) << 1 << 2 << 0
                            << Bytes({0xFF, 0});
    QTest::newRow("6 dim 4 takes bytes 4 and 5")
        << WithCRC(Bytes({1, 6, 0, 7, 1, 2, 3, 4})) << 1 << 4 << 0 << Bytes({1, 2});
    QTest::newRow("6 dim 4 of dim 2 length")
        << WithCRC(Bytes({1, 6, 0, 7, 1, 2})) << 1 << 4 << 4 << old;
    QTest::newRow("16 echoed quantity")
        << WithCRC(Bytes({1, 16, 0, 7, 0, 3})) << 3 << 2 << 0 << Bytes({0, 3});
    // A function 15 reply one byte longer than the 6 bytes before its CRC gives code 4.
    QTest::newRow("15 too long") << WithCRC(Bytes({1, 15, 0, 7, 0, 3, 0})) << 3 << 2 << 4 << old;
    // CRC bytes left at zero fail the check with code 9, as does a single byte, too short to hold
    // a CRC.
    QTest::newRow("bad CRC") << Bytes({1, 3, 2, 0, 1, 0, 0}) << 1 << 2 << 9 << old;
    QTest::newRow("one byte") << Bytes({1}) << 1 << 2 << 9 << old;
    // FF FF passes the CRC, since a two-byte frame's CRC is 0xFFFF, and gets code 1, as the
    // unknown function bytes in the rows below do.
    QTest::newRow("FF FF") << Bytes({0xFF, 0xFF}) << 1 << 2 << 1 << old;
    // Function bytes the judge does not know, in either plain or exception form, give code 1.
    for (int fn : {0, 7, 0x11, 0x80, 0x87, 0x8E, 0x91, 0xFF})
        QTest::addRow("function byte 0x%02x", fn)
            << WithCRC(Bytes({1, fn, 2, 0, 1})) << 1 << 2 << 1 << old;
    // Exception codes the master does not know are reported as a slave failure.
    const std::pair<int, int> exceptions[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},  {6, 6},
                                              {8, 8}, {0, 4}, {7, 4}, {9, 4}, {11, 4}, {255, 4}};
    // For the exception form 0x83 of function 3, the codes 1 to 6 and 8 come back as given.
    for (const auto& [exception, code] : exceptions)
        QTest::addRow("0x83 exception %d", exception)
            << WithCRC(Bytes({1, 0x83, exception})) << 1 << 2 << code << old;
    // 0x90 = 0x80 + 16, the exception form of function 16; its code 2 comes back as given.
    QTest::newRow("0x90 exception 2") << WithCRC(Bytes({1, 0x90, 2})) << 1 << 2 << 2 << old;
}

void TstRtuFrame::reply() {
    QFETCH(TDataByte, frame);
    QFETCH(int, quantity);
    QFETCH(int, dim);
    QFETCH(int, code);
    QFETCH(TDataByte, readData);
    TDataByte data = Bytes({0xEE});
    // Both the result code and what is left in data are checked, whether judging succeeds or not.
    QCOMPARE(int(JudgeReply(frame, quint16(quantity), quint8(dim), data)), code);
    QCOMPARE(data, readData);
}

void TstRtuFrame::replyFrameLength_data() {
    QTest::addColumn<TDataByte>("bytes");
    QTest::addColumn<int>("dim");
    QTest::addColumn<int>("length");
    // 0 means more bytes are needed before the length is known; -1 means no reply length fits the
    // header.
    QTest::newRow("nothing") << Bytes({}) << 2 << 0;
    QTest::newRow("address only") << Bytes({1}) << 2 << 0;
    QTest::newRow("read without byte count") << Bytes({1, 3}) << 2 << 0;
    // A read reply is 3 header bytes, then the byte count, then 2 CRC bytes: 3 + 4 + 2 = 9.
    QTest::newRow("read by its own byte count") << Bytes({1, 3, 4}) << 2 << 9;
    QTest::newRow("coils by byte count") << Bytes({1, 1, 2}) << 2 << 7;
    // 251 gives 256, while 252 would give 257, past the largest accepted, and yields -1.
    QTest::newRow("largest read") << Bytes({1, 4, 251}) << 2 << 256;
    QTest::newRow("byte count past a frame") << Bytes({1, 3, 252}) << 2 << -1;
    // Write replies have a fixed length known from the function byte alone: 8 bytes for dim 2, 10
    // for dim 4.
    QTest::newRow("write single") << Bytes({1, 6}) << 2 << 8;
    QTest::newRow("write single dim 4") << Bytes({1, 6}) << 4 << 10;
    QTest::newRow("write multiple") << Bytes({1, 16}) << 2 << 8;
    // An exception reply is 5 bytes: slave, function, code and 2 CRC bytes.
    QTest::newRow("exception") << Bytes({1, 0x83}) << 2 << 5;
    QTest::newRow("unknown function") << Bytes({1, 7}) << 2 << -1;
    QTest::newRow("exception of unknown function") << Bytes({1, 0x87}) << 2 << -1;
}

void TstRtuFrame::replyFrameLength() {
    QFETCH(TDataByte, bytes);
    QFETCH(int, dim);
    QFETCH(int, length);
    QCOMPARE(int(ReplyFrameLength(bytes, quint8(dim))), length);
}

void TstRtuFrame::replyBelongs_data() {
    QTest::addColumn<TDataByte>("frame");
    QTest::addColumn<int>("function");
    QTest::addColumn<bool>("belongs");
    // The request: slave 5, 2 registers (or coils) from 1.
    QTest::newRow("read reply") << WithCRC(Bytes({5, 3, 4, 0x12, 0x34, 0x56, 0x78})) << 3 << true;
    QTest::newRow("other slave") << WithCRC(Bytes({7, 3, 4, 0x12, 0x34, 0x56, 0x78})) << 3 << false;
    // Two data bytes where 2 registers need 4, so this is not the request's reply.
    QTest::newRow("short byte count") << WithCRC(Bytes({5, 3, 2, 0x12, 0x34})) << 3 << false;
    QTest::newRow("write reply to a read")
        << WithCRC(Bytes({5, 6, 0, 1, 0x12, 0x34})) << 3 << false;
    // A function 4 reply does not answer a function 3 request here, though JudgeReply accepts one.
    QTest::newRow("other read function") << WithCRC(Bytes({5, 4, 4, 1, 2, 3, 4})) << 3 << false;
    QTest::newRow("own exception") << WithCRC(Bytes({5, 0x83, 2})) << 3 << true;
    QTest::newRow("exception of another function") << WithCRC(Bytes({5, 0x86, 2})) << 3 << false;
    // Two coils fit in one byte, so a count of 1 matches and a count of 2 does not.
    QTest::newRow("coils") << WithCRC(Bytes({5, 1, 1, 3})) << 1 << true;
    QTest::newRow("coils, wrong count") << WithCRC(Bytes({5, 1, 2, 3, 0})) << 1 << false;
    QTest::newRow("write reply") << WithCRC(Bytes({5, 6, 0, 1, 0x12, 0x34})) << 6 << true;
    // The value in a write reply is not compared; only the register named must match the request's
    // address 1, in both its bytes.
    QTest::newRow("write reply, value kept") << WithCRC(Bytes({5, 6, 0, 1, 0, 0})) << 6 << true;
    QTest::newRow("write reply naming another register")
        << WithCRC(Bytes({5, 6, 0, 2, 0x12, 0x34})) << 6 << false;
    QTest::newRow("write reply, register's high byte")
        << WithCRC(Bytes({5, 6, 1, 1, 0x12, 0x34})) << 6 << false;
    QTest::newRow("own write exception") << WithCRC(Bytes({5, 0x86, 3})) << 6 << true;
    // A function 16 reply must name address 1 and quantity 2; the next row names address 3 and
    // does not belong.
    QTest::newRow("multiple write reply") << WithCRC(Bytes({5, 16, 0, 1, 0, 2})) << 16 << true;
    QTest::newRow("multiple write from elsewhere")
        << WithCRC(Bytes({5, 16, 0, 3, 0, 2})) << 16 << false;
}

void TstRtuFrame::replyBelongs() {
    QFETCH(TDataByte, frame);
    QFETCH(int, function);
    QFETCH(bool, belongs);
    const TRequest request{5, quint8(function), 1, 2, 2};
    QCOMPARE(ReplyBelongs(frame, request), belongs);
}

// No application object is created, since these functions need neither an event loop nor Qt's
// application state.
QTEST_APPLESS_MAIN(TstRtuFrame)
#include "tst_rtuframe.moc"
