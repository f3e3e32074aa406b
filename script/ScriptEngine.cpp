#include "script/ScriptEngine.h"

#include <algorithm>

#include "script/ScriptCompiler.h"
#include "script/ScriptHost.h"
#include "script/ScriptLexer.h"

CScriptEngine::CScriptEngine(IScriptHost* host) : m_pHost(host) {}

CScriptEngine::~CScriptEngine() = default;

int CScriptEngine::LoadScripts(const CScriptValue& text) {
    std::size_t pos = 0;
    int count = 0;
    for (CScriptValue block = ScriptExtract(text, pos); block.GetType() != CScriptValue::TYPE_NONE;
         block = ScriptExtract(text, pos)) {
        ++count;
        ScriptStripComments(block);
        CScriptValue compiled = ScriptCompile(*this, block);
        if (compiled.GetType() == CScriptValue::TYPE_NONE) return -1;
        SCRIPTFUNC func;
        if (!func.context.SetText(compiled)) {
            ReportError(func.context.GetErrorText());
            return -1;
        }
        func.strName = func.context.GetScriptName();
        if (!m_scripts.count(func.strName)) m_scripts.emplace(func.strName, std::move(func));
    }
    return count;
}

const SCRIPTFUNC* CScriptEngine::FindScript(std::string_view name) const {
    auto it = m_scripts.find(std::string(name));
    return it == m_scripts.end() ? nullptr : &it->second;
}

SCRIPTCONTEXT* CScriptEngine::FindContext(std::uint32_t id) {
    auto it = m_running.find(id);
    return it == m_running.end() ? nullptr : it->second.context.get();
}

void CScriptEngine::Charge(std::uint32_t units) {
    if (m_budget) *m_budget -= std::min(units, *m_budget);
}

SCRIPTCONTEXT* CScriptEngine::StartContext(const SCRIPTFUNC& script) {
    // An entry from outside opens an account; a call from a running
    // script shares the account of the entry that runs it.
    if (m_nDepth == 0) m_budget = NewBudget();
    // A new context copies the script's text: charged by its size.
    Charge(static_cast<std::uint32_t>(script.context.Text().size() / 256));
    auto context = std::make_unique<SCRIPTCONTEXT>(script.context);
    context->nId = NextContextId();
    context->pGlobals = &m_globals;
    SCRIPTCONTEXT* raw = context.get();
    m_running[raw->nId] = Running{std::move(context), m_budget};
    return raw;
}

void CScriptEngine::FreeContext(std::uint32_t id) { m_running.erase(id); }

int CScriptEngine::OnMessage(std::uint32_t code, std::uintptr_t data) {
    if (code != 131 && code != 132) return 1;
    // The id is looked up, so a message for a context that has finished
    // (or never existed) does nothing.
    // A context that waits for a script it called is resumed by that script
    // only.
    auto it = m_running.find(static_cast<std::uint32_t>(data));
    if (it == m_running.end() || it->second.context->nAwaitedId != 0) return 0;
    if (code == 131) {
        it->second.budget = NewBudget();  // a timed wake-up runs on a budget of its own
    } else if (!it->second.budget || *it->second.budget == 0) {
        // A detached call whose entry used up the budget: that entry has
        // reported it; the call is dropped.
        m_running.erase(it);
        return 0;
    }
    RunContext(it->second.context.get());
    return 0;
}

std::uint32_t CScriptEngine::RunContext(SCRIPTCONTEXT* context) {
    if (m_nDepth == 0) {
        auto it = m_running.find(context->nId);
        m_budget = it != m_running.end() && it->second.budget ? it->second.budget : NewBudget();
    }
    if (m_nDepth >= kMaxCallDepth) {
        context->SetErrorText(ScriptFormat("脚本%s调用嵌套过深!", context->GetScriptName()));
        return FailContext(context);
    }
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_nDepth);

    while (true) {
        if (StepsLeft() == 0) {
            context->SetErrorText(ScriptFormat("脚本%s运行超过步数限制!", context->GetScriptName()));
            return FailContext(context);
        }
        // A statement costs one unit, plus one for every 256 bytes the read
        // position moved (skipping a block, scanning for a label), so long
        // texts cannot stretch the budget.
        std::uint32_t before = context->nPos;
        std::uint32_t r = context->Step();
        std::uint32_t moved = context->nPos > before ? context->nPos - before : before - context->nPos;
        Charge(1 + moved / 256);
        if (r == SCRIPT_CONTINUE) continue;
        if (r == SCRIPT_CALLING) {
            std::uint32_t c = CallFunction(context);
            if (c == SCRIPT_WAITING || c == SCRIPT_STOPPED) return c;
            if (c == SCRIPT_FAILED) return FailContext(context);
            continue;
        }
        if (r == SCRIPT_FAILED) return FailContext(context);
        if (r == SCRIPT_STOPPED) return r;
        if (r == SCRIPT_FINISHED) break;
    }
    Finish(context);
    return SCRIPT_FINISHED;
}

