// CTarqNotify: the product's notification handler. It adds the leave request
// between players (400006) and its answer (400007), and the product's hand
// result, which leaves the ranking refresh out.
#pragma once

#include "mahjong/ui/MJNotifyHandler.h"

class CTarqNotify : public CMJNotifyHandler {
public:
    using CMJNotifyHandler::CMJNotifyHandler;

    int OnNotify(std::uint32_t code, std::span<const std::uint8_t> body) override;
    void OnHandResult(MJBody body) override;
    virtual void OnExitRequest(MJBody body);
    virtual void OnExitAnswer(MJBody body);
};
