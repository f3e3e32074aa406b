/*
 * Executes a compiled script one statement at a time over a private copy of its text. SetText
 * loads the text and reads the script's header; after that, Step reads one keyword at the position
 * and hands over to a handler, which consumes its own operands and returns a status code. The
 * handlers cooperate through the read position, the argument list that carries values from one
 * statement to the next, the locals (which also hold label positions) and the block stack.
 * Arguments for the script's parameters have to be in the list before its first statement runs,
 * since that statement binds them to names.
 */
#include "script/ScriptContext.h"

#include <algorithm>
#include <cstring>

#include "script/ScriptLexer.h"

namespace {

// The markers are matched byte for byte, odd capitals included. Step repeats several of them as
// literals in its dispatch, so a changed spelling has to be changed there as well.
constexpr std::string_view kScriptBegin = "脚本开始";
constexpr std::string_view kForBegin = "%ForBeGin%";
constexpr std::string_view kMatchEnd = "匹配完毕";
constexpr std::string_view kWhileStart = "%WhileStart%";
constexpr std::string_view kForStart = "%ForStart%";

// The length of the loop marker at i, or 0. A compiled loop has no '{' of
// its own: its marker is what its '}' closes, so block scans count it as
// an opening.
std::size_t LoopMarkerAt(std::string_view text, std::size_t i) {
    // Reads text[i] unchecked, so i must be below the text's size; SkipBlock and Break call it
    // only from inside their bounded loops.
    if (text[i] != '%') return 0;
    if (text.compare(i, kWhileStart.size(), kWhileStart) == 0) return kWhileStart.size();
    if (text.compare(i, kForStart.size(), kForStart) == 0) return kForStart.size();
    return 0;
}

// Removes only the space character; tabs and line breaks at either end stay in the piece.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Ends a name or bare word in TakeArgs and GiveResults. '=' is included, so "a=1" in a 传入 list
// yields the name a and the rest is ignored up to the next comma.
bool IsListDelimiter(char c) {
    return c == ' ' || c == ';' || c == ',' || c == '(' || c == ')' || c == '=' || c == '\0';
}

}  // namespace

// ---- arguments and variables ----------------------------------------------

CScriptValue SCRIPTCONTEXT::PopArg() {
    if (m_args.empty()) return {};
    CScriptValue v = m_args.back();
    m_args.pop_back();
    return v;
}

std::size_t SCRIPTCONTEXT::PushArg(const CScriptValue& value) {
    m_args.push_back(value);
    return m_args.size();
}

int SCRIPTCONTEXT::AddResult(const CScriptValue& value) {
    m_args.push_back(value);
    return 1;
}

CScriptValue SCRIPTCONTEXT::GetArg(std::size_t n) const { return n < m_args.size() ? m_args[n] : CScriptValue(); }

// An empty value still keeps its place: the values a, empty and b give "a,,b".
std::string SCRIPTCONTEXT::JoinArgs() const {
    std::string out;
    for (std::size_t i = 0; i < m_args.size(); ++i) {
        if (i) out += ',';
        out += m_args[i].Text();
    }
    return out;
}

// Does not clear the list first, so repeated calls accumulate. An empty piece before a comma is
// kept to preserve the numbering: "1,,2" appends three values, "1," just one.
void SCRIPTCONTEXT::SetArgs(std::string_view text) {
    std::size_t start = 0;
    while (true) {
        std::size_t comma = ScriptFindOutsideQuotes(text, ',', start);
        if (comma == std::string_view::npos) {
            std::string_view last = TrimSpaces(text.substr(start));
            if (!last.empty()) m_args.push_back(ScriptTextValue(last));
            return;
        }
        m_args.push_back(ScriptTextValue(TrimSpaces(text.substr(start, comma - start))));
        start = comma + 1;
    }
}

