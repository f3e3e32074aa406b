// The socket against the independent Python peer over loopback TCP.
#include "net/ZokSocket.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include "net/ZokLog.h"
#include "net/ZokLogLimiter.h"
#include "net/ZokWire.h"
#include "platform/Clock.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Codes of the test server's transport handlers.
enum : std::uint32_t {
    kEcho = 100,
    kEchoPushed = 101,
    kPush = 110,
    kPushed = 111,
    kDelay = 120,
    kSilent = 121,
    kFault = 130,
    kAfterFault = 131,
    kClose = 140,
    kFrames = 150,
};

std::vector<std::uint8_t> Pattern(std::uint32_t index, std::size_t size) {
    std::vector<std::uint8_t> out(size);
    for (std::size_t j = 0; j < size; ++j) out[j] = static_cast<std::uint8_t>((index + j) % 251);
    for (std::size_t j = 0; j < 4 && j < size; ++j) out[j] = static_cast<std::uint8_t>(index >> (8 * j));
    return out;
}

class ZokSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(server_.port(), 0) << "the test server did not start";
        socket_.SetCodec(key_.data(), 128, ZOK_CIPHER_AES, 0);
        ASSERT_EQ(socket_.Connect("127.0.0.1", server_.port(), 5, &owner_), 1);
    }

    // A waited request; returns the result and fills reply and timedOut.
    int Request(std::uint32_t code, std::vector<std::uint8_t> body, ZOKMSG& reply, int& timedOut,
                int timeoutMs = 5000) {
        ZOKCONNINFO info;
        info.bNeedReply = 1;
        return socket_.SendRequest(info, MakeMessage(code, std::move(body)), &reply, &timedOut, timeoutMs);
    }
    int Send(std::uint32_t code, std::vector<std::uint8_t> body) {
        ZOKCONNINFO info;
        return socket_.SendRequest(info, MakeMessage(code, std::move(body)), nullptr, nullptr, 0);
    }

    std::vector<std::uint8_t> key_ = MakeTestKey();
    TestServer server_{key_};
    QueueOwner owner_;
    CZokSocket socket_;
};

}  // namespace

TEST_F(ZokSocketTest, GreetingAndRequestFramesAreExact) {
    ZOKMSG reply;
    int timedOut = -1;
    ASSERT_EQ(Request(kFrames, {}, reply, timedOut), 1);
    EXPECT_EQ(timedOut, 0);
    const auto& b = reply.body;
    ASSERT_EQ(b.size(), 25u + 144u);  // the greeting, and an empty body's one frame
    EXPECT_EQ(std::string(b.begin(), b.begin() + 25), std::string("\x15\0\0\0Hello! Game Channel.\0", 25));
    const std::uint8_t* f = b.data() + 25;
    // Length, type, counter, CRC flag, (CRC), 0, 0, id, chunk, last, 0,
    // reply wanted, 0, 0, piece length.
    const std::uint32_t want[] = {140, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 84};
    for (int i = 0; i < 15; ++i) {
        if (i != 4) {
            EXPECT_EQ(ZokGetU32(f + 4 * i), want[i]) << "word " << i;
        }
    }
    std::vector<std::uint8_t> zeroed(f, f + 144);
    std::fill(zeroed.begin() + 12, zeroed.begin() + 20, 0);
    EXPECT_EQ(ZokGetU32(f + 16), ::crc32(0, zeroed.data(), 144));
    EXPECT_EQ(ZokGetU32(f + 60), ZOK_CIPHER_AES);
    EXPECT_EQ(ZokGetU32(f + 64), 48u);
    EXPECT_EQ(ZokGetU32(f + 76), 64u);
    EXPECT_TRUE(socket_.IsConnected());
    EXPECT_GT(socket_.GetId(), 0u);
}

