// CMJGame: the mahjong layer's game class. It holds the table model (the
// wall, the four hands with their melds, discards, flowers, the tiles just
// discarded, the drag record, the clock words and the claim options), the
// rule accessors that answer the tile library's questions for this game, the
// conversion between the server's chairs and the four local seats, and the
// queries and updates on the model that every later layer uses.
//
// Seats: the local player sits at seat 3 (the bottom edge), the chair after
// his at seat 0, the opposite chair at seat 1 and the chair before his at
// seat 2; the turn runs 3, 2, 1, 0. On a three-player table seat 1 stays
// empty. The own chair is read from the host afresh on every call.
//
// The class is an engine scene (CEngineGame): the engine's pictures,
// controls and animations are its own calls. Operations that belong to the
// drawn table (buttons, regions, pictures, mouse capture) are virtual hooks
// here that do nothing or answer from the model alone; the engine-drawn game
// class overrides them. Nothing here draws before the game is entered, so
// the model works (and is tested) on an engine that has no screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/EngineGame.h"
#include "mahjong/protocol/MJGameCodes.h"
#include "mahjong/rules/MJRecords.h"
#include "mahjong/rules/TileRules.h"

class CGameInfo;
class CMJGameHost;

class CMJGame : public CEngineGame {
public:
    // The three must outlive the game object: the application around the
    // game, the engine's host (the table view) and the shared resources.
    CMJGame(CMJGameHost& host, EngineHost& engineHost, ResourceManager& resources);
    ~CMJGame() override = default;
    CMJGame(const CMJGame&) = delete;
    CMJGame& operator=(const CMJGame&) = delete;

    // The application around the game, and the engine's host.
    CMJGameHost& Host() const { return *m_pHost; }
    EngineHost& GetEngineHost() const { return CEngineGame::Host(); }
    // The application's game information, which supplies the joker faces
    // and the table record. Without one there are no jokers (both faces -1).
    virtual CGameInfo* GetGameInfo();

    // ---- Rules and sizes -------------------------------------------------
    virtual unsigned GetRuleFlags() { return 0; }
    virtual int GetTileCount() { return MJ_TILE_ID_COUNT; }
    virtual int GetFlowerCount() { return 0; }
    virtual int GetWallStacksPerSide() { return kMJHandScan; }
    virtual int GetHandSize() { return kMJConcealed; }
    virtual int GetCenterBoxWidth() { return 212; }
    virtual int GetCenterBoxHeight() { return 120; }

    // 1 when the 32-place hand can chow (pung, kong) the tile; out receives
    // the candidate ids (-1 elsewhere). Joker faces and flags are read afresh.
    virtual int CanChi(std::span<const int> hand, int tile, std::span<int> out);
    virtual int CanPeng(std::span<const int> hand, int tile, std::span<int> out);
    virtual int CanGang(std::span<const int> hand, int tile, std::span<int> out);
    virtual int IsJoker(int tile);
    virtual int IsJokerByIndicator(int tile);
    virtual int IsFlower(int tile);

    // ---- Tile faces ------------------------------------------------------
    // The face value (1-9, 1-7, 1-8), 0 for an id without a face.
    static int GetTileValue(int tile);
    // The picture column 0-45, or 46 (the back) for an id without a picture.
    static int GetTileImageIndex(int tile);
    // The four ids of the tile's face (a flower writes only the first);
    // the others stay as they are. Nothing for an id outside 0-151.
    static void GetTileCopies(int tile, std::span<int, 4> out);
    // The three copies other than the tile itself (-1 where there are none).
    static void GetOtherCopies(int tile, std::span<int, 3> out);
    // 0-2 the suits, 3 honours, 4 this product's flowers, 5 the others;
    // -1 above 151, 0 below 0.
    static int GetTileGroup(int tile);
    // The counting index, except that a tile of the substitute face counts
    // as joker face 1 when the game information's substitute switch is 0.
    virtual int GetTileSortKey(int tile);
    virtual int GetTileVoiceNumber(int tile) { return GetTileSortKey(tile); }

