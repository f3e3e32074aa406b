// The bodies of the mahjong notifications, decoded. Every decoder checks the
// body's length before it reads a field and returns nothing for a body too
// short for the fields it names (a deal, for the ids it counts); counts are
// capped to the lists, texts are bounded copies that end at the first zero byte. Chairs,
// tile ids and wall places come as they arrived: the game checks them
// against the table before it uses them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

using MJBody = std::span<const std::uint8_t>;

// Notification codes of the mahjong table.
inline constexpr std::uint32_t MJN_PLAYER_STARTED = 201160;
inline constexpr std::uint32_t MJN_PLAYER_QUIT = 211000;
inline constexpr std::uint32_t MJN_SCORE_UPDATE = 211030;
inline constexpr std::uint32_t MJN_NEW_HAND = 211040;
inline constexpr std::uint32_t MJN_HAND_RESULT = 211080;
inline constexpr std::uint32_t MJN_WAIT_TABLE = 211300;
inline constexpr std::uint32_t MJN_ADVERT_TEXT = 211400;
inline constexpr std::uint32_t MJN_LOOKON_ASKED = 221050;
inline constexpr std::uint32_t MJN_LOOKON_ANSWER = 221160;
inline constexpr std::uint32_t MJN_DISCARD = 221170;
inline constexpr std::uint32_t MJN_DEAL = 221200;
inline constexpr std::uint32_t MJN_DRAWN = 229160;
inline constexpr std::uint32_t MJN_COUNTDOWN_END = 229165;
inline constexpr std::uint32_t MJN_PENG_CLAIMED = 229170;
inline constexpr std::uint32_t MJN_CHI_CLAIMED = 229175;
inline constexpr std::uint32_t MJN_GANG_CLAIMED = 229180;
inline constexpr std::uint32_t MJN_PENG_PLACED = 229185;
inline constexpr std::uint32_t MJN_CHI_PLACED = 229190;
inline constexpr std::uint32_t MJN_GANG_PLACED = 229195;  // on a discard
inline constexpr std::uint32_t MJN_CONCEALED_GANG = 229197;
inline constexpr std::uint32_t MJN_ADDED_GANG = 229199;
inline constexpr std::uint32_t MJN_FLOWER = 229210;
inline constexpr std::uint32_t MJN_NETWORK_BROKEN = 229405;
inline constexpr std::uint32_t MJN_LEAVE_RETURN = 229500;
inline constexpr std::uint32_t MJN_EXIT_REQUEST = 400006;
inline constexpr std::uint32_t MJN_EXIT_ANSWER = 400007;

// Sizes of the two hand records.
inline constexpr std::size_t MJ_LEN_TABLE_RECORD = 932;
inline constexpr std::size_t MJ_LEN_ROUND_RECORD = 1676;
inline constexpr std::size_t MJ_LEN_ROUND_ENTRY = 172;
inline constexpr int MJ_MAX_ROUND_ENTRIES = 4;

// Claim flags of a discard, per chair.
inline constexpr int MJ_CLAIM_PENG = 1 << 0;
inline constexpr int MJ_CLAIM_GANG = 1 << 1;
inline constexpr int MJ_CLAIM_CHI = 1 << 2;
inline constexpr int MJ_CLAIM_HU = 1 << 3;
inline constexpr int MJ_CLAIM_PASS = 1 << 5;

// Texts kept by the client: the advert buffer and the leave reason.
inline constexpr std::size_t MJ_ADVERT_TEXT_SIZE = 256;
inline constexpr std::size_t MJ_EXIT_REASON_SIZE = 64;

struct MJStartedNote {
    int nUserId = 0;
    int nChair = 0;
};  // 201160
struct MJQuitNote {
    int nUserId = 0;
    int bForced = 0;
    int nPoints = 0;
    int nSilver = 0;
};  // 211000
struct MJLookOnAskNote {
    int nUserId = 0;
};  // 221050
struct MJLookOnAnswerNote {
    int nChair = 0;
    int nUserId = 0;
    int bAllowed = 0;
};                      // 221160
struct MJDiscardNote {  // 221170
    int nChair = 0;
    std::array<int, 4> nFlags{};
    int nTile = 0;
};
struct MJDealNote {  // 221200
    int nChair = 0;
    int nCount = 0;              // the ids taken, 0 to 32
    std::array<int, 32> nIds{};  // -1 after the last
};
struct MJDrawnNote {
    int nChair = 0;
    int nTile = 0;
    int nPlace = 0;
};  // 229160
struct MJClaimedNote {
    int nChair = 0;
};                          // 229170, 229175
struct MJGangClaimedNote {  // 229180
    int nChair = 0;         // the kong player
    int nRobChair = 0;      // chair and tile for the robbing option
    int nTile = 0;
    int nKind = 0;  // 1 on a discard, 2 added to a pung
    std::array<int, 4> nFlags{};
};
// 229185, 229190 and the three kong codes: the meld body as the request had it.
struct MJMeldNote {
    int nChair = 0;
    int nDiscarder = 0;
    int nReplacePlace = -1;  // kongs: wall place of the replacement tile (+44)
    MJBody body;             // the whole body, for the meld layout
};
struct MJFlowerNote {
    int nChair = 0;
    int nFlower = 0;
    int nReplacement = -1;
    int nPlace = -1;
};  // 229210
struct MJLeaveReturnNote {
    int nChair = 0;
    int nKind = 0;
};  // 229500
struct MJExitRequestNote {
    int nUserId = 0;
    std::string reason;
};  // 400006
struct MJExitAnswerNote {
    int nUserId = 0;
    int nRequester = 0;
    int bAgreed = 0;
};  // 400007

std::optional<MJStartedNote> MJDecodeStarted(MJBody body);
std::optional<MJQuitNote> MJDecodeQuit(MJBody body);
// The text at +32, at most 255 bytes; nothing for a body that ends before +32.
std::optional<std::string> MJDecodeAdvertText(MJBody body);
std::optional<MJLookOnAskNote> MJDecodeLookOnAsk(MJBody body);
std::optional<MJLookOnAnswerNote> MJDecodeLookOnAnswer(MJBody body);
std::optional<MJDiscardNote> MJDecodeDiscard(MJBody body);
std::optional<MJDealNote> MJDecodeDeal(MJBody body);
std::optional<MJDrawnNote> MJDecodeDrawn(MJBody body);
std::optional<MJClaimedNote> MJDecodeClaimed(MJBody body);
std::optional<MJGangClaimedNote> MJDecodeGangClaimed(MJBody body);
// Pung and chow: the 64-byte meld body; kongs also need the place at +44.
std::optional<MJMeldNote> MJDecodeMeld(std::uint32_t code, MJBody body);
std::optional<MJFlowerNote> MJDecodeFlower(MJBody body);
std::optional<MJLeaveReturnNote> MJDecodeLeaveReturn(MJBody body);
// The reason at +16, at most 63 bytes of its 64-byte field.
std::optional<MJExitRequestNote> MJDecodeExitRequest(MJBody body);
std::optional<MJExitAnswerNote> MJDecodeExitAnswer(MJBody body);

// The number of 172-byte entries after a round record: the count at +724,
// capped at 4 and at the entries that arrived; 0 for a short record.
int MJRoundEntryCount(MJBody body);
// A bounded copy of a zero-terminated text field of at most `width` bytes
// (the last one kept for the terminator), stopping at the body's end.
std::string MJBoundedText(MJBody body, std::size_t offset, std::size_t width);
