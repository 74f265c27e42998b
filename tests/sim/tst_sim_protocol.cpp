// Modbus on the simulated line: answers to request frames, framing of the byte stream,
// faults and the command line of orvik-sim.
#include "RequestFramer.h"
#include "SimDevice.h"
#include "SimFault.h"
#include "SimOptions.h"
#include "SimSlave.h"
#include "SimTestFrames.h"

#include <QtTest>

using Chunks = QList<QByteArray>;
using Delays = QList<int>;

// Checks the simulator's parts without running it: one instrument's answers, cutting a byte stream
// into request frames, parsing fault texts, the chunks a fault makes of a reply, and the
// command-line options.
class TestSimProtocol : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void framing_data();
    void framing();
    void parseFault_data();
    void parseFault();
    void faultyReply_data();
    void faultyReply();
    void options_data();
    void options();
};

void TestSimProtocol::answers_data() {
    QTest::addColumn<TDataByte>("request");
    QTest::addColumn<QByteArray>("reply"); // without its CRC; empty: no answer

    // Instrument at address 1, kind 1: gas 8 at register 2, thresholds 1000 and 2000 at 8, 9.
    QTest::newRow("read 2..2") << WithCrc({1, 3, 0, 2, 0, 1})
                               << QByteArray("\x01\x03\x02\x00\x08", 5);
    // Two registers give a byte count of 4, followed by the two thresholds, each high byte first.
    QTest::newRow("read 8..9") << WithCrc({1, 3, 0, 8, 0, 2})
                               << QByteArray("\x01\x03\x04\x03\xE8\x07\xD0", 7);
    // A write of 0x05DC to register 8 succeeds, and the reply repeats the request's six bytes.
    QTest::newRow("write echoed") << WithCrc({1, 6, 0, 8, 0x05, 0xDC})
                                  << QByteArray("\x01\x06\x00\x08\x05\xDC", 6);
    // Unsupported functions, 4, 16 and 0x41 alike, get exception 1 with the function's high bit
    // set: 0x84, 0x90, 0xC1.
    QTest::newRow("function 4") << WithCrc({1, 4, 0, 1, 0, 1}) << QByteArray("\x01\x84\x01", 3);
    QTest::newRow("function 16") << WithCrc({1, 16, 0, 8, 0, 1, 2, 0, 1})
                                 << QByteArray("\x01\x90\x01", 3);
    QTest::newRow("function 0x41") << WithCrc({1, 0x41}) << QByteArray("\x01\xC1\x01", 3);
    // Registers 9 and 10 are asked for, but the map ends at 9, so the whole read is refused with
    // exception 2.
    QTest::newRow("read past the map")
        << WithCrc({1, 3, 0, 9, 0, 2}) << QByteArray("\x01\x83\x02", 3);
    // A count of zero is refused with exception 3 rather than answered with empty data.
    QTest::newRow("read 0 registers")
        << WithCrc({1, 3, 0, 1, 0, 0}) << QByteArray("\x01\x83\x03", 3);
    // Register 3 can be read but not written, and is refused with the same exception 2 as an
    // address past the map.
    QTest::newRow("write read-only")
        << WithCrc({1, 6, 0, 3, 0, 1}) << QByteArray("\x01\x86\x02", 3);
    QTest::newRow("write past the map")
        << WithCrc({1, 6, 0, 10, 0, 1}) << QByteArray("\x01\x86\x02", 3);
    // A request one byte short of its layout gets no answer at all.
    QTest::newRow("short function 3") << WithCrc({1, 3, 0, 1, 0}) << QByteArray();
}

void TestSimProtocol::answers() {
    QFETCH(TDataByte, request);
    QFETCH(QByteArray, reply);
    // Address 1, kind 1: the instrument the rows above describe.
    SimDevice device(1, 1);
    const TDataByte answer = AnswerRequest(device, request);
    // An empty expected reply means the instrument stays silent.
    if (reply.isEmpty()) {
        QVERIFY(answer.empty());
        return;
    }
    // The CRC is checked first, then the rest is compared without it.
    QVERIFY(FrameCRCValid(answer));
    QCOMPARE(Body(answer), reply);
}

