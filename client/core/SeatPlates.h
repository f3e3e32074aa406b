// The seat plates: one record per screen side with who sits there, whether
// he is ready or the dealer, and which voice folder speaks for him. The game
// draws the plates from these records (CSeatHost::DrawNamePlate): the name in
// yellow while the ready flag is set, else in white.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "client/core/SeatMap.h"

class CGameInfo;

struct SEATPLATE {
    int nUserID = 0;
    int nChair = 0;
    int nVoiceSet = 0;  // 0 or 1
    int bReady = 0;     // in the hand or has pressed start
    int bDealer = 0;
    std::string strVoicePath;  // GBK, with a closing backslash, at most 259 bytes
    std::string strName;       // GBK, at most 31 bytes
};

class CSeatPlates : public CSeatMap {
public:
    using CSeatMap::CSeatMap;

    // Name colours, as 0x00BBGGRR.
    static constexpr std::uint32_t kReadyColour = 0x0000FFFF;  // yellow
    static constexpr std::uint32_t kIdleColour = 0x00FFFFFF;   // white

    virtual CGameInfo* GetGameInfo();
    // Takes the dealer bitmap "MJ_ZHUANG" from the skin and answers it.
    virtual SkinBitmapHandle LoadDealerBitmap();
    // Fills the side records from the seat records, then the voice folders.
    virtual void SetupSeats();
    // Draws a voice folder for every seated player: different folders of his
    // voice set while the list lasts, then its first folder. With no folder
    // at all the voice folders stay as they were.
    virtual void AssignVoices();
    virtual void SetReadyFlags(int value);
    virtual void SetDealerFlags(int value);
    virtual void SetDealer(int chair, int value);
    virtual void RepaintPlate(int side);
    // A new hand: everybody ready, the dealer marked, every plate redrawn.
    virtual void ResetPlates();
    // A player pressed start: answers his side, or -1 (and changes nothing)
    // for a chair without a side.
    virtual int MarkSeat(int chair);
    virtual void RefreshPlates();

    // The record of a side, null for a side outside 0-3.
    const SEATPLATE* GetPlate(int side) const;
    std::uint32_t GetNameColour(int side) const;
    SkinBitmapHandle GetDealerBitmap() const { return m_hDealerBitmap; }

private:
    void FillSide(int side, int chair);

    SkinBitmapHandle m_hDealerBitmap = nullptr;
    std::array<SEATPLATE, 4> m_plates{};
};
