// An application with a recording connection and a manual clock, and the
// players the chat and player-list tests talk about.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "client/GameApp.h"
#include "client/GameConnection.h"
#include "platform/Clock.h"
#include "tests/client/QtTestApp.h"

struct RecordingConnection : CGameConnection {
    explicit RecordingConnection(CGameApp* app) : CGameConnection(app) {}
    std::vector<std::pair<int, std::string>> sent;  // request code, text
    std::vector<int> calls;
    bool SendChat(const std::string& text) override { return sent.emplace_back(201210, text), true; }
    bool SendChat2(const std::string& text) override { return sent.emplace_back(201211, text), true; }
    bool CallPlayer(int userId) override { return calls.push_back(userId), true; }
};

struct ChatTestApp : CGameApp {
    ChatTestApp() : CGameApp("Tarq", 31169, 14, 0), conn(this) {}
    RecordingConnection conn;
    CGameConnection* GetConnection() override { return &conn; }
};

inline PLAYERINFO MakePlayer(int userId, const std::string& name, int chair, int lookOn = 0, int avatar = 0) {
    PLAYERINFO p;
    p.SetInt(0, userId);
    p.SetText(20, 32, name);
    p.SetInt(72, avatar);
    p.SetInt(80, 1000 + userId);  // silver
    p.SetText(88, 16, "新手");    // level title
    p.SetInt(104, userId % 100);  // score
    p.SetInt(140, 4);             // table
    p.SetInt(144, chair);
    p.SetInt(148, lookOn);
    return p;
}

// User 1001 ("我自己") sits at chair 2 of table 5 (shown as 6); 1002 at chair 0;
// 2001 watches chair 0.
struct ChatFixtureBase {
    ChatFixtureBase() : qt(TestApp()) {
        platform::SetClock(&clock);
        clock.SetTicks(100000);
        (void)app.ParseCommandLine("7|127.0.0.1|3|4242|0|1001|5|2|0");
        app.Seat(2) = MakePlayer(1001, "我自己", 2);
        app.Seat(0) = MakePlayer(1002, "东家", 0);
        app.Onlooker(0) = MakePlayer(2001, "看客", 0, 1);
    }
    ~ChatFixtureBase() { platform::SetClock(nullptr); }
    QApplication& qt;
    platform::ManualClock clock;
    ChatTestApp app;
};
