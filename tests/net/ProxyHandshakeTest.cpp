#include "net/Base64.h"
#include "net/ProxyHandshake.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::initializer_list<int> v) {
    Bytes out;
    for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
    return out;
}
Bytes S(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One exchange: what the client must send, then what the proxy answers.
struct Exchange {
    Bytes out;
    Bytes in;
};

struct Outcome {
    CProxyHandshake::State state;
    int error;
    std::size_t leftover;  // proxy bytes not taken
};

// Runs the script, feeding the proxy's bytes in pieces of `split` bytes
// (0: all at once).
Outcome RunScript(const PROXYSETTINGS& s, const std::string& host, std::uint32_t address,
                  const std::vector<Exchange>& script, std::size_t split) {
    CProxyHandshake h(s, host, 27015, address);
    auto state = h.Begin();
    for (const auto& step : script) {
        if (state != CProxyHandshake::State::Sending) break;
        EXPECT_EQ(h.TakeOutput(), step.out);
        std::size_t at = 0;
        while (at < step.in.size() && state == CProxyHandshake::State::Sending) {
            std::size_t n = split ? std::min(split, step.in.size() - at) : step.in.size() - at;
            std::size_t used = 0;
            state = h.Feed({step.in.data() + at, n}, used);
            EXPECT_LE(used, n);
            at += used;
            if (used < n) break;
        }
        if (state != CProxyHandshake::State::Sending) return {state, h.GetError(), step.in.size() - at};
    }
    return {state, h.GetError(), 0};
}

std::uint32_t Ip(const char* dotted) { return ::inet_addr(dotted); }

PROXYSETTINGS Proxy(int type, bool auth = false, std::string user = "user", std::string pwd = "pass") {
    PROXYSETTINGS s;
    s.nProxyType = type;
    s.strProxyHost = "127.0.0.1";
    s.nProxyPort = 1080;
    s.bUseAuth = auth;
    if (auth) s.strUser = user, s.strPassword = pwd;
    return s;
}

const Bytes kPort = B({0x69, 0x87});  // 27015
const Bytes kIp = B({10, 1, 2, 3});

}  // namespace

