// CMJChatView2: what takes the chat pane's place when the chat pane cannot
// be made: a plain white area.
#pragma once

#include "client/GameFormView.h"

class CMJChatView2 : public CGameFormView {
public:
    static constexpr int kTemplateId = 138;
    explicit CMJChatView2(CGameApp* app, QWidget* parent = nullptr) : CGameFormView(app, kTemplateId, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
