// The message-box button: after its click has gone out it removes itself.
// With the remove flag set and a parent entity (the box it sits on), the
// parent goes, taking the button with it as an owned child; otherwise the
// button's own entity goes. Either way the button's control and the button
// go with its entity.
#pragma once

#include "engine/AdvancedButton.h"

class CSelfRemovingButton : public CAdvancedButton {
public:
    int OnMessage(ENGINEMSG* msg) override;

    void SetRemoveParent(bool on) { m_bRemoveParent = on; }
    bool GetRemoveParent() const { return m_bRemoveParent; }

private:
    bool m_bRemoveParent = false;
};
