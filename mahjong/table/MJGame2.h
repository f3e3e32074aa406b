// CMJGame2: the mahjong layer's table game on top of CMJGame. This part of
// it holds what works on the model alone: places addressed by kind, filling
// the hands from the server's lists, the standing-tile queries, sorting,
// the choice state and the clock hand's position, clearing the table for a
// new hand, the voices of tiles and claims, and the request builders that
// turn the table state into the mahjong requests. The drawing of the table
// joins it through the hooks of CMJGame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/EngineData.h"
#include "engine/ResPictureEntity.h"
#include "mahjong/protocol/MJConnectionInterface.h"
#include "mahjong/protocol/MJGameCodes.h"
#include "mahjong/table/MJGame.h"
#include "mahjong/protocol/MJNotifyBodies.h"
#include "mahjong/protocol/MJRequest.h"
#include "mahjong/table/draw/MJTableBinding.h"
#include "mahjong/rules/MJTableLayout.h"
#include "mahjong/table/draw/TableAssets.h"
#include "mahjong/rules/TileRules.h"

class CMJGame2 : public CMJGame {
public:
    using CMJGame::CMJGame;

    // ---- Places ----------------------------------------------------------
    // The place addressed by (MJKIND, seat, index), or null.
    virtual MJTILE* GetTileRecord(int kind, int seat, int index);
    // Fills the hand from a list of ids (see the implementation); never
    // past the concealed hand's last place.
    virtual void SetHandTiles(int seat, std::span<const int> ids);
    // At a new hand, from the table record of the game information.
    virtual void DealFromRecord();
    // The own tiles from the game information into ids (unknown faces, as
    // many as he holds, for an onlooker); how many.
    int ReadOwnTiles(CGameInfo& info, std::array<int, kMJIdList>& ids);
    // Adds each standing local tile to the counting table; returns how many.
    virtual int CountStandingTiles(MJCountTable& counts);
    // Writes the standing local tiles' ids after `start` entries of out,
    // leaving out one tile with the skip id; returns the new count.
    virtual int ListStandingTiles(std::span<int> out, int start, int skipId);
    virtual int AnyTileRaised();
    // Sorts the ids of the seat's places first to last, larger keys first,
    // jokers last while the sorting switch is 0.
    virtual void SortHand(int seat, int first, int last);

    // ---- Choice state and clock --------------------------------------------
    // A change rebinds every tile control so a click means the new choice.
    virtual void SetChoiceState(int state);
    virtual int KX_GetPointTo();
    virtual void SetClockPos(int pos);
    // Clears the table for a new hand, in order: pending texts, bindings,
    // wall, hands, discards, current tiles, flowers, clock, clock moving.
    virtual void ClearTable();
    virtual void UnbindAll();
    virtual void InitHandPlaces();

    // ---- Rebuild after the table was sent again (MJGame2Resync.cpp) ------------
    // Every seat's melds from the game data's meld lists, laid as in play, and
    // below them its concealed row as the server counts it (the local one
    // with its ids, place 0 for the player whose turn has drawn).
    virtual void RestoreTable();
    // Every seat's flowers laid aside, from the game data.
    virtual void RestoreFlowers();
    // On a cleared table: the wall, the discards, the flowers and
    // RestoreTable, then the local hand sorted.
    virtual void ResyncTable();

    // ---- Voices --------------------------------------------------------------
    virtual void PlayTileVoice(int seat, int tile);
    virtual void PlayActionVoice(int seat, const std::string& name);
    virtual std::string GetPlayerVoicePath(int seat);
    // The claim voice names by code ("peng0" ... "hua1"), "" for others.
    virtual std::string GetActionVoice(int code);

    // ---- Request builders ------------------------------------------------------
    // Each builds its body from the head of the host's ids and the table
    // state, and sends it through the host's mahjong connection. A body out
    // receives the 64 bytes sent; a reply record out is one the caller zeroed.
    virtual int SendFlower(int tile, MJDRAWREPLY& reply);             // 1: a tile came back
    virtual int SendChiClaim();                                       // sent
    virtual int SendGangClaim(IMJConnection::GangClaimReply& reply);  // 1: accepted
    // The fourth tile of an exposed pung and the ids of its other three copies.
    virtual int SendAddedGangClaim(int tile, std::span<const int, 3> ids, IMJConnection::GangClaimReply& reply);
    virtual int SendWinOnDraw();                                                    // reply code
    virtual int SendWinOnDiscard();                                                 // reply code
    virtual int SendPass();                                                         // sent
    virtual int SendPengExec(MJMeldBody& body);                                     // reply code, 0 failed
    virtual int SendConcealedGang(int tile, MJMeldBody& body, MJDRAWREPLY& reply);  // 1: accepted
    virtual int SendPengClaim();                                                    // sent
    virtual int SendDrawRequest(MJDRAWREPLY& reply);                                // 1: a tile came back
    virtual int SendDrawOnBehalf();                                                 // sent
    virtual int SendDiscardOnBehalf();                                              // sent
    virtual int SendDiscard2(int tile);                                             // reply code, 10100 failed
    virtual int SendExposedGang2(MJMeldBody& body, MJDRAWREPLY& reply);             // reply code
    virtual int SendAddedGang2(int tile, std::span<const int, 3> ids, MJMeldBody& body, MJDRAWREPLY& reply);
    virtual int SendChiExec2(std::span<const int, 2> pair, MJMeldBody& body);  // reply code

