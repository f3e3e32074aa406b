/*
 * Turns enciphered 64-byte records into lower-case names and tests hosts against them. The memory
 * and file readers differ only in where the bytes come from: both pass each whole record to
 * AppendRecord, which appends to the caller's vector. The host test compares strings exactly, so
 * it depends on both sides being lower-case. EncodeAllowedRecord makes a record the readers can
 * take back.
 */
#include "client/core/AllowedList.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "net/ZokCodecFlags.h"
#include "net/ZokCrypt.h"
#include "platform/Gbk.h"

namespace {

// The cipher always writes one block more than it reads (its padding); the
// name lies in the first 64 bytes.
constexpr std::size_t kTransformSize = kAllowedRecordSize + 16;

// A record the cipher refuses is skipped without a sign, so the list can grow by fewer names than
// there were records.
void AppendRecord(const std::uint8_t* record, const platform::Key128& key, std::vector<std::string>& list) {
    std::array<std::uint8_t, kTransformSize> plain{};
    std::size_t length = 0;
    CZokCrypt crypt;
    if (!crypt.Transform(key.data(), 128, std::span(record, kAllowedRecordSize), plain, length,
                         ZOK_CIPHER_AES | ZOK_FLAG_DECODE)) {
        return;
    }
    // The length search stops at 64 bytes, so a name that fills its record without a zero is still
    // read within bounds.
    const char* text = reinterpret_cast<const char*>(plain.data());
    list.push_back(platform::GbkLowered(std::string_view(text, ::strnlen(text, kAllowedRecordSize))));
}

bool Listed(std::string_view name, const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

int DecodeAllowedList(std::span<const std::uint8_t> bytes, const platform::Key128& key,
                      std::vector<std::string>& list) {
    // The subtraction cannot wrap, since `at` advances by 64 only while at least 64 bytes remain.
    // With 130 bytes the records at 0 and 64 are read and the last 2 bytes are left.
    for (std::size_t at = 0; bytes.size() - at >= kAllowedRecordSize; at += kAllowedRecordSize) {
        AppendRecord(bytes.data() + at, key, list);
    }
    // Counts the whole list, names already there before the call included.
    return static_cast<int>(list.size());
}

int ReadAllowedListFile(const std::filesystem::path& file, const platform::Key128& key,
                        std::vector<std::string>& list) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    std::array<std::uint8_t, kAllowedRecordSize> record{};
    // A short read at the end of the file fails the condition, so a partial record never reaches
    // the cipher.
    while (in.read(reinterpret_cast<char*>(record.data()), record.size())) {
        AppendRecord(record.data(), key, list);
    }
    return static_cast<int>(list.size());
}

// For "a.b.c.d" the tries are "a.b.c.d", "b.c.d" and "c.d", but never "d"; for "a.b" they are
// "a.b" and "b".
bool IsHostListed(std::string_view host, const std::vector<std::string>& list) {
    if (host.empty() || list.empty()) return false;
    if (Listed(host, list)) return true;
    std::size_t firstDot = host.find('.');
    if (firstDot == std::string_view::npos) return false;
    if (Listed(host.substr(firstDot + 1), list)) return true;
    std::size_t lastDot = host.rfind('.');
    if (lastDot == firstDot) return false;  // two labels: compared whole already
    // Here the last dot lies behind the first, so `lastDot - 1` cannot wrap and the search finds
    // at least the first dot.
    std::size_t secondLast = host.rfind('.', lastDot - 1);
    return Listed(host.substr(secondLast + 1), list);
}

std::vector<std::uint8_t> EncodeAllowedRecord(std::string_view name, const platform::Key128& key) {
    std::array<std::uint8_t, kAllowedRecordSize> plain{};
    // At most 63 bytes are copied, which keeps a terminating zero in the record; longer names are
    // cut.
    std::memcpy(plain.data(), name.data(), std::min(name.size(), kAllowedRecordSize - 1));
    std::array<std::uint8_t, kTransformSize> out{};
    std::size_t length = 0;
    CZokCrypt crypt;
    if (!crypt.Transform(key.data(), 128, plain, out, length, ZOK_CIPHER_AES | ZOK_FLAG_ENCODE)) return {};
    // The padding block behind the first 64 bytes is dropped to keep the record size fixed.
    return std::vector<std::uint8_t>(out.begin(), out.begin() + kAllowedRecordSize);
}
