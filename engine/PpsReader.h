// The engine's own picture format ".pps": a 32-byte header, a palette part,
// frames of one or two planes coded by run-length codes or zlib, and an
// optional trailer. Every length, count and run is checked against the
// bytes received and the sizes the header declares, and nothing is read or
// written outside a buffer. A file whose sizes disagree fails to load; a
// plane whose data is damaged keeps what decoded and the picture loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/ResPicture.h"

struct PPSHEADER {
    std::uint8_t coding = 0;
    std::uint32_t flags = 0;
    std::uint16_t frames = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t key = 0;
    std::uint32_t decodedSize = 0;
    std::uint16_t paletteCount = 0;
};
inline constexpr std::size_t kPpsHeaderSize = 32;

// Frame flags.
inline constexpr std::uint16_t PPSF_INDEX = 0x01;
inline constexpr std::uint16_t PPSF_ALPHAPLANE = 0x04;
inline constexpr std::uint16_t PPSF_ZLIB = 0x20;

struct PPSFRAMEHEADER {
    std::uint16_t flags = 0;
    std::uint32_t delay = 0;
    std::uint32_t plane1 = 0;
    std::uint32_t plane2 = 0;
    std::uint32_t decodedSize = 0;
};
inline constexpr std::size_t kPpsFrameHeaderSize = 20;

// The byte code (unit 1 byte) and the 3-byte code (unit B, G, R): each
// control byte c gives n = c >> 2 and op = c & 3 (0 repeat n, 1 n literals,
// 2 repeat next*64+n, 3 next*64+n literals). Decodes all of `in` into the
// start of `out`; false when a step runs past the input or the output,
// which ends the decoding there. `written` receives the bytes produced.
[[nodiscard]] bool UnpackRle8(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t& written);
[[nodiscard]] bool UnpackRle24(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t& written);

// Plane 1 of coding 6: zlib with frame flag 0x20, else the byte code with
// frame flag 1, else the 3-byte code. Data that does not decode whole
// leaves the rest of `out` as it was (and a log line).
void UnpackPpsData(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint16_t frameFlags);

// Mode 8: index and alpha into 2 bytes per pixel; mode 0x20: a B, G, R unit
// and alpha into 4 bytes per pixel.
void MergeAlphaPlane(const std::uint8_t* colour, const std::uint8_t* alpha, std::uint8_t* out, std::size_t pixels,
                     int mode);

// Decodes one frame whose planes follow its header into `out` (the frame's
// decoded size). False only when the planes of coding 1, stored as they
// are, are shorter than the frame.
[[nodiscard]] bool DecodePpsFrame(std::span<const std::uint8_t> plane1, std::span<const std::uint8_t> plane2,
                                  std::span<std::uint8_t> out, const PPSHEADER& header, const PPSFRAMEHEADER& frame,
                                  int coding);

enum class PpsResult { Ok, BadMagic, Corrupt };

// Reads a whole ".pps" file into `pic` (which must be empty). With header
// flag 2 the picture's palette is left null and `paletteName` receives the
// global palette's name. On failure `pic` is left empty.
PpsResult ReadPpsPicture(std::span<const std::uint8_t> bytes, RESPICTURE& pic, std::string& paletteName);
