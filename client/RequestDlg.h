// CRequestDlg: the sliding note in which another player asks to see this
// player's tiles. It shows the requester's portrait (or the default one),
// "请求 看牌", the requester's name, and two links, "同意" and "拒绝". A
// choice slides the note away and posts WM_LOOKONPERMIT to the owner pane
// with the requester's user id and 1 (agree) or 0 (refuse); a note left
// unanswered slides away by itself and posts nothing. UI thread only.
#pragma once

#include <QLabel>

#include "client/SlidePopupDlg.h"
#include "platform/ui/Messages.h"

class CGameApp;
class CHoverLink;

class CRequestDlg : public CSlidePopupDlg {
public:
    static constexpr int kTemplateId = 148;
    enum ControlId { kNameId = 1015, kPortraitId = 1016, kAgreeId = 1017, kRefuseId = 1018 };
    static constexpr int kAnswerSound = 29010;

    CRequestDlg(CGameApp* app, platform::ui::WindowId owner, int requesterId);

    // A choice: 1 agree, 0 refuse.
    void OnAnswer(int agree);

    QLabel* Portrait() const { return m_portrait; }
    bool HasOwnPortrait() const { return m_ownPortrait; }
    CHoverLink* NameLink() const { return m_name; }
    CHoverLink* AgreeLink() const { return m_agree; }
    CHoverLink* RefuseLink() const { return m_refuse; }

protected:
    bool OnInitDialog(int templateId) override;

private:
    CGameApp* m_pApp;
    platform::ui::WindowId m_owner;
    int m_nRequester;
    bool m_ownPortrait = false;
    bool m_answered = false;
    QLabel* m_portrait = nullptr;
    CHoverLink* m_name = nullptr;
    CHoverLink* m_agree = nullptr;
    CHoverLink* m_refuse = nullptr;
};
