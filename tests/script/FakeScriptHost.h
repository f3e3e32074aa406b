// A recording stand-in for the engine around the interpreter: it keeps the
// queued messages (88 texts, 132 and 131 ids) so a test can deliver them
// the way the engine's queue would, and a few plain entities.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptHost.h"

// State is public so that a test can set it up and read it back directly. The calls list records
// only moves, showing and hiding, redraws, drawing, fill colours and ApplyFrames; other setters
// just change a field or do nothing, so an expected list has no entry for them.
struct FakeEntity : IScriptEntity {
    std::uint32_t id = 0, kind = 1, parent = 0;
    int x = 0, y = 0, w = 10, h = 20, layer = 0, frame = 0, redraws = 0;
    bool shown = true;
    double alpha = 1.0, angle = 0.0;
    std::vector<std::uint32_t> children;
    std::vector<std::string> calls;

    void MoveTo(int nx, int ny) override { x = nx, y = ny, calls.push_back("MoveTo"); }
    void MoveBy(int dx, int dy) override { x += dx, y += dy, calls.push_back("MoveBy"); }
    void Show() override { shown = true, calls.push_back("Show"); }
    void Hide() override { shown = false, calls.push_back("Hide"); }
    void SetAlpha(double a) override { alpha = a; }
    void SetLayer(int l) override { layer = l; }
    void LayerBy(int d) override { layer += d; }
    void RotateTo(double a) override { angle = a; }
    void RotateBy(double d) override { angle += d; }
    // The centre is ignored: the angle grows as in RotateBy, while x and y stay put.
    void RotateAround(int, int, double a) override { angle += a; }
    void SetSize(int nw, int nh) override { w = nw, h = nh; }
    void ResizeBy(int dw, int dh) override { w += dw, h += dh; }
    void Redraw() override { ++redraws, calls.push_back("Redraw"); }
    int GetX() const override { return x; }
    int GetY() const override { return y; }
    // x and y are the middle of the entity. With x = 0 and w = 10 the edges are -5 and 5. Integer
    // division drops the half of an odd size, so w = 5 gives -2 and 2.
    int GetLeft() const override { return x - w / 2; }
    int GetRight() const override { return x + w / 2; }
    int GetTop() const override { return y - h / 2; }
    int GetBottom() const override { return y + h / 2; }
    int GetWidth() const override { return w; }
    int GetHeight() const override { return h; }
    bool IsShown() const override { return shown; }
    double GetAlpha() const override { return alpha; }
    int GetLayer() const override { return layer; }
    double GetAngle() const override { return angle; }
    std::uint32_t GetParentId() const override { return parent; }
    std::uint32_t GetKind() const override { return kind; }
    // Zero means no such child. The sign is tested before the cast, since a negative n would
    // otherwise become a huge index.
    std::uint32_t GetChildId(int n) const override {
        return n >= 0 && std::size_t(n) < children.size() ? children[std::size_t(n)] : 0;
    }
    // The call is recorded before the result is decided, so a refused picture still shows in
    // calls. The name "missing" is the one that fails, here as in SetupPicture and CreatePicture.
    bool DrawPicture(int, int, const std::string& pic, int, int, int) override {
        calls.push_back("DrawPicture " + pic);
        return pic != "missing";
    }
    void ResizeTo(int nw, int nh) override { w = nw, h = nh; }
    void SetFillColor(std::uint32_t) override { calls.push_back("SetFillColor"); }
    void SetBaseColor(std::uint32_t) override {}
    void DrawBorder(std::uint32_t) override {}
    void DrawText(int, int, const std::string& text) override { calls.push_back("DrawText " + text); }
    int GetFrame() const override { return frame; }
    void SetFrame(int f) override { frame = f; }
    bool SetupPicture(const std::string& pic, int) override { return pic != "missing"; }
    void SetBackColor(std::uint32_t) override {}
    void ApplyFrames(int mode, int count) override {
        calls.push_back("ApplyFrames " + std::to_string(mode) + " " + std::to_string(count));
    }
};

// Queueing only records. Nothing runs until the test hands an id back to OnMessage, with 132 for
// an entry of detached and 131 for one of delays.
struct FakeScriptHost : IScriptHost {
    std::vector<std::string> errors;
    std::vector<std::uint32_t> detached;
    // Each pair is the delay in milliseconds, then the id to wake.
    std::vector<std::pair<int, std::uint32_t>> delays;
    std::vector<std::string> log;
    // The map owns the entities through pointers, so a reference from Add stays valid while others
    // are added.
    std::map<std::uint32_t, std::unique_ptr<FakeEntity>> entities;
    std::vector<std::string> links;
    // Created entities count up from 100, clear of the small ids that tests add by hand. The first
    // two get 100 and 101.
    std::uint32_t nextId = 100;

    // Adding an id that already exists destroys the old entity and leaves references to it
    // dangling.
    FakeEntity& Add(std::uint32_t id, std::uint32_t kind = 1) {
        auto e = std::make_unique<FakeEntity>();
        e->id = id;
        e->kind = kind;
        // Taken before the move below empties e; the entity itself keeps its address.
        FakeEntity& ref = *e;
        entities[id] = std::move(e);
        return ref;
    }

    void QueueErrorText(const std::string& text) override { errors.push_back(text); }
    void QueueDetachedCall(std::uint32_t id) override { detached.push_back(id); }
    void StartDelay(int ms, std::uint32_t id) override { delays.emplace_back(ms, id); }
    int GetDisplayWidth() const override { return 1024; }
    int GetDisplayHeight() const override { return 768; }
    void LogTimestamp(const std::string& text) override { log.push_back("time " + text); }
    void PlaySoundRelative(const std::string& file) override { log.push_back("sound " + file); }
    // Kind 4096 marks a canvas in these tests. The plane is kept as the layer, and the fill goes
    // only to the log, as a decimal number.
    std::uint32_t CreateCanvas(int plane, int x, int y, int w, int h, std::uint32_t fill) override {
        FakeEntity& e = Add(nextId++, 4096);
        e.x = x, e.y = y, e.w = w, e.h = h, e.layer = plane;
        log.push_back("canvas " + std::to_string(fill));
        return e.id;
    }
    std::uint32_t CreatePicture(int plane, int x, int y, const std::string& pic, int) override {
        // Returning before Add means that a refused picture uses up no id.
        if (pic == "missing") return 0;
        FakeEntity& e = Add(nextId++, 1);
        e.x = x, e.y = y, e.layer = plane;
        return e.id;
    }
    // The pointer is borrowed: it is good only until DestroyEntity or an Add with the same id.
    IScriptEntity* GetEntity(std::uint32_t id) override {
        auto it = entities.find(id);
        return it == entities.end() ? nullptr : it->second.get();
    }
    void DestroyEntity(std::uint32_t id) override { entities.erase(id); }
    // Links are only written down, as in "1>2:5" for parent, child and flags. Neither entity is
    // looked up, and parent and children keep their values.
    void LinkEntity(std::uint32_t p, std::uint32_t c, std::uint32_t flags) override {
        links.push_back(std::to_string(p) + ">" + std::to_string(c) + ":" + std::to_string(flags));
    }
    void RemoveChildEntity(std::uint32_t p, std::uint32_t c) override {
        links.push_back(std::to_string(p) + "-" + std::to_string(c));
    }
    void SetResourceRoot(const std::string& folder) override { log.push_back("root " + folder); }
    void PreloadPicture(const std::string& path) override { log.push_back("preload " + path); }
};
