// libFuzzer target for the proxy handshakes fed the proxy's replies. The
// first byte picks the proxy type, authentication and whether the target
// is an address or a name; the rest is what the proxy answers, in pieces
// whose sizes the second byte sets.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>

#include "net/ProxyHandshake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    PROXYSETTINGS s;
    s.nProxyType = 1 + data[0] % 4;
    s.bUseAuth = (data[0] & 0x10) != 0;
    s.strUser = "player";
    s.strPassword = "s3cret";
    const bool byName = (data[0] & 0x20) != 0;
    const std::size_t piece = 1 + data[1] % 16;
    CProxyHandshake h(s, byName ? "game.invalid" : "10.1.2.3", 27015, byName ? 0 : ::inet_addr("10.1.2.3"));
    if (h.Begin() != CProxyHandshake::State::Sending) return 0;
    (void)h.TakeOutput();
    std::size_t at = 2;
    while (at < size && h.GetState() == CProxyHandshake::State::Sending) {
        std::size_t used = 0;
        const std::size_t n = piece < size - at ? piece : size - at;
        h.Feed({data + at, n}, used);
        if (used > n) __builtin_trap();  // never more than it was given
        (void)h.TakeOutput();
        if (used == 0) break;
        at += used;
    }
    return 0;
}
