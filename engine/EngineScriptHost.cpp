/*
 * Joins the script interpreter to the running game in both directions. Script text arrives through
 * LoadScriptEntry and is compiled; RunScript and the two wake-up messages then enter the
 * interpreter, and its built-ins call back here to create, change and destroy entities or to queue
 * work on the engine's message queue. Entities are handed out as views that hold only an id,
 * cached in m_views. m_nEntries counts the entries in progress, nested ones included, and every
 * step that frees views depends on it. Create has to attach the host to the resource manager
 * before script resources can load, and ReleaseData undoes that.
 */
#include "engine/EngineScriptHost.h"

#include <cstdio>

#include "engine/ApplyActions.h"
#include "engine/CanvasEntity.h"
#include "engine/EngineControl.h"
#include "engine/EngineGame.h"
#include "engine/FrameAnimEntity.h"
#include "engine/ResPicture.h"
#include "engine/ResourceManager.h"
#include "engine/StringHash.h"

// One entity as the built-ins see it, looked up by id on every call: an
// entity that has gone reads as zeros and ignores every change.
class CEngineScriptHost::EntityView : public IScriptEntity {
public:
    EntityView(CEngineScriptHost& host, std::uint32_t id) : m_host(host), m_nId(id) {}

    // The result is good for the current call only. Keeping it across calls would defeat the view,
    // since the entity may be destroyed in between.
    CEngineEntity* Get() const { return m_host.m_system.GetEntity(m_nId); }

    void MoveTo(int x, int y) override {
        Do([&](CEngineEntity& e) { e.MoveTo(x, y); });
    }
    void MoveBy(int dx, int dy) override {
        Do([&](CEngineEntity& e) { e.MoveBy(dx, dy); });
    }
    void Show() override {
        Do([](CEngineEntity& e) { e.Show(); });
    }
    void Hide() override {
        Do([](CEngineEntity& e) { e.Hide(); });
    }
    void SetAlpha(double alpha) override {
        Do([&](CEngineEntity& e) { e.SetAlpha(alpha); });
    }
    void SetLayer(int layer) override {
        Do([&](CEngineEntity& e) { e.SetLayer(layer); });
    }
    void LayerBy(int change) override {
        Do([&](CEngineEntity& e) { e.LayerBy(change); });
    }
    void RotateTo(double angle) override {
        Do([&](CEngineEntity& e) { e.RotateTo(angle); });
    }
    void RotateBy(double change) override {
        Do([&](CEngineEntity& e) { e.RotateBy(change); });
    }
    void RotateAround(int x, int y, double angle) override {
        Do([&](CEngineEntity& e) { e.RotateAround(x, y, angle); });
    }
    void SetSize(int width, int height) override {
        Do([&](CEngineEntity& e) { e.SetSize(width, height); });
    }
    void ResizeBy(int dw, int dh) override {
        Do([&](CEngineEntity& e) { e.ResizeBy(dw, dh); });
    }
    void Redraw() override {
        Do([](CEngineEntity& e) { e.Redraw(); });
    }

    int GetX() const override { return Read(&CEngineEntity::GetX); }
    int GetY() const override { return Read(&CEngineEntity::GetY); }
    int GetLeft() const override { return Read(&CEngineEntity::GetLeft); }
    int GetRight() const override { return Read(&CEngineEntity::GetRight); }
    int GetTop() const override { return Read(&CEngineEntity::GetTop); }
    int GetBottom() const override { return Read(&CEngineEntity::GetBottom); }
    int GetWidth() const override { return Read(&CEngineEntity::GetWidth); }
    int GetHeight() const override { return Read(&CEngineEntity::GetHeight); }
    bool IsShown() const override { return Read(&CEngineEntity::IsShown) != 0; }
    // Has its own lookup because Read accepts only getters that return int; GetAngle and GetKind
    // do the same for their types.
    double GetAlpha() const override {
        CEngineEntity* e = Get();
        return e ? e->GetAlpha() : 0.0;
    }
    int GetLayer() const override { return Read(&CEngineEntity::GetLayer); }
    double GetAngle() const override {
        CEngineEntity* e = Get();
        return e ? e->GetAngle() : 0.0;
    }
    // Two ways lead to 0: the entity is gone, or it has no parent.
    std::uint32_t GetParentId() const override {
        CEngineEntity* e = Get();
        return e && e->GetParent() ? e->GetParent()->GetId() : 0;
    }
    std::uint32_t GetKind() const override {
        CEngineEntity* e = Get();
        return e ? e->GetKind() : 0;
    }
    // A negative n is stopped before the cast: -1 would turn into 4294967295 as an unsigned index.
    std::uint32_t GetChildId(int n) const override {
        CEngineEntity* e = Get();
        CEngineEntity* child = e && n >= 0 ? e->GetChild(std::uint32_t(n)) : nullptr;
        return child ? child->GetId() : 0;
    }

