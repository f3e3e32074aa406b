/*
 * Every value lives as text, so each operation follows the same path: the left operand's type
 * picks a rule, the getters parse both texts, the result is computed and a From function formats
 * it back to text. The precision of a chain of operations is therefore that of the text between
 * them, six decimals for floating values. The anonymous helpers hold the formatting and the
 * wrapping arithmetic, and Compare is the one place that orders two values for the four
 * comparisons. Reading and dividing are plain functions outside the class, so other code can apply
 * the same rules.
 */
#include "script/ScriptValue.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

#include "platform/Gbk.h"

namespace {

// These types share the integer path: the operands go through GetInt, and the result of arithmetic
// is TYPE_INT even when the left operand was TYPE_BOOL or TYPE_UINT.
bool IsIntegerLike(std::uint8_t type) {
    return type == CScriptValue::TYPE_INT || type == CScriptValue::TYPE_BOOL || type == CScriptValue::TYPE_UINT;
}

// Integer arithmetic of the 32-bit program: wraps instead of overflowing.
int WrapAdd(int a, int b) { return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); }
// Signed overflow is undefined in C++, so the work is done unsigned: INT_MIN minus 1 gives
// 2147483647.
int WrapSub(int a, int b) { return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)); }
// 65536 * 65536 is 2^32 and wraps to 0.
int WrapMul(int a, int b) { return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b)); }

template <typename T>
std::string Decimal(T value) {
    // The longest 32-bit result is "-2147483648", 11 characters, so the conversion cannot run out
    // of room and its error code is not checked.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// "%f": six decimals, with a '.' whatever the process locale.
std::string Fixed6(double value) {
    char buf[400];  // DBL_MAX has 309 integer digits
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    // Infinity and NaN do not end up here: to_chars writes them as words such as "inf", which
    // strtod reads back.
    if (res.ec != std::errc()) return "0.000000";
    return std::string(buf, res.ptr);
}

// Created on first use and kept for the life of the process; initialisation of a local static is
// thread-safe. A failed newlocale leaves 0, which ScriptAtof checks for.
locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// AssignString sets type 5 and flag 0, so SetType has to come after it or the caller's flag would
// be lost.
CScriptValue Make(std::string text, std::uint8_t type, std::uint8_t flag) {
    CScriptValue v;
    v.AssignString(text);
    v.SetType(type, flag);
    return v;
}

}  // namespace

int ScriptAtoi(std::string_view text) { return platform::CrtAtoi(text); }

double ScriptAtof(std::string_view text) {
    // strtod needs a terminated string; the text stops at its first NUL.
    std::string copy(text.substr(0, text.find('\0')));
    // The null end pointer means trailing text is ignored: "12abc" reads as 12, and a text with no
    // number reads as 0.
    locale_t loc = CLocale();
    if (loc == static_cast<locale_t>(0)) return strtod(copy.c_str(), nullptr);
    return strtod_l(copy.c_str(), nullptr, loc);
}

// Both excluded cases are undefined in C++ and raise a processor trap on x86; the quotient of
// INT_MIN and -1 would be 2147483648, one more than an int holds. Otherwise -7 / 2 gives -3.
int ScriptIntDivide(int left, int right) {
    if (right == 0 || (left == INT_MIN && right == -1)) return 0;
    return left / right;
}

// The sign follows the left operand: -7 % 2 gives -1. The guard must match the one in
// ScriptIntDivide, because the processor computes both with one instruction.
int ScriptIntRemainder(int left, int right) {
    if (right == 0 || (left == INT_MIN && right == -1)) return 0;
    return left % right;
}

// The old type and flag stay, so a fresh value is still TYPE_NONE and is treated as text by the
// operations until SetType or SniffType runs.
void CScriptValue::FromText(std::string_view text) { m_strText.assign(text); }

void CScriptValue::FromInt(int value, std::uint8_t flag) {
    m_strText = Decimal(value);
    SetType(TYPE_INT, flag);
}

void CScriptValue::FromBool(std::uint8_t value, std::uint8_t flag) {
    m_strText = value ? "TRUE" : "FALSE";
    SetType(TYPE_BOOL, flag);
}

