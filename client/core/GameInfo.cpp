/*
 * Answers questions about the table and the hand by reading words from byte records, and derives a
 * chat line and panel sizes. The accessors go through SettingsInt or RoundInt, which fetch the
 * record from a virtual getter on each call, so a subclass need only supply the bytes. Nothing is
 * cached, and a changed record shows in the next answer. The texts and sizes also draw on Host().
 */
#include "client/core/GameInfo.h"

#include <cstdio>

#include "client/core/ChatMarkup.h"
#include "platform/ByteFields.h"

namespace {

constexpr int kNone = -1;

// The shift is done unsigned so that a set sign bit is not smeared; the result is 0 or 1.
int Bit(int word, int bit) { return (static_cast<std::uint32_t>(word) >> bit) & 1u; }

}  // namespace

// The base drops incoming records and hands out empty spans, so until a subclass overrides the
// getters every word reads as its fallback.
void CGameInfo::CopyTableRecord(std::span<const std::uint8_t>) {}
void CGameInfo::CopyRoundRecord(std::span<const std::uint8_t>) {}
std::span<std::uint8_t> CGameInfo::GetSettings() { return {}; }
std::span<std::uint8_t> CGameInfo::GetTableState() { return {}; }
std::span<std::uint8_t> CGameInfo::GetRoundRecord() { return {}; }

// The fallback belongs to the caller: -1 where 0 would be a real chair, tile or place, otherwise
// 0. A new accessor has to choose accordingly.
int CGameInfo::SettingsInt(std::size_t offset, int fallback) {
    return platform::ReadI32(GetSettings(), offset, fallback);
}

int CGameInfo::RoundInt(std::size_t offset, int fallback) {
    return platform::ReadI32(GetRoundRecord(), offset, fallback);
}

int CGameInfo::GetSetting112() { return SettingsInt(112); }
// Goes through the virtual accessor, so an override of the tile id changes this answer too. A
// missing word and a stored -1 both mean no joker.
int CGameInfo::HasJokerTile() { return GetJokerTileId() != -1 ? 1 : 0; }
// Bits 8 and 0 of the flags word at offset 56 answer this and IsHandRunning; without a record both
// are 0.
int CGameInfo::HasTurnDrawn() { return Bit(GetTableFlags(), 8); }
int CGameInfo::IsHandRunning() { return Bit(GetTableFlags(), 0); }
int CGameInfo::GetSetting108() { return SettingsInt(108); }
int CGameInfo::GetConcealedKongFace() { return SettingsInt(116); }
// The raw word, not reduced to 0 or 1, so test it against zero as FormatRoundSummary does.
int CGameInfo::IsSilverTable() { return SettingsInt(84); }
int CGameInfo::GetSortSwitch() { return SettingsInt(120); }
int CGameInfo::GetSortSubstitute() { return SettingsInt(124); }
int CGameInfo::GetSetting88() { return SettingsInt(88); }

// The hand-result record opens with a flags word at offset 0, from which four accessors take bits
// 1, 24, 25 and 26. Without a record all four answer 0, so a 0 does not prove that a result has
// arrived.
int CGameInfo::IsDrawnHand() { return Bit(RoundInt(0), 1); }
int CGameInfo::IsWinTileApart() { return Bit(RoundInt(0), 25); }
int CGameInfo::GetRoundFlag24() { return Bit(RoundInt(0), 24); }
int CGameInfo::GetRoundFlag26() { return Bit(RoundInt(0), 26); }
int CGameInfo::GetWinnerChair() { return RoundInt(680, kNone); }

int CGameInfo::GetTableFlags() { return SettingsInt(56); }
// Writes into the subclass's own record through the span, so the bit accessors see the new value
// at once. The whole word is replaced: to change one flag, start from GetTableFlags. The outcome
// of the write is not reported.
void CGameInfo::SetTableFlags(int value) { (void)platform::WriteI32(GetSettings(), 56, value); }
int CGameInfo::GetDealerChair() { return SettingsInt(44, kNone); }
int CGameInfo::GetSetting48() { return SettingsInt(48); }
int CGameInfo::GetTurnChair() { return SettingsInt(52, kNone); }
int CGameInfo::GetFrontEndPlace() { return SettingsInt(152, kNone); }
int CGameInfo::GetDealStartPlace() { return SettingsInt(128, kNone); }
int CGameInfo::GetBackEndTaken() { return SettingsInt(148); }

