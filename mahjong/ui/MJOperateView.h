// CMJOperateView: the operation bar at the top of the right-hand column:
// four buttons (1001 the rules page, 1002 the settings, 1003 unused, 1004
// leave) on the skin's tiled background. The buttons stand in one row with
// equal gaps, or, on a small screen whose table asks for it, in a column.
#pragma once

#include <QPixmap>
#include <QRect>

#include <array>

#include "client/GameFormView.h"

class CMJGameApp;
class QPushButton;

// Where the four buttons go, in the order 1001-1004, for a client area of
// width × height and buttons of buttonWidth × buttonHeight.
std::array<QRect, 4> OperateButtonLayout(int width, int height, int buttonWidth, int buttonHeight, bool stacked);

class CMJOperateView : public CGameFormView {
public:
    static constexpr int kTemplateId = 139;
    enum ButtonId { kRules = 1001, kSettings = 1002, kSpare = 1003, kExit = 1004 };

    explicit CMJOperateView(CMJGameApp* app, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    // The background picture and the buttons' size from the skin.
    virtual void LoadSkin();
    virtual void RecalcLayout(int width, int height);
    // Stacked when the table's third seat-map value is 2 on a small screen.
    bool IsStacked() const;

    void OnShowRules();
    void OnSettings();
    void OnExit();

    QPushButton* Button(ButtonId id) const { return m_buttons[static_cast<std::size_t>(id - kRules)]; }
    int ButtonWidth() const { return m_nButtonWidth; }
    int ButtonHeight() const { return m_nButtonHeight; }

protected:
    std::int64_t OnMessage(platform::ui::Message& message) override;
    void OnSize(int cx, int cy, bool changed) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CMJGameApp* m_pMJApp;
    std::array<QPushButton*, 4> m_buttons{};
    QPixmap m_background;
    int m_nButtonWidth = 50;
    int m_nButtonHeight = 36;
};
