/*
 * Converts GBK text through iconv and edits or compares it byte by byte. The three conversions
 * share one loop, Convert, and differ in the encodings, the replacement and the rule for stepping
 * over bad input. The other functions walk the bytes themselves, and those that cut, fold or
 * compare take a lead byte and its second byte as one unit, since the second may look like an
 * ASCII letter.
 */
#include "platform/Gbk.h"

#include <cerrno>
#include <climits>
#include <iconv.h>

namespace platform {
namespace {

// How many input bytes to step over at a spot the converter cannot decode.
using SkipFn = std::size_t (*)(std::string_view rest);

// For GBK input: the byte after a bad one is tried again as the start of a character.
std::size_t SkipOneByte(std::string_view) { return 1; }

// A whole UTF-8 sequence, judged by its first byte, so a character GBK lacks
// becomes exactly one replacement.
std::size_t SkipUtf8Sequence(std::string_view rest) {
    unsigned char c = static_cast<unsigned char>(rest[0]);
    std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Stops at the first byte that is not a continuation, so valid text after a broken sequence
    // survives: E4 B8 41 gives 2, and the 41 is decoded next as 'A'.
    for (std::size_t i = 1; i < n; ++i)
        if (i >= rest.size() || (static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return i;
    return n;
}

// Converts the whole input with iconv; each spot it cannot decode (or a
// sequence cut off at the end) is replaced and stepped over.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement, SkipFn skip) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    // Without a converter the result is empty, the same as for empty input.
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buf[1024];
    while (left > 0) {
        char* dst = buf;
        std::size_t room = sizeof buf;
        std::size_t rc = iconv(cd, &src, &left, &dst, &room);
        // Saved before the result is examined, because iconv may have written good characters
        // before it stopped.
        out.append(buf, static_cast<std::size_t>(dst - buf));
        // E2BIG only means that buf is full; src and left have already moved on, so the loop
        // resumes there with an empty buffer.
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        out.append(replacement);
        std::size_t n = skip(std::string_view(src, left));
        if (n > left) n = left;
        src += n;
        left -= n;
        // Puts the converter back in its initial state, since the input was moved on by hand.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) { return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", SkipOneByte); }

std::string Utf8ToGbk(std::string_view utf8) { return Convert("GBK", "UTF-8", utf8, "?", SkipUtf8Sequence); }

std::u32string GbkToUcs4(std::string_view gbk) {
    // U+FFFD in little-endian UTF-32. Its zero bytes are why the view below is given the length 4
    // explicitly.
    static constexpr char kReplacement[] = {'\xFD', '\xFF', '\0', '\0'};
    std::string utf32 = Convert("UTF-32LE", "GBK", gbk, std::string_view(kReplacement, 4), SkipOneByte);
    std::u32string out;
    out.reserve(utf32.size() / 4);
    for (std::size_t i = 0; i + 4 <= utf32.size(); i += 4) {
        auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(utf32[i + k])); };
        out.push_back(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
    }
    return out;
}

std::size_t GbkCutLength(std::string_view gbk, std::size_t maxBytes) {
    std::size_t pos = 0;
    while (pos < gbk.size()) {
        std::size_t n = GbkCharLength(gbk.substr(pos));
        // With a limit of 4, one ASCII byte and two double-byte characters end at 1, 3 and 5, so
        // the result is 3.
        if (pos + n > maxBytes) break;
        pos += n;
    }
    return pos;
}

std::string GbkCut(std::string_view gbk, std::size_t maxBytes) {
    return std::string(gbk.substr(0, GbkCutLength(gbk, maxBytes)));
}

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
    std::size_t b = text.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    // The result points into the caller's text and is valid only as long as that is. A non-blank
    // byte was found above, so the search from the end succeeds too.
    return text.substr(b, text.find_last_not_of(blanks) - b + 1);
}

int CrtAtoi(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated as a negative number so that INT_MIN fits.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 - (text[i] - '0');
        // Leaving as soon as the range is passed keeps the long long from overflowing, however
        // many digits follow.
        if (value < INT_MIN) return negative ? INT_MIN : INT_MAX;
    }
    if (negative) return static_cast<int>(value);
    // "2147483648" arrives here as INT_MIN, whose positive value does not fit in an int, so it
    // becomes INT_MAX.
    return value < -static_cast<long long>(INT_MAX) ? INT_MAX : static_cast<int>(-value);
}

void GbkToLower(std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsGbkLeadByte(text[i])) ++i;
        else if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] + 32);
    }
}

void GbkToLower(char* text) {
    if (text == nullptr) return;
    for (char* p = text; *p != '\0'; ++p) {
        if (IsGbkLeadByte(*p)) {
            // Stepping over a second byte that is the terminator would carry the loop past the end
            // of the text.
            if (p[1] == '\0') break;
            ++p;
        } else if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<char>(*p + 32);
        }
    }
}

std::string GbkLowered(std::string_view text) {
    std::string out(text);
    GbkToLower(out);
    return out;
}

bool GbkEqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsGbkLeadByte(a[i])) {
            // Both bytes must match exactly, which also keeps the two texts in step, so testing
            // the lead byte of a alone is enough.
            if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
            ++i;
            continue;
        }
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace platform
