// CGameAdvertisingView: the product's results pane beside the table. Two
// tabs, "Varnel" (the platform's advert page) and "战绩榜" (the results
// board: every player at the table with his running total and his result in
// the last hand, in silver on silver tables, else in points). The board
// starts at game entry from the results the server sent with it and adds
// every hand result, also those that come before the board is set up.
#pragma once

#include "client/web/AdvertBetView.h"

class CTarqGameData;

// The score list's columns: name, total, last hand.
inline constexpr const char* kScoreColumns = "用户名|110|0|总成绩|75|2|上一局|75|2|";
// The tab strip's background.
inline constexpr ColorRef kTabStripColor = 2837249;

class CGameAdvertisingView : public CAdvertBetView {
public:
    // `info` answers the table's kind, the hand number, the hand result and
    // the results sent at game entry.
    CGameAdvertisingView(CGameApp* app, CTarqGameData* info, QWidget* parent = nullptr);

    void LoadSettings() override;
    void ResetRounds() override;
    void AddRoundColumn() override;
    void AddPlayerRow(const PLAYERINFO& player) override;
    // WM_GAMEENTERED: the advert address, the columns and rows, the rotation
    // timer and the results received at entry.
    void OnGameEntered(const std::string& advertUrl);

    int GetSeatTotal(int chair) const { return m_nSeatTotals.at(chair); }
    int GetRotationSeconds() const { return m_nRotateSeconds; }
    QColor GetSelectedColor() const { return m_selColor; }
    QColor GetUnselectedColor() const { return m_unselColor; }
    std::size_t GetRoundCount() const { return m_rounds.size(); }

protected:
    std::int64_t OnMessage(platform::ui::Message& message) override;
    void OnDraw(QPainter& painter) override;

private:
    // Shows the list or the page, whichever tab is selected.
    void ShowSelected();
    // Columns 1 and 2 of the seated player's row.
    void ShowChair(int chair, int total, int last);
    int AvatarSize() const;

    CTarqGameData* m_pInfo;
    // The board is set up at game entry; rows, hands and resets that come
    // before it are taken into account then.
    bool m_bEntered = false;
    bool m_bResetBeforeEntry = false;
};