    // False when the entity is gone, is no canvas, or the picture name yields no key; in these
    // cases nothing is drawn. The cast of a null entity is null too, so one test covers both the
    // missing and the wrong kind.
    bool DrawPicture(int x, int y, const std::string& picture, int frame, int width, int height) override {
        auto* canvas = dynamic_cast<CCanvasEntity*>(Get());
        const PICTUREFRAME f = m_host.m_game.GetPictureFrameByName(picture, frame);
        if (!canvas || !f.nPictureKey) return false;
        canvas->DrawPicture(x, y, f, width, height, 0.0, 1.0, kNoColor);
        return true;
    }
    void ResizeTo(int width, int height) override {
        Canvas([&](CCanvasEntity& c) { c.ResizeTo(width, height); });
    }
    void SetFillColor(std::uint32_t colour) override {
        Canvas([&](CCanvasEntity& c) { c.SetFillColor(colour); });
    }
    void SetBaseColor(std::uint32_t colour) override {
        Canvas([&](CCanvasEntity& c) { c.SetBaseColor(colour); });
    }
    void DrawBorder(std::uint32_t colour) override {
        Canvas([&](CCanvasEntity& c) { c.DrawBorder(colour); });
    }
    void DrawText(int x, int y, const std::string& text) override {
        Canvas([&](CCanvasEntity& c) { c.DrawText(x, y, text); });
    }

    int GetFrame() const override {
        auto* p = dynamic_cast<CFrameAnimEntity*>(Get());
        return p ? int(p->GetFrame()) : 0;
    }
    // An entity of another kind ignores the call, just like one that is gone.
    void SetFrame(int frame) override {
        if (auto* p = dynamic_cast<CFrameAnimEntity*>(Get())) p->SetFrame(std::uint32_t(frame));
    }
    bool SetupPicture(const std::string& picture, int frame) override {
        auto* p = dynamic_cast<CFrameAnimEntity*>(Get());
        PICTUREFRAME f = m_host.m_game.GetPictureFrameByName(picture, frame);
        if (!p || !f.nPictureKey) return false;
        // Replaces whatever back colour came with the looked-up frame. A script that wants one
        // calls SetBackColor after this.
        f.nBackColor = kNoColor;
        p->SetupEx(f);
        return true;
    }
    void SetBackColor(std::uint32_t colour) override {
        if (auto* p = dynamic_cast<CFrameAnimEntity*>(Get())) p->SetBackColor(colour);
    }
    // Works on an entity of any kind, so there is no cast here, unlike the frame calls above.
    void ApplyFrames(int mode, int count) override {
        if (CEngineEntity* e = Get()) m_host.m_game.ApplyFrames(e, mode, count, 0, 0, 0, {}, 0);
    }

private:
    // Base of the plain setters: one lookup per call, and f runs only if the entity still exists.
    template <class F>
    void Do(F&& f) {
        if (CEngineEntity* e = Get()) f(*e);
    }
    // Same as Do, but f also needs the entity to be a canvas; for any other kind the call does
    // nothing.
    template <class F>
    void Canvas(F&& f) {
        if (auto* c = dynamic_cast<CCanvasEntity*>(Get())) f(*c);
    }
    // Takes a pointer to an int getter so that the fallback to 0 is written once. IsShown goes
    // through it as well and compares the result with 0.
    int Read(int (CEngineEntity::*get)() const) const {
        CEngineEntity* e = Get();
        return e ? (e->*get)() : 0;
    }

