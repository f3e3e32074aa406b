/*
 * Counts lines per window and passes the first m_nBurst of them to ZokLog. With the defaults,
 * seven calls at once write five lines and hold two; a call one second later writes the notice of
 * 2 held lines, then its own. The notice does not count towards the burst.
 */
#include "net/ZokLogLimiter.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "net/ZokLog.h"
#include "platform/Clock.h"

bool CZokLogLimiter::Log(std::string_view source, const char* format, ...) {
    const std::uint32_t now = platform::GetTickCount();
    // Wrapping subtraction: the tick count may wrap like GetTickCount.
    if (!m_bOpen || now - m_nWindowStart >= m_nWindowMs) {
        m_bOpen = true;
        m_nWindowStart = now;
        m_nInWindow = 0;
    }
    if (m_nInWindow >= m_nBurst) {
        ++m_nHeld;
        return false;
    }
    // Counted before formatting, so a line whose formatting fails still uses up its place.
    ++m_nInWindow;
    Flush(source);

    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return false;
    // A string_view need not end in a NUL, which %s relies on.
    const std::string src(source);
    ZokLog("%s: %s", src.c_str(), text);
    return true;
}

void CZokLogLimiter::Flush(std::string_view source) {
    if (!m_nHeld) return;
    const std::string src(source);
    ZokLog("%s: %u more lines not logged", src.c_str(), m_nHeld);
    m_nHeld = 0;
}
