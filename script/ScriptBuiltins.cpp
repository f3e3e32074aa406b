// The built-in functions of the script language, in four groups: the basic
// group (always on) and the create, entity and resource groups switched on
// by the option flags. Each group answers 15000 for a name it does not know.
#include <string>

#include "script/ScriptEngine.h"
#include "script/ScriptHost.h"

namespace {

// Passed as both starting coordinates of new canvases and pictures, which keeps them out of view
// until the script moves them.
constexpr int kOffScreen = -100000;
// The fill of a canvas created without one. It is the value RGB gives for 255, 0, 255.
constexpr std::uint32_t kNoColour = 0xff00ff;

bool Is(const std::string& name, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (name == w) return true;
    return false;
}

int ArgInt(const SCRIPTCONTEXT* ctx, std::size_t n) { return ctx->GetArg(n).GetInt(); }
// Ids and colours travel as signed script integers; the cast wraps a negative one, so -1 becomes
// 0xffffffff.
std::uint32_t ArgId(const SCRIPTCONTEXT* ctx, std::size_t n) {
    return static_cast<std::uint32_t>(ctx->GetArg(n).GetInt());
}
double ArgReal(const SCRIPTCONTEXT* ctx, std::size_t n) { return ctx->GetArg(n).GetFloat(); }
std::string ArgText(const SCRIPTCONTEXT* ctx, std::size_t n) { return ctx->GetArg(n).GetText(); }

CScriptValue UInt(std::uint32_t v) {
    CScriptValue r;
    r.FromUInt(v);
    return r;
}
CScriptValue Int(int v) {
    CScriptValue r;
    r.FromInt(v);
    return r;
}

}  // namespace

// Asks the groups in a fixed order, and the first answer other than SCRIPT_UNHANDLED ends the
// search, errors and SCRIPT_WAITING included. A basic name therefore wins over the same name in a
// later group. Bits 1, 2 and 4 of m_nOptions open the create, entity and resource groups: with 5,
// a script can create and preload, but 操作实体 stays unhandled.
std::uint32_t CScriptEngine::CallBuiltin(SCRIPTCONTEXT* ctx) {
    std::uint32_t r = BasicBuiltins(ctx);
    if (r != SCRIPT_UNHANDLED) return r;
    if (m_nOptions & 1) {
        r = CreateBuiltins(ctx);
        if (r != SCRIPT_UNHANDLED) return r;
    }
    if (m_nOptions & 2) {
        r = EntityBuiltins(ctx);
        if (r != SCRIPT_UNHANDLED) return r;
    }
    if (m_nOptions & 4) {
        r = ResourceBuiltins(ctx);
        if (r != SCRIPT_UNHANDLED) return r;
    }
    return SCRIPT_UNHANDLED;
}

std::uint32_t CScriptEngine::BasicBuiltins(SCRIPTCONTEXT* ctx) {
    const std::string name = ctx->GetCalledName();
    std::size_t argc = ctx->GetArgCount();
    if (Is(name, {"等待", "WAIT"})) {
        if (argc < 1) return ReportCallError(ctx, 1);
        if (!m_pHost) return ReportCallError(ctx, 10);
        m_pHost->StartDelay(ArgInt(ctx, 0), ctx->nId);
        return SCRIPT_WAITING;
    }
    if (Is(name, {"颜色", "红黄绿", "RGB"})) {
        if (argc < 3) return ReportCallError(ctx, 1);
        // Red is the low byte and blue the high one: 255, 128, 0 gives 255 + 128 * 256 = 33023.
        // The masks keep a component from spilling into its neighbour, so 300 counts as 44.
        std::uint32_t c = (static_cast<std::uint32_t>(ArgInt(ctx, 0)) & 255) +
                          (static_cast<std::uint32_t>(ArgInt(ctx, 1)) & 255) * 256 +
                          (static_cast<std::uint32_t>(ArgInt(ctx, 2)) & 255) * 65536;
        ctx->ClearArgs();
        ctx->AddResult(UInt(c));
        return SCRIPT_CONTINUE;
    }
    if (Is(name, {"触发脚本", "RUNSCRIPT"})) {
        if (argc < 1) return ReportCallError(ctx, 1);
        std::string args;
        // Joins the arguments after the script's name: "s", 1, 2 passes "1,2". The comma hangs on
        // the index and not on args being empty, so an empty first argument keeps its place.
        for (std::size_t i = 1; i < argc; ++i) {
            if (i > 1) args += ',';
            args += ArgText(ctx, i);
        }
        RunScript(ArgText(ctx, 0), args);
        return SCRIPT_CONTINUE;
    }
    if (name == "获取当前屏幕大小") {
        if (!m_pHost) return ReportCallError(ctx, 10);
        ctx->ClearArgs();
        ctx->AddResult(Int(m_pHost->GetDisplayWidth()));
        ctx->AddResult(Int(m_pHost->GetDisplayHeight()));
        return SCRIPT_CONTINUE;
    }
    if (name == "时间戳") {
        if (argc < 1) return ReportCallError(ctx, 1);
        // Without a host this and 播放音效 do nothing and still count as done, unlike 等待.
        if (m_pHost) m_pHost->LogTimestamp(ArgText(ctx, 0));
        return SCRIPT_CONTINUE;
    }
    if (name == "播放音效") {
        if (argc < 1) return ReportCallError(ctx, 1);
        if (m_pHost) m_pHost->PlaySoundRelative(ArgText(ctx, 0));
        return SCRIPT_CONTINUE;
    }
    return SCRIPT_UNHANDLED;
}

