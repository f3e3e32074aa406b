// What the fuzz targets share: a fixed key, so seeds made with it decode
// and the fuzzer can reach past the cipher.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kFuzzKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                              0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
