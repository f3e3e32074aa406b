// The engine's small free functions: its log, the error box, the program
// folder and paths in it, whole-file reading, GBK-aware lower-casing, path
// and comma-list splitting, array growth. Texts are GBK bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MemPool.h"
#include "engine/StringHash.h"

// Longest formatted log text; a longer one is cut on a character boundary.
inline constexpr std::size_t kGameLogTextMax = 1023;

// Appends "YYYY/MM/DD     hh:mm:ss      text\r\n" to Game<YYYYMMDD>.log in the
// state folder, with one write. A file that cannot be opened drops the line.
// Pass a finished message as an argument ("%s"), never as the format.
void WriteGameLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows "<what> 由于以下错误而失败: <system text of errno>" in an error box.
void ShowLastErrorBox(std::string_view what);

// Whether the main window is visible; the window layer installs the query
// (without one the answer is true, as for a program with no window to hide).
bool IsMainWindowVisible();
void SetMainWindowVisibleQuery(std::function<bool()> query);

// The program folder as GBK text ending in '/'.
std::string GetExeDir();
std::string GetExeRelativePath(std::string_view name);

// The whole file and a terminating NUL (count excludes it), or null. The
// path may use either separator and is found case-insensitively in the
// program or the state folder; a path elsewhere is refused. A file that
// cannot be opened is logged as "文件<path> 打开失败!".
std::unique_ptr<char[]> LoadWholeFile(std::string_view path, std::size_t& count);

// platform::GbkToLower: 'A'..'Z' lower-cased in place, both bytes of every
// double-byte character stepped over.
void StrLowerGBK(char* text);
void StrLowerGBK(std::string& text);

// The extension of the path's file name with its dot, lower-cased; empty
// when the name has none.
std::string GetFileExt(std::string_view path);
// The file name without folder and extension.
std::string GetPathTitle(std::string_view path);

// Grows a zero-filled array to capacity + extra elements (extra 0: twice the
// capacity), copying the old elements and freeing the old block; updates the
// capacity. Null (and the old block kept) when the size would overflow or
// memory runs out.
void* ReallocArray(void* old, std::size_t elementSize, std::size_t& capacity, std::size_t extra);

// Whether a file of that name exists in the program folder.
bool IsFileExist(std::string_view name);

// platform::CrtAtoi: the decimal value as the C library's atoi reads it.
int StrToInt(std::string_view text);

// The text between the first and the last double quote when it holds at
// least two; otherwise the text unchanged.
std::string StripQuotes(std::string_view text);

// Appends the comma-separated pieces to the list (a trailing comma adds
// nothing); returns the list's size. An empty text returns 0.
std::size_t SplitByComma(std::string_view text, std::vector<std::string>& list);
