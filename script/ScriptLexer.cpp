/*
 * Cuts script text into words, names, conditions, assignment halves and expression tokens, and
 * answers small questions about a statement's form. The readers take a view that begins at the
 * current position and report through used how far they got, so the caller advances by that amount
 * before the next read. An over-long piece gives an empty value, with a message in error where the
 * reader has that parameter. A double quote toggles quoting wherever quotes are tracked; there is
 * no escape character.
 */
#include "script/ScriptLexer.h"

#include <cstring>

#include "platform/Gbk.h"

namespace {

constexpr std::size_t kQuoteMax = 80;

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && ScriptIsBlank(text[pos])) ++pos;
    return pos;
}

std::string_view TrimTrailingBlanks(std::string_view s) {
    while (!s.empty() && ScriptIsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// strchr also finds a string's terminating zero, so without the first test a zero byte in the
// script would match every set.
bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

}  // namespace

CScriptValue ScriptTextValue(std::string_view text) {
    CScriptValue v;
    v.AssignString(text);
    return v;
}

bool ScriptIsBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

std::string ScriptQuote(std::string_view text) {
    if (text.size() <= kQuoteMax) return std::string(text);
    // A GBK character can take two bytes, so a plain substr could split one in the middle.
    return platform::GbkCut(text, kQuoteMax) + "...";
}

std::string ScriptFormat(const char* format, std::string_view a) { return ScriptFormat(format, a, {}); }

// The first %s takes a and any later one takes b; no other conversion is known. Inserted text is
// not scanned again, so a %s inside a script's name stays as it is.
std::string ScriptFormat(const char* format, std::string_view a, std::string_view b) {
    std::string out;
    int used = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += used++ == 0 ? a : b;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The scan assumes that from lies outside quotes. After an unclosed quote nothing matches any
// more.
std::size_t ScriptFindOutsideQuotes(std::string_view text, char ch, std::size_t from) {
    bool quoted = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!quoted && text[i] == ch) return i;
        if (text[i] == '"') quoted = !quoted;
    }
    return std::string_view::npos;
}

// A brace is a word by itself, even with text right behind it. For "abc;x" the word is abc and
// used is 4.
CScriptValue ScriptReadWord(std::string_view text, std::size_t& used) {
    used = 0;
    std::size_t start = SkipBlanks(text, 0);
    if (start >= text.size()) return {};
    std::size_t end = start;
    if (text[start] == '{' || text[start] == '}') {
        end = start + 1;
    } else {
        while (end < text.size() && !IsOneOf(text[end], " ;(\r\n{") && text[end] != '\0') ++end;
        // used is still 0 here, so an over-long word consumes nothing.
        if (end - start > kScriptWordMax) return {};
    }
    CScriptValue word = ScriptTextValue(text.substr(start, end - start));
    // Just one space or semicolon is swallowed; a parenthesis, brace or line break stays for the
    // next read.
    if (end < text.size() && (text[end] == ' ' || text[end] == ';')) ++end;
    used = end;
    return word;
}

// Unlike ScriptReadWord, this leaves the delimiter unread, so the caller can see whether '(' or
// '=' follows. used is set even when the name is too long.
CScriptValue ScriptReadName(std::string_view text, std::size_t& used, std::string& error) {
    std::size_t start = SkipBlanks(text, 0);
    std::size_t end = start;
    while (end < text.size() && text[end] != '\0' && !IsOneOf(text[end], " ;,()=")) ++end;
    used = end;
    if (end - start > kScriptNameMax) {
        error = ScriptFormat("函数名超长:%s", ScriptQuote(text));
        return {};
    }
    if (end == start) return {};
    return ScriptTextValue(text.substr(start, end - start));
}

