/*
 * Translates script text into text of simpler instructions. ScriptExtract and ScriptStripComments
 * cut out a block and free it of comments, ScriptCompile walks its statements, and
 * ScriptCompileExpression sorts an expression into postfix order through PushOperator and writes
 * its lines. The sorting uses tables kept in the engine and reset for each expression, so one
 * expression must be finished before the next begins. Values pass between lines by 传出 and 传入: an
 * expression leaves its result, and assignments and conditions add the line that stores it. A
 * failed compilation gives a default value instead of text.
 */
#include "script/ScriptCompiler.h"

#include "script/ScriptEngine.h"
#include "script/ScriptLexer.h"

namespace {

constexpr std::string_view kIndent = "       ";
constexpr std::string_view kBegin = "脚本开始";
constexpr std::string_view kEnd = "脚本结束";

bool IsOneOfWords(std::string_view w, std::initializer_list<const char*> words) {
    for (const char* k : words)
        if (w == k) return true;
    return false;
}

void Line(std::string& out, std::string_view a, std::string_view b = {}) {
    out += kIndent;
    out += a;
    if (!b.empty()) {
        out += ' ';
        out += b;
    }
    out += ";\r\n";
}

bool IsPunct(std::string_view t) { return t == "(" || t == ")" || t == ";" || t == ","; }

}  // namespace

// Looks for both marker words from pos and takes the text through the first ';' after 脚本结束. A
// default value means that no complete block is left, and pos stays put; an empty text means that
// an end without its beginning was stepped over, so the caller can tell the two apart and go on.
CScriptValue ScriptExtract(const CScriptValue& value, std::size_t& pos) {
    std::string_view text = value.Text();
    if (pos > text.size()) return {};
    std::size_t begin = text.find(kBegin, pos);
    std::size_t end = text.find(kEnd, pos);
    if (begin == std::string_view::npos || end == std::string_view::npos) return {};
    std::size_t semi = text.find(';', end + kEnd.size());
    if (semi == std::string_view::npos) return {};
    pos = semi + 1;
    // A 脚本结束 before the next 脚本开始 gives an empty block.
    if (end < begin) return ScriptTextValue("");
    return ScriptTextValue(text.substr(begin, semi + 1 - begin));
}

void ScriptStripComments(CScriptValue& block) {
    // Deletes the first "//" through the next LF, again and again, in one
    // pass. The byte before a deleted comment is never '/' (that would have
    // been the first "//"), so a deletion cannot join a new "//".
    std::string_view text = block.Text();
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t at = text.find("//", i);
        if (at == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, at - i));
        std::size_t lf = text.find('\n', at + 2);
        i = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    // text views the block's own string, so the block is overwritten after the scan; its type is
    // put back because the assignment may change it.
    std::uint8_t type = block.GetType();
    block.AssignString(out);
    block.SetType(type, 0);
}

// One step of sorting infix into postfix: waiting operators move to the output when
// ShouldPopOperator lets them go before the new token. For (a+b), the ')' moves + out after a and
// b, then the '(' is dropped. False makes the caller report the expression as too long; an
// unmatched ')' is reported here but returns true, so the compilation goes on.
bool CScriptEngine::PushOperator(const CScriptValue& token, int arity) {
    CScriptExprTables& t = m_expr;
    if (token.IsText("(")) return t.PushOperatorEntry(token, arity);
    if (token.IsText(")")) {
        if (!t.HasOpenParen()) {
            ReportError("运算格式括号不匹配!");
            return true;
        }
        while (!t.TopOperator().token.IsText("("))
            if (!t.MoveTopToOutput()) return false;
        t.DropOperator();
        return true;
    }
    while (!t.OperatorsEmpty() && ShouldPopOperator(t.TopOperator().token, token))
        if (!t.MoveTopToOutput()) return false;
    // A comma has done its work by flushing the operators of the argument before it, and is not
    // stored.
    if (token.IsText(",")) return true;
    return t.PushOperatorEntry(token, arity);
}

