// CTarqGame's information panel, dice displays and joker frame, laid out
// by TarqTableLayout and drawn on the canvases made at game entry; the dice
// throw with its sound, and the seats' voice files.

#include <cstddef>

#include "client/core/GameInfo.h"
#include "engine/CanvasEntity.h"
#include "engine/SoundManager.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/tarq/TarqGame.h"

// Counts the wall places still in use. The loop stops at the smaller of the table's tile count and
// kMJWallPlaces, so a table with fewer tiles ignores the places behind its own and a larger count
// never indexes past the array.
int CTarqGame::CountWallTiles() {
    int n = 0;
    for (int p = 0; p < GetTileCount() && p < kMJWallPlaces; ++p)
        n += m_mjWall[static_cast<std::size_t>(p)].bInUse ? 1 : 0;
    return n;
}

namespace {

// Sets silver on every path, so the caller's flag is valid even without game info. In that case
// the result is a stake of 0 on a point table, which the panel draws as the digit 0.
int BaseStake(CGameInfo* info, bool& silver) {
    silver = info && info->IsSilverTable();
    if (!info) return 0;
    return silver ? info->GetStakeSilver() : info->GetStakePoints();
}

}  // namespace

// Draws the same canvas as ShowBaseStake, and the later call replaces the earlier picture. This
// one passes a fresh wall count and so gets the second row, for example 57 tiles left.
void CTarqGame::DrawInfoPanel() {
    PlaceWindMarks();
    bool silver = false;
    const int stake = BaseStake(GetGameInfo(), silver);
    const MJRECT panel = GetInfoPanelRect();
    DrawPanelCanvas(TarqInfoPanelItems(stake, silver, CountWallTiles(), panel.bottom - panel.top),
                    TarqInfoPanelPos(panel));
}

void CTarqGame::ShowBaseStake() {
    PlaceWindMarks();
    // On a small table the dice are not brought up with the stake.
    if (!GetTableScene().bSmall) ShowDicePanel(1);
    bool silver = false;
    const int stake = BaseStake(GetGameInfo(), silver);
    const MJRECT panel = GetInfoPanelRect();
    // A tile count of -1 leaves out the tiles-left row, so only the stake is shown.
    DrawPanelCanvas(TarqInfoPanelItems(stake, silver, -1, panel.bottom - panel.top), TarqInfoPanelPos(panel));
}

// The dice appear at the dealer's seat, found by turning the dealer's chair into a seat. Hiding,
// missing game info and a chair without a valid seat all pass -1 on, which hides every dice
// canvas.
void CTarqGame::ShowDicePanel(int show) {
    CGameInfo* info = GetGameInfo();
    const int seat = info ? ChairToSeat(info->GetDealerChair()) : -1;
    if (!show || !ValidSeat(seat)) {
        DrawDiceCanvas(-1, {});
        return;
    }
    // The array has room for four values, but only the first two are drawn.
    int dice[4] = {};
    info->GetDice(dice);
    DrawDiceCanvas(seat, TarqDiceItems(dice[0], dice[1]));
}

namespace {

constexpr std::uint32_t kNoColour = 0xFF00FF;
constexpr MJPOINT kJokerCanvasPos{50, 44};
constexpr MJPOINT kJokerFaceCentre{68, 49};

// Copies each item's area of its picture onto the canvas.
void DrawItems(CMJGame2& game, CCanvasEntity& canvas, const std::vector<TARQPANELITEM>& items) {
    for (const TARQPANELITEM& item : items) {
        // Frame 0 supplies the picture and its source row; the item then overrides the column and
        // the size. This is how one strip of digits or dice yields a single cell.
        PICTUREFRAME frame = GetPictureFrame(game.GetResourceManager(), game.PictureKey(item.strPicture), 0);
        frame.x = item.nSrcX;
        frame.width = item.nWidth;
        frame.height = item.nHeight;
        canvas.DrawPicture(item.x, item.y, frame, item.nWidth, item.nHeight, 0.0, 1.0, kNoColour);
    }
}

}  // namespace

