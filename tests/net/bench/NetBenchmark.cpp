// Costs of the transport: a waited request and its reply over loopback
// against a bare TCP ping-pong of the same bytes with the same peer, and
// the codec's encode plus decode of a 4000-byte body. Prints the ratios.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "net/ZokFrame.h"
#include "net/ZokPieces.h"
#include "net/ZokSocket.h"
#include "net/ZokWire.h"
#include "tests/support/LoopbackPort.h"

namespace {

// Used by the frame builder, the socket and the codec benchmark, so that they encrypt with the
// same key.
const std::uint8_t kKey[16] = {7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1};
// Body length for both ping-pong benchmarks. They have to share it, or their ratio would compare
// different amounts of data.
constexpr std::size_t kBody = 200;

// TCP may deliver a frame in parts, so this loops until n bytes have arrived. It returns false
// when the other side closes or an error occurs; out may then be partly filled.
bool ReadExact(int fd, std::uint8_t* out, std::size_t n) {
    while (n) {
        ssize_t r = ::recv(fd, out, n, 0);
        if (r <= 0) return false;
        out += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Counterpart of ReadExact for sending. MSG_NOSIGNAL turns a write to a closed connection into a
// false return, where SIGPIPE would otherwise end the process.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t n) {
    while (n) {
        ssize_t r = ::send(fd, data, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        data += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// One frame of the benchmark's body, filled with `fill`, as message 1.
std::vector<std::uint8_t> BenchFrame(std::uint8_t fill, std::uint32_t type, bool needReply, bool crc) {
    ZOKMSG m;
    m.SetCode(100);
    m.body.assign(kBody, fill);
    CZokBuffer pieces, frame;
    ZokEncodeMessage(m, pieces, kKey, 128, ZOK_CIPHER_AES, 0, ZOK_MAX_PIECE);
    ZOKFRAMEHEADER h;
    h.nType = type;
    h.nMsgId = 1;
    // The message travels as a single chunk, which is therefore both number 1 and the last.
    h.nChunk = 1;
    h.bLast = 1;
    h.bNeedReply = needReply ? 1 : 0;
    // The frame takes the encoded buffer without its first 4 bytes, so pointer and length have to
    // shift together.
    ZokBuildFrame(frame, h, {pieces.GetData(4), pieces.GetSize() - 4}, crc);
    return {frame.GetData(), frame.GetData() + frame.GetSize()};
}

// The reply frame the peer sends (CRC off, so the id can be patched in
// without recomputing it).
std::vector<std::uint8_t> ReplyFrame() { return BenchFrame(0x42, ZOK_FRAME_REPLY, false, false); }

// A peer that answers every frame it reads with the reply frame, carrying
// the id of the frame it answers.
class Peer {
public:
    // When no port could be taken, the benchmark's connection is refused.
    explicit Peer(bool greeting) : greeting_(greeting), reply_(ReplyFrame()) {
        // The thread starts in the constructor's body, when listener_ and reply_, which Serve
        // uses, are already built.
        thread_ = std::thread([this] { Serve(); });
    }
    // The shutdown wakes a Serve that still waits in accept. Once a client is connected, Serve
    // ends only when reading or writing fails, so the client must close its end before the Peer is
    // destroyed or the join would not return.
    ~Peer() {
        ::shutdown(listener_.fd(), SHUT_RDWR);
        thread_.join();
    }
    int port() const { return listener_.port(); }
    const std::vector<std::uint8_t>& reply() const { return reply_; }

private:
    // Serves one connection on the peer's own thread, one reply per frame, until the client goes
    // away.
    void Serve() {
        int c = ::accept(listener_.fd(), nullptr, nullptr);
        if (c < 0) return;
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Replies are patched in a copy, so reply_ stays unchanged while the benchmark's thread
        // reads it through reply().
        std::vector<std::uint8_t> in(8192), out = reply_;
        // The greeting has to be consumed first, or its bytes would be taken for the length of a
        // frame.
        if (greeting_ && !ReadExact(c, in.data(), 25)) return ::close(c), void();
        for (;;) {
            if (!ReadExact(c, in.data(), 4)) break;
            // The leading 4 bytes count what follows them. Anything above 8192 - 4 = 8188 would
            // overrun the buffer and ends the connection.
            std::uint32_t n = ZokGetU32(in.data());
            if (n > in.size() - 4 || !ReadExact(c, in.data() + 4, n)) break;
            std::memcpy(out.data() + 28, in.data() + 28, 4);  // the request's id
            if (!WriteAll(c, out.data(), out.size())) break;
        }
        ::close(c);
    }

    bool greeting_;
    std::vector<std::uint8_t> reply_;
    LoopbackPort listener_;
    std::thread thread_;
};

// The request frame the socket sends for the benchmark's message.
std::vector<std::uint8_t> RequestFrame() { return BenchFrame(0x41, ZOK_FRAME_MESSAGE, true, true); }

// The baseline: the frames are built once before the loop, so the timed part holds only the socket
// calls and the peer's turn, without encryption.
void BM_BarePingPong(benchmark::State& state) {
    Peer peer(false);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(peer.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    // Without this, small writes could be held back to be merged, and that delay would be measured
    // too.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto request = RequestFrame();
    // Sized to exactly one reply: with a larger buffer ReadExact would wait for bytes the peer
    // sends only after another request.
    std::vector<std::uint8_t> reply(peer.reply().size());
    for (auto _ : state) {
        WriteAll(fd, request.data(), request.size());
        ReadExact(fd, reply.data(), reply.size());
    }
    ::close(fd);
}

void BM_WaitedRequest(benchmark::State& state) {
    // Declared before the socket and so destroyed after it; the connection must be gone by the
    // time the Peer joins its thread.
    Peer peer(true);
    CZokSocket socket(kKey, 128, ZOK_CIPHER_AES, 0);
    if (!socket.Connect("127.0.0.1", peer.port(), 5, nullptr)) {
        state.SkipWithError("connect failed");
        return;
    }
    ZOKMSG request;
    request.SetCode(100);
    // Same code, length and fill byte as RequestFrame, so both benchmarks carry the same message.
    request.body.assign(kBody, 0x41);
    ZOKCONNINFO info;
    info.bNeedReply = 1;
    ZOKMSG reply;
    int timedOut = 0;
    for (auto _ : state) {
        if (!socket.SendRequest(info, request, &reply, &timedOut, 5000)) {
            state.SkipWithError("request failed");
            break;
        }
    }
    socket.Stop();
}

void BM_CodecEncodeDecode4000(benchmark::State& state) {
    ZOKMSG m;
    m.SetCode(100);
    m.body.assign(4000, 0x33);
    for (auto _ : state) {
        // New buffers in each pass, because Append would otherwise pile up the earlier passes'
        // data. Their allocation is part of the measured time.
        CZokBuffer pieces, assembled;
        ZokEncodeMessage(m, pieces, kKey, 128, ZOK_CIPHER_AES, 0, ZOK_MAX_PIECE);
        std::uint8_t info[ZOK_CONNINFO_SIZE] = {};
        assembled.Append(info, sizeof info);
        // The decoder gets a connection info block followed by the whole encoded buffer, including
        // the 4 bytes that BenchFrame leaves out.
        assembled.Append(pieces.Bytes());
        std::unique_ptr<ZOKCONNINFO> ci;
        std::unique_ptr<ZOKMSG> back;
        benchmark::DoNotOptimize(ZokDecodeMessage(assembled.Bytes(), ci, back, kKey, 128, 0, 0, ZOK_MAX_PIECE));
    }
    // Counts the body once per pass, though each pass both encodes and decodes it.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4000);
}

// The two round trips are timed by the wall clock, since waiting for the peer's thread costs this
// thread no CPU time.
BENCHMARK(BM_BarePingPong)->UseRealTime();
BENCHMARK(BM_WaitedRequest)->UseRealTime();
BENCHMARK(BM_CodecEncodeDecode4000);

// The console report, remembering each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints through the base class first, then stores the times. Aggregate rows such as means are
    // left out; among repetitions of one name the last time stands.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Matches by prefix because UseRealTime adds a suffix to the name, as in
    // "BM_BarePingPong/real_time". Returns 0 when the benchmark did not run, for example because a
    // filter excluded it.
    auto find = [&](const std::string& prefix) {
        for (const auto& [name, t] : reporter.times)
            if (name.rfind(prefix, 0) == 0) return t;
        return 0.0;
    };
    double bare = find("BM_BarePingPong"), waited = find("BM_WaitedRequest"), codec = find("BM_CodecEncodeDecode4000");
    // The checks skip a ratio whose benchmarks have no time and avoid dividing by 0. Times of
    // 30000 and 20000 would print 1.50; the limit in the text does not affect the exit code.
    if (bare > 0 && waited > 0)
        std::printf("waited request / bare ping-pong: %.2f (should be at most 2)\n", waited / bare);
    if (bare > 0 && codec > 0) std::printf("codec encode+decode of 4000 bytes / bare ping-pong: %.2f\n", codec / bare);
    benchmark::Shutdown();
    return 0;
}