// The text must end in ';': no step after the first loop empties the operator stack, so it is the
// ';' passed to PushOperator that sends the last operators to the output. The callers here append
// it.
CScriptValue ScriptCompileExpression(CScriptEngine& engine, std::string_view text, bool* failed) {
    auto fail = [&]() {
        if (failed) *failed = true;
        return CScriptValue();
    };
    engine.ResetExprTables();
    CScriptExprTables& tables = engine.ExprTables();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t used = 0;
        SCRIPTTOKEN tok = ScriptNextToken(text.substr(pos), used);
        const std::string& word = tok.token.Text();
        if (tok.token.GetType() == CScriptValue::TYPE_NONE) break;        // only blanks remain
        if (word.empty() && tok.arity == -1) return ScriptTextValue("");  // a lone '=' or '!'
        if (tok.broken) return fail();
        bool ok = true;
        if (tok.arity == 0 && IsPunct(word)) {
            ok = engine.PushOperator(tok.token, 0);
        } else if ((tok.arity == 2 && ScriptIsOperator(word)) || (tok.arity == 0 && ScriptIsKeyword(word))) {
            // A leading minus becomes a subtraction from 0, so -5 is sorted as 0 5 -. The position
            // passed is that of the '-' itself, the last character of the token.
            if (word == "-" && ScriptIsUnaryMinus(text, pos + used - 1))
                ok = engine.PushOperand(ScriptTextValue("0"), -1);
            ok = ok && engine.PushOperator(tok.token, tok.arity);
        } else if (tok.arity >= 0) {
            // The call's own '(' is pushed with the name, so that its ')' finds a partner and its
            // arguments stay apart from the operators before it.
            ok = engine.PushOperator(tok.token, tok.arity) && engine.PushOperator(ScriptTextValue("("), 0);
        } else {
            ok = engine.PushOperand(tok.token, -1);
        }
        if (!ok || tables.Overflowed()) {
            engine.ReportError("运算表达式过长!");
            return fail();
        }
        pos += used;
    }

    std::string out;
    // Second pass: operands wait on a value stack and an operation takes the last n. Output a b 2
    // * + gives 传出 b,2; 运算 *; 传入 T; 传出 a,T; 运算 +; where T is a temporary.
    for (std::size_t i = 0; i < tables.OutputCount(); ++i) {
        const SCRIPTEXPRENTRY& e = tables.Output(i);
        if (e.arity < 0) {
            if (!tables.PushValue(e.token)) {
                engine.ReportError("运算表达式过长!");
                return fail();
            }
        } else if (e.arity == 0) {
            if (ScriptIsKeyword(e.token.Text())) Line(out, e.token.Text());
            else Line(out, "函数", e.token.Text());
        } else {
            std::size_t n = static_cast<std::size_t>(e.arity);
            if (tables.ValueCount() < n) return {};
            std::string list;
            for (std::size_t k = tables.ValueCount() - n; k < tables.ValueCount(); ++k) {
                if (!list.empty() || k != tables.ValueCount() - n) list += ',';
                list += tables.Value(k).Text();
            }
            Line(out, "传出", list);
            tables.PopValues(n);
            CScriptValue temp = engine.NewTemp();
            Line(out, ScriptIsOperator(e.token.Text()) ? "运算" : "函数", e.token.Text());
            // The last result is left for the line that the caller adds, such as 传入 with the
            // target. If other values still wait, as in 1,a+b, it must be stored too, so that the
            // closing 传出 can list them in order.
            if (!(i + 1 == tables.OutputCount() && tables.ValueCount() == 0)) {
                out += kIndent;
                out += "传入 ";
                out += temp.Text();
                out += ";\r\n";
                tables.PushValue(temp);
            }
        }
    }
    if (tables.ValueCount() > 0) {
        std::string list;
        for (std::size_t k = 0; k < tables.ValueCount(); ++k) {
            if (k) list += ',';
            list += tables.Value(k).Text();
        }
        Line(out, "传出", list);
    }
    return ScriptTextValue(out);
}

// Serves the first and last part of a 从 header. For i=0 the expression's lines come first and 传入 i
// follows, picking up the result just left.
CScriptValue ScriptCompileStatement(CScriptEngine& engine, std::string_view text, bool* failed) {
    std::string error;
    std::size_t used = 0;
    CScriptValue target;
    bool assignment = ScriptFindOutsideQuotes(text, '=', 0) != std::string_view::npos;
    std::string_view rest = text;
    if (assignment) {
        target = ScriptReadPrefix(text, used, error);
        if (target.GetType() == CScriptValue::TYPE_NONE) return {};
        rest = text.substr(used);
    }
    CScriptValue suffix = ScriptReadSuffix(rest, used, error);
    CScriptValue out = ScriptCompileExpression(engine, suffix.Text() + ";", failed);
    std::string lines = out.GetText();
    if (assignment) {
        lines += kIndent;
        lines += "传入 ";
        lines += target.Text();
        lines += ";\r\n";
    }
    return ScriptTextValue(lines);
}