TEST_F(ZokSocketTest, SingleAndMultiPieceMessagesBothWays) {
    for (std::size_t size : {0u, 1u, 3919u, 3920u, 20000u, 200000u, 12u << 20}) {
        auto body = Pattern(static_cast<std::uint32_t>(size), size);
        ZOKMSG reply;
        int timedOut = 0;
        // Near the 16 MiB cap a message must still be joined whole. Under
        // the sanitizers the codec alone takes about a second, and many
        // times that on a loaded machine: the waits end when it arrives.
        const bool large = size > (1u << 20);
        ASSERT_EQ(Request(kEcho, body, reply, timedOut, large ? 120000 : 30000), 1) << size;
        EXPECT_EQ(reply.GetCode(), kEcho);
        EXPECT_EQ(reply.body, body) << size;
        // Without a reply wanted the server pushes the body back as a message.
        ASSERT_EQ(Send(kEcho, body), 1);
        auto e = owner_.Next(large ? 120s : 30s);
        ASSERT_TRUE(e) << size;
        EXPECT_EQ(e->message.GetCode(), kEchoPushed);
        EXPECT_EQ(e->message.body, body);
        EXPECT_EQ(e->info.nConnId, socket_.GetId());
        EXPECT_EQ(e->info.hSocket, socket_.GetSocket());
        EXPECT_GT(e->info.nMsgId, 0u);
    }
    EXPECT_EQ(owner_.Size(), 0u);  // replies never arrive as messages
}

TEST_F(ZokSocketTest, CompressedPushesArriveInOrder) {
    ZOKMSG reply;
    int timedOut = 0;
    ASSERT_EQ(Request(kPush, U32Body({6, 30000, 1}), reply, timedOut), 1);
    for (std::uint32_t i = 0; i < 6; ++i) {
        auto e = owner_.Next();
        ASSERT_TRUE(e) << i;
        EXPECT_EQ(e->message.GetCode(), kPushed);
        EXPECT_EQ(e->message.body, Pattern(i, 30000)) << i;
        EXPECT_EQ(e->info.nMsgId, i + 1);
    }
}

TEST_F(ZokSocketTest, TimeOutThenLateReplyIsNeverTakenByTheNextRequest) {
    ZOKMSG reply;
    int timedOut = 0;
    // Each late reply comes a second after its request gave up: a waiter
    // that a loaded machine wakes late still finds no reply and times out.
    // Gave up at its 100 ms rather than taking the reply sent at 1.1 s.
    EXPECT_EQ(Request(kDelay, U32Body({1100}), reply, timedOut, 100), 0);
    EXPECT_EQ(timedOut, 1);
    // The late reply to the first request lands while this one waits.
    ASSERT_EQ(Request(kDelay, U32Body({2000, 2}), reply, timedOut, 10000), 1);
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(reply.body, U32Body({2000, 2}));
    // A late reply that lands between requests is not taken either.
    EXPECT_EQ(Request(kDelay, U32Body({1050, 3}), reply, timedOut, 50), 0);
    std::this_thread::sleep_for(1500ms);
    ASSERT_EQ(Request(kEcho, U32Body({4}), reply, timedOut), 1);
    EXPECT_EQ(reply.GetCode(), kEcho);
    EXPECT_EQ(reply.body, U32Body({4}));
    EXPECT_EQ(owner_.Size(), 0u);  // and no late reply came as a message
}

TEST_F(ZokSocketTest, RequestWithoutReplyReturnsOnceSent) {
    auto start = Clock::now();
    EXPECT_EQ(Send(kSilent, {}), 1);
    EXPECT_LT(Clock::now() - start, 500ms);
}

TEST_F(ZokSocketTest, StopDuringAWaitIsPromptAndSafeTwice) {
    auto waiting = std::async(std::launch::async, [&] {
        ZOKMSG reply;
        int timedOut = 0;
        int rc = Request(kSilent, {}, reply, timedOut, 20000);
        return std::pair{rc, timedOut};
    });
    std::this_thread::sleep_for(200ms);
    auto start = Clock::now();
    socket_.Stop();
    ASSERT_EQ(waiting.wait_for(2s), std::future_status::ready);
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(waiting.get(), (std::pair{0, 1}));
    socket_.Stop();
    EXPECT_EQ(socket_.GetSocket(), -1);
    EXPECT_EQ(socket_.GetId(), 0u);
    EXPECT_FALSE(socket_.IsConnected());
    ZOKMSG reply;
    int timedOut = -1;
    EXPECT_EQ(Request(kEcho, {}, reply, timedOut), 0);
    EXPECT_EQ(timedOut, 0);
    // It can start again, with a new connection id.
    ASSERT_EQ(socket_.Connect("127.0.0.1", server_.port(), 5, &owner_), 1);
    EXPECT_EQ(Request(kEcho, {7}, reply, timedOut), 1);
}

