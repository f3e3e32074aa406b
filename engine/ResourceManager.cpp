/*
 * Keeps a table of resources and loads an entry when it is asked for, or at registration when it
 * is marked as preloaded. A resource is stored under hashes of its name; a lookup computes the
 * same hashes, and GetEntry hands the entry to LoadEntry, which picks a loader by kind. Decoded
 * pictures live in m_pictures and palettes in m_palettes, so a shared palette must be loaded
 * before a picture that names it. When GetEntry or a preload gets 0 from a loader, Fatal ends the
 * program. Memory blocks and ids are tracked here too and go with Release.
 */
#include "engine/ResourceManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "engine/EngineUtil.h"
#include "engine/FontRenderer.h"
#include "engine/PictureDecoder.h"
#include "engine/PpsReader.h"
#include "engine/ResourceSound.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace {

constexpr int kFirstId = 19840323;

struct KeyOrder {
    std::uint32_t k0, k1, k2;
};

// The three orders a name's hashes are stored and looked up in.
void Orders(std::uint32_t rs, std::uint32_t js, std::uint32_t bkdr, KeyOrder (&out)[3]) {
    // Each order is a rotation, so each hash gets one turn as the map key while the other two
    // travel along to confirm the match.
    out[0] = {rs, js, bkdr};
    out[1] = {js, bkdr, rs};
    out[2] = {bkdr, rs, js};
}

void NameOrders(std::string_view name, KeyOrder (&out)[3]) { Orders(RSHash(name), JSHash(name), BKDRHash(name), out); }

}  // namespace

namespace {

// The manager GetResourceManager() answers, installed by its owner.
ResourceManager* g_installed = nullptr;

}  // namespace

// The manager's entries as the source of fallback sounds: the entry is
// loaded as raw bytes and unloaded right after.
class ResourceManager::CManagerEntries final : public ISoundEntrySource {
public:
    explicit CManagerEntries(ResourceManager& manager) : m_manager(manager) {}
    std::span<const std::uint8_t> GetSoundEntry(std::string_view name, std::uint32_t& key) override {
        if (!m_manager.FindKeyByName(name)) return {};
        RESENTRY* entry = m_manager.GetEntryByName(name);
        if (!entry || !entry->data) return {};
        // The key handed back is the one the entry is stored under, which UnloadSoundEntry needs.
        // The returned bytes belong to the entry and last only until it is unloaded.
        key = entry->key0;
        return {entry->data.get(), entry->nSize};
    }
    void UnloadSoundEntry(std::uint32_t key) override { m_manager.UnloadEntry(key); }

private:
    ResourceManager& m_manager;
};

ResourceManager::ResourceManager()
    : m_root(GetExeDir()),
      m_pSoundEntries(std::make_unique<CManagerEntries>(*this)),
      m_pSound(std::make_unique<CResourceSound>()) {
    // Extensions are mapped to kinds below; both sides are stored as RSHash values, the same hash
    // AddResource uses for an entry's kind and file extension.
    m_pSound->SetEntrySource(m_pSoundEntries.get());
    static const char* const kImge[] = {".pps", ".png", ".jpg", ".gif", ".bmp",  ".mng",
                                        ".ico", ".tga", ".tif", ".pcx", ".wbmp", ".wmf"};
    static const char* const kSound[] = {".mp3", ".wav", ".ogg", ".mid"};
    static const char* const kText[] = {".txt", ".doc"};
    static const char* const kIni[] = {".ini", ".qvi"};
    static const char* const kVedio[] = {".avi", ".rm", ".rmvb", ".mpeg"};
    static const char* const kScript[] = {".qvs", ".lua"};
    static const char* const kFlash[] = {".swf", ".flv"};
    static const char* const kHttp[] = {".htm", ".asp", ".html", ".aspx", ".jsp", ".php", ".cgi"};
    for (const char* e : kImge) RegisterExtension(e, ".imge");
    for (const char* e : kSound) RegisterExtension(e, ".sound");
    for (const char* e : kText) RegisterExtension(e, ".text");
    for (const char* e : kIni) RegisterExtension(e, ".ini");
    for (const char* e : kVedio) RegisterExtension(e, ".vedio");
    for (const char* e : kScript) RegisterExtension(e, ".script");
    for (const char* e : kFlash) RegisterExtension(e, ".flash");
    for (const char* e : kHttp) RegisterExtension(e, ".http");
    m_ids.reserve(m_idCapacity);
}

