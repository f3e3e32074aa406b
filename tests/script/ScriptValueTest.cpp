/*
 * Checks CScriptValue, a text paired with a type tag and a flag, by comparing the exact text, type
 * and flag its methods leave behind. Val builds operands from a text and a tag, two parameterised
 * suites run tables of them through the static operators, and the remaining tests drive single
 * values through reading, type sniffing, conversion, assignment and appending. Numbers live as
 * text, so expected results also fix the formatting, such as six decimals for floats.
 */
#include "script/ScriptValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using V = CScriptValue;

// The text and the tag need not agree: "12" can be tagged as a string or "a" as no type, which
// lets the tables show which of the two an operator obeys. The flag starts at 0.
V Val(std::string text, std::uint8_t type) {
    V v;
    v.FromText(text);
    v.SetType(type, 0);
    return v;
}

// ---- Arithmetic -----------------------------------------------------------

struct ArithCase {
    const char* name;
    // A plain function pointer is enough because the operators are static members taking both
    // operands.
    V (*op)(const V&, const V&);
    std::string left;
    std::uint8_t leftType;
    std::string right;
    std::uint8_t rightType;
    std::string text;
    std::uint8_t type;
};

class Arithmetic : public ::testing::TestWithParam<ArithCase> {};

// Integer operands go through the clamping read before the arithmetic wraps. 4000000000 is read as
// 2147483647, and adding 1 gives -2147483648. Two bools add to 0 because "TRUE" has no leading
// digits. Integer division by zero, and INT_MIN by -1, must give 0, while a float divided by zero
// gives "inf".
TEST_P(Arithmetic, GivesTextAndType) {
    const ArithCase& c = GetParam();
    V r = c.op(Val(c.left, c.leftType), Val(c.right, c.rightType));
    EXPECT_EQ(r.GetText(), c.text);
    EXPECT_EQ(r.GetType(), c.type);
}

constexpr std::uint8_t S = V::TYPE_STRING, I = V::TYPE_INT, B = V::TYPE_BOOL, F = V::TYPE_FLOAT, U = V::TYPE_UINT,
                       N = V::TYPE_NONE;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Arithmetic,
    ::testing::Values(
        // Only the left type picks the rule; the right is read by atoi/atof.
        ArithCase{"IntPlusText", &V::Add, "12", I, "3x", S, "15", I},
        ArithCase{"TextPlusInt", &V::Add, "12", S, "3", I, "123", S},
        ArithCase{"NonePlusInt", &V::Add, "a", N, "1", I, "a1", S},
        ArithCase{"FloatPlusInt", &V::Add, "1.5", F, "2", I, "3.500000", F},
        ArithCase{"UIntReadClampsThenWraps", &V::Add, "4000000000", U, "1", I, "-2147483648", I},
        ArithCase{"BoolsAddToZero", &V::Add, "TRUE", B, "TRUE", B, "0", I},
        ArithCase{"AddWraps", &V::Add, "2147483647", I, "1", I, "-2147483648", I},
        ArithCase{"IntMinus", &V::Sub, "5", I, "7", I, "-2", I},
        ArithCase{"SubWraps", &V::Sub, "-2147483648", I, "1", I, "2147483647", I},
        ArithCase{"FloatMinus", &V::Sub, "1", F, "0.25", S, "0.750000", F},
        ArithCase{"TextSubFound", &V::Sub, "hello world", S, "wor", S, "wor", S},
        ArithCase{"TextSubMissing", &V::Sub, "hello", S, "xyz", S, "hello", S},
        ArithCase{"MulWraps", &V::Mul, "65536", I, "65536", I, "0", I},
        ArithCase{"MulWrapsNegative", &V::Mul, "-2147483648", I, "-1", I, "-2147483648", I},
        ArithCase{"FloatTimes", &V::Mul, "1.5", F, "4", I, "6.000000", F},
        ArithCase{"TextTimesConcatenates", &V::Mul, "ab", S, "cd", S, "abcd", S},
        ArithCase{"DivTruncates", &V::Div, "-7", I, "2", I, "-3", I},
        ArithCase{"DivByZeroIsZero", &V::Div, "7", I, "0", I, "0", I},
        ArithCase{"DivByTextIsZero", &V::Div, "7", I, "x", S, "0", I},
        ArithCase{"DivIntMinByMinusOne", &V::Div, "-2147483648", I, "-1", I, "0", I},
        ArithCase{"FloatDiv", &V::Div, "1", F, "4", I, "0.250000", F},
        ArithCase{"FloatDivByZero", &V::Div, "1", F, "0", I, "inf", F},
        ArithCase{"TextDivIsSub", &V::Div, "hello world", S, "lo", S, "lo", S},
        ArithCase{"ConcatIgnoresTypes", &V::Concat, "1", I, "2", F, "12", S}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ScriptValue, TextSubFoundClearsFlagMissingKeepsIt) {
    V left;
    left.FromText("abc");
    left.SetType(V::TYPE_STRING, 7);
    // A found substring comes back with flag 0. When it is missing, the result is the left text
    // with the left flag, here 7, just as Add keeps it.
    EXPECT_EQ(V::Sub(left, Val("b", S)).GetFlag(), 0);
    EXPECT_EQ(V::Sub(left, Val("z", S)).GetFlag(), 7);
    EXPECT_EQ(V::Add(left, Val("z", S)).GetFlag(), 7);
}

