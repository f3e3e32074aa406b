/*
 * Holds the state for turning an infix expression into postfix order. Operators wait on a stack
 * until ShouldPopOperator lets them go, and MoveTopToOutput then appends them behind the operands
 * already in the output table. The counts alone mark which slots are live, and NewTemp reads the
 * value stack to pick a free name. The overflow flag stays set until Reset.
 */
#include "script/ScriptExprTables.h"

#include <string>

void CScriptExprTables::Reset() {
    for (std::size_t i = 0; i < m_nOperators; ++i) m_operators[i] = {};
    for (std::size_t i = 0; i < m_nOutput; ++i) m_output[i] = {};
    for (std::size_t i = 0; i < m_nValues; ++i) m_values[i] = {};
    m_nOperators = m_nOutput = m_nValues = 0;
    m_bOverflow = false;
}

bool CScriptExprTables::PushOperand(const CScriptValue& token, int arity) {
    if (m_nOutput >= kOutputMax) return !(m_bOverflow = true);
    m_output[m_nOutput++] = {token, arity};
    return true;
}

bool CScriptExprTables::PushOperatorEntry(const CScriptValue& token, int arity) {
    if (m_nOperators >= kOperatorMax) return !(m_bOverflow = true);
    m_operators[m_nOperators++] = {token, arity};
    return true;
}

// The operator stack must not be empty, since the count drops without a check.
bool CScriptExprTables::MoveTopToOutput() {
    SCRIPTEXPRENTRY e = m_operators[--m_nOperators];
    return PushOperand(e.token, e.arity);
}

bool CScriptExprTables::HasOpenParen() const {
    for (std::size_t i = 0; i < m_nOperators; ++i)
        if (m_operators[i].token.IsText("(")) return true;
    return false;
}

bool CScriptExprTables::PushValue(const CScriptValue& v) {
    if (m_nValues >= kValueMax) return !(m_bOverflow = true);
    m_values[m_nValues++] = v;
    return true;
}

// Nothing is reserved: a name is taken only while a value with that text is on the stack. With 缓存0
// and 缓存2 there, the result is 缓存1.
CScriptValue CScriptExprTables::NewTemp() const {
    for (char d = '0'; d <= '4'; ++d) {
        std::string name = std::string("缓存") + d;
        bool used = false;
        for (std::size_t i = 0; i < m_nValues && !used; ++i) used = m_values[i].Text() == name;
        if (!used) {
            CScriptValue v;
            v.AssignString(name);
            return v;
        }
    }
    return {};
}

int CScriptExprTables::Precedence(const CScriptValue& token) {
    const std::string& t = token.Text();
    if (t == ";" || t.empty()) return 0;
    if (t == ",") return 1;
    if (t == "&&" || t == "||") return 2;
    if (t == "&" || t == "|") return 3;
    if (t == "==" || t == "!=" || t == "<" || t == ">" || t == "<=" || t == ">=") return 4;
    if (t == "+" || t == "-") return 5;
    if (t == "*" || t == "/" || t == "%") return 10;
    return 15;
}

bool CScriptExprTables::ShouldPopOperator(const CScriptValue& top, const CScriptValue& incoming) {
    if (top.IsText("(")) return false;
    // Equal precedence pops, which groups from the left: in a-b-c the second minus meets 5 >= 5,
    // so a-b is output first.
    return Precedence(top) >= Precedence(incoming);
}