CFontRenderer& ResourceManager::GetFontRenderer() {
    // The renderer is built on first use, so a program that draws no text never initialises it.
    if (!m_pFont) {
        m_pFont = std::make_unique<CFontRenderer>();
        m_pFont->Init();
    }
    return *m_pFont;
}

CResourceSound& ResourceManager::GetSound() { return *m_pSound; }

std::uintptr_t ResourceManager::LoadBass() { return m_pSound->LoadBass(); }

std::uint32_t ResourceManager::GetSoundFlags() const { return m_pSound->GetSoundFlags(); }

ResourceManager::~ResourceManager() {
    if (g_installed == this) g_installed = nullptr;
    if (m_pFont) m_pFont->Release();
    // Unloading an entry empties its picture record, and the next loop meets that record again in
    // m_pictures. That does no harm, because a released picture holds null pointers and zero
    // fields.
    for (auto& [key, entry] : m_entries) UnloadResEntry(entry);
    for (auto& [key, pic] : m_pictures) FreePicture(*pic);
    for (const MEMRES& m : m_memRes) FreeBlock(m);
    if (m_bLockHeld) {
        m_bLockHeld = false;
        m_lock.unlock();
    }
}

void ResourceManager::RegisterExtension(std::string_view fileExt, std::string_view kindExt) {
    // emplace does not overwrite, so the first kind registered for an extension stays in force.
    m_extensions.emplace(RSHash(fileExt), RSHash(kindExt));
}

std::uint32_t ResourceManager::KindOfExtension(std::string_view fileExt) const {
    auto it = m_extensions.find(RSHash(fileExt));
    return it == m_extensions.end() ? 0 : it->second;
}

void ResourceManager::SetKindLoader(std::uint32_t kind, KindLoader loader) {
    if (loader) m_kindLoaders[kind] = std::move(loader);
    else m_kindLoaders.erase(kind);
}

std::size_t ResourceManager::SetResourceRoot(std::string_view folder) {
    // AddResource puts this text straight in front of a relative path and adds no separator, so
    // the folder must end in one unless the paths begin with one.
    m_root.assign(folder);
    return m_root.size() + 1;
}

// ---- registration -------------------------------------------------------

std::uint32_t ResourceManager::AddResource(std::string_view path, const char* name, std::string_view kindExt,
                                           bool preload, bool relative) {
    std::uint32_t flags = preload ? RESF_PRELOADED : 0;
    std::string fileExt = GetFileExt(path);
    // The kind becomes part of the hashed name: name "logo" with kind ".imge" is stored as
    // "logo.imge", which is what FindPictureKey("logo") looks for.
    std::string full = name ? std::string(name) : GetPathTitle(path);
    full.append(kindExt);
    std::string where;
    if (relative) {
        // The relative part is lower-cased; the root keeps its case, and the
        // path layer finds the file whatever the case on disk.
        std::string rel(path);
        StrLowerGBK(rel);
        where = m_root + rel;
    } else {
        where.assign(path);
    }
    // Offset and size 0 stand for the whole file; ReadData replaces the zero size with the file's
    // length.
    return AddResourceByName(full, where, flags, RSHash(kindExt), RSHash(fileExt), 0, 0);
}

std::uint32_t ResourceManager::AddResourceByName(std::string_view name, std::string_view path, std::uint32_t flags,
                                                 std::uint32_t kind, std::uint32_t fileExt, std::uint32_t offset,
                                                 std::uint32_t size) {
    return AddResourceByKeys(RSHash(name), JSHash(name), BKDRHash(name), path, flags, kind, fileExt, offset, size);
}