// Each row feeds chunks in order and expects the frames that their length completes, plus what
// stays held until a gap on the line ends it.
void TestSimProtocol::framing_data() {
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Chunks>("frames");   // completed by length
    QTest::addColumn<QByteArray>("rest"); // left for the silence to end

    const QByteArray read = Bytes(WithCrc({1, 3, 0, 1, 0, 13}));
    const QByteArray write = Bytes(WithCrc({5, 6, 0, 8, 3, 0xE8}));
    const QByteArray multi = Bytes(WithCrc({1, 16, 0, 8, 0, 2, 4, 0, 1, 0, 2}));
    // Functions 16 and 23 carry a byte count in the request, so the framer reads their length from
    // it instead of a fixed size.
    const QByteArray readWrite = Bytes(WithCrc({1, 23, 0, 1, 0, 2, 0, 8, 0, 1, 2, 0, 5}));
    const QByteArray unknown = Bytes(WithCrc({1, 0x41, 7}));

    QTest::newRow("whole") << Chunks{read} << Chunks{read} << QByteArray();
    QTest::newRow("byte by byte") << [&] {
        Chunks bytes;
        for (char c : write)
            bytes << QByteArray(1, c);
        return bytes;
    }() << Chunks{write} << QByteArray();
    QTest::newRow("pieces across frames")
        << Chunks{read.left(3), read.mid(3) + write.left(6), write.mid(6)} << Chunks{read, write}
        << QByteArray();
    // The first piece ends at 6 bytes, just before the byte count at index 6, so no frame is cut
    // until the second piece gives it: 7 header bytes, 4 data bytes and 2 CRC bytes make 13.
    QTest::newRow("counted function 16")
        << Chunks{multi.left(6), multi.mid(6)} << Chunks{multi} << QByteArray();
    QTest::newRow("counted function 23") << Chunks{readWrite} << Chunks{readWrite} << QByteArray();
    // Five of the read's eight bytes complete nothing and are held.
    QTest::newRow("incomplete") << Chunks{read.left(5)} << Chunks{} << read.left(5);
    // With no known layout for 0x41 no length can be found, so the bytes wait for the silence.
    QTest::newRow("unknown layout") << Chunks{unknown} << Chunks{} << unknown;
    // The read before it is cut off by its length; only the unknown part is left.
    QTest::newRow("unknown after a read") << Chunks{read + unknown} << Chunks{read} << unknown;
    // 600 bytes of an unknown function (0x41) in pieces of 5, without a gap.
    const QByteArray stream(600, '\x41');
    // With no gap and no length the framer cuts at 256 bytes, the longest frame: 600 bytes give
    // two frames of 256 and 88 held bytes.
    QTest::newRow("unknown stream cut at the longest frame")
        << Chunks(120, stream.left(5)) << Chunks{stream.left(256), stream.left(256)}
        << stream.left(88);
}

void TestSimProtocol::framing() {
    QFETCH(Chunks, chunks);
    QFETCH(Chunks, frames);
    QFETCH(QByteArray, rest);
    // A fresh framer for each row, so nothing is held over from a previous one.
    RequestFramer framer;
    Chunks got;
    for (const QByteArray& chunk : chunks)
        for (const TDataByte& frame :
             framer.Push(reinterpret_cast<const quint8*>(chunk.constData()), chunk.size()))
            got << Bytes(frame);
    QCOMPARE(got, frames);
    // Pending says whether bytes are held; Flush hands them over and leaves none.
    QCOMPARE(framer.Pending(), !rest.isEmpty());
    QCOMPARE(Bytes(framer.Flush()), rest);
    QVERIFY(!framer.Pending());
}