    // ---- Notifications (see MJGame2Notify.cpp) ------------------------------------
    // The one door of the table's notifications: the notification handler
    // hands each one here as it arrives, and the deal hold hands back here
    // what it kept. A move heard while the deal is shown is kept for its end;
    // anything else goes to its handler below. 1 when the table took the
    // notification (handled or kept), 0 when it dropped it: a code that is
    // not the table's, or a discard or look-on answer it cannot read.
    int OnTableNotify(std::uint32_t code, MJBody body);
    // Whether the code is one of the table's notifications.
    static bool IsTableNotify(std::uint32_t code);
    // Each decodes its body and checks it against the table first: a short
    // body, a chair that has no seat, a tile id or a wall place outside the
    // table drops the whole notification with the model unchanged and a
    // line in the daily log.
    virtual void OnNewHand();
    virtual void OnHandEnd(MJBody record);
    virtual void OnFlower(MJBody body);
    // 0 when the body cannot be read.
    virtual int OnDiscard(MJBody body);
    virtual void OnTileDrawn(MJBody body);
    virtual void OnCountdownEnd(MJBody body);
    virtual void OnPengPlaced(MJBody body);
    virtual void OnPengClaimed(MJBody body);
    virtual void OnChiPlaced(MJBody body);
    virtual void OnChiClaimed(MJBody body);
    virtual void OnGangClaimed(MJBody body);
    virtual void OnGangPlaced(std::uint32_t code, MJBody body);
    // The meld another player's pung, chow or kong announces (any of the
    // five meld codes), laid into his hand, with the clock and the wall.
    void LayAnnouncedMeld(std::uint32_t code, MJBody body);
    // The claim window another player's discard opens for the local one:
    // the five claim options from his hand and the discard's flags, and
    // the operation buttons they offer; closed at once when nobody may
    // claim and the table says so.
    void OpenClaimWindow(const MJDiscardNote& note, int seat);
    virtual void OnDealTiles(MJBody body);
    virtual void OnPlayerLeaveReturn(MJBody body);

    // ---- Moves heard while the deal is shown (see MJGame2DealHold.cpp) --------------
    // From the dice throw to the end of the flower show the table is still
    // being dealt on screen: a move notification (draw, discard, claim,
    // meld, flower, count-down end, hand end) heard then is kept, with its
    // code, and handed back to the door in order once the deal is done.
    // 1 when it was kept.
    int HoldDuringDeal(std::uint32_t code, MJBody body);
    void StartDealHold() { m_bDealShowing = 1; }
    // The deal is done: the kept notifications are handled now.
    void ReleaseDealHold();
    // A table cleared or rebuilt from the server's state forgets them.
    void DropDealHold();
    // A new hand begins before the last one's deal was done: the last
    // hand's end, if it was kept, is handled now (its result must still
    // show); the moves kept before it are forgotten with the table.
    void EndHeldHand();
    int m_bDealShowing = 0;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> m_heldNotes;
    // Appends a tile to the seat's discards; nothing when the row is full.
    virtual void AddDiscard(int seat, int tile);
    virtual void AddFlower(int seat, int tile);

    // ---- Hooks of the hand flow and the drawn table ----------------------------
    // The notifications reach everything that draws, animates, times or
    // plays through these; here they do nothing, or only the model's part.
    // Bind and place the pictures of a seat's current tile, discards and
    // flowers (MJGame2LayoutDraw.cpp).
    virtual void LayoutCurrentTile(int seat);
    virtual void LayoutDiscards(int seat);
    virtual void LayoutFlowers(int seat);
    // The 排序 button, and the sort after a deal or a rebuild: the sweep over
    // the local standing row, then the sort (MJGame2Sort.cpp); laid melds
    // keep their places. Without a drawn table the row is sorted at once.
    virtual void OnSort();
    virtual void HideStartControl() {}
    // Hides the clock (its hand and digits follow the dial); the product
    // hides its info panel too.
    virtual void HideInfoAndClock();
    virtual void ThrowDice();
    virtual void SetPlaying() { m_bPlaying = 1; }
    virtual void ClearPlaying() { m_bPlaying = 0; }
    virtual void ShowWinEffect(int seat);
    // Lays the id list open at the end of the seat's hand, sorted and face
    // up, from place 1; with place 0 the list starts there and the tile the
    // sort leaves at place 0 is shown apart (MJGame2Layout.cpp).
    virtual void OpenHand(int seat, std::span<const int> ids, int withPlace0);
    // Writes the tile into place 0 and lays it apart, face up.
    virtual void ShowWinningTile(int seat, int tile);
    virtual void ShowWaitTableBanner();