// Replaces the call's arguments with the id of the new entity. The id starts at 0 and stays 0
// without a host, so one test at the end covers both a missing host and a host that answers 0.
std::uint32_t CScriptEngine::CreateBuiltins(SCRIPTCONTEXT* ctx) {
    const std::string name = ctx->GetCalledName();
    std::size_t argc = ctx->GetArgCount();
    std::uint32_t id = 0;
    if (name == "创建平面") {
        if (argc < 2) return ReportCallError(ctx, 1);
        std::uint32_t fill = argc > 2 ? ArgId(ctx, 2) : kNoColour;
        int plane = argc > 3 ? ArgInt(ctx, 3) : 4;
        if (m_pHost) id = m_pHost->CreateCanvas(plane, kOffScreen, kOffScreen, ArgInt(ctx, 0), ArgInt(ctx, 1), fill);
    } else if (name == "创建图片") {
        if (argc < 1) return ReportCallError(ctx, 1);
        int frame = argc > 1 ? ArgInt(ctx, 1) : 0;
        int plane = argc > 2 ? ArgInt(ctx, 2) : 4;
        if (m_pHost) id = m_pHost->CreatePicture(plane, kOffScreen, kOffScreen, ArgText(ctx, 0), frame);
    } else {
        return SCRIPT_UNHANDLED;
    }
    if (id == 0) return ReportCallError(ctx, 10);
    ctx->ClearArgs();
    ctx->AddResult(UInt(id));
    return SCRIPT_CONTINUE;
}

// Null for a missing host as well as for an id the host answers with null, so a non-null result
// also proves that m_pHost is set; OperateEntity and BindEntity rely on that.
IScriptEntity* CScriptEngine::Entity(SCRIPTCONTEXT* ctx, std::size_t n) {
    return m_pHost ? m_pHost->GetEntity(ArgId(ctx, n)) : nullptr;
}

std::uint32_t CScriptEngine::EntityBuiltins(SCRIPTCONTEXT* ctx) {
    const std::string name = ctx->GetCalledName();
    if (name == "操作实体") return OperateEntity(ctx);
    if (name == "读取实体") return ReadEntity(ctx);
    if (name == "绑定实体") return BindEntity(ctx);
    if (name == "解除绑定") return UnbindEntity(ctx);
    if (name == "贴图") return PastePicture(ctx);
    if (name == "操作图片") return OperatePicture(ctx);
    if (name == "操作平面") return OperateCanvas(ctx);
    return SCRIPT_UNHANDLED;
}

