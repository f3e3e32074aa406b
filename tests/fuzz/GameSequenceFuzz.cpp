// libFuzzer target for the product's game object through whole hands: the
// drawn table (the generated pictures of VARNEL_PROGRAM_DIR, a 1024 x 768
// screen with no window) entered as the table pane enters it, then fed a
// sequence of steps read from the input:
//   - the table's notifications, routed as the mahjong handler routes them,
//     each body built from its record's layout with fields the input picks
//     (mostly chairs of the table, tiles it deals, wall places it has);
//   - time: engine frames on a fake clock, with the table view's window
//     timers (the count-down, the automatic draw and discard, the look-on
//     pause) firing when they come due;
//   - the player's own actions as mouse clicks through the engine: on a
//     tile of his hand (discard, flower, the kong and chow choices), on the
//     claim buttons, the start, look-on, sort and trustee buttons, anywhere
//     on the table, a drag along the hand, the settlement closed;
//   - what the server answers to his requests: the reply code and the tile
//     a draw, flower or kong brings.
// The first byte chooses the seat (a player, an onlooker, or a player
// coming back to a hand in progress) and the screen (800 x 600 or 1024 x 768). Faults are what the sanitizers and the
// resource manager's fatal path report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "client/core/SeatPlates.h"
#include "engine/ResourceManager.h"
#include "mahjong/protocol/MJConnectionInterface.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/tarq/Settlement.h"
#include "mahjong/tarq/TarqGame.h"
#include "mahjong/tarq/TarqGameData.h"
#include "platform/ByteFields.h"
#include "tests/client/core/FakeSeatHost.h"
#include "tests/fuzz/FuzzEngineHost.h"
#include "tests/fuzz/FuzzSteps.h"
#include "tests/fuzz/MJBodyTemplates.h"
#include "tests/fuzz/NoSound.h"

namespace {

using namespace fuzzsteps;

// The shared resources, as in the program: pictures are loaded once.
ResourceManager& SharedResources() {
    static ResourceManager* shared = [] {
        auto* r = new ResourceManager;
        r->SetExitFunction([](int) { std::abort(); });
        return r;
    }();
    return *shared;
}

// The server as the game's requests meet it: every answer is the one the
// input chose last (the request going out or not, the reply code, the tile
// a draw brings), given as each sender's comment says.
class ScriptedConnection : public IMJConnection {
public:
    int result = 1;
    int replyCode = 10;
    MJDRAWREPLY reply;

    MJSendResult Sent() const { return {result, result ? replyCode : 0, {}}; }
    MJSendResult Answered(int status) const { return {status, result ? replyCode : 0, {}}; }
    MJSendResult Accepted() const { return Answered(result && replyCode == 10); }
    MJSendResult TileCame(MJDRAWREPLY& r) const {
        r = reply;
        return Answered(result && reply.GetTile() >= 0);
    }

    MJSendResult RequestLookOn() override { return Sent(); }
    MJSendResult AnswerLookOn(int, int) override { return Sent(); }
    MJSendResult SendPass(Body) override { return Sent(); }
    MJSendResult SendWin(Body) override { return Answered(result ? replyCode : 0); }
    MJSendResult SendGangExec(std::uint32_t, Body, MJDRAWREPLY& r) override {
        r = reply;
        return Accepted();
    }
    MJSendResult SendPengExec(Body) override { return Accepted(); }
    MJSendResult SendChiExec(Body) override { return Accepted(); }
    MJSendResult SendChiClaim(Body) override { return Sent(); }
    MJSendResult SendPengClaim(Body) override { return Sent(); }
    MJSendResult SendGangClaim(Body, GangClaimReply&) override { return Accepted(); }
    MJSendResult SendDiscardGetCode(Body) override { return Answered(result ? replyCode : MJ_REPLY_NOT_SENT); }
    MJSendResult SendDiscardNoCheck(Body) override { return Sent(); }
    MJSendResult SendDraw(Body, MJDRAWREPLY& r) override { return TileCame(r); }
    MJSendResult SendDrawNoCheck(Body) override { return Sent(); }
    MJSendResult SendFlower(Body, MJDRAWREPLY& r) override { return TileCame(r); }
    MJSendResult SendLeaveReturn(int) override { return Sent(); }
};

// The application around the game: the product's game information, the
// seat plates, the table view's window timers on the fake clock.
class TableHost : public CMJGameHost {
public:
    static constexpr int kClockId = 10000;
    FakeSeatHost seats;
    CTarqGameData info{seats};
    CSeatPlates plates{seats};
    ScriptedConnection connection;
    FuzzEngineHost engine;
    int lookOn = 0, gameData = 0, ready = 1;
    const CMJGame2* game = nullptr;
    std::map<int, std::pair<std::uint32_t, int>> timers;  // id: (due, period)

