// Where the product's own table pictures go: the rows of the information
// panel (base stake and tiles left), the two dice of the dice display, and
// the positions of the system, start and look-on buttons. Pure geometry;
// the drawn table copies the named pictures accordingly.
#pragma once

#include <string>
#include <vector>

#include "mahjong/rules/MJTableLayout.h"

// One copy of a picture's area onto a canvas.
struct TARQPANELITEM {
    std::string strPicture;  // registered picture name
    int nSrcX = 0;           // left of the source area in the picture
    int nWidth = 0;
    int nHeight = 0;
    int x = 0;  // top-left on the canvas
    int y = 0;
};

// The info panel's rows on a canvas of the panel's height. The stake row
// shows the label, the stake's digits and the unit icon of a silver or a
// point table; a stake of 1,000,000 or more, or below 0, shows the label
// alone. With tilesLeft of 0 or more the second row shows the tiles left
// (0-99; tens only when not 0).
std::vector<TARQPANELITEM> TarqInfoPanelItems(int stake, bool silver, int tilesLeft, int panelHeight);
// Where the panel canvas is centred for the info-panel rectangle.
MJPOINT TarqInfoPanelPos(const MJRECT& panel);

// The dice display's two dice, values 1-6; a value outside that shows no die.
std::vector<TARQPANELITEM> TarqDiceItems(int die1, int die2);

// Centres of the buttons for a display of w × h. The start button stands
// above the local hand area on a small screen.
struct TARQBUTTONPOS {
    MJPOINT music, skin, screenshot, sort, trustee, lookOn, start;
};
TARQBUTTONPOS TarqButtonPositions(int w, int h, bool small, const MJRECT& localHandArea);
