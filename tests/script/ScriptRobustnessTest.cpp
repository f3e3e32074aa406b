// Scripts are outside input: random texts built from the language's own
// pieces must load, run and be woken without a crash (the sanitizers watch
// every access) and without running past the step budget.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "script/ScriptEngine.h"
#include "tests/script/FakeScriptHost.h"

namespace {

TEST(Robustness, RandomScriptsLoadAndRunWithinBounds) {
    static const char* const pieces[] = {
        "脚本开始 t(a, b);",
        "脚本结束;",
        "如果",
        "或者",
        "否则",
        "从",
        "当",
        "跳出;",
        "返回;",
        "并行;",
        "{",
        "}",
        "(",
        ")",
        ";",
        ",",
        "\"",
        "=",
        "==",
        "+",
        "-",
        "*",
        "/",
        "%",
        "&&",
        "<",
        ">=",
        "!",
        "a",
        "b",
        "i",
        "12",
        "f(",
        "t(",
        "等待(1)",
        "触发脚本(t)",
        "传入 a;",
        "传出 1, 2;",
        "运算 +;",
        "标记 L;",
        "跳转 L;",
        "匹配 a;",
        "匹配完毕;",
        "标记 1;",
        "变量 v = 1;",
        "全局变量 g = 2;",
        "函数 t;",
        "函数 @a;",
        "%ForStart%;",
        "%ForIF% a;",
        "操作实体(1, 坐标, 1, 2);",
        "读取实体(1, 儿子, 5);",
        "解释器 0.5;",
        "整数;",
        "字符;",
        " ",
        "\r\n",
        "//",
        "缓存0",
    };
    // The fixed seed repeats the same texts on every run with one standard library. The
    // distributions may give other values under another library, so a failing round is best
    // reproduced from its printed text.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), length(1, 60);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        // Every text opens with a script named t, so RunScript has something to call if the load
        // succeeds. A random 脚本结束 may still close it early.
        std::string text = "脚本开始 t(a, b); ";
        for (std::size_t n = length(random); n > 0; --n) {
            text += pieces[pick(random)];
            text += ' ';
        }
        text += " 脚本结束;";
        FakeScriptHost host;
        // The entity pieces name id 1, so it has to exist for them to get past the lookup.
        host.Add(1);
        CScriptEngine engine(&host);
        engine.EnableCreateBuiltins();
        engine.EnableEntityBuiltins();
        engine.EnableResourceBuiltins();
        engine.SetStepBudget(20000);
        CScriptValue value;
        value.AssignString(text);
        // Zero and -1 both mean that there is nothing to run, and such texts do not count as
        // loaded.
        if (engine.LoadScripts(value) <= 0) continue;
        ++loaded;
        engine.RunScript("t", "1, 2");
        // Deliver what the engine's queue would, a bounded number of times.
        for (int i = 0; i < 50 && (!host.detached.empty() || !host.delays.empty()); ++i) {
            if (!host.detached.empty()) {
                // The id is copied and removed before the delivery, because OnMessage can append
                // to the same list.
                std::uint32_t id = host.detached.back();
                host.detached.pop_back();
                engine.OnMessage(132, id);
            } else {
                std::uint32_t id = host.delays.back().second;
                host.delays.pop_back();
                engine.OnMessage(131, id);
            }
        }
        // Contexts may remain, waiting or not yet delivered, but their number must stay bounded.
        // The text is printed so that the case can be repeated.
        EXPECT_LE(engine.GetRunningCount(), 5000u) << text;
    }
    // Enough of the texts get past the compiler to exercise the interpreter.
    EXPECT_GT(loaded, 750);
}

// The bytes include zero, quotes and broken halves of multi-byte characters. There is nothing to
// compare: the test passes if loading and running come to an end without a crash.
TEST(Robustness, RandomBytesInsideAScript) {
    std::mt19937 random(7);
    // The distribution yields int because the standard does not allow it for char types; the value
    // is cast when it is appended.
    std::uniform_int_distribution<int> byte(0, 255), length(0, 200);
    for (int round = 0; round < 1000; ++round) {
        std::string text = "脚本开始 t(); ";
        for (int n = length(random); n > 0; --n) text += static_cast<char>(byte(random));
        text += "; 脚本结束;";
        FakeScriptHost host;
        CScriptEngine engine(&host);
        engine.SetStepBudget(20000);
        CScriptValue value;
        value.AssignString(text);
        if (engine.LoadScripts(value) > 0) engine.RunScript("t", "");
    }
}

}  // namespace
