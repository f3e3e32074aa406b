// Scaling of layout sizes to the screen's resolution, 96 pixels per logical
// inch being 1:1. The user-interface layer installs the screen's resolution
// source; without one (headless) the screen counts as 96 dpi. The factors
// are read from the source on the first ScaleDpiX or ScaleDpiY and kept for
// the life of the process; installing a source makes the next call read
// them afresh. Called on the user-interface thread.
#pragma once

#include <functional>

struct ScreenDpi {
    int x = 96;  // horizontal pixels per logical inch
    int y = 96;  // vertical
};

// Installs the source (an empty function: the 96-dpi default) and forgets
// the kept factors.
void SetScreenDpiSource(std::function<ScreenDpi()> source);

// The resolution as the source gives it now, not the kept one.
ScreenDpi CurrentScreenDpi();

// value × (dpi / 96), truncated toward zero.
int ScaleDpiX(int value);
int ScaleDpiY(int value);