// Runs a list of commands on one entity, the word first and its parameters after it. With id, 坐标,
// 10, 20, 显示 there are 5 arguments: i goes from 1 to 4, then to 5, and the loop ends. Commands
// take effect as they are read, so an unknown word or a short parameter list leaves the earlier
// ones done, and the closing Redraw is skipped.
std::uint32_t CScriptEngine::OperateEntity(SCRIPTCONTEXT* ctx) {
    std::size_t argc = ctx->GetArgCount();
    if (argc < 2) return ReportCallError(ctx, 1);
    IScriptEntity* e = Entity(ctx, 0);
    if (!e) return ReportCallError(ctx, 10);
    struct Op {
        const char* word;
        std::size_t params;
    };
    // The parameter counts drive the walk through the arguments, so they must match what the
    // branches below read. A word listed here without a branch would be skipped together with its
    // parameters.
    static const Op ops[] = {{"坐标", 2}, {"位移", 2},     {"显示", 0}, {"隐藏", 0}, {"半透明", 1},
                             {"图层", 1}, {"图层升降", 1}, {"角度", 1}, {"旋转", 1}, {"绕点旋转", 3},
                             {"宽高", 2}, {"放缩", 2},     {"删除", 0}};
    std::size_t i = 1;
    while (i < argc) {
        std::string word = ArgText(ctx, i);
        const Op* op = nullptr;
        for (const Op& o : ops)
            if (word == o.word) op = &o;
        if (!op) return ReportCallError(ctx, 20);
        std::size_t p = i + 1;
        if (p + op->params > argc) return ReportCallError(ctx, 1);
        if (word == "坐标") e->MoveTo(ArgInt(ctx, p), ArgInt(ctx, p + 1));
        else if (word == "位移") e->MoveBy(ArgInt(ctx, p), ArgInt(ctx, p + 1));
        else if (word == "显示") e->Show();
        else if (word == "隐藏") e->Hide();
        else if (word == "半透明") e->SetAlpha(ArgReal(ctx, p));
        else if (word == "图层") e->SetLayer(ArgInt(ctx, p));
        else if (word == "图层升降") e->LayerBy(ArgInt(ctx, p));
        else if (word == "角度") e->RotateTo(ArgReal(ctx, p));
        else if (word == "旋转") e->RotateBy(ArgReal(ctx, p));
        else if (word == "绕点旋转") e->RotateAround(ArgInt(ctx, p), ArgInt(ctx, p + 1), ArgReal(ctx, p + 2));
        else if (word == "宽高") e->SetSize(ArgInt(ctx, p), ArgInt(ctx, p + 1));
        else if (word == "放缩") e->ResizeBy(ArgInt(ctx, p), ArgInt(ctx, p + 1));
        else if (word == "删除") {
            // Leaves at once because e may be gone after this: later words are ignored and Redraw
            // must not run.
            m_pHost->DestroyEntity(ArgId(ctx, 0));
            return SCRIPT_CONTINUE;
        }
        i = p + op->params;
    }
    e->Redraw();
    return SCRIPT_CONTINUE;
}

// Collects the requested values into one comma-separated text and sets it as the new arguments.
// With id, 坐标, 宽度, an entity at 10, 20 that is 100 wide gives "10,20,100", since 坐标 adds two
// values.
std::uint32_t CScriptEngine::ReadEntity(SCRIPTCONTEXT* ctx) {
    std::size_t argc = ctx->GetArgCount();
    if (argc < 2) return ReportCallError(ctx, 1);
    IScriptEntity* e = Entity(ctx, 0);
    if (!e) return ReportCallError(ctx, 10);
    std::string out;
    auto add = [&](const CScriptValue& v) {
        if (!out.empty()) out += ',';
        out += v.Text();
    };
    auto real = [](double d) {
        CScriptValue v;
        v.FromFloat(d);
        return v;
    };
    for (std::size_t i = 1; i < argc; ++i) {
        std::string w = ArgText(ctx, i);
        if (w == "坐标") {
            add(Int(e->GetX()));
            add(Int(e->GetY()));
        } else if (w == "左边") add(Int(e->GetLeft()));
        else if (w == "右边") add(Int(e->GetRight()));
        else if (w == "上边") add(Int(e->GetTop()));
        else if (w == "下边") add(Int(e->GetBottom()));
        else if (w == "宽度") add(Int(e->GetWidth()));
        else if (w == "高度") add(Int(e->GetHeight()));
        else if (w == "显示") {
            CScriptValue b;
            b.FromBool(e->IsShown());
            add(b);
        } else if (w == "半透明") add(real(e->GetAlpha()));
        else if (w == "图层") add(Int(e->GetLayer()));
        else if (w == "角度") add(real(e->GetAngle()));
        else if (w == "老爸") add(UInt(e->GetParentId()));
        else if (w == "类型") add(UInt(e->GetKind()));
        else if (w == "儿子") {
            if (i + 1 >= argc) return ReportCallError(ctx, 1);
            // The child's index is the next argument, and ++i steps over it so that the loop does
            // not take it for a word.
            std::uint32_t child = e->GetChildId(ArgInt(ctx, ++i));
            if (child == 0) return ReportCallError(ctx, 10);
            add(UInt(child));
        } else {
            return ReportCallError(ctx, 20);
        }
    }
    ctx->ClearArgs();
    ctx->SetArgs(out);
    return SCRIPT_CONTINUE;
}

