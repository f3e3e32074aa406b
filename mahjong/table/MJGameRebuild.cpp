// CMJGame's rebuild of the wall and the discards from the game information
// (a watcher or a returning player), the wall's side starts and the dice and
// joker rectangles.
//
// The counts and places come from the server: every loop is bounded by the
// wall and every place is checked before it is written.
#include <algorithm>

#include "client/core/GameInfo.h"
#include "mahjong/table/MJGame.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/rules/TileRules.h"
#include "platform/ByteFields.h"

namespace {

// Offsets of the discard lists in the game data area.
constexpr std::size_t kDiscardListOffset = 3636;  // 36 ids per chair
constexpr std::size_t kDiscardListStride = 144;
constexpr std::size_t kDiscardCountOffset = 4212;  // one word per chair

int Wrap(long long value, int n) {
    long long r = value % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

}  // namespace

void CMJGame::RestoreWall() {
    CGameInfo* info = GetGameInfo();
    if (!info) return;
    const int tiles = std::clamp(GetTileCount(), 0, kMJWallPlaces);
    if (tiles == 0) return;
    auto inWall = [tiles](int place) { return place >= 0 && place < tiles; };

    const int jokerPlace = info->GetJokerWallPlace();
    if (info->HasJokerTile() && inWall(jokerPlace)) {
        m_mjWall[static_cast<std::size_t>(jokerPlace)].nId = info->GetJokerTileId();
        m_mjWall[static_cast<std::size_t>(jokerPlace)].nFace = 1;
    }

    // The back end. Passing over the joker's place advances the counter by
    // two, so the loop runs while the counter is below the count, never
    // longer than the wall has tiles.
    const int start = info->GetDealStartPlace();
    const int backTaken = MJCapWallCount(info->GetBackEndTaken(), tiles);
    int counter = 0;
    for (int steps = 0; counter < backTaken && steps < tiles; ++steps) {
        int skipped = 0;
        const int place = MJBackWallPlace(start, jokerPlace, tiles, counter, skipped);
        if (inWall(place)) m_mjWall[static_cast<std::size_t>(place)].bInUse = 0;
    }

    // The front end, from the start place up to the place it reached.
    const int front = info->GetFrontEndPlace();
    for (int i = 0; i < tiles; ++i) {
        const int place = Wrap(static_cast<long long>(start) + i, tiles);
        if (place == front) break;
        m_mjWall[static_cast<std::size_t>(place)].bInUse = 0;
    }
}

int CMJGame::GetStacksPerSide(int side) {
    if (m_nWallSides <= 0 || side < 0 || side >= m_nWallSides) return 0;
    return GetTileCount() / (2 * m_nWallSides);
}

int CMJGame::GetSideStartPlace(int side) {
    const int own = MyChair();
    int s[4];
    for (int i = 0; i < 4; ++i) s[i] = GetStacksPerSide(i);
    if (m_nWallSides == 4) {
        const int k = Wrap(static_cast<long long>(side) + own, 4);
        int sum = 0;
        for (int i = 0; i < k; ++i) sum += s[i];
        return 2 * sum;
    }
    // Three wall sides: by own chair and side.
    static constexpr int kTable[3][4] = {{0, 0, 1, 2}, {1, 0, 2, 0}, {2, 0, 0, 1}};
    if (own < 0 || own > 2 || side < 0 || side > 3) return 0;
    switch (kTable[own][side]) {
        case 1: return 2 * s[0];
        case 2: return 2 * (s[0] + s[1]);
        default: return 0;
    }
}

void CMJGame::RestoreDiscards() {
    const auto data = Host().GetGameData();
    for (int chair = 0; chair < m_nPlayerCount && chair < kMJSeats; ++chair) {
        const int seat = ChairToSeat(chair);
        if (!ValidSeat(seat)) continue;
        const auto c = static_cast<std::size_t>(chair);
        const int count = std::min(platform::ReadI32(data, kDiscardCountOffset + 4 * c), kMJDiscardPlaces);
        auto& discards = m_mjDiscard[static_cast<std::size_t>(seat)];
        for (int i = 0; i < count; ++i) {
            const int id = platform::ReadI32(
                data, kDiscardListOffset + kDiscardListStride * c + 4 * static_cast<std::size_t>(i), -1);
            if (id == -1) break;
            discards[static_cast<std::size_t>(i)].nId = id;
            discards[static_cast<std::size_t>(i)].bInUse = 1;
        }
    }
}

void CMJGame::GetDiceRect(MJRECT& out) {
    MJRECT box;
    GetCenterBoxRect(box);
    out.left = box.left + (box.right - box.left) / 2 - 106;
    out.top = box.top + (box.bottom - box.top) / 2 - 49;
    out.right = out.left + 212;
    out.bottom = out.top + 99;
}

void CMJGame::GetJokerTileRect(MJRECT& out) {
    out = {};
    CGameInfo* info = GetGameInfo();
    if (!info) return;
    const int place = info->GetJokerWallPlace();
    if (place < 0 || place >= kMJWallPlaces) return;
    const MJTILE& tile = m_mjWall[static_cast<std::size_t>(place)];
    if (tile.bInUse && tile.nFace == 1) GetWallPlaceRect(place, out);
}