void TestSimProtocol::parseFault_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("arg");

    // Each row parses ADDR:KIND or ADDR:KIND=VALUE and, on success, expects the address, the kind
    // and its argument.
    QTest::newRow("silence") << "17:silence" << true << 17 << int(SimFault::Silence) << 0;
    QTest::newRow("delay") << "5:delay=300" << true << 5 << int(SimFault::Delay) << 300;
    QTest::newRow("bad crc") << "1:bad-crc" << true << 1 << int(SimFault::BadCrc) << 0;
    // 247 is the highest accepted address; 0 and 248 are refused below.
    QTest::newRow("exception") << "247:exception=6" << true << 247 << int(SimFault::Exception) << 6;
    QTest::newRow("ack") << "3:ack-silence" << true << 3 << int(SimFault::AckThenSilence) << 0;
    QTest::newRow("ack delay") << "3:ack-delay=200" << true << 3 << int(SimFault::AckThenReply)
                               << 200;
    QTest::newRow("ack delay without value") << "3:ack-delay" << false << 0 << 0 << 0;
    // split and garbage take defaults when no value is given: 200 and 4.
    QTest::newRow("split default") << "3:split" << true << 3 << int(SimFault::Split) << 200;
    QTest::newRow("split given") << "3:split=150" << true << 3 << int(SimFault::Split) << 150;
    QTest::newRow("garbage default") << "3:garbage" << true << 3 << int(SimFault::Garbage) << 4;
    QTest::newRow("echo") << "3:echo" << true << 3 << int(SimFault::Echo) << 0;
    // echo takes an optional value, here 3, but 0 is refused as it is for exception.
    QTest::newRow("echo, then a refusal") << "3:echo=3" << true << 3 << int(SimFault::Echo) << 3;
    QTest::newRow("echo, exception 0") << "3:echo=0" << false << 0 << 0 << 0;
    QTest::newRow("none") << "3:none" << true << 3 << int(SimFault::None) << 0;
    QTest::newRow("delay without value") << "5:delay" << false << 0 << 0 << 0;
    // A value on a fault that takes none is refused rather than ignored.
    QTest::newRow("value not taken") << "5:silence=3" << false << 0 << 0 << 0;
    QTest::newRow("exception 0") << "5:exception=0" << false << 0 << 0 << 0;
    QTest::newRow("negative delay") << "5:delay=-1" << false << 0 << 0 << 0;
    QTest::newRow("unknown") << "5:slow" << false << 0 << 0 << 0;
    QTest::newRow("address 0") << "0:silence" << false << 0 << 0 << 0;
    QTest::newRow("address 248") << "248:silence" << false << 0 << 0 << 0;
    QTest::newRow("no address") << "silence" << false << 0 << 0 << 0;
}

void TestSimProtocol::parseFault() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    int address = 0;
    SimFault fault;
    QString error;
    QCOMPARE(ParseFault(text, address, fault, error), ok);
    // The error text must be empty exactly when the parse succeeds.
    QCOMPARE(error.isEmpty(), ok);
    if (!ok)
        return;
    QTEST(address, "address");
    QTEST(int(fault.Kind), "kind");
    QTEST(fault.Arg, "arg");
}

