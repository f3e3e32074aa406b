// CGameNotifyHandler: the framework's handler of server notifications. Each
// handler checks the body's length before it reads a field; counts are
// clamped to what arrived and to the tables, chairs outside 0 to 7 ignored.
// The mahjong layer and the product derive from it, take their own codes
// and pass the rest here.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class CGameApp;
class IGameFrame;

class CGameNotifyHandler {
public:
    explicit CGameNotifyHandler(CGameApp& app) : m_pApp(&app) {}
    virtual ~CGameNotifyHandler() = default;

    // Dispatches a framework code; other codes are ignored. The body stays the caller's.
    virtual int OnNotify(std::uint32_t code, std::span<const std::uint8_t> body);

    virtual void OnScoreUpdate(std::span<const std::uint8_t> body);
    virtual void OnPlayerQuit(std::span<const std::uint8_t> body);
    virtual void OnChatMessage(std::span<const std::uint8_t> body);
    virtual void OnSystemMessage(std::span<const std::uint8_t> body);
    virtual void OnPlayerCalled(std::span<const std::uint8_t> body);
    virtual void OnLobbyPost(std::span<const std::uint8_t> body);
    virtual void OnLookerLeft(std::span<const std::uint8_t> body);
    virtual void OnSilverShort(std::span<const std::uint8_t> body);
    virtual void OnScoreShort(std::span<const std::uint8_t> body);
    virtual void OnScoreOverLimit(std::span<const std::uint8_t> body);
    virtual void OnTotalRoundsOverLimit(std::span<const std::uint8_t> body);
    virtual void OnTableRoundsOverLimit(std::span<const std::uint8_t> body);
    virtual void OnOutOfHours(std::span<const std::uint8_t> body);
    virtual void OnServerText(std::span<const std::uint8_t> body);
    virtual void OnGameOverLink(std::span<const std::uint8_t> body);
    virtual void OnSeatUpdate(std::span<const std::uint8_t> body);
    virtual void OnLookOnEnded(std::span<const std::uint8_t> body);
    virtual void OnRandomSeat(std::span<const std::uint8_t> body);
    virtual void OnRandomSeatTail(std::span<const std::uint8_t> /*data*/) {}

    void SetApp(CGameApp& app) { m_pApp = &app; }
    void SetFrame(IGameFrame* frame) { m_pFrame = frame; }

protected:
    CGameApp* App() const;
    IGameFrame* Frame() const { return m_pFrame; }
    // A table-ending box: the client ends when it closes.
    void ShowTableEnd(const std::string& text, int seconds, int extraHeight = 0);

private:
    CGameApp* m_pApp;
    IGameFrame* m_pFrame = nullptr;
};