    int m_bPlaying = 0;

    // ---- Hooks of the drawn table ------------------------------------------------
    // The engine's own flush of the pending texts, as a hook the table's
    // clearing goes through.
    virtual void FlushPendingTexts() { CEngineGame::FlushPendingTexts(); }
    // Releases a binding's control and hides its picture.
    virtual void ReleaseBindingPicture(MJBIND& bind);
    virtual void RebindTileControls() { RebindControls(); }

    // ---- Table layout and tile placement (MJGame2Layout.cpp) -----------------------
    // The scene the geometry is computed from, afresh on every call: the
    // scene size and screen class (the engine's scene and the host's screen
    // class once the engine has a screen, m_mjScene before), the wall's
    // stacks per side and the plate height.
    virtual MJTABLESCENE GetTableScene();
    MJTABLESCENE m_mjScene;
    void GetCenterBoxRect(MJRECT& out) override { out = MJCenterBoxRect(GetTableScene()); }
    // The table's regions in the current scene; a side outside 0-3 gives an
    // empty rectangle.
    MJRECT GetClockRect() { return MJClockRect(GetTableScene()); }
    MJRECT GetInfoPanelRect() { return MJInfoPanelRect(GetTableScene()); }
    MJRECT GetWallRect(int side) { return MJWallRect(GetTableScene(), side); }
    MJRECT GetHandAreaRect(int side) { return MJHandAreaRect(GetTableScene(), side); }
    MJRECT GetDiscardAreaRect(int side) { return MJDiscardAreaRect(GetTableScene(), side); }
    MJRECT GetFlowerAreaRect(int side) { return MJFlowerAreaRect(GetTableScene(), side); }
    MJRECT GetCurrentTileRect(int side) { return MJCurrentTileRect(GetTableScene(), side); }
    // The table rectangle of a wall place, empty for a place outside the wall.
    void GetWallPlaceRect(int place, MJRECT& out) override;
    void GetHandOrigin(int seat, int& x, int& y) override;
    // Sets the start position of a concealed hand place.
    virtual void LayoutHandPlace(int seat, int place, MJTILE& tile);
    virtual void LayoutWall();
    virtual void InitDiscardPlaces();
    virtual void InitFlowerPlaces();
    virtual void ClearCurrentTiles();
    // Melds: each takes the tiles out of the standing hand, then lays the
    // group in the seat's first free group (nothing when all four are laid).
    // The body is the 64-byte meld body (+16 the giver's chair, +20 the
    // claimed or kong tile, +24.. the hand tiles, +40 the replacement).
    void LayPengMeld(int seat, std::span<const std::uint8_t> body) override;
    void LayChiMeld(int seat, std::span<const std::uint8_t> body) override;
    void LayGangMeld(int seat, std::span<const std::uint8_t> body) override;
    virtual void LayConcealedGang(int seat, MJBody body);
    virtual void LayAddedGang(int seat, MJBody body);
    // The top place (17, 13, 9, 5) of the seat's first free group, -1 none.
    int FindFreeGroup(int seat);
    // Hand side of a pung or chow, and of an added kong.
    virtual void TakeMeldTiles(int seat, std::span<const std::uint8_t> body);
    virtual void TakeAddedGangTile(int seat, std::span<const std::uint8_t> body);
    // Moves the first standing tile into an empty place 0.
    virtual void FillDrawnPlace(int seat);
    // Redraws part of the table (MJ_REFRESH_*: everything, or the wall, the
    // hands, the flowers, the discards or the current tiles).
    virtual void RefreshTable(int part);
    // After a resize or on entering: scroll to the scene's bottom, lay out
    // the buttons, release every binding and redraw everything.
    virtual void Relayout();
    // What the redraw and the relayout ask of the drawn table.
    virtual void RedrawBackground() { CEngineGame::RefreshBackground(); }
    // The wall's pictures, the clock, and the redraw of the binding records
    // of a kind (MJGame2LayoutDraw.cpp, MJGame2FlowEngine.cpp).
    virtual void BindWallTiles();
    virtual void DrawClock();
    virtual void RedrawBindingsOfKind(int kind);
    virtual void ScrollToSceneBottom();
    virtual void InvalidateTable() { InvalidateAll(); }

