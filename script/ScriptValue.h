// CScriptValue: the one value type of the script interpreter, also used by
// the engine's buttons to name their sounds. A value is always held as text
// (GBK bytes); a type byte says how the text is read, and arithmetic and
// comparisons choose integer, floating-point or text rules by the type of
// the left operand only. A flag byte is carried along; nothing sets it but
// to 0.
//
// Numbers are read as the Windows C library reads them: integers skip
// leading white space, take a sign and digits and clamp to the int range on
// overflow; floating values follow C's strtod in the "C" locale whatever
// locale the process runs in. Integer results wrap modulo 2^32. Integer
// division by zero, and the smallest int divided by -1, give 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CScriptValue {
public:
    enum : std::uint8_t {
        TYPE_NONE = 0,
        TYPE_STRING = 5,
        TYPE_INT = 10,
        TYPE_BOOL = 20,
        TYPE_FLOAT = 30,
        TYPE_UINT = 40,
    };

    CScriptValue() = default;
    CScriptValue(const CScriptValue&) = default;
    CScriptValue& operator=(const CScriptValue&) = default;

    // Construction and type. FromText sets only the text. The program keeps
    // no string table, so a text is always taken as given (there are no
    // string-resource ids to load).
    void FromText(std::string_view text);
    void FromInt(int value, std::uint8_t flag = 0);
    void FromBool(std::uint8_t value, std::uint8_t flag = 0);  // "TRUE" / "FALSE"
    void FromFloat(double value, std::uint8_t flag = 0);       // "%f"
    void FromUInt(std::uint32_t value, std::uint8_t flag = 0);
    void SetType(std::uint8_t type, std::uint8_t flag);
    void ClearType();  // type 0, flag kept
    // Type from the text: only digits, '.' and a leading '+' or '-' make a
    // number (30 with a '.', else 10, the empty text included); else 5.
    void SniffType();

    std::uint8_t GetType() const { return m_nType; }
    std::uint8_t GetFlag() const { return m_nFlag; }

    // Reading.
    std::string GetText() const { return m_strText; }
    const std::string& Text() const { return m_strText; }
    int GetInt() const;
    double GetFloat() const;
    // 1 for exactly "TRUE", 0 for exactly "FALSE", else GetInt.
    int GetBool() const;
    // The byte at the position; 0 outside the text.
    char GetAt(int position) const;
    // Position of the first ch at or after start that lies outside double
    // quotes (quotes are counted from start), or the length when none. A
    // negative start counts as 0; a start beyond the end gives the length.
    int FindOutsideQuotes(char ch, int start) const;

    // Assignment and appending.
    void Assign(const CScriptValue& other);
    void AssignString(std::string_view text);  // type 5, flag 0
    void AssignText(std::string_view text);    // type 5, flag kept
    void Append(const CScriptValue& other);    // takes the other's type and flag
    void AppendText(std::string_view text);    // type 5
    void AppendInt(int value);                 // type 10
    void AppendFloat(double value);            // type 30
    void AppendUInt(std::uint32_t value);      // type 40

    // Operations; each returns a new value. Integer-like left types are 10,
    // 20 and 40; type 30 is floating; anything else is text.
    // Add: sum, or the texts concatenated.
    static CScriptValue Add(const CScriptValue& left, const CScriptValue& right);
    // Sub: difference; on text, the right text when it occurs in the left
    // (type 5, flag 0), else a copy of the left.
    static CScriptValue Sub(const CScriptValue& left, const CScriptValue& right);
    // Mul: product; on text, as Add.
    static CScriptValue Mul(const CScriptValue& left, const CScriptValue& right);
    // Div: quotient truncated toward zero; on text, as Sub.
    static CScriptValue Div(const CScriptValue& left, const CScriptValue& right);
    // Concat: the texts, type 5, whatever the types.
    static CScriptValue Concat(const CScriptValue& left, const CScriptValue& right);

    // Comparisons, 1 or 0: signed integers, floating values, or the texts
    // as unsigned bytes up to their first NUL (strcmp), by the left type.
    static int IsEqual(const CScriptValue& left, const CScriptValue& right);
    static int IsNotEqual(const CScriptValue& left, const CScriptValue& right);
    static int IsLess(const CScriptValue& left, const CScriptValue& right);
    static int IsNotLess(const CScriptValue& left, const CScriptValue& right);
    int IsText(std::string_view text) const;
    int IsNotText(std::string_view text) const;
    int IsGreaterThanNumber(double number) const;

private:
    std::string m_strText;
    std::uint8_t m_nType = TYPE_NONE;
    std::uint8_t m_nFlag = 0;
};

// The integer rules of the script language as plain functions, for the
// interpreter's operators: they read text as GetInt does and never trap.
int ScriptAtoi(std::string_view text);
double ScriptAtof(std::string_view text);
int ScriptIntDivide(int left, int right);     // 0 for / 0 and INT_MIN / -1
int ScriptIntRemainder(int left, int right);  // 0 for % 0 and INT_MIN % -1