std::uint32_t ResourceManager::AddResourceByKeys(std::uint32_t rs, std::uint32_t js, std::uint32_t bkdr,
                                                 std::string_view path, std::uint32_t flags, std::uint32_t kind,
                                                 std::uint32_t fileExt, std::uint32_t offset, std::uint32_t size) {
    KeyOrder orders[3];
    Orders(rs, js, bkdr, orders);
    // The same name registered before, in whichever order it was stored, is
    // replaced; its primary key is then free again for it.
    for (const KeyOrder& o : orders) {
        auto it = m_entries.find(o.k0);
        if (it != m_entries.end() && it->second.key1 == o.k1 && it->second.key2 == o.k2) {
            // The picture must be released before the erase, since m_pictures owns the record and
            // would otherwise keep its pixels with no entry leading to them.
            UnloadResEntry(it->second);
            m_entries.erase(it);
            break;
        }
    }
    // The first order whose leading hash is free wins. For hashes 7, 8, 9 with 7 taken by another
    // name, the entry goes under 8 with key1 9 and key2 7, so callers must keep the returned key
    // and not assume it is rs.
    const KeyOrder* chosen = nullptr;
    for (const KeyOrder& o : orders) {
        if (!m_entries.count(o.k0)) {
            chosen = &o;
            break;
        }
    }
    if (!chosen) {
        char line[600];
        // The path is cut to 400 bytes so that the three hashes after it still fit in the line.
        std::string shown(path.substr(0, 400));
        std::snprintf(line, sizeof line, "资源名哈希冲突:%s resID=%u key1=%u key2=%u", shown.c_str(), rs, js, bkdr);
        WriteGameLog("%s", line);
        Fatal(line);
    }
    RESENTRY entry;
    entry.key0 = chosen->k0;
    entry.key1 = chosen->k1;
    entry.key2 = chosen->k2;
    entry.nKind = kind;
    entry.nFileExt = fileExt;
    entry.nFlags = flags;
    entry.path.assign(path);
    entry.nOffset = offset;
    entry.nSize = size;
    auto [it, inserted] = m_entries.emplace(entry.key0, std::move(entry));
    // Loading waits until the entry sits in the map, so the loader fills the stored entry and not
    // the local one that was moved from.
    if (flags & RESF_PRELOADED) {
        if (!LoadEntry(it->second)) Fatal(it->second.path);
    }
    return it->first;
}

// ---- lookup -------------------------------------------------------------

std::uint32_t ResourceManager::FindKey(std::uint32_t k0, std::uint32_t k1, std::uint32_t k2) const {
    // A matching k0 may belong to a different name, so the other two hashes must agree as well. A
    // result of 0 means not found.
    auto it = m_entries.find(k0);
    if (it == m_entries.end() || it->second.key1 != k1 || it->second.key2 != k2) return 0;
    return k0;
}

std::uint32_t ResourceManager::FindKeyByName(std::string_view name) const {
    KeyOrder orders[3];
    NameOrders(name, orders);
    // Registration may have stored the name under any of its three orders, so all of them have to
    // be tried.
    for (const KeyOrder& o : orders)
        if (std::uint32_t k = FindKey(o.k0, o.k1, o.k2)) return k;
    return 0;
}

std::uint32_t ResourceManager::FindPictureKey(std::string_view title) const {
    return FindKeyByName(std::string(title) + ".imge");
}

RESENTRY* ResourceManager::FindByName(std::string_view name) {
    std::uint32_t key = FindKeyByName(name);
    if (key == 0) return nullptr;
    return &m_entries.at(key);
}

RESENTRY* ResourceManager::GetEntry(std::uint32_t key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return nullptr;
    RESENTRY& e = it->second;
    // LoadEntry returns at once when the entry already holds its object, so asking again does not
    // decode again.
    if (!(e.nFlags & RESF_PRELOADED) && !LoadEntry(e)) Fatal(e.path);
    return &e;
}

RESENTRY* ResourceManager::GetEntryByName(std::string_view name) {
    std::lock_guard guard(m_lock);
    // If GetEntry ends in Fatal, std::exit does not unwind this frame and the guard never releases
    // the lock. The flag lets the destructor, should it run then, unlock it.
    m_bLockHeld = true;
    RESENTRY* e = FindByName(name);
    if (e && e->key0 != 0) e = GetEntry(e->key0);
    else e = nullptr;
    m_bLockHeld = false;
    return e;
}

void* ResourceManager::GetLoadedObject(std::uint32_t key) {
    RESENTRY* e = GetEntry(key);
    return e ? e->Object() : nullptr;
}

void* ResourceManager::GetLoadedObjectByName(std::string_view name) {
    RESENTRY* e = GetEntryByName(name);
    return e ? e->Object() : nullptr;
}