    // ---- Hand flow: clock, count-down, claim windows, automatic play (MJGame2Flow.cpp)
    // Window timers of the game, and the clock timer's lowest id.
    static constexpr int kLookOnTimer = 7;
    static constexpr int kAutoDrawTimer = 10;
    static constexpr int kAutoDiscardTimer = 11;
    static constexpr int kClockTimerBase = 10000;
    // A window timer of the table view: the count-down tick, the draw and
    // discard on seat 0's behalf, the end of the look-on pause.
    void OnTimer(std::uint32_t timerId) override;
    // The count-down reached 0 (or the server ended it early).
    virtual void StartAutoTimers();
    // At the count-down's end, a claim the local player chose and the server
    // left pending is carried out (a pung, a kong, a win; a chow that fails
    // makes him draw). True when there was one: the count-down's end does
    // nothing more.
    bool CompletePendingClaim();
    // The local player's time ran out while the tile to draw is his: he draws.
    void DrawWhenTimeRanOut();
    void StopAutoTimers() override;
    // Disables the operation buttons and cancels a claim choice.
    virtual void EndClaimWindow();
    // Buttons 1 碰, 2 杠, 3 吃, 4 胡, 5 过: enabled (alpha 0.8, clickable) or
    // dimmed (alpha 0.3, no clicks); 杠 and 吃 return to their normal frame.
    virtual void EnableOperateButton(int button, int on);
    void EnableAllOperateButtons(int on) override;
    // 1 while the button is enabled.
    int IsOperateButtonEnabled(int button) const;
    void CheckOwnGang() override;
    // The own concealed kong: ids receives the standing tiles, pungs and
    // concealed kongs at their places, the 杠 option the four found; the
    // number of its tiles still standing (0 when there is none to declare).
    int FindStandingConcealedGang(std::array<int, kMJIdList>& ids);
    void OfferWinOnDraw(int options) override;
    // The first turn after the deal: the clock timer starts and the clock
    // points at the player to move, unless the hand has moved already.
    virtual void StartTurnClock();
    // The clock hand moves from one position (0-7, seat × 2) to another,
    // one position every 100 ms.
    virtual void MoveClockHand(int from, int to) { KX_MoveClockHand(from, to); }
    virtual void KX_MoveClockHand(int from, int to);
    // One step of the clock hand along its path (ten entries, -1 used).
    virtual void KX_Moveing(int* path);
    // The deal (MJ_EVENT_DICE_DONE), one seat's hand dealt (MJ_EVENT_DEAL_SEAT),
    // the flower show (MJ_EVENT_DEAL_DONE), one seat's flowers
    // (MJ_EVENT_FLOWER_SEAT) and the start of play (MJ_EVENT_FLOWERS_DONE).
    virtual void StartDealAnimation();
    virtual void DealAnimation();
    virtual void ShowSeatHand(int seat);
    virtual void RevealFlowers();
    virtual void ShowSeatFlowers(int seat);
    virtual void OnAfterDeal();
    // Runs those five events (data: the seat); 0 for another code.
    virtual int OnHandFlowEvent(std::uint32_t code, int data);

    // What the hand flow asks of the engine: an event queued to the game
    // after a delay, and the clock hand's path as an animation. Without an
    // engine the path is walked at once.
    virtual void QueueGameEvent(int code, int data, int delayMs);
    virtual void AnimateClockHand(std::array<int, 10> path);
    // Shows the operation button's state; frame is the button's frame offset
    // in the five-button strip, -1 to leave it.
    virtual void DrawOperateButton(int button, int on, int frame) { (void)button, (void)on, (void)frame; }
    virtual void ShowBaseStake() {}
    virtual void EnableLookOnButton() {}

    // The automatic play runs the player actions (MJGame2Actions.cpp) and
    // the trustee's step (MJGame2Trustee.cpp) on the local player's behalf.

    std::array<int, kMJClaimOptions> m_bOperateEnabled{};

    // ---- Game events (MJGame2Events.cpp) ---------------------------------------
    // The engine hands every queued game event here; the codes go by range
    // to the animation, tile, button and table events, anything else to the
    // product's own buttons. Nonzero frees the message's data.
    int OnGameEvent(std::uint32_t code, EngineData& data, std::uint32_t target) override;
    virtual int OnAnimEvent(std::uint32_t code, EngineData& data);
    virtual int OnTileEvent(std::uint32_t code, EngineData& data);
    virtual int OnButtonEvent(std::uint32_t code, EngineData& data);
    virtual int OnTableEvent(std::uint32_t code, EngineData& data);
    virtual int OnExtraEvent(std::uint32_t code, EngineData& data, std::uint32_t target) {
        (void)code, (void)data, (void)target;
        return 1;
    }
    // The binding record whose tile control is the given one, or null.
    MJBIND* FindBindingByControl(std::uint32_t control);