    TableHost() {
        seats.gameInfo = &info;
        seats.chairNo = kOwnChair;
        for (int chair = 0; chair < 4; ++chair)
            seats.seats[chair] = {UserOf(chair), chair & 1, "seat" + std::to_string(chair)};
    }
    static int UserOf(int chair) { return chair == kOwnChair ? 1001 : 2000 + chair; }

    int GetUserID() override { return lookOn ? 3003 : 1001; }
    int GetRoomID() override { return 3; }
    int GetTableNo() override { return 5; }
    int GetChairNo() override { return kOwnChair; }
    int IsLookOn() override { return lookOn; }
    int GetSeatUserID(int chair) override { return chair >= 0 && chair < 4 ? UserOf(chair) : 0; }
    CGameInfo* GetGameInfo() override { return &info; }
    CSeatPlates* GetSeatPlates() override { return &plates; }
    IMJConnection* GetMJConnection() override { return &connection; }
    std::span<const std::uint8_t> GetGameData() override { return info.GetGameData(); }
    int IsSilent() override { return 0; }
    void PlaySoundFile(const std::string&) override {}
    std::string GetMachineId() override { return "00163e5a7b9c"; }
    void WriteLog(const std::string&) override {}
    std::string GetSeatName(int chair) override { return seats.GetSeatName(chair); }
    void SetTableTimer(int id, int ms) override { timers[id] = {engine.now + static_cast<std::uint32_t>(ms), ms}; }
    void KillTableTimer(int id) override { timers.erase(id); }
    void StartClockTimer() override { timers[kClockId] = {engine.now + 1000, 1000}; }
    int IsClockTimerRunning() override { return timers.count(kClockId) ? 1 : 0; }
    int GetClockTimerId() override { return timers.count(kClockId) ? kClockId : 0; }
    int SendReady(std::string& error) override {
        if (!ready) error = "座位已满";
        return ready;
    }
    int HasGameData() override { return gameData; }
    int small = 0;
    int IsSmallScreen() override { return small; }
    // As the mahjong application answers it: the game's playing flag.
    int IsGameRunning() override { return game && game->m_bPlaying ? 1 : 0; }
};

// The table's settlement shown as the dialog reads it.
class SettlementView : public CTarqGame::ISettlementView {
public:
    explicit SettlementView(CTarqGameData& info) : m_info(info) {}
    void ShowSettlement(MJBody) override {
        const SETTLEMENT s = ReadSettlement(m_info);
        (void)MakeSettlementRows(s, {"a", "b", "c", "d"}, {2000, 2001, 1001, 2003});
        for (int chair = 0; chair < kSettlementChairs; ++chair) (void)MakeSettlementItems(s, chair);
        open = true;
    }
    bool open = false;

private:
    CTarqGameData& m_info;
};

class Game : public CTarqGame {
public:
    explicit Game(TableHost& host) : CTarqGame(host, host.engine, SharedResources()) { host.game = this; }
    void PauseMs(int) override {}
};

class Table {
public:
    Table() : game(host) {}
    ~Table() { game.Shutdown(); }

    void Enter(StepReader& in) {
        const std::uint8_t how = in.Byte();
        host.lookOn = how % 8 == 7;
        if (how % 8 == 6) {
            // Back to a hand in progress: the table record and the own tiles.
            host.gameData = 1;
            std::vector<std::uint8_t> record = MakeTableRecord(in, {});
            PutInt(record, 56, 0x101);
            host.info.CopyTableRecord(record);
        }
        game.SetSettlementView(&settlement);
        game.InitDefaults();
        game.Init();
        const bool large = how & 8;
        host.seats.screenWidth = large ? 1024 : 800;
        host.seats.screenHeight = large ? 768 : 600;
        host.small = !large;
        game.InitScreen(nullptr, host.seats.screenWidth, host.seats.screenHeight);
        game.OnScreenInit();
        game.OnScreenReady();
        game.OnGameEnter();
        game.OnGameStart();
    }