std::uint32_t CScriptEngine::BindEntity(SCRIPTCONTEXT* ctx) {
    std::size_t argc = ctx->GetArgCount();
    if (argc < 2) return ReportCallError(ctx, 1);
    if (!Entity(ctx, 0) || !Entity(ctx, 1)) return ReportCallError(ctx, 10);
    // Used when no words are given, and the same bits as 标准: 0x18002 | 0x8 | 0x4 | 0x20, that is
    // 位置, 半透明, 显示 and 刷新.
    std::uint32_t flags = 0x1802e;
    if (argc > 2) {
        // The first word discards the default, so the words name the full set instead of adding to
        // it: 放缩 and 删除 give 0x41.
        flags = 0;
        struct Flag {
            const char* word;
            std::uint32_t bits;
        };
        // 全部 lacks the 0x1000 of 记忆显示, which has to be named beside it, and holds 0x4000, which no
        // other word sets.
        static const Flag table[] = {{"位置", 0x18002}, {"半透明", 0x8},   {"显示", 0x4},
                                     {"放缩", 0x40},    {"刷新", 0x20},    {"删除", 0x1},
                                     {"全部", 0x1c06f}, {"标准", 0x1802e}, {"记忆显示", 0x1000}};
        for (std::size_t i = 2; i < argc; ++i) {
            std::string w = ArgText(ctx, i);
            const Flag* f = nullptr;
            for (const Flag& t : table)
                if (w == t.word) f = &t;
            if (!f) return ReportCallError(ctx, 20);
            flags |= f->bits;
        }
    }
    m_pHost->LinkEntity(ArgId(ctx, 0), ArgId(ctx, 1), flags);
    return SCRIPT_CONTINUE;
}

std::uint32_t CScriptEngine::UnbindEntity(SCRIPTCONTEXT* ctx) {
    std::size_t argc = ctx->GetArgCount();
    if (argc < 2) return ReportCallError(ctx, 1);
    // Ids go to the host without the lookup that BindEntity makes; an id of 0 in the first place
    // is refused, while the child ids are passed as they are.
    if (ArgId(ctx, 0) == 0 || !m_pHost) return ReportCallError(ctx, 10);
    for (std::size_t i = 1; i < argc; ++i) m_pHost->RemoveChildEntity(ArgId(ctx, 0), ArgId(ctx, i));
    return SCRIPT_CONTINUE;
}

std::uint32_t CScriptEngine::PastePicture(SCRIPTCONTEXT* ctx) {
    std::size_t argc = ctx->GetArgCount();
    if (argc < 2) return ReportCallError(ctx, 1);
    IScriptEntity* e = Entity(ctx, 0);
    if (!e || e->GetKind() != 4096) return ReportCallError(ctx, 10);
    // Missing arguments count as 0. The order changes on the way to the entity: id, "a", 2, 10, 20
    // becomes DrawPicture(10, 20, "a", 2, 0, 0).
    auto opt = [&](std::size_t n) { return argc > n ? ArgInt(ctx, n) : 0; };
    if (!e->DrawPicture(opt(3), opt(4), ArgText(ctx, 1), opt(2), opt(5), opt(6))) return ReportCallError(ctx, 10);
    return SCRIPT_CONTINUE;
}

