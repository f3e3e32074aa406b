// The script interpreter run by the engine: an engine object with a control
// of its own that owns the interpreter, answers its host calls with the
// game's entities, applies, sounds and texts, and takes its two wake-up
// messages (131 after a delay, 132 for a detached call) from the engine
// queue. Script resources reach it through the resource manager, which
// hands a ".script" entry's text to the interpreter to compile and store.
//
// The game makes it once, at start, with Create; deleting its control
// deletes it. Built-ins name entities by id and the views handed to the
// interpreter look their entity up on every call, so a script that names a
// destroyed entity does nothing to it. A script that runs away ends at the
// interpreter's step budget: the entry fails, its error goes to the screen,
// and the frame loop goes on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/EngineObject.h"
#include "script/ScriptEngine.h"
#include "script/ScriptHost.h"

class CEngineGame;
class CEngineSystem;
class ResourceManager;
struct RESENTRY;

// The interpreter's engine messages.
inline constexpr std::uint32_t kScriptWakeUp = 131;        // data: the context id
inline constexpr std::uint32_t kScriptDetachedCall = 132;  // data: the context id
inline constexpr std::uint32_t kShowTextCommand = 88;      // data: std::string

class CEngineScriptHost : public CEngineMember, public IScriptHost {
public:
    explicit CEngineScriptHost(CEngineGame& game);
    ~CEngineScriptHost() override;

    // Registers a new host with the game's system, gives it its control,
    // hands the interpreter to the resource manager (with the loader of
    // ".script" resources) and switches on every group of built-ins.
    static CEngineScriptHost* Create(CEngineGame& game);

    // Messages 131 and 132 run the context they name; 0 for those, 1 for
    // every other message.
    int OnMessage(ENGINEMSG* msg) override;
    // Takes the interpreter and the loader back from the resource manager.
    void ReleaseData() override;

    CScriptEngine& Interpreter() { return m_script; }
    std::uint32_t RunScript(std::string_view name, std::string_view args);

    // IScriptHost.
    void QueueErrorText(const std::string& text) override;
    void QueueDetachedCall(std::uint32_t contextId) override;
    void StartDelay(int milliseconds, std::uint32_t contextId) override;
    int GetDisplayWidth() const override;
    int GetDisplayHeight() const override;
    void LogTimestamp(const std::string& text) override;
    void PlaySoundRelative(const std::string& file) override;
    std::uint32_t CreateCanvas(int plane, int x, int y, int width, int height, std::uint32_t fill) override;
    std::uint32_t CreatePicture(int plane, int x, int y, const std::string& picture, int frame) override;
    IScriptEntity* GetEntity(std::uint32_t id) override;
    void DestroyEntity(std::uint32_t id) override;
    void LinkEntity(std::uint32_t parent, std::uint32_t child, std::uint32_t flags) override;
    void RemoveChildEntity(std::uint32_t parent, std::uint32_t child) override;
    void SetResourceRoot(const std::string& folder) override;
    void PreloadPicture(const std::string& path) override;

private:
    class EntityView;

    // The ".script" loader: the entry's text compiled into the interpreter.
    int LoadScriptEntry(ResourceManager& resources, RESENTRY& entry);
    // Views of entities that have gone are dropped between engine entries,
    // never while a built-in may still hold one.
    void DropStaleViews();

    CEngineGame& m_game;
    CEngineSystem& m_system;
    CScriptEngine m_script;
    std::map<std::uint32_t, std::unique_ptr<EntityView>> m_views;
    int m_nEntries = 0;  // engine entries into the interpreter in progress
    bool m_bAttached = false;
};
