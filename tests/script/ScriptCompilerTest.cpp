/*
 * Checks the commands that the script compiler produces, the way the lexer helpers cut text, and
 * the loading of whole script blocks. Table cases go through CompileBody, which wraps a body as
 * script t, compiles it and flattens the result into one string to compare. The lexer tests call
 * the helpers directly, while the loading tests look at the return value of LoadScripts, at
 * FindScript and at the errors kept by the recording host. No script is run here. A test that
 * needs an engine makes its own, so nothing carries over from one test to another.
 */
#include "script/ScriptCompiler.h"

#include <gtest/gtest.h>

#include <string>

#include "script/ScriptEngine.h"
#include "script/ScriptLexer.h"
#include "tests/script/FakeScriptHost.h"

namespace {

CScriptValue Str(const std::string& s) {
    CScriptValue v;
    v.AssignString(s);
    return v;
}

// The compiled lines of a body, without the 脚本开始 / 脚本结束 lines, the
// seven-space indent checked and dropped, joined by single spaces.
std::string CompileBody(CScriptEngine& engine, const std::string& body, bool* ok = nullptr) {
    // The engine goes along so that a compile error reaches the host of the calling test.
    CScriptValue out = ScriptCompile(engine, Str("脚本开始 t();\r\n" + body + "\r\n脚本结束;"));
    // Failure is told by the type of the result, not by its text, so tests of refused input look
    // at ok and ignore the returned string.
    if (ok) *ok = out.GetType() != CScriptValue::TYPE_NONE;
    std::string text = out.GetText(), joined;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Without a further line end, eol is npos and substr takes the rest of the text; pos is
        // then set to the size, which ends the loop.
        std::size_t eol = text.find("\r\n", pos);
        std::string line = text.substr(pos, eol - pos);
        pos = eol == std::string::npos ? text.size() : eol + 2;
        // The wrapper lines start at column zero and body lines are indented, so this test cannot
        // drop a body command that happens to begin with the same characters.
        if (line.rfind("脚本", 0) == 0) continue;
        // EXPECT rather than ASSERT, because an ASSERT can only return from a void function.
        EXPECT_EQ(line.substr(0, 7), "       ") << line;
        if (!joined.empty()) joined += ' ';
        joined += line.substr(7);
    }
    return joined;
}

