// Shared pieces of the mahjong window tests: the product's application with
// a command line and seats, a window that records the messages it gets, and
// a platform folder with portraits.
#pragma once

#include <QCoreApplication>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/tarq/ui/TarqApp.h"
#include "platform/ui/Messages.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/TempDir.h"

// Records the messages posted or sent to it.
class RecordingWindow {
public:
    struct Got {
        std::uint32_t message;
        std::uint64_t wParam, lParam;
        std::string text;  // a string payload
    };

    RecordingWindow() {
        id = platform::ui::CreateWindowId([this](platform::ui::Message& m) -> std::int64_t {
            const auto* text = platform::ui::PayloadAs<std::string>(m);
            got.push_back({m.message, m.wParam, m.lParam, text && m.message != platform::ui::WM_TIMER ? *text : ""});
            return 0;
        });
    }
    ~RecordingWindow() { platform::ui::DestroyWindowId(id); }

    // Lets posted messages arrive (a bounded number of rounds).
    void Pump() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    platform::ui::WindowId id = 0;
    std::vector<Got> got;
};

// A platform folder (through qsfm.ini in a system folder) and a state
// folder, both temporary.
class TestFolders {
public:
    TestFolders()
        : system_("VARNEL_SYSTEM_DIR", (dir / "system").string()),
          state_("VARNEL_STATE_DIR", (dir / "state").string()) {
        dir.Write("system/qsfm.ini", "[SYSTEM]\r\nExePath=" + (dir / "platform" / "lobby").string() + "\r\n");
        dir.Write("platform/lobby", "");
    }
    std::filesystem::path PortraitDir() const { return dir / "platform" / "Share" / "Image" / "portrait"; }
    void WritePortrait(int avatarId) {
        std::filesystem::create_directories(PortraitDir());
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(QColor(200, 10, 10));
        image.save(QString::fromStdString((PortraitDir() / (std::to_string(avatarId) + "_0.bmp")).string()), "BMP");
    }
    void WriteBadPortrait(int avatarId) {
        dir.Write("platform/Share/Image/portrait/" + std::to_string(avatarId) + "_0.bmp", "BM no picture");
    }

    TempDir dir;

private:
    ScopedEnv system_;
    ScopedEnv state_;
};

// The application at chair 2 of a table as user 1001; the other chairs
// hold users 2000 + chair. Every seat has a name and avatar 10 + chair.
inline void SeatPlayers(CGameApp& app) {
    TestApp();
    (void)app.ParseCommandLine("7|127.0.0.1|3|4242|0|1001|5|2|0");
    const char* names[] = {"东家", "南家", "我自己", "北家"};
    for (int chair = 0; chair < 4; ++chair) {
        PLAYERINFO& p = app.Seat(chair);
        p.SetInt(0, chair == 2 ? 1001 : 2000 + chair);
        p.SetText(20, 32, names[chair]);
        p.SetInt(72, 10 + chair);
        p.SetInt(144, chair);
    }
}
