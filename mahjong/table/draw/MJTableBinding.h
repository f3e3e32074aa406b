// What the drawn table shows for a tile place and what a tile's control
// sends, as plain data: the game object turns these answers into engine
// pictures and control messages. Kept apart from the engine so that the
// whole table of pictures, messages and binding checks can be tested alone.
//
// Pictures are named by the caption they are registered under (the table
// loader's captions, mahjong/table/draw/TableAssets.h); a source rectangle is a cell of
// that picture.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "mahjong/rules/MJRecords.h"

// One cell of a registered picture.
struct MJPictureCell {
    std::string_view caption;  // empty: no picture
    int srcX = 0;
    int srcY = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return caption.empty(); }
    friend bool operator==(const MJPictureCell&, const MJPictureCell&) = default;
};

// The laid face of a tile in one of the four display states: 0 and 2 lie
// across (33 x 32), 1 and 3 lengthwise (26 x 36). Empty for another state.
MJPictureCell MJLaidFacePicture(int state, int tile);
// The laid back as a hand place of a side shows it.
MJPictureCell MJLaidBackPicture(int side);

// The picture of a hand place of a side: standing or laid, by its face and
// display state. `ownWidth` x `ownHeight` is the own-tile frame size of the
// screen. bad is set (and the cell is empty) for a standing place of another
// side with face 0, which no layout makes: the hand is not drawn past it.
struct MJHandPicture {
    MJPictureCell cell;
    bool bad = false;
    bool ownTile = false;  // the local player's own standing tile, which takes a control
};
MJHandPicture MJChooseHandPicture(int side, const MJTILE& place, int ownWidth, int ownHeight);

// The frame of a table button by its event code: the five operation
// buttons in "PGCHG.png", the four buff buttons in "buff.bmp"; empty for
// any other code.
MJPictureCell MJButtonCell(int eventCode);

// Mouse events a tile control answers, with the game event each sends (0:
// none). The slots are the mouse event numbers.
struct MJControlMessage {
    std::uint32_t slot;
    std::uint32_t code;
};
using MJTileControlMessages = std::array<MJControlMessage, 6>;
// An onlooker hears only enter and leave. A player hears enter, leave,
// drag, drop and right click; the click counts only while the clock points
// at him, and then means what the choice state says (a discard only once he
// has drawn).
MJTileControlMessages MJTileControlMessagesFor(bool lookOn, bool clockAtMe, int choiceState, bool handDrawn);

// The check of one binding record against the place it shows.
enum class MJBindVerdict {
    Keep,       // still right
    Release,    // the place changed: give the record back
    Duplicate,  // right, but the place names another record
};
MJBindVerdict MJCheckBinding(const MJBIND& bind, int record, const MJTILE* place);
// Takes the place's snapshot into the record.
void MJTakeSnapshot(MJBIND& bind, int kind, int seat, int index, const MJTILE& place);

// Where a name is written on its plate (200 x 50), for the font size and
// the name's length in bytes, and the colour: yellow while ready, white
// otherwise (COLORREF).
struct MJPlateText {
    int x;
    int y;
    std::uint32_t colour;
};
MJPlateText MJNamePlateText(int fontSize, int nameBytes, bool ready);

// The side each wind marker (0 东, 1 南, 2 西, 3 北) goes to when the dealer
// sits at `dealerSide`.
std::array<int, 4> MJWindMarkSides(int dealerSide);
