// Small helpers that the framework and the game share: trimming and
// splitting text, colours from settings, numbers as text, the wealth titles
// and the completion of web addresses. Texts are GBK bytes. None keeps
// state; all may run on any thread.
//
// The platform's folders are in client/core/PlatformDir.h, the machine id in
// client/core/MachineId.h, screen scaling in client/core/DpiScale.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Removes trailing, then leading, blanks (' ' only) in place and answers
// the same buffer; null stays null.
char* TrimSpaces(char* text);
void TrimSpaces(std::string& text);

// Splits the text in place at '|': each field's start goes into parts, each
// separator becomes a NUL. Stops at the end of the text or when every entry
// of parts is filled; answers the number of fields. When it stopped on a
// full parts and a separator followed the last field, *rest points behind
// it (the unsplit remainder), otherwise *rest is null. A null text answers
// 0 and leaves *rest alone. rest may be null.
int SplitBar(char* text, std::span<char*> parts, char** rest);

// A colour as 0x00BBGGRR.
using ColorRef = std::uint32_t;
constexpr ColorRef MakeRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return r | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}

// "r g b" separated by blanks, each number taken modulo 256; an empty text
// gives the default. Missing numbers repeat the last one ("10 20" is
// 10, 20, 20; "255" is white).
ColorRef ParseRGB(std::string_view text, ColorRef def);

// "%d".
std::string IntToString(int value);

// a + b held to the int range, for sums of figures that come from the
// server (scores, silver, running totals).
int AddClamped(int a, int b);

// The title for a silver amount, from "待业" at 0 up to "世界首富" at
// 26214400 (each step twice the last, from 100), "负债" below 0.
std::string GetWealthTitle(int silver);

// Puts "http://" in front of an address that does not already begin with
// "http://" or "https://" (either compared without regard to case).
void EnsureUrlScheme(std::string& address);