// The pointer refers to the map's own entry: it stays valid while other locals are added, and
// dangles once the locals are cleared.
const CScriptValue* SCRIPTCONTEXT::FindLocal(const std::string& name) const {
    auto it = m_locals.find(name);
    return it == m_locals.end() ? nullptr : &it->second;
}

// Binds argument n, counted from 0, to a local and overwrites one of the same name. The argument
// stays in the list, so a later statement can still read it.
int SCRIPTCONTEXT::GetParamValue(std::size_t n, const std::string& name) {
    if (n >= m_args.size()) {
        SetErrorText(ScriptFormat("%s:GetParamValue错误,传入参数不足!", m_name.Text()));
        return 0;
    }
    SetLocal(name, m_args[n]);
    return 1;
}

CScriptValue SCRIPTCONTEXT::GetVariable(const std::string& name) const {
    if (const CScriptValue* local = FindLocal(name)) return *local;
    if (pGlobals) {
        auto it = pGlobals->find(name);
        if (it != pGlobals->end()) return it->second;
    }
    // Falling back to the name is what lets a literal stand where a variable is expected: an
    // unknown name 5 evaluates to the text 5.
    return ScriptTextValue(name);
}

// The text and the script name stay, so the same script can run again from its start with new
// arguments.
void SCRIPTCONTEXT::Reset() {
    m_args.clear();
    m_locals.clear();
    nPos = 0;
    nDefaultType = 0;
}

// ---- text -----------------------------------------------------------------

bool SCRIPTCONTEXT::SetText(const CScriptValue& compiled) {
    // The new text replaces the old one before the header is checked, so a false result does not
    // bring the previous script back.
    m_text = compiled;
    nPos = 0;
    dVersion = 1.0;
    return ReadScriptName();
}

bool SCRIPTCONTEXT::ReadScriptName() {
    std::string_view text = m_text.Text();
    std::size_t begin = text.find(kScriptBegin);
    std::string error;
    std::size_t used = 0;
    CScriptValue name;
    // Without the 脚本开始 marker the name keeps its default type, and the check below returns before
    // `begin` is used in the search for '('.
    if (begin != std::string_view::npos) name = ScriptReadName(text.substr(begin + kScriptBegin.size()), used, error);
    if (name.GetType() == CScriptValue::TYPE_NONE) {
        SetErrorText("脚本名为空!");
        return false;
    }
    m_name = name;
    std::size_t open = text.find('(', begin + kScriptBegin.size() + used);
    if (open == std::string_view::npos) return false;
    std::size_t close = text.find(')', open);
    if (close == std::string_view::npos) return false;
    // nParams is a single byte, so the count is capped at 255 rather than wrapping round to a
    // small number.
    nParams = static_cast<std::uint8_t>(std::min(255, ScriptCountArgs(text.substr(open + 1, close - open - 1))));
    return true;
}

// An entry of 0 stands for a plain block; any other value is the text position where a loop's next
// round begins. Twelve entries fit, and the thirteenth nested block fails.
int SCRIPTCONTEXT::PushBlock(std::uint32_t entry) {
    if (nBlockDepth >= kBlockMax) {
        SetErrorText("段落嵌套过多!");
        return 0;
    }
    blocks[nBlockDepth++] = entry;
    return 1;
}

// ---- stepping -------------------------------------------------------------

std::string_view SCRIPTCONTEXT::Rest() const {
    std::string_view text = m_text.Text();
    // substr throws for a start beyond the end, hence the test. The view points into m_text and
    // must not outlive a change of it.
    return nPos < text.size() ? text.substr(nPos) : std::string_view();
}

void SCRIPTCONTEXT::Advance(std::size_t n) {
    std::size_t size = m_text.Text().size();
    // Clamping keeps the position within the text, which the handlers that cut the text at nPos
    // rely on.
    nPos = static_cast<std::uint32_t>(std::min<std::size_t>(size, nPos + n));
}

