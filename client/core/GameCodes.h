// The framework's codes on the game connection: the requests it sends, the
// reply codes it reads, and the notifications the server pushes. The
// mahjong layer names its own codes beside its own messages.
#pragma once

#include <cstdint>

// Requests (CGameConnection).
inline constexpr std::uint32_t GR_ENTER_GAME = 200110;
inline constexpr std::uint32_t GR_CHECK_VERSION = 201001;
inline constexpr std::uint32_t GR_REPORT_STATS = 201020;
inline constexpr std::uint32_t GR_SEND_LEAVE = 201120;     // not awaited
inline constexpr std::uint32_t GR_REQUEST_LEAVE = 201125;  // awaited: the server may refuse
inline constexpr std::uint32_t GR_QUERY_GAME_RUNNING = 201130;
inline constexpr std::uint32_t GR_RESYNC_TABLE = 201140;
inline constexpr std::uint32_t GR_SEND_READY = 201160;
inline constexpr std::uint32_t GR_REQUEST_201180 = 201180;
inline constexpr std::uint32_t GR_CALL_PLAYER = 201200;
inline constexpr std::uint32_t GR_SEND_CHAT = 201210;
inline constexpr std::uint32_t GR_SEND_CHAT2 = 201211;

// Reply codes.
inline constexpr std::uint32_t UR_TABLE_DATA = 10;  // resync: the table data follows
inline constexpr std::uint32_t UR_OBJECT_NOT_EXIST = 1000;
inline constexpr std::uint32_t UR_OBJECT_EXIST = 1001;
inline constexpr std::uint32_t UR_OPERATE_FAILED = 1010;
inline constexpr std::uint32_t UR_REQUEST_UNKNOWN = 10000;
inline constexpr std::uint32_t UR_GAME_ENTERED = 200500;  // enter game: the game data follows
inline constexpr std::uint32_t UR_AUTH_FAILED = 210008;
inline constexpr std::uint32_t UR_GAME_NOT_READY = 210010;  // no looking on yet
inline constexpr std::uint32_t UR_NO_LOOKER_PLACE = 210020;
inline constexpr std::uint32_t UR_GAME_RUNNING = 210030;
inline constexpr std::uint32_t UR_ENTER_FAILED_1 = 210060;
inline constexpr std::uint32_t UR_ENTER_FAILED_2 = 210070;
inline constexpr std::uint32_t UR_ENTER_FAILED_3 = 210078;
inline constexpr std::uint32_t UR_LEAVE_RANDOM_WAIT = 210085;  // random table: seconds to wait first
inline constexpr std::uint32_t UR_LEAVE_REFUSED = 210086;

// Notifications (CGameNotifyHandler). The call notification has the code
// of the call request, the chat notification that of the chat request.
inline constexpr std::uint32_t GN_PLAYER_CALLED = GR_CALL_PLAYER;
inline constexpr std::uint32_t GN_CHAT_MESSAGE = GR_SEND_CHAT;
inline constexpr std::uint32_t GN_PLAYER_QUIT = 211000;
inline constexpr std::uint32_t GN_LOOK_ON_ENDED = 211010;
inline constexpr std::uint32_t GN_SEAT_UPDATE = 211011;
inline constexpr std::uint32_t GN_LOOKER_LEFT = 211020;
inline constexpr std::uint32_t GN_LOBBY_POST = 211025;
inline constexpr std::uint32_t GN_RANDOM_SEAT = 211028;
inline constexpr std::uint32_t GN_SCORE_UPDATE = 211030;
inline constexpr std::uint32_t GN_SILVER_SHORT = 211110;
inline constexpr std::uint32_t GN_SCORE_SHORT = 211130;
inline constexpr std::uint32_t GN_SCORE_OVER_LIMIT = 211132;
inline constexpr std::uint32_t GN_TOTAL_ROUNDS_OVER_LIMIT = 211134;
inline constexpr std::uint32_t GN_TABLE_ROUNDS_OVER_LIMIT = 211136;
inline constexpr std::uint32_t GN_OUT_OF_HOURS = 211137;
inline constexpr std::uint32_t GN_SERVER_TEXT = 211138;
inline constexpr std::uint32_t GN_SYSTEM_MESSAGE = 211200;
inline constexpr std::uint32_t GN_GAME_OVER_LINK = 211410;
