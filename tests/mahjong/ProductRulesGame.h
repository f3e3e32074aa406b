// The mahjong layer's game with the product's rules and tile count, for
// tests of the product's own logic on the model.
#pragma once

#include "mahjong/table/MJGame2.h"

class ProductRulesGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    int GetTileCount() override { return 144; }
    unsigned GetRuleFlags() override { return 0x81092003; }
};
