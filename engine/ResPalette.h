// A global palette: a named table of up to 256 R, G, B colours, loaded from
// a ".quad" file into the resource manager's palette table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/ResPicture.h"

struct RESPALETTE {
    char szName[32] = {};
    std::uint8_t colors[kPaletteBytes] = {};
    std::uint32_t nCount = 0;

    // A stored ".quad": 32-byte name, u16 count (cut to 256), triples.
    // False when the bytes are shorter than the name, the count or the
    // colours the count declares.
    [[nodiscard]] bool Load(std::span<const std::uint8_t> quad);
    void SetColors(const std::uint8_t* triples, std::uint32_t count, std::string_view name);
    // Index of the nearest colour by summed absolute cubed differences;
    // ties keep the lower index, and colours 1000000 or further never win.
    int FindNearest(int r, int g, int b) const;
    int FindNearestColor(std::uint32_t colorref) const;
    const std::uint8_t* GetEntries() const { return colors; }
    std::string_view Name() const;
};
