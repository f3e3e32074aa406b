// The records of the mahjong table model: one tile place (MJTILE), the
// binding of a place to the picture that shows it (MJBIND), one claim option
// (MJCLAIMOPTION), the kinds of place (MJKIND) and the record of a hand tile
// being dragged. Every field is a plain 32-bit integer and a cleared record
// is all zeros. None of these records travels on the wire.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Sizes of the table state.
inline constexpr int kMJSeats = 4;
inline constexpr int kMJLocalSeat = 3;  // the local player's seat, the bottom edge
inline constexpr int kMJWallPlaces = 168;
inline constexpr int kMJHandPlaces = 32;  // places 18-31 are never used
inline constexpr int kMJHandScan = 18;    // places 0-17: drawn tile, hand and melds
inline constexpr int kMJConcealed = 14;   // places 0-13: the concealed hand
inline constexpr int kMJDiscardPlaces = 36;
inline constexpr int kMJFlowerPlaces = 36;
inline constexpr int kMJBindRecords = 337;  // record 0 is never handed out
inline constexpr int kMJClaimOptions = 5;
inline constexpr int kMJIdList = 32;  // id lists: -1 marks an empty entry

// Tile ids with a meaning of their own.
inline constexpr int kMJUnknownTile = 200;  // a face this client does not know
inline constexpr int kMJNoTile = -1;
inline constexpr int kMJBackPicture = 46;  // picture column of the tile back

// One tile place.
struct MJTILE {
    std::int32_t nId = 0;         // tile id, 200 when the face is unknown
    std::int32_t x = 0;           // left edge (an offset inside the seat's area for a hand place)
    std::int32_t y = 0;           // top edge
    std::int32_t nFace = 0;       // 0 face down, 1 face up, 2 standing back to the viewer
    std::int32_t nState = 0;      // display state: which of the seat's four tile pictures (0-3)
    std::int32_t bStanding = 0;   // 1 while concealed in the hand row
    std::int32_t bRaised = 0;     // 1 while raised (chosen in a kong or chow choice)
    std::int32_t bInUse = 0;      // 1 when the place holds a tile
    std::int32_t bLocked = 0;     // 1 when the tile may not be picked
    std::int32_t nMeld = 0;       // 0 none, 1 pung, 2 kong, 3 chow
    std::int32_t nSide = 0;       // the local seat in whose area the place lies
    std::int32_t bJokerMark = 0;  // 1 while the joker mark is drawn over the tile
    std::int32_t bHighlight = 0;  // 1 while marked (the tile just discarded)
    std::int32_t nObject = 0;     // number of the MJBIND record showing it, 0 none
    std::int32_t nZOrder = 0;     // drawing depth of its picture
};

inline constexpr std::int32_t kMJMeldNone = 0;
inline constexpr std::int32_t kMJMeldPeng = 1;
inline constexpr std::int32_t kMJMeldGang = 2;
inline constexpr std::int32_t kMJMeldChi = 3;

// The kind of a tile place, addressing any place as (kind, seat, index).
enum MJKIND : std::int32_t {
    MJKIND_FREE = 0,      // a binding record that shows nothing
    MJKIND_WALL = 1,      // seat ignored
    MJKIND_STANDING = 2,  // a standing hand tile
    MJKIND_LAID = 3,      // a laid hand tile (meld); both hand kinds address the hand
    MJKIND_FLOWER = 4,
    MJKIND_DISCARD = 5,
    MJKIND_CURRENT = 6,  // index ignored
};

// The binding of a tile place to the engine picture that shows it, with a
// snapshot of the place as last drawn, so unchanged places are skipped.
struct MJBIND {
    std::int32_t nEntity = 0;  // handle of the engine picture, 0 none
    std::int32_t nKind = 0;    // MJKIND of the place shown, 0 free
    std::int32_t nSeat = 0;
    std::int32_t nIndex = 0;
    std::int32_t nFace = 0;
    std::int32_t nState = 0;
    std::int32_t nId = 0;
    std::int32_t bLocked = 0;
    std::int32_t nControl = 0;  // engine control taking the mouse input, 0 none
    std::int32_t bRaised = 0;
};

// Claim options, one per operation button, in button order.
inline constexpr int kMJOptionPeng = 0;  // 碰
inline constexpr int kMJOptionGang = 1;  // 杠
inline constexpr int kMJOptionChi = 2;   // 吃
inline constexpr int kMJOptionHu = 3;    // 胡
inline constexpr int kMJOptionPass = 4;  // 过

struct MJCLAIMOPTION {
    std::int32_t nChair = 0;  // the chair whose tile may be claimed
    std::int32_t nTile = 0;
    std::int32_t nIdCount = 0;                   // valid ids in nIds
    std::array<std::int32_t, kMJIdList> nIds{};  // the local hand ids taking part, -1 filled
    std::int32_t bOffered = 0;
    std::int32_t bOthersMayClaim = 0;
    std::int32_t nGangKind = 0;  // for 胡: the kong kind of a robbed kong
};

// The local hand tile being dragged.
struct MJDRAGRECORD {
    std::int32_t nId = 0;
    std::int32_t bJokerMark = 0;
    std::int32_t nPlace = 0;        // the hand place it came from, -1 none
    std::int32_t nZOrder = 0;       // the z-order its picture had before the drag
    std::int32_t bDragging = 0;     // 1 from the press that starts a drag to its end
    std::int32_t nGrabOffsetX = 0;  // where in the tile the pointer took it
    std::int32_t bDropped = 0;      // 1 once the hand flow ended the drag
};

// A rectangle in table coordinates; empty when all four are 0.
struct MJRECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