TEST(ProxyHandshake, ScriptsInAnySplit) {
    using St = CProxyHandshake::State;
    const std::string name20 = "abcdefghij.klm.invld";  // 20 characters
    struct Case {
        const char* name;
        PROXYSETTINGS settings;
        std::string host;
        std::uint32_t address;
        std::vector<Exchange> script;
        Outcome want;
    } cases[] = {
        {"socks4 granted",
         Proxy(1),
         "10.1.2.3",
         Ip("10.1.2.3"),
         {{Cat({B({4, 1}), kPort, kIp, B({0})}), Cat({B({0, 90, 0, 0, 0, 0, 0, 0}), S("GAME")})}},
         {St::Done, 0, 4}},
        {"socks4 refused",
         Proxy(1),
         "10.1.2.3",
         Ip("10.1.2.3"),
         {{Cat({B({4, 1}), kPort, kIp, B({0})}), B({0, 91, 0, 0, 0, 0, 0, 0})}},
         {St::Failed, 2, 0}},
        {"socks4a name",
         Proxy(2),
         "game.invalid",
         0,
         {{Cat({B({4, 1}), kPort, B({0, 0, 0, 1, 0}), S("game.invalid"), B({0})}), B({0, 90, 0, 0, 0, 0, 0, 0})}},
         {St::Done, 0, 0}},
        {"socks5 no auth",
         Proxy(3),
         "10.1.2.3",
         Ip("10.1.2.3"),
         {{B({5, 1, 0}), B({5, 0})},
          {Cat({B({5, 1, 0, 1}), kIp, kPort}), Cat({B({5, 0, 0, 1, 1, 2, 3, 4, 0, 80}), S("GAME")})}},
         {St::Done, 0, 4}},
        {"socks5 no acceptable method",
         Proxy(3),
         "10.1.2.3",
         Ip("10.1.2.3"),
         {{B({5, 1, 0}), B({5, 255})}},
         {St::Failed, 3, 0}},
        {"socks5 wrong version", Proxy(3), "10.1.2.3", Ip("10.1.2.3"), {{B({5, 1, 0}), B({4, 0})}}, {St::Failed, 3, 0}},
        {"socks5 asks for a password none is set",
         Proxy(3),
         "10.1.2.3",
         Ip("10.1.2.3"),
         {{B({5, 1, 0}), B({5, 2})}},
         {St::Failed, 6, 0}},
        {"socks5 other method", Proxy(3), "10.1.2.3", Ip("10.1.2.3"), {{B({5, 1, 0}), B({5, 1})}}, {St::Failed, 4, 0}},
        {"socks5 password refused",
         Proxy(3, true),
         "10.1.2.3",
         Ip("10.1.2.3"),
         {{B({5, 2, 2, 0}), B({5, 2})}, {Cat({B({1, 4}), S("user"), B({4}), S("pass")}), B({1, 1})}},
         {St::Failed, 5, 0}},
        {"socks5 password and a name reply of 27 bytes",
         Proxy(3, true),
         "game.invalid",
         0,
         {{B({5, 2, 2, 0}), B({5, 2})},
          {Cat({B({1, 4}), S("user"), B({4}), S("pass")}), B({1, 0})},
          {Cat({B({5, 1, 0, 3, 12}), S("game.invalid"), kPort}),
           Cat({B({5, 0, 0, 3, 20}), S(name20), B({0, 80}), S("GAME")})}},
         {St::Done, 0, 4}},
        {"socks5 IPv6 reply read whole",
         Proxy(3),
         "10.1.2.3",
         Ip("10.1.2.3"),
         {{B({5, 1, 0}), B({5, 0})},
          {Cat({B({5, 1, 0, 1}), kIp, kPort}), Cat({B({5, 0, 0, 4}), Bytes(16, 0xFE), B({0, 80}), S("GAME")})}},
         {St::Done, 0, 4}},
        {"socks5 connect refused",
         Proxy(3),
         "10.1.2.3",
         Ip("10.1.2.3"),
         {{B({5, 1, 0}), B({5, 0})}, {Cat({B({5, 1, 0, 1}), kIp, kPort}), B({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}},
         {St::Failed, 2, 5}},
        {"http 407 fails at the end of the first line",
         Proxy(4),
         "game.example",
         0,
         {{S("CONNECT game.example:27015 HTTP/1.1\r\nHost: game.example:27015\r\n\r\n"),
           S("HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n")}},
         {St::Failed, 2, 29}},
        {"http 200 keeps what follows",
         Proxy(4),
         "10.1.2.3",
         Ip("10.1.2.3"),
         {{S("CONNECT 10.1.2.3:27015 HTTP/1.1\r\nHost: 10.1.2.3:27015\r\n\r\n"),
           S("HTTP/1.1 200 Connection established\r\n\r\nGAME")}},
         {St::Done, 0, 4}},
        {"http not http",
         Proxy(4),
         "h",
         0,
         {{S("CONNECT h:27015 HTTP/1.1\r\nHost: h:27015\r\n\r\n"), S("HTTX")}},
         {St::Failed, 2, 0}},
        {"http with basic authentication",
         Proxy(4, true, "Aladdin", "open sesame"),
         "h",
         0,
         {{S("CONNECT h:27015 HTTP/1.1\r\nHost: h:27015\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
             "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n"),
           S("HTTP/1.1 200 OK\r\n\r\n")}},
         {St::Done, 0, 0}},
    };
    for (const Case& c : cases) {
        for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(std::string(c.name) + " split " + std::to_string(split));
            Outcome got = RunScript(c.settings, c.host, c.address, c.script, split);
            EXPECT_EQ(got.state, c.want.state);
            EXPECT_EQ(got.error, c.want.error);
            EXPECT_EQ(got.leftover, c.want.leftover);
        }
    }
}

TEST(ProxyHandshake, AnswersArrivingTogetherGiveTheSameRequests) {
    // The proxy's answers joined: however they are split, including all at
    // once, the handshake sends the same bytes and ends the same way.
    const Bytes answers = Cat({B({5, 2}), B({1, 0}), B({5, 0, 0, 1, 1, 2, 3, 4, 0, 80}), S("GAME")});
    const Bytes requests = Cat({B({5, 2, 2, 0}), B({1, 4}), S("user"), B({4}), S("pass"), B({5, 1, 0, 1}), kIp, kPort});
    for (std::size_t split : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4}, answers.size()}) {
        SCOPED_TRACE(split);
        CProxyHandshake h(Proxy(3, true), "10.1.2.3", 27015, Ip("10.1.2.3"));
        ASSERT_EQ(h.Begin(), CProxyHandshake::State::Sending);
        Bytes sent = h.TakeOutput();
        std::size_t at = 0;
        for (int guard = 0; guard < 100 && at < answers.size() && h.GetState() == CProxyHandshake::State::Sending;
             ++guard) {
            std::size_t used = 0;
            h.Feed({answers.data() + at, std::min(split, answers.size() - at)}, used);
            at += used;
            Bytes more = h.TakeOutput();
            sent.insert(sent.end(), more.begin(), more.end());
        }
        EXPECT_EQ(h.GetState(), CProxyHandshake::State::Done);
        EXPECT_EQ(sent, requests);
        EXPECT_EQ(answers.size() - at, 4u);
    }
}

