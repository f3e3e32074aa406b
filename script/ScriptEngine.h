// CScriptEngine: the engine object that loads, compiles and runs scripts.
// LoadScripts cuts a script resource into scripts and stores each compiled
// one under its name (the first of a name wins); RunScript and the engine
// messages 131 (timed wake-up) and 132 (detached call) run contexts, one
// flat statement at a time. Outcomes are status codes (ScriptContext.h);
// errors go to the screen through the host's message 88.
//
// Bounds of our own, since a script is outside input: serial calls and
// 触发脚本 nest at most kMaxCallDepth deep, and one entry from the engine
// (a message, RunScript) runs at most the step budget (statements, plus the
// text they move over) before the context fails, so no script can exhaust the stack or hang the thread.
// The budget is an account shared by everything an entry starts: a detached
// call costs kDetachedCallCost steps when it is made and later runs (message
// 132) on what its caller's entry left, so a script cannot multiply its work
// through the contexts it leaves behind. Only a timed wake-up (message 131)
// opens a new account. A failed context is freed at once (see FailContext).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "script/ScriptContext.h"
#include "script/ScriptExprTables.h"
#include "script/ScriptValue.h"

class IScriptHost;
class IScriptEntity;

struct SCRIPTFUNC {
    std::string strName;
    SCRIPTCONTEXT context;
};

class CScriptEngine {
public:
    static constexpr int kMaxCallDepth = 64;
    static constexpr std::uint32_t kDefaultStepBudget = 1000000;
    // What a detached call costs: it copies the script and waits in the list
    // of running contexts, so one entry leaves at most budget / 256 behind.
    static constexpr std::uint32_t kDetachedCallCost = 256;

    explicit CScriptEngine(IScriptHost* host = nullptr);
    virtual ~CScriptEngine();
    CScriptEngine(const CScriptEngine&) = delete;
    CScriptEngine& operator=(const CScriptEngine&) = delete;

    // Number of scripts cut from the text, or -1 on the first failure.
    int LoadScripts(const CScriptValue& text);

    // Messages 131 and 132 (data: a context id) run that context and give 0;
    // any other code gives 1.
    int OnMessage(std::uint32_t code, std::uintptr_t data);

    virtual std::uint32_t RunContext(SCRIPTCONTEXT* context);
    virtual std::uint32_t CallFunction(SCRIPTCONTEXT* context);
    virtual std::uint32_t ExtraBuiltins(SCRIPTCONTEXT* context);
    virtual void ReportError(std::string_view text);
    virtual std::uint32_t ReportCallError(SCRIPTCONTEXT* context, int code);

    std::uint32_t RunScript(std::string_view name, std::string_view args);

    std::uint32_t CallBuiltin(SCRIPTCONTEXT* context);
    std::uint32_t BasicBuiltins(SCRIPTCONTEXT* context);
    std::uint32_t CreateBuiltins(SCRIPTCONTEXT* context);
    std::uint32_t EntityBuiltins(SCRIPTCONTEXT* context);
    std::uint32_t ResourceBuiltins(SCRIPTCONTEXT* context);

    void EnableCreateBuiltins() { m_nOptions |= 1; }
    void EnableEntityBuiltins() { m_nOptions |= 2; }
    void EnableResourceBuiltins() { m_nOptions |= 4; }

    std::uint32_t NextContextId() { return ++m_nIdCounter; }
    std::size_t GetRunningCount() const { return m_running.size(); }
    std::size_t GetLoadedCount() const { return m_scripts.size(); }
    SCRIPTCONTEXT* FindContext(std::uint32_t id);
    const SCRIPTFUNC* FindScript(std::string_view name) const;
    const ScriptVarMap& Globals() const { return m_globals; }
    void SetStepBudget(std::uint32_t steps) { m_nStepBudget = steps; }

    // The compiler's expression tables.
    void ResetExprTables() { m_expr.Reset(); }
    bool PushOperand(const CScriptValue& token, int arity) { return m_expr.PushOperand(token, arity); }
    bool PushOperator(const CScriptValue& token, int arity);
    bool ShouldPopOperator(const CScriptValue& top, const CScriptValue& incoming) const {
        return CScriptExprTables::ShouldPopOperator(top, incoming);
    }
    CScriptValue NewTemp() const { return m_expr.NewTemp(); }
    CScriptExprTables& ExprTables() { return m_expr; }

private:
    using Budget = std::shared_ptr<std::uint32_t>;
    struct Running {
        std::unique_ptr<SCRIPTCONTEXT> context;
        Budget budget;  // the account the context's runs charge
    };

    SCRIPTCONTEXT* StartContext(const SCRIPTFUNC& script);
    Budget NewBudget() const { return std::make_shared<std::uint32_t>(m_nStepBudget); }
    std::uint32_t StepsLeft() const { return m_budget ? *m_budget : 0; }
    void FreeContext(std::uint32_t id);
    void Finish(SCRIPTCONTEXT* context);
    std::uint32_t FailContext(SCRIPTCONTEXT* context);
    void Charge(std::uint32_t units);
    IScriptEntity* Entity(SCRIPTCONTEXT* ctx, std::size_t n);
    std::uint32_t OperateEntity(SCRIPTCONTEXT* ctx);
    std::uint32_t ReadEntity(SCRIPTCONTEXT* ctx);
    std::uint32_t BindEntity(SCRIPTCONTEXT* ctx);
    std::uint32_t UnbindEntity(SCRIPTCONTEXT* ctx);
    std::uint32_t PastePicture(SCRIPTCONTEXT* ctx);
    std::uint32_t OperatePicture(SCRIPTCONTEXT* ctx);
    std::uint32_t OperateCanvas(SCRIPTCONTEXT* ctx);

    IScriptHost* m_pHost;
    std::uint32_t m_nOptions = 0;
    std::uint32_t m_nIdCounter = 0;
    std::map<std::string, SCRIPTFUNC> m_scripts;
    std::map<std::uint32_t, Running> m_running;  // by context id
    ScriptVarMap m_globals;
    CScriptExprTables m_expr;
    int m_nDepth = 0;
    std::uint32_t m_nStepBudget = kDefaultStepBudget;
    Budget m_budget;  // the account of the entry that runs now
};
