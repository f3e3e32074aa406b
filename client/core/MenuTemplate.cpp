/*
 * Reads a binary menu template into a tree of items with GBK texts. A single forward pass takes
 * words from the bytes and keeps a stack of open levels, whose top entry receives the next item. A
 * popup pushes a level and an end flag pops one or more; parsing stops when the stack is empty,
 * and bytes after that are ignored. Texts go from UTF-16 through UTF-8 to GBK. Input that ends too
 * early gives nullopt, not a partial tree.
 */
#include "client/core/MenuTemplate.h"

#include "platform/Gbk.h"

namespace {

constexpr unsigned kPopup = 0x10;  // MF_POPUP
constexpr unsigned kEnd = 0x80;    // MF_END

// Each range adds one continuation byte that carries 6 bits: U+20AC falls in the third and becomes
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-16 to UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            // Each half of the pair supplies 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The extra ++i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

std::optional<std::vector<MENUTEMPLATEITEM>> ParseMenuTemplate(std::span<const std::uint8_t> bytes) {
    std::size_t pos = 0;
    // Reads one little-endian word and advances pos; at the end of the bytes it returns false and
    // leaves pos alone.
    auto word = [&](unsigned& w) {
        if (pos + 2 > bytes.size()) return false;
        w = bytes[pos] | (bytes[pos + 1] << 8);
        pos += 2;
        return true;
    };
    unsigned version = 0, headerSize = 0;
    // Both words have been read when the size is compared, so pos is 4 and bytes.size() - pos
    // cannot wrap.
    if (!word(version) || !word(headerSize) || version != 0 || headerSize > bytes.size() - pos) return std::nullopt;
    pos += headerSize;

    // The open levels: the items each one fills, and whether it closes with
    // the popup level above it. A level's vector only grows while it is the
    // innermost, so the pointers into its parents stay valid.
    struct Level {
        std::vector<MENUTEMPLATEITEM>* items;
        bool closePending = false;
    };
    std::vector<MENUTEMPLATEITEM> top;
    std::vector<Level> levels{{&top}};
    while (!levels.empty() && pos < bytes.size()) {
        unsigned flags = 0, id = 0;
        // A popup has no command word; reading one would take the first character of its text.
        if (!word(flags) || (!(flags & kPopup) && !word(id))) return std::nullopt;
        std::u16string wide;
        for (unsigned c = 0;;) {
            if (!word(c)) return std::nullopt;
            if (c == 0) break;
            wide.push_back(static_cast<char16_t>(c));
        }
        MENUTEMPLATEITEM item;
        item.nFlags = flags & ~kEnd;
        item.nCommand = (flags & kPopup) ? 0 : id;
        item.strText = platform::Utf8ToGbk(Utf16ToUtf8(wide));
        const std::size_t at = levels.size() - 1;
        levels[at].items->push_back(std::move(item));
        if (flags & kPopup) {
            // The top level counts too, so with a limit of 16 at most 15 popups can be open inside
            // one another.
            if (levels.size() >= kMaxMenuDepth) return std::nullopt;
            // The parent level cannot be popped yet, because the popup's own items come next. The
            // mark is acted on when the popup's level ends.
            if (flags & kEnd) levels[at].closePending = true;
            levels.push_back({&levels[at].items->back().children});
            continue;
        }
        if (flags & kEnd) {
            // One end flag can close several levels. If the last top-level popup carries MF_END
            // and its last child does too, the child pops the popup's level, then the marked top
            // level goes as well and the loop ends.
            levels.pop_back();
            while (!levels.empty() && levels.back().closePending) levels.pop_back();
        }
    }
    if (!levels.empty() || top.empty()) return std::nullopt;
    return top;
}