    // ---- Player actions (MJGame2Actions.cpp) -----------------------------------
    // Each does nothing for an onlooker. Requests that wait change the table
    // only on the server's 10; MJ_REPLY_PENDING leaves the claim pending for the end of
    // the count-down; any other answer changes nothing.
    virtual void OnPeng();
    virtual void OnGang();
    virtual void OnChi();
    virtual int OnHu() { return DeclareWin(); }
    // 0 for a pending win (MJ_REPLY_PENDING) or one that was not sent, else 1.
    virtual int DeclareWin();
    virtual void OnPass();
    // A click on a standing tile in the own discard turn: a flower is
    // declared, any other tile discarded.
    virtual void OnTileClick(const MJBIND& bind);
    // 1 when the server took the discard.
    virtual int DiscardTile(int place);
    virtual void DrawTile();
    // 1 when a replacement tile follows.
    virtual int DeclareFlower(int place);
    virtual int ExecPeng();
    // The pair is the two raised tiles, or the one candidate pair of the
    // option when one tile is raised; returns the chow test's result.
    virtual int ExecChi();
    virtual int ExecExposedGang();
    virtual int ExecConcealedGang(int tile);
    virtual int ExecAddedGang(int tile);
    // Clicks in a kong or chow choice: a tile is raised or lowered; a
    // complete choice is executed.
    virtual void OnGangChoiceClick(const MJBIND& bind);
    virtual void OnChiChoiceClick(const MJBIND& bind);
    // Locks every standing tile that takes no part in the choice.
    virtual void MarkGangCandidates();
    virtual void MarkChiCandidates();
    // Moves the dragged standing tile to the target place, shifting those in
    // between; -1 is the last standing place.
    virtual void DropHandTile(int target);
    // The 排序 button's sort; the drawn table runs the sweep first.
    virtual void SortLocalHand();
    // Sorts the local standing tiles from place `first` (0 takes in the
    // drawn tile) to the last standing place and redraws the hand.
    void SortLocalHandFrom(int first);
    // Where the running sweep's sort starts, fixed when the sweep starts: a
    // tile drawn while the hand sweeps stays in the drawn place.
    int m_nSortFirst = 1;

    // Hooks of the drawn table for the actions.
    virtual void ShowOperateButton(int button, int show) { (void)button, (void)show; }
    virtual void OnStart() {}
    virtual void RequestLookOn() {}
    // The drag of a standing tile within the local hand (MJGame2Drag.cpp):
    // the press takes the tile, moves carry its picture along the row, the
    // release (or leaving the hand area) drops it on the column below.
    virtual void OnTileDragStart(const MJBIND& bind);
    virtual void OnTileDragMove(const MJBIND& bind, EngineData& data);
    virtual void OnTileDrop(const MJBIND& bind);
    // The first standing local place whose column holds the point (relative
    // to the hand area), -1 none.
    int HandPlaceAt(int x, int y) override;
    // The dragged picture; without a drawn table the model keeps its centre.
    virtual void GetTilePictureCenter(const MJBIND& bind, int& x, int& y);
    virtual void SetTilePictureX(const MJBIND& bind, int x);
    virtual int GetTilePictureZ(const MJBIND& bind);
    virtual void SetTilePictureZ(const MJBIND& bind, int z);
    MJPOINT m_mjDragPicture;
    // The start of the game once the table is entered: the seats, the table
    // rebuilt for a hand in progress, the start or look-on control, the
    // whole table drawn and the music started when it is on.
    void OnGameStart() override;
    virtual void ShowStartControl() {}
    virtual void ShowLookOnControl() {}
    // A frame of the clock hand's animation; its data is the hand's path.
    virtual void OnClockFrame(EngineData& data);
    virtual void HideNoteBoard() {}

    // ---- Replacement tiles and the action hooks of the drawn table ---------------
    // The replacement tile after a kong (MJ_EVENT_GANG_TILE) or a flower
    // (MJ_EVENT_FLOWER_TILE). On the drawn table it arrives 200 ms later as
    // that engine event (MJGame2Flights.cpp); without one it is taken at once.
    virtual void QueueReplacement(int code, const MJDRAWREPLY& reply);
    virtual void OnReplacementTile(int code, const MJDRAWREPLY& reply);
    // Hides or shows the operation buttons of a claim.
    virtual void ShowOperateButtons(int show) { (void)show; }

