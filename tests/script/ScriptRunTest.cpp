// Scripts compiled and run end to end: the compiler's output executed by the
// interpreter, with a recording host standing in for the engine's queue.
#include "script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/script/FakeScriptHost.h"

namespace {

// A twin of the helper in the compiler tests. Both sit in unnamed namespaces, so they can be
// linked into one program.
CScriptValue Str(const std::string& s) {
    CScriptValue v;
    v.AssignString(s);
    return v;
}

// An interpreter with one extra built-in, 记录, that keeps its argument
// text, so a test can see values as a script computes them.
class RecordingEngine : public CScriptEngine {
public:
    explicit RecordingEngine(IScriptHost* host) : CScriptEngine(host) {}
    // One entry for each call, with the arguments joined by commas: 记录(x, y, z) may give
    // "14,20,-6".
    std::vector<std::string> seen;

    std::uint32_t ExtraBuiltins(SCRIPTCONTEXT* ctx) override {
        // Any other name must be passed on as unhandled; otherwise a misspelt function would seem
        // to work, and the tests for unknown functions could not fail the script.
        if (ctx->GetCalledName() != "记录") return SCRIPT_UNHANDLED;
        seen.push_back(ctx->JoinArgs());
        return SCRIPT_CONTINUE;
    }
};

class Run : public ::testing::Test {
protected:
    // Declared before the engine, which holds a pointer to it: members are destroyed in reverse
    // order, so the host outlives the engine.
    FakeScriptHost host;
    RecordingEngine engine{&host};

