// CAdvertBetView: the pane beside the table with two tabs drawn at its top,
// the platform's web page and the results board. Hovering over a tab selects
// it; after the results board has been up for the rotation time the pane
// goes back to the page on its own, once the page has loaded and the mouse
// is not over the pane. The game's results pane derives from it and supplies
// the settings, the columns, the rows and the rounds.
//
// Tab i starts at x(i), with x(0) = h/2 and x(i+1) = x(i) + w(i) + h/2, and
// is the trapezoid (x - h/2, h), (x, 0), (x + w, 0), (x + w + h/2, h), so
// neighbouring tabs overlap along their slanted sides. UI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QPolygon>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client/core/ClientUtil.h"
#include "client/GameFormView.h"
#include "client/core/LobbyRecords.h"

class CAdvertHtmlCtrl;
class CReportListCtrl;
class QPainter;

// The page's address for the pane (a GBK text); the pane navigates there.
inline constexpr std::uint32_t WM_ADVERTTEXT = 0x85BA;
inline constexpr int kAdvertPageControl = 135;
inline constexpr int kAdvertListControl = 1;
inline constexpr int kAdvertTemplate = 132;
// The rotation timer.
inline constexpr std::uint32_t kRotationTimer = 1;

inline QColor ToQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

class CAdvertBetView : public CGameFormView {
public:
    explicit CAdvertBetView(CGameApp* app, QWidget* parent = nullptr);
    ~CAdvertBetView() override;

    void OnInitialUpdate() override;

    virtual void DrawTabs(QPainter& painter);
    virtual void AddTab(const std::string& title);
    virtual int HitTestTab(const QPoint& point);
    virtual void SetTabHeight(int height) { m_nTabHeight = height; }
    // Supplied by the game's pane; empty here.
    virtual void LoadSettings() {}
    virtual void ResetRounds() {}
    virtual void AddRoundColumn() {}
    virtual void AddPlayerRow(const PLAYERINFO& /*player*/) {}
    // Resets the rounds, then removes the player's row when there is one.
    virtual void RemovePlayerRow(const PLAYERINFO& player);
    // Resets the rounds and rebuilds the rows from the 8 seat records.
    virtual void RefreshRows();

    // The tab geometry.
    int TabStart(int index) const;
    QPolygon TabShape(int index) const;
    // The hit shape: the trapezoid without the lower part of its right side,
    // where the next tab lies over it.
    QPolygon TabHitShape(int index) const;

    // Tab switching on a mouse move, and the rotation timer's tick.
    void OnMouseMove(const QPoint& point);
    void OnRotationTimer();

    int GetSelectedTab() const { return m_nSelTab; }
    int GetTabHeight() const { return m_nTabHeight; }
    int GetRotationCount() const { return m_nRotateCount; }
    bool IsRotationTimerRunning() const { return m_bRotationTimer; }
    CReportListCtrl* GetList() const { return m_list; }
    CAdvertHtmlCtrl* GetPage() const { return m_page; }
    // The page holds its navigation back from the initial update until
    // this: it makes the browser and loads what was asked of it meanwhile.
    void ReleasePage();

protected:
    std::int64_t OnMessage(platform::ui::Message& message) override;
    void OnSize(int cx, int cy, bool changed) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The pane's drawing (the game's pane supplies it); the tab strip here.
    virtual void OnDraw(QPainter& painter);
    // Whether the mouse is over the pane, and whether the page has loaded:
    // the rotation's two conditions.
    virtual bool IsCursorInPane() const;
    virtual bool IsPageLoaded() const;
    // The list and chat background of the mahjong panes.
    virtual ColorRef GetListBkColor() const { return 16777200; }

    void StartRotationTimer(int ms);
    void StopRotationTimer();
    void SelectTab(int index);

    CReportListCtrl* m_list = nullptr;
    CAdvertHtmlCtrl* m_page = nullptr;
    int m_nSelTab = 1;
    int m_nTabHeight = 20;
    QFont m_normalFont, m_boldFont;
    QColor m_selColor, m_unselColor;
    std::vector<int> m_tabWidths;
    std::vector<std::string> m_tabTitles;
    int m_nRotateSeconds = 5;
    int m_nRotateCount = 3;
    std::array<int, 4> m_nSeatTotals{};
    struct ROUND {
        int nRound = 0;
        std::array<int, 4> nValues{};
    };
    std::vector<ROUND> m_rounds;
    int m_nRoundColumnWidth = 75;

private:
    bool m_bRotationTimer = false;
};
