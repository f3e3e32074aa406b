// The codes the mahjong table speaks in besides the wire: the game's own
// event codes, which its controls, animations and timers queue and
// CMJGame2::OnGameEvent routes by range; the choice state, which says what
// a click on a hand tile means now; and the part codes of the table's
// redraw (CMJGame2::RefreshTable). The slots of a control's messages are
// the engine's mouse events (MOUSEEV_*, engine/MouseManager.h) and its
// action slot (kActionSlot, engine/ControlRec.h).
#pragma once

#include <cstdint>

// ---- Game events --------------------------------------------------------------------
// 210001-210009: animations and their ends.
inline constexpr std::uint32_t MJ_EVENT_FIRST = 210001;
inline constexpr std::uint32_t MJ_EVENT_DICE_DONE = 210002;     // the dice stopped: the deal starts
inline constexpr std::uint32_t MJ_EVENT_DEAL_SEAT = 210003;     // data: the seat whose hand is dealt
inline constexpr std::uint32_t MJ_EVENT_DEAL_DONE = 210004;     // the flower show starts
inline constexpr std::uint32_t MJ_EVENT_FLOWER_SEAT = 210005;   // data: the seat whose flowers show
inline constexpr std::uint32_t MJ_EVENT_FLOWERS_DONE = 210006;  // play starts
inline constexpr std::uint32_t MJ_EVENT_GANG_TILE = 210007;     // data: the draw reply of a kong's replacement
inline constexpr std::uint32_t MJ_EVENT_FLOWER_TILE = 210008;   // data: the draw reply of a flower's replacement
inline constexpr std::uint32_t MJ_EVENT_LAST_ANIM = 210009;
// 210010-210022: the tile controls (data: the mouse state).
inline constexpr std::uint32_t MJ_EVENT_WATCH_ENTER = 210011;  // an onlooker's pointer enters a tile
inline constexpr std::uint32_t MJ_EVENT_WATCH_LEAVE = 210012;
inline constexpr std::uint32_t MJ_EVENT_TILE_ENTER = 210013;  // the player's pointer enters his tile
inline constexpr std::uint32_t MJ_EVENT_TILE_LEAVE = 210014;
inline constexpr std::uint32_t MJ_EVENT_PENG_CHOICE_CLICK = 210015;
inline constexpr std::uint32_t MJ_EVENT_GANG_CHOICE_CLICK = 210016;
inline constexpr std::uint32_t MJ_EVENT_CHI_CHOICE_CLICK = 210017;
inline constexpr std::uint32_t MJ_EVENT_DISCARD_CLICK = 210018;
inline constexpr std::uint32_t MJ_EVENT_DRAG_START = 210019;
inline constexpr std::uint32_t MJ_EVENT_DRAG_MOVE = 210020;
inline constexpr std::uint32_t MJ_EVENT_DROP = 210021;
inline constexpr std::uint32_t MJ_EVENT_LAST_TILE = 210022;
// 210023-210038: the buttons.
inline constexpr std::uint32_t MJ_EVENT_START = 210023;
inline constexpr std::uint32_t MJ_EVENT_LOOKON = 210024;
inline constexpr std::uint32_t MJ_EVENT_CHI = 210025;            // 吃
inline constexpr std::uint32_t MJ_EVENT_PENG = 210026;           // 碰
inline constexpr std::uint32_t MJ_EVENT_GANG = 210027;           // 杠
inline constexpr std::uint32_t MJ_EVENT_HU = 210028;             // 胡
inline constexpr std::uint32_t MJ_EVENT_PASS = 210029;           // 过
inline constexpr std::uint32_t MJ_EVENT_MUSIC = 210030;          // 音乐
inline constexpr std::uint32_t MJ_EVENT_SKIN = 210031;           // 换肤
inline constexpr std::uint32_t MJ_EVENT_SORT = 210032;           // 排序
inline constexpr std::uint32_t MJ_EVENT_TRUSTEE = 210033;        // 托管
inline constexpr std::uint32_t MJ_EVENT_TRUSTEE_CLICK = 210034;  // a click on the table ends trustee mode
inline constexpr std::uint32_t MJ_EVENT_TRUSTEE_RIGHT_PRESS = 210035;
inline constexpr std::uint32_t MJ_EVENT_BUTTON_HOVER = 210036;  // the pointer enters a picture button
inline constexpr std::uint32_t MJ_EVENT_SCREENSHOT = 210037;    // 截图
inline constexpr std::uint32_t MJ_EVENT_LAST_BUTTON = 210038;
// 210039-210061: the table.
inline constexpr std::uint32_t MJ_EVENT_CLOCK_STEP = 210040;    // data: the clock hand's path
inline constexpr std::uint32_t MJ_EVENT_CONTROL_LEFT = 210052;  // the pointer left a control
inline constexpr std::uint32_t MJ_EVENT_SKIN_CHANGED = 210054;
inline constexpr std::uint32_t MJ_EVENT_DRAW_FLIGHT_END = 210056;
inline constexpr std::uint32_t MJ_EVENT_DISCARD_FLIGHT_END = 210057;
inline constexpr std::uint32_t MJ_EVENT_SORT_SWEEP_END = 210058;
inline constexpr std::uint32_t MJ_EVENT_JOKER_MARK_END = 210060;
inline constexpr std::uint32_t MJ_EVENT_LAST = 210061;

// ---- Choice states: what a click on a hand tile means now -----------------------------
inline constexpr int MJ_CHOICE_NONE = 0;  // no claim choice: in the own turn a click discards
inline constexpr int MJ_CHOICE_PENG = 1;
inline constexpr int MJ_CHOICE_GANG = 2;
inline constexpr int MJ_CHOICE_CHI = 3;
inline constexpr int MJ_CHOICE_HU = 4;

// ---- Part codes of the table's redraw --------------------------------------------------
// A single part also names the kind of place (MJKIND) whose pictures are
// redrawn after it.
inline constexpr int MJ_REFRESH_WALL = 1;
inline constexpr int MJ_REFRESH_HANDS = 2;
inline constexpr int MJ_REFRESH_FLOWERS = 4;
inline constexpr int MJ_REFRESH_DISCARDS = 5;
inline constexpr int MJ_REFRESH_CURRENT = 6;
inline constexpr int MJ_REFRESH_ALL = 100;
