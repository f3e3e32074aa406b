// A button drawn on a canvas: a background (none, a fill colour or a
// picture), an optional border and a caption, with its alpha telling the
// state: 1.0 hot, 0.8 normal, 0.3 pressed or disabled.
//
// The look can be read and written as one record (messages 72 and 73), and
// a block of the caller's bytes rides along with the button (messages 75
// and 76). Both travel as typed blocks that know their size, so a copy can
// never run past either side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineControl.h"

class CCanvasEntity;

// Advanced-button messages beyond the mouse events.
inline constexpr std::uint32_t ADVBTN_FITCAPTION = 71;   // data: std::string, the caption
inline constexpr std::uint32_t ADVBTN_GETSTATE = 72;     // data: ADVBUTTONSTATE, filled
inline constexpr std::uint32_t ADVBTN_SETSTATE = 73;     // data: ADVBUTTONSTATE, taken
inline constexpr std::uint32_t ADVBTN_GETUSERDATA = 75;  // data: std::vector<std::uint8_t>, filled
inline constexpr std::uint32_t ADVBTN_SETUSERDATA = 76;  // data: std::vector<std::uint8_t>, taken

// State bits.
inline constexpr std::uint32_t ADVBTN_HOT = 0x1;
inline constexpr std::uint32_t ADVBTN_NORMAL = 0x2;
inline constexpr std::uint32_t ADVBTN_DOWN = 0x4;  // pressed or disabled

// Background modes.
inline constexpr int ADVBTN_BACK_NONE = 0;
inline constexpr int ADVBTN_BACK_FILL = 2;
inline constexpr int ADVBTN_BACK_PICTURE = 3;

// Everything that makes a button look and act as it does. The canvas and
// the user data stay with their button.
struct ADVBUTTONSTATE {
    int nBackMode = ADVBTN_BACK_NONE;
    std::string caption;  // at most 255 bytes
    int nCaptionX = 0;
    int nCaptionY = 0;
    std::uint32_t crBack = 0;
    std::uint32_t crFill = 0xff00ff;
    std::uint32_t crBorder = 0xff00ff;  // 0xff00ff: no border
    PICTUREFRAME backPicture;
    double backAngle = 0.0;
    double backAlpha = 1.0;
    std::uint32_t nState = ADVBTN_HOT | ADVBTN_NORMAL;
    std::uint32_t nHotKey = 0;
    ENGINEMSG click;
    int nEnterSound = 0;  // sound resource ids, 0 for none
    int nPressSound = 0;
    int nLeaveSound = 0;
    void* pTag = nullptr;  // the caller's, never used here
};

class CAdvancedButton : public CEngineControl {
public:
    void ReleaseData() override;
    int OnMessage(ENGINEMSG* msg) override;
    // Enter, leave, press, release and click come back to the object.
    void ResetDefaults() override;
    // Alpha 0.8 and redraw.
    virtual void ResetLook();
    virtual void OnHook() {}

    // A canvas named "高级按钮" on the control plane, cleared to no colour;
    // only the click code is stored.
    void Create(std::uint32_t code, int x, int y, int width, int height, bool shown);
    // The form the game's button factory uses: the click sends
    // {code, data, target}.
    void Create(std::uint32_t target, std::uint32_t code, EngineData data, int x, int y, int width, int height,
                bool shown);

    void SetBaseColor(std::uint32_t color);
    void SetCaption(int x, int y, std::string_view text, bool refresh);
    // The caption and its position fitted into the button by the font
    // renderer (margins and size 0 are chosen there).
    void FitCaption(std::string_view text, int marginH, int marginV, int fixedSize, bool refresh);
    void SetStyleColor(std::uint32_t color, bool refresh);
    void SetBackColor(std::uint32_t color, bool refresh);
    void SetBackPicture(const PICTUREFRAME& frame, double angle, double alpha, bool refresh);
    void SetBorderColor(std::uint32_t color) { m_look.crBorder = color; }
    void SetTag(void* tag) { m_look.pTag = tag; }
    void* GetTag() const { return m_look.pTag; }
    void SetSounds(int enter, int press, int leave);
    void SetHotKey(std::uint32_t key) { m_look.nHotKey = key; }
    void SetClickMessage(ENGINEMSG msg) { m_look.click = std::move(msg); }
    const ADVBUTTONSTATE& GetState() const { return m_look; }
    const std::vector<std::uint8_t>& GetUserData() const { return m_userData; }

    // Redraws background, border and caption and sets the alpha the state
    // asks for.
    void Refresh();

protected:
    CCanvasEntity* Canvas() const;
    void SetStateAlpha(double alpha);
    // Dispatches the click message.
    void Click();

private:
    void Finish(bool shown);

    ADVBUTTONSTATE m_look;
    std::uint32_t m_nCanvas = 0;
    std::vector<std::uint8_t> m_userData;
};
