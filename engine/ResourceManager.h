// The engine's registry of resources. Its owner (the engine's start, or a
// test) makes it and installs it for GetResourceManager(); every part of the
// engine that uses it is handed it at construction. A resource is a file
// registered under a name (a title plus a kind extension such as ".imge");
// the name is hashed three ways and the entry is stored under the first
// hash that is free, in the orders (RS, JS, BKDR), (JS, BKDR, RS),
// (BKDR, RS, JS). Entries load on first access by kind: pictures, ".quad"
// palettes, scripts, and raw bytes for everything else. A resource that
// cannot be found or loaded ends the program with a message to the player.
//
// Pictures keep their address for the manager's lifetime under their key:
// unloading, replacing or removing an entry empties the RESPICTURE (0 x 0,
// drawn as nothing) instead of freeing it, and the next load under that key
// fills the same record, so entities that hold the pointer never dangle.
//
// Hooks for the layers around it:
//   SetFatalHook      runs first on the fatal path (the engine stops its ticks);
//   SetKindLoader     loads a kind of its own (the sound side, for RES_SOUND);
//   SetReleaseHook    runs when the manager releases everything (after its
//                     sound side has unloaded the sample library);
//   SetQuitRequest    asks the user interface to quit (out of memory);
//   SetExitFunction   how the fatal path ends the process (tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ResPalette.h"
#include "engine/ResPicture.h"

class CFontRenderer;
class CResourceSound;
class CScriptEngine;

inline constexpr std::uint32_t RESF_PRELOADED = 0x10;

struct RESENTRY {
    std::uint32_t key0 = 0;
    std::uint32_t key1 = 0;
    std::uint32_t key2 = 0;
    std::uint32_t nFileExt = 0;  // RSHash of the file's lower-cased extension
    std::uint32_t nKind = 0;     // RSHash of the kind extension
    std::uint32_t nFlags = 0;
    std::string path;  // GBK, as registered
    std::uint32_t nOffset = 0;
    std::uint32_t nSize = 0;               // 0: the whole file (set when read)
    RESPICTURE* pPicture = nullptr;        // RES_IMGE, owned by the manager
    std::unique_ptr<std::uint8_t[]> data;  // other kinds: size + 1 bytes, NUL-terminated

    // The loaded object: the picture, the bytes, or null while unloaded.
    void* Object() const { return pPicture ? static_cast<void*>(pPicture) : static_cast<void*>(data.get()); }
};

class ResourceManager {
public:
    using KindLoader = std::function<int(ResourceManager&, RESENTRY&)>;
    using FreeCallback = void (*)(void*);

    ResourceManager();
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    void AddRef() { ++m_nRefCount; }
    // With a count of 2 or more only drops the count; otherwise unloads
    // every entry and empties the tables, palettes, ids and memory blocks.
    void Release();
    int GetRefCount() const { return m_nRefCount; }

    // The folder relative paths are put behind (end it with a separator);
    // returns its length + 1.
    std::size_t SetResourceRoot(std::string_view folder);
    const std::string& GetResourceRoot() const { return m_root; }
    void SetScriptEngine(CScriptEngine* engine) { m_pScriptEngine = engine; }
    CScriptEngine* GetScriptEngine() const { return m_pScriptEngine; }

    // Registration: returns the primary key.
    std::uint32_t AddResource(std::string_view path, const char* name, std::string_view kindExt, bool preload,
                              bool relative);
    std::uint32_t AddResourceByName(std::string_view name, std::string_view path, std::uint32_t flags,
                                    std::uint32_t kind, std::uint32_t fileExt, std::uint32_t offset,
                                    std::uint32_t size);
    std::uint32_t AddResourceByKeys(std::uint32_t rs, std::uint32_t js, std::uint32_t bkdr, std::string_view path,
                                    std::uint32_t flags, std::uint32_t kind, std::uint32_t fileExt,
                                    std::uint32_t offset, std::uint32_t size);

    // Lookup.
    std::uint32_t FindKeyByName(std::string_view name) const;
    std::uint32_t FindPictureKey(std::string_view title) const;
    std::uint32_t FindKey(std::uint32_t k0, std::uint32_t k1, std::uint32_t k2) const;
    bool HasKey(std::uint32_t key) const { return m_entries.count(key) != 0; }
    // The entry, loaded (a failed load takes the fatal path), or null.
    RESENTRY* GetEntry(std::uint32_t key);
    RESENTRY* GetEntryByName(std::string_view name);
    void* GetLoadedObject(std::uint32_t key);
    void* GetLoadedObjectByName(std::string_view name);
    RESPICTURE* GetPicture(std::uint32_t key) { return static_cast<RESPICTURE*>(PictureObject(GetEntry(key))); }
    RESPICTURE* GetPictureByName(std::string_view title);
    void UnloadEntry(std::uint32_t key);
    void RemoveEntry(std::uint32_t key);
    std::uintptr_t GetNamedValue(std::string_view name) const;
    std::size_t GetEntryCount() const { return m_entries.size(); }

