// The machine identifier sent to the game server: the hardware addresses of
// the machine's Ethernet interfaces as hex text, or, on a machine without
// one, an identifier kept in the platform's shared settings file
// (qsfm.ini, "SYSTEM" "UniqueID"), made at random on first need.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

inline constexpr std::size_t kMacBufferSize = 128;
// Longest identifier: a 32-byte field with its terminating NUL.
inline constexpr std::size_t kMachineIdMax = 31;

// Copies the hardware addresses of the Ethernet interfaces (ARPHRD_ETHER,
// neither loopback nor wireless), in interface-index order, one after
// another into the buffer, as many whole addresses as fit. Answers how many
// were copied, or -1 when the interfaces cannot be listed. Interfaces are
// those of the calling thread's network namespace.
int GetMacAddresses(std::span<std::uint8_t, kMacBufferSize> buffer);

// The identifier from an adapter answer (the count and buffer of
// GetMacAddresses) and the settings file: with count > 0 the first 31 hex
// digits of the whole buffer; otherwise "SYSTEM" "UniqueID" of the file,
// trimmed; when that is empty, 30 random hex digits, written to the file so
// later starts send the same value. Empty only when no random bytes can be
// had.
std::string MakeMachineId(int count, std::span<const std::uint8_t, kMacBufferSize> addresses,
                          const std::filesystem::path& settingsFile);

// MakeMachineId of this machine's interfaces and the shared settings file.
std::string GetUniqueID();
