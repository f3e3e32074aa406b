// libFuzzer target for the script interpreter: the input is a script
// resource, loaded, and each script it holds run on a small step budget,
// with the detached calls and wake-ups it asks for delivered after.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/ScriptEngine.h"
#include "tests/script/FakeScriptHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FakeScriptHost host;
    CScriptEngine engine(&host);
    engine.EnableCreateBuiltins();
    engine.EnableEntityBuiltins();
    engine.EnableResourceBuiltins();
    engine.SetStepBudget(20000);
    host.Add(1);
    host.Add(2, 4096);
    CScriptValue text;
    text.AssignString(std::string_view(reinterpret_cast<const char*>(data), size));
    if (engine.LoadScripts(text) <= 0) return 0;
    std::vector<std::string> names;
    for (std::size_t at = 0; (at = text.Text().find("脚本开始", at)) != std::string::npos; at += 1) {
        std::size_t from = at + std::string_view("脚本开始").size();
        while (from < text.Text().size() && text.Text()[from] == ' ') ++from;
        std::size_t to = text.Text().find_first_of("( ;", from);
        names.push_back(text.Text().substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (names.size() >= 8) break;
    }
    for (const std::string& name : names) engine.RunScript(name, "1,2");
    // What the scripts left for the engine's queue, in bounded rounds.
    for (int round = 0; round < 4; ++round) {
        auto detached = std::move(host.detached);
        auto delays = std::move(host.delays);
        host.detached.clear();
        host.delays.clear();
        for (std::uint32_t id : detached) engine.OnMessage(132, id);
        for (const auto& d : delays) engine.OnMessage(131, d.second);
    }
    return 0;
}
