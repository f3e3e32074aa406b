// The lobby's and the server's records, held as the bytes they travel in and
// read and written field by field (little-endian ints, zero-terminated GBK
// texts in fixed fields). Every read is bounded by the record; texts are read
// up to their field's end even without a terminating zero.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/ByteFields.h"

template <std::size_t N>
class ByteRecord {
public:
    static constexpr std::size_t kSize = N;

    int GetInt(std::size_t off) const { return platform::ReadI32(m_b, off); }
    void SetInt(std::size_t off, int v) { (void)platform::WriteI32(m_b, off, v); }
    // The text of a field of `size` bytes, up to its first zero.
    std::string GetText(std::size_t off, std::size_t size) const { return platform::ReadText(m_b, off, size); }
    // Writes the text cut on a character boundary to size − 1 bytes, the rest zero.
    void SetText(std::size_t off, std::size_t size, std::string_view text) {
        if (off >= N) return;
        (void)platform::WriteText(m_b, off, std::min(size, N - off), text);
    }
    // Copies min(N, bytes) bytes from the front; the rest stays as it was.
    void Assign(std::span<const std::uint8_t> bytes) {
        std::copy_n(bytes.begin(), std::min(N, bytes.size()), m_b.begin());
    }
    void Clear() { m_b.fill(0); }
    std::span<const std::uint8_t> Bytes() const { return m_b; }
    std::span<std::uint8_t> Bytes() { return m_b; }

private:
    std::array<std::uint8_t, N> m_b{};
};

// The lobby's player record.
struct PLAYERINFO : ByteRecord<320> {
    int UserId() const { return GetInt(0); }
    std::string Name() const { return GetText(20, 32); }
    std::string Tag() const { return GetText(52, 16); }
    int VoiceSet() const { return GetInt(68); }
    int AvatarId() const { return GetInt(72); }
    int Silver() const { return GetInt(80); }
    int LevelIndex() const { return GetInt(84); }
    std::string LevelTitle() const { return GetText(88, 16); }
    int Score() const { return GetInt(104); }
    int Minutes() const { return GetInt(108); }
    int TableNo() const { return GetInt(140); }
    int Chair() const { return GetInt(144); }
    int LookOn() const { return GetInt(148); }
    int Friend() const { return GetInt(160); }
    int Unwelcome() const { return GetInt(164); }
    int Acquaintance() const { return GetInt(168); }
    // "%s[%s]" (name, tag) when the tag is not empty, else the name.
    std::string DisplayName() const {
        std::string tag = Tag();
        return tag.empty() ? Name() : Name() + "[" + tag + "]";
    }
};

// The server's compact player record.
struct PLAYERENTRY : ByteRecord<136> {
    int UserId() const { return GetInt(0); }
    int TableNo() const { return GetInt(12); }
    int Chair() const { return GetInt(16); }
};

struct HALLSITEINFO : ByteRecord<444> {};
struct HALLTABLEINFO : ByteRecord<176> {};
struct HALLSTATUS : ByteRecord<188> {};
struct ENTERGAMEINFO : ByteRecord<108> {};

inline constexpr std::size_t kSeatCount = 8;
inline constexpr std::size_t kOnlookerCount = 64;
inline constexpr std::size_t kNameListSize = 360;
inline constexpr std::size_t kSignTextSize = 256;
inline constexpr std::size_t kSignAnswerSize = 272;  // user id, text at 8, token at 268