// A failed context can never run again, so it is freed at once rather than
// kept until the interpreter ends. A caller that waits for it (it failed
// after a wake-up) would wait for ever: it fails too, as an interrupted
// serial call. A caller still on the stack (the call has not returned)
// handles the failure itself.
std::uint32_t CScriptEngine::FailContext(SCRIPTCONTEXT* context) {
    context->nStatus = SCRIPT_FAILED;
    ReportError(context->GetErrorText());
    std::uint32_t id = context->nId;
    SCRIPTCONTEXT* caller = context->nCallerId ? FindContext(context->nCallerId) : nullptr;
    FreeContext(id);
    if (caller && caller->nAwaitedId == id) {
        caller->nAwaitedId = 0;
        ReportCallError(caller, 30);
        FailContext(caller);
    }
    return SCRIPT_FAILED;
}

void CScriptEngine::Finish(SCRIPTCONTEXT* context) {
    std::uint32_t id = context->nId;
    SCRIPTCONTEXT* caller = context->nCallerId ? FindContext(context->nCallerId) : nullptr;
    if (caller) caller->SetArgs(context->JoinArgs());
    // Completion messages are never set by this system; the engine would
    // dispatch pDoneMsg here.
    FreeContext(id);
    if (caller && caller->nAwaitedId == id) {
        caller->nAwaitedId = 0;
        RunContext(caller);
    }
}

std::uint32_t CScriptEngine::CallFunction(SCRIPTCONTEXT* context) {
    std::uint32_t r = CallBuiltin(context);
    if (r != SCRIPT_UNHANDLED) return r;
    r = ExtraBuiltins(context);
    if (r != SCRIPT_UNHANDLED) return r;
    const SCRIPTFUNC* script = FindScript(context->GetCalledName());
    if (!script) {
        ReportError(
            ScriptFormat("<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>%s",
                         context->GetScriptName(), context->GetCalledName()));
        return SCRIPT_FAILED;
    }
    std::uint32_t callerId = context->nId;
    SCRIPTCONTEXT* callee = StartContext(*script);
    callee->SetArgs(context->JoinArgs());
    context->ClearArgs();
    if (context->nDetach > 0) {
        --context->nDetach;
        Charge(kDetachedCallCost);
        if (m_pHost) m_pHost->QueueDetachedCall(callee->nId);
        return SCRIPT_CONTINUE;
    }
    callee->nCallerId = callerId;
    std::uint32_t calleeId = callee->nId;
    r = RunContext(callee);
    if (r == SCRIPT_FAILED) return SCRIPT_FAILED;
    if (r == SCRIPT_WAITING) {
        context->nAwaitedId = calleeId;
        context->nStatus = SCRIPT_WAITING;
        return SCRIPT_WAITING;
    }
    return SCRIPT_CONTINUE;
}

std::uint32_t CScriptEngine::RunScript(std::string_view name, std::string_view args) {
    const SCRIPTFUNC* script = FindScript(name);
    if (!script) {
        ReportError(ScriptFormat("<break;break;>   脚本运行错误,%s不存在!<break;break>", ScriptQuote(name)));
        return SCRIPT_FAILED;
    }
    SCRIPTCONTEXT* context = StartContext(*script);
    if (!args.empty()) context->SetArgs(args);
    return RunContext(context);
}

std::uint32_t CScriptEngine::ExtraBuiltins(SCRIPTCONTEXT*) { return SCRIPT_UNHANDLED; }

void CScriptEngine::ReportError(std::string_view text) {
    if (m_pHost) m_pHost->QueueErrorText(std::string(text));
}

std::uint32_t CScriptEngine::ReportCallError(SCRIPTCONTEXT* context, int code) {
    std::string name = context->GetScriptName(), called = context->GetCalledName();
    std::string text;
    switch (code) {
        case 1:
            text = ScriptFormat(
                "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>参数不足!",
                name, called);
            break;
        case 10:
            text = ScriptFormat(
                "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败!", name,
                called);
            break;
        case 20:
            text = ScriptFormat(
                "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败,参数不合法!",
                name, called);
            break;
        case 30:
            text = ScriptFormat("<color=255>调用脚本<rgb=0,0,255;>%s<rgb=255,255,255>失败,串行调用被打断!", name);
            break;
        default: break;
    }
    ReportError(text);
    return SCRIPT_FAILED;
}
