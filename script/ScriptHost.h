// What the script interpreter needs of the engine around it. The engine
// implements IScriptHost and IScriptEntity over its own system object,
// entities, applies and sound; tests use a fake. Ids name entities and
// running contexts; no pointer crosses the engine's message queue, so a
// message for a context that is gone is simply dropped.
#pragma once

#include <cstdint>
#include <string>

// One engine entity as the built-ins see it.
class IScriptEntity {
public:
    virtual ~IScriptEntity() = default;

    virtual void MoveTo(int x, int y) = 0;
    virtual void MoveBy(int dx, int dy) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetAlpha(double alpha) = 0;
    virtual void SetLayer(int layer) = 0;
    virtual void LayerBy(int change) = 0;
    virtual void RotateTo(double angle) = 0;
    virtual void RotateBy(double change) = 0;
    virtual void RotateAround(int x, int y, double angle) = 0;
    virtual void SetSize(int width, int height) = 0;
    virtual void ResizeBy(int dw, int dh) = 0;
    virtual void Redraw() = 0;

    virtual int GetX() const = 0;
    virtual int GetY() const = 0;
    virtual int GetLeft() const = 0;
    virtual int GetRight() const = 0;
    virtual int GetTop() const = 0;
    virtual int GetBottom() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual bool IsShown() const = 0;
    virtual double GetAlpha() const = 0;
    virtual int GetLayer() const = 0;
    virtual double GetAngle() const = 0;
    virtual std::uint32_t GetParentId() const = 0;      // 0 without parent
    virtual std::uint32_t GetKind() const = 0;          // 1 single picture, 4096 canvas
    virtual std::uint32_t GetChildId(int n) const = 0;  // 0 when there is no child n

    // Canvas entities (kind 4096). DrawPicture is false when the picture
    // or its frame cannot be found.
    virtual bool DrawPicture(int x, int y, const std::string& picture, int frame, int width, int height) = 0;
    virtual void ResizeTo(int width, int height) = 0;
    virtual void SetFillColor(std::uint32_t colour) = 0;
    virtual void SetBaseColor(std::uint32_t colour) = 0;
    virtual void DrawBorder(std::uint32_t colour) = 0;
    virtual void DrawText(int x, int y, const std::string& text) = 0;

    // Single-picture entities (kind 1). SetupPicture is false when the
    // picture or frame cannot be found.
    virtual int GetFrame() const = 0;
    virtual void SetFrame(int frame) = 0;
    virtual bool SetupPicture(const std::string& picture, int frame) = 0;
    virtual void SetBackColor(std::uint32_t colour) = 0;
    // Plays the frames: mode 2 by time, 1 by frame count, 0 by rounds.
    virtual void ApplyFrames(int mode, int count) = 0;
};

class IScriptHost {
public:
    virtual ~IScriptHost() = default;

    // Queues engine message 88: the engine shows the text centred on the
    // screen.
    virtual void QueueErrorText(const std::string& text) = 0;
    // Queues engine message 132 to the interpreter's control: the engine
    // hands the id back through CScriptEngine::OnMessage.
    virtual void QueueDetachedCall(std::uint32_t contextId) = 0;
    // A delay apply on channel 0 whose completion sends message 131 with
    // the id to the interpreter's control.
    virtual void StartDelay(int milliseconds, std::uint32_t contextId) = 0;

    virtual int GetDisplayWidth() const = 0;
    virtual int GetDisplayHeight() const = 0;
    // Writes "<engine time>:<text>" to the game log.
    virtual void LogTimestamp(const std::string& text) = 0;
    virtual void PlaySoundRelative(const std::string& file) = 0;

    // Entities; creation gives the new id, or 0 when it failed.
    virtual std::uint32_t CreateCanvas(int plane, int x, int y, int width, int height, std::uint32_t fill) = 0;
    virtual std::uint32_t CreatePicture(int plane, int x, int y, const std::string& picture, int frame) = 0;
    virtual IScriptEntity* GetEntity(std::uint32_t id) = 0;
    virtual void DestroyEntity(std::uint32_t id) = 0;
    virtual void LinkEntity(std::uint32_t parent, std::uint32_t child, std::uint32_t flags) = 0;
    virtual void RemoveChildEntity(std::uint32_t parent, std::uint32_t child) = 0;

    virtual void SetResourceRoot(const std::string& folder) = 0;
    virtual void PreloadPicture(const std::string& path) = 0;
};