CScriptValue SCRIPTCONTEXT::ReadRestSuffix() {
    std::size_t used = 0;
    std::string error;
    CScriptValue v = ScriptReadSuffix(Rest(), used, error);
    Advance(used);
    // A read error is only recorded here; the calling statement goes on with whatever value came
    // back.
    if (!error.empty()) SetErrorText(error);
    return v;
}

// Sets the error text and hands back the code but leaves nStatus alone, so the failure reaches the
// caller only through Step's return value.
std::uint32_t SCRIPTCONTEXT::Fail(std::string_view text) {
    SetErrorText(text);
    return SCRIPT_FAILED;
}

std::uint32_t SCRIPTCONTEXT::Step() {
    std::size_t size = m_text.Text().size();
    if (nPos >= size) {
        nStatus = SCRIPT_FINISHED;
        return SCRIPT_FINISHED;
    }
    // Only these two states hold a script back. After SCRIPT_CALLING, another Step sets the status
    // to continue and resumes with the statement behind the call.
    if (nStatus == SCRIPT_FINISHED || nStatus == SCRIPT_STOPPED) return nStatus;
    nStatus = SCRIPT_CONTINUE;
    std::size_t used = 0;
    CScriptValue word = ScriptReadWord(Rest(), used);
    if (word.GetType() == CScriptValue::TYPE_NONE) {
        std::string_view rest = Rest();
        std::size_t start = 0;
        while (start < rest.size() && ScriptIsBlank(rest[start])) ++start;
        // Moving to the end makes the next Step report the finish.
        if (start >= rest.size()) {  // only blanks remain
            nPos = static_cast<std::uint32_t>(size);
            return SCRIPT_CONTINUE;
        }
        std::size_t end = start;
        while (end < rest.size() && rest[end] != ';' && !ScriptIsBlank(rest[end])) ++end;
        return Fail(ScriptFormat("脚本调用了一个无法识别的符号:%s!", ScriptQuote(rest.substr(start, end - start))));
    }
    Advance(used);
    const std::string& w = word.Text();
    // Skips one character more, so that an empty word cannot keep the script at the same position.
    if (w.empty()) {
        Advance(1);
        return SCRIPT_CONTINUE;
    }
    if (w == "变量") return DeclareLocal();
    if (w == "全局变量") return DeclareGlobal();
    if (w == "传入") return TakeArgs(false);
    if (w == "传出") return GiveResults();
    if (w == "函数") return CallStatement();
    if (w == "跳转") return Jump();
    if (w == "标记") return Label();
    if (w == "运算") return Compute();
    if (w == "脚本开始") return BeginScript();
    if (w == "脚本结束" || w == "返回") return EndScript();
    if (w == "解释器") return CheckVersion();
    if (w == "匹配") return Match();
    if (w == "如果" || w == "或者") return If();
    if (w == "否则") return Else();
    if (w == "%WhileStart%") return WhileStart();
    if (w == "当") return While();
    if (w == "跳出") return Break();
    if (w == "%ForStart%") return ForStart();
    if (w == "%ForBeGin%") return SCRIPT_CONTINUE;
    if (w == "%ForIF%") return ForIf();
    if (w == "{") return BlockOpen();
    if (w == "}") return BlockClose();
    // This word and the type words below read no operands; whatever follows them is the next
    // Step's work.
    if (w == "并行") {
        ++nDetach;
        return SCRIPT_CONTINUE;
    }
    // The index in this table becomes nDefaultType and selects the entry of byDefault in Compute,
    // so both tables must keep the same order: 小数 is 3, which is TYPE_FLOAT there. The setting
    // lasts until another type word or Reset; 默认类型 returns to sniffing.
    static const char* const types[] = {"默认类型", "整数", "句柄", "小数", "字符"};
    for (std::uint32_t i = 0; i < 5; ++i) {
        if (w == types[i]) {
            nDefaultType = i;
            return SCRIPT_CONTINUE;
        }
    }
    return Fail(ScriptFormat("脚本调用了一个无法识别的符号:%s!", w));
}

// ---- statements -----------------------------------------------------------

