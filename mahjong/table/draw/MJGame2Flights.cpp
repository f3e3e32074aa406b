// CMJGame2's flights on the drawn table: the one flying picture made at game
// entry carries the local player's discard from its hand place to the
// current-tile place, and the drawn tile into hand place 0; each flight ends
// with its engine event, on which the hand is redrawn under it. Also the
// replacement tile's 200 ms wait and the joker mark shown for a second over
// a joker just taken. Without a drawn table nothing flies, the replacement
// tile is taken at once and the mark is only a flag.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "mahjong/table/MJGame2.h"

namespace {

constexpr int kTilePlane = 2;
constexpr std::uint32_t kNoColour = 0xFF00FF;
constexpr int kFlightLayer = 1800;
constexpr int kJokerMarkLayer = 2950;
// The discard crosses its way in about eight frames; the drawn tile starts
// 10 pixels up and left of its place and gets there in four.
constexpr int kDiscardFlightSteps = 8;
constexpr int kDrawStartOffset = 10;
constexpr int kDrawFlightSpeed = 4;
constexpr int kReplacementDelayMs = 200;
constexpr int kJokerMarkMs = 1000;
constexpr std::string_view kOwnTiles = "正面大图";
constexpr std::string_view kJokerPicture = "财神";

}  // namespace

void CMJGame2::FlyDiscard(int place, int tile) {
    CFrameAnimEntity* fly = dynamic_cast<CFrameAnimEntity*>(GetEntity(m_nFlyEntity));
    if (!fly || place < 0 || place >= kMJConcealed) return;
    const MJTILE& t = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)];
    int x = 0, y = 0;
    GetHandOrigin(kMJLocalSeat, x, y);
    x += t.x + m_nOwnTileWidth / 2;
    y += t.y + m_nOwnTileHeight / 2;
    if (t.nObject > 0 && t.nObject < kMJBindRecords) {
        if (CFrameAnimEntity* own = BindingPicture(m_mjBind[static_cast<std::size_t>(t.nObject)])) {
            x = own->GetX();
            y = own->GetY();
            ShowEntity(own, false);
        }
    }
    fly->Setup(PictureKey(kOwnTiles), GetTileImageIndex(tile) * m_nOwnTileWidth, 0, m_nOwnTileWidth, m_nOwnTileHeight,
               kNoColour);
    fly->SetSize(m_nOwnTileWidth, m_nOwnTileHeight);
    fly->SetLayer(kFlightLayer);
    MoveEntityTo(fly, x, y);
    ShowEntity(fly, true);

    const MJRECT to = GetCurrentTileRect(kMJLocalSeat);
    const int tx = (to.left + to.right) / 2, ty = (to.top + to.bottom) / 2;
    const double distance = std::hypot(double(tx - x), double(ty - y));
    const int speed = std::max(1, int(std::ceil(distance / kDiscardFlightSteps)));
    ApplyMove(fly, m_nFlyChannel, tx, ty, speed, 0, MJ_EVENT_DISCARD_FLIGHT_END);
}

void CMJGame2::FlyDrawnTile(int tile) {
    CFrameAnimEntity* fly = dynamic_cast<CFrameAnimEntity*>(GetEntity(m_nFlyEntity));
    if (!fly) return;
    const PICTUREFRAME joker = IsJoker(tile) ? GetPictureFrame(GetResourceManager(), PictureKey(kJokerPicture), 0)
                                             : PICTUREFRAME{};
    if (joker.width > 0 && joker.height > 0) {
        fly->Setup(joker.nPictureKey, 0, 0, joker.width, joker.height, kNoColour);
    } else {
        fly->Setup(PictureKey(kOwnTiles), GetTileImageIndex(tile) * m_nOwnTileWidth, 0, m_nOwnTileWidth,
                   m_nOwnTileHeight, kNoColour);
    }
    const FRAMEPICDATA* cell = fly->Block();
    if (cell) fly->SetSize(cell->width, cell->height);
    fly->SetLayer(kFlightLayer);
    const MJTILE& t = m_mjHand[kMJLocalSeat][0];
    int x = 0, y = 0;
    GetHandOrigin(kMJLocalSeat, x, y);
    x += t.x + m_nOwnTileWidth / 2;
    y += t.y + m_nOwnTileHeight / 2;
    MoveEntityTo(fly, x - kDrawStartOffset, y - kDrawStartOffset);
    ShowEntity(fly, true);
    ApplyMove(fly, m_nFlyChannel, x, y, kDrawFlightSpeed, 0, MJ_EVENT_DRAW_FLIGHT_END);
}

void CMJGame2::HideTableEntity(std::uint32_t id) {
    if (CEngineEntity* e = GetEntity(id)) ShowEntity(e, false);
}

void CMJGame2::OnDrawFlightEnd() {
    HideTableEntity(m_nFlyEntity);
    const MJTILE& t = m_mjHand[kMJLocalSeat][0];
    if (t.bInUse && IsJoker(t.nId)) ShowJokerMark();
    UpdateHand(kMJLocalSeat);
}

void CMJGame2::OnDiscardFlightEnd() {
    HideTableEntity(m_nFlyEntity);
    LayoutCurrentTile(kMJLocalSeat);
    PlayTileVoice(kMJLocalSeat, m_mjCurrent[kMJLocalSeat].nId);
    UpdateHand(kMJLocalSeat);
}

void CMJGame2::QueueReplacement(int code, const MJDRAWREPLY& reply) {
    if (!IsTableCreated()) {
        OnReplacementTile(code, reply);
        return;
    }
    ApplyTimer(kReplacementDelayMs, std::uint32_t(code), EngineData::Make<MJDRAWREPLY>(reply));
}

void CMJGame2::ShowJokerMark() {
    m_mjHand[kMJLocalSeat][0].bJokerMark = 1;
    if (!IsTableCreated() || !PictureKey(kJokerPicture)) return;
    auto* mark = dynamic_cast<CFrameAnimEntity*>(GetEntity(m_nJokerMark));
    if (!mark) {
        mark = CreatePictureEntity(kTilePlane, -100, -100, PictureKey(kJokerPicture), 0, 0, 0, 0, "", kNoColour);
        if (!mark) return;
        m_nJokerMark = mark->GetId();
        mark->SetLayer(kJokerMarkLayer);
    }
    const MJTILE& t = m_mjHand[kMJLocalSeat][0];
    int x = 0, y = 0;
    GetHandOrigin(kMJLocalSeat, x, y);
    MoveEntityTo(mark, x + t.x + m_nOwnTileWidth / 2, y + t.y + m_nOwnTileHeight / 2);
    ShowEntity(mark, true);
    ApplyTimer(kJokerMarkMs, MJ_EVENT_JOKER_MARK_END);
}

void CMJGame2::RemoveJokerMark() {
    m_mjHand[kMJLocalSeat][0].bJokerMark = 0;
    HideTableEntity(m_nJokerMark);
    UpdateHand(kMJLocalSeat);
}