RESPICTURE* ResourceManager::GetPictureByName(std::string_view title) {
    RESENTRY* e = GetEntryByName(std::string(title) + ".imge");
    return e ? e->pPicture : nullptr;
}

void ResourceManager::UnloadEntry(std::uint32_t key) {
    auto it = m_entries.find(key);
    // The entry stays registered, so the next GetEntry loads it afresh; RemoveEntry is the one
    // that forgets it.
    if (it != m_entries.end()) UnloadResEntry(it->second);
}

void ResourceManager::RemoveEntry(std::uint32_t key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return;
    UnloadResEntry(it->second);
    m_entries.erase(it);
}

std::uintptr_t ResourceManager::GetNamedValue(std::string_view name) const {
    auto it = m_named.find(std::string(name));
    return it == m_named.end() ? 0 : it->second;
}

void ResourceManager::UnloadResEntry(RESENTRY& entry) {
    if (entry.pPicture) FreePicture(*entry.pPicture);  // the record stays, empty, in m_pictures
    entry.pPicture = nullptr;
    entry.data.reset();
    // With the flag left set, GetEntry would skip LoadEntry and return an entry with nothing in
    // it.
    entry.nFlags &= ~RESF_PRELOADED;
}

// ---- loading ------------------------------------------------------------

int ResourceManager::LoadEntry(RESENTRY& entry) {
    // Returns 0 for failure. The built-in kinds are tested before m_kindLoaders, so a loader
    // registered for pictures or palettes is not consulted; kinds without a loader are kept as raw
    // bytes.
    if (entry.Object()) return 1;
    if (entry.nKind == RES_IMGE) return LoadPicture(entry);
    if (entry.nKind == RES_SCRIPT) return LoadScript(entry);
    if (entry.nKind == RES_QUAD) return LoadPalette(entry);
    auto loader = m_kindLoaders.find(entry.nKind);
    if (loader != m_kindLoaders.end()) return loader->second(*this, entry);
    // Raw bytes; an unreadable file leaves the entry empty, which is not fatal.
    entry.data = ReadData(entry.path, entry.nFlags, entry.nOffset, entry.nSize);
    return 1;
}

std::unique_ptr<std::uint8_t[]> ResourceManager::ReadData(std::string_view path, std::uint32_t, std::uint32_t offset,
                                                          std::uint32_t& size) {
    // The program's own files are searched before the state files, so a file present in both is
    // taken from the program.
    auto file = platform::ResolveProgramFile(path);
    if (!file) file = platform::ResolveStateFile(path);
    std::ifstream in;
    if (file) in.open(*file, std::ios::binary);
    if (!in) {
        std::string shown(path);
        WriteGameLog("文件%s 打开失败!", shown.c_str());
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    // The upper limit keeps the length, and the length plus one, within 32 bits.
    if (length < 0 || std::uint64_t(length) > 0xFFFFFFFEull) return nullptr;
    // An entry with an offset must state its size: offset 16 and size 0 in a 100-byte file gives
    // 16 + 100, which the next check refuses. That sum is done in 64 bits so it cannot wrap.
    if (size == 0) size = std::uint32_t(length);
    if (std::uint64_t(offset) + size > std::uint64_t(length)) {
        std::string shown(path);
        WriteGameLog("文件%s 读取失败!", shown.c_str());
        return nullptr;
    }
    // The spare byte becomes a zero after the data, so text can be read as a C string; size does
    // not count it.
    auto buffer = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[std::size_t(size) + 1]);
    if (!buffer) return nullptr;
    in.seekg(offset);
    in.read(reinterpret_cast<char*>(buffer.get()), size);
    if (std::uint64_t(in.gcount()) != size) return nullptr;
    buffer[size] = 0;
    return buffer;
}

RESPICTURE* ResourceManager::PictureSlot(std::uint32_t key) {
    // The record for a key is reused and held by pointer, so its address stays the same across
    // unloads and reloads; only its contents are emptied.
    auto& slot = m_pictures[key];
    if (!slot) slot = std::make_unique<RESPICTURE>();
    FreePicture(*slot);
    return slot.get();
}