TEST_F(ZokSocketTest, ServerClosingGivesEventOne) {
    // A connection id set meanwhile is the one the records carry.
    std::uint32_t first = socket_.GetId();
    EXPECT_EQ(socket_.SetId(first + 1000), first);
    EXPECT_EQ(Send(kClose, {}), 1);
    auto e = owner_.Next();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message.GetCode(), ZOK_EVENT_CLOSED);
    EXPECT_TRUE(e->message.body.empty());
    EXPECT_EQ(e->info.nMsgId, 0u);
    EXPECT_EQ(e->info.nConnId, socket_.GetId());
    EXPECT_FALSE(owner_.Next(200ms));
}

TEST_F(ZokSocketTest, FaultsOfThePeerAreReportedAndNeverCrash) {
    struct Case {
        const char* name;
        std::uint32_t fault;
        bool replyOk;     // the waited request gets its reply
        bool error;       // event 2 is reported
        bool afterFault;  // a sound message after the fault still arrives
        bool fatal;       // the stream cannot go on: reconnect after
    } cases[] = {
        {"bad CRC", 1, false, true, false, false},
        {"frame length 56", 2, false, true, false, true},
        {"huge frame length", 3, false, true, false, true},
        {"frame length 4057", 4, false, true, false, true},
        {"chunk gap in a message", 5, true, false, true, false},
        {"reply to a higher id", 6, false, true, false, false},
        {"reply to an older id first", 7, true, false, false, false},
        {"reply when none is awaited", 8, true, true, false, false},
        {"bad piece length word", 9, false, true, false, false},
        {"bad frame type", 10, false, true, false, false},
        {"body length past the data", 11, true, false, true, false},
        {"reply without CRC", 12, true, false, false, false},
        {"compressed reply", 13, true, false, false, false},
        {"repeated reply chunk", 14, true, false, false, false},
        {"gap in reply chunks", 15, false, true, false, false},
        {"message id 0", 16, true, true, false, false},
        {"reply chunk 0", 17, true, true, false, false},
        {"reply that cannot be decoded", 18, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZOKMSG reply;
        int timedOut = 0;
        auto start = Clock::now();
        int rc = Request(kFault, U32Body({c.fault}), reply, timedOut, c.replyOk ? 5000 : 600);
        EXPECT_EQ(rc, c.replyOk ? 1 : 0);
        EXPECT_EQ(timedOut, c.replyOk ? 0 : 1);
        EXPECT_LT(Clock::now() - start, 5s);
        if (c.replyOk) {
            EXPECT_EQ(reply.GetCode(), kFault);
        }
        if (c.fault == 13) {
            EXPECT_EQ(reply.body.size(), 200u);
        }
        if (c.fault == 14) {
            EXPECT_EQ(reply.body, Pattern(7, 9000));
        }
        if (c.afterFault) {
            auto e = owner_.Next();
            ASSERT_TRUE(e);
            EXPECT_EQ(e->message.GetCode(), kAfterFault);
        }
        if (c.error) {
            auto e = owner_.Next();
            ASSERT_TRUE(e);
            EXPECT_EQ(e->message.GetCode(), ZOK_EVENT_ERROR);
            EXPECT_EQ(e->info.nConnId, socket_.GetId());
        }
        if (c.fatal) {
            EXPECT_FALSE(owner_.Next(100ms));  // nothing else, in particular no broken message
            socket_.Stop();
            ASSERT_EQ(socket_.Connect("127.0.0.1", server_.port(), 5, &owner_), 1);
        }
        // The connection still carries requests. The server answers in
        // order, so once the echo is back every frame of the fault has been
        // read, however late a loaded machine sent it: nothing else came of
        // it, in particular no broken message.
        ASSERT_EQ(Request(kEcho, {1, 2, 3}, reply, timedOut), 1);
        EXPECT_EQ(reply.body, (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_FALSE(owner_.Next(100ms));
    }
}

namespace {

// Connections that fill the backlog of a listener of backlog 0, so that it
// completes no further handshake while they live.
struct BacklogFillers {
    explicit BacklogFillers(const LoopbackPort& listener) {
        for (int& f : fds) {
            f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            (void)::connect(f, listener.sockaddr_ptr(), sizeof(sockaddr_in));  // in progress: not blocking
        }
        std::this_thread::sleep_for(100ms);
    }
    ~BacklogFillers() {
        for (int f : fds) ::close(f);
    }
    int fds[4] = {};
};

}  // namespace

TEST(ZokSocketConnect, RefusedFailsFastAndSilentFailsAtTheTimeOut) {
    // A port that is ours but not listened on.
    LoopbackPort refusing(LoopbackPort::kBoundOnly);
    ASSERT_TRUE(refusing.ok());
    CZokSocket s;
    auto start = Clock::now();
    EXPECT_EQ(s.Connect("127.0.0.1", refusing.port(), 5, nullptr), 0);
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(s.Connect("no-such-host.invalid", 1, 1, nullptr), 0);

    // A listener whose backlog is full never completes another handshake.
    LoopbackPort full(0);
    ASSERT_TRUE(full.ok());
    BacklogFillers fillers(full);
    start = Clock::now();
    EXPECT_EQ(s.Connect("127.0.0.1", full.port(), 1, nullptr), 0);
    auto took = Clock::now() - start;
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 3s);
}

TEST(ZokSocketConnect, AConnectThatTimedOutIsNeverTakenAsConnected) {
    // Whatever the start does after the connect (send its greeting, wait
    // for the peer's, or neither), the connection that never came stays
    // absent: nothing is left to send on and nothing reaches the owner.
    LoopbackPort full(0);
    ASSERT_TRUE(full.ok());
    BacklogFillers fillers(full);
    struct Case {
        const char* what;
        bool waitGreeting;
        const void* greeting;
        int length;
    } cases[] = {
        {"the own greeting", false, ZOK_GREETING, ZOK_GREETING_LENGTH},
        {"no greeting", false, nullptr, 0},
        {"the peer's greeting awaited", true, nullptr, 0},
    };
    for (const Case& c : cases) {
        CZokSocket s;
        QueueOwner owner;
        auto start = Clock::now();
        EXPECT_EQ(s.Connect("127.0.0.1", full.port(), 1, &owner, c.waitGreeting, c.greeting, c.length, 200), 0)
            << c.what;
        auto took = Clock::now() - start;
        EXPECT_GE(took, 900ms) << c.what;
        EXPECT_LT(took, 3s) << c.what;
        EXPECT_FALSE(s.IsConnected()) << c.what;
        EXPECT_EQ(s.GetSocket(), -1) << c.what;
        EXPECT_EQ(s.GetId(), 0u) << c.what;
        ZOKCONNINFO info;
        EXPECT_EQ(s.SendRequest(info, MakeMessage(kEcho, {1}), nullptr, nullptr, 0), 0) << c.what;
        EXPECT_FALSE(owner.Next(50ms)) << c.what;
    }
}

TEST(ZokSocketSend, NoGreetingGoesOutOnASocketThatIsNotConnected) {
    // A listener whose backlog is full leaves a further connect pending.
    LoopbackPort full(0);
    ASSERT_TRUE(full.ok());
    BacklogFillers fillers(full);
    int pending = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_EQ(::connect(pending, full.sockaddr_ptr(), sizeof(sockaddr_in)), -1);
    ASSERT_EQ(errno, EINPROGRESS);
    // Taking it over fails at the greeting, without waiting for room to send.
    CZokSocket s;
    auto start = Clock::now();
    EXPECT_EQ(s.Attach(pending, nullptr), 0);
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_FALSE(s.IsConnected());
    EXPECT_EQ(s.SendRaw("x", 1), 0);
}

TEST(ZokSocketSend, FullSendBufferGivesUpAfterAStep) {
    // A peer that accepts and never reads.
    LoopbackPort peer;
    ASSERT_TRUE(peer.ok());
    int client = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ASSERT_EQ(::connect(client, peer.sockaddr_ptr(), sizeof(sockaddr_in)), 0);
    int server = ::accept(peer.fd(), nullptr, nullptr);
    ::setsockopt(server, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    auto key = MakeTestKey();
    CZokSocket s(key.data(), 128, ZOK_CIPHER_AES, 0);
    QueueOwner owner;
    ASSERT_EQ(s.Attach(client, &owner), 1);
    ZOKCONNINFO info;
    auto start = Clock::now();
    // A megabyte is far more than both small buffers hold, and quick to
    // encode even on a loaded machine: the time measured is the wait.
    EXPECT_EQ(s.SendRequest(info, MakeMessage(1, std::vector<std::uint8_t>(1u << 20, 1)), nullptr, nullptr, 0), 0);
    auto took = Clock::now() - start;
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 15s) << "it waited on the peer far longer than a step";
    s.Stop();
    ::close(server);
}

TEST_F(ZokSocketTest, StopWhileTheWorkerReadsIsSafe) {
    // The server keeps the worker busy with large pushes; we stop once the
    // first of them has arrived, start again and stop (under the sanitizers
    // this shows any use of freed state).
    for (int round = 0; round < 4; ++round) {
        owner_.Clear();
        ASSERT_EQ(Send(kPush, U32Body({400, 20000, static_cast<std::uint32_t>(round % 2)})), 1);
        ASSERT_TRUE(owner_.Next()) << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
        socket_.Stop();
        ASSERT_EQ(socket_.Connect("127.0.0.1", server_.port(), 5, &owner_), 1);
    }
    socket_.Stop();
    socket_.Stop();
}

TEST(ZokSocketGreeting, AServerGreetingIsAnErrorUnlessAwaited) {
    auto key = MakeTestKey();
    TestServer greeter(key, {"--greet"});
    ASSERT_GT(greeter.port(), 0);
    // Not waiting for it: its 21-byte greeting is no frame.
    {
        QueueOwner owner;
        CZokSocket s(key.data(), 128, ZOK_CIPHER_AES, 0);
        ASSERT_EQ(s.Connect("127.0.0.1", greeter.port(), 5, &owner), 1);
        auto e = owner.Next();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message.GetCode(), ZOK_EVENT_ERROR);
        s.Stop();
    }
    // Waiting for it: the connect takes it and succeeds.
    {
        QueueOwner owner;
        CZokSocket s(key.data(), 128, ZOK_CIPHER_AES, 0);
        // 1, not the 0 of a wait that ran out: the greeting was taken.
        EXPECT_EQ(s.Connect("127.0.0.1", greeter.port(), 5, &owner, true, nullptr, 0, 3000), 1);
        s.Stop();
    }
    // A peer that never greets fails the wait after its time.
    TestServer silent(key);
    ASSERT_GT(silent.port(), 0);
    CZokSocket s(key.data(), 128, ZOK_CIPHER_AES, 0);
    auto start = Clock::now();
    EXPECT_EQ(s.Connect("127.0.0.1", silent.port(), 5, nullptr, true, nullptr, 0, 300), 0);
    EXPECT_GE(Clock::now() - start, 290ms);
    s.Stop();
}

TEST(ZokSocketServerStages, ClearUncheckedAndCompressedFramesFromTheServerAreRead) {
    // A server whose cipher stages say "off", whose frames carry no CRC and
    // whose stages are all compressed: the received flags decide.
    auto key = MakeTestKey();
    TestServer server(key, {"--clear", "--no-crc", "--compress"});
    ASSERT_GT(server.port(), 0);
    QueueOwner owner;
    CZokSocket s(key.data(), 128, ZOK_CIPHER_AES, 0);
    ASSERT_EQ(s.Connect("127.0.0.1", server.port(), 5, &owner), 1);
    auto body = Pattern(5, 30000);
    ZOKCONNINFO info;
    info.bNeedReply = 1;
    ZOKMSG reply;
    int timedOut = 0;
    ASSERT_EQ(s.SendRequest(info, MakeMessage(kEcho, body), &reply, &timedOut, 5000), 1);
    EXPECT_EQ(reply.body, body);
    info.bNeedReply = 0;
    ASSERT_EQ(s.SendRequest(info, MakeMessage(kEcho, body), nullptr, nullptr, 0), 1);
    auto e = owner.Next();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message.GetCode(), kEchoPushed);
    EXPECT_EQ(e->message.body, body);
    s.Stop();
}

