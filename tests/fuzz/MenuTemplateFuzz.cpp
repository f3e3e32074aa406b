// libFuzzer target for menu templates: the input is the template. A parsed
// menu is never deeper than the limit and holds no more items than the
// bytes could describe.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "client/core/MenuTemplate.h"

namespace {

// The items of these levels and the levels below, and the deepest level
// that holds an item.
std::size_t Count(const std::vector<MENUTEMPLATEITEM>& items, std::size_t depth, std::size_t& deepest) {
    if (!items.empty() && depth > deepest) deepest = depth;
    std::size_t n = items.size();
    for (const MENUTEMPLATEITEM& item : items) n += Count(item.children, depth + 1, deepest);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto menu = ParseMenuTemplate(std::span<const std::uint8_t>(data, size));
    if (!menu) return 0;
    std::size_t deepest = 0;
    // Every item takes at least a flag word and a terminating word.
    if (Count(*menu, 1, deepest) * 4 > size) __builtin_trap();
    if (deepest > kMaxMenuDepth) __builtin_trap();
    return 0;
}