int ResourceManager::LoadPicture(RESENTRY& entry) {
    RESPICTURE* pic = PictureSlot(entry.key0);
    pic->nResId = entry.key0;
    pic->nKey = kNoColor;
    pic->nFlags = PIC_KEY;
    entry.pPicture = pic;
    int ok;
    if (entry.nFileExt == RES_PPS) {
        // A local copy takes the length ReadData fills in, so an nSize of 0 stays 0 and a later
        // reload measures the file again.
        std::uint32_t size = entry.nSize;
        auto bytes = ReadData(entry.path, entry.nFlags, entry.nOffset, size);
        ok = bytes ? LoadPpsPicture(std::move(bytes), size, *pic) : 0;
    } else {
        // This decoder gets the path alone, so the entry's offset and size play no part for these
        // formats.
        ok = DecodePictureFile(entry.path, GetFileExt(entry.path), *pic);
        if (!ok) WriteGameLog("图片%s加载失败!", entry.path.c_str());
    }
    if (!ok) {
        // A failed load keeps nothing.
        FreePicture(*pic);
        // Without this, the entry would point at an emptied picture and LoadEntry could take it
        // for loaded.
        entry.pPicture = nullptr;
    }
    return ok;
}

int ResourceManager::LoadPpsPicture(std::unique_ptr<std::uint8_t[]> bytes, std::size_t count, RESPICTURE& pic) {
    if (!bytes) return 0;
    std::uint32_t id = pic.nResId;
    std::string paletteName;
    PpsResult r = ReadPpsPicture(std::span<const std::uint8_t>(bytes.get(), count), pic, paletteName);
    bytes.reset();
    // The id is put back so that it holds whatever the reader did to the record.
    pic.nResId = id;
    if (r != PpsResult::Ok) return 0;
    if (pic.nFlags & PIC_GLOBALPAL) {
        const RESPALETTE* pal = FindPalette(paletteName);
        if (!pal) {
            WriteGameLog("pps:结构加载错误,全局调色板%s未在内存中!", paletteName.c_str());
            FreePicture(pic);
            return 0;
        }
        // A longer palette is accepted, a shorter one is not: a picture that needs 200 colours can
        // use 256 but not 100.
        if (pal->nCount < pic.nPaletteCount) {
            WriteGameLog("pps:结构加载错误,全局调色板%s长度不匹配!", paletteName.c_str());
            FreePicture(pic);
            return 0;
        }
        // The pointer is borrowed from m_palettes, so the palette has to stay there while the
        // picture is in use. PIC_GLOBALPAL keeps the picture's Release() from deleting it.
        pic.pPalette = const_cast<std::uint8_t*>(pal->GetEntries());
    }
    pic.nResId = id;
    return 1;
}

int ResourceManager::LoadPalette(RESENTRY& entry) {
    std::uint32_t size = entry.nSize;
    auto bytes = ReadData(entry.path, entry.nFlags, entry.nOffset, size);
    if (!bytes) return 0;
    RESPALETTE pal;
    if (!pal.Load(std::span<const std::uint8_t>(bytes.get(), size))) {
        WriteGameLog("调色板%s格式错误!", entry.path.c_str());
        return 0;
    }
    // The palette is filed under the name in its own data, not the entry's name, and that is the
    // name FindPalette is given for a picture.
    m_palettes.emplace(std::string(pal.Name()), pal);  // a name already present keeps its palette
    return 1;
}

int ResourceManager::LoadScript(RESENTRY& entry) {
    // A script needs both an engine and a registered loader; lacking either gives 0, which
    // GetEntry treats as fatal.
    if (!m_pScriptEngine) return 0;
    // The script layer registers the loader that hands the text to the engine.
    auto loader = m_kindLoaders.find(RES_SCRIPT);
    return loader != m_kindLoaders.end() ? loader->second(*this, entry) : 0;
}

const RESPALETTE* ResourceManager::FindPalette(std::string_view name) const {
    auto it = m_palettes.find(std::string(name));
    return it == m_palettes.end() ? nullptr : &it->second;
}

// ---- memory, ids, release -------------------------------------------------

void ResourceManager::FreeBlock(const MEMRES& m) {
    // A callback takes over the whole release of the block, as nothing is deleted after it. The
    // plain branch matches the byte array that NewMemRes allocates.
    if (m.freeCallback) m.freeCallback(m.block);
    else delete[] static_cast<std::uint8_t*>(m.block);
}