// Text before the first '(' is skipped, and the outer pair is stripped: "(a+(b))x" gives a+(b)
// with used 7. used stays 0 when there is no '(' or its partner is not found, but is set when the
// condition is too long.
CScriptValue ScriptReadCondition(std::string_view text, std::size_t& used, std::string& error) {
    used = 0;
    std::size_t open = text.find('(');
    if (open == std::string_view::npos) return {};
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')' && --depth == 0) {
            used = i + 1;
            std::string_view inner = text.substr(open + 1, i - open - 1);
            if (inner.size() >= kScriptConditionMax) {
                error = ScriptFormat("条件超长:%s", ScriptQuote(text));
                return {};
            }
            return ScriptTextValue(inner);
        }
    }
    return {};
}

// Stops at the first '=' or ';' and consumes it: "x = 5;" gives x with used 3.
CScriptValue ScriptReadPrefix(std::string_view text, std::size_t& used, std::string& error) {
    std::size_t start = SkipBlanks(text, 0);
    std::size_t end = start;
    while (end < text.size() && text[end] != '=' && text[end] != ';') ++end;
    used = end < text.size() ? end + 1 : end;
    // The length is taken before trailing blanks are trimmed, and a length equal to the limit is
    // already refused, while words and names may reach theirs.
    if (end - start >= kScriptPrefixMax) {
        error = ScriptFormat("前缀超长:%s", ScriptQuote(text));
        return {};
    }
    if (start >= text.size()) return {};
    return ScriptTextValue(TrimTrailingBlanks(text.substr(start, end - start)));
}

// A semicolon inside quotes does not end the suffix, and without a closing one the rest of the
// text is taken. For "a;b" in quotes followed by ;c, the quoted text is returned whole, quotes
// included.
CScriptValue ScriptReadSuffix(std::string_view text, std::size_t& used, std::string& error) {
    std::size_t start = SkipBlanks(text, 0);
    std::size_t end = ScriptFindOutsideQuotes(text, ';', start);
    if (end == std::string_view::npos) {
        end = text.size();
        used = end;
    } else {
        used = end + 1;
    }
    if (end - start >= kScriptSuffixMax) {
        error = ScriptFormat("后缀超长:%s", ScriptQuote(text));
        return {};
    }
    return ScriptTextValue(TrimTrailingBlanks(text.substr(start, end - start)));
}

bool ScriptIsKeyword(std::string_view w) {
    static const char* const words[] = {"并行",     "整数",     "小数", "句柄", "字符",
                                        "默认类型", "匹配完毕", "{",    "}",    "跳出"};
    for (const char* k : words)
        if (w == k) return true;
    return false;
}

bool ScriptIsOperator(std::string_view t) {
    static const char* const ops[] = {"+", "-", "*", "/", "%", ">", "<", "==", ">=", "<=", "&&", "||", "&", "|", "!="};
    for (const char* k : ops)
        if (t == k) return true;
    return false;
}

// minus is the index of the sign itself. It is unary at the start of the text or after an
// operator, '(', ',' or '=': in a*-b the sign follows '*', so the result is true; in a -b it
// follows a, so it is false.
bool ScriptIsUnaryMinus(std::string_view text, std::size_t minus) {
    std::size_t i = minus;
    while (i > 0 && text[i - 1] == ' ') --i;
    if (i == 0) return true;
    return IsOneOf(text[i - 1], "+-*/%><&|=!(,");
}

// Counts the commas outside parentheses and quotes, plus one if anything follows the last.
// f(x,y),"1,2" gives 2, and empty text gives 0.
int ScriptCountArgs(std::string_view text) {
    int count = 0;
    int depth = 0;
    bool quoted = false;
    bool content = false;
    for (char c : text) {
        if (quoted) {
            if (c == '"') quoted = false;
            if (depth == 0) content = true;
            continue;
        }
        if (c == '"') {
            quoted = true;
            if (depth == 0) content = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Depth never goes below zero, so a stray ')' cannot hide the commas after it.
            if (depth > 0) --depth;
        } else if (c == ',' && depth == 0) {
            ++count;
            content = false;
        } else if (depth == 0 && !ScriptIsBlank(c) && !IsOneOf(c, "();,=")) {
            content = true;
        }
    }
    return count + (content ? 1 : 0);
}

