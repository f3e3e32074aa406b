#include "engine/SelfRemovingButton.h"

#include "engine/CanvasEntity.h"

int CSelfRemovingButton::OnMessage(ENGINEMSG* msg) {
    if (msg->nCode != 8) return CAdvancedButton::OnMessage(msg);
    CCanvasEntity* canvas = Canvas();
    if (!canvas) return 1;
    // The click goes out first: its handler may still read the box.
    Click();
    // The click's handler may have removed the box already; look it up
    // again. The system keeps this object alive until the delivery ends.
    if (!(canvas = Canvas())) return 1;
    CEngineEntity* parent = canvas->GetParent();
    m_pSystem->DestroyEntity(m_bRemoveParent && parent ? parent->GetId() : canvas->GetId());
    return 1;
}