TEST(ZokSocketReset, APeerThatResetsTheConnectionGivesEventTwo) {
    LoopbackPort peer;
    ASSERT_TRUE(peer.ok());
    QueueOwner owner;
    CZokSocket s;
    ASSERT_EQ(s.Connect("127.0.0.1", peer.port(), 5, &owner), 1);
    int c = ::accept(peer.fd(), nullptr, nullptr);
    ASSERT_GE(c, 0);
    linger reset{1, 0};  // close with a reset, not an orderly end
    ::setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(c);
    auto e = owner.Next();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message.GetCode(), ZOK_EVENT_ERROR);
    EXPECT_EQ(e->info.nConnId, s.GetId());
    EXPECT_FALSE(owner.Next(200ms));
    s.Stop();
}

namespace {

// The library's log in a folder of its own, on a clock that stands still
// (so the brake's window never ends by itself) until the test moves it.
class DropLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.SetNow({2024, 5, 6, 7, 8, 9, 0});
        platform::SetClock(&clock_);
        ZokLogInit("Game", 0xA001D);
    }
    void TearDown() override {
        ZokLogTerm();
        platform::SetClock(nullptr);
    }
    // The lines written so far, without their stamp and line end.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        const std::string text = ReadFileText(dir_ / "Game20240506.log");
        const std::string stamp = "2024/05/06  07:08:09  ";
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            EXPECT_EQ(line.rfind(stamp, 0), 0u) << line;
            lines.push_back(line.substr(std::min(stamp.size(), line.size())));
            at = end + 2;
        }
        return lines;
    }

    TempDir dir_;
    ScopedEnv state_{"VARNEL_STATE_DIR", dir_.path().string()};
    platform::ManualClock clock_;
};

}  // namespace

