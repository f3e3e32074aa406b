// A standard menu template, read without any window: a header of two words
// (version 0 and the size of what follows it), then per item a flag word,
// the command word unless the item opens a popup, and the UTF-16 text with
// its terminating 0. A popup's items follow it; the item with MF_END ends
// its level, and a popup with MF_END closes its parent level once its own
// has ended. Texts come out as GBK.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct MENUTEMPLATEITEM {
    unsigned nFlags = 0;                     // without MF_END
    unsigned nCommand = 0;                   // 0 for a popup and for a separator
    std::string strText;                     // GBK
    std::vector<MENUTEMPLATEITEM> children;  // a popup's items
};

// Popups nest at most this deep.
inline constexpr std::size_t kMaxMenuDepth = 16;

// The top level's items; nullopt when the bytes end inside an item or a
// level, a popup nests too deep, or there are no items at all.
std::optional<std::vector<MENUTEMPLATEITEM>> ParseMenuTemplate(std::span<const std::uint8_t> bytes);
