// libFuzzer target for the socket's receive path: the input is written to
// one end of a socket pair whose other end a CZokSocket reads, so the real
// worker cuts it into frames, joins the pieces and decodes the messages.
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "net/ZokCodecFlags.h"
#include "net/ZokLog.h"
#include "net/ZokSocket.h"
#include "tests/fuzz/FuzzKey.h"

namespace {

// Waits for the end of the stream (event 1 or 2) that the peer's close gives.
class EndOwner : public IZokSocketOwner {
public:
    void PostNetMessage(std::unique_ptr<ZOKCONNINFO>, std::unique_ptr<ZOKMSG> message) override {
        if (message->GetCode() != ZOK_EVENT_CLOSED && message->GetCode() != ZOK_EVENT_ERROR) return;
        std::lock_guard lock(m_lock);
        m_ended = true;
        m_cv.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_lock);
        m_cv.wait_for(lock, std::chrono::seconds(2), [&] { return m_ended; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_ended = false;
};

}  // namespace

// The socket logs what it drops; the lines go nowhere here, so that a long
// run does not fill the state folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZokLogInit("Fuzz", ZOK_LOG_CRLF);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    EndOwner owner;
    CZokSocket socket(kFuzzKey, 128, ZOK_CIPHER_AES, 0);
    if (socket.Attach(pair[0], &owner, false, nullptr, 0) != 1) {
        ::close(pair[0]);
        ::close(pair[1]);
        return 0;
    }
    for (std::size_t at = 0; at < size;) {
        ssize_t n = ::write(pair[1], data + at, size - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    ::close(pair[1]);
    owner.Wait();
    socket.Stop();
    return 0;
}