void CTarqGame::DrawPanelCanvas(const std::vector<TARQPANELITEM>& items, MJPOINT pos) {
    auto* panel = dynamic_cast<CCanvasEntity*>(GetEntity(m_nInfoPanel));
    if (!panel) return;
    // The canvas keeps its old pixels, so without clearing, a shorter stake would leave digits of
    // the previous one standing.
    panel->Clear();
    DrawItems(*this, *panel, items);
    ShowEntity(panel, true);
    MoveEntityTo(panel, pos.x, pos.y);
    panel->Redraw();
}

void CTarqGame::DrawDiceCanvas(int seat, const std::vector<TARQPANELITEM>& items) {
    // An invalid seat means hide: each seat's canvas is taken off the table. A valid seat touches
    // its own canvas alone and leaves the others as they are.
    if (!ValidSeat(seat)) {
        for (std::uint32_t id : m_nDiceCanvases) {
            if (CEngineEntity* dice = GetEntity(id)) {
                ShowEntity(dice, false);
                dice->Redraw();
            }
        }
        return;
    }
    auto* dice = dynamic_cast<CCanvasEntity*>(GetEntity(m_nDiceCanvases[std::size_t(seat)]));
    if (!dice) return;
    dice->Clear();
    DrawItems(*this, *dice, items);
    ShowEntity(dice, true);
    dice->Redraw();
}

void CTarqGame::DrawJokerFrame() {
    auto* canvas = dynamic_cast<CCanvasEntity*>(GetEntity(m_nJokerCanvas));
    if (!canvas) return;
    canvas->Clear();
    CGameInfo* info = GetGameInfo();
    const int joker = info && info->HasJokerTile() ? info->GetJokerTileId() : -1;
    // Every tile of the table can be the joker, id 0 (the first suit's 1) as
    // well: it is shown like any other, and only -1 means no joker. An id
    // outside the table's tiles shows the empty canvas: it would pick a
    // column outside the tile sheet.
    if (joker >= 0 && joker < GetTileCount()) {
        const PICTUREFRAME frame = GetPictureFrame(GetResourceManager(), PictureKey("财神框"), 0);
        canvas->DrawPicture(0, 0, frame, canvas->GetWidth(), canvas->GetHeight(), 0.0, 1.0, kNoColour);
        const int w = GetOwnTileWidth();
        // The face is cut from the sheet by column: image index times tile width, so index 3
        // starts three tile widths in. The height includes the extra rows the sheet has below the
        // plain tile height.
        const int h = GetOwnTileHeight() + mjassets::kOwnTileExtraRows;
        DrawToPlane(canvas->GetId(), kJokerFaceCentre.x, kJokerFaceCentre.y, 0, 0, PictureKey("正面大图"),
                    GetTileImageIndex(joker) * w, 0, w, h, 0, 0.0, 1.0, 0, 0);
    }
    // Reached without a joker too, so the canvas is then shown cleared and a joker of an earlier
    // hand does not stay visible.
    ShowEntity(canvas, true);
    MoveEntityTo(canvas, kJokerCanvasPos.x, kJokerCanvasPos.y);
    canvas->Redraw();
}

void CTarqGame::HideJokerFrame() {
    if (CEngineEntity* canvas = GetEntity(m_nJokerCanvas)) ShowEntity(canvas, false);
}

void CTarqGame::HideInfoAndClock() {
    CMJGame2::HideInfoAndClock();
    if (CEngineEntity* panel = GetEntity(m_nInfoPanel)) ShowEntity(panel, false);
}

void CTarqGame::BindWallTiles() {
    CMJGame2::BindWallTiles();
    // The wall has just been bound again, so the tiles-left row is recounted, but only during a
    // running game.
    if (Host().IsGameRunning()) DrawInfoPanel();
}

void CTarqGame::ThrowDice() {
    CMJGame2::ThrowDice();
    PlayVoiceFile(kMJLocalSeat, mjassets::kDiceVoice);
}

void CTarqGame::PlayVoiceFile(int seat, std::string_view file) {
    if (Host().IsSilent()) return;
    GetSoundManager().PlayFile(GetPlayerVoicePath(seat) + std::string(file));
}