TEST_F(DropLogTest, TheBrakeHoldsLinesPastItsBurstAndCountsThemWhenTheWindowHasPassed) {
    clock_.SetTicks(0xFFFFFE00u);  // the window runs across the tick count's wrap
    CZokLogLimiter brake(2, 1000);
    std::vector<bool> written;
    for (int i = 0; i < 5; ++i) written.push_back(brake.Log("src", "line %d", i));
    EXPECT_EQ(written, (std::vector<bool>{true, true, false, false, false}));
    clock_.Advance(999);
    EXPECT_FALSE(brake.Log("src", "line %d", 5));
    EXPECT_EQ(brake.Held(), 4u);
    clock_.Advance(1);
    EXPECT_TRUE(brake.Log("src", "line %d", 6));
    EXPECT_EQ(brake.Held(), 0u);
    brake.Flush("src");  // nothing is held any more
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"src: line 0", "src: line 1", "src: 4 more lines not logged", "src: line 6"}));
}

TEST_F(DropLogTest, AMessageThatDoesNotDecodeLeavesOneLineAndAFloodOfThemIsBraked) {
    auto key = MakeTestKey();
    TestServer server(key);
    ASSERT_GT(server.port(), 0);
    QueueOwner owner;
    CZokSocket s(key.data(), 128, ZOK_CIPHER_AES, 0);
    ASSERT_EQ(s.Connect("127.0.0.1", server.port(), 5, &owner), 1);
    const std::string name = "connection " + std::to_string(s.GetId()) + ": ";
    // The server sends a message whose stages hold less than its record
    // claims, then a sound one and the reply: the connection goes on.
    auto badMessage = [&] {
        ZOKCONNINFO info;
        info.bNeedReply = 1;
        ZOKMSG reply;
        int timedOut = 0;
        ASSERT_EQ(s.SendRequest(info, MakeMessage(kFault, U32Body({11})), &reply, &timedOut, 5000), 1);
        auto e = owner.Next();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message.GetCode(), kAfterFault);
    };
    badMessage();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(name + "message ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" dropped: it does not decode"), std::string::npos) << lines[0];

    // Twelve more in the same window: the burst of five lines, and the
    // count of the rest once the connection ends.
    for (int i = 0; i < 12; ++i) badMessage();
    EXPECT_EQ(Lines().size(), std::size_t(CZokLogLimiter::kBurst));
    s.Stop();
    lines = Lines();
    ASSERT_EQ(lines.size(), std::size_t(CZokLogLimiter::kBurst) + 1);
    EXPECT_EQ(lines.back(), name + "8 more lines not logged");
    EXPECT_FALSE(owner.Next(100ms));
}