    // ---- Chairs and seats ------------------------------------------------
    virtual int ChairToSeat(int chair);
    virtual int SeatToChair(int seat);
    virtual int NextTurnSeat(int seat);
    virtual int PrevTurnSeat(int seat);
    virtual int NextChair(int chair);
    virtual int PrevChair(int chair);
    virtual int OppositeChair(int chair);
    // The two seats that are neither the given one nor 3; seat 3 (or any
    // other) leaves both unchanged.
    virtual void GetOtherSeats(int seat, int& a, int& b);

    // ---- Hand queries and updates (seat = local seat 0-3) ----------------
    // The seat has drawn and must discard (hand place 0 is in use).
    virtual int IsSeatToDiscard(int seat);
    // 1 when hand place 1 of the seat shows a known face.
    virtual int IsHandVisible(int seat);
    // The highest place 0-17 in use holding the id, or -1.
    virtual int FindHandTile(int seat, int tile);
    // The highest place 0-17 in use and standing, or -1.
    virtual int GetLastStandingPlace(int seat);
    virtual int GetLastDiscardPlace(int seat);
    // Ids of the local hand's places 0-13 that are in use, standing and
    // raised, -1 filled; returns how many.
    virtual int ListSelectableTiles(std::span<int> out);
    // -1 filled, then the ids of the seat's standing places 0-13; returns how many.
    virtual int GetSeatStandingTiles(int seat, std::span<int> out);
    virtual void RaiseHandTile(int seat, int index);
    virtual void UnlockHand();
    // Writes the list's ids in order into the id words of places 1 (0) on,
    // at most up to the last hand place; returns how many were written.
    virtual int WriteHandIdsFrom1(int seat, std::span<const int> ids);
    virtual int WriteHandIds(int seat, std::span<const int> ids);
    // Lets the local player pick a flower: returns how many standing tiles
    // are flowers, locking every other one when there is any.
    virtual int OfferFlowerChoice();
    // Ends a hand-tile drag at a point of the table; always returns 0.
    virtual int DropDraggedTile(int unused, int x, int y);
    // The hand side of a kong on a discard and of a concealed kong: the
    // body is the 64-byte kong body (+20 kong tile, +24..+32 hand tiles,
    // +40 the replacement tile).
    virtual void TakeExposedGangTiles(int seat, std::span<const std::uint8_t> body);
    virtual void TakeConcealedGangTiles(int seat, std::span<const std::uint8_t> body);
    // Lay a meld through the seat's own layout; nothing outside seats 0-3.
    virtual void PlaceChiMeld(int seat, std::span<const std::uint8_t> body);
    virtual void PlacePengMeld(int seat, std::span<const std::uint8_t> body);
    virtual void PlaceExposedGangMeld(int seat, std::span<const std::uint8_t> body);
    // The buttons and options at the start of a turn.
    virtual void ShowTurnOptions();

    // Removes the tile from the hand and closes the gap (the drawn table's
    // hand operations; here because the kong takes use them).
    virtual void RemoveHandTile(int seat, int tile);
    virtual void CompactHand(int seat);

    // ---- Rebuild from the game information ---------------------------------
    virtual void RestoreWall();
    virtual int GetSideStartPlace(int side);
    virtual void RestoreDiscards();
    virtual void GetDiceRect(MJRECT& out);
    virtual void GetJokerTileRect(MJRECT& out);

    // ---- Id lists (32 entries, -1 empty) -----------------------------------
    static void RemoveIdFromList(std::span<int> list, int tile);
    static void ClearIdList(std::span<int> list);
    static int CountValidIds(std::span<const int> list);

    // ---- Clock -----------------------------------------------------------
    int IsDiscardPhase() const { return m_bDiscardPhase; }
    int IsClaimWindow() const { return m_bClaimWindow; }
    int GetClockSeconds() const { return m_nClockSeconds; }
    void SetClockSeconds(int seconds) { m_nClockSeconds = seconds; }
    void TickClock() { --m_nClockSeconds; }
    int GetChoiceState() const { return m_nChoiceState; }
    // Clears the clock words and the claim window.
    void ResetClock();

    // ---- Look-on permission (221160) -----------------------------------------
    // For the onlooker it names: a refusal turns the watched hand face down.
    // 0 when the body cannot be read.
    virtual int OnWatcherInfo(std::span<const std::uint8_t> body);
    // Every standing tile of places 0-13 gets the unknown id.
    virtual void HideHand(int seat);