TEST(ProxyHandshake, RefusesWhatCannotBeSentSafely) {
    std::string longName(256, 'a');
    struct Case {
        const char* name;
        PROXYSETTINGS settings;
        std::string host;
        std::uint32_t address;
        int error;
    } cases[] = {
        {"socks4 without an address", Proxy(1), "game.invalid", 0, 7},
        {"socks4a name over 255", Proxy(2), longName, 0, 2},
        {"socks5 name over 255", Proxy(3), longName, 0, 2},
        {"socks5 user over 255", Proxy(3, true, longName, "p"), "h", Ip("10.1.2.3"), 2},
        {"socks5 password over 255", Proxy(3, true, "u", longName), "h", Ip("10.1.2.3"), 2},
        {"http host with a line break", Proxy(4), "h\r\nX-Evil: 1", 0, 2},
        {"unknown type", Proxy(9), "h", 0, 2},
    };
    for (const Case& c : cases) {
        CProxyHandshake h(c.settings, c.host, 1, c.address);
        EXPECT_EQ(h.Begin(), CProxyHandshake::State::Failed) << c.name;
        EXPECT_EQ(h.GetError(), c.error) << c.name;
    }
    // Exactly 255 is fine.
    CProxyHandshake ok(Proxy(3, true, std::string(255, 'u'), std::string(255, 'p')), std::string(255, 'h'), 1, 0);
    EXPECT_EQ(ok.Begin(), CProxyHandshake::State::Sending);
    // Bytes before any request are a protocol failure.
    CProxyHandshake early(Proxy(3), "h", 1, Ip("10.1.2.3"));
    std::size_t used = 0;
    Bytes junk = B({5, 0});
    EXPECT_EQ(early.Feed(junk, used), CProxyHandshake::State::Failed);
}

TEST(ProxyHandshake, LongCredentialsStayOnOneHeaderLine) {
    CProxyHandshake h(Proxy(4, true, std::string(40, 'u'), std::string(40, 'p')), "h", 1, 0);
    ASSERT_EQ(h.Begin(), CProxyHandshake::State::Sending);
    Bytes out = h.TakeOutput();
    std::string text(out.begin(), out.end());
    auto at = text.find("Proxy-Authorization: Basic ");
    ASSERT_NE(at, std::string::npos);
    auto eol = text.find("\r\n", at);
    EXPECT_EQ(eol - at, 27u + 108u);  // 81 bytes give 108 characters, unbroken
}

TEST(Base64, PaddingAndLineBreaks) {
    auto enc = [](std::size_t n, bool breaks = true) {
        Bytes bytes(n);
        for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        std::string text;
        EXPECT_EQ(CBase64().Encode(bytes, text, breaks), 1);
        return text;
    };
    EXPECT_EQ(enc(0), "");
    EXPECT_EQ(enc(4).size(), 8u);
    EXPECT_EQ(enc(4).substr(6), "==");
    EXPECT_EQ(enc(5).size(), 8u);
    EXPECT_EQ(enc(5).substr(6), "w=");
    EXPECT_EQ(enc(6).find('='), std::string::npos);
    std::string t54 = enc(54);
    ASSERT_EQ(t54.size(), 74u);
    EXPECT_EQ(t54.substr(72), "\r\n");
    std::string t55 = enc(55);
    ASSERT_EQ(t55.size(), 78u);
    EXPECT_EQ(t55.substr(72, 2), "\r\n");
    EXPECT_EQ(t55.substr(76), "==");
    EXPECT_EQ(enc(55, false).size(), 76u);
    std::string text;
    const std::string plain = "Aladdin:open sesame";
    CBase64().Encode({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()}, text);
    EXPECT_EQ(text, "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}