// The name becomes part of the test name, so it must be unique in the table and made of letters
// and digits. The lines are the expected commands as CompileBody joins them.
struct GoldenCase {
    const char* name;
    const char* body;
    const char* lines;
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

// In x = a + b * c the product comes first: 传出 b,c hands over the operands, 运算 * computes, 传入 缓存0
// keeps the result. The sum then uses a and 缓存0 and goes straight into x. A temporary is free
// again once it has been used. A 从 loop puts its step before its test, between %ForStart% and
// %ForBeGin%, and neither loop keeps a { line of its own, though 如果 does.
TEST_P(Golden, CompilesToTheseLines) {
    FakeScriptHost host;
    CScriptEngine engine(&host);
    EXPECT_EQ(CompileBody(engine, GetParam().body), GetParam().lines);
    // This holds for the malformed bodies of the table too: a missing operand as in x = a +;
    // compiles without any report.
    EXPECT_TRUE(host.errors.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Golden,
    ::testing::Values(
        GoldenCase{"Copy", "x = y;", "传出 y; 传入 x;"},
        GoldenCase{"CallNoArgs", "f();", "函数 f;"},
        GoldenCase{"CallOneArg", "f(1);", "传出 1; 函数 f;"},
        GoldenCase{"Precedence", "x = a + b * c;", "传出 b,c; 运算 *; 传入 缓存0; 传出 a,缓存0; 运算 +; 传入 x;"},
        GoldenCase{"LeftAssociative", "x = a - b - c;", "传出 a,b; 运算 -; 传入 缓存0; 传出 缓存0,c; 运算 -; 传入 x;"},
        GoldenCase{"Parentheses", "x = (a+b)*(c+d);",
                   "传出 a,b; 运算 +; 传入 缓存0; 传出 c,d; 运算 +; 传入 缓存1; 传出 缓存0,缓存1; 运算 *; 传入 x;"},
        GoldenCase{"UnaryMinus", "y = -3 * x;", "传出 3,x; 运算 *; 传入 缓存0; 传出 0,缓存0; 运算 -; 传入 y;"},
        GoldenCase{"UnaryMinusAfterAParenthesis", "x = a*(-b);", "传出 0,b; 运算 -; 传入 缓存0; 传出 a,缓存0; 运算 *; 传入 x;"},
        GoldenCase{"UnaryMinusArgument", "f(-1);", "传出 0,1; 运算 -; 传入 缓存0; 传出 缓存0; 函数 f;"},
        GoldenCase{"If", "如果 (a > 1) {\r\n}", "传出 a,1; 运算 >; 传入 缓存0; 如果 缓存0; {; };"},
        GoldenCase{"IfEquals", "如果 (a == b) {}", "传出 a,b; 运算 ==; 传入 缓存0; 如果 缓存0; {; };"},
        GoldenCase{"NotEqualsIsNoAssignment", "f(a != b);", "传出 a,b; 运算 !=; 传入 缓存0; 传出 缓存0; 函数 f;"},
        GoldenCase{"CallBeforeDivision", "x = a / f(y);", "传出 y; 函数 f; 传入 缓存0; 传出 a,缓存0; 运算 /; 传入 x;"},
        GoldenCase{"MissingOperand", "x = a +;", "传入 x;"},
        GoldenCase{"ParenthesisedArgumentNotCounted", "f((a));", "函数 f; 传出 a;"},
        GoldenCase{"CallWithArguments", "x = g(a, b + 1);", "传出 b,1; 运算 +; 传入 缓存0; 传出 a,缓存0; 函数 g; 传入 x;"},
        GoldenCase{"LoneEqualsGeneratesNothing", "x = a = b;", "传入 x;"},
        GoldenCase{"CopiedStatements", "变量 s = \"a;b\";\r\n函数 f;\r\n并行;\r\n跳出;",
                   "变量 s = \"a;b\"; 函数 f; 并行; 跳出;"},
        GoldenCase{"Else", "否则 {\r\n}", "否则; {; };"},
        GoldenCase{"While", "当 (i < 2) {\r\n}", "%WhileStart%; 传出 i,2; 运算 <; 传入 缓存0; 当 缓存0; };"},
        GoldenCase{"For", "从 (i = 0; i < 3; i = i + 1) {\r\n}",
                   "传出 0; 传入 i; %ForStart%; 传出 i,1; 运算 +; 传入 i; %ForBeGin%; 传出 i,3; 运算 <; 传入 缓存0; "
                   "%ForIF% 缓存0; };"},
        // Five pending results leave no temporary for the sixth: its 传入
        // names nothing, and the next free name is taken again afterwards.
        GoldenCase{"SixthTemporary", "x = (a*b)+((c*d)+((e*f)+((g*h)+((i*j)+((k*l)*m)))));",
                   "传出 a,b; 运算 *; 传入 缓存0; 传出 c,d; 运算 *; 传入 缓存1; 传出 e,f; 运算 *; 传入 缓存2; "
                   "传出 g,h; 运算 *; 传入 缓存3; 传出 i,j; 运算 *; 传入 缓存4; 传出 k,l; 运算 *; 传入 ; "
                   "传出 ,m; 运算 *; 传入 ; 传出 缓存4,; 运算 +; 传入 缓存4; 传出 缓存3,缓存4; 运算 +; 传入 缓存3; "
                   "传出 缓存2,缓存3; 运算 +; 传入 缓存2; 传出 缓存1,缓存2; 运算 +; 传入 缓存1; 传出 缓存0,缓存1; 运算 +; "
                   "传入 x;"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Compiler, ForStepIgnoresSpacesBeforeTheParenthesis) {
    // Equality alone would also hold if both texts were wrong in the same way; the For case of the
    // table pins down the actual commands.
    CScriptEngine engine;
    EXPECT_EQ(CompileBody(engine, "从  (i = 0; i < 3; i = i + 1) {}"),
              CompileBody(engine, "从 (i = 0; i < 3; i = i + 1) {}"));
}

// A report does not have to mean failure: the stray parenthesis is dropped, the result equals that
// of x = a; and ok stays true. Compare the overlong target below, which is reported and also
// fails.
TEST(Compiler, UnmatchedClosingParenthesisIsReportedAndCompilationGoesOn) {
    FakeScriptHost host;
    CScriptEngine engine(&host);
    bool ok = false;
    EXPECT_EQ(CompileBody(engine, "x = a);", &ok), "传出 a; 传入 x;");
    EXPECT_TRUE(ok);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "运算格式括号不匹配!");
}

// Texts that once made the compiler stand still, read past the text or
// write past its tables: each must fail the compilation promptly.
TEST(Compiler, RefusesMalformedAndOversizedStatements) {
    // Builds x = a0 + a1 * (b1 + a2 * (b2 ... with 19 levels. Each level leaves a +, a * and a (
    // waiting, 57 in all at the innermost point. The parentheses balance, so it is the depth that
    // gets refused.
    std::string huge = "x = a0";
    for (int i = 1; i < 20; ++i) huge += " + a" + std::to_string(i) + " * (b" + std::to_string(i);
    for (int i = 1; i < 20; ++i) huge += ")";
    huge += ";";
    const std::string bodies[] = {
        "x = f(a, b;",  // a call whose '(' is never closed
        huge,           // deeper than the operator stack
    };
    for (const std::string& body : bodies) {
        FakeScriptHost host;
        CScriptEngine engine(&host);
        // Starts at the opposite of the expected value, so the check below can pass only if
        // CompileBody has set it.
        bool ok = true;
        CompileBody(engine, body, &ok);
        EXPECT_FALSE(ok) << body.substr(0, 40);
    }
}

// A condition without its parentheses compiles as an empty test (of an
// undefined temporary) and the rest of the script compiles as usual.
TEST(Compiler, AMissingConditionCompilesAsEmpty) {
    // With no condition there is no 传出 in front of 传入 缓存0, so the temporary receives nothing and
    // the test that follows reads an undefined name. For 从 the start and step are empty as well,
    // and only the markers remain.
    const std::pair<const char*, const char*> cases[] = {
        {"如果 {\r\n x = 1;\r\n}", "传入 缓存0; 如果 缓存0; {; 传出 1; 传入 x; };"},
        {"或者 {}", "传入 缓存0; 或者 缓存0; {; };"},
        {"当 {\r\n x = 1;\r\n}", "%WhileStart%; 传入 缓存0; 当 缓存0; 传出 1; 传入 x; };"},
        {"从 {\r\n}", "%ForStart%; %ForBeGin%; 传入 缓存0; %ForIF% 缓存0; };"},
    };
    for (auto [body, lines] : cases) {
        FakeScriptHost host;
        CScriptEngine engine(&host);
        bool ok = false;
        EXPECT_EQ(CompileBody(engine, body, &ok), lines) << body;
        EXPECT_TRUE(ok) << body;
        EXPECT_TRUE(host.errors.empty()) << body;
    }
    // Such a script loads.
    CScriptEngine engine;
    // The condition x stands here without parentheses. The stored text holds the compiled form of
    // the test, which shows that the script was kept after compiling.
    EXPECT_EQ(engine.LoadScripts(Str("脚本开始 a(); 如果 x {} 脚本结束;")), 1);
    ASSERT_NE(engine.FindScript("a"), nullptr);
    EXPECT_NE(engine.FindScript("a")->context.Text().find("如果 缓存0;"), std::string::npos);
}

TEST(Compiler, LongTargetIsReportedAndFailsTheScript) {
    FakeScriptHost host;
    CScriptEngine engine(&host);
    bool ok = true;
    // The target name has 300 bytes. Both the report and the failure are expected, unlike the
    // unmatched parenthesis above.
    CompileBody(engine, std::string(300, 'v') + " = 1;", &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].rfind("前缀超长:", 0), 0u);
    EXPECT_LT(host.errors[0].size(), 120u);  // the quoted text is cut
}

// A condition of 1100 bytes gives the same commands as a missing one, and the compilation still
// succeeds.
TEST(Compiler, TooLongConditionCompilesAsAnUndefinedTest) {
    CScriptEngine engine;
    bool ok = false;
    EXPECT_EQ(CompileBody(engine, "如果 (" + std::string(1100, 'a') + ") {}", &ok), "传入 缓存0; 如果 缓存0; {; };");
    EXPECT_TRUE(ok);
}

// ---- lexer ------------------------------------------------------------------

TEST(Lexer, CountArgs) {
    // Commas inside quotes or nested parentheses do not separate, so f(a,b), c counts as 2. An
    // empty last item is not counted, so "a," is 1. An argument wholly in parentheses counts as 0,
    // the shape that the table case f((a)) compiles.
    const std::pair<const char*, int> cases[] = {{"", 0},    {"a", 1},       {"a, b", 2},      {"a,", 1},
                                                 {"(a)", 0}, {"\"x,y\"", 1}, {"f(a,b), c", 2}, {" = ", 0}};
    for (auto [text, n] : cases) EXPECT_EQ(ScriptCountArgs(text), n) << text;
}

TEST(Lexer, Assignment) {
    // Only a lone = outside quotes makes an assignment: !=, == and <= do not, and neither does one
    // that comes after the first statement.
    const std::pair<const char*, bool> cases[] = {{"x = 1;", true},   {"f(a != b);", false}, {"a == b;", false},
                                                  {"a <= b;", false}, {"f(\"=\");", false},  {"f(); x = 1;", false}};
    for (auto [text, yes] : cases) EXPECT_EQ(ScriptIsAssignment(text), yes) << text;
}

TEST(Lexer, ReadWordLimitsAndEnd) {
    std::size_t used = 99;
    EXPECT_EQ(ScriptReadWord("   ", used).GetType(), CScriptValue::TYPE_NONE);
    CScriptValue w = ScriptReadWord("  传出 a;", used);
    EXPECT_EQ(w.GetText(), "传出");
    EXPECT_EQ(used, 7u);  // two blanks, four bytes, one space
    // A word of 17 bytes is too long. The refusal also sets used back to 0, replacing the 7 of the
    // call before, so a caller must not count on having moved forward.
    EXPECT_EQ(ScriptReadWord(std::string(17, 'w') + ";", used).GetType(), CScriptValue::TYPE_NONE);
    EXPECT_EQ(used, 0u);
    // A brace is a word by itself and needs no semicolon after it.
    EXPECT_EQ(ScriptReadWord("}\r\n", used).GetText(), "}");
}

TEST(Lexer, ReadNameLimit) {
    std::size_t used = 0;
    std::string error;
    // The name ends before the parenthesis. 31 bytes are the most that is accepted; one more gives
    // no value and an error text.
    EXPECT_EQ(ScriptReadName(std::string(31, 'n') + "(", used, error).GetText(), std::string(31, 'n'));
    EXPECT_EQ(ScriptReadName(std::string(32, 'n') + "(", used, error).GetType(), CScriptValue::TYPE_NONE);
    EXPECT_EQ(error.rfind("函数名超长:", 0), 0u);
}

// ---- loading ------------------------------------------------------------------

TEST(Load, CutsScriptsAndKeepsTheFirstOfAName) {
    FakeScriptHost host;
    CScriptEngine engine(&host);
    // Four blocks: a, a second a, b and an unfinished c. The text before the first block is
    // skipped.
    const char* text =
        "junk 脚本开始 a(x, y);\r\n 传入 x, y;\r\n脚本结束;\r\n"
        "脚本开始 a();\r\n 函数 other;\r\n脚本结束;\r\n"
        "脚本开始 b(); // 脚本结束 in a comment still ends the block;\r\n"
        "脚本开始 c(); x = 1; // note";
    // The return value counts the complete blocks, including the repeated a, while GetLoadedCount
    // counts the scripts kept, a and b. The unfinished c adds to neither, and the repetition is
    // not reported.
    EXPECT_EQ(engine.LoadScripts(Str(text)), 3);
    EXPECT_EQ(engine.GetLoadedCount(), 2u);
    const SCRIPTFUNC* a = engine.FindScript("a");
    ASSERT_NE(a, nullptr);
    // Two parameters show that the first a was kept, since the second declares none.
    EXPECT_EQ(a->context.nParams, 2);
    EXPECT_NE(a->context.Text().find("传入 x, y;"), std::string::npos);
    EXPECT_TRUE(host.errors.empty());
}

TEST(Load, CommentWithoutNewlineRunsToTheEnd) {
    CScriptValue block = Str("脚本开始 a(); // note");
    ScriptStripComments(block);
    EXPECT_EQ(block.GetText(), "脚本开始 a(); ");
    CScriptEngine engine;
    // Blocks are cut before comments are stripped, so an end marker inside a comment still closes
    // the script.
    EXPECT_EQ(engine.LoadScripts(Str("脚本开始 a();\r\n x = 1; // note 脚本结束;")), 1);
}

TEST(Load, Failures) {
    struct Case {
        const char* text;
        const char* error;  // the reported text, or null for none
    };
    // The third name has 33 characters, over the limit of 31 that ReadNameLimit checks, yet it is
    // reported with the same text as an empty name. The last case expects one report whose text is
    // empty, which is not the same as no report.
    const Case cases[] = {
        {"脚本结束; 脚本开始 a(); 脚本结束;", "脚本名为空!"},  // an empty block
        {"脚本开始 (); 脚本结束;", "脚本名为空!"},
        {"脚本开始 abcdefghijklmnopqrstuvwxyz0123456(); 脚本结束;", "脚本名为空!"},
        {"脚本开始 a; 脚本结束;", ""},  // no parameter list
    };
    for (const Case& c : cases) {
        FakeScriptHost host;
        CScriptEngine engine(&host);
        EXPECT_EQ(engine.LoadScripts(Str(c.text)), -1) << c.text;
        if (c.error) {
            ASSERT_EQ(host.errors.size(), 1u) << c.text;
            EXPECT_EQ(host.errors[0], c.error);
        } else {
            EXPECT_TRUE(host.errors.empty()) << c.text;
        }
    }
}

// An unfinished or empty text is no error: it gives 0, while a bad block gives -1. Callers that
// only want to know whether something was loaded test for more than 0.
TEST(Load, TextWithoutACompleteScriptGivesZero) {
    CScriptEngine engine;
    EXPECT_EQ(engine.LoadScripts(Str("脚本开始 a(); x = 1;")), 0);
    EXPECT_EQ(engine.LoadScripts(Str("")), 0);
}

}  // namespace