// Rounding happens here: 1.0 / 3 is stored as "0.333333", and 0.0000001 becomes "0.000000" and
// reads back as 0.
void CScriptValue::FromFloat(double value, std::uint8_t flag) {
    m_strText = Fixed6(value);
    SetType(TYPE_FLOAT, flag);
}

void CScriptValue::FromUInt(std::uint32_t value, std::uint8_t flag) {
    m_strText = Decimal(value);
    SetType(TYPE_UINT, flag);
}

void CScriptValue::SetType(std::uint8_t type, std::uint8_t flag) {
    m_nType = type;
    m_nFlag = flag;
}

void CScriptValue::ClearType() { m_nType = TYPE_NONE; }

// A sign counts only at index 0, so "-5" is an int while "1-2" and " 5" are strings. Dots are not
// counted: "1.2.3" becomes TYPE_FLOAT and reads as 1.2. The flag is left alone.
void CScriptValue::SniffType() {
    bool dot = false;
    for (std::size_t i = 0; i < m_strText.size(); ++i) {
        char c = m_strText[i];
        if (c == '.') {
            dot = true;
        } else if ((c < '0' || c > '9') && !(i == 0 && (c == '+' || c == '-'))) {
            m_nType = TYPE_STRING;
            return;
        }
    }
    m_nType = dot ? TYPE_FLOAT : TYPE_INT;
}

int CScriptValue::GetInt() const { return ScriptAtoi(m_strText); }

double CScriptValue::GetFloat() const { return ScriptAtof(m_strText); }

// The match is case-sensitive, so "true" falls through to GetInt and gives 0. Numbers are not
// reduced to 1: "7" returns 7.
int CScriptValue::GetBool() const {
    if (m_strText == "TRUE") return 1;
    if (m_strText == "FALSE") return 0;
    return GetInt();
}

char CScriptValue::GetAt(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= m_strText.size()) return '\0';
    return m_strText[static_cast<std::size_t>(position)];
}

// The match is tested before the quote state flips, so searching for '"' itself finds an opening
// quote. In "x;y";b, quotes included, a search for ';' from 0 returns 5, but from 1 the opening
// quote is missed and it returns 2. An unclosed quote hides the rest of the text.
int CScriptValue::FindOutsideQuotes(char ch, int start) const {
    const int length = static_cast<int>(m_strText.size());
    bool inside = false;
    for (int i = start < 0 ? 0 : start; i < length; ++i) {
        char c = m_strText[static_cast<std::size_t>(i)];
        if (c == ch && !inside) return i;
        if (c == '"') inside = !inside;
    }
    return length;
}

void CScriptValue::Assign(const CScriptValue& other) { *this = other; }

void CScriptValue::AssignString(std::string_view text) {
    m_strText.assign(text);
    SetType(TYPE_STRING, 0);
}

void CScriptValue::AssignText(std::string_view text) {
    m_strText.assign(text);
    m_nType = TYPE_STRING;
}

void CScriptValue::Append(const CScriptValue& other) {
    m_strText += other.m_strText;
    SetType(other.m_nType, other.m_nFlag);
}

void CScriptValue::AppendText(std::string_view text) {
    m_strText += text;
    m_nType = TYPE_STRING;
}

// Digits are joined, not added: "1" followed by AppendInt(2) is "12". Only the type changes;
// earlier text that is no number stays in front.
void CScriptValue::AppendInt(int value) {
    m_strText += Decimal(value);
    m_nType = TYPE_INT;
}

void CScriptValue::AppendFloat(double value) {
    m_strText += Fixed6(value);
    m_nType = TYPE_FLOAT;
}

void CScriptValue::AppendUInt(std::uint32_t value) {
    m_strText += Decimal(value);
    m_nType = TYPE_UINT;
}

// The right operand is converted to the left's kind: int "2" plus float "1.900000" gives 3, while
// the swapped order gives "3.900000". The left flag is carried into the result.
CScriptValue CScriptValue::Add(const CScriptValue& left, const CScriptValue& right) {
    CScriptValue v;
    if (IsIntegerLike(left.m_nType)) {
        v.FromInt(WrapAdd(left.GetInt(), right.GetInt()), left.m_nFlag);
    } else if (left.m_nType == TYPE_FLOAT) {
        v.FromFloat(left.GetFloat() + right.GetFloat(), left.m_nFlag);
    } else {
        v = Make(left.m_strText + right.m_strText, TYPE_STRING, left.m_nFlag);
    }
    return v;
}

