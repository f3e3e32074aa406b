// The network library's log: time-stamped lines appended to the daily log
// file "<prefix>YYYYMMDD.log" in the state folder, one write per line, so
// lines from several threads (and from the engine log) never mix.
#pragma once

#include <cstdint>

// Flag bits of the log; the framework sets 0xA001D, which holds both.
inline constexpr std::uint32_t ZOK_LOG_CRLF = 0x8;      // end every line with CR LF
inline constexpr std::uint32_t ZOK_LOG_FILE = 0x80000;  // write to the daily file

// A non-null prefix replaces the file-name prefix ("ZOKLog" until set; at
// most 259 bytes are kept); a nonzero word replaces the flags.
void ZokLogInit(const char* prefix, std::uint32_t flags);
// Ends the log and puts prefix and flags back to their defaults.
void ZokLogTerm();

// Formats like printf and writes the line. A text longer than the line
// buffer allows (4071 bytes) is cut on a character boundary.
void ZokLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "YYYY/MM/DD  hh:mm:ss  " + text (+ CR LF with ZOK_LOG_CRLF).
void ZokLogWrite(const char* text);
