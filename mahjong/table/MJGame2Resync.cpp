// The table rebuilt from the game information after the server sent it
// again (a resync after a network fault, a watcher or a returning player).
// Every count and id comes from the server: counts are capped by the table's
// room, and a meld entry naming a chair outside the table, or a tile outside
// it or already laid, is dropped.
//
// The melds travel in the game data area as five lists (pungs, chows, kongs
// on a discard, added kongs, concealed kongs) from offset 1200, each 16
// bytes of counts by chair followed by 4 chairs × 4 entries × 7 words:
//   giver chair, claimed tile, the other tiles (three words, -1 unused),
//   two words not read.
// An added kong gives its pung's claimed tile and two hand tiles, then the
// added tile; a concealed kong the melder's own chair and its four tiles.
// The words from the giver on are those of the meld bodies from +16, so an
// entry is laid through the same layout as a meld announced in play.
//
// The flowers laid aside lie at offset 4228: 36 ids by chair, ended by the
// first id that is no flower (the new-hand record's block at 340 lands there).
#include <algorithm>
#include <array>
#include <bitset>

#include "client/core/GameInfo.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/rules/TileRules.h"
#include "platform/ByteFields.h"

namespace {

constexpr std::size_t kMeldListsAt = 1200;
constexpr std::size_t kMeldEntryWords = 7;
constexpr std::size_t kMeldEntrySize = 4 * kMeldEntryWords;
constexpr std::size_t kMeldEntriesPerChair = 4;
constexpr std::size_t kMeldListSize = 16 + kMJSeats * kMeldEntriesPerChair * kMeldEntrySize;

enum MeldList { kListPeng, kListChi, kListGang, kListAdded, kListConcealed, kMeldListCount };

constexpr std::size_t kFlowerListsAt = 4228;
constexpr std::size_t kFlowerListSize = 4 * 36;

// A meld body (the layout of the meld notifications) for one entry.
using MeldBody = std::array<std::uint8_t, 64>;

MeldBody BodyOf(int chair, const std::array<int, kMeldEntryWords>& words) {
    MeldBody body{};
    (void)platform::WriteI32(body, 12, chair);
    for (std::size_t i = 0; i < 6; ++i) (void)platform::WriteI32(body, 16 + 4 * i, words[i]);
    (void)platform::WriteI32(body, 40, kMJNoTile);  // no replacement tile
    return body;
}

}  // namespace

void CMJGame2::RestoreFlowers() {
    const auto data = Host().GetGameData();
    const int players = std::clamp(m_nPlayerCount, 0, kMJSeats);
    const int room = std::clamp(GetFlowerCount(), 0, kMJFlowerPlaces);
    for (int chair = 0; chair < players; ++chair) {
        const int seat = ChairToSeat(chair);
        if (!ValidSeat(seat)) continue;
        for (int i = 0; i < room; ++i) {
            const int id = platform::ReadI32(
                data,
                kFlowerListsAt + kFlowerListSize * static_cast<std::size_t>(chair) + 4 * static_cast<std::size_t>(i),
                -1);
            if (!IsFlower(id)) break;
            AddFlower(seat, id);
        }
    }
}

