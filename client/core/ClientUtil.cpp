/*
 * Edits and converts short texts, with a few pieces of integer arithmetic beside them. The
 * functions are independent of each other and work only on their arguments and constants. Some
 * change the caller's buffer or string in place, while others return a new value. Out-of-range or
 * missing input mostly gets a defined result instead of an error.
 */
#include "client/core/ClientUtil.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <limits>

#include "platform/Gbk.h"

namespace {

// The text after the first blank, trimmed; false when there is no blank.
bool AfterBlank(std::string_view& text) {
    // Without a blank the text stays untouched, which is how ParseRGB comes to repeat its last
    // number.
    std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return false;
    text = platform::TrimBlanks(text.substr(blank + 1));
    return true;
}

// The prefix must be given in lower case, as only the text's letters A to Z are folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

char* TrimSpaces(char* text) {
    if (!text) return text;
    std::size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
    std::size_t lead = 0;
    while (text[lead] == ' ') ++lead;
    // The regions overlap, hence memmove, and the extra byte carries the NUL. For "  ab " the
    // trailing pass leaves length 4, then 3 bytes move down by 2.
    if (lead > 0) std::memmove(text, text + lead, len - lead + 1);
    return text;
}

void TrimSpaces(std::string& text) {
    std::size_t end = text.find_last_not_of(' ');
    if (end == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(end + 1);
    // At least one non-blank is left here, so the search finds a position.
    text.erase(0, text.find_first_not_of(' '));
}

// "a|b|c" with two entries gives "a" and "b", answers 2 and leaves "c" in *rest. An empty text is
// one empty field, and "a|" has an empty second one. The fields point into the text, so they last
// only as long as its buffer.
int SplitBar(char* text, std::span<char*> parts, char** rest) {
    if (!text) return 0;
    char* next = nullptr;
    int count = 0;
    char* p = text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i] = p;
        ++count;
        char* bar = std::strchr(p, '|');
        if (!bar) {
            // Clears the position kept from the previous separator, since this field reached the
            // end of the text.
            next = nullptr;
            break;
        }
        *bar = '\0';
        p = bar + 1;
        next = p;
    }
    if (rest) *rest = next;
    return count;
}

ColorRef ParseRGB(std::string_view text, ColorRef def) {
    if (text.empty()) return def;
    int red = platform::CrtAtoi(text);
    AfterBlank(text);
    int green = platform::CrtAtoi(text);
    AfterBlank(text);
    int blue = platform::CrtAtoi(text);
    // The casts keep the low 8 bits, so "300 20" gives 44, 20, 20.
    return MakeRgb(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue));
}

std::string IntToString(int value) { return std::to_string(value); }

std::string GetWealthTitle(int silver) {
    // From 100 × 2^0 ("临时工") up to 100 × 2^18 ("世界首富").
    static constexpr std::array<const char*, 19> kTitles = {
        "临时工", "合同工", "正式工",   "副主管", "主管", "副经理", "经理",     "副总经理",   "总经理",  "副总裁",
        "总裁",   "董事",   "副董事长", "董事长", "富豪", "大富豪", "超级富豪", "超级大富豪", "世界首富"};
    if (silver < 0) return "负债";
    // Searching from the top makes the first threshold reached the highest one: 250 misses 400 and
    // stops at 200, "合同工". Amounts from 0 to 99 match none. The largest threshold, 100 << 18,
    // still fits an int.
    for (int k = static_cast<int>(kTitles.size()) - 1; k >= 0; --k) {
        if (silver >= (100 << k)) return kTitles[static_cast<std::size_t>(k)];
    }
    return "待业";
}

int AddClamped(int a, int b) {
    // Added in 64 bits because the int sum could overflow before it is clamped.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void EnsureUrlScheme(std::string& address) {
    if (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://")) return;
    address.insert(0, "http://");
}