    // ASSERT_GT leaves only this function, not the test that called it, so a failed load is
    // usually followed by further failures from the run.
    void Load(const std::string& text) { ASSERT_GT(engine.LoadScripts(Str(text)), 0) << "load failed"; }
    // Loads "脚本开始 t();" + body and runs it.
    std::uint32_t RunBody(const std::string& body, const std::string& args = "") {
        Load("脚本开始 t();\r\n" + body + "\r\n脚本结束;");
        return engine.RunScript("t", args);
    }
    // Bars separate calls and commas separate the arguments of one call. A call without arguments
    // leaves an empty piece, as in " | caller"; if it is the only call, the result looks the same
    // as no call at all.
    std::string Seen() const {
        std::string out;
        // The parentheses are needed, because + binds tighter than the conditional operator.
        for (std::size_t i = 0; i < engine.seen.size(); ++i) out += (i ? " | " : "") + engine.seen[i];
        return out;
    }
};

struct BodyCase {
    const char* name;
    const char* body;
    const char* seen;
};

// WithParamInterface adds the parameter beside the Run fixture, so Run itself stays free of
// parameters and can serve the plain TEST_F tests as well.
class Bodies : public Run, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(Bodies, RecordTheseValues) {
    EXPECT_EQ(RunBody(GetParam().body), SCRIPT_FINISHED);
    // Some results worth tracing: the For case sums 0+1+2+3 = 6 and leaves i at 4. In
    // ThreeLoopsDeep n goes 3, 6 and breaks, then the second outer turn adds 3 and breaks at 9.
    // RGB(1, 2, 3) is 1 + 2*256 + 3*65536 = 197121. Under 小数, 2.9 > 2.1 is FALSE because >
    // compares 2 with 2. 匹配 on 1 takes 标记 12, the first label that starts with 1.
    EXPECT_EQ(Seen(), GetParam().seen);
    // The streamed part is evaluated only if the check fails, so errors[0] is not read while the
    // list is empty.
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];
    EXPECT_EQ(engine.GetRunningCount(), 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Bodies,
    ::testing::Values(
        BodyCase{"Arithmetic", "x = 2 + 3 * 4; y = (2 + 3) * 4; z = -3 * 2; 记录(x, y, z);", "14,20,-6"},
        BodyCase{"DivisionAndRemainderByZeroGiveZero", "记录(7 / 0, 7 % 0, 7 % 3);", "0,0,1"},
        BodyCase{"Comparisons", "记录(2 <= 2, 3 <= 2, 2 != 3, 1 < 2 && 2 < 1, 1 || 0);", "TRUE,FALSE,TRUE,FALSE,TRUE"},
        BodyCase{"GreaterComparesIntegersUnderReal", "小数; 记录(2.9 > 2.1, 2.9 >= 2.1);", "FALSE,TRUE"},
        BodyCase{"BitwiseAndText", "字符; 记录(12 + 3); 默认类型; 记录(6 & 3, 6 | 3);", "123 | 2,7"},
        BodyCase{"ElseAfterIfThatRan", "如果 (1 == 1) { 记录(a); } 否则 { 记录(b); }", "a"},
        BodyCase{"ElseAfterSkippedIf", "如果 (1 == 2) { 记录(a); } 否则 { 记录(b); } 记录(c);", "b | c"},
        BodyCase{"OrElseIsAnotherTest", "x = 2; 如果 (x == 1) { 记录(one); } 或者 (x == 2) { 记录(two); }", "two"},
        BodyCase{"While", "i = 0; 当 (i < 5) { i = i + 1; } 记录(i);", "5"},
        BodyCase{"For", "s = 0; 从 (i = 0; i < 4; i = i + 1) { s = s + i; } 记录(s, i);", "6,4"},
        BodyCase{"BreakLeavesInnermostLoop",
                 "i = 0; 当 (1) { 如果 (i == 3) { 跳出; } i = i + 1; } 记录(i);", "3"},
        BodyCase{"LoopInsideIf", "如果 (1) { 从 (i = 0; i < 2; i = i + 1) { 记录(i); } } 否则 { 记录(no); } 记录(end);",
                 "0 | 1 | end"},
        BodyCase{"JumpToLabelNotYetDefinedDoesNothing", "跳转 L; 记录(a); 标记 L; 记录(b);", "a | b"},
        BodyCase{"JumpBackToLabel", "i = 0; 标记 L; i = i + 1; 如果 (i < 3) { 跳转 L; } 记录(i);", "3"},
        // Execution must not reach 匹配完毕 itself: each case returns.
        BodyCase{"MatchFindsLabelPrefix", "v = 1; 匹配 v; 标记 12; 记录(twelve); 返回; 标记 1; 记录(one); 返回; 匹配完毕;",
                 "twelve"},
        BodyCase{"MatchWithoutLabelSkipsToEnd", "v = 7; 匹配 v; 标记 1; 记录(one); 匹配完毕; 记录(end);", "end"},
        BodyCase{"QuotedTextWithCommaIsOneArgument", "传出 \"x, y\"; 函数 记录;", "x, y"},
        BodyCase{"FunctionNamedByVariable", "变量 fn = 记录; 传出 7; 函数 @fn;", "7"},
        BodyCase{"BreakOutsideLoopDoesNothing", "跳出; 记录(on);", "on"},
        BodyCase{"UnaryMinusAfterAParenthesis", "a = 2; b = 3; x = a * (-b); y = (-a) + 10; 记录(x, y, (-4) * 2);",
                 "-6,8,-8"},
        BodyCase{"UnaryMinusAsAnArgument", "记录(-1); 记录(2, -3);", "-1 | 2,-3"},
        BodyCase{"NestedWhileLoops",
                 "i = 0; n = 0; 当 (i < 3) { j = 0; 当 (j < 2) { j = j + 1; n = n + 1; } i = i + 1; } 记录(i, j, n);",
                 "3,2,6"},
        BodyCase{"NestedForLoops",
                 "n = 0; 从 (i = 0; i < 3; i = i + 1) { 从 (j = 0; j < 4; j = j + 1) { n = n + 1; } } 记录(n);", "12"},
        BodyCase{"ThreeLoopsDeep",
                 "n = 0; 从 (i = 0; i < 2; i = i + 1) { 当 (n < 100) { 从 (k = 0; k < 3; k = k + 1) { n = n + 1; } "
                 "如果 (n > 5) { 跳出; } } } 记录(n);",
                 "9"},
        BodyCase{"LoopInsideASkippedIf", "如果 (1 == 2) { 当 (1) { 记录(never); } 记录(no); } 记录(after);", "after"},
        BodyCase{"LoopInsideASkippedElse",
                 "如果 (1 == 1) { 记录(yes); } 否则 { 从 (i = 0; i < 2; i = i + 1) { 记录(never); } } 记录(after);",
                 "yes | after"},
        BodyCase{"BreakBeforeAClosedBlock", "当 (1) { 跳出; 如果 (1 == 1) { 记录(never); } } 记录(after);", "after"},
        BodyCase{"BreakFromAnInnerLoop",
                 "n = 0; 从 (i = 0; i < 3; i = i + 1) { 当 (1) { n = n + 1; 跳出; 如果 (1) { 记录(never); } } } 记录(n, i);",
                 "3,3"},
        BodyCase{"Colour", "记录(RGB(1, 2, 3), 颜色(256, 0, 0));", "197121,0"},
        BodyCase{"ScreenSize", "获取当前屏幕大小(); 传入 w, h; 记录(w, h);", "1024,768"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Run, TwelveLoopsInARowLeaveTheBlockStackAsItWas) {
    std::string body;
    // Twelve loops that never enter their body and twelve that run once. If each left an entry
    // behind, the stack would be full, at twelve open blocks, before the 如果 that follows.
    for (int i = 0; i < 12; ++i) body += "当 (0) { } 从 (j = 0; j < 1; j = j + 1) { } ";
    body += "如果 (1) { 当 (0) { } 记录(inside); } 否则 { 记录(else); }";
    EXPECT_EQ(RunBody(body), SCRIPT_FINISHED);
    EXPECT_EQ(Seen(), "inside");
    EXPECT_TRUE(host.errors.empty());
}

// add(2, 3) records its arguments and hands back 5, which t multiplies by 10. The call through 函数
// then uses whatever the last 传出 left in the argument list.
TEST_F(Run, ScriptsCallEachOtherSerially) {
    // 传出 copies items, so a sum is computed into a local first.
    Load(
        "脚本开始 add(a, b); 传出 a; 记录(a, b); c = a + b; 传出 c; 脚本结束;"
        "脚本开始 t(); x = add(2, 3) * 10; 记录(x); 传出 \"p, q\"; 函数 add; 脚本结束;");
    EXPECT_EQ(engine.RunScript("t", ""), SCRIPT_FINISHED);
    // The quoted text crosses the call as two arguments.
    EXPECT_EQ(Seen(), "2,3 | 50 | p,q");
    EXPECT_EQ(engine.GetRunningCount(), 0u);
}

// The first argument names the script and the others become its parameters, so b and c arrive as a
// and b. A script that does not exist is reported, but the caller goes on and finishes.
TEST_F(Run, RunScriptBuiltinPassesTheFurtherArguments) {
    Load(
        "脚本开始 s(a, b); 记录(a, b); 脚本结束;"
        "脚本开始 t(); 触发脚本(s, b, c); 触发脚本(none); 记录(after); 脚本结束;");
    EXPECT_EQ(engine.RunScript("t", ""), SCRIPT_FINISHED);
    EXPECT_EQ(Seen(), "b,c | after");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("脚本运行错误,none不存在!"), std::string::npos);
}

TEST_F(Run, DetachedCallRunsFromMessage132AndDropsItsResults) {
    Load(
        "脚本开始 s(a); 记录(callee, a); 传出 r; 脚本结束;"
        "脚本开始 t(); 并行; s(1); 函数 记录; 记录(caller); 脚本结束;");
    // 并行 makes s(1) a queued call instead of running it. RunScript reports t as finished although
    // the context of s is still alive, which is why one context is counted below.
    EXPECT_EQ(engine.RunScript("t", ""), SCRIPT_FINISHED);
    // The caller went on at once with an empty argument list.
    EXPECT_EQ(Seen(), " | caller");
    ASSERT_EQ(host.detached.size(), 1u);
    EXPECT_EQ(engine.GetRunningCount(), 1u);
    // The callee runs only now. Its 传出 r has no caller left to receive it.
    EXPECT_EQ(engine.OnMessage(132, host.detached[0]), 0);
    EXPECT_EQ(Seen(), " | caller | callee,1");
    EXPECT_EQ(engine.GetRunningCount(), 0u);
    // A second delivery finds no context and does nothing.
    EXPECT_EQ(engine.OnMessage(132, host.detached[0]), 0);
    // 1 means that the message number is not one of the engine's own, while 0 is returned for 131
    // and 132 even if the id no longer exists.
    EXPECT_EQ(engine.OnMessage(14, 0), 1);
}

TEST_F(Run, WaitInASerialChainSuspendsEveryCaller) {
    Load(
        "脚本开始 inner(); 记录(before); 等待(250); 记录(after); 传出 7; 脚本结束;"
        "脚本开始 middle(); x = inner(); 记录(middle, x); y = x + 1; 传出 y; 脚本结束;"
        "脚本开始 t(); y = middle(); 记录(top, y); 脚本结束;");
    // The wait of the innermost script comes back through both callers as the result of RunScript,
    // and all three contexts stay alive.
    EXPECT_EQ(engine.RunScript("t", ""), SCRIPT_WAITING);
    EXPECT_EQ(Seen(), "before");
    ASSERT_EQ(host.delays.size(), 1u);
    EXPECT_EQ(host.delays[0].first, 250);
    EXPECT_EQ(engine.GetRunningCount(), 3u);
    // A wake-up for a caller that waits on its callee is ignored.
    EXPECT_EQ(engine.OnMessage(131, 1), 0);
    EXPECT_EQ(Seen(), "before");
    // One wake-up finishes the whole chain: inner hands 7 to middle, middle adds 1, and t receives
    // 8. No further message is needed for the callers.
    EXPECT_EQ(engine.OnMessage(131, host.delays[0].second), 0);
    EXPECT_EQ(Seen(), "before | after | middle,7 | top,8");
    EXPECT_EQ(engine.GetRunningCount(), 0u);
}

// After the wake-up, 运算 + has no operands and fails inner. The waiting t must then fail too,
// without reaching 记录(never), and its context must be freed.
TEST_F(Run, CalleeFailingAfterAWakeUpFailsItsWaitingCallers) {
    Load(
        "脚本开始 inner(); 等待(10); 运算 +; 脚本结束;"
        "脚本开始 t(); inner(); 记录(never); 脚本结束;");
    EXPECT_EQ(engine.RunScript("t", ""), SCRIPT_WAITING);
    ASSERT_EQ(host.delays.size(), 1u);
    // The result tells only that the message was handled, not that the script succeeded.
    EXPECT_EQ(engine.OnMessage(131, host.delays[0].second), 0);
    EXPECT_EQ(Seen(), "");
    // The cause comes first, and the report of the interrupted serial call, which names t, follows
    // it.
    ASSERT_EQ(host.errors.size(), 3u);
    EXPECT_EQ(host.errors[0].rfind("运算传入参数不能小于2,", 0), 0u);
    EXPECT_NE(host.errors[1].find("调用脚本<rgb=0,0,255;>t<rgb=255,255,255>失败,串行调用被打断!"), std::string::npos);
    EXPECT_EQ(engine.GetRunningCount(), 0u);
}

// ---- failures ---------------------------------------------------------------

struct FailCase {
    const char* name;
    const char* body;
    const char* error;  // the start of the context's reported error text
};

class Failures : public Run, public ::testing::WithParamInterface<FailCase> {};

TEST_P(Failures, StopTheScriptAndReport) {
    engine.SetStepBudget(100000);  // the endless loop needs no more to show the limit
    // Where a body has a 记录, it stands after the failing command, so the empty record below shows
    // that execution stopped there.
    EXPECT_EQ(RunBody(GetParam().body), SCRIPT_FAILED);
    ASSERT_FALSE(host.errors.empty());
    // The last report is compared, as others may come before it. Searching backwards from position
    // 0 is a test for a prefix. An empty expected text matches anything, so UnknownFunction checks
    // here only that something was reported; the next test looks at its wording.
    EXPECT_EQ(host.errors.back().rfind(GetParam().error, 0), 0u) << host.errors.back();
    EXPECT_EQ(Seen(), "");
    // The failed context is freed.
    EXPECT_EQ(engine.GetRunningCount(), 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Failures,
    ::testing::Values(
        FailCase{"EmptyParameterName", "传出 1, 2, 3; 传入 a,,b; 记录(a);", "传入：接受参数名不能为空!"},
        FailCase{"MissingArgument", "传出 1; 传入 a, b; 记录(a);", "t:GetParamValue错误,传入参数不足!"},
        FailCase{"DuplicateGlobal", "全局变量 g = 1; 全局变量 g = 2; 记录(g);", "脚本t全局变量g重复定义!"},
        FailCase{"VersionTooHigh", "解释器 2.0; 记录(x);", "脚本版本号过高"},
        FailCase{"UnknownOperator", "传出 1, 2; 运算 **; 记录(x);", "无法匹配的运算操作符**!"},
        FailCase{"ComputeNeedsTwo", "传出 1; 运算 +; 记录(x);", "运算传入参数不能小于2,"},
        FailCase{"UnknownWord", "匹配完毕; 记录(x);", "脚本调用了一个无法识别的符号:匹配完毕!"},
        FailCase{"ElseWithoutTest", "传出 ; 否则 { } 记录(x);", "Else语法错误，缺乏前置条件"},
        FailCase{"CloseWithoutOpen", "}", "右括号匹配错误!"},
        FailCase{"MatchWithoutEnd", "v = 1; 匹配 v; 标记 1; 记录(x);", "匹配错误，没有正确的结束语."},
        FailCase{"IfWithoutClosingBrace", "如果 (0) { 记录(x);", "条件句括号匹配错误!"},
        FailCase{"UnknownFunction", "nothing(1);", ""},
        // A loop that would run forever is stopped by the step budget.
        FailCase{"EndlessLoop", "当 (1) { } 记录(x);", "脚本t运行超过步数限制!"},
        // Twelve open blocks leave no room for a loop's block.
        FailCase{"LoopWithFullBlockStack",
                 "如果 (1) { 如果 (1) { 如果 (1) { 如果 (1) { 如果 (1) { 如果 (1) { 如果 (1) { 如果 (1) { "
                 "如果 (1) { 如果 (1) { 如果 (1) { 如果 (1) { 当 (0) { } 记录(x); } } } } } } } } } } } }",
                 "段落嵌套过多!"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Run, UnknownFunctionNamesBothScripts) {
    // The text must name the missing function and the script that called it, each inside colour
    // tags, so only pieces of it are searched for.
    EXPECT_EQ(RunBody("nothing(1);"), SCRIPT_FAILED);
    ASSERT_GE(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("调用了一个不支持的函数<rgb=0,255,0>nothing"), std::string::npos);
    EXPECT_NE(host.errors[0].find(">t<"), std::string::npos);
}

TEST_F(Run, SelfCallIsStoppedByTheDepthLimit) {
    Load(
        "脚本开始 r(n); 传出 n + 1; 函数 r; 脚本结束;"
        "脚本开始 t(); 触发脚本(t); 脚本结束;");
    // Each level of r calls itself serially, so the failure at the deepest level fails every
    // caller up to the first. The first report is the one about the depth.
    EXPECT_EQ(engine.RunScript("r", "0"), SCRIPT_FAILED);
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ(host.errors[0], "脚本r调用嵌套过深!");
    EXPECT_EQ(engine.GetRunningCount(), 0u);
    // 触发脚本 of itself nests the same way and ends.
    host.errors.clear();
    // Here the result differs: a script started by 触发脚本 that cannot run does not fail its caller,
    // so every level goes on and the outermost finishes, though the depth was reported.
    EXPECT_EQ(engine.RunScript("t", ""), SCRIPT_FINISHED);
    EXPECT_EQ(host.errors[0], "脚本t调用嵌套过深!");
}

TEST_F(Run, DetachedCallsCannotEscapeTheStepBudget) {
    // Each turn of the loop leaves two contexts behind for message 132.
    engine.SetStepBudget(100000);
    Load(
        "脚本开始 t(); 标记 L; 并行; s(); s(); 跳转 L; 脚本结束;"
        "脚本开始 s(); 记录(s); 脚本结束;");
    EXPECT_EQ(engine.RunScript("t", ""), SCRIPT_FAILED);
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ(host.errors.back(), "脚本t运行超过步数限制!");
    // What it left behind is bounded by the same budget...
    const std::size_t left = engine.GetRunningCount();
    // Each detached call is charged kDetachedCallCost steps, which limits how many one budget can
    // create. The one extra allows for the call during which the budget runs out.
    EXPECT_LE(left, 100000u / CScriptEngine::kDetachedCallCost + 1);
    // The failed t has been freed, so each context that is left belongs to exactly one queued
    // message.
    EXPECT_EQ(host.detached.size(), left);
    // ...and running it all costs no more than the budget that made it.
    for (std::uint32_t id : host.detached) engine.OnMessage(132, id);
    EXPECT_EQ(engine.GetRunningCount(), 0u);
    // Each s records once, so there cannot be more entries than contexts.
    EXPECT_LE(engine.seen.size(), left);
}

TEST_F(Run, ADetachedCallRunsOnTheBudgetItsCallerLeft) {
    engine.SetStepBudget(5000);
    Load(
        "脚本开始 t(); 并行; s(); 脚本结束;"
        "脚本开始 s(); i = 0; 当 (1) { i = i + 1; } 脚本结束;"
        "脚本开始 w(); 等待(10); i = 0; 当 (i < 300) { i = i + 1; } 记录(i); 脚本结束;");
    // t itself finishes within its budget; the endless loop sits in s, which has not started yet.
    EXPECT_EQ(engine.RunScript("t", ""), SCRIPT_FINISHED);
    ASSERT_EQ(host.detached.size(), 1u);
    // The delivery must end by itself: s gets only what t left of the 5000 steps, so its loop is
    // stopped and its context freed.
    engine.OnMessage(132, host.detached[0]);
    EXPECT_EQ(engine.GetRunningCount(), 0u);
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ(host.errors.back(), "脚本s运行超过步数限制!");
    // A timed wake-up starts a budget of its own.
    host.errors.clear();
    EXPECT_EQ(engine.RunScript("w", ""), SCRIPT_WAITING);
    ASSERT_FALSE(host.delays.empty());
    // Recording 300 shows that the loop of w ran to its end after the wake-up, and the cleared
    // error list shows that no limit was hit.
    engine.OnMessage(131, host.delays.back().second);
    EXPECT_EQ(Seen(), "300");
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(Run, SkippingALongBlockOverAndOverUsesUpTheBudget) {
    engine.SetStepBudget(100000);
    std::string big;
    // Seven bytes 10000 times make a block of 70000 bytes, which the false 如果 skips on every turn
    // of the loop.
    for (int i = 0; i < 10000; ++i) big += "x = 1; ";
    // Skipping has to be charged by the amount of text passed over. If it cost a single step,
    // thousands of turns, each scanning the whole block, would fit into the budget.
    EXPECT_EQ(RunBody("当 (1) { 如果 (0) { " + big + "} }"), SCRIPT_FAILED);
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ(host.errors.back(), "脚本t运行超过步数限制!");
}

TEST_F(Run, LongScriptWithManyCommentsLoadsAndRuns) {
    std::string body;
    // Each line compiles to a 传出, a 运算 and a 传入, so the run executes about 60000 commands and the
    // default budget has to allow for them.
    for (int i = 0; i < 20000; ++i) body += "x = x + 1; // count\r\n";
    EXPECT_EQ(RunBody("x = 0;\r\n" + body + "记录(x);"), SCRIPT_FINISHED);
    EXPECT_EQ(Seen(), "20000");
}

TEST_F(Run, JumpToAChangedLabelPastTheEndEndsTheScript) {
    // A label is stored as an ordinary variable that holds a position, so 传入 L can overwrite it. A
    // position beyond the text counts as the end of the script: the run finishes normally and
    // 记录(x) is not reached.
    EXPECT_EQ(RunBody("标记 L; 传出 99999999; 传入 L; 跳转 L; 记录(x);"), SCRIPT_FINISHED);
    EXPECT_EQ(Seen(), "");
}

// The global set by a outlives it, and b finds it in the same engine. The value keeps its quotes,
// so the label that matches it must be written 标记 "hi", quotes included.
TEST_F(Run, VariablesAndGlobals) {
    Load(
        "脚本开始 a(); 全局变量 g = \"hi\"; 变量 v = 5; 记录(v, g); 脚本结束;"
        "脚本开始 b(); 传出 g; 函数 记录; 匹配 g; 标记 \"hi\"; 记录(found); 返回; 匹配完毕; 脚本结束;");
    EXPECT_EQ(engine.RunScript("a", ""), SCRIPT_FINISHED);
    // 传出 reads locals only; 匹配 (like the tests) reads the globals too.
    EXPECT_EQ(engine.RunScript("b", ""), SCRIPT_FINISHED);
    // In both scripts g is not a local name, so 传出 hands over the text g itself and not the value.
    EXPECT_EQ(Seen(), "5,g | g | found");
    EXPECT_EQ(engine.Globals().at("g").GetText(), "\"hi\"");
}

// ---- built-ins that drive entities ------------------------------------------

class Builtins : public Run {
protected:
    // The plain Run fixture leaves these three groups off, so tests that use their functions have
    // to derive from this class.
    void SetUp() override {
        engine.EnableCreateBuiltins();
        engine.EnableEntityBuiltins();
        engine.EnableResourceBuiltins();
    }
};

TEST_F(Builtins, OperateEntityAppliesInOrderAndRedrawsOnce) {
    FakeEntity& e = host.Add(7);
    // 坐标 takes the next two arguments and 隐藏 takes none. When reading, 坐标 gives two values and 显示
    // one, hence the three names in 传入.
    EXPECT_EQ(RunBody("操作实体(7, 坐标, 10, 20, 隐藏); 读取实体(7, 坐标, 显示); 传入 x, y, s; 记录(x, y, s);"),
              SCRIPT_FINISHED);
    // Two changes but a single Redraw, after the last of them.
    EXPECT_EQ(e.calls, (std::vector<std::string>{"MoveTo", "Hide", "Redraw"}));
    EXPECT_EQ(Seen(), "10,20,FALSE");
}

TEST_F(Builtins, CreateEntitiesOffScreen) {
    EXPECT_EQ(RunBody("c = 创建平面(30, 40); p = 创建图片(pic, 0, 2); 记录(c, p); 读取实体(c, 坐标, 类型); 函数 记录;"),
              SCRIPT_FINISHED);
    // The ids follow the order of creation, and the new canvas lies far outside the display until
    // a script moves it. The 2 passed to 创建图片 arrives as the plane, which the host keeps as the
    // layer.
    EXPECT_EQ(Seen(), "100,101 | -100000,-100000,4096");
    EXPECT_EQ(host.log[0], "canvas 16711935");
    EXPECT_EQ(host.entities.at(101)->layer, 2);
}

TEST_F(Builtins, BindAndUnbind) {
    host.Add(1);
    host.Add(2);
    EXPECT_EQ(RunBody("绑定实体(1, 2); 绑定实体(1, 2, 显示, 删除); 解除绑定(1, 2, 3);"), SCRIPT_FINISHED);
    // Without flag names a default of 98350 is passed; named flags replace it rather than add to
    // it, giving 5. Unbinding takes several children and makes one host call for each. Entity 3
    // does not exist, and unbinding it is still no error.
    EXPECT_EQ(host.links, (std::vector<std::string>{"1>2:98350", "1>2:5", "1-2", "1-3"}));
}

TEST_F(Builtins, PictureAndCanvasOperations) {
    FakeEntity& pic = host.Add(1, 1);
    FakeEntity& canvas = host.Add(2, 4096);
    pic.frame = 3;
    EXPECT_EQ(RunBody("操作图片(1, 切帧, 2); 操作图片(1, 播放, 帧数, 6); 操作图片(1, 播放);"
                      "操作平面(2, 底色, 255, 文字, 1, 2, hello); 贴图(2, pic, 1, 5, 5);"
                      "设置资源目录(res); 动态加载(a.png, b.png); 播放音效(ding.wav); 时间戳(mark);"),
              SCRIPT_FINISHED);
    // 切帧 moves by an offset: 3 + 2 = 5.
    EXPECT_EQ(pic.frame, 5);
    // 播放 passes mode 1 and the count when 帧数 is given, and 0 with -1 when it stands alone.
    EXPECT_EQ(pic.calls, (std::vector<std::string>{"ApplyFrames 1 6", "ApplyFrames 0 -1"}));
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"SetFillColor", "DrawText hello", "DrawPicture pic"}));
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"root res", "preload a.png", "preload b.png", "sound ding.wav", "time mark"}));
}

