// Base64 of RFC 4648 with '=' padding, as the proxy's Basic authentication
// uses it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class CBase64 {
public:
    virtual ~CBase64() = default;
    // Encodes the bytes into text. With lineBreaks a CR LF follows every 72
    // characters (also after a last line that is exactly full); a header
    // value is encoded without them. Returns 1.
    int Encode(std::span<const std::uint8_t> bytes, std::string& text, bool lineBreaks = true) const;
};