    CEngineScriptHost& m_host;
    std::uint32_t m_nId;
};

CEngineScriptHost::CEngineScriptHost(CEngineGame& game)
    : m_game(game), m_system(game.GetSystemObject()), m_script(this) {
    // The groups are switched on in the constructor, so they are available before Create lets the
    // resource manager load the first script.
    m_script.EnableCreateBuiltins();
    m_script.EnableEntityBuiltins();
    m_script.EnableResourceBuiltins();
}

// Covers a host destroyed without an earlier ReleaseData, as when the system clears its extension
// list. If it has already run, m_bAttached is false and nothing happens twice.
CEngineScriptHost::~CEngineScriptHost() { CEngineScriptHost::ReleaseData(); }

CEngineScriptHost* CEngineScriptHost::Create(CEngineGame& game) {
    CEngineScriptHost* host = AddControlObject(game.GetSystemObject(), std::make_unique<CEngineScriptHost>(game));
    if (!host) return nullptr;
    ResourceManager& resources = game.GetResourceManager();
    // The resource manager now holds a pointer into this host, and the loader below captures the
    // host itself. Both must be withdrawn before the host dies, which is the work of ReleaseData.
    resources.SetScriptEngine(&host->m_script);
    resources.SetKindLoader(RES_SCRIPT,
                            [host](ResourceManager& r, RESENTRY& entry) { return host->LoadScriptEntry(r, entry); });
    // Set last: a host that never got this far has nothing to take back, and its ReleaseData
    // returns at once.
    host->m_bAttached = true;
    return host;
}

void CEngineScriptHost::ReleaseData() {
    if (!m_bAttached) return;
    m_bAttached = false;
    ResourceManager& resources = m_game.GetResourceManager();
    // Only this host's own interpreter is withdrawn; if another has been set in the meantime, it
    // stays.
    if (resources.GetScriptEngine() == &m_script) resources.SetScriptEngine(nullptr);
    resources.SetKindLoader(RES_SCRIPT, nullptr);
}

int CEngineScriptHost::LoadScriptEntry(ResourceManager& resources, RESENTRY& entry) {
    std::uint32_t size = entry.nSize;
    // The same size variable goes to the read and is used afterwards for the text and the entry,
    // so all three agree on the length.
    std::unique_ptr<std::uint8_t[]> bytes = resources.ReadData(entry.path, entry.nFlags, entry.nOffset, size);
    if (!bytes) return 0;
    CScriptValue text;
    text.AssignString(std::string_view(reinterpret_cast<const char*>(bytes.get()), size));
    // A count and not a flag, because entries nest. If RunScript has made it 1 and a load inside
    // it makes it 2, the end of the load brings it back to 1 and the outer script's views stay
    // protected.
    ++m_nEntries;
    const int loaded = m_script.LoadScripts(text);
    --m_nEntries;
    // Only a negative result is a failure; 0 passes. On failure the entry is left untouched and
    // the bytes are freed on return.
    if (loaded < 0) return 0;
    // The entry keeps its text, so it counts as loaded and is not compiled
    // a second time.
    entry.nSize = size;
    entry.data = std::move(bytes);
    return 1;
}

void CEngineScriptHost::DropStaleViews() {
    if (m_nEntries) return;
    // A view is stale when its id no longer finds an entity. Erase returns the following iterator,
    // so the walk goes on past a removed element.
    for (auto it = m_views.begin(); it != m_views.end();) it = it->second->Get() ? std::next(it) : m_views.erase(it);
}

// Returning 1 for foreign codes lets the system release their data. For the two script codes the
// interpreter's own result decides that.
int CEngineScriptHost::OnMessage(ENGINEMSG* msg) {
    if (msg->nCode != kScriptWakeUp && msg->nCode != kScriptDetachedCall) return 1;
    // Comes before the count is raised; after it, the call would always return without dropping
    // anything.
    DropStaleViews();
    ++m_nEntries;
    const int result = m_script.OnMessage(msg->nCode, std::uintptr_t(msg->data.AsInt()));
    --m_nEntries;
    return result;
}