// The endings tell the kinds of failure apart: too few arguments, an operation that failed, and an
// argument that is not allowed.
struct CallErrorCase {
    const char* body;
    const char* tail;  // how the reported text ends
};

TEST_F(Builtins, CallErrorsByCode) {
    const CallErrorCase cases[] = {
        {"操作实体(7);", "参数不足!"},      {"操作实体(7, 坐标, 1);", "参数不足!"},
        {"操作实体(99, 显示);", "失败!"},   {"操作实体(7, 跳舞);", "失败,参数不合法!"},
        {"读取实体(7, 儿子, 0);", "失败!"}, {"贴图(7, pic);", "失败!"},  // not a canvas
        {"绑定实体(7, 99);", "失败!"},      {"创建图片(missing);", "失败!"},
    };
    for (const CallErrorCase& c : cases) {
        // A fresh host and engine for each case instead of those of the fixture, so that errors[0]
        // belongs to this case alone.
        FakeScriptHost h;
        h.Add(7);
        RecordingEngine e(&h);
        e.EnableCreateBuiltins();
        e.EnableEntityBuiltins();
        ASSERT_EQ(e.LoadScripts(Str(std::string("脚本开始 t(); ") + c.body + " 脚本结束;")), 1);
        EXPECT_EQ(e.RunScript("t", ""), SCRIPT_FAILED) << c.body;
        ASSERT_FALSE(h.errors.empty()) << c.body;
        const std::string& text = h.errors[0];
        std::string tail = c.tail;
        // The size is compared first: if the text were shorter than the tail, the unsigned
        // difference would wrap round and compare would throw.
        EXPECT_TRUE(text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            << c.body;
    }
}

// Once 删除 has run, the entity is freed and 显示 must not touch it. The remaining operations are
// dropped and the script still finishes normally.
TEST_F(Builtins, DeleteStopsTheSubOperations) {
    host.Add(7);
    EXPECT_EQ(RunBody("操作实体(7, 删除, 显示);"), SCRIPT_FINISHED);
    EXPECT_EQ(host.entities.count(7), 0u);
}

// Groups are off until enabled. Loading does not look at function names, so the script loads and
// fails only when the call is reached, before the entity is touched.
TEST(Groups, DisabledGroupsLeaveNamesUnsupported) {
    FakeScriptHost host;
    host.Add(7);
    CScriptEngine engine(&host);
    ASSERT_EQ(engine.LoadScripts(Str("脚本开始 t(); 操作实体(7, 隐藏); 脚本结束;")), 1);
    EXPECT_EQ(engine.RunScript("t", ""), SCRIPT_FAILED);
    EXPECT_TRUE(host.entities.at(7)->shown);
    EXPECT_NE(host.errors[0].find("调用了一个不支持的函数"), std::string::npos);
}

}  // namespace
