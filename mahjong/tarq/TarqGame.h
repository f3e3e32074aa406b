// CTarqGame: the game object that runs in this product. It fixes the rules
// (144 tiles with 8 flowers and jokers), tightens three claim rules (no
// kong of a face just punged unless another four is held, no discard of the
// face just chowed, 杠 offered again after a refused concealed kong), plays
// on for the player before the local one while he is away, and owns the
// trustee mode with its automatic player.
//
// This part works on the model; the product's pictures and buttons join it
// through the hooks at the end, which the drawn table overrides.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ButtonFrame.h"
#include "engine/StateControl.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/tarq/TarqAutoPlayer.h"
#include "mahjong/tarq/TarqTableLayout.h"
#include "mahjong/tarq/TarqTrustee.h"

class CTarqGame : public CMJGame2 {
public:
    CTarqGame(CMJGameHost& host, EngineHost& engineHost, ResourceManager& resources);

    // ---- Rules -------------------------------------------------------------
    unsigned GetRuleFlags() override { return 0x81092003; }
    int GetTileCount() override { return 144; }
    int GetFlowerCount() override { return 8; }
    int GetWallStacksPerSide() override { return 18; }
    int GetHandSize() override { return 14; }

    // ---- Claim rules (TarqGameClaims.cpp) -------------------------------------
    // After the player's own pung the kong check is the product's: no 杠 for
    // the punged face alone. Otherwise the layer's own.
    void CheckOwnGang() override;
    // 1 when 杠 is offered after a pung of the tile.
    int CheckOwnGang(int pengTile);
    // After a chow: the claimed face may not be discarded in this turn.
    void LockClaimedFace(int tile);
    // Unlocks only the standing tiles of a face held four times, never the
    // face punged in this turn.
    void MarkGangCandidates() override;
    int ExecPeng() override;
    int ExecChi() override;
    // A refusal offers 杠 again; on success the replacement is taken at
    // once, after a short pause.
    int ExecConcealedGang(int tile) override;
    int DiscardTile(int place) override;
    // The operation bar shows while 吃, 杠, 碰 or 胡 is offered; 过 alone
    // does not show it.
    void EnableOperateButton(int button, int on) override;

    // ---- Flow (TarqGameFlow.cpp) ------------------------------------------------
    // The count-down, the look-on pause and the play on behalf of seat 0
    // while he is away, then the trustee's move.
    void OnTimer(std::uint32_t timerId) override;
    void OnPlayerLeaveReturn(MJBody body) override;
    void OnAfterDeal() override;
    // The layer's new hand, with every dice display hidden.
    void OnNewHand() override;
    void OnHandEnd(MJBody record) override;
    void OnStart() override;
    void RequestLookOn() override;

    // ---- Rebuild after the table was sent again (TarqGameResync.cpp) ------------
    // The layer's rebuild with the base stake, the joker frame and the
    // operation bar hidden; a player tells the server he is back (229500)
    // and gets the options of his turn.
    void ResyncTable() override;

    // ---- Trustee mode -----------------------------------------------------------
    // Reads the automatic player's weights from the game's ini file.
    void ReadAIWeights() override;
    void ToggleTrustee() override { m_trustee.ToggleTrustee(); }
    void TrusteeStep() override { m_trustee.TrusteeStep(); }
    int ChooseDiscard() { return m_player.ChooseDiscard(); }

    // ---- The product's panels (TarqGamePanels.cpp) --------------------------------
    // Drawn on the engine's canvases, which exist from game entry on; before
    // that these draw nothing.
    // Wall places still holding a tile, among the table's tiles.
    int CountWallTiles();
    // The info panel with the base stake and the tiles left in the wall.
    void DrawInfoPanel();
    // After the deal: the dice display on a large screen, then the panel
    // with the stake row only.
    void ShowBaseStake() override;
    // 1: the dealer's dice display shows the throw's first two dice; 0: every
    // dice display is hidden.
    void ShowDicePanel(int show);

    // The panel canvas, cleared and drawn with the items, centred at pos.
    virtual void DrawPanelCanvas(const std::vector<TARQPANELITEM>& items, MJPOINT pos);
    // A side's dice canvas drawn with the items and shown; seat -1 hides all.
    virtual void DrawDiceCanvas(int seat, const std::vector<TARQPANELITEM>& items);
    // The joker canvas: the frame and the turned-up joker's face, or empty.
    virtual void DrawJokerFrame();
    // The joker canvas hidden, between hands.
    void HideJokerFrame();
    // The layer's clock, then the info panel.
    void HideInfoAndClock() override;
    // After a wall change: the layer's binding, then the panel while a game runs.
    void BindWallTiles() override;
    // The layer's throw, then the local seat's "dice.wav".
    void ThrowDice() override;
    // The seat's voice folder and the file, unless the program is silent.
    virtual void PlayVoiceFile(int seat, std::string_view file);