std::uint32_t CScriptEngine::OperatePicture(SCRIPTCONTEXT* ctx) {
    std::size_t argc = ctx->GetArgCount();
    if (argc < 2) return ReportCallError(ctx, 1);
    IScriptEntity* e = Entity(ctx, 0);
    if (!e || e->GetKind() != 1) return ReportCallError(ctx, 10);
    std::string w = ArgText(ctx, 1);
    // One step for 切帧 and frame 1 for 跳帧 when no number is given; 载入, 背景色 and 播放 do not use it.
    int n = argc > 2 ? ArgInt(ctx, 2) : 1;
    if (w == "切帧") {
        e->SetFrame(e->GetFrame() + n);
    } else if (w == "跳帧") {
        e->SetFrame(n);
    } else if (w == "载入") {
        if (argc < 3) return ReportCallError(ctx, 1);
        if (!e->SetupPicture(ArgText(ctx, 2), argc > 3 ? ArgInt(ctx, 3) : 0)) return ReportCallError(ctx, 10);
        e->Redraw();
    } else if (w == "背景色") {
        if (argc < 3) return ReportCallError(ctx, 1);
        e->SetBackColor(ArgId(ctx, 2));
        e->Redraw();
    } else if (w == "播放") {
        int mode = 0, count = -1;
        if (argc >= 4) {
            std::string m = ArgText(ctx, 2);
            if (m == "时间") mode = 2, count = ArgInt(ctx, 3);
            else if (m == "帧数") mode = 1, count = ArgInt(ctx, 3);
            else if (m == "轮数") mode = 0, count = ArgInt(ctx, 3);
        }
        e->ApplyFrames(mode, count);
    } else {
        // An unknown word answers SCRIPT_UNHANDLED, not error 20 as in 操作实体, so CallBuiltin goes
        // on to the next group and the call ends unhandled.
        return SCRIPT_UNHANDLED;
    }
    return SCRIPT_CONTINUE;
}

std::uint32_t CScriptEngine::OperateCanvas(SCRIPTCONTEXT* ctx) {
    std::size_t argc = ctx->GetArgCount();
    if (argc < 1) return ReportCallError(ctx, 1);
    IScriptEntity* e = Entity(ctx, 0);
    if (!e || e->GetKind() != 4096) return ReportCallError(ctx, 10);
    struct Op {
        const char* word;
        std::size_t params;
    };
    // 贴图 has no test of its own below: the last branch takes whatever word is left, so a word
    // added here needs a branch before it. Its parameters come in DrawPicture's order, not in the
    // order the function 贴图 uses.
    static const Op ops[] = {{"宽高", 2}, {"底色", 1}, {"背景色", 1}, {"边界色", 1}, {"文字", 3}, {"贴图", 4}};
    std::size_t i = 1;
    while (i < argc) {
        std::string w = ArgText(ctx, i);
        const Op* op = nullptr;
        for (const Op& o : ops)
            if (w == o.word) op = &o;
        if (!op) return ReportCallError(ctx, 20);
        std::size_t p = i + 1;
        if (p + op->params > argc) return ReportCallError(ctx, 1);
        if (w == "宽高") e->ResizeTo(ArgInt(ctx, p), ArgInt(ctx, p + 1));
        else if (w == "底色") e->SetFillColor(ArgId(ctx, p));
        else if (w == "背景色") e->SetBaseColor(ArgId(ctx, p));
        else if (w == "边界色") e->DrawBorder(ArgId(ctx, p));
        else if (w == "文字") e->DrawText(ArgInt(ctx, p), ArgInt(ctx, p + 1), ArgText(ctx, p + 2));
        else if (!e->DrawPicture(ArgInt(ctx, p), ArgInt(ctx, p + 1), ArgText(ctx, p + 2), ArgInt(ctx, p + 3), 0, 0))
            return ReportCallError(ctx, 10);
        i = p + op->params;
    }
    return SCRIPT_CONTINUE;
}

std::uint32_t CScriptEngine::ResourceBuiltins(SCRIPTCONTEXT* ctx) {
    const std::string name = ctx->GetCalledName();
    std::size_t argc = ctx->GetArgCount();
    if (name == "设置资源目录") {
        if (argc < 1) return ReportCallError(ctx, 1);
        if (m_pHost) m_pHost->SetResourceRoot(ArgText(ctx, 0));
        return SCRIPT_CONTINUE;
    }
    if (name == "动态加载") {
        // No arguments is fine here: the loop does not run and the call succeeds. The same goes
        // for a missing host, which preloads nothing.
        for (std::size_t i = 0; i < argc; ++i)
            if (m_pHost) m_pHost->PreloadPicture(ArgText(ctx, i));
        return SCRIPT_CONTINUE;
    }
    return SCRIPT_UNHANDLED;
}