    // ---- Flights and the joker mark (MJGame2Flights.cpp) ----------------------------
    // The local player's discard flies from its hand place to the current
    // tile (MJ_EVENT_DISCARD_FLIGHT_END at the end); the drawn tile flies into place 0
    // (MJ_EVENT_DRAW_FLIGHT_END). Without a drawn table nothing flies and no event follows.
    virtual void FlyDiscard(int place, int tile);
    virtual void FlyDrawnTile(int tile);
    virtual void OnDrawFlightEnd();
    virtual void OnDiscardFlightEnd();
    // Marks the joker just taken into place 0, draws the mark over its
    // picture and takes it away a second later (MJ_EVENT_JOKER_MARK_END, RemoveJokerMark).
    virtual void ShowJokerMark();
    virtual void RemoveJokerMark();
    // Hides a table object by id; nothing for one that does not exist.
    void HideTableEntity(std::uint32_t id);
    std::uint32_t m_nJokerMark = 0;

    // ---- The pointer over the tiles and buttons (MJGame2Hover.cpp) -------------------
    // The pointer entering (enter 1) or leaving a tile: the player's own
    // standing tile rises and sinks, an onlooker's tile brightens.
    virtual void OnTileHover(const MJBIND& bind, int enter);
    // A hand tile's picture in the raised or the normal row.
    virtual void ShowTileRaised(const MJBIND& bind, int raised);
    // Centre y of a local standing tile's picture, raised and at rest.
    int GetRaisedY();
    int GetNormalY() { return GetRaisedY() + 10; }
    // Every unmelded standing local tile's picture back at its place.
    virtual void RestoreHandPositions();
    virtual void OnButtonHover(EngineData& data);
    virtual void SetWaitCursor(int on);
    virtual void SetArrowCursor();

    // ---- The sort sweep (MJGame2Sort.cpp) ------------------------------------------
    virtual void OnSortSweepEnd();

    // ---- Table sounds, music, skin style and screenshot (MJGame2Options.cpp) ---------
    // The program's own sound of that number with the player's flags (0
    // waits for its end, 1 plays at once, 17 is dropped while another
    // plays); nothing while the player has silenced the game.
    void PlayTableSound(int sound, int flags) override;
    // Music on: "default.mp3" of the style's sound folder, looping.
    virtual void ToggleMusic();
    virtual int IsMusicOn() { return m_nMusic; }
    // The next of the three styles that is named and not the current one:
    // its pictures loaded, every picture object given them, the table redrawn.
    virtual void NextSkinStyle();
    // Gives every picture object whose picture was loaded again the new one.
    void RefreshPictureObjects();
    virtual void SaveScreenshot();

    // ---- Trustee mode, the layer's own default (the product replaces it) -------
    // Switches the mode on when the indicator is hidden, off when it is shown.
    virtual void ToggleTrustee();
    // One move at most on a count-down tick while the mode is on: passes every
    // claim and discards the drawn tile, or the first after it that is no joker.
    virtual void TrusteeStep();
    // The indicator is the one record of whether the mode is on. Here it is a
    // flag; the drawn table shows its picture and runs its colour cycle.
    virtual int IsTrusteeIndicatorShown() { return m_bTrusteeShown; }
    virtual void ShowTrusteeIndicator(int show);
    // On: a left click or a right-button press anywhere on the table reaches
    // the switch again, and the layer's own 托管 control takes no click.
    virtual void SetTrusteeMouse(int on);
    // 1 when the operation button of the claim option (kMJOption*) is
    // offered: enabled and taking clicks.
    virtual int IsOptionOffered(int option) { return IsOperateButtonEnabled(option + 1); }
    int m_bTrusteeShown = 0;

    // ---- The layer's own trustee indicator on the engine (MJGame2TrusteeIndicator.cpp)
    // The 托管 picture on a canvas centred on the table, hidden, with its
    // colour cycle queued held; made at game entry.
    virtual void CreateTrusteeIndicator();
    std::uint32_t m_nTrusteeCanvas = 0;
    std::uint32_t m_nTrusteeCycle = 0;

    // ---- Trustee mode ------------------------------------------------------------
    // Counts one own turn whose count-down ran out and on which the hand flow
    // played for the player; returns 1 when that makes the third in a row,
    // and the caller then switches trustee mode on. While the mode is on the
    // count stays at 3, so a count-down that still runs out leaves it on.
    int CountExpiredTurn();
    int IsTrusteeOn() const { return m_nTrustee >= 3 ? 1 : 0; }

    // The binding records; record 0 is never handed out.
    std::array<MJBIND, kMJBindRecords> m_mjBind{};

    // 0-2 while trustee mode is off: own turns in a row whose count-down ran
    // out; 3 while it is on. Any action of the player's own sets it to 0.
    unsigned m_nTrustee = 0;
    // Counted ticks between two trustee moves, and those since the last one.
    unsigned m_nTrusteeDelay = 2;
    unsigned m_nTrusteeTick = 0;

