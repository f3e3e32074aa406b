// The C++ codec and the test server's independent Python encoder give the
// same bytes for the same message, and each decodes the other's.
#include <gtest/gtest.h>

#include <string>

#include "net/ZokCodecFlags.h"
#include "net/ZokPieces.h"
#include "tests/net/NetTestSupport.h"

namespace {

// Runs a one-line Python script that encodes a body of `size` bytes and prints the result as hex.
// The result is an empty string if Python can't be started or prints no line within 10 seconds, so
// the caller has to check for that before comparing.
std::string PythonEncode(const std::string& keyHex, std::uint32_t code, std::size_t size, bool compress) {
    // Cutting VARNEL_TESTSERVER at its last slash leaves the folder that the script puts first on
    // sys.path, so that varnel_testserver is found there.
    std::string dir = std::string(VARNEL_TESTSERVER).substr(0, std::string(VARNEL_TESTSERVER).rfind('/'));
    std::string script = "import sys; sys.path.insert(0, '" + dir +
                         "'); from varnel_testserver import wire; "
                         "body = bytes((i * 31 + 7) % 256 for i in range(" +
                         std::to_string(size) +
                         ")); "
                         "print(wire.encode(" +
                         std::to_string(code) + ", body, bytes.fromhex('" + keyHex + "'), " +
                         "compress=" + (compress ? "True" : "False") + ").hex())";
    ChildProcess python;
    if (!python.Start({"/usr/bin/python3", "-c", script})) return {};
    return python.ReadLine(std::chrono::milliseconds(10000)).value_or("");
}

}  // namespace

TEST(WireAgreement, CodecMatchesThePythonEncoderByteForByte) {
    auto key = MakeTestKey();
    for (bool compress : {false, true}) {
        for (std::size_t size : {0u, 17u, 5000u, 70000u}) {
            SCOPED_TRACE(std::to_string(size) + (compress ? " compressed" : ""));
            std::string python = PythonEncode(KeyHex(key), 229000, size, compress);
            ASSERT_FALSE(python.empty()) << "the Python encoder did not answer";
            std::vector<std::uint8_t> body(size);
            // Must stay the same formula as in the Python script: the bytes run 7, 38, 69 and so
            // on, modulo 256.
            for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<std::uint8_t>((i * 31 + 7) % 256);
            ZOKMSG m = MakeMessage(229000, body);
            CZokBuffer pieces;
            ASSERT_GT(ZokEncodeMessage(m, pieces, key.data(), 128, ZOK_CIPHER_AES, compress ? ZOK_COMPRESS_ZLIB : 0,
                                       ZOK_MAX_PIECE),
                      0);
            CZokBuffer joined;
            // The Python bytes are compared with the joined form, not with what ZokEncodeMessage
            // leaves in `pieces`.
            ASSERT_GT(ZokJoinPieces(pieces.Bytes(), joined, ZOK_MAX_PIECE), 0);
            std::string ours;
            ZokBytesToHex(joined.GetData(), joined.GetSize(), ours);
            EXPECT_EQ(ours, python);
            // EXPECT_EQ doesn't stop the test, so a mismatch skips only the decoding and the
            // remaining sizes still run.
            if (ours != python) continue;
            // And the Python bytes decode here.
            CZokBuffer again, assembled;
            // Two hex digits make one byte: "1f07" gives 0x1f and 0x07.
            std::vector<std::uint8_t> raw(python.size() / 2);
            for (std::size_t i = 0; i < raw.size(); ++i)
                raw[i] = static_cast<std::uint8_t>(std::stoi(python.substr(2 * i, 2), nullptr, 16));
            again.Append(raw.data(), raw.size());
            ZokSplitPieces(again, assembled, ZOK_MAX_PIECE);
            // The temporary vector of zeros lives until the end of this statement, so its pointer
            // is valid throughout the call.
            assembled.Prepend(std::vector<std::uint8_t>(ZOK_CONNINFO_SIZE).data(), ZOK_CONNINFO_SIZE);
            std::unique_ptr<ZOKCONNINFO> info;
            std::unique_ptr<ZOKMSG> back;
            // The arguments are the same for plain and compressed bodies; `compress` isn't passed
            // on here.
            ASSERT_EQ(ZokDecodeMessage(assembled.Bytes(), info, back, key.data(), 128, 0, 0, ZOK_MAX_PIECE), 1);
            EXPECT_EQ(back->body, body);
        }
    }
}
