// The framework's private window messages and the payloads they carry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/ZokMessage.h"
#include "platform/ui/Messages.h"

inline constexpr std::uint32_t WM_COMM_SETWND = 0x854D;
inline constexpr std::uint32_t WM_COMM_QUIT = 0x854E;
inline constexpr std::uint32_t WM_COMM_STATUS = 0x8550;
inline constexpr std::uint32_t WM_GAMEENTERED = 0x85B1;
inline constexpr std::uint32_t WM_CLEARCHAT = 0x85B3;
inline constexpr std::uint32_t WM_ADDCHATLINE = 0x85B5;
inline constexpr std::uint32_t WM_SETCHATINPUT = 0x85B6;
inline constexpr std::uint32_t WM_SENDFACE = 0x85B7;
inline constexpr std::uint32_t WM_CHATLINKCLICK = 0x85B8;
inline constexpr std::uint32_t WM_TABLERECORD = 0x8615;
inline constexpr std::uint32_t WM_ENTERGAME = 0x8616;
inline constexpr std::uint32_t WM_URLOPENED = 0x8618;
inline constexpr std::uint32_t WM_SHOWPLAYERINFO = 0x8679;
inline constexpr std::uint32_t WM_LOOKONPERMIT = 0x867A;

inline constexpr std::uint32_t WM_HALL_FRAMEREADY = 0x9105;
inline constexpr std::uint32_t WM_HALL_NOTICE = 0x9107;
inline constexpr std::uint32_t WM_HALL_PLAYERINFO = 0x9108;
inline constexpr std::uint32_t WM_HALL_SIGN = 0x910C;

// WM_COPYDATA codes (dwData) between the client and the lobby: the client's
// status (a normal one, or one after the connection was lost during a
// game), and the lobby's answer to a signature request.
inline constexpr std::uint32_t COPYDATA_HALL_STATUS = 2;
inline constexpr std::uint32_t COPYDATA_HALL_STATUS_LOST = 5;
inline constexpr std::uint32_t COPYDATA_SIGN_ANSWER = 14;
// From the lobby: the table record to enter, an onlooker who came, the
// order to leave, a player's record for the player-details window, and
// data this product does nothing with.
inline constexpr std::uint32_t COPYDATA_TABLE_RECORD = 1;
inline constexpr std::uint32_t COPYDATA_ONLOOKER = 4;
inline constexpr std::uint32_t COPYDATA_LEAVE_ORDER = 6;
inline constexpr std::uint32_t COPYDATA_PLAYER_INFO = 7;
inline constexpr std::uint32_t COPYDATA_LOBBY_DATA = 13;

// WM_COPYDATA from the lobby: the code and the bytes as they came (enciphered).
struct CopyDataPayload {
    std::uint32_t dwData = 0;
    std::vector<std::uint8_t> data;
};

// WM_ZOK_NETMSG: both records of one network event.
struct NetEventPayload {
    std::unique_ptr<ZOKCONNINFO> info;
    std::unique_ptr<ZOKMSG> message;
};

// WM_COMM_STATUS: the text to show (GBK); a null payload hides the dialog.
struct StatusPayload {
    std::string text;
};
