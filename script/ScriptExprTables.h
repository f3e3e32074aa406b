// The compiler's expression tables: an operator stack, an output table in
// postfix order and a value stack, with the fixed sizes the language has.
// Pushing past a table is refused (the push returns false and the tables
// remember it), so an expression too large for the language fails instead
// of writing past its tables.
#pragma once

#include <cstddef>

#include "script/ScriptValue.h"

struct SCRIPTEXPRENTRY {
    CScriptValue token;
    int arity = 0;
};

class CScriptExprTables {
public:
    static constexpr std::size_t kOperatorMax = 40;
    static constexpr std::size_t kOutputMax = 60;
    static constexpr std::size_t kValueMax = 60;

    void Reset();
    bool Overflowed() const { return m_bOverflow; }

    bool PushOperand(const CScriptValue& token, int arity);
    // Operator stack.
    bool PushOperatorEntry(const CScriptValue& token, int arity);
    bool OperatorsEmpty() const { return m_nOperators == 0; }
    const SCRIPTEXPRENTRY& TopOperator() const { return m_operators[m_nOperators - 1]; }
    void DropOperator() { --m_nOperators; }
    // Moves the top operator to the output table.
    bool MoveTopToOutput();
    bool HasOpenParen() const;

    std::size_t OutputCount() const { return m_nOutput; }
    const SCRIPTEXPRENTRY& Output(std::size_t i) const { return m_output[i]; }

    // Value stack.
    bool PushValue(const CScriptValue& v);
    std::size_t ValueCount() const { return m_nValues; }
    const CScriptValue& Value(std::size_t i) const { return m_values[i]; }
    void PopValues(std::size_t n) { m_nValues -= n; }

    // The first of 缓存0 to 缓存4 that is on no value of the stack, or an
    // empty value of type 0 when all five are.
    CScriptValue NewTemp() const;

    static int Precedence(const CScriptValue& token);
    static bool ShouldPopOperator(const CScriptValue& top, const CScriptValue& incoming);

private:
    SCRIPTEXPRENTRY m_operators[kOperatorMax];
    SCRIPTEXPRENTRY m_output[kOutputMax];
    CScriptValue m_values[kValueMax];
    std::size_t m_nOperators = 0;
    std::size_t m_nOutput = 0;
    std::size_t m_nValues = 0;
    bool m_bOverflow = false;
};
