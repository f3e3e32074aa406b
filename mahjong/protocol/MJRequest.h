// The mahjong requests on the wire: their codes, the 16-byte head MJREQUEST
// that opens every body, the bodies themselves, the reply of a tile taken
// from the wall (MJDRAWREPLY) and what each sender makes of the server's
// answer. Every field is a little-endian 32-bit integer, written one by one;
// every byte a body does not name is zero.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Request codes.
inline constexpr std::uint32_t MJ_REQ_LOOKON = 221050;
inline constexpr std::uint32_t MJ_REQ_LOOKON_ANSWER = 221052;
inline constexpr std::uint32_t MJ_REQ_DISCARD = 221080;
inline constexpr std::uint32_t MJ_REQ_DRAW = 229000;
inline constexpr std::uint32_t MJ_REQ_PASS = 229005;
inline constexpr std::uint32_t MJ_REQ_PENG_CLAIM = 229010;
inline constexpr std::uint32_t MJ_REQ_GANG_CLAIM = 229015;
inline constexpr std::uint32_t MJ_REQ_CHI_CLAIM = 229020;
inline constexpr std::uint32_t MJ_REQ_PENG_EXEC = 229025;
inline constexpr std::uint32_t MJ_REQ_CHI_EXEC = 229030;
inline constexpr std::uint32_t MJ_REQ_GANG_EXEC = 229045;  // kong on a discard
inline constexpr std::uint32_t MJ_REQ_CONCEALED_GANG_EXEC = 229047;
inline constexpr std::uint32_t MJ_REQ_ADDED_GANG_EXEC = 229049;
inline constexpr std::uint32_t MJ_REQ_FLOWER = 229060;
inline constexpr std::uint32_t MJ_REQ_WIN = 229080;
inline constexpr std::uint32_t MJ_REQ_BACK_AT_TABLE = 229500;
inline constexpr std::uint32_t MJ_REQ_EXIT_REQUEST = 400006;
inline constexpr std::uint32_t MJ_REQ_EXIT_ANSWER = 400007;
// Codes above this one are the mahjong layer's.
inline constexpr std::uint32_t MJ_REQ_FIRST_CODE = 220000;

// Reply codes the callers tell apart.
inline constexpr int MJ_REPLY_DONE = 10;
inline constexpr int MJ_REPLY_PENDING = 210050;  // not carried out yet
inline constexpr int MJ_REPLY_NO_TILE = 229101;  // draw, flower: the wall gave nothing
inline constexpr int MJ_REPLY_REFUSED = 229450;  // discard refused
inline constexpr int MJ_REPLY_NOT_SENT = 10100;  // the discard request itself failed
inline constexpr int MJ_REPLY_TIMEOUT = 1030;    // from the framework
inline constexpr int MJ_REPLY_NOT_CONNECTED = 1031;

// Kinds of the kong claim, the win and the back-at-table report.
inline constexpr int MJ_GANG_ON_DISCARD = 1;
inline constexpr int MJ_GANG_ADDED = 2;
inline constexpr int MJ_WIN_ON_DISCARD = 1;
inline constexpr int MJ_WIN_ON_DRAW = 2;
inline constexpr int MJ_WIN_ROBBED_GANG = 4;
inline constexpr int MJ_BACK_AT_TABLE = 1;

// Body lengths.
inline constexpr std::size_t MJ_LEN_HEAD = 16;
inline constexpr std::size_t MJ_LEN_LOOKON = 32;
inline constexpr std::size_t MJ_LEN_LOOKON_ANSWER = 40;
inline constexpr std::size_t MJ_LEN_DISCARD_BUFFER = 360;
inline constexpr std::size_t MJ_LEN_DISCARD_HEAD = 104;  // plus 4 per tile
inline constexpr std::size_t MJ_LEN_DRAW = 96;
inline constexpr std::size_t MJ_LEN_PASS = 40;
inline constexpr std::size_t MJ_LEN_MELD = 64;
inline constexpr std::size_t MJ_LEN_FLOWER = 44;
inline constexpr std::size_t MJ_LEN_WIN = 48;
inline constexpr std::size_t MJ_LEN_BACK_AT_TABLE = 32;
inline constexpr std::size_t MJ_LEN_EXIT_REQUEST = 80;
inline constexpr std::size_t MJ_LEN_EXIT_ANSWER = 40;
inline constexpr std::size_t MJ_LEN_DRAW_REPLY = 32;
inline constexpr std::size_t MJ_LEN_GANG_CLAIM_REPLY = 48;