void* ResourceManager::NewMemRes(std::uint32_t size, FreeCallback freeCallback) {
    // A request for 0 bytes still gets a one-byte block, so null means failure alone. The block is
    // zero-filled.
    auto* block = new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]();
    if (!block) {
        WriteGameLog("ResourceManager::NewMemRes,内存申请失败");
        platform::ShowMessageBox("系统内存不足!请重新启动您的电脑。", "");
        if (m_quitRequest) m_quitRequest();
        return nullptr;
    }
    m_memRes.push_back({block, size, freeCallback});
    return block;
}

std::uint32_t ResourceManager::FreeMemRes(void* block) {
    for (auto it = m_memRes.begin(); it != m_memRes.end(); ++it) {
        if (it->block == block) {
            std::uint32_t size = it->size;
            // The callback runs while the record is still in m_memRes and the iterator is used
            // afterwards, so a callback must not add or free blocks itself.
            FreeBlock(*it);
            m_memRes.erase(it);
            return size;
        }
    }
    // Not a block of ours: freeing it here would be undefined; leave it.
    if (block) WriteGameLog("ResourceManager::FreeMemRes,未知的内存块");
    return 0;
}

void ResourceManager::FreeAllMemRes() {
    for (const MEMRES& m : m_memRes) FreeBlock(m);
    m_memRes.clear();
}

std::uint64_t ResourceManager::GetMemResTotal() const {
    std::uint64_t total = 0;
    for (const MEMRES& m : m_memRes) total += m.size;
    return total;
}

int ResourceManager::NewId() {
    // Ids rise by one from the last given: 19840323, then 19840324. After ResetIds the sequence
    // starts over, so ids from before the reset can come up again.
    int id = m_ids.empty() ? kFirstId : m_ids.back() + 1;
    if (m_ids.size() == m_idCapacity) {
        m_idCapacity *= 2;
        m_ids.reserve(m_idCapacity);
    }
    m_ids.push_back(id);
    return id;
}

void ResourceManager::ResetIds() { m_ids.clear(); }

void ResourceManager::Release() {
    // With two or more users this just drops the count; the last one runs the teardown below.
    if (m_nRefCount >= 2) {
        --m_nRefCount;
        return;
    }
    m_nRefCount = 0;
    ResetIds();
    for (auto& [key, entry] : m_entries) UnloadResEntry(entry);
    if (m_pSound->GetSoundFlags() & kSoundLibraryLoaded) m_pSound->UnloadBass();
    // The hook runs while entries, palettes, named values and memory blocks are still in their
    // tables, though the entries' contents are already unloaded.
    if (m_releaseHook) m_releaseHook();
    m_entries.clear();
    m_palettes.clear();
    m_named.clear();
    FreeAllMemRes();
}

void ResourceManager::Fatal(std::string_view what) {
    // A second failure during the shutdown skips the message box and Release and goes straight to
    // the exit.
    if (!m_bDying) {
        m_bDying = true;
        // Stop the engine's ticks first, so nothing re-enters while the box is up.
        if (m_fatalHook) m_fatalHook();
        // The copy supplies the terminating zero for c_str(), which a string_view need not have.
        std::string name(what);
        WriteGameLog("资源载入错误:%s未找到", name.c_str());
        std::string text = "资源:" + name + "未能正确的载入,请重新下载游戏!";
        platform::ShowMessageBox(text, "", platform::MessageBoxType::Ok);
        Release();
    }
    // A failure must not look like success to whoever started the program.
    if (m_exit) m_exit(1);
    // Reached when there is no exit hook or the hook returns, so Fatal never returns.
    // AddResourceByKeys counts on that when it uses the chosen order after a collision.
    std::exit(1);
}

// The pointer is stored without taking ownership; null uninstalls the manager, after which
// GetResourceManager aborts.
void SetResourceManager(ResourceManager* manager) { g_installed = manager; }

ResourceManager& GetResourceManager() {
    if (g_installed == nullptr) {
        // A programming error, never an outside input: say so and stop.
        WriteGameLog("%s", "GetResourceManager: no resource manager is installed");
        std::abort();
    }
    return *g_installed;
}
