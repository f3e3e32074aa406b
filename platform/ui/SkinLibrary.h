// The skin module: what the program asks of a skin library. It reads a
// skin.ini, hands out the named bitmaps of the current skin (section
// "BitmapResource": key = bitmap name, value = a file beside the skin.ini),
// tints the main frame and gives it a skin button, and paints the background
// of dialogs that ask for it.
//
// Bitmaps stay owned by the module; a pointer handed out is valid until the
// skin changes or is removed, after which callers fetch it again by name.
// Frame look, from the skin.ini's own section "SkinFrame": "Color" (the
// frame's back colour, "r g b") and "TextColor". Dialog backgrounds come from
// "BitmapResource" "DialogBK" when present.
#pragma once

#include <QPixmap>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Messages.h"

class QWidget;

namespace platform::ui {

inline constexpr std::uint32_t WM_SKINMENU = 0x724;

// skin.ini path (GBK); the result is passed on by callers and never tested.
int SkinLoad(std::string_view skinIni, int flag);
int SkinChange(std::string_view skinIni, int flag);
void SkinRemove();
// The current skin.ini (GBK), empty when none.
std::string SkinCurrentPath();
// Bumped by every load, change and removal.
std::uint32_t SkinGeneration();

// The frame is drawn in the skin's look from now on, and gets a skin button
// that sends WM_SKINMENU to `frameWindow` with a QRect payload (the button's
// rectangle, its bottom measured from the frame's top).
void SkinFrame(QWidget* frame, WindowId frameWindow, int resource);
void SkinWindowHidden(QWidget* window);
// With on set, the dialog's background is painted with the skin's dialog
// bitmap before the dialog paints itself (by a child object named
// "skinDialogBackground").
void skinppSetDialogEraseBkgnd(QWidget* dialog, int on);

// The named bitmap of the current skin, or null.
const QPixmap* skinppGetBitmapRes(std::string_view name);

}  // namespace platform::ui