    // Loading by kind.
    int LoadEntry(RESENTRY& entry);
    int LoadPicture(RESENTRY& entry);
    int LoadPalette(RESENTRY& entry);
    int LoadScript(RESENTRY& entry);
    int LoadPpsPicture(std::unique_ptr<std::uint8_t[]> bytes, std::size_t count, RESPICTURE& pic);
    // The bytes of the file from `offset` (size + 1 bytes ending in a NUL);
    // a stored size of 0 becomes the file's length. Null when the file cannot
    // be opened or holds fewer bytes than asked for.
    std::unique_ptr<std::uint8_t[]> ReadData(std::string_view path, std::uint32_t flags, std::uint32_t offset,
                                             std::uint32_t& size);

    // This manager's font renderer, made and initialised on first use (so a
    // manager that draws no text never opens a font).
    CFontRenderer& GetFontRenderer();

    // The sound library's module and its samples by name: this manager's
    // own sound side, which its entries feed and its Release unloads.
    CResourceSound& GetSound();
    std::uintptr_t LoadBass();
    std::uint32_t GetSoundFlags() const;

    // Palettes.
    const RESPALETTE* FindPalette(std::string_view name) const;
    std::size_t GetPaletteCount() const { return m_palettes.size(); }

    // Memory resources.
    void* NewMemRes(std::uint32_t size, FreeCallback freeCallback = nullptr);
    std::uint32_t FreeMemRes(void* block);
    void FreeAllMemRes();
    std::uint64_t GetMemResTotal() const;

    // Ids from 19840323.
    int NewId();
    void ResetIds();
    std::size_t GetIdCapacity() const { return m_idCapacity; }

    // The fatal path: logs "资源载入错误:<what>未找到", shows the player the
    // box, releases everything and ends the process with exit code 1.
    [[noreturn]] void Fatal(std::string_view what);

    void SetFatalHook(std::function<void()> hook) { m_fatalHook = std::move(hook); }
    void SetKindLoader(std::uint32_t kind, KindLoader loader);
    void SetReleaseHook(std::function<void()> hook) { m_releaseHook = std::move(hook); }
    void SetQuitRequest(std::function<void()> quit) { m_quitRequest = std::move(quit); }
    void SetExitFunction(std::function<void(int)> exitFn) { m_exit = std::move(exitFn); }

    // The file-extension table: RSHash(file extension) -> RSHash(kind).
    void RegisterExtension(std::string_view fileExt, std::string_view kindExt);
    std::uint32_t KindOfExtension(std::string_view fileExt) const;

private:
    struct MEMRES {
        void* block;
        std::uint32_t size;
        FreeCallback freeCallback;
    };

    static void* PictureObject(RESENTRY* e) { return e ? e->pPicture : nullptr; }
    RESENTRY* FindByName(std::string_view name);
    void UnloadResEntry(RESENTRY& entry);
    RESPICTURE* PictureSlot(std::uint32_t key);
    static void FreeBlock(const MEMRES& m);

    std::map<std::uint32_t, RESENTRY> m_entries;
    std::map<std::uint32_t, std::uint32_t> m_extensions;
    std::list<MEMRES> m_memRes;
    std::map<std::string, RESPALETTE> m_palettes;
    std::map<std::string, std::uintptr_t> m_named;
    std::vector<int> m_ids;
    std::size_t m_idCapacity = 10;
    std::string m_root;
    CScriptEngine* m_pScriptEngine = nullptr;
    int m_nRefCount = 0;
    std::recursive_mutex m_lock;
    bool m_bLockHeld = false;
    bool m_bDying = false;
    // Picture records by primary key; see the note above.
    std::map<std::uint32_t, std::unique_ptr<RESPICTURE>> m_pictures;
    std::map<std::uint32_t, KindLoader> m_kindLoaders;
    std::unique_ptr<CFontRenderer> m_pFont;
    class CManagerEntries;
    std::unique_ptr<CManagerEntries> m_pSoundEntries;
    // The sound side, with this manager's entries as its fallback sounds.
    std::unique_ptr<CResourceSound> m_pSound;
    std::function<void()> m_fatalHook, m_releaseHook, m_quitRequest;
    std::function<void(int)> m_exit;
};

// The manager installed by its owner (null uninstalls; a manager being
// destroyed uninstalls itself). Asking while none is installed is a
// programming error: it is logged and the program stops.
void SetResourceManager(ResourceManager* manager);
ResourceManager& GetResourceManager();
