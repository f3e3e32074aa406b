// The screenshot: the whole screen captured (under X11; where the screen
// cannot be read, as under Wayland, the game window instead), converted to
// RGB by the screen's depth and written as a baseline JPEG. User-interface
// thread, synchronous.
#pragma once

#include <functional>
#include <string>

#include "platform/Clock.h"

class QWidget;

// Captures and saves at the GBK path; true when the file was written. A
// depth other than 16 or 32 bits per pixel (24 counts as 32, as X11 stores
// it) writes nothing.
bool CaptureDesktopToJpeg(const std::string& path, int quality, QWidget* gameWindow);

// The 截图 action: a file "<name>.jpg" in the temp folder (GBK, with its
// closing separator; made when missing), named from the clock's local time;
// the chat line that says where it went, or that it was not saved, goes to
// addChatLine.
void SaveScreenshot(const std::string& tempDir, const std::string& gameCode, int userId, platform::Clock& clock,
                    QWidget* gameWindow, const std::function<void(const std::string&)>& addChatLine);
