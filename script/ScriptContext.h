// SCRIPTCONTEXT: one running script, and also the form in which a compiled
// script is stored. It holds a copy of the compiled text with its own read
// position, argument list, local variables and block stack, and executes the
// flat statements one at a time (Step). Calls, waits and errors shown on the
// screen are the interpreter's business (CScriptEngine); a context only
// reports them through its status and error text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptValue.h"

// Status codes of a statement, a call and a run.
enum : std::uint32_t {
    SCRIPT_FINISHED = 10000,
    SCRIPT_CONTINUE = 10500,
    SCRIPT_WAITING = 11000,
    SCRIPT_CALLING = 12000,
    SCRIPT_FAILED = 13000,
    SCRIPT_STOPPED = 14000,
    SCRIPT_UNHANDLED = 15000,
};

// The record dispatched when a script finishes; no context built here has one.
struct SCRIPTDONEMSG {
    std::uint32_t nCode = 0;
    std::uint32_t nData = 0;
    std::uint32_t nTarget = 0;
};

using ScriptVarMap = std::map<std::string, CScriptValue>;

struct SCRIPTCONTEXT {
    static constexpr int kBlockMax = 12;

    const SCRIPTDONEMSG* pDoneMsg = nullptr;
    std::uint32_t nDetach = 0;    // 并行 statements not yet used up
    std::uint8_t nParams = 0;     // declared at load
    std::uint32_t nCallerId = 0;  // the context waiting for this one's results; 0 for none
    double dVersion = 1.0;
    std::uint32_t nPos = 0;
    std::uint32_t nStatus = 0;
    std::uint32_t nId = 0;
    std::uint32_t nAwaitedId = 0;
    std::uint32_t nDefaultType = 0;  // 0 sniff, 1 integer, 2 unsigned, 3 real, 4 text
    std::uint32_t blocks[kBlockMax] = {};
    std::uint8_t nBlockDepth = 0;
    ScriptVarMap* pGlobals = nullptr;

    // Arguments.
    CScriptValue PopArg();
    std::size_t PushArg(const CScriptValue& value);
    int AddResult(const CScriptValue& value);
    CScriptValue GetArg(std::size_t n) const;
    std::size_t GetArgCount() const { return m_args.size(); }
    void ClearArgs() { m_args.clear(); }
    std::string JoinArgs() const;
    // Appends the pieces of a text cut at commas outside double quotes, each
    // trimmed of spaces, as type 5; an empty last piece is not appended.
    void SetArgs(std::string_view text);

    // Variables.
    void SetLocal(const std::string& name, const CScriptValue& value) { m_locals[name] = value; }
    const CScriptValue* FindLocal(const std::string& name) const;
    int GetParamValue(std::size_t n, const std::string& name);
    // The local, else the global, else the name itself (type 5).
    CScriptValue GetVariable(const std::string& name) const;
    void ClearLocals() { m_locals.clear(); }
    void Reset();

    // Text.
    bool SetText(const CScriptValue& compiled);
    bool ReadScriptName();
    const std::string& Text() const { return m_text.Text(); }
    std::string GetScriptName() const { return m_name.GetText(); }
    std::string GetErrorText() const { return m_error.GetText(); }
    std::string GetCalledName() const { return m_called.GetText(); }
    void SetErrorText(std::string_view text) { m_error.AssignString(text); }

    int PushBlock(std::uint32_t entry);

    // Executes one statement and returns its status code.
    std::uint32_t Step();

private:
    std::string_view Rest() const;
    void Advance(std::size_t n);
    CScriptValue ReadRestSuffix();
    std::uint32_t Fail(std::string_view text);

    std::uint32_t DeclareLocal();
    std::uint32_t DeclareGlobal();
    std::uint32_t TakeArgs(bool allowEmpty);
    std::uint32_t GiveResults();
    std::uint32_t CallStatement();
    std::uint32_t Jump();
    std::uint32_t Label();
    std::uint32_t Compute();
    std::uint32_t BeginScript();
    std::uint32_t EndScript();
    std::uint32_t CheckVersion();
    std::uint32_t Match();
    std::uint32_t If();
    std::uint32_t Else();
    std::uint32_t WhileStart();
    std::uint32_t While();
    std::uint32_t ForStart();
    std::uint32_t ForIf();
    std::uint32_t BlockOpen();
    std::uint32_t BlockClose();
    std::uint32_t Break();
    // Skips a block from the position: counts '{' and '}' outside quotes
    // from `count` and stops at the '}' that brings it to `stop`, then moves
    // past the next ';'. False when the text ends first.
    bool SkipBlock(int count, int stop);
    // Reads a test's temporary and its truth.
    bool ReadTest();
    void DeclareVariable(std::string& name, CScriptValue& value);

    CScriptValue m_text;
    CScriptValue m_name;
    CScriptValue m_error;
    CScriptValue m_called;
    std::vector<CScriptValue> m_args;
    ScriptVarMap m_locals;
};
