/*
 * Runs the client end of the lobby channel against a lobby played by the test over a Unix socket.
 * Each connection test listens in a temporary folder, sets the callbacks it needs, opens the
 * channel on that path, and then accepts and exchanges packets. Incoming packets are served on the
 * channel's reader thread, so what the callbacks share with the test is atomic or locked. The
 * cases cover the packet format, replies, timeouts, a peer of another user, empty records and a
 * lobby that stops reading.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/LobbyChannel.h"
#include "tests/support/TempDir.h"

using platform::LobbyChannel;
using platform::LobbyPacket;

namespace {

// SOCK_SEQPACKET keeps record boundaries, so one receive yields one packet. A connection waits in
// the listen queue, which lets a test open the channel first and accept afterwards on the same
// thread. The path must fit sun_path with its NUL. Any failure answers -1.
int Listen(const std::filesystem::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Blocks until a record arrives. A hang-up, an empty record, an error and a malformed packet all
// answer false.
bool RecvPacket(int fd, LobbyPacket& p) {
    std::vector<std::uint8_t> buf(1 << 16);
    ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    return n > 0 && platform::DecodeLobbyPacket(std::span(buf.data(), static_cast<std::size_t>(n)), p);
}

void SendPacket(int fd, const LobbyPacket& p) {
    auto b = platform::EncodeLobbyPacket(p);
    // MSG_NOSIGNAL turns a send to a closed peer into an error, where SIGPIPE would end the whole
    // test program.
    ASSERT_EQ(::send(fd, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size()));
}

}  // namespace

TEST(LobbyChannel, PacketsRoundTripAndBadOnesAreRefused) {
    LobbyPacket p{platform::kLobbySend, 7, 0x10001, 0x4A, 0x1122334455667788ull, 9, 14, {1, 2, 3}};
    auto bytes = platform::EncodeLobbyPacket(p);
    // A 40-byte header and three bytes of payload.
    ASSERT_EQ(bytes.size(), 43u);
    EXPECT_EQ(bytes[16], 0x88);  // little-endian wParam
    LobbyPacket q;
    ASSERT_TRUE(platform::DecodeLobbyPacket(bytes, q));
    EXPECT_EQ(q.wParam, p.wParam);
    EXPECT_EQ(q.payload, p.payload);
    auto shortBy1 = bytes;
    shortBy1.pop_back();
    EXPECT_FALSE(platform::DecodeLobbyPacket(shortBy1, q));  // length word disagrees
    auto badKind = bytes;
    // 9 is not a packet kind, so the packet is refused though its length is right.
    badKind[0] = 9;
    EXPECT_FALSE(platform::DecodeLobbyPacket(badKind, q));
    // One byte short of the header.
    EXPECT_FALSE(platform::DecodeLobbyPacket(std::span(bytes.data(), 39), q));
}

TEST(LobbyChannel, SendWaitsForItsReplyWhileIncomingSendsAreServed) {
    TempDir dir;
    auto path = dir / "lobby-5.sock";
    int lfd = Listen(path);
    ASSERT_GE(lfd, 0);
    // The lobby needs a thread of its own because Send() below blocks until the reply comes.
    std::thread lobby([&] {
        int c = ::accept(lfd, nullptr, nullptr);
        LobbyPacket p;
        ASSERT_TRUE(RecvPacket(c, p));
        EXPECT_EQ(p.message, 0x9105u);
        // Inside the answer: the lobby sends first, then replies.
        SendPacket(c,
                   LobbyPacket{platform::kLobbySend, 1, static_cast<std::uint32_t>(p.wParam), 0x4A, 0, 0, 1, {0xAB}});
        // This answer arrives while the client's own Send() is still waiting, which shows that
        // incoming sends are served meanwhile. It carries the lobby's sequence number, 1.
        LobbyPacket r;
        ASSERT_TRUE(RecvPacket(c, r));
        EXPECT_EQ(r.kind, platform::kLobbyReply);
        EXPECT_EQ(r.sequence, 1u);
        // The result travels as eight little-endian bytes of payload, here 1, under the sequence
        // number of the request.
        LobbyPacket reply{platform::kLobbyReply, p.sequence, 0, 0, 0, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}};
        SendPacket(c, reply);
        // The lobby goes away.
        ::close(c);
    });
    LobbyChannel ch;
    std::atomic<int> incoming{0};
    std::atomic<bool> closed{false};
    ch.SetIncoming([&](LobbyPacket p) {
        EXPECT_EQ(p.dwData, 1u);
        ++incoming;
        // Without this reply the lobby thread would stay in RecvPacket() and never answer the
        // outer send.
        ch.Reply(p.sequence, 0);
    });
    ch.SetClosed([&] { closed = true; });
    std::string err;
    ASSERT_TRUE(ch.OpenPath(path, err)) << err;
    auto r = ch.Send(0, 0x9105, 0x10005, 3, 0, {}, 5000);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, 1u);
    EXPECT_EQ(incoming.load(), 1);
    lobby.join();
    // The close is noticed on another thread, so the test polls for up to a second, 200 times 5
    // ms.
    for (int i = 0; i < 200 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(closed.load());
    EXPECT_FALSE(ch.IsOpen());
    EXPECT_FALSE(ch.Send(0, 0x9105, 0, 0, 0, {}, 100).has_value());
    ::close(lfd);
}

TEST(LobbyChannel, AMuteLobbyTimesOut) {
    TempDir dir;
    auto path = dir / "lobby-6.sock";
    int lfd = Listen(path);
    ASSERT_GE(lfd, 0);
    LobbyChannel ch;
    std::string err;
    ASSERT_TRUE(ch.OpenPath(path, err)) << err;
    // The connection is accepted but never answered, so only the timeout can end the send.
    int c = ::accept(lfd, nullptr, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ch.Send(0, 0x4A, 0, 0, 2, {}, 300).has_value());
    // Ten milliseconds of slack below the 300 asked for.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    ch.Close();
    ::close(c);
    ::close(lfd);
}

TEST(LobbyChannel, APeerOfAnotherUserIsRefused) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run a peer under another user";
    // The folder is opened to all users next, so the child can create its socket there after
    // giving up root.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    auto path = dir / "lobby-7.sock";
    // The child writes one byte once it listens, or 0 if it could not, so the parent does not
    // connect before the socket exists.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: after setuid the process may no longer change it. The child leaves
        // through _exit so that it runs neither the parent's destructors, which would include the
        // TempDir, nor the test framework's shutdown.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(1);
        int l = Listen(path);
        char b = l >= 0 ? 1 : 0;
        (void)!::write(ready[1], &b, 1);
        if (l < 0) _exit(1);
        int c = ::accept(l, nullptr, nullptr);
        char x;
        (void)!::read(c, &x, 1);  // until the client hangs up
        _exit(0);
    }
    char b = 0;
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    ASSERT_EQ(b, 1);
    LobbyChannel ch;
    std::string err;
    // Root can reach the child's socket, so the refusal must come from the check of the peer's
    // user, as the error text confirms.
    EXPECT_FALSE(ch.OpenPath(path, err));
    EXPECT_NE(err.find("another user"), std::string::npos) << err;
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(LobbyChannel, AnEmptyRecordIsIgnoredAndTheChannelStaysOpen) {
    TempDir dir;
    auto path = dir / "lobby-8.sock";
    int lfd = Listen(path);
    ASSERT_GE(lfd, 0);
    LobbyChannel ch;
    std::vector<std::string> logged;
    // Log lines can come from the reader thread while the test looks at them.
    std::mutex logLock;
    std::atomic<int> incoming{0};
    std::atomic<bool> closed{false};
    ch.SetLog([&](const std::string& line) {
        std::lock_guard lock(logLock);
        logged.push_back(line);
    });
    ch.SetIncoming([&](LobbyPacket p) {
        ++incoming;
        ch.Reply(p.sequence, 5);
    });
    ch.SetClosed([&] { closed = true; });
    std::string err;
    ASSERT_TRUE(ch.OpenPath(path, err)) << err;
    int c = ::accept(lfd, nullptr, nullptr);
    // A receive of this record returns 0, just as a hang-up does, and the channel must tell the
    // two apart.
    ASSERT_EQ(::send(c, "", 0, MSG_NOSIGNAL), 0);
    // Its reply proves the reader got past the empty record, so the checks below need no waiting.
    SendPacket(c, LobbyPacket{platform::kLobbySend, 9, 1, 0x4A, 0, 0, 4, {}});
    LobbyPacket r;
    ASSERT_TRUE(RecvPacket(c, r));  // the reply to the send after the empty record
    EXPECT_EQ(r.kind, platform::kLobbyReply);
    EXPECT_EQ(r.sequence, 9u);
    EXPECT_EQ(incoming.load(), 1);
    EXPECT_TRUE(ch.IsOpen());
    EXPECT_FALSE(closed.load());
    {
        std::lock_guard lock(logLock);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("empty record"), std::string::npos);
    }
    // The client's own sends still get their answers.
    std::thread lobby([&] {
        // Starts after the test's own RecvPacket() has returned, so two threads never read this
        // socket at once.
        LobbyPacket p;
        if (RecvPacket(c, p))
            SendPacket(c, LobbyPacket{platform::kLobbyReply, p.sequence, 0, 0, 0, 0, 0, {7, 0, 0, 0, 0, 0, 0, 0}});
    });
    EXPECT_EQ(ch.Send(0, 0x4A, 0, 0, 2, {}, 2000), std::optional<std::uint64_t>(7));
    lobby.join();
    // A hang-up still ends it.
    ::close(c);
    for (int i = 0; i < 200 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(closed.load());
    ch.Close();
    ::close(lfd);
}

TEST(LobbyChannel, ALobbyThatStopsReadingFreezesNothing) {
    TempDir dir;
    auto path = dir / "lobby-9.sock";
    int lfd = Listen(path);
    ASSERT_GE(lfd, 0);
    LobbyChannel ch;
    std::atomic<int> incoming{0};
    ch.SetIncoming([&](LobbyPacket p) {
        ++incoming;
        ch.Reply(p.sequence, 0);  // inline, on the reader thread, as the client does
    });
    std::string err;
    ASSERT_TRUE(ch.OpenPath(path, err)) << err;
    int c = ::accept(lfd, nullptr, nullptr);
    int small = 4096;
    ::setsockopt(c, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    timeval limit{60, 0};  // a client that stops reading fails the test, not hangs it
    ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // Thousands of sends, and not one reply read: the client goes on reading.
    const int kSends = 5000;
    std::atomic<bool> flooded{false};
    // A send that times out marks the test as failed, and HasFailure() then ends the loop, so one
    // limit is waited out and not thousands. The flag is set either way, which releases the wait
    // below.
    std::thread lobby([&] {
        for (int i = 1; i <= kSends && !HasFailure(); ++i)
            SendPacket(c, LobbyPacket{platform::kLobbySend, static_cast<std::uint32_t>(i), 1, 0x4A, 0, 0, 4, {}});
        flooded = true;
    });
    // The waits end as soon as the client has read everything; their bounds
    // only keep a loaded machine from failing the test.
    for (int i = 0; i < 6000 && !flooded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(flooded.load()) << "the client stopped reading";
    lobby.join();
    // Packets may still sit in the socket buffer when the last send returns, so the count gets its
    // own wait of up to a minute.
    for (int i = 0; i < 6000 && incoming < kSends; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(incoming.load(), kSends);
    // The user interface's own send keeps its time and posts do not block.
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ch.Send(0, 0x4A, 0, 0, 2, {}, 300).has_value());
    for (int i = 0; i < 10; ++i) ch.Post(0, 0x9107, 0, 0);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(290));
    EXPECT_LT(took, std::chrono::seconds(10)) << "a send or a post waited on the lobby";
    // Once the lobby reads again, what waited arrives, in order.
    std::uint32_t lastReply = 0;
    bool ordered = true;
    int replies = 0;
    // At most 5000 replies, one send and ten posts can arrive, so the bound leaves a few to spare.
    // Two seconds of silence end the loop earlier.
    for (int i = 0; i < kSends + 20; ++i) {
        pollfd pf{c, POLLIN, 0};
        if (::poll(&pf, 1, 2000) <= 0) break;
        LobbyPacket p;
        if (!RecvPacket(c, p)) break;
        // The client's own send and posts are queued among the replies and do not count towards
        // their order.
        if (p.kind != platform::kLobbyReply) continue;
        // Numbers must rise but may leave gaps, so the test does not ask for all 5000 replies.
        ordered = ordered && p.sequence > lastReply;
        lastReply = p.sequence;
        ++replies;
    }
    EXPECT_TRUE(ordered);
    EXPECT_GT(replies, 0);
    // Closing does not wait on the peer.
    start = std::chrono::steady_clock::now();
    // The lobby's end is still open here, so Close() cannot rely on a hang-up to finish.
    ch.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ::close(c);
    ::close(lfd);
}