    // ---- The product's pictures and objects (TarqGameGraphics.cpp) -----------------
    // The layer's shared pictures without its start, look-on and wind-marker
    // pictures; the style's pictures with the settlement picture.
    std::span<const mjassets::PictureAsset> CommonPictures() override;
    void LoadTableGraphics(const std::string& style) override;
    // At game entry: the joker canvas, the system buttons, the panel, dice
    // and indicator pictures, the trustee indicator, the look-on and start
    // buttons, each from the shared "Common" folder.
    void InitExtraEntities() override;
    void CreateInfoPanel() override;
    // Four plates (index = side), each with a dice display turning with it.
    void CreateNamePlates() override;
    // The product's indicator is its own picture (InitExtraEntities).
    void CreateTrusteeIndicator() override {}
    // A button whose four frames are the states of the named picture and
    // whose click sends the event; null when the engine refused it.
    CStateControl* CreateStateButton(std::string_view picture, int eventCode);
    // The trustee indicator's picture, animated while shown.
    void ShowTrusteeIndicator(int show) override;

    // ---- Buttons (TarqGameGraphicsButtons.cpp) -------------------------------------
    // The five claim buttons in the operation bar (slots 过 胡 杠 碰 吃), and a
    // system bar that is never shown but whose height sets the table's margins.
    void CreateButtons() override;
    // Never shown to an onlooker: the operation bar and the five system buttons.
    void ShowSystemButtons(int show) override;
    void LayoutSystemButtons() override;
    // A claim button enabled or dimmed, with its cell of the strip (-1 keeps it).
    void DrawOperateButton(int button, int on, int frame) override;
    virtual void ShowOperateBar(int show);
    void NextSkinStyle() override;
    void ShowStartControl() override;
    void HideStartControl() override;
    void ShowLookOnControl() override;
    void EnableLookOnButton() override;
    virtual void DisableLookOnButton();
    virtual void EnableTrusteeButton(int enable);
    // The objects of the product's table (null or 0 before game entry).
    CONTROLREC* OperateButton(int button);
    BUTTONFRAME* OperateBar();
    CStateControl* SystemButton(int eventCode);
    std::uint32_t m_nJokerCanvas = 0;
    std::uint32_t m_nInfoPanel = 0;
    std::uint32_t m_nTrusteePicture = 0;
    std::array<std::uint32_t, 4> m_nDiceCanvases{};    // index = side
    std::array<std::uint32_t, 5> m_nOperateButtons{};  // controls of 碰 杠 吃 胡 过
    std::uint32_t m_nOperateBar = 0;                   // controls of the bars
    std::uint32_t m_nSystemBar = 0;
    // State buttons by event: the five system buttons, look-on and start.
    std::array<std::pair<int, std::uint32_t>, 7> m_stateButtons{};

    // ---- Hooks of the product's table ---------------------------------------------
    // Fills and shows the settlement of the hand just ended, in the view set
    // by SetSettlementView (TarqGameSettlement.cpp).
    virtual void ShowSettlement(MJBody record);
    // The pause before a concealed kong's replacement tile is taken.
    virtual void PauseMs(int ms);

    // The tile claimed by the player's last pung, -1 none; it lives until the
    // next discard, concealed kong or deal.
    int m_nPengTile = -1;
    // The player before the local one (seat 0) is being played for, and the
    // discards made for him by timer 11 since he was last seen.
    int m_bPrevAbsent = 0;
    int m_nPrevDiscards = 0;

    // ---- Settlement (TarqGameSettlement.cpp) -----------------------------------
    // Where the settlement of a hand shows: the product's window.
    class ISettlementView {
    public:
        virtual ~ISettlementView() = default;
        virtual void ShowSettlement(MJBody record) = 0;
    };
    void SetSettlementView(ISettlementView* view) { m_pSettlementView = view; }
    // The settlement closed: the table is made ready for the next hand,
    // unless a hand already runs again.
    virtual void OnSettlementClosed();

private:
    ISettlementView* m_pSettlementView = nullptr;

    // The trustee's view of the table: the product's buttons and actions.
    class TrusteeTable : public ITarqTrusteeTable {
    public:
        explicit TrusteeTable(CTarqGame& game) : m_game(game) {}
        int IsOptionOffered(int option) override { return m_game.IsOptionOffered(option); }
        void OnHu() override { m_game.OnHu(); }
        void OnGang() override { m_game.OnGang(); }
        void OnPeng() override { m_game.OnPeng(); }
        void OnPass() override { m_game.OnPass(); }
        void ExecConcealedGang(int tile) override { m_game.ExecConcealedGang(tile); }
        void ExecAddedGang(int tile) override { m_game.ExecAddedGang(tile); }
        void DeclareFlower(int place) override { m_game.DeclareFlower(place); }
        void DiscardTile(int place) override { m_game.DiscardTile(place); }
        int IsTrusteeIndicatorShown() override { return m_game.IsTrusteeIndicatorShown(); }
        void ShowTrusteeIndicator(int show) override { m_game.ShowTrusteeIndicator(show); }
        void SetTrusteeMouse(int on) override { m_game.SetTrusteeMouse(on); }
        void EnableTrusteeButton(int enable) override { m_game.EnableTrusteeButton(enable); }
        void AddChatLine(const std::string& line) override;

    private:
        CTarqGame& m_game;
    };

    // The seat-0 part of a count-down tick while he is away; false when the
    // tick ends there, without the trustee's move.
    bool PlayForAbsentPlayer();

    CTarqAutoPlayer m_player;
    TrusteeTable m_table;
    CTarqTrustee m_trustee;
};