bool ScriptIsAssignment(std::string_view text) {
    // One scan that stops at the statement's end, so that checking every
    // statement of a long script stays linear.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!quoted && c == ';') return false;
        // The first '=' outside quotes decides: a=b==c is an assignment, a>=b is not.
        if (!quoted && c == '=') {
            if (i + 1 < text.size() && text[i + 1] == '=') return false;
            return !(i > 0 && IsOneOf(text[i - 1], "=<>!"));
        }
        if (c == '"') quoted = !quoted;
    }
    return false;
}

// Arity tells the caller what it got: 2 for an operator, 0 for punctuation or a keyword, the
// argument count for a call, -1 for other words.
SCRIPTTOKEN ScriptNextToken(std::string_view text, std::size_t& used) {
    SCRIPTTOKEN t;
    std::size_t start = SkipBlanks(text, 0);
    used = start;
    if (start >= text.size()) return t;
    std::string_view rest = text.substr(start);
    // These must be tried before the single characters, or <= would split into < and a lone '='.
    static const char* const two[] = {"==", "&&", "||", ">=", "<=", "!="};
    for (const char* op : two) {
        if (rest.substr(0, 2) == op) {
            t.token = ScriptTextValue(op);
            t.arity = 2;
            used = start + 2;
            return t;
        }
    }
    if (IsOneOf(rest[0], "+-*/%&|><")) {
        t.token = ScriptTextValue(rest.substr(0, 1));
        // A minus gets arity 2 even when it is a sign; ScriptIsUnaryMinus tells the two apart from
        // the text before it.
        t.arity = 2;
        used = start + 1;
        return t;
    }
    if (IsOneOf(rest[0], ";(),")) {
        t.token = ScriptTextValue(rest.substr(0, 1));
        t.arity = 0;
        used = start + 1;
        return t;
    }
    // A word, up to a delimiter outside quotes.
    std::size_t end = 0;
    bool quoted = false;
    for (; end < rest.size(); ++end) {
        char c = rest[end];
        if (!quoted && (IsOneOf(c, "+-*/%()&|=><!;, \r\n"))) break;
        if (c == '"') quoted = !quoted;
    }
    t.token = ScriptTextValue(rest.substr(0, end));
    used = start + end;
    // used covers only the leading blanks here, so advancing by it does not pass this character.
    if (end == 0) {  // a lone '=' or '!': neither an operator nor a word
        t.arity = -1;
        return t;
    }
    // Tested before the call check, so a keyword followed by '(' is still a keyword.
    if (ScriptIsKeyword(t.token.Text())) {
        t.arity = 0;
        return t;
    }
    std::size_t after = end;
    while (after < rest.size() && rest[after] == ' ') ++after;
    if (after < rest.size() && rest[after] == '(') {
        // A call: find the matching ')' outside quotes.
        int depth = 1;
        bool inQuotes = false;
        std::size_t i = after + 1;
        for (; i < rest.size(); ++i) {
            char c = rest[i];
            if (c == '"') inQuotes = !inQuotes;
            if (inQuotes) continue;
            if (c == '(') ++depth;
            else if (c == ')' && --depth == 0) break;
        }
        // Only the name and its '(' are consumed, so the arguments and the closing ')' come as
        // later tokens: f(a,b)+1 gives f with arity 2 and used 2.
        used = start + after + 1;
        // No matching ')' was found; broken sets this apart from a call without arguments, which
        // also has arity 0.
        if (i >= rest.size()) {
            t.broken = true;
            t.arity = 0;
            return t;
        }
        t.arity = ScriptCountArgs(rest.substr(after + 1, i - after - 1));
        return t;
    }
    t.arity = -1;
    return t;
}
