// A brake on log lines that a peer can cause at will (frames and messages
// that are dropped): at most `burst` lines in each window of `windowMs` on
// the program's clock. Lines past that are only counted; the count goes out
// as one line of its own before the next line that is let through, or at
// Flush. Each limiter belongs to the object that drops, and is used from one
// thread at a time.
#pragma once

#include <cstdint>
#include <string_view>

class CZokLogLimiter {
public:
    static constexpr int kBurst = 5;
    static constexpr std::uint32_t kWindowMs = 1000;

    explicit CZokLogLimiter(int burst = kBurst, std::uint32_t windowMs = kWindowMs)
        : m_nBurst(burst), m_nWindowMs(windowMs) {}

    // Writes "<source>: <text>" with ZokLog unless this window's lines are
    // spent; true when it was written.
    bool Log(std::string_view source, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Writes "<source>: N more lines not logged" when lines were held back.
    void Flush(std::string_view source);
    // Lines held back since the last one written.
    std::uint32_t Held() const { return m_nHeld; }

private:
    const int m_nBurst;
    const std::uint32_t m_nWindowMs;
    bool m_bOpen = false;  // a window has started
    std::uint32_t m_nWindowStart = 0;
    int m_nInWindow = 0;
    std::uint32_t m_nHeld = 0;
};
