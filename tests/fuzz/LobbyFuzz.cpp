// libFuzzer target for what the lobby sends: channel packets, WM_COPYDATA
// payloads deciphered with the lobby key, and the records they carry (the
// player, site, table and status records, the table and round records of
// the game information).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/core/GameInfo.h"
#include "client/core/LobbyRecords.h"
#include "net/ZokCodecFlags.h"
#include "net/ZokCrypt.h"
#include "platform/LobbyChannel.h"
#include "tests/client/core/FakeSeatHost.h"
#include "tests/fuzz/FuzzKey.h"

namespace {

void Records(std::span<const std::uint8_t> b) {
    PLAYERINFO player;
    player.Assign(b);
    (void)player.UserId();
    (void)player.GetText(20, 32);
    PLAYERENTRY entry;
    entry.Assign(b);
    (void)entry.Chair();
    HALLTABLEINFO table;
    table.Assign(b);
    HALLSITEINFO site;
    site.Assign(b);
    static FakeSeatHost host;
    CGameInfo info(host);
    info.CopyTableRecord(b);
    info.CopyRoundRecord(b);
    (void)info.GetWinnerChair();
    (void)info.IsHandRunning();
    (void)info.GetConcealedKongFace();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> in(data, size);
    platform::LobbyPacket packet;
    if (platform::DecodeLobbyPacket(in, packet)) {
        CZokCrypt crypt;
        std::size_t length = 0;
        const std::uint32_t flags = ZOK_CIPHER_AES | ZOK_FLAG_DECODE;
        if (crypt.Transform(kFuzzKey, 128, packet.payload.data(), packet.payload.size(), nullptr, length, flags)) {
            std::vector<std::uint8_t> plain(length);
            if (crypt.Transform(kFuzzKey, 128, packet.payload.data(), packet.payload.size(), plain.data(), length,
                                flags))
                Records(plain);
        }
        Records(packet.payload);
    }
    Records(in);
    return 0;
}