// Each row gives a fault and the chunks it should make of the reply to one write request, with
// each chunk's delay, and whether the request is carried out.
void TestSimProtocol::faultyReply_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("arg");
    QTest::addColumn<bool>("carriedOut");
    QTest::addColumn<Delays>("delays");
    QTest::addColumn<Chunks>("chunks");

    // The request is a write of 1000 (0x03E8) to register 8, and its normal reply is the same
    // bytes with CRC.
    const TDataByte reply = WithCrc({1, 6, 0, 8, 3, 0xE8});
    const QByteArray r = Bytes(reply);
    QByteArray badCrc = r;
    // Flipping every bit of the last CRC byte makes the CRC wrong while the body stays intact.
    badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 0xFF);

    QTest::newRow("none") << int(SimFault::None) << 0 << true << Delays{0} << Chunks{r};
    QTest::newRow("silence") << int(SimFault::Silence) << 0 << false << Delays{} << Chunks{};
    QTest::newRow("delay") << int(SimFault::Delay) << 700 << true << Delays{700} << Chunks{r};
    QTest::newRow("bad crc") << int(SimFault::BadCrc) << 0 << true << Delays{0} << Chunks{badCrc};
    // An exception refuses the request without carrying it out: function 0x86 (6 with its high
    // bit) and the given code.
    QTest::newRow("exception") << int(SimFault::Exception) << 4 << false << Delays{0}
                               << Chunks{Bytes(WithCrc({1, 0x86, 4}))};
    // The acknowledgement is exception 5, sent after the write was carried out; ack then silence
    // sends nothing more, ack then reply sends the real reply 200 ms later.
    QTest::newRow("ack then silence") << int(SimFault::AckThenSilence) << 0 << true << Delays{0}
                                      << Chunks{Bytes(WithCrc({1, 0x86, 5}))};
    QTest::newRow("ack then reply") << int(SimFault::AckThenReply) << 200 << true << Delays{0, 200}
                                    << Chunks{Bytes(WithCrc({1, 0x86, 5})), r};
    // Split sends the first 4 bytes at once and the rest after the given 200 ms.
    QTest::newRow("split") << int(SimFault::Split) << 200 << true << Delays{0, 200}
                           << Chunks{r.left(4), r.mid(4)};
    QTest::newRow("garbage") << int(SimFault::Garbage) << 3 << true << Delays{0}
                             << Chunks{QByteArray::fromHex("a59ed3") + r}; // 0xA5 ^ (i * 0x3B)
    // The fake instrument answers with the request itself: a write's reply is its copy.
    QTest::newRow("echo") << int(SimFault::Echo) << 0 << true << Delays{0, 0} << Chunks{r, r};
    // With a value the echo is followed by that exception instead of the reply, and the request is
    // not carried out.
    QTest::newRow("echo, then a refusal") << int(SimFault::Echo) << 3 << false << Delays{0, 0}
                                          << Chunks{r, Bytes(WithCrc({1, 0x86, 3}))};
}

void TestSimProtocol::faultyReply() {
    QFETCH(int, kind);
    QFETCH(int, arg);
    QFETCH(bool, carriedOut);
    // The callback records that the request was carried out and returns the instrument's answer to
    // the write, which is the request itself.
    const TDataByte request = WithCrc({1, 6, 0, 8, 3, 0xE8});
    bool asked = false;
    const auto chunks = FaultyReply(SimFault{SimFault::TKind(kind), arg}, request, [&] {
        asked = true;
        return request;
    });
    // carriedOut says whether the fault let the request reach the callback.
    QCOMPARE(asked, carriedOut);
    Delays delays;
    Chunks bytes;
    // Each chunk is split into its delay and its bytes so both lists compare with the row.
    for (const SimChunk& c : chunks) {
        delays << c.DelayMs;
        bytes << Bytes(c.Bytes);
    }
    QTEST(delays, "delays");
    QTEST(bytes, "chunks");
}