    // ---- The drawn table's places and the hand flow's animations (MJGame2LayoutDraw.cpp,
    // MJGame2FlowEngine.cpp) -------------------------------------------------------------
    // Binds a place in use that has no picture and draws the cell at the
    // region's origin plus the place's offset (one pixel in).
    void DrawPlace(int kind, int seat, int index, MJTILE& place, const MJPictureCell& cell, MJPOINT origin);
    // Whether the binding record shows that place (the seat is not compared
    // for the wall).
    bool BindingShowsPlace(int record, int kind, int seat, int index) const;
    // The four dice, their twelve strips of nine frames (one per value and
    // pair of dice), the empty strip a die shows before its first throw, and
    // the two channels: the first and third die, the second and fourth.
    static constexpr int kMJDieFrames = 9;
    std::array<FRAMESTRIP, 12> m_diceStrips{};
    std::array<std::array<FRAMEENTRY, kMJDieFrames>, 12> m_diceFrames{};
    FRAMESTRIP m_diceBlank{};
    std::array<std::uint32_t, 4> m_nDice{};
    std::array<std::uint32_t, 2> m_nDiceChannels{};

    // ---- Table graphics and entity binding (MJGame2Graphics*.cpp) -----------------------
    // Folders: "skins/<style>/" (which also becomes the resources' root) and
    // "sound/<name>/" under the program folder, each ending in '/'.
    std::string GetSkinPath(std::string_view style);
    std::string GetSoundPath(std::string_view name);
    // A style's table pictures; then the tile and button sizes follow the
    // screen and the two bar frame arrays are filled.
    virtual void LoadTableGraphics(const std::string& style);
    // The shared pictures, the settings of the game's ini file, the style's
    // table pictures and the table background; run once the screen exists.
    virtual void LoadCommonGraphics();
    // [SKIN] Default and [GAMESET] Music back to the ini file; false when
    // it cannot be written.
    virtual bool SaveSettings();
    void OnScreenReady() override { LoadCommonGraphics(); }
    void OnGameEnter() override { InitGameData(); }
    // Makes every table object once, in a fixed order (see the implementation).
    virtual void InitGameData();
    virtual void CreateTileEntities();
    virtual void CreateControls();
    virtual void CreateClock();
    virtual void CreateDealerMark();
    virtual void CreateSortHand();
    virtual void InitMouseMessages();
    // The steps the product (or the hand flow) supplies.
    virtual void CreateButtons() {}
    virtual void CreateInfoPanel() {}
    // Four empty 200 x 50 plates, index = side.
    virtual void CreateNamePlates();
    virtual void CreateDice();
    virtual void ReadAIWeights() {}
    virtual void InitExtraEntities() {}

    // The picture frame of a table button by its event code; all zero for
    // an unknown code or a picture not loaded.
    virtual PICTUREFRAME GetButtonFrame(int eventCode);
    // A picture button on plane 4 at (x, y) whose click sends the event code.
    virtual CONTROLREC* CreatePictureButton(int x, int y, const PICTUREFRAME& frame, int eventCode,
                                            std::uint32_t backColor);
    // Disabled: dimmed (alpha 0.3), still shown, taking no clicks.
    virtual void EnablePictureButton(CONTROLREC* button, int enable);
    virtual void DrawNamePlate(int side);
    // Where a side's wind marker and name plate go (centres, from the layout).
    virtual void GetWindMarkPos(int side, int& x, int& y);
    virtual void GetNamePlatePos(int side, int& x, int& y);
    virtual void PlaceWindMarks();

    // The binding pool: a free record 1-336 and a free tile control 1-31, 0
    // (logged) when all are taken.
    virtual int AllocEntity();
    virtual int AllocControl();
    // Sets the tile control's messages for the binding (they carry the
    // mouse state, through which the event finds the binding again).
    virtual void BindTileControl(MJBIND* bind);
    virtual void RebindControls();
    // Releases every binding whose place changed since it was drawn.
    virtual void CheckBindings();
    virtual void ReleaseBinding(MJTILE* place, MJBIND& bind);
    virtual void ReleaseAllBindings();
    void UpdateHand(int seat) override;

    // The objects made at game entry (0 before).
    std::uint32_t PictureKey(std::string_view caption) const;
    CFrameAnimEntity* BindingPicture(const MJBIND& bind) const;
    CONTROLREC* TileControl(int index);
    int IsTableCreated() const { return m_bTableCreated; }
    int GetOwnTileWidth() const { return m_nOwnTileWidth; }
    int GetOwnTileHeight() const { return m_nOwnTileHeight; }
    // How many times a tile picture was framed and placed (a redraw of an
    // unchanged table adds none).
    unsigned GetTileDrawCount() const { return m_nTileDraws; }

