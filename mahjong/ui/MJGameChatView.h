// CMJGameChatView: the mahjong chat pane. To the framework's chat it adds
// the lines of the mahjong game: a new hand, a hand's result, a player who
// pressed start and a look-on permission given or taken back.
#pragma once

#include "client/GameChatView.h"
#include "mahjong/protocol/MJNotifyBodies.h"

class CMJGameApp;

class CMJGameChatView : public CGameChatView {
public:
    static constexpr int kTemplateId = 147;
    static constexpr int kDisplayId = 1005;
    static constexpr int kFaceIconId = 152;
    static constexpr int kStartedColour = 8421504;
    static constexpr int kLookOnColour = 2906200;

    explicit CMJGameChatView(CMJGameApp* app, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void AddNewHandLine();
    void AddHandResultLine();
    // Record: user id at byte 0.
    void AddStartedLine(MJBody record);
    // Record: user at byte 0, watcher at 16, allowed at 20.
    void AddLookOnLine(MJBody record);

protected:
    std::int64_t OnMessage(platform::ui::Message& message) override;

private:
    CMJGameApp* m_pMJApp;
};
