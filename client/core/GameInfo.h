// The game information: answers about the current table and hand, read from
// the records the server sends, and the layout sizes of the main window's
// panes. This class holds no record: a subclass supplies the table record of
// a hand (notification 211040) through GetSettings and the hand-result record
// (211080) through GetRoundRecord, as bytes.
//
// Every accessor reads the record afresh, a little-endian 32-bit word at a
// fixed offset, checked against the record's length. A word that the record
// does not hold (no record yet, or one cut short) reads as -1 for the
// accessors that name a chair, a tile or a wall place (so it means "none")
// and as 0 for all others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "client/core/SeatMap.h"

class CGameInfo : public CSeatMap {
public:
    using CSeatMap::CSeatMap;

    virtual void CopyTableRecord(std::span<const std::uint8_t> record);
    virtual void CopyRoundRecord(std::span<const std::uint8_t> record);
    // The held records; empty here.
    virtual std::span<std::uint8_t> GetSettings();
    virtual std::span<std::uint8_t> GetTableState();
    virtual std::span<std::uint8_t> GetRoundRecord();

    // Table record.
    virtual int GetSetting112();
    virtual int HasJokerTile();
    virtual int HasTurnDrawn();
    virtual int IsHandRunning();
    virtual int GetSetting108();
    virtual int GetConcealedKongFace();
    virtual int IsSilverTable();
    virtual int GetSortSwitch();
    virtual int GetSortSubstitute();
    virtual int GetSetting88();
    // Hand-result record.
    virtual int IsDrawnHand();
    virtual int IsWinTileApart();
    virtual int GetRoundFlag24();
    virtual int GetRoundFlag26();
    virtual int GetWinnerChair();
    // Table record.
    virtual int GetTableFlags();
    virtual void SetTableFlags(int value);
    virtual int GetDealerChair();
    virtual int GetSetting48();
    virtual int GetTurnChair();
    virtual int GetFrontEndPlace();
    virtual int GetDealStartPlace();
    virtual int GetBackEndTaken();
    virtual void GetDice(int (&dice)[4]);
    virtual int GetStakePoints();
    virtual int GetStakeSilver();
    virtual int GetRoundNumber();
    virtual int GetJokerTileId();
    virtual int GetJokerWallPlace();
    virtual int GetJokerFace1();
    virtual int GetJokerFace2();
    virtual int GetTurnOptions();
    // The local player's tile ids, a chair's tiles and a per-chair int; 0
    // here, the product supplies them.
    virtual int GetTileList(std::span<int> out);
    virtual int GetSeatTiles(int index, std::span<int> out);
    virtual int GetInt(int index);
    virtual int GetSetting76();
    virtual int GetDiscardSeconds();
    virtual int GetClaimSeconds();
    virtual int GetAutoExtraSeconds();

    // Texts (GBK).
    virtual std::string GetTaiUnit();
    virtual std::string GetGangUnit();
    virtual std::string GetEnteredLine();
    // The chat line of a new hand: hand number, dealer, unit and stake.
    virtual std::string FormatRoundSummary();
    virtual std::string FormatRoundResult();

    // Layout sizes in pixels.
    virtual int GetPlateWidth();
    virtual int GetPlateHeight();
    virtual int GetWindowWidth();
    virtual int GetAdvertHeight();
    virtual int GetOperateHeight();
    virtual int GetPlayerListHeight();
    virtual int GetResultsHeight();

protected:
    int SettingsInt(std::size_t offset, int fallback = 0);
    int RoundInt(std::size_t offset, int fallback = 0);
};
