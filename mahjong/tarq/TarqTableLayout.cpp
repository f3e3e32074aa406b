/*
 * Turns game values and window sizes into lists of picture cells and points, without drawing
 * anything itself. Digits and dice are cut from strips by multiplying a value by a cell step, and
 * the rows are placed relative to the panel's middle. The functions share only the constants below
 * and keep no state, so the same arguments give the same layout.
 */
#include "mahjong/tarq/TarqTableLayout.h"

#include <string>

namespace {

constexpr int kRowHeight = 27;
constexpr int kLabelWidth = 114;
constexpr int kIconWidth = 26;
constexpr int kDigitWidth = 12;
constexpr int kDigitHeight = 17;
constexpr int kDieWidth = 35;
constexpr int kDieHeight = 40;
constexpr int kDieStride = 40;

TARQPANELITEM Digit(int digit, int x, int y) {
    // Digit 7 is cut from x = 84 of the strip.
    return {"数字图标", kDigitWidth * digit, kDigitWidth, kDigitHeight, x, y};
}

// The digit positions and the icon's x for a stake of its number of digits.
struct StakeLayout {
    int firstX;
    int iconX;
};

}  // namespace

std::vector<TARQPANELITEM> TarqInfoPanelItems(int stake, bool silver, int tilesLeft, int panelHeight) {
    std::vector<TARQPANELITEM> items;
    // For a panel 100 high, c is 30 and the digits start at 30 + 13 - 7 = 36; the second row
    // begins at 57.
    const int c = panelHeight / 2 - 20;
    const int digitY = c + kRowHeight / 2 - 7;
    // From five digits on, the label moves 10 to the left, as the digits then start at 41 instead
    // of 50.
    items.push_back({"台图标", 0, kLabelWidth, kRowHeight, stake >= 10000 ? 0 : 10, c});
    if (stake >= 0 && stake < 1000000) {
        const std::string digits = std::to_string(stake);
        int iconX = 0;
        // Short stakes are right-aligned: 45 puts 4 at 60 and 5 at 72, while 7 uses 72 alone. The
        // icon stays at 84.
        if (stake < 100) {
            if (stake >= 10) items.push_back(Digit(stake / 10, 60, digitY));
            items.push_back(Digit(stake % 10, 72, digitY));
            iconX = 84;
        } else {
            // Longer stakes grow to the right: 2500 takes 50, 62, 74 and 86 with the icon at 98;
            // 125000 starts at 41 with the icon at 113.
            const StakeLayout layout = stake < 10000 ? StakeLayout{50, 50 + 12 * static_cast<int>(digits.size())}
                                                     : StakeLayout{41, 41 + 12 * static_cast<int>(digits.size())};
            for (std::size_t i = 0; i < digits.size(); ++i)
                items.push_back(Digit(digits[i] - '0', layout.firstX + 12 * static_cast<int>(i), digitY));
            iconX = layout.iconX;
        }
        items.push_back({silver ? "台两图标" : "台分图标", 0, kIconWidth, kRowHeight, iconX, c});
    }
    if (tilesLeft >= 0) {
        // Two digit places are available, so 120 tiles show as 99.
        const int left = tilesLeft > 99 ? 99 : tilesLeft;
        const int y = c + kRowHeight;
        items.push_back({"剩余图标", 0, kLabelWidth, kRowHeight, 0, y});
        if (left >= 10) items.push_back(Digit(left / 10, 60, y + kRowHeight / 2 - 7));
        items.push_back(Digit(left % 10, 72, y + kRowHeight / 2 - 7));
    }
    return items;
}

MJPOINT TarqInfoPanelPos(const MJRECT& panel) {
    return {panel.left + (panel.right - panel.left) / 2 - 11, panel.top + (panel.bottom - panel.top) / 2 + 1};
}

std::vector<TARQPANELITEM> TarqDiceItems(int die1, int die2) {
    std::vector<TARQPANELITEM> items;
    // The step between faces is 40 although a die is 35 wide, so a 3 is cut from x = 80.
    if (die1 >= 1 && die1 <= 6) items.push_back({"dice1", (die1 - 1) * kDieStride, kDieWidth, kDieHeight, 0, 0});
    if (die2 >= 1 && die2 <= 6)
        items.push_back({"dice2", (die2 - 1) * kDieStride, kDieWidth, kDieHeight, kDieWidth, 0});
    return items;
}

TARQBUTTONPOS TarqButtonPositions(int w, int h, bool small, const MJRECT& hand) {
    const int y = h - 12;
    TARQBUTTONPOS pos;
    pos.lookOn = {40, y};
    pos.music = {25, y};
    pos.skin = {75, y};
    pos.screenshot = {125, y};
    pos.sort = {175, y};
    pos.trustee = {w - 25, y};
    // Halving each edge separately gives the middle of the hand area: 100 and 700 give 100 + 350 -
    // 50 = 400.
    pos.start = small ? MJPOINT{hand.left + hand.right / 2 - hand.left / 2, hand.top - 45} : MJPOINT{w / 2, h * 6 / 7};
    return pos;
}
