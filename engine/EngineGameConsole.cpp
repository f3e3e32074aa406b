// The console commands the player types into the chat input, and the two
// information windows they open.
#include <cstdio>
#include <string>

#include "engine/EngineGame.h"
#include "engine/ResourceManager.h"
#include "engine/ResourceSound.h"

namespace {

// printf into a std::string of any length.
template <class... Args>
std::string Format(const char* format, Args... args) {
    // The first call only measures: with a null buffer of size 0, snprintf returns the length
    // without the terminating zero. A negative result (a format error) and an empty text both end
    // as an empty string.
    int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return {};
    // The extra char holds the terminator that the second call writes, and the resize drops it
    // again. Printing 255 with "%d" gives n = 3, a buffer of 4 and a string of 3.
    std::string out(std::size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(std::size_t(n));
    return out;
}

constexpr int kInfoValueColor = 255;
constexpr int kInfoTextColor = 0xffffff;

}  // namespace

// Returns 1 if the text was a command, 0 if not. The whole text must match exactly, so a trailing
// space or a capital letter gives 0.
int CEngineGame::DoConsoleCommand(std::string_view text) {
    if (text == "/showsystem") ShowSystemInfo();
    else if (text == "/logon") m_bLog = true;
    else if (text == "/logoff") m_bLog = false;
    else if (text == "/showfps") m_bShowFrameTime = true;
    else if (text == "/hidefps") m_bShowFrameTime = false;
    else if (text == "/invalidate need") SetPartialRedraw(false);
    else if (text == "/invalidate fullscreen") SetPartialRedraw(true);
    else if (text == "/show invalidatearea") m_bShowInvalidAreas = true;
    else if (text == "/hide invalidatearea") m_bShowInvalidAreas = false;
    else if (text == "/endgame") m_host.RequestQuit();
    else if (text == "/showgameset") ShowScreenInfo();
    else if (text == "/marrowfen") OnConsoleHook();
    else return 0;
    return 1;
}

void CEngineGame::ShowSystemInfo() {
    // Each count is printed with the label at the same index in kLabels. The loop's length comes
    // from this array, so an entry added here without its label would read past the end of
    // kLabels.
    const long long counts[] = {
        (long long)m_system.Entities().size(),
        (long long)m_system.Controls().size(),
        (long long)(m_system.RunningApplies().size() + m_system.GetApplyGroupCount()),
        (long long)m_resources.GetEntryCount(),
        (long long)m_resources.GetPaletteCount(),
        (long long)m_system.GetExtObjectCount(),
        (long long)m_resources.GetMemResTotal(),
        (long long)m_system.GetQueueSize(),
        (long long)m_resources.GetSound().GetSampleCount(),
        (long long)GetLoadedScriptCount(),
        (long long)GetRunningScriptCount(),
    };
    static const char* const kLabels[] = {"实体",     "控件", "动画申请", "资源",     "调色板",  "核心类",
                                          "系统内存", "消息", "音效",     "加载脚本", "运行脚本"};
    std::string text = "<rightmargin=20;leftmargin=20>";
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        // The counts fit an int in any real session; larger ones are clamped.
        int value = counts[i] > 0x7fffffff ? 0x7fffffff : int(counts[i]);
        // The second colour tag restores the text colour, otherwise the next label would take on
        // the value's colour.
        text += Format(" %s：<color=%d>%d<color=%d;break>", kLabels[i], kInfoValueColor, value, kInfoTextColor);
    }
    // With the OK flag the box stays until its button removes it. The 1000 only sets the fade-out
    // step, -100 / 1000 = -0.1.
    ShowMessage(text, MSGBOX_OK, 1000, kCentre, kCentre, 100, 80, 0, 0, 0);
}

void CEngineGame::ShowScreenInfo() {
    // The /c and /n here are literal text codes, not C escapes; only \t is one. Each of the five
    // values takes three arguments: value colour, number, text colour.
    std::string text = Format(
        "屏幕逻辑宽度:/c(%d)%d/c(%d)/n 屏幕逻辑高度:/c(%d)%d/c(%d)/n\t屏幕设备宽度:/c(%d)%d/c(%d)/n "
        "屏幕设备高度:/c(%d)%d/c(%d)/n 鼠标移动速度:/c(%d)%d/c(%d)/n",
        kInfoValueColor, m_nLogicalWidth, kInfoTextColor, kInfoValueColor, m_nLogicalHeight, kInfoTextColor,
        kInfoValueColor, m_nDeviceWidth, kInfoTextColor, kInfoValueColor, m_nDeviceHeight, kInfoTextColor,
        kInfoValueColor, m_nMouseSpeed, kInfoTextColor);
    ShowMessage(text, MSGBOX_OK, 1000, kCentre, kCentre, 100, 80, 0, 0, 0);
}