void CMJGame2::RestoreTable() {
    CGameInfo* info = GetGameInfo();
    if (!info) return;
    const auto data = Host().GetGameData();
    const int players = std::clamp(m_nPlayerCount, 0, kMJSeats);
    const int end = ScanCount(GetHandSize());

    // The melds are laid on empty rows: a meld's hand side then takes
    // nothing, and a full local row could not make way for a third group.
    // The rows are filled below the melds afterwards.
    for (int chair = 0; chair < players; ++chair) {
        const int seat = ChairToSeat(chair);
        if (!ValidSeat(seat)) continue;
        auto& hand = Hand(seat);
        for (int place = 0; place < end; ++place)
            hand[static_cast<std::size_t>(place)].bInUse = hand[static_cast<std::size_t>(place)].bStanding = 0;
    }

    std::bitset<MJ_TILE_ID_COUNT> laid;
    for (int chair = 0; chair < players; ++chair) {
        const int seat = ChairToSeat(chair);
        if (!ValidSeat(seat)) continue;
        for (int list = 0; list < kMeldListCount; ++list) {
            const std::size_t at = kMeldListsAt + kMeldListSize * static_cast<std::size_t>(list);
            const int count = std::clamp(platform::ReadI32(data, at + 4 * static_cast<std::size_t>(chair)), 0,
                                         static_cast<int>(kMeldEntriesPerChair));
            for (int i = 0; i < count; ++i) {
                std::array<int, kMeldEntryWords> w{};
                const std::size_t entry = at + 16 +
                                          kMeldEntriesPerChair * kMeldEntrySize * static_cast<std::size_t>(chair) +
                                          kMeldEntrySize * static_cast<std::size_t>(i);
                for (std::size_t k = 0; k < kMeldEntryWords; ++k)
                    w[k] = platform::ReadI32(data, entry + 4 * k, kMJNoTile);
                const bool kong = list != kListPeng && list != kListChi;
                const bool giverOk = list == kListConcealed ? w[0] == chair
                                                            : w[0] >= 0 && w[0] < players && w[0] != chair;
                // Each id is one tile: an entry naming a tile outside the
                // table, twice, or one already laid is dropped.
                const int tiles = kong ? 4 : 3;
                bool tilesOk = true;
                std::bitset<MJ_TILE_ID_COUNT> mine;
                for (int k = 1; k <= tiles && tilesOk; ++k) {
                    const int id = w[static_cast<std::size_t>(k)];
                    tilesOk = MJIsTileId(id) && !laid.test(static_cast<std::size_t>(id)) &&
                              !mine.test(static_cast<std::size_t>(id));
                    if (tilesOk) mine.set(static_cast<std::size_t>(id));
                }
                if (!giverOk || !tilesOk) {
                    Host().WriteLog("RestoreTable: meld entry dropped");
                    continue;
                }
                laid |= mine;
                if (!kong) w[4] = kMJNoTile;
                MeldBody body = BodyOf(chair, w);
                switch (list) {
                    case kListPeng: LayPengMeld(seat, body); break;
                    case kListChi: LayChiMeld(seat, body); break;
                    case kListGang: LayGangMeld(seat, body); break;
                    case kListConcealed: LayConcealedGang(seat, body); break;
                    case kListAdded: {
                        // The pung first, then its fourth tile.
                        const int added = w[4];
                        w[4] = kMJNoTile;
                        LayPengMeld(seat, BodyOf(chair, w));
                        (void)platform::WriteI32(body, 20, added);
                        LayAddedGang(seat, body);
                        break;
                    }
                    default: break;
                }
            }
        }
    }

    // The concealed rows as the server counts them, below the laid melds.
    std::array<int, kMJIdList> own;
    const int ownCount = ReadOwnTiles(*info, own);
    const int drawnChair = info->HasTurnDrawn() ? info->GetTurnChair() : -1;
    for (int chair = 0; chair < players; ++chair) {
        const int seat = ChairToSeat(chair);
        if (!ValidSeat(seat)) continue;
        auto& hand = Hand(seat);
        int room = 1;  // the places 1..room-1 lie below every meld
        while (room < end &&
               !(hand[static_cast<std::size_t>(room)].bInUse && !hand[static_cast<std::size_t>(room)].bStanding))
            ++room;
        for (int place = 0; place < room; ++place) {
            MJTILE& t = hand[static_cast<std::size_t>(place)];
            t.bInUse = t.bStanding = t.bRaised = t.bLocked = 0;
        }
        const bool local = seat == kMJLocalSeat;
        const int count = local ? ownCount : std::clamp(info->GetInt(chair), 0, kMJIdList);
        int place = chair == drawnChair ? 0 : 1;
        for (int i = 0; i < count && place < room; ++i) {
            const int id = local ? own[static_cast<std::size_t>(i)] : kMJUnknownTile;
            if (!MJIsTileId(id) && id != kMJUnknownTile) continue;  // no tile of this table
            MJTILE& t = hand[static_cast<std::size_t>(place)];
            t.nId = id;
            t.bInUse = t.bStanding = 1;
            if (place == 0) {
                t.nFace = hand[1].nFace;
                t.nState = hand[1].nState;
            }
            ++place;
        }
    }
}

void CMJGame2::ResyncTable() {
    RestoreWall();
    RestoreDiscards();
    RestoreFlowers();
    RestoreTable();
    OnSort();
}