void SCRIPTCONTEXT::DeclareVariable(std::string& name, CScriptValue& value) {
    std::size_t used = 0;
    std::string error;
    std::string_view rest = Rest();
    CScriptValue prefix = ScriptReadPrefix(rest, used, error);
    if (!error.empty()) SetErrorText(error);
    name = prefix.GetText();
    // The last character consumed tells whether an initial value follows. The value is then taken
    // as literal text: a variable's name on the right side is not looked up.
    bool hadEquals = used > 0 && used <= rest.size() && rest[used - 1] == '=';
    Advance(used);
    value.AssignString("");
    if (hadEquals) {
        CScriptValue v = ReadRestSuffix();
        value.AssignString(v.Text());
    }
}

std::uint32_t SCRIPTCONTEXT::DeclareLocal() {
    std::string name;
    CScriptValue value;
    DeclareVariable(name, value);
    SetLocal(name, value);
    return SCRIPT_CONTINUE;
}

std::uint32_t SCRIPTCONTEXT::DeclareGlobal() {
    std::string name;
    CScriptValue value;
    DeclareVariable(name, value);
    // The operands are already consumed at this point, so even without a global table the next
    // Step starts behind the declaration.
    if (!pGlobals) return SCRIPT_CONTINUE;
    // Unlike a local, which is simply overwritten, a global can be declared once only.
    if (pGlobals->count(name)) return Fail(ScriptFormat("脚本%s全局变量%s重复定义!", m_name.Text(), name));
    (*pGlobals)[name] = value;
    return SCRIPT_CONTINUE;
}

// Binds the listed names to the arguments in order: with arguments 1 and 2, "传入 a, b;" sets a to 1
// and b to 2. Only the first word between two commas counts as the name. allowEmpty is for 脚本开始,
// whose parameter list may be empty; a bare 传入 fails.
std::uint32_t SCRIPTCONTEXT::TakeArgs(bool allowEmpty) {
    std::string_view text = m_text.Text();
    std::size_t i = nPos;
    std::size_t n = 0;
    std::string name;
    bool nameDone = false;
    bool sawComma = false;
    for (;; ++i) {
        char c = i < text.size() ? text[i] : '\0';
        if (c == '\0' || c == ')' || c == ';') break;
        if (c == ',') {
            if (name.empty()) return Fail("传入：接受参数名不能为空!");
            if (!GetParamValue(n++, name)) return SCRIPT_FAILED;
            name.clear();
            nameDone = false;
            sawComma = true;
        } else if (IsListDelimiter(c) || ScriptIsBlank(c)) {
            if (!name.empty()) nameDone = true;
        } else if (!nameDone) {
            name += c;
        }
    }
    if (!name.empty()) {
        // The last name has no comma behind it and is bound here. A trailing comma, as in "a,", is
        // accepted because sawComma shows that a name was already bound.
        if (!GetParamValue(n, name)) return SCRIPT_FAILED;
    } else if (!sawComma && !allowEmpty) {
        return Fail("传入：接受参数名不能为空!");
    }
    std::size_t semi = text.find(';', std::min(i, text.size()));
    nPos = static_cast<std::uint32_t>(semi == std::string_view::npos ? text.size() : semi + 1);
    return SCRIPT_CONTINUE;
}

