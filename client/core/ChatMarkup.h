// The chat markup: the one text format every chat writer produces. A line
// is GBK bytes cut before every '<' into segments; a segment that starts
// with '<' and holds a '>' has a tag (from '<' to the first '>') and the
// text behind it; any other segment is plain text, its '<' included. There
// is no escape, and nothing carries from one segment to the next.
//
// Keys of a tag ("s=", "c=", "f=", "l=", "e=", "z=") are looked for once,
// at their first occurrence in the tag, and count only when the byte in
// front is '<', ',' or ' '. Missing keys take the defaults: face "宋体",
// 180 twips, black, no effects, no link. Numbers read as C's atoi does,
// so a value that is no number reads 0.
//
// This file holds no widget code; the chat display renders what it parses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The format of one segment.
struct MARKUPFORMAT {
    static constexpr int kDefaultHeight = 180;  // twips
    static constexpr std::size_t kFaceBytes = 31;
    static constexpr std::size_t kLinkBytes = 255;

    // True for a segment without a tag: drawn in the display's chat font.
    bool bChatFont = true;
    bool bBold = false;
    bool bItalic = false;
    bool bUnderline = false;
    bool bLink = false;            // "e=" held 'l' while the display's links are enabled
    int nHeight = kDefaultHeight;  // twips
    std::uint32_t crColor = 0;     // 0x00BBGGRR
    std::string szFaceName;        // GBK, at most 31 bytes on a character boundary
    std::string szLinkTarget;      // GBK, at most 255 bytes on a character boundary
    int bSigned = 0;               // "e=" held 'p'
};

struct MarkupSegment {
    MARKUPFORMAT format;
    std::string text;  // GBK; may be empty (a tag with nothing behind it)
    int nFace = -1;    // the "z=" picture number, -1 when the tag has none
};

struct MarkupOptions {
    int sizeCap = 2000;  // heights above it are cut to it
    bool linksEnabled = true;
};

// Cuts a line into its segments in order; empty plain segments and tags with
// neither text nor picture are left out.
std::vector<MarkupSegment> ParseMarkupLine(std::string_view line, const MarkupOptions& options);

// The format of one tag ("<...>", both brackets included); `face` receives
// the "z=" number or -1.
MARKUPFORMAT ParseMarkupTag(std::string_view tag, const MarkupOptions& options, int& face);

// A player's name (or other text from outside) inside chat markup: its angle
// brackets become full-width ones, so that it cannot open or close a tag.
// Neither byte can be the second byte of a GBK character.
std::string NeutraliseMarkup(std::string_view text);
