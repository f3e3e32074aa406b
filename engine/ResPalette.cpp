/*
 * Fills a fixed-size palette from stored bytes or from colour triples and finds the entry closest
 * to a given colour. Load checks the lengths and hands over to SetColors, which replaces name,
 * count and colours together.
 */
#include "engine/ResPalette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Copies a name into the 32-byte field, always NUL-terminated.
void CopyName(char (&dst)[32], std::string_view name) {
    std::memset(dst, 0, sizeof dst);
    std::size_t n = std::min<std::size_t>(name.size(), sizeof dst - 1);
    std::size_t nul = name.find('\0');
    // The copy stops at an embedded NUL, so the zero-filled rest holds no stray characters.
    if (nul != std::string_view::npos) n = std::min(n, nul);
    std::memcpy(dst, name.data(), n);
}
}  // namespace

bool RESPALETTE::Load(std::span<const std::uint8_t> quad) {
    if (quad.size() < 34) return false;
    std::uint32_t count = quad[32] | (quad[33] << 8);
    count = std::min<std::uint32_t>(count, 256);
    // The size is tested against the cut count: a stored 300 becomes 256 and needs 34 + 768 = 802
    // bytes.
    if (quad.size() < 34 + std::size_t(count) * 3) return false;
    SetColors(quad.data() + 34, count, std::string_view(reinterpret_cast<const char*>(quad.data()), 32));
    return true;
}

void RESPALETTE::SetColors(const std::uint8_t* triples, std::uint32_t count, std::string_view name) {
    CopyName(szName, name);
    nCount = std::min<std::uint32_t>(count, 256);
    std::memset(colors, 0, sizeof colors);
    if (triples && nCount) std::memcpy(colors, triples, std::size_t(nCount) * 3);
}

int RESPALETTE::FindNearest(int r, int g, int b) const {
    std::int32_t best = 1000000;
    int answer = 0;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        std::int32_t dr = r - colors[i * 3], dg = g - colors[i * 3 + 1], db = b - colors[i * 3 + 2];
        // The largest sum, 3 * 255^3 = 49744125, fits 32 bits. A difference of 100 in one channel
        // already reaches the limit; if no entry is nearer, index 0 is returned.
        std::int32_t d = std::abs(dr * dr * dr) + std::abs(dg * dg * dg) + std::abs(db * db * db);
        if (d == 0) return int(i);
        if (d < best) {
            best = d;
            answer = int(i);
        }
    }
    return answer;
}

int RESPALETTE::FindNearestColor(std::uint32_t c) const {
    return FindNearest(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::string_view RESPALETTE::Name() const { return std::string_view(szName, strnlen(szName, sizeof szName)); }
