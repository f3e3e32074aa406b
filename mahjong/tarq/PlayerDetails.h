// The texts of the player-details window, made from one lobby player record
// (PLAYERINFO, 320 bytes as it arrived). Every field is read with bounds: a
// record cut short reads as zeros and empty texts, and a text without its
// zero ends at its field's end. Texts are GBK.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct PlayerDetails {
    int nUserId = 0;             // +0
    int nAvatarId = 0;           // +72
    std::string strName;         // 1040: +20
    std::string strNickname;     // 1042: +52
    std::string strWealthTitle;  // 1043: the title of the silver at +80
    std::string strSilver;       // 1044: "%d两"
    std::string strLevel;        // 1047: +88
    std::string strScore;        // 1049: +104
    std::string strExperience;   // 1045: +108
    std::string strDropRate;     // 1048: disconnections (+112) per game
    std::string strNetSpeed;     // 1046: +116
    std::string strWins;         // 1050: +120
    std::string strLosses;       // 1051: +124
    std::string strDraws;        // 1052: +128
    std::string strWinRate;      // 1053: wins per game
    std::string strFriend;       // 1054: "是" when +160 is set
    std::string strUnwelcome;    // 1055: "是" when +164 is set
    std::string strWatching;     // 1056: +192, the player this user looks on at
};

PlayerDetails MakePlayerDetails(std::span<const std::uint8_t> record);

// count / games × 100 as "%.2f%%"; the text for no games played when games
// (wins + losses + draws) is 0 or less.
std::string FormatRate(std::int64_t count, std::int64_t games, const char* noGames);
