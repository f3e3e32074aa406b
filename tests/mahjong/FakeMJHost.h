// A scripted application for the mahjong game object: ids, a table record
// held as bytes, a game data area, seat plates, and logs of the sounds and
// lines the game produced; with the engine's host and resources a game is
// built on (no screen: the model needs none).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/GameInfo.h"
#include "client/core/SeatPlates.h"
#include "engine/ResourceManager.h"
#include "mahjong/table/MJGameHost.h"
#include "platform/ByteFields.h"
#include "platform/Paths.h"
#include "tests/client/core/FakeSeatHost.h"
#include "tests/engine/core/FakeEngineHost.h"

// The game information over a table record of 932 bytes, with the product's
// tile list (+212) and per-chair counts (+196).
class TableInfo : public CGameInfo {
public:
    using CGameInfo::CGameInfo;
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(932, 0);
    std::span<std::uint8_t> GetSettings() override { return record; }
    void Set(std::size_t offset, int value) { (void)platform::WriteI32(record, offset, value); }
    int GetTileList(std::span<int> out) override {
        int n = 0;
        for (std::size_t i = 0; i < 32 && i < out.size(); ++i) {
            out[i] = platform::ReadI32(record, 212 + 4 * i, -1);
            if (out[i] == -1) break;
            ++n;
        }
        return n;
    }
    int GetInt(int index) override { return platform::ReadI32(record, 196 + 4 * static_cast<std::size_t>(index)); }
};

class FakeMJHost : public CMJGameHost {
public:
    FakeSeatHost seatHost;
    TableInfo info{seatHost};
    CSeatPlates plates{seatHost};
    int userId = 1001, roomId = 3, tableNo = 5, chairNo = 2, lookOn = 0, silent = 0;
    std::vector<int> seatUsers = {1000, 1002, 1001, 1004};
    std::vector<std::uint8_t> gameData = std::vector<std::uint8_t>(5096, 0);
    IMJConnection* connection = nullptr;
    std::vector<std::string> sounds, logs, chat;
    std::vector<std::string> seatNames = {"east", "south", "west", "north"};
    std::string machineId = "00163e5a7b9c";
    // A game is built as Game{host, host.engine, host.resources}. The
    // resources are the process's, as in the program: the font is found
    // once, not for every game a test builds.
    enginetest::FakeEngineHost engine;
    ResourceManager& resources = SharedResources();

    static ResourceManager& SharedResources() {
        static ResourceManager shared;
        return shared;
    }

    FakeMJHost() {
        seatHost.gameInfo = &info;
        seatHost.chairNo = chairNo;
        // No jokers and no turned-up joker tile until a test sets them.
        info.Set(136, -1);
        info.Set(140, -1);
        info.Set(144, -1);
    }

    int GetUserID() override { return userId; }
    int GetRoomID() override { return roomId; }
    int GetTableNo() override { return tableNo; }
    int GetChairNo() override { return chairNo; }
    int IsLookOn() override { return lookOn; }
    int GetSeatUserID(int chair) override {
        return chair >= 0 && chair < static_cast<int>(seatUsers.size()) ? seatUsers[static_cast<std::size_t>(chair)]
                                                                        : 0;
    }
    CGameInfo* GetGameInfo() override { return &info; }
    CSeatPlates* GetSeatPlates() override { return &plates; }
    IMJConnection* GetMJConnection() override { return connection; }
    std::span<const std::uint8_t> GetGameData() override { return gameData; }
    int IsSilent() override { return silent; }
    void PlaySoundFile(const std::string& path) override { sounds.push_back(path); }
    std::string GetMachineId() override { return machineId; }
    void WriteLog(const std::string& line) override { logs.push_back(line); }
    void AddChatLine(const std::string& markup) override { chat.push_back(markup); }
    int smallScreen = 0, gameRunning = 0;
    std::filesystem::path iniFile;
    int IsSmallScreen() override { return smallScreen; }
    int IsGameRunning() override { return gameRunning; }
    std::string GetGameIniPath() override { return platform::PathToGbk(iniFile); }
    std::string GetSeatName(int chair) override {
        return chair >= 0 && chair < static_cast<int>(seatNames.size()) ? seatNames[static_cast<std::size_t>(chair)]
                                                                        : "";
    }
};
