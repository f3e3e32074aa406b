// What the framework's notification handler needs of the main frame and its
// panes. The frame, the chat pane, the player list and the table pane
// implement these; bodies are passed with their lengths, records by reference.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "client/core/LobbyRecords.h"
#include "platform/ui/Messages.h"

using Body = std::span<const std::uint8_t>;

class IChatPane {
public:
    virtual ~IChatPane() = default;
    virtual void AddPlayerChat(Body body) = 0;
    virtual void AddChatRecord(Body body) = 0;
    virtual void AddCallLine(Body body) = 0;
    virtual void AddLookOnStartLine(const PLAYERINFO& player) = 0;
    virtual void AddLookOnEndLine(const PLAYERINFO& player) = 0;
    virtual void AddEnterTableLine(const PLAYERINFO& player) = 0;
    virtual void AddLeaveTableLine(const PLAYERINFO& player) = 0;
    virtual void AddRandomTableLine() = 0;
    // The game notice downloaded by the frame (GBK).
    virtual void AddAnnouncement(const std::string& /*text*/) {}
};

class IPlayerPane {
public:
    virtual ~IPlayerPane() = default;
    virtual void UpdateFromScoreList(Body body) = 0;
    virtual void AddPlayerRecord(const PLAYERINFO& player) = 0;
    // Removes the player's row and clears the record.
    virtual void RemovePlayer(PLAYERINFO& player) = 0;
    virtual void AddPlayer(const PLAYERINFO& player) = 0;
    virtual void DeleteRow(const PLAYERINFO& player) = 0;
    virtual void RefreshSeated() = 0;
};

class ITablePane {
public:
    virtual ~ITablePane() = default;
    virtual void StopCountdown() = 0;
    // The id of the running one-second clock, 0 while none runs.
    virtual int GetClockId() const { return 0; }
    virtual void AddPlayerPlate(const PLAYERINFO& player) = 0;
    virtual void RemovePlayerPlate(const PLAYERINFO& player) = 0;
    virtual void RefreshSeats() = 0;
};

class IGameFrame {
public:
    virtual ~IGameFrame() = default;
    virtual platform::ui::WindowId GetWindow() const = 0;
    virtual ITablePane* GetTableView() = 0;
    virtual IChatPane* GetChatView() = 0;  // may be absent
    virtual IPlayerPane* GetPlayerView() = 0;
    // The server reported that a player quit: lobby leave orders are no longer taken.
    virtual void ClearAcceptLeave() = 0;
    // Downloads the game notice for the chat pane (once the game is entered).
    virtual void FetchNotice() {}
};
