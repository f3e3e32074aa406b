// The trustee's side of the hand simulator: reads one table state a line on
// stdin, lets the real trustee code make its move on the model, and writes
// that move on stdout. The simulator (mjsim.py) plays the hands by the test
// server's rules and asks this program whenever the trustee would act.
//
// A state line, whitespace-separated integers:
//   policy (0 the product's automatic player, 1 the layer's default step)
//   offered options (bits: 1 碰, 2 杠, 4 吃, 8 胡, 32 过)
//   own turn (1 while the clock points at the local player)
//   joker face (a tile id, -1 none)
//   n, then n ids of the local hand from place 0 (-1: place 0 empty)
//   for each chair 0-3 (the local player is chair 0):
//     d, then d discard ids; m, then m melds, each as kind (1 pung, 2 kong,
//     3 chow), k and k ids
// The answer is one of: "hu", "gang", "peng", "pass", "concealed <tile>",
// "added <tile>", "flower <tile>", "discard <tile>", "none".
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "mahjong/table/MJGame2.h"
#include "mahjong/tarq/TarqAutoPlayer.h"
#include "mahjong/tarq/TarqTrustee.h"
#include "tests/mahjong/FakeMJHost.h"

namespace {

constexpr int kOptionBits[kMJClaimOptions] = {1, 2, 4, 8, 32};  // in option order

struct Move {
    std::string text = "none";
    void Set(const std::string& name, int tile = -1) { text = tile < 0 ? name : name + " " + std::to_string(tile); }
};

// The product's rules on the model; the actions only record the move.
class SimGame : public CMJGame2 {
public:
    SimGame(FakeMJHost& host, Move& move) : CMJGame2(host, host.engine, host.resources), m_move(move) {}
    int GetTileCount() override { return 144; }
    unsigned GetRuleFlags() override { return 0x81092003; }
    void OnPass() override { m_move.Set("pass"); }
    int DiscardTile(int place) override { return m_move.Set("discard", Id(place)), 1; }
    int DeclareFlower(int place) override { return m_move.Set("flower", Id(place)), 1; }
    int Id(int place) { return m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)].nId; }

private:
    Move& m_move;
};

class SimTable : public ITarqTrusteeTable {
public:
    SimTable(SimGame& game, Move& move) : m_game(game), m_move(move) {}
    int offered = 0;
    int IsOptionOffered(int option) override { return offered & kOptionBits[option] ? 1 : 0; }
    void OnHu() override { m_move.Set("hu"); }
    void OnGang() override {
        m_move.Set("gang");
        if (m_game.IsSeatToDiscard(kMJLocalSeat)) m_game.MarkGangCandidates();
    }
    void OnPeng() override { m_move.Set("peng"); }
    void OnPass() override { m_move.Set("pass"); }
    void ExecConcealedGang(int tile) override { m_move.Set("concealed", tile); }
    void ExecAddedGang(int tile) override { m_move.Set("added", tile); }
    void DeclareFlower(int place) override { m_move.Set("flower", m_game.Id(place)); }
    void DiscardTile(int place) override { m_move.Set("discard", m_game.Id(place)); }
    int IsTrusteeIndicatorShown() override { return 1; }
    void ShowTrusteeIndicator(int) override {}
    void SetTrusteeMouse(int) override {}
    void EnableTrusteeButton(int) override {}
    void AddChatLine(const std::string&) override {}

private:
    SimGame& m_game;
    Move& m_move;
};

// Reads n, then n ids.
std::vector<int> ReadList(std::istream& in) {
    int n = 0;
    in >> n;
    std::vector<int> ids;
    for (int i = 0; i < n && in; ++i) {
        int id = -1;
        in >> id;
        ids.push_back(id);
    }
    return ids;
}

std::string Play(const std::string& line) {
    std::istringstream in(line);
    int policy = 0, offered = 0, ownTurn = 0, joker = -1;
    in >> policy >> offered >> ownTurn >> joker;
    if (!in) return "none";

    FakeMJHost host;
    host.chairNo = host.seatHost.chairNo = 0;
    host.info.Set(136, joker);
    Move move;
    SimGame game(host, move);
    game.ClearTable();
    game.SetClockPos(ownTurn ? 6 : 2);
    for (std::size_t o = 0; o < kMJClaimOptions; ++o) {
        const int on = offered & kOptionBits[o] ? 1 : 0;
        game.m_mjClaim[o].bOffered = on;
        game.m_bOperateEnabled[o] = on;
    }

    auto& own = game.m_mjHand[kMJLocalSeat];
    const std::vector<int> hand = ReadList(in);
    int place = 0;
    for (; place < static_cast<int>(hand.size()) && place < kMJConcealed; ++place) {
        if (hand[static_cast<std::size_t>(place)] < 0) continue;
        own[static_cast<std::size_t>(place)] = MJTILE{
            .nId = hand[static_cast<std::size_t>(place)], .nFace = 1, .bStanding = 1, .bInUse = 1};
    }
    for (int chair = 0; chair < 4 && in; ++chair) {
        const int seat = game.ChairToSeat(chair);
        if (seat < 0) return "none";
        auto& discards = game.m_mjDiscard[static_cast<std::size_t>(seat)];
        const std::vector<int> d = ReadList(in);
        for (std::size_t i = 0; i < d.size() && i < discards.size(); ++i)
            discards[i] = MJTILE{.nId = d[i], .nFace = 1, .bInUse = 1};
        int melds = 0;
        in >> melds;
        auto& row = game.m_mjHand[static_cast<std::size_t>(seat)];
        int next = seat == kMJLocalSeat ? place : 0;
        for (int m = 0; m < melds && in; ++m) {
            int kind = 0;
            in >> kind;
            for (int id : ReadList(in)) {
                if (next >= kMJHandScan) continue;
                row[static_cast<std::size_t>(next++)] = MJTILE{.nId = id, .nFace = 1, .bInUse = 1, .nMeld = kind};
            }
        }
    }

    game.m_nTrustee = 3;
    game.m_nTrusteeDelay = 1;
    if (policy == 1) {
        game.TrusteeStep();
    } else {
        CTarqAutoPlayer player(game);
        SimTable table(game, move);
        table.offered = offered;
        CTarqTrustee trustee(game, player, table);
        trustee.TrusteeStep();
    }
    return move.text;
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) std::cout << Play(line) << '\n' << std::flush;
    return 0;
}
