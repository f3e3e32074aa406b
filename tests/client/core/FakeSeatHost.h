// A scripted application for the seat model, game information and seat
// plates: seat records by chair, a screen size, voice folder lists, and a
// log of the plates the game was asked to draw.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "client/core/SeatHost.h"

struct FakeSeat {
    int userId = 0;
    int voiceSet = 0;
    std::string name;
};

// Tests set the public fields before a call and read the two logs after it.
class FakeSeatHost : public CSeatHost {
public:
    int chairNo = 0;
    std::map<int, FakeSeat> seats;
    int screenWidth = 1024;
    int screenHeight = 768;
    std::vector<std::string> voices0;
    std::vector<std::string> voices1;
    std::vector<int> drawnPlates;
    std::vector<std::string> bitmapsAsked;
    // Not owned; stays null until a test sets it.
    CGameInfo* gameInfo = nullptr;

    int GetChairNo() override { return chairNo; }
    int GetSeatUserID(int chair) override { return Seat(chair).userId; }
    int GetSeatVoiceSet(int chair) override { return Seat(chair).voiceSet; }
    std::string GetSeatName(int chair) override { return Seat(chair).name; }
    std::string GetExeDir() override { return "/prog/"; }
    void ListVoiceFolders(std::vector<std::string>& list0, std::vector<std::string>& list1) override {
        // Assignment replaces whatever the caller's lists held.
        list0 = voices0;
        list1 = voices1;
    }
    int GetScreenWidth() override { return screenWidth; }
    int GetScreenHeight() override { return screenHeight; }
    // A height of 600 is still small, 601 is not.
    bool IsSmallScreen() override { return screenHeight < 601; }
    int GetTableViewWidth() override { return 700; }
    int GetTableViewHeight() override { return 500; }
    void PlaySound(int, int) override {}
    SkinBitmapHandle GetSkinBitmap(const std::string& name) override {
        bitmapsAsked.push_back(name);
        // Every name gets this same non-null handle with no bitmap behind it, so only bitmapsAsked
        // tells the requests apart.
        return this;
    }
    CGameInfo* GetGameInfo() override { return gameInfo; }
    void DrawNamePlate(int side) override { drawnPlates.push_back(side); }

private:
    // A chair without a record answers a blank seat: user 0, voice set 0, no name. find() is used
    // because operator[] would add the chair to the map. The copy is needed since the blank seat
    // is a temporary.
    FakeSeat Seat(int chair) const {
        auto it = seats.find(chair);
        return it == seats.end() ? FakeSeat{} : it->second;
    }
};
