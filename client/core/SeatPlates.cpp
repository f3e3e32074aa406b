/*
 * Keeps one plate record per screen side with the player's identity, voice folder and ready and
 * dealer flags. SetupSeats fills the records from the host and then assigns voices, which depend
 * on the voice sets just stored. Later calls name a chair, turn it into a side and change that
 * side's flags. Drawing is left to the host, which is asked to repaint after ResetPlates and
 * MarkSeat; the plain flag setters do not repaint.
 */
#include "client/core/SeatPlates.h"

#include <ctime>
#include <vector>

#include "client/core/GameInfo.h"
#include "platform/Gbk.h"
#include "platform/Random.h"

namespace {

constexpr std::size_t kVoicePathMax = 259;
constexpr std::size_t kNameMax = 31;

bool IsSide(int side) { return side >= 0 && side <= 3; }

}  // namespace

CGameInfo* CSeatPlates::GetGameInfo() { return Host().GetGameInfo(); }

SkinBitmapHandle CSeatPlates::LoadDealerBitmap() {
    m_hDealerBitmap = Host().GetSkinBitmap("MJ_ZHUANG");
    return m_hDealerBitmap;
}

// The side indexes the array unchecked, so callers must pass 0 to 3. The name is cut to 31 bytes
// without splitting a GBK character.
void CSeatPlates::FillSide(int side, int chair) {
    SEATPLATE& plate = m_plates[static_cast<std::size_t>(side)];
    plate.nChair = chair;
    plate.nUserID = Host().GetSeatUserID(chair);
    plate.nVoiceSet = Host().GetSeatVoiceSet(chair);
    plate.strName = platform::GbkCut(Host().GetSeatName(chair), kNameMax);
}

void CSeatPlates::SetupSeats() {
    const int mine = MyChair();
    FillSide(3, mine);
    FillSide(0, GetNextChair(mine));
    // With three chairs the opposite chair, taken modulo 4, is either already on another side or
    // not at the table, so plate 1 is left as it was.
    if (GetChairCount() != 3) FillSide(1, GetOppositeChair(mine));
    FillSide(2, GetPrevChair(mine));
    AssignVoices();
}

void CSeatPlates::AssignVoices() {
    std::vector<std::string> lists[2];
    Host().ListVoiceFolders(lists[0], lists[1]);
    // Without any voice folder the existing paths stay untouched.
    if (lists[0].empty() && lists[1].empty()) return;

    platform::SRand(static_cast<std::uint32_t>(std::time(nullptr)));
    const std::string base = Host().GetExeDir() + "sound\\";
    // Saved before the loop, because picked folders are erased from the lists. With two folders in
    // list 0 and three players of voice set 0, the first two get different folders and the third
    // gets the original first one.
    const std::string fallback[2] = {lists[0].empty() ? std::string() : lists[0].front(),
                                     lists[1].empty() ? std::string() : lists[1].front()};

    for (int chair = 0; chair < GetChairCount(); ++chair) {
        const int side = ChairToSide(chair);
        if (!IsSide(side)) continue;
        SEATPLATE& plate = m_plates[static_cast<std::size_t>(side)];
        std::string folder = base;
        if (plate.nVoiceSet == 0 || plate.nVoiceSet == 1) {
            auto& list = lists[plate.nVoiceSet];
            if (!list.empty()) {
                const std::size_t pick = static_cast<std::size_t>(platform::Rand()) % list.size();
                folder += list[pick];
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(pick));
            } else {
                folder += fallback[plate.nVoiceSet];
            }
        }
        folder += '\\';
        plate.strVoicePath = platform::GbkCut(folder, kVoicePathMax);
    }
}

void CSeatPlates::SetReadyFlags(int value) {
    for (auto& plate : m_plates) plate.bReady = value;
}

void CSeatPlates::SetDealerFlags(int value) {
    for (auto& plate : m_plates) plate.bDealer = value;
}

// Changes just this chair's plate. Moving the dealer mark also needs the old one cleared, as
// ResetPlates does with SetDealerFlags(0).
void CSeatPlates::SetDealer(int chair, int value) {
    const int side = ChairToSide(chair);
    if (IsSide(side)) m_plates[static_cast<std::size_t>(side)].bDealer = value;
}

void CSeatPlates::RepaintPlate(int side) {
    if (IsSide(side)) Host().DrawNamePlate(side);
}

void CSeatPlates::ResetPlates() {
    SetDealerFlags(0);
    SetReadyFlags(1);
    // Without game information no plate is marked as dealer, but the repaint still follows.
    if (CGameInfo* info = GetGameInfo()) SetDealer(info->GetDealerChair(), 1);
    for (int side = 0; side < 4; ++side) {
        if (side == 1 && GetChairCount() == 3) continue;
        RepaintPlate(side);
    }
}

// Returns the side that was marked, or -1 when the chair maps to none; nothing is changed or
// repainted then.
int CSeatPlates::MarkSeat(int chair) {
    const int side = ChairToSide(chair);
    if (!IsSide(side)) return -1;
    m_plates[static_cast<std::size_t>(side)].bReady = 1;
    RepaintPlate(side);
    return side;
}

void CSeatPlates::RefreshPlates() { ResetPlates(); }

// The pointer refers to the live record, so later changes show through it; an unknown side gives
// null.
const SEATPLATE* CSeatPlates::GetPlate(int side) const {
    return IsSide(side) ? &m_plates[static_cast<std::size_t>(side)] : nullptr;
}

std::uint32_t CSeatPlates::GetNameColour(int side) const {
    const SEATPLATE* plate = GetPlate(side);
    return (plate && plate->bReady) ? kReadyColour : kIdleColour;
}
