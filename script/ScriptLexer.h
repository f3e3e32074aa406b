// The lexer of the script language: readers that take the text at a
// position, report how many bytes they consumed and fill an error text, and
// the small tests the compiler and the interpreter share. Texts are GBK
// bytes; every limit is in bytes. The blanks are space, CR and LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "script/ScriptValue.h"

// Longest word, name, condition, prefix and suffix the readers accept.
inline constexpr std::size_t kScriptWordMax = 16;
inline constexpr std::size_t kScriptNameMax = 31;
inline constexpr std::size_t kScriptConditionMax = 1024;  // refused from this length
inline constexpr std::size_t kScriptPrefixMax = 256;      // refused from this length
inline constexpr std::size_t kScriptSuffixMax = 1024;     // refused from this length

// A string value (type 5) holding the text.
CScriptValue ScriptTextValue(std::string_view text);

bool ScriptIsBlank(char c);

// The readers. `text` is the text from the current position; `used` is set
// to the bytes consumed; `error` is set when the reader refuses the text.
// A result of type 0 means nothing usable was read.
CScriptValue ScriptReadWord(std::string_view text, std::size_t& used);
CScriptValue ScriptReadName(std::string_view text, std::size_t& used, std::string& error);
CScriptValue ScriptReadCondition(std::string_view text, std::size_t& used, std::string& error);
CScriptValue ScriptReadPrefix(std::string_view text, std::size_t& used, std::string& error);
CScriptValue ScriptReadSuffix(std::string_view text, std::size_t& used, std::string& error);

// One expression token. `arity` is 2 for a two-operand operator, 0 for
// "(" ")" ";" "," and single-word keywords, the argument count for a call
// (whose '(' is consumed with it) and -1 for an operand. `broken` is set for
// a call whose '(' has no matching ')'.
struct SCRIPTTOKEN {
    CScriptValue token;
    int arity = -1;
    bool broken = false;
};
SCRIPTTOKEN ScriptNextToken(std::string_view text, std::size_t& used);

// Commas at depth 0 outside quotes, plus one for a last argument holding
// anything but blanks and ( ) ; , = outside nested parentheses.
int ScriptCountArgs(std::string_view text);
// The first '=' outside quotes before the first ';' outside quotes, when it
// is not part of "==", "<=", ">=" or "!=".
bool ScriptIsAssignment(std::string_view text);
bool ScriptIsKeyword(std::string_view word);
bool ScriptIsOperator(std::string_view token);
// Whether the '-' at `minus` in `text` is a unary minus.
bool ScriptIsUnaryMinus(std::string_view text, std::size_t minus);

// Position of the first `ch` at or after `from` outside double quotes
// (quotes counted from `from`), or npos.
std::size_t ScriptFindOutsideQuotes(std::string_view text, char ch, std::size_t from);
// The text an error message quotes: cut to a readable length on a character
// boundary, so a huge script cannot flood the screen or the log.
std::string ScriptQuote(std::string_view text);
// printf-style formatting of a message with one or two texts.
std::string ScriptFormat(const char* format, std::string_view a);
std::string ScriptFormat(const char* format, std::string_view a, std::string_view b);