    std::string m_strStyle;
    std::array<std::string, 3> m_strStyles;
    int m_nStyleIndex = 0;
    int m_nMusic = 0;
    // The operation bar's and the system bar's frames: left end, right end, middle.
    std::array<PICTUREFRAME, 3> m_opBarFrames{};
    std::array<PICTUREFRAME, 3> m_sysBarFrames{};
    std::uint32_t m_nFlyEntity = 0;
    std::uint32_t m_nFlyChannel = 0;
    std::array<std::uint32_t, 32> m_nTileControls{};  // control ids, index 1-31
    std::uint32_t m_nClockDial = 0, m_nClockHand = 0, m_nClockTens = 0, m_nClockUnits = 0;
    std::uint32_t m_nClockChannel = 0;
    std::array<std::uint32_t, 4> m_nWindMarks{};   // 东 南 西 北
    std::array<std::uint32_t, 4> m_nNamePlates{};  // canvases, index = side
    std::uint32_t m_nSortHand = 0;
    std::uint32_t m_nSortChannel = 0;
    std::array<std::uint32_t, 5> m_nSortSparks{};

protected:
    // Frames and places a tile picture and shows it.
    void DrawTilePicture(CFrameAnimEntity& picture, const MJPictureCell& cell, int x, int y, int layer);
    std::uint32_t LoadTablePicture(std::string_view file, std::string_view caption, std::uint32_t key,
                                   bool preload = false);
    // The shared pictures the common loader takes.
    virtual std::span<const mjassets::PictureAsset> CommonPictures();
    void LogLine(std::string_view line) { GetSystemObject().Log(line); }
    // Whether the record shows that hand place.
    bool BindingShows(int record, int seat, int place) const;

private:
    // The door's table: one route per notification code (MJGame2Notify.cpp).
    struct TableRoute;
    static const TableRoute* FindTableRoute(std::uint32_t code);

    std::unordered_map<std::string, std::uint32_t> m_pictureKeys;
    int m_bTableCreated = 0;
    int m_nOwnTileWidth = 54;
    int m_nOwnTileHeight = 77;
    unsigned m_nTileDraws = 0;

protected:
    // 1 when another copy of the tile's face lies in a local pung.
    int HoldsPungOf(int tile);
    // A pung (meld kind 1) or chow (3) in the seat's first free group.
    void LayRowMeld(int seat, std::span<const std::uint8_t> body, int meld);
    MJREQUEST OwnHead();
    // The head naming the chair that follows the own chair and its player.
    MJREQUEST OnBehalfHead();
    MJSENDER OwnSender();
    // The host's mahjong connection; without one the request is not sent,
    // with a line in the log.
    IMJConnection* ConnectionFor(std::uint32_t request);
    // A line in the log for the framework's error text of a request and,
    // where the builder does not hand the reply code on (replyShown false),
    // for a reply other than 10 that made the status 0.
    void LogSendResult(std::uint32_t request, const MJSendResult& result, bool replyShown);
    // The sender's status, logged as above.
    int StatusOf(std::uint32_t request, const MJSendResult& result);
    // 1 for a tile id this table deals.
    int IsDealtTile(int tile);
    // The table's seconds, 0 to kMJMaxTableSeconds whatever the game
    // information holds: the enter-game and resync data reach it unbounded.
    int ClaimSeconds();
    int DiscardSeconds();
    int AutoExtraSeconds();
    // The tile's counting index, 0 for one outside the counting table.
    int FaceIndex(int tile);
    // A claim execution's reply: 1 for 10; MJ_REPLY_PENDING leaves the claim pending
    // in the given choice state; any other reply drops the claim (request:
    // the execution's code), with a line in the log.
    int ClaimOutcome(std::uint32_t request, int code, int choice);
    void StartOwnTurnAfterClaim();
    void AfterOwnGang(MJMeldBody& body, const MJDRAWREPLY& reply);
    // The tile just discarded by the chair, taken by a claim.
    void FreeCurrentTile(int chair);
    // The 杠 (button 2) or 吃 (3) button in the cancel frame of its choice, or back.
    void SetCancelFrame(int button, int cancel);
    // Sends the concealed kong and lays it; 1 when the server took it, with
    // the replacement tile in the reply.
    int MakeConcealedGang(int tile, MJDRAWREPLY& reply);
    // Raises or lowers a standing tile in a choice; null when it may not be picked.
    MJTILE* ToggleRaised(const MJBIND& bind);
    // A drag may start or go on from this tile.
    bool MayDrag(const MJBIND& bind);
};

// One step of the trustee indicator's colour cycle: three bytes from `rand`
// (each taken & 0xFF) make the new red, green and blue. The colour key
// 0xFF00FF and white are skipped: then 0 and `colour` unchanged. Otherwise
// `colour` becomes the new COLORREF and 1 says that every pixel of the old
// colour is to be given the new one.
int MJColorCycleStep(std::uint32_t& colour, const std::function<int()>& rand);