// The head of every body: the player the request is about. In a request on
// behalf of another player it names that player.
struct MJREQUEST {
    int nUserId = 0;
    int nRoomId = 0;
    int nTableNo = 0;
    int nChair = 0;
    void WriteTo(std::span<std::uint8_t> body) const;
};

// Who sends a draw or a discard: the client's own table, chair and user id.
struct MJSENDER {
    int nTableNo = 0;
    int nChair = 0;
    int nUserId = 0;
};

// The 64-byte meld body of the pung, chow and kong requests.
using MJMeldBody = std::array<std::uint8_t, MJ_LEN_MELD>;

std::vector<std::uint8_t> MJMakeLookOnRequest(const MJREQUEST& head);
std::vector<std::uint8_t> MJMakeLookOnAnswer(const MJREQUEST& head, int watcherUserId, int allow);
// The own discard of one tile (108 bytes) and the discard on behalf of the
// player in the following chair (104 bytes, no tile).
std::vector<std::uint8_t> MJMakeDiscard(const MJREQUEST& head, const MJSENDER& sender, std::string_view machineId,
                                        int tile);
std::vector<std::uint8_t> MJMakeDiscardOnBehalf(const MJREQUEST& head, const MJSENDER& sender,
                                                std::string_view machineId);
std::vector<std::uint8_t> MJMakeDraw(const MJREQUEST& head, const MJSENDER& sender);
std::vector<std::uint8_t> MJMakePass(const MJREQUEST& head, int chair, int tile);
// +16 chair, +20 tile, +24, +28, +32 three ids, +36 kind.
MJMeldBody MJMakeMeld(const MJREQUEST& head, int chair, int tile, int a, int b, int c, int kind);
std::vector<std::uint8_t> MJMakeFlower(const MJREQUEST& head, int tile);
std::vector<std::uint8_t> MJMakeWin(const MJREQUEST& head, int chair, int tile, int kind, int extra);
std::vector<std::uint8_t> MJMakeBackAtTable(const MJREQUEST& head, int kind);
// The reason is GBK, cut to 63 bytes on a character boundary.
std::vector<std::uint8_t> MJMakeExitRequest(const MJREQUEST& head, std::string_view reason);
std::vector<std::uint8_t> MJMakeExitAnswer(const MJREQUEST& head, int requesterUserId, int agree);

// The reply of the own draw, the flower and the kong executions: a tile
// taken from the wall. Words 0 and 4-7 are kept as they came, unread.
struct MJDRAWREPLY {
    std::array<std::int32_t, 8> words{};
    int GetTile() const { return words[1]; }  // -1: none
    int GetWallPlace() const { return words[2]; }
    int GetOptions() const { return words[3]; }  // bit 3: the tile completes a win
    void SetTile(int tile) { words[1] = tile; }
    bool MayWin() const { return (GetOptions() & 8) != 0; }
};

// Reads a reply body: the first 32 bytes, or as many as came. False when
// the reply is too short to hold the tile, its place and the options; the
// record is then left as it was.
bool MJDecodeDrawReply(std::span<const std::uint8_t> body, MJDRAWREPLY& out);

// What each sender makes of a request's outcome: `ok` is the connection's
// result, `code` the reply code it stored (0 when none) and `body` the reply.
// The draw and the flower: 1 when a tile came back (code 10 and a reply that
// holds one); 229101 or a short reply leave -1 in the tile field.
int MJDrawOutcome(bool ok, int code, std::span<const std::uint8_t> body, MJDRAWREPLY& out);
// The kong executions: 1 when done; the reply record filled as for the draw.
int MJGangExecOutcome(bool ok, int code, std::span<const std::uint8_t> body, MJDRAWREPLY& out);
// The kong claim: 1 when done; the first 48 bytes of the reply copied out.
int MJGangClaimOutcome(bool ok, int code, std::span<const std::uint8_t> body,
                       std::array<std::uint8_t, MJ_LEN_GANG_CLAIM_REPLY>& out);
// The yes/no senders of the executions: 1 when the server answered 10.
int MJDoneOutcome(bool ok, int code);
// The senders that return the server's code: the code, or `failure` when
// the request failed.
int MJCodeOutcome(bool ok, int code, int failure);

// Whether a discard answered with this code (MJCodeOutcome with 10100) may
// be drawn as made: not when it was refused, could not be sent, timed out,
// found no connection, or came back without a code.
bool MJDiscardAccepted(int code);
