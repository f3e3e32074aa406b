// Tile ids by face for the tile-library tests.
#pragma once

// Suit 0-2, value 1-9, copy 0-3.
constexpr int Suit(int suit, int value, int copy = 0) { return suit * 36 + copy * 9 + value - 1; }
// Honour value 1-7 (winds 1-4, dragons 5-7), copy 0-3.
constexpr int Honour(int value, int copy = 0) { return 108 + copy * 7 + value - 1; }
constexpr int Flower(int value) { return 135 + value; }
