// Cutting an encoded message into length-prefixed pieces, joining them
// again, and decoding one reassembled message into its records.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "net/ZokBuffer.h"
#include "net/ZokMessage.h"

// Empties destination and moves source into it as [u32 length][piece]
// runs, each piece at most maxPiece (1..4000) bytes, none empty. Returns
// the number of pieces (0 for an empty source or a bad maximum); the
// source is consumed.
int ZokSplitPieces(CZokBuffer& source, CZokBuffer& destination, int maxPiece);

// Empties destination and appends the bytes of every piece of source.
// Returns the number of pieces joined, 0 on failure: a piece longer than
// maxPiece ("packet length error! len = %ld"), a negative length or one
// past the bytes that remain ("packet decompose error! len = %ld"), or a
// total above ZOK_MAX_MESSAGE.
int ZokJoinPieces(std::span<const std::uint8_t> source, CZokBuffer& destination, int maxPiece);

// The serialised form of a message: header, body length, body.
void ZokSerializeMessage(const ZOKMSG& message, CZokBuffer& out);

// One reassembled message: a ZOKCONNINFO (16 bytes) and the pieces. On
// success returns 1 with both records made; on failure 0 and both null.
int ZokDecodeMessage(std::span<const std::uint8_t> data, std::unique_ptr<ZOKCONNINFO>& info,
                     std::unique_ptr<ZOKMSG>& message, const std::uint8_t* key, int keyBits, std::uint32_t cipherFlags,
                     std::uint32_t compressFlags, int maxPiece);

// The encoded form of a message with the given codec settings, as pieces;
// 0 when encoding fails (for example a cipher without a usable key).
int ZokEncodeMessage(const ZOKMSG& message, CZokBuffer& pieces, const std::uint8_t* key, int keyBits,
                     std::uint32_t cipherFlags, std::uint32_t compressFlags, int maxPiece);
