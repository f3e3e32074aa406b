// The whitelist of the HTML panes: the domains a pane may show. The platform
// writes it as a file of 64-byte records, each one domain name enciphered
// with AES-128 (ECB) under the whitelist key; deciphered, a record holds the
// name as a zero-terminated text. A trailing partial record is ignored.
//
// A host is allowed when the list holds it whole, or without its first label,
// or (for three labels or more) its last two labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyFile.h"

inline constexpr std::size_t kAllowedRecordSize = 64;

// Deciphers every whole record of `bytes`, lower-cases its name and appends
// it to `list`; answers the number of strings in the list.
int DecodeAllowedList(std::span<const std::uint8_t> bytes, const platform::Key128& key, std::vector<std::string>& list);

// The same from a file; a file that cannot be opened answers 0 and leaves
// the list as it was.
int ReadAllowedListFile(const std::filesystem::path& file, const platform::Key128& key, std::vector<std::string>& list);

// The three host rules; `host` is lower-cased, the list entries are.
bool IsHostListed(std::string_view host, const std::vector<std::string>& list);

// Makes one record of a name (for tests and tools): the name, zero-filled to
// 64 bytes, enciphered.
std::vector<std::uint8_t> EncodeAllowedRecord(std::string_view name, const platform::Key128& key);
