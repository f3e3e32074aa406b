// The three 32-bit string hashes that key every resource, and the resource
// kind ids derived from them. The byte rules matter: BKDRHash reads bytes as
// unsigned, JSHash and RSHash as signed chars, so GBK bytes (0x80 and above)
// enter the last two as negative values. Stored resource keys depend on it.
#pragma once

#include <cstdint>
#include <string_view>

// Each hash stops at the first NUL, as over a C string.
constexpr std::uint32_t BKDRHash(std::string_view text) {
    std::uint32_t h = 0;
    for (char ch : text) {
        if (ch == '\0') break;
        h = h * 31u + static_cast<unsigned char>(ch);
    }
    return h;
}

constexpr std::uint32_t JSHash(std::string_view text) {
    std::uint32_t h = 1315423911u;
    for (char ch : text) {
        if (ch == '\0') break;
        auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
        h ^= (h << 5) + (h >> 2) + c;
    }
    return h & 0x7FFFFFFFu;
}

constexpr std::uint32_t RSHash(std::string_view text) {
    std::uint32_t h = 0, a = 63689u;
    constexpr std::uint32_t b = 378551u;
    for (char ch : text) {
        if (ch == '\0') break;
        auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
        h = h * a + c;
        a *= b;
    }
    return h & 0x7FFFFFFFu;
}

// Resource kinds: the RSHash of each kind's extension. RES_PPS is also the id
// of the file extension ".pps".
inline constexpr std::uint32_t RES_IMGE = RSHash(".imge");
inline constexpr std::uint32_t RES_SCRIPT = RSHash(".script");
inline constexpr std::uint32_t RES_SOUND = RSHash(".sound");
inline constexpr std::uint32_t RES_QUAD = RSHash(".quad");
inline constexpr std::uint32_t RES_UNKOWN = RSHash(".unkown");
inline constexpr std::uint32_t RES_PPS = RSHash(".pps");