// An empty right text occurs in any left text, so subtracting it from a text yields an empty
// string. When nothing is found, the copy keeps the left's own type and flag.
CScriptValue CScriptValue::Sub(const CScriptValue& left, const CScriptValue& right) {
    CScriptValue v;
    if (IsIntegerLike(left.m_nType)) {
        v.FromInt(WrapSub(left.GetInt(), right.GetInt()), left.m_nFlag);
    } else if (left.m_nType == TYPE_FLOAT) {
        v.FromFloat(left.GetFloat() - right.GetFloat(), left.m_nFlag);
    } else if (left.m_strText.find(right.m_strText) != std::string::npos) {
        v.AssignString(right.m_strText);
    } else {
        v = left;
    }
    return v;
}

CScriptValue CScriptValue::Mul(const CScriptValue& left, const CScriptValue& right) {
    CScriptValue v;
    if (IsIntegerLike(left.m_nType)) {
        v.FromInt(WrapMul(left.GetInt(), right.GetInt()), left.m_nFlag);
    } else if (left.m_nType == TYPE_FLOAT) {
        v.FromFloat(left.GetFloat() * right.GetFloat(), left.m_nFlag);
    } else {
        v = Add(left, right);
    }
    return v;
}

CScriptValue CScriptValue::Div(const CScriptValue& left, const CScriptValue& right) {
    CScriptValue v;
    if (IsIntegerLike(left.m_nType)) {
        v.FromInt(ScriptIntDivide(left.GetInt(), right.GetInt()), left.m_nFlag);
    } else if (left.m_nType == TYPE_FLOAT) {
        // There is no zero check here: a nonzero value divided by 0 gives an infinity, and 0 by 0
        // a NaN, which Compare reports as Unordered.
        v.FromFloat(left.GetFloat() / right.GetFloat(), left.m_nFlag);
    } else {
        v = Sub(left, right);
    }
    return v;
}

CScriptValue CScriptValue::Concat(const CScriptValue& left, const CScriptValue& right) {
    return Make(left.m_strText + right.m_strText, TYPE_STRING, left.m_nFlag);
}

namespace {

// The order of two values by the left operand's rule; Unordered when a
// floating comparison meets a NaN (then neither equal nor less).
enum class Order { Less, Equal, Greater, Unordered };

// Swapping the operands can change the answer: int "3" equals float "3.500000" because both read
// as 3, but with the float on the left they differ. As texts, "10" is less than "9".
Order Compare(const CScriptValue& left, const CScriptValue& right) {
    if (IsIntegerLike(left.GetType())) {
        int a = left.GetInt(), b = right.GetInt();
        return a < b ? Order::Less : a > b ? Order::Greater : Order::Equal;
    }
    if (left.GetType() == CScriptValue::TYPE_FLOAT) {
        double a = left.GetFloat(), b = right.GetFloat();
        if (a < b) return Order::Less;
        if (a > b) return Order::Greater;
        return a == b ? Order::Equal : Order::Unordered;
    }
    int c = std::strcmp(left.Text().c_str(), right.Text().c_str());
    return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
}

}  // namespace

int CScriptValue::IsEqual(const CScriptValue& left, const CScriptValue& right) {
    return Compare(left, right) == Order::Equal;
}

int CScriptValue::IsNotEqual(const CScriptValue& left, const CScriptValue& right) {
    return Compare(left, right) != Order::Equal;
}

int CScriptValue::IsLess(const CScriptValue& left, const CScriptValue& right) {
    return Compare(left, right) == Order::Less;
}

// This is not the negation of IsLess: with a NaN both return 0, while IsNotEqual returns 1.
int CScriptValue::IsNotLess(const CScriptValue& left, const CScriptValue& right) {
    Order o = Compare(left, right);
    return o == Order::Greater || o == Order::Equal;
}

// The whole text is compared, bytes after a NUL included, whereas the text rule in Compare stops
// at the first NUL.
int CScriptValue::IsText(std::string_view text) const { return m_strText == text; }

int CScriptValue::IsNotText(std::string_view text) const { return m_strText != text; }

int CScriptValue::IsGreaterThanNumber(double number) const { return GetFloat() > number; }