// ---- Comparisons ----------------------------------------------------------

struct CompareCase {
    const char* name;
    std::string left;
    std::uint8_t leftType;
    std::string right;
    std::uint8_t rightType;
    // Expected results as 1 or 0; the two negated operators are derived from them, so a row needs
    // no columns for those.
    int equal, less;
};

class Comparison : public ::testing::TestWithParam<CompareCase> {};

// The left type decides how both sides are read. As text "10" sorts before "9" because '1' is
// below '9'; as integers 10 is not less than 9. "TRUE" and "FALSE" tagged as bools compare equal,
// since both read as the integer 0. An unsigned 4294967295 clamps to 2147483647 and so stays above
// 0; wrapping to -1 would make it less.
TEST_P(Comparison, FollowsLeftType) {
    const CompareCase& c = GetParam();
    V l = Val(c.left, c.leftType), r = Val(c.right, c.rightType);
    EXPECT_EQ(V::IsEqual(l, r), c.equal);
    EXPECT_EQ(V::IsNotEqual(l, r), 1 - c.equal);
    EXPECT_EQ(V::IsLess(l, r), c.less);
    EXPECT_EQ(V::IsNotLess(l, r), c.less ? 0 : 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Comparison,
    ::testing::Values(
        CompareCase{"TextOrder", "10", S, "9", I, 0, 1},
        CompareCase{"IntOrder", "10", I, "9", S, 0, 0},
        CompareCase{"BoolsAreEqual", "TRUE", B, "FALSE", B, 1, 0},
        CompareCase{"UIntComparesSigned", "4294967295", U, "0", I, 0, 0},
        CompareCase{"FloatOrder", "0.5", F, "0.25", F, 0, 0},
        CompareCase{"FloatEqualAcrossForms", "2", F, "2.000", S, 1, 0},
        // GBK bytes compare as unsigned: 0xB0 sorts after 'z'.
        CompareCase{"TextUnsignedBytes", "z", S, "\xB0\xA1", S, 0, 1},
        CompareCase{"NoneIsText", "abc", N, "abd", N, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ScriptValue, TextMatchesAndNumberTest) {
    V v = Val("如果", S);
    EXPECT_EQ(v.IsText("如果"), 1);
    // The whole text must match; a shared beginning is not enough.
    EXPECT_EQ(v.IsNotText("如"), 1);
    EXPECT_EQ(Val("2.5", S).IsGreaterThanNumber(2.0), 1);
    // Text without a number reads as 0.0, and the test is strict, so 0.0 is not greater than 0.0.
    EXPECT_EQ(Val("abc", S).IsGreaterThanNumber(0.0), 0);
}

// ---- Reading --------------------------------------------------------------

TEST(ScriptValue, GetIntReadsAsTheWindowsLibrary) {
    struct {
        const char* text;
        int value;
    } cases[] = {
        {"  \t-42abc", -42},
        {"+7", 7},
        {"x1", 0},
        {"", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},  // clamps instead of wrapping
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
        {"TRUE", 0},
    };
    // The text is streamed into the message so that a failure names its row.
    for (const auto& c : cases) EXPECT_EQ(Val(c.text, S).GetInt(), c.value) << c.text;
}

TEST(ScriptValue, GetBoolAndFloat) {
    EXPECT_EQ(Val("TRUE", S).GetBool(), 1);
    EXPECT_EQ(Val("FALSE", S).GetBool(), 0);
    // The word must be in capitals. Other text falls back to the integer reading, so "true" gives
    // 0 and "12" gives 12: the result is not reduced to 0 or 1.
    EXPECT_EQ(Val("true", S).GetBool(), 0);
    EXPECT_EQ(Val("12", S).GetBool(), 12);
    // Leading space is skipped, the exponent counts and reading stops at the x: 2.5 times 10 is
    // 25.
    EXPECT_DOUBLE_EQ(Val(" 2.5e1x", S).GetFloat(), 25.0);
    EXPECT_DOUBLE_EQ(Val("abc", S).GetFloat(), 0.0);
}

TEST(ScriptValue, GetAtIsGuarded) {
    V v = Val("ab", S);
    EXPECT_EQ(v.GetAt(0), 'a');
    EXPECT_EQ(v.GetAt(1), 'b');
    // Index 2 is one past the last character; indexes outside the text on either side give a zero
    // character.
    EXPECT_EQ(v.GetAt(2), '\0');
    EXPECT_EQ(v.GetAt(-1), '\0');
    EXPECT_EQ(v.GetAt(1000000), '\0');
}

TEST(ScriptValue, FindOutsideQuotes) {
    // The text has 9 characters: commas at 1, 4 and 7, quotes at 2 and 6. A failed search returns
    // the length, 9, also when the start lies past the end, and a negative start searches from 0.
    V v = Val("a,\"b,c\",d", S);
    EXPECT_EQ(v.FindOutsideQuotes(',', 0), 1);
    EXPECT_EQ(v.FindOutsideQuotes(',', 2), 7);  // the quoted comma is skipped
    // The quote character itself can be searched for; the opening one is found.
    EXPECT_EQ(v.FindOutsideQuotes('"', 0), 2);
    EXPECT_EQ(v.FindOutsideQuotes('x', 0), 9);
    EXPECT_EQ(v.FindOutsideQuotes(',', 50), 9);
    EXPECT_EQ(v.FindOutsideQuotes(',', -3), 1);
}

// ---- Construction, type and assignment -----------------------------------

TEST(ScriptValue, SniffType) {
    struct {
        const char* text;
        std::uint8_t type;
    } cases[] = {{"+12", I}, {"1+2", S}, {".5", F}, {"", I},     {"1.2.3", F},
                 {"-", I},   {"12a", S}, {" 1", S}, {"-3.0", F}, {"\xB0\xA1", S}};
    for (const auto& c : cases) {
        // The starting tag is unsigned, which no row expects, so a SniffType that left the tag
        // alone would fail every row.
        V v = Val(c.text, U);
        v.SniffType();
        // A sign counts only in front, so "1+2" is text, and so is " 1" with its space. Empty text
        // and a lone "-" are integers, and any number of dots among digits makes a float.
        EXPECT_EQ(v.GetType(), c.type) << c.text;
    }
}

TEST(ScriptValue, FromForms) {
    V v;
    EXPECT_EQ(v.GetType(), N);
    EXPECT_EQ(v.GetText(), "");
    v.FromInt(-12, 3);
    EXPECT_EQ(v.GetText(), "-12");
    EXPECT_EQ(v.GetType(), I);
    EXPECT_EQ(v.GetFlag(), 3);
    // Any nonzero number becomes "TRUE"; the number itself is not kept.
    v.FromBool(2);
    EXPECT_EQ(v.GetText(), "TRUE");
    v.FromBool(0);
    EXPECT_EQ(v.GetText(), "FALSE");
    EXPECT_EQ(v.GetType(), B);
    v.FromUInt(4294967295u);
    EXPECT_EQ(v.GetText(), "4294967295");
    EXPECT_EQ(v.GetType(), U);
    // Six decimals round this value to zero, but the minus sign stays in the text.
    v.FromFloat(-0.0000004);
    EXPECT_EQ(v.GetText(), "-0.000000");
    // FromText replaces the text alone, so the float tag from the line before remains.
    v.FromText("kept type");
    EXPECT_EQ(v.GetType(), F);
    v.ClearType();
    EXPECT_EQ(v.GetType(), N);
}

TEST(ScriptValue, AssignAndAppendKeepOrTakeTypeAndFlag) {
    V v;
    v.SetType(I, 9);
    v.AssignText("a");
    EXPECT_EQ(v.GetType(), S);
    EXPECT_EQ(v.GetFlag(), 9);
    // Each append adds its formatted text and leaves its own type: "a", "-1", "2" and "0.500000"
    // join up, the last one makes the value a float, and the flag stays 9.
    v.AppendInt(-1);
    v.AppendUInt(2);
    v.AppendFloat(0.5);
    EXPECT_EQ(v.GetText(), "a-120.500000");
    EXPECT_EQ(v.GetType(), F);
    EXPECT_EQ(v.GetFlag(), 9);
    v.AppendText("z");
    EXPECT_EQ(v.GetType(), S);

    V other;
    other.FromInt(5, 4);
    // Appending a whole value, unlike appending a bare number or text, also takes over its flag.
    v.Append(other);
    EXPECT_EQ(v.GetText(), "a-120.500000z5");
    EXPECT_EQ(v.GetType(), I);
    EXPECT_EQ(v.GetFlag(), 4);

    // AssignString resets the flag, whereas AssignText above kept it.
    v.AssignString("s");
    EXPECT_EQ(v.GetFlag(), 0);
    V copy;
    copy.Assign(other);
    EXPECT_EQ(copy.GetText(), "5");
    EXPECT_EQ(copy.GetFlag(), 4);
}

TEST(ScriptValue, RemainderHelperNeverTraps) {
    EXPECT_EQ(ScriptIntRemainder(7, 3), 1);
    EXPECT_EQ(ScriptIntRemainder(-7, 3), -1);
    // In plain C++ a zero divisor and INT_MIN % -1 are both undefined and can stop the process, so
    // the helper must answer 0 for them itself.
    EXPECT_EQ(ScriptIntRemainder(7, 0), 0);
    EXPECT_EQ(ScriptIntRemainder(INT_MIN, -1), 0);
}

}  // namespace
