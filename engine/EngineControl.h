// The base of the objects behind controls: each call changes the entity
// bound to the object's own control, redraws it and, where the change can
// move the entity under or away from a still cursor, asks the mouse manager
// to send the cursor position again (system command 84), so enter and leave
// events stay right. Without a control or an entity every call does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/EngineObject.h"
#include "engine/EngineSystem.h"
#include "engine/FrameAnimEntity.h"

class CCanvasEntity;
struct MOUSESTATE;

// The system command that makes the mouse manager resend its position.
inline constexpr std::uint32_t kResendPositionCommand = 84;

class CEngineControl : public CEngineMember {
public:
    virtual void BindEntity(CEngineEntity* entity);
    virtual void MoveBy(int dx, int dy);
    virtual void MoveTo(int x, int y);
    virtual void SetLayer(int n);
    virtual void SetSize(int width, int height);
    virtual void Scale(double fx, double fy);
    virtual void SetAlpha(double alpha);
    virtual void SetFlags(std::uint32_t flags);
    virtual void SetClip(const RECT& clip);
    virtual void RotateBy(double degrees);
    virtual void RotateTo(double degrees);
    virtual void RotateAround(int x, int y, double degrees);
    virtual void Show();
    virtual void Hide();
    virtual void Enable(bool on);
    virtual void SetCapture();
    virtual void ReleaseCapture();
    virtual void SetFocus();
    virtual void KillFocus();
    virtual void SetParent(std::uint32_t parentControl);
    virtual void SetParentRec(CONTROLREC* parent);
    // Slot 30 or above: nothing. A code of 0 stores the slot number; the
    // target is always the own control.
    virtual void SetMessage(std::uint32_t slot, std::uint32_t code, EngineData data);
    virtual void SyncHoverState();

    int IsClickable() const;
    CONTROLREC* GetControl() const;
    // The bound entity, null when the control or the entity has gone.
    CEngineEntity* GetEntity() const;

protected:
    // The mouse manager's live state, null without one.
    const MOUSESTATE* MouseState() const;
    // Whether the mouse point lies inside the entity's turned rectangle.
    bool MouseOver(const CEngineEntity& entity) const;
    void PlayResourceSound(int id) const;

    // The entities controls are made of, hidden at layer 1 and alpha 1.0 on
    // `plane`: a canvas cleared to `fill` with the shared font renderer
    // attached, and a picture entity showing `frame`. Null without system.
    CCanvasEntity* NewCanvas(int plane, int x, int y, int width, int height, std::uint32_t fill,
                             std::string_view name) const;
    CFrameAnimEntity* NewPicture(int plane, int x, int y, const PICTUREFRAME& frame, std::string_view name) const;
    // Frame `index` of the named picture (frames lie one below the other);
    // all zeros for an unknown picture.
    PICTUREFRAME PictureFrameByName(std::string_view name, int index) const;

private:
    template <class F>
    void Change(F&& change, bool sync);
};

// Registers `object` as an extension object of `system`, gives it a new
// control of its own and binds its default messages; the object is then
// ready for its Create call. Deleting the control deletes the object.
template <class T>
T* AddControlObject(CEngineSystem& system, std::unique_ptr<T> object) {
    T* raw = static_cast<T*>(system.AddExtObject(std::move(object)));
    if (!raw) return nullptr;
    system.SetControlObject(system.CreateControl(), raw);
    raw->ResetDefaults();
    return raw;
}
template <class T>
T* AddControlObject(CEngineSystem& system) {
    return AddControlObject(system, std::make_unique<T>());
}