// Replaces the argument list with the listed items. A quoted item becomes the text between its
// quotes, and a bare word becomes the local of that name or, failing that, its own text; globals
// are not consulted. With local a = 5, the list a, "x;y" gives 5 and x;y, since separators inside
// quotes do not cut.
std::uint32_t SCRIPTCONTEXT::GiveResults() {
    m_args.clear();
    std::string_view text = m_text.Text();
    std::size_t end = ScriptFindOutsideQuotes(text, ';', nPos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view list = text.substr(nPos, end - nPos);
    nPos = static_cast<std::uint32_t>(std::min(text.size(), end + 1));
    std::size_t start = 0;
    while (true) {
        std::size_t comma = ScriptFindOutsideQuotes(list, ',', start);
        bool last = comma == std::string_view::npos;
        std::string_view piece = list.substr(start, last ? std::string_view::npos : comma - start);
        std::size_t a = 0;
        while (a < piece.size() && (IsListDelimiter(piece[a]) || ScriptIsBlank(piece[a]))) ++a;
        CScriptValue item;
        if (a < piece.size() && piece[a] == '"') {
            std::size_t close = piece.find('"', a + 1);
            std::size_t stop = close == std::string_view::npos ? piece.size() : close;
            item = ScriptTextValue(piece.substr(a + 1, stop - a - 1));
        } else {
            std::size_t b = a;
            while (b < piece.size() && !IsListDelimiter(piece[b]) && !ScriptIsBlank(piece[b])) ++b;
            std::string word(piece.substr(a, b - a));
            if (!word.empty()) {
                const CScriptValue* local = FindLocal(word);
                item = local ? *local : ScriptTextValue(word);
            }
        }
        if (last) {
            // An item left empty is dropped at the end of the list, but in the middle it is pushed
            // as a default value so that later arguments keep their numbers.
            if (item.GetType() != CScriptValue::TYPE_NONE) m_args.push_back(item);
            break;
        }
        m_args.push_back(item);
        start = comma + 1;
    }
    return SCRIPT_CONTINUE;
}

std::uint32_t SCRIPTCONTEXT::CallStatement() {
    CScriptValue name = ReadRestSuffix();
    // '@' makes the call indirect: with f holding Show, "@f" calls Show. Without such a variable,
    // GetVariable returns the name and f itself is called.
    if (!name.Text().empty() && name.Text()[0] == '@')
        name = ScriptTextValue(GetVariable(name.Text().substr(1)).Text());
    // Only the name is recorded; the arguments stay in m_args, and the status asks the interpreter
    // to make the call.
    m_called = name;
    nStatus = SCRIPT_CALLING;
    return SCRIPT_CALLING;
}

std::uint32_t SCRIPTCONTEXT::Jump() {
    CScriptValue label = ReadRestSuffix();
    const CScriptValue* target = FindLocal(label.Text());
    // Labels are locals written by Label when it executes, so a jump to a label that has not been
    // passed yet finds nothing and the script simply goes on.
    if (!target) return SCRIPT_CONTINUE;
    // The open blocks are forgotten, so a '}' reached after the jump without its opening being
    // executed again fails in BlockClose.
    nBlockDepth = 0;
    // A position outside the text (a label variable changed by the script)
    // ends the script instead of reading out of bounds.
    long long pos = std::strtoll(target->Text().c_str(), nullptr, 10);
    std::size_t size = m_text.Text().size();
    nPos = static_cast<std::uint32_t>(pos < 0 || static_cast<unsigned long long>(pos) > size ? size : pos);
    return SCRIPT_CONTINUE;
}

std::uint32_t SCRIPTCONTEXT::Label() {
    CScriptValue label = ReadRestSuffix();
    CScriptValue at;
    // The position just behind the label's name is stored, so a jump resumes after the label.
    // Labels share the map with variables: assigning to the same name changes where the jump goes.
    at.FromUInt(nPos);
    SetLocal(label.Text(), at);
    return SCRIPT_CONTINUE;
}

// Applies one operator to the first two arguments and leaves the result as the only argument,
// ready for the next 传入. Further arguments are discarded.
std::uint32_t SCRIPTCONTEXT::Compute() {
    if (m_args.size() < 2) return Fail(ScriptFormat("运算传入参数不能小于2,%s", ScriptQuote(Rest())));
    CScriptValue left = m_args[0];
    CScriptValue right = m_args[1];
    static const std::uint8_t byDefault[] = {0, CScriptValue::TYPE_INT, CScriptValue::TYPE_UINT,
                                             CScriptValue::TYPE_FLOAT, CScriptValue::TYPE_STRING};
    // A chosen type is forced on both operands; with type 0 each operand's type is sniffed
    // separately.
    if (nDefaultType >= 1 && nDefaultType <= 4) {
        left.SetType(byDefault[nDefaultType], left.GetFlag());
        right.SetType(byDefault[nDefaultType], right.GetFlag());
    } else {
        left.SniffType();
        right.SniffType();
    }
    m_args.clear();
    std::size_t used = 0;
    std::string error;
    CScriptValue opValue = ScriptReadSuffix(Rest(), used, error);
    Advance(used);
    if (opValue.GetType() == CScriptValue::TYPE_NONE) return Fail(error);
    const std::string& op = opValue.Text();
    CScriptValue r;
    // Both operands were computed by earlier statements, so && and || do not short-circuit. The
    // bit operators work on unsigned values: -1 & 255 gives 255.
    if (op == "+") r = CScriptValue::Add(left, right);
    else if (op == "-") r = CScriptValue::Sub(left, right);
    else if (op == "*") r = CScriptValue::Mul(left, right);
    else if (op == "/") r = CScriptValue::Div(left, right);
    else if (op == "%") r.FromInt(ScriptIntRemainder(left.GetInt(), right.GetInt()));
    else if (op == ">=") r.FromBool(CScriptValue::IsNotLess(left, right));
    else if (op == ">") r.FromBool(left.GetInt() > right.GetInt());
    else if (op == "<") r.FromBool(CScriptValue::IsLess(left, right));
    else if (op == "==") r.FromBool(CScriptValue::IsEqual(left, right));
    else if (op == "<=") r.FromBool(CScriptValue::IsLess(left, right) || CScriptValue::IsEqual(left, right));
    else if (op == "!=") r.FromBool(CScriptValue::IsNotEqual(left, right));
    else if (op == "&&") r.FromBool(left.GetBool() && right.GetBool());
    else if (op == "||") r.FromBool(left.GetBool() || right.GetBool());
    else if (op == "&")
        r.FromUInt(static_cast<std::uint32_t>(left.GetInt()) & static_cast<std::uint32_t>(right.GetInt()));
    else if (op == "|")
        r.FromUInt(static_cast<std::uint32_t>(left.GetInt()) | static_cast<std::uint32_t>(right.GetInt()));
    else return Fail(ScriptFormat("无法匹配的运算操作符%s!", ScriptQuote(op)));
    m_args.push_back(r);
    return SCRIPT_CONTINUE;
}

std::uint32_t SCRIPTCONTEXT::BeginScript() {
    std::size_t used = 0;
    std::string error;
    CScriptValue name = ScriptReadName(Rest(), used, error);
    if (name.GetType() == CScriptValue::TYPE_NONE) return Fail("脚本名为空!");
    m_name = name;
    Advance(used);
    std::string_view rest = Rest();
    std::size_t open = rest.find('(');
    std::size_t semi = rest.find(';');
    // A '(' counts only if it comes before the ';'. Otherwise a header without parentheses would
    // take its parameter list from a later statement.
    if (open != std::string_view::npos && (semi == std::string_view::npos || open < semi)) Advance(open + 1);
    return TakeArgs(true);
}

std::uint32_t SCRIPTCONTEXT::EndScript() {
    // Rewinds so that another Step would start the script over; the finish is told by the return
    // value alone. The argument list is untouched, so the results of the last 传出 are still there.
    nPos = 0;
    nStatus = 0;
    return SCRIPT_FINISHED;
}

std::uint32_t SCRIPTCONTEXT::CheckVersion() {
    CScriptValue v = ReadRestSuffix();
    if (v.IsGreaterThanNumber(1.0)) return Fail("脚本版本号过高,请换用更高级的脚本解释器!");
    dVersion = v.GetFloat();
    return SCRIPT_CONTINUE;
}

// Finds the chosen case by searching the text for its label, not through the locals, so the label
// need not have been executed. With the value 2 it looks for "标记 2" and continues behind that
// statement's ';'.
std::uint32_t SCRIPTCONTEXT::Match() {
    CScriptValue var = ReadRestSuffix();
    CScriptValue value = GetVariable(var.Text());
    if (value.GetType() == CScriptValue::TYPE_NONE) return Fail("匹配语句不能匹配空.");
    std::string_view text = m_text.Text();
    std::size_t end = text.find(kMatchEnd, nPos);
    if (end == std::string_view::npos) return Fail("匹配错误，没有正确的结束语.");
    end += kMatchEnd.size();
    // Only a label that starts no later than the end of 匹配完毕 counts, so
    // the search need not look further.
    std::string wanted = "标记 " + value.Text();
    std::size_t label = text.substr(0, std::min(text.size(), end + wanted.size())).find(wanted, nPos);
    if (label != std::string_view::npos && label <= end) {
        std::size_t semi = text.find(';', label);
        nPos = static_cast<std::uint32_t>(semi == std::string_view::npos ? text.size() : semi + 1);
    } else {
        // With no matching label, execution continues past 匹配完毕 and the one character after it.
        nPos = static_cast<std::uint32_t>(std::min(text.size(), end + 1));
    }
    return SCRIPT_CONTINUE;
}

bool SCRIPTCONTEXT::ReadTest() {
    CScriptValue name = ReadRestSuffix();
    return GetVariable(name.Text()).GetBool() != 0;
}

// On failure the position is unchanged, so callers can quote the text from the test onwards. For
// an untaken 如果 the count runs from 0 to 1 at its '{', to 2 and back to 1 for an inner loop, and
// reaches 0 at its own '}'.
bool SCRIPTCONTEXT::SkipBlock(int count, int stop) {
    std::string_view text = m_text.Text();
    bool quoted = false;
    for (std::size_t i = nPos; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (std::size_t marker = LoopMarkerAt(text, i)) {
            ++count;
            // Stops on the marker's last character, because the loop's ++i takes the final step.
            i += marker - 1;
        } else if (c == '{') {
            ++count;
        } else if (c == '}' && --count == stop) {
            std::size_t semi = ScriptFindOutsideQuotes(text, ';', i);
            nPos = static_cast<std::uint32_t>(semi == std::string_view::npos ? text.size() : semi + 1);
            return true;
        }
    }
    return false;
}

// A true test leaves the '{' for the next steps to open; a false one jumps behind the whole block.
std::uint32_t SCRIPTCONTEXT::If() {
    if (ReadTest()) return SCRIPT_CONTINUE;
    if (!SkipBlock(0, 0)) return Fail(ScriptFormat("条件句括号匹配错误!%s", ScriptQuote(Rest())));
    return SCRIPT_CONTINUE;
}

std::uint32_t SCRIPTCONTEXT::Else() {
    if (m_args.empty()) return Fail(ScriptFormat("Else语法错误，缺乏前置条件%s", ScriptQuote(Rest())));
    // A block that ran has left TRUE as the last argument (see BlockClose), which makes this
    // branch skip. Nothing may change the arguments between that '}' and 否则.
    CScriptValue test = PopArg();
    if (!test.GetBool()) return SCRIPT_CONTINUE;
    if (!SkipBlock(0, 0)) return Fail(ScriptFormat("条件句Else括号匹配错误!%s", ScriptQuote(Rest())));
    return SCRIPT_CONTINUE;
}

// A loop whose block cannot be recorded fails: its '}' would otherwise
// close the enclosing block instead.
std::uint32_t SCRIPTCONTEXT::WhileStart() {
    // The position recorded lies behind the marker and before the statements that compute the
    // condition, so each round evaluates it afresh. It is past the marker and therefore cannot be
    // 0, the value of a plain block.
    if (!PushBlock(nPos)) return SCRIPT_FAILED;
    return SCRIPT_CONTINUE;
}

std::uint32_t SCRIPTCONTEXT::While() {
    if (ReadTest()) return SCRIPT_CONTINUE;
    // The count starts at 1 because the loop's marker, which acts as its '{', has already been
    // passed.
    if (!SkipBlock(1, 0)) return Fail(ScriptFormat("While条件句括号匹配错误!%s", ScriptQuote(Rest())));
    // Leaving this way bypasses BlockClose, so the loop's own entry is removed here. The test
    // keeps the unsigned depth from wrapping below 0.
    if (nBlockDepth > 0) --nBlockDepth;
    return SCRIPT_CONTINUE;
}

// The statements between %ForStart% and %ForBeGin% are the step part. The first round jumps over
// them; later rounds return to the recorded position, run them, pass %ForBeGin% as a no-op and
// reach the test again.
std::uint32_t SCRIPTCONTEXT::ForStart() {
    if (!PushBlock(nPos)) return SCRIPT_FAILED;
    std::string_view text = m_text.Text();
    std::size_t at = text.find(kForBegin, nPos);
    nPos = static_cast<std::uint32_t>(at == std::string_view::npos ? text.size() : at + kForBegin.size());
    return SCRIPT_CONTINUE;
}

std::uint32_t SCRIPTCONTEXT::ForIf() {
    if (ReadTest()) return SCRIPT_CONTINUE;
    // Equivalent to the count used by While: starting from 0, inner blocks balance out and the
    // loop's own '}' brings the count to -1.
    if (!SkipBlock(0, -1)) return Fail(ScriptFormat("条件句括号匹配错误!%s", ScriptQuote(Rest())));
    if (nBlockDepth > 0) --nBlockDepth;
    return SCRIPT_CONTINUE;
}

std::uint32_t SCRIPTCONTEXT::BlockOpen() { return PushBlock(0) ? SCRIPT_CONTINUE : SCRIPT_FAILED; }

std::uint32_t SCRIPTCONTEXT::BlockClose() {
    if (nBlockDepth == 0) return Fail("右括号匹配错误!少了一个左括号,大哥!");
    std::uint32_t top = blocks[nBlockDepth - 1];
    // A loop's entry stays on the stack while it repeats; a failed test or 跳出 removes it.
    if (top != 0) {
        nPos = std::min<std::uint32_t>(top, static_cast<std::uint32_t>(m_text.Text().size()));
        return SCRIPT_CONTINUE;
    }
    m_args.clear();
    // Tells a following 否则 that this block was executed.
    m_args.push_back(ScriptTextValue("TRUE"));
    --nBlockDepth;
    return SCRIPT_CONTINUE;
}

// Walks forward from the position and pops one stack entry for each '}' that closes an open block,
// until a loop's entry comes off. Inside a 如果 within a loop, the first '}' removes the 0 and the
// second removes the loop, and execution continues right behind it. Outside any block the
// statement does nothing.
std::uint32_t SCRIPTCONTEXT::Break() {
    if (nBlockDepth == 0) return SCRIPT_CONTINUE;
    std::string_view text = m_text.Text();
    int count = 0;
    bool quoted = false;
    std::size_t i = nPos;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (std::size_t marker = LoopMarkerAt(text, i)) {
            ++count;  // a loop after 跳出 is skipped whole
            i += marker - 1;
        } else if (c == '{') {
            ++count;
        } else if (c == '}' && count > 0) {
            --count;  // closes a block opened after 跳出, not one on the stack
        } else if (c == '}') {
            // The stack held only plain blocks, so there was no loop to leave; the error then
            // quotes the text from this '}'.
            if (nBlockDepth == 0) break;
            std::uint32_t top = blocks[--nBlockDepth];
            if (top != 0) {
                nPos = static_cast<std::uint32_t>(i + 1);
                return SCRIPT_CONTINUE;
            }
        }
    }
    return Fail(ScriptFormat("跳出失败!%s", ScriptQuote(i < text.size() ? text.substr(i) : std::string_view())));
}