void CGameInfo::GetDice(int (&dice)[4]) {
    // Four consecutive words at offsets 92, 96, 100 and 104; a die the record does not hold
    // becomes 0.
    for (std::size_t i = 0; i < 4; ++i) dice[i] = SettingsInt(92 + 4 * i);
}

int CGameInfo::GetStakePoints() { return SettingsInt(40); }
int CGameInfo::GetStakeSilver() { return SettingsInt(36); }
int CGameInfo::GetRoundNumber() { return SettingsInt(32); }
int CGameInfo::GetJokerTileId() { return SettingsInt(144, kNone); }
int CGameInfo::GetJokerWallPlace() { return SettingsInt(132, kNone); }
int CGameInfo::GetJokerFace1() { return SettingsInt(136, kNone); }
int CGameInfo::GetJokerFace2() { return SettingsInt(140, kNone); }
int CGameInfo::GetTurnOptions() { return SettingsInt(60); }

int CGameInfo::GetTileList(std::span<int>) { return 0; }
int CGameInfo::GetSeatTiles(int, std::span<int>) { return 0; }
int CGameInfo::GetInt(int) { return 0; }

int CGameInfo::GetSetting76() { return SettingsInt(76); }
int CGameInfo::GetDiscardSeconds() { return SettingsInt(72); }
int CGameInfo::GetClaimSeconds() { return SettingsInt(156); }
int CGameInfo::GetAutoExtraSeconds() { return SettingsInt(160); }

std::string CGameInfo::GetTaiUnit() { return {}; }
std::string CGameInfo::GetGangUnit() { return "杠"; }
std::string CGameInfo::GetEnteredLine() { return {}; }

// Builds one line of chat markup. The stake, its unit word and the format all follow the same
// silver test, so they have to change together.
std::string CGameInfo::FormatRoundSummary() {
    const bool silver = IsSilverTable() != 0;
    // A '<' in the name would start a new segment and break the colouring, so the name is
    // neutralised before it goes in. The dealer's chair can be -1 here, when no record is held.
    const std::string dealer = NeutraliseMarkup(Host().GetSeatName(GetDealerChair()));
    const std::string unit = GetTaiUnit();
    const int stake = silver ? GetStakeSilver() : GetStakePoints();
    // "c=255" is pure red in 0x00BBGGRR, and the "<>" behind each value returns to the default tag
    // format. Both formats must take the same arguments in the same order, as the calls below
    // serve either.
    const char* format = silver ? "【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 两\r\n"
                                : "【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 分\r\n";
    // The first pass writes nothing and only measures, without the NUL. The second needs the same
    // arguments, or the text would be cut or leave zero bytes at its end.
    const int length = std::snprintf(nullptr, 0, format, GetRoundNumber(), dealer.c_str(), unit.c_str(), stake);
    if (length <= 0) return {};
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(line.data(), line.size(), format, GetRoundNumber(), dealer.c_str(), unit.c_str(), stake);
    // Takes off the byte reserved for snprintf's NUL, which would otherwise count as part of the
    // string.
    line.resize(static_cast<std::size_t>(length));
    return line;
}

std::string CGameInfo::FormatRoundResult() { return {}; }

int CGameInfo::GetPlateWidth() { return 250; }
int CGameInfo::GetPlateHeight() { return 24; }

int CGameInfo::GetWindowWidth() {
    // Multiplied before dividing, because 14 / 18 alone is 0 in integers. A width of 1024 gives
    // 14336 / 18 = 796, and 786 on a small screen.
    const int width = Host().GetScreenWidth() * 14 / 18;
    return Host().IsSmallScreen() ? width - 10 : width;
}

int CGameInfo::GetAdvertHeight() { return Host().GetScreenHeight() / 6; }

// The double height needs both conditions; a large screen gets 36 whatever the table parameter.
int CGameInfo::GetOperateHeight() { return (Host().IsSmallScreen() && GetTableParam3() == 2) ? 72 : 36; }

// A fixed part plus one row per chair: four chairs take 4 × 16 + 56 = 120 on a small screen and 4
// × 32 + 72 = 200 otherwise.
int CGameInfo::GetPlayerListHeight() {
    const int n = GetChairCount();
    return Host().IsSmallScreen() ? n * 16 + 56 : n * 32 + 72;
}

// Only the row height depends on the screen here: four chairs take 132 or 164.
int CGameInfo::GetResultsHeight() {
    const int n = GetChairCount();
    return Host().IsSmallScreen() ? n * 16 + 68 : n * 24 + 68;
}
