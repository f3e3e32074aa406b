/*
 * Parses chat lines into formatted segments and makes outside text fit to stand inside such lines.
 * ParseMarkupLine cuts the line and hands each bracketed tag to ParseMarkupTag, which looks up
 * every key on its own through FindKey, so the order of keys does not matter. Malformed input
 * raises no error: it falls back to defaults or stays plain text.
 */
#include "client/core/ChatMarkup.h"

#include <climits>

#include "platform/Gbk.h"

namespace {

// The value behind the key's first occurrence in the tag, up to the tag's
// end; false when the key is missing or does not stand after '<', ',' or ' '.
bool FindKey(std::string_view tag, std::string_view key, std::string_view& value) {
    // There is no second search: in "<xs=1,s=200>" the first "s=" follows 'x', so the key counts
    // as missing although a proper one comes later.
    std::size_t at = tag.find(key);
    if (at == std::string_view::npos || at == 0) return false;
    char before = tag[at - 1];
    if (before != '<' && before != ',' && before != ' ') return false;
    // The value runs on over any following keys. Number readers stop at the first non-digit; text
    // values need UpToComma.
    value = tag.substr(at + key.size());
    if (!value.empty() && value.back() == '>') value.remove_suffix(1);
    return true;
}

// Up to the next ',' of the value.
std::string_view UpToComma(std::string_view value) { return value.substr(0, value.find(',')); }

// As atoi: leading blanks, a sign, then digits; 0 without digits. Values
// beyond an int are held at its ends.
int ReadNumber(std::string_view v) {
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        // Holding the value after each digit keeps any length of digits from overflowing. The
        // limit is one above INT_MAX so that "-2147483648" still reads exactly; the positive case
        // is brought down below.
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    return static_cast<int>(n);
}

}  // namespace

// Each call starts from a fresh format, so even an empty "<>" ends the effects of the tag before
// it.
MARKUPFORMAT ParseMarkupTag(std::string_view tag, const MarkupOptions& options, int& face) {
    MARKUPFORMAT f;
    f.bChatFont = false;
    f.szFaceName = "宋体";
    std::string_view v;
    if (FindKey(tag, "s=", v)) f.nHeight = ReadNumber(v);
    // Applies to the default height too: a cap of 150 turns 180 into 150. There is no lower bound.
    if (f.nHeight > options.sizeCap) f.nHeight = options.sizeCap;
    if (FindKey(tag, "c=", v)) f.crColor = static_cast<std::uint32_t>(ReadNumber(v));
    if (FindKey(tag, "f=", v)) f.szFaceName = platform::GbkCut(UpToComma(v), MARKUPFORMAT::kFaceBytes);
    if (FindKey(tag, "l=", v)) f.szLinkTarget = platform::GbkCut(UpToComma(v), MARKUPFORMAT::kLinkBytes);
    if (FindKey(tag, "e=", v)) {
        // The letters may come in any order, and unknown ones are passed over.
        for (char c : UpToComma(v)) {
            switch (c) {
                case 'u': f.bUnderline = true; break;
                case 'b': f.bBold = true; break;
                case 'i': f.bItalic = true; break;
                case 'l': f.bLink = options.linksEnabled; break;
                case 'p': f.bSigned = 1; break;
                default: break;
            }
        }
    }
    // Only three characters are read: "z=1234" gives 123, and "z=5,s=200" reads "5,s" and gives 5.
    // A "z=" without digits gives picture 0, not -1.
    face = FindKey(tag, "z=", v) ? ReadNumber(v.substr(0, 3)) : -1;
    return f;
}

std::vector<MarkupSegment> ParseMarkupLine(std::string_view line, const MarkupOptions& options) {
    std::vector<MarkupSegment> out;
    std::size_t start = 0;
    while (start < line.size()) {
        // Searching from start + 1 steps over the '<' that opens this segment; from start it would
        // be found again and the loop would not advance. It also means a segment is never empty.
        // "ab<c=255>cd<>" gives "ab", then "cd" with colour 255, and the final "<>" is left out.
        std::size_t next = line.find('<', start + 1);
        if (next == std::string_view::npos) next = line.size();
        std::string_view seg = line.substr(start, next - start);
        start = next;
        MarkupSegment s;
        std::size_t close = seg.find('>');
        if (seg.front() == '<' && close != std::string_view::npos) {
            s.format = ParseMarkupTag(seg.substr(0, close + 1), options, s.nFace);
            s.text = seg.substr(close + 1);
        } else {
            s.text = seg;
        }
        if (s.text.empty() && s.nFace < 0) continue;
        out.push_back(std::move(s));
    }
    return out;
}

// Meant for the inserted piece before it joins a line; run over a finished line it would disable
// that line's own tags as well.
std::string NeutraliseMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') {
            out += "＜";
        } else if (c == '>') {
            out += "＞";
        } else {
            out += c;
        }
    }
    return out;
}