// cur is an absolute position past what was consumed, and each branch must move it forward or the
// loop would not end. A failure in an expression stops the loop and discards all lines written so
// far.
CScriptValue ScriptCompile(CScriptEngine& engine, const CScriptValue& block) {
    std::string_view text = block.Text();
    std::string out;
    std::size_t cur = 0;
    bool failed = false;
    auto statementThroughSemicolon = [&](std::size_t start) {
        std::size_t semi = ScriptFindOutsideQuotes(text, ';', start);
        std::size_t stop = semi == std::string_view::npos ? text.size() : semi + 1;
        std::string_view s = text.substr(start, stop - start);
        cur = stop;
        return std::string(s);
    };
    auto expression = [&](std::string_view expr) { out += ScriptCompileExpression(engine, expr, &failed).Text(); };
    while (cur < text.size() && !failed) {
        std::size_t start = cur;
        while (start < text.size() && ScriptIsBlank(text[start])) ++start;
        if (start >= text.size()) break;
        std::size_t used = 0;
        // Read from cur and not from start, so used includes the leading blanks and can be added
        // to cur.
        CScriptValue wordValue = ScriptReadWord(text.substr(cur), used);
        const std::string& word = wordValue.Text();
        bool haveWord = wordValue.GetType() != CScriptValue::TYPE_NONE;
        if (haveWord && (word == "脚本开始" || word == "脚本结束")) {
            out += statementThroughSemicolon(start);
            out += "\r\n";
        } else if (haveWord && IsOneOfWords(word, {"解释器", "传入", "传出", "变量", "全局变量", "函数", "跳转", "标记",
                                                   "运算", "返回", "匹配"})) {
            out += kIndent;
            out += statementThroughSemicolon(start);
            out += "\r\n";
        } else if (haveWord && ScriptIsKeyword(word)) {
            Line(out, word);
            cur += used;
        } else if (haveWord && (word == "如果" || word == "或者")) {
            cur += used;
            std::string error;
            std::size_t condUsed = 0;
            // A missing condition compiles as an empty test, and the
            // compilation goes on right after the keyword (one too long
            // compiles as empty too, and goes on after its ')').
            CScriptValue cond = ScriptReadCondition(text.substr(cur), condUsed, error);
            cur += condUsed;
            if (cond.GetType() != CScriptValue::TYPE_NONE) expression(cond.Text() + ";");
            // The test's result goes through 缓存0: 如果(a>1) gives 传出 a,1; 运算 >; 传入 缓存0; 如果 缓存0.
            Line(out, "传入", "缓存0");
            Line(out, word, "缓存0");
        } else if (haveWord && word == "否则") {
            Line(out, "否则");
            cur += used;
        } else if (haveWord && (word == "从" || word == "当")) {
            cur += used;
            std::string error;
            std::size_t condUsed = 0;
            // A missing condition compiles as empty, as for 如果.
            CScriptValue cond = ScriptReadCondition(text.substr(cur), condUsed, error);
            std::size_t brace = ScriptFindOutsideQuotes(text, '{', cur + condUsed);
            cur = brace == std::string_view::npos ? text.size() : brace + 1;
            std::string_view c = cond.Text();
            if (word == "当") {
                Line(out, "%WhileStart%");
                expression(std::string(c) + ";");
                Line(out, "传入", "缓存0");
                Line(out, "当", "缓存0");
            } else {
                // For i=0;i<3;i=i+1, s1 is 3 and s2 is 7: init is "i=0;", test "i<3;" and step
                // "i=i+1". A missing ';' leaves the later parts empty.
                std::size_t s1 = ScriptFindOutsideQuotes(c, ';', 0);
                std::size_t s2 = s1 == std::string_view::npos ? s1 : ScriptFindOutsideQuotes(c, ';', s1 + 1);
                std::string_view init = c.substr(0, s1 == std::string_view::npos ? c.size() : s1 + 1);
                std::string_view test = s1 == std::string_view::npos
                                            ? std::string_view()
                                            : c.substr(s1 + 1,
                                                       s2 == std::string_view::npos ? std::string_view::npos : s2 - s1);
                std::string_view step = s2 == std::string_view::npos ? std::string_view() : c.substr(s2 + 1);
                out += ScriptCompileStatement(engine, init, &failed).Text();
                Line(out, "%ForStart%");
                // The step's lines are written before the test's, between the two markers,
                // although it comes last in the source.
                out += ScriptCompileStatement(engine, step, &failed).Text();
                Line(out, "%ForBeGin%");
                std::string testText(test);
                if (testText.empty() || testText.back() != ';') testText += ';';
                expression(testText);
                Line(out, "传入", "缓存0");
                Line(out, "%ForIF%", "缓存0");
            }
        } else {
            // An assignment or an expression statement.
            std::string_view from = text.substr(start);
            std::string error;
            CScriptValue target;
            bool assignment = ScriptIsAssignment(from);
            std::size_t pos = start;
            if (assignment) {
                std::size_t prefixUsed = 0;
                target = ScriptReadPrefix(from, prefixUsed, error);
                if (target.GetType() == CScriptValue::TYPE_NONE) {
                    // A target that cannot be read ends the whole compilation, not just this
                    // statement.
                    engine.ReportError(error);
                    return {};
                }
                pos += prefixUsed;
            }
            std::size_t suffixUsed = 0;
            CScriptValue rest = ScriptReadSuffix(text.substr(pos), suffixUsed, error);
            cur = pos + suffixUsed;
            if (rest.GetType() != CScriptValue::TYPE_NONE) expression(rest.Text() + ";");
            if (assignment) Line(out, "传入", target.Text());
            if (suffixUsed == 0 && cur <= start) cur = start + 1;  // never stand still
        }
    }
    if (failed) return {};
    return ScriptTextValue(out);
}
