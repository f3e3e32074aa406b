// libFuzzer target for the HTML panes' whitelist file: the first 16 bytes
// are the key, the rest the file. Every whole record must decode to a name
// of at most 64 bytes (a record without its zero ends at the record's end)
// that the host rules then allow as it stands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "client/core/AllowedList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    platform::Key128 key;
    std::memcpy(key.data(), data, key.size());
    std::span<const std::uint8_t> file(data + 16, size - 16);
    std::vector<std::string> list;
    int n = DecodeAllowedList(file, key, list);
    if (n != static_cast<int>(file.size() / kAllowedRecordSize)) std::abort();
    for (const std::string& name : list) {
        if (name.size() > kAllowedRecordSize) std::abort();
        if (!name.empty() && !IsHostListed(name, list)) std::abort();
        (void)IsHostListed("www." + name, list);
    }
    return 0;
}