    // ---- Hooks of the drawn table --------------------------------------------
    virtual void EnableAllOperateButtons(int on) { (void)on; }
    virtual void StopAutoTimers() {}
    virtual void UpdateHand(int seat) { (void)seat; }
    // A table sound by its number, with the sound player's flags.
    virtual void PlayTableSound(int sound, int flags) { (void)sound, (void)flags; }
    virtual void LayoutSystemButtons() {}
    virtual void ShowSystemButtons(int show) { (void)show; }
    virtual void CheckOwnGang() {}
    virtual void OfferWinOnDraw(int options) { (void)options; }
    // Stacks of a wall side: the tile count shared by the wall sides, two
    // tiles a stack.
    virtual int GetStacksPerSide(int side);
    virtual void GetCenterBoxRect(MJRECT& out) { out = {}; }
    virtual void GetWallPlaceRect(int place, MJRECT& out) { (void)place, out = {}; }
    virtual void GetHandOrigin(int seat, int& x, int& y) { (void)seat, x = 0, y = 0; }
    // The local hand place under a point inside the hand area, -1 none.
    virtual int HandPlaceAt(int x, int y) {
        (void)x, (void)y;
        return -1;
    }
    // Moves the dragged tile to a hand place (-1: back where it was).
    virtual void MoveDraggedTile(int place) { (void)place; }
    virtual void ReleaseCapture() {}
    virtual void LayChiMeld(int seat, std::span<const std::uint8_t> body) { (void)seat, (void)body; }
    virtual void LayPengMeld(int seat, std::span<const std::uint8_t> body) { (void)seat, (void)body; }
    virtual void LayGangMeld(int seat, std::span<const std::uint8_t> body) { (void)seat, (void)body; }

    // ---- Table state ---------------------------------------------------------
    int m_nPlayerCount = 4;
    // The seat map's second and third values, as the application hands them
    // to every component (the seat model's defaults until then).
    int m_nTableParam2 = 4;
    int m_nTableParam3 = 1;
    int m_nWallSides = 4;
    // The local player has chosen a claim whose execution is still to come.
    int m_bClaimPending = 0;
    // Window timers of the automatic play, 0 while not running.
    int m_nAutoDrawTimer = 0;
    int m_nAutoDiscardTimer = 0;

    std::array<MJTILE, kMJWallPlaces> m_mjWall{};
    std::array<std::array<MJTILE, kMJHandPlaces>, kMJSeats> m_mjHand{};
    std::array<std::array<MJTILE, kMJDiscardPlaces>, kMJSeats> m_mjDiscard{};
    std::array<std::array<MJTILE, kMJFlowerPlaces>, kMJSeats> m_mjFlower{};
    std::array<MJTILE, kMJSeats> m_mjCurrent{};
    MJDRAGRECORD m_mjDrag{};

    int m_bClockShown = 0;
    int m_bDiscardPhase = 0;
    int m_nClockSeconds = 0;
    int m_nClockTarget = 0;
    int m_nClockPos = 0;
    int m_nChoiceState = MJ_CHOICE_NONE;  // MJ_CHOICE_*: what a click on a hand tile means
    int m_bClaimWindow = 0;
    int m_bClockMoving = 0;

    std::array<MJCLAIMOPTION, kMJClaimOptions> m_mjClaim{};

protected:
    int JokerFace1();
    int JokerFace2();
    int MyChair();
    static bool ValidSeat(int seat) { return seat >= 0 && seat < kMJSeats; }
    // The seat's hand row, for a seat 0-3.
    std::array<MJTILE, kMJHandPlaces>& Hand(int seat) { return m_mjHand[static_cast<std::size_t>(seat)]; }
    // The places 0..n-1 of a hand scan, n capped to the row.
    int ScanCount(int n) const { return n < 0 ? 0 : (n > kMJHandPlaces ? kMJHandPlaces : n); }
    // One line in the daily log for what the table lets go: a notification
    // (DropNote), a claim or a request, by its code, and why.
    void LogDropped(std::string_view what, std::uint32_t code, std::string_view why);
    void DropNote(std::uint32_t code, std::string_view why) { LogDropped("notification", code, why); }

private:
    CMJGameHost* m_pHost;
};

// Moves the values greater than the threshold, in their order, to the front
// of the first n entries and sets the rest of them to the threshold; returns
// how many were moved. n is capped to the array.
int FilterAbove(std::span<int> values, int n, int threshold);