// The outside entry for running a script by name, with the same bracket as OnMessage: drop old
// views, count up, run, count down.
std::uint32_t CEngineScriptHost::RunScript(std::string_view name, std::string_view args) {
    DropStaleViews();
    ++m_nEntries;
    const std::uint32_t result = m_script.RunScript(name, args);
    --m_nEntries;
    return result;
}

void CEngineScriptHost::QueueErrorText(const std::string& text) {
    // Target 0 means the message is queued even with mode 0, so the text reaches the untargeted
    // handler at the next pump and not in the middle of the script.
    m_system.SendMessage(0, kShowTextCommand, EngineData::Make<std::string>(text), 0);
}

void CEngineScriptHost::QueueDetachedCall(std::uint32_t contextId) {
    // Mode 1 forces the queue although a target is given. With mode 0 the system would call
    // OnMessage at once, from inside the script that is still running.
    m_system.SendMessage(m_nControlId, kScriptDetachedCall, EngineData::Int(std::intptr_t(contextId)), 1);
}

void CEngineScriptHost::StartDelay(int milliseconds, std::uint32_t contextId) {
    // The delay ends as a message to this host's control carrying the context id, which OnMessage
    // passes back to the interpreter.
    m_game.ApplyDelay(milliseconds, kScriptWakeUp, EngineData::Int(std::intptr_t(contextId)), m_nControlId, 0);
}

int CEngineScriptHost::GetDisplayWidth() const { return m_game.GetDisplayWidth(); }
int CEngineScriptHost::GetDisplayHeight() const { return m_game.GetDisplayHeight(); }

void CEngineScriptHost::LogTimestamp(const std::string& text) {
    // Large enough for every 32-bit int: at most 11 characters, the colon and the final zero make
    // 13. A time of 5000 with the text "start" logs "5000:start".
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%d:", int(m_system.GetLastEngineTime()));
    m_system.Log(stamp + text);
}

void CEngineScriptHost::PlaySoundRelative(const std::string& file) { m_system.GetSoundManager().PlayRelative(file); }

// A canvas is made as a text entity with empty text. The script gets the id, or 0 if nothing was
// created.
std::uint32_t CEngineScriptHost::CreateCanvas(int plane, int x, int y, int width, int height, std::uint32_t fill) {
    CCanvasEntity* c = m_game.CreateTextEntity(plane, x, y, width, height, fill, "");
    return c ? c->GetId() : 0;
}

std::uint32_t CEngineScriptHost::CreatePicture(int plane, int x, int y, const std::string& picture, int frame) {
    const PICTUREFRAME f = m_game.GetPictureFrameByName(picture, frame);
    // Checked before creation, so an unknown picture leaves no empty entity behind.
    if (!f.nPictureKey) return 0;
    CFrameAnimEntity* p = m_game.CreatePictureEntity2(plane, x, y, f, "", kNoColor);
    return p ? p->GetId() : 0;
}

IScriptEntity* CEngineScriptHost::GetEntity(std::uint32_t id) {
    if (!m_system.GetEntity(id)) return nullptr;
    // One view per id, made on first use and reused, so repeated calls return the same pointer.
    // The view sits on the heap, and adding others to the map does not move it.
    std::unique_ptr<EntityView>& view = m_views[id];
    if (!view) view = std::make_unique<EntityView>(*this, id);
    return view.get();
}

// The view of this id stays in m_views until the next outermost entry; a built-in still holding it
// reads zeros.
void CEngineScriptHost::DestroyEntity(std::uint32_t id) { m_system.DestroyEntity(id); }

void CEngineScriptHost::LinkEntity(std::uint32_t parent, std::uint32_t child, std::uint32_t flags) {
    m_system.LinkEntity(m_system.GetEntity(parent), m_system.GetEntity(child), flags);
}

void CEngineScriptHost::RemoveChildEntity(std::uint32_t parent, std::uint32_t child) {
    m_system.RemoveChildEntity(parent, child);
}

void CEngineScriptHost::SetResourceRoot(const std::string& folder) { m_game.SetResourceRoot(folder); }

void CEngineScriptHost::PreloadPicture(const std::string& path) { m_game.PreloadPicture(path, nullptr, 0, true); }