// Each row parses an argument list; for a run it expects the devices in order as addr:kind and the
// link path, and checks the other options against the arguments.
void TestSimProtocol::options_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("devices"); // "addr:kind ..." when run
    QTest::addColumn<QString>("link");

    // With no arguments the simulator has one instrument, address 1 of kind 3, and no link.
    QTest::newRow("defaults") << QStringList{} << int(SimOptionsResult::Run) << "1:3"
                              << "";
    QTest::newRow("three and a link") << QStringList{"--device", "1:3",  "--device", "5:5",
                                                     "--device", "17:1", "--link",   "/tmp/x/tty"}
                                      << int(SimOptionsResult::Run) << "1:3 5:5 17:1"
                                      << "/tmp/x/tty";
    QTest::newRow("fault on an instrument")
        << QStringList{"--device", "5:5", "--fault", "5:delay=300", "--frozen"}
        << int(SimOptionsResult::Run) << "5:5"
        << "";
    // --line takes settings for all instruments or, with an address in front, for one; that
    // address must have an instrument.
    QTest::newRow("line settings")
        << QStringList{"--device", "5:5", "--line", "9600,N", "--line", "5:19200,O"}
        << int(SimOptionsResult::Run) << "5:5"
        << "";
    QTest::newRow("line settings of no instrument")
        << QStringList{"--line", "9:9600,N"} << int(SimOptionsResult::Error) << ""
        << "";
    // Settings without parity are refused.
    QTest::newRow("bad line settings")
        << QStringList{"--line", "9600"} << int(SimOptionsResult::Error) << ""
        << "";
    QTest::newRow("help") << QStringList{"--help"} << int(SimOptionsResult::Help) << ""
                          << "";
    QTest::newRow("version") << QStringList{"--version", "--frozen"}
                             << int(SimOptionsResult::Version) << ""
                             << "";
    QTest::newRow("kind 6") << QStringList{"--device", "1:6"} << int(SimOptionsResult::Error) << ""
                            << "";
    QTest::newRow("address 0") << QStringList{"--device", "0:1"} << int(SimOptionsResult::Error)
                               << ""
                               << "";
    QTest::newRow("no kind") << QStringList{"--device", "4"} << int(SimOptionsResult::Error) << ""
                             << "";
    // An address can be given only once, even with another kind.
    QTest::newRow("address twice")
        << QStringList{"--device", "4:1", "--device", "4:2"} << int(SimOptionsResult::Error) << ""
        << "";
    QTest::newRow("fault without instrument")
        << QStringList{"--fault", "9:silence"} << int(SimOptionsResult::Error) << ""
        << "";
    QTest::newRow("bad fault") << QStringList{"--fault", "1:delay"} << int(SimOptionsResult::Error)
                               << ""
                               << "";
    QTest::newRow("unknown option")
        << QStringList{"--speed", "9600"} << int(SimOptionsResult::Error) << ""
        << "";
    QTest::newRow("stray argument")
        << QStringList{"/dev/ttyS0"} << int(SimOptionsResult::Error) << ""
        << "";
    // --listen alone serves over TCP besides the terminal and keeps the default instrument.
    QTest::newRow("listening too")
        << QStringList{"--listen", "5020"} << int(SimOptionsResult::Run) << "1:3"
        << "";
    QTest::newRow("listening only") << QStringList{"--listen", "[::1]:0", "--no-terminal"}
                                    << int(SimOptionsResult::Run) << "1:3"
                                    << "";
    // --no-terminal needs --listen, since there is nowhere else to serve, and is refused together
    // with --link.
    QTest::newRow("no terminal, no listening")
        << QStringList{"--no-terminal"} << int(SimOptionsResult::Error) << ""
        << "";
    QTest::newRow("no terminal to link")
        << QStringList{"--listen", "0", "--no-terminal", "--link", "/tmp/x"}
        << int(SimOptionsResult::Error) << ""
        << "";
}

void TestSimProtocol::options() {
    QFETCH(QStringList, args);
    QFETCH(int, result);
    SimOptions options;
    QString message;
    // The program name goes first, as the parser takes the whole command line.
    QCOMPARE(int(ParseSimOptions(QStringList{"orvik-sim"} + args, options, message)), result);
    if (result != int(SimOptionsResult::Run)) {
        QVERIFY(!message.isEmpty());
        // Every result other than Run must carry a message; Help's must also list the faults, down
        // to ack-silence.
        if (result == int(SimOptionsResult::Help))
            QVERIFY(message.contains("--fault") && message.contains("ack-silence"));
        return;
    }
    QStringList devices;
    // Devices keep the order of the arguments, so the joined text matches the row.
    for (const auto& [address, kind] : options.Devices)
        devices << QStringLiteral("%1:%2").arg(address).arg(kind);
    QTEST(devices.join(' '), "devices");
    QTEST(options.Link, "link");
    QCOMPARE(options.Frozen, args.contains("--frozen"));
    QCOMPARE(options.NoTerminal, args.contains("--no-terminal"));
    const qsizetype listen = args.indexOf("--listen");
    // Listen holds the argument given after --listen as written, or is empty.
    QCOMPARE(options.Listen, listen < 0 ? QString() : args[listen + 1]);
    // One fault and one line setting are kept for each option given.
    QCOMPARE(options.Faults.size(), size_t(args.count("--fault")));
    QCOMPARE(options.Lines.size(), size_t(args.count("--line")));
}

QTEST_APPLESS_MAIN(TestSimProtocol)
#include "tst_sim_protocol.moc"