    void Step(StepReader& in) {
        switch (in.Byte() % 16) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6: {
                const std::uint32_t code = kTableCodes[in.Byte() % std::size(kTableCodes)];
                Notify(code, MakeTableBody(in, code, [this](int kind, int index) { return TileOnTable(kind, index); }));
                break;
            }
            case 7:
            case 8: Advance(10u * (in.Byte() + 1)); break;
            case 9: NextTimer(); break;
            case 10:
            case 11: ClickTile(in.Byte() % kMJHandScan); break;
            case 12: ClickButton(in.Byte()); break;
            case 13: Drag(in.Byte() % kMJHandScan, in.Byte() % kMJHandScan); break;
            case 14: Answer(in); break;
            case 15: {
                const std::uint8_t what = in.Byte();
                if (what < 64 && settlement.open) {
                    settlement.open = false;
                    game.OnSettlementClosed();
                } else {
                    Click(in.Word() % 1024, in.Word() % 768, what & 1);
                }
                break;
            }
        }
    }

private:
    // A tile id the table shows: kind 0 the local hand, 1 the current
    // tiles, 2 the discards of a seat, 3 the flowers.
    int TileOnTable(int kind, int index) {
        const MJTILE* t = nullptr;
        switch (kind) {
            case 0: t = &game.m_mjHand[kMJLocalSeat][static_cast<std::size_t>(index % kMJHandScan)]; break;
            case 1: t = &game.m_mjCurrent[static_cast<std::size_t>(index % kMJSeats)]; break;
            case 2:
                t = &game.m_mjDiscard[static_cast<std::size_t>(index % kMJSeats)]
                                     [static_cast<std::size_t>(index / 4 % 8)];
                break;
            default: t = &game.m_mjFlower[static_cast<std::size_t>(index % kMJSeats)][0]; break;
        }
        return t->bInUse && t->nId >= 0 && t->nId < 144 ? t->nId : -1;
    }

    // As the mahjong notification handler hands the codes on.
    void Notify(std::uint32_t code, const std::vector<std::uint8_t>& body) {
        switch (code) {
            case MJN_NEW_HAND:
                host.info.CopyTableRecord(body);
                host.plates.ResetPlates();
                game.OnNewHand();
                break;
            case MJN_HAND_RESULT:
                host.info.CopyRoundRecord(body);
                game.OnHandEnd(body);
                break;
            case MJN_PLAYER_STARTED:
                if (auto note = MJDecodeStarted(body)) host.plates.MarkSeat(note->nChair);
                break;
            case MJN_DISCARD:
                if (!MJDecodeDiscard(body)) break;
                host.StartClockTimer();
                game.OnDiscard(body);
                break;
            case MJN_DEAL: game.OnDealTiles(body); break;
            case MJN_DRAWN: game.OnTileDrawn(body); break;
            case MJN_COUNTDOWN_END: game.OnCountdownEnd(body); break;
            case MJN_PENG_CLAIMED: game.OnPengClaimed(body); break;
            case MJN_CHI_CLAIMED: game.OnChiClaimed(body); break;
            case MJN_GANG_CLAIMED: game.OnGangClaimed(body); break;
            case MJN_PENG_PLACED: game.OnPengPlaced(body); break;
            case MJN_CHI_PLACED: game.OnChiPlaced(body); break;
            case MJN_GANG_PLACED:
            case MJN_CONCEALED_GANG:
            case MJN_ADDED_GANG: game.OnGangPlaced(code, body); break;
            case MJN_FLOWER: game.OnFlower(body); break;
            case MJN_LEAVE_RETURN: game.OnPlayerLeaveReturn(body); break;
            case MJN_LOOKON_ANSWER:
                if (MJDecodeLookOnAnswer(body)) game.OnWatcherInfo(body);
                break;
            case MJN_WAIT_TABLE:
                if (!host.IsGameRunning()) game.ShowWaitTableBanner();
                break;
            default: break;
        }
    }

    // One frame of the engine after ms of the fake clock.
    void Frame(std::uint32_t ms) {
        host.engine.now += ms;
        (void)game.OnFrameTimer();
    }

