// CGamePlayerView: the player-list pane. One row per player at the table,
// seated players and onlookers, with name, level, score, silver and, for an
// onlooker, the player it watches. Cells are found by column caption, so
// both column orders (silver first in rooms with option bit 0x4) fill the
// same way. Every update deletes the player's row and appends it again.
// The local user's row is bold. A click puts the name into the chat input,
// a double click asks the lobby for the player's details, and the right
// button (or the menu key) opens the player menu (menu 130). Names are shown
// as plain text everywhere. The mahjong pane derives from it. UI thread only.
#pragma once

#include <QFont>
#include <QPoint>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "client/GameFormView.h"
#include "client/GamePanes.h"

class CIconMenu;
class CReportListCtrl;

class CGamePlayerView : public CGameFormView, public IPlayerPane {
public:
    static constexpr int kListId = 1;
    enum Command {
        kCmdName = 1900,
        kCmdDetails = 1901,
        kCmdLevel = 1902,
        kCmdScore = 1903,
        kCmdSilver = 1904,
        kCmdCall = 1905,
        kCmdAllowLookOn = 1906
    };
    static constexpr int kCallSound = 29013;
    static constexpr int kRequestSound = 29015;

    CGamePlayerView(CGameApp* app, int templateId, QWidget* parent = nullptr);
    ~CGamePlayerView() override;

    // The frame whose chat pane writes the call line; may be null.
    void SetFrame(IGameFrame* frame) { m_pFrame = frame; }

    void AddPlayerRecord(const PLAYERINFO& player) override;
    void RemovePlayer(PLAYERINFO& player) override;
    // The hand result: seat count at byte 8 (at most 8, and only seats whose
    // fields arrived), per seat i score parts at 160+4i and 288+4i, silver
    // parts at 192+4i and 320+4i, level number at 384+4i, title at 416+16i.
    virtual void UpdateScores(Body body);
    void AddPlayer(const PLAYERINFO& player) override;
    void DeleteRow(const PLAYERINFO& player) override;
    // Count at byte 0, 52-byte entries from byte 4 with the user id at 16;
    // the count is held to the entries that arrived.
    void UpdateFromScoreList(Body body) override;
    void RefreshSeated() override;
    virtual void CreateFonts();
    virtual void OnClickPlayer(int row);
    virtual void OnDblClickPlayer(int row);
    virtual void ShowContextMenu(int row, QPoint globalPos);
    // Derived panes adjust the player menu before it opens.
    virtual void OnPrepareContextMenu(int /*row*/, CIconMenu* /*menu*/) {}
    virtual bool CreateList();
    virtual void CreateColumns();

    bool HasPlayer(int userId) const { return m_userSet.count(userId) != 0; }
    std::unordered_set<int>& UserSet() { return m_userSet; }
    // A sliding note in which the player grants or refuses the requester a look at his tiles.
    void ShowRequestPopup(int requesterId);

    // The menu a right click on the row opens (its first sub-menu is the
    // player menu), built without being shown.
    std::unique_ptr<CIconMenu> BuildContextMenu(int row);
    // A context-menu request at a screen point, or from the keyboard.
    void OnContextMenu(QPoint globalPos, bool fromKeyboard);
    virtual void OnCommand(int command);

    CReportListCtrl* List() const { return m_list; }
    int SelectedRow() const { return m_nSelectedRow; }
    int SelectedUser() const { return m_nSelectedUser; }
    // The cell under a column caption (GBK), empty when the row or column is missing.
    std::string CellText(int row, const char* caption) const;
    int RowOfUser(int userId) const;

protected:
    std::int64_t OnMessage(platform::ui::Message& message) override;
    void OnSize(int cx, int cy, bool changed) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCell(int row, const char* caption, const std::string& text);
    void FillFigures(int row, const PLAYERINFO& player);
    void CallSelected();

    IGameFrame* m_pFrame = nullptr;
    CReportListCtrl* m_list;
    QFont m_normalFont, m_boldFont;
    int m_nSelectedRow = 0;
    int m_nSelectedUser = 0;
    std::unordered_set<int> m_userSet;
};