    // The window timers due by then fire in time order, with frames between.
    void Advance(std::uint32_t ms) {
        const std::uint32_t end = host.engine.now + ms;
        for (int guard = 0; guard < 200 && host.engine.now < end; ++guard) {
            while (FireDueTimer(host.engine.now)) {}
            Frame(std::min<std::uint32_t>(30, end - host.engine.now));
        }
    }
    bool FireDueTimer(std::uint32_t by) {
        auto next = host.timers.end();
        for (auto it = host.timers.begin(); it != host.timers.end(); ++it)
            if (it->second.first <= by && (next == host.timers.end() || it->second.first < next->second.first))
                next = it;
        if (next == host.timers.end()) return false;
        const int id = next->first;
        // A window timer repeats until it is killed; one due several times
        // over fires once.
        next->second.first = by + static_cast<std::uint32_t>(std::max(next->second.second, 1));
        game.OnTimer(static_cast<std::uint32_t>(id));
        return true;
    }
    // Straight to the next window timer.
    void NextTimer() {
        std::uint32_t due = UINT32_MAX;
        for (const auto& [id, t] : host.timers) due = std::min(due, t.first);
        if (due == UINT32_MAX || due - host.engine.now > 60000) return;
        host.engine.now = std::max(host.engine.now, due);
        (void)FireDueTimer(host.engine.now);
        Frame(0);
    }

    void Click(int x, int y, bool right = false) {
        game.OnMouseMove(0, x, y);
        if (right) {
            game.OnRButtonDown(0, x, y);
            game.OnRButtonUp(0, x, y);
        } else {
            game.OnLButtonDown(0, x, y);
            game.OnLButtonUp(0, x, y);
        }
        Frame(30);
    }
    bool CentreOf(const CEngineEntity* e, int& x, int& y) {
        if (!e) return false;
        x = e->GetX();
        y = e->GetY();
        return true;
    }
    const CEngineEntity* TilePicture(int place) {
        const int record = game.m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)].nObject;
        if (record <= 0 || record >= static_cast<int>(game.m_mjBind.size())) return nullptr;
        return game.BindingPicture(game.m_mjBind[static_cast<std::size_t>(record)]);
    }
    void ClickTile(int place) {
        int x, y;
        if (CentreOf(TilePicture(place), x, y)) Click(x, y);
    }
    // The claim buttons 1 碰 2 杠 3 吃 4 胡 5 过, then the start, look-on,
    // sort and trustee buttons.
    void ClickButton(std::uint8_t which) {
        const CEngineEntity* e = nullptr;
        if (which % 9 < 5) {
            if (CONTROLREC* c = game.OperateButton(which % 9 + 1)) e = c->pEntity;
        } else {
            static constexpr int kEvents[] = {210023, 210024, 210032, 210033};
            if (CStateControl* c = game.SystemButton(kEvents[which % 9 - 5])) e = c->GetEntity();
        }
        int x, y;
        if (CentreOf(e, x, y)) Click(x, y);
    }
    void Drag(int from, int to) {
        int x, y, tx, ty;
        if (!CentreOf(TilePicture(from), x, y)) return;
        if (!CentreOf(TilePicture(to), tx, ty)) tx = x + 200, ty = y;
        game.OnMouseMove(0, x, y);
        game.OnLButtonDown(0, x, y);
        Frame(30);
        game.OnMouseMove(0, tx, ty);
        Frame(30);
        game.OnLButtonUp(0, tx, ty);
        Frame(30);
    }
    // The server's next answers: the connection's outcome, the reply code,
    // the tile a draw brings with its wall place and options.
    void Answer(StepReader& in) {
        static constexpr int kCodes[] = {10, 10, 10, 210050, 229450, 10100, 229101, 0};
        const std::uint8_t b = in.Byte();
        host.connection.result = b % 16 != 15;
        host.connection.replyCode = kCodes[b / 16 % std::size(kCodes)];
        host.ready = b >> 7;
        MJDRAWREPLY& r = host.connection.reply;
        r.words[1] = PickField(in, Field::Tile, [this](int kind, int index) { return TileOnTable(kind, index); });
        r.words[2] = PickField(in, Field::Place, {});
        r.words[3] = PickField(in, Field::Flags, {});
    }

    TableHost host;
    SettlementView settlement{host.info};

public:
    Game game;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The fuzz build has no window: the table's pictures come from the
    // program folder the script generated.
    if (!std::getenv("VARNEL_PROGRAM_DIR")) {
        std::fprintf(stderr, "VARNEL_PROGRAM_DIR must name a program folder with the generated pictures\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StepReader in(data, size);
    Table table;
    table.Enter(in);
    for (int steps = 0; steps < 400 && !in.AtEnd(); ++steps) table.Step(in);
    return 0;
}
