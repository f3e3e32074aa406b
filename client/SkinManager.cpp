/*
 * Finds the installed skins, keeps the path of the current one and reads its settings. LoadSkin
 * comes first: it takes the skin.ini named in the game ini or falls back to skin1, has EnumSkins
 * number the skins, and loads the chosen one. The menu and FindSkinIndex work from that numbered
 * map. The resource, number and colour getters build a CSkinIni from m_strSkinPath at each call,
 * so they follow a change of the path at once.
 */
#include "client/SkinManager.h"

#include <QAction>
#include <QImageReader>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "client/AppServices.h"
#include "client/core/SkinIni.h"
#include "net/ZokLog.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SkinLibrary.h"

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> SkinsFolder() { return platform::ResolveUnder(platform::ProgramDir(), "skins"); }

bool IsFile(const fs::path& p) {
    // The error_code form answers false for a missing or unreachable path instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Lower-cased with '/' separators, for comparisons as Windows makes them.
std::string FoldPath(std::string_view gbkPath) {
    std::string s = platform::ToSlashes(gbkPath);
    platform::GbkToLower(s);
    return s;
}

// Folder names in the order an NTFS listing gives them: by the upper-cased
// name, so skin numbers do not depend on the file system's own order.
bool NtfsLess(const std::string& a, const std::string& b) {
    // Works on unsigned bytes, so those above ASCII sort after it. Upper-casing matters for '_'
    // (0x5F): "skinb" comes before "skin_a" because 'B' is 0x42, which lower-casing would reverse.
    // Digits compare one by one, so "skin10" comes before "skin2".
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
        return upper(static_cast<unsigned char>(x)) < upper(static_cast<unsigned char>(y));
    });
}

// The plain menu used until the icon menu installs its tracker.
int TrackWithQMenu(std::span<const SkinMenuEntry> entries, int x, int y, QWidget* owner) {
    QMenu menu(owner);
    for (const SkinMenuEntry& e : entries) {
        // Command 0 marks a separator, and is also the result when the menu is dismissed, so no
        // real entry may use it.
        if (e.nCommand == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(platform::ui::FromGbk(e.strText));
        a->setData(e.nCommand);
        // Only the current skin's entry is checkable; the others show no empty check box.
        a->setCheckable(e.bChecked);
        a->setChecked(e.bChecked);
    }
    // The size must be settled before exec, since the menu opens with its right edge at x: with x
    // = 500 and a width of 180 it starts at 320.
    menu.ensurePolished();
    menu.adjustSize();
    QAction* chosen = menu.exec(QPoint(x - menu.sizeHint().width(), y));
    return chosen ? chosen->data().toInt() : 0;
}

}  // namespace

CSkinManager::CSkinManager(IAppServices* services) : m_pServices(services) {}

// An empty path stands for no ini; LoadSkin and SaveSkinPath then skip the file.
std::string CSkinManager::GameIniPath() const { return m_pServices ? m_pServices->GetGameIniPath() : std::string(); }
CSkinManager::~CSkinManager() = default;

int CSkinManager::LoadSkin() {
    const std::string ini = GameIniPath();
    const std::string setting = ini.empty()
                                    ? std::string()
                                    : platform::GetPrivateProfileString("SKIN", "Path", "", platform::GbkToPath(ini));
    // The setting is the player's own: any skin.ini it names is taken, in
    // the skins folder or not. It holds a full path (SaveSkinPath writes
    // one); a relative one would depend on the folder the program was
    // started from and is not taken.
    std::optional<fs::path> current;
    if (!setting.empty()) {
        const fs::path named = platform::GbkToPath(setting);
        if (named.is_absolute()) {
            // Spelt as on disk, letter case as Windows ignores it.
            const fs::path spelt = platform::ResolveCase(named.lexically_normal());
            if (IsFile(spelt)) current = spelt;
        }
        if (!current) ZokLog("skin setting names no skin file; skin1 is taken");
    }
    if (current) {
        // A valid setting is taken without writing it back, while the fallback goes through
        // SaveSkinPath so that the next run finds it in the ini.
        m_strSkinPath = platform::PathToGbk(*current);
    } else if (auto first = platform::ResolveUnder(platform::ProgramDir(), "skins/skin1/skin.ini");
               first && IsFile(*first)) {
        SaveSkinPath(platform::PathToGbk(*first));
    }
    // Runs even when no current skin was found, so the menu can still offer the installed ones.
    EnumSkins();
    if (m_strSkinPath.empty()) return 0;
    return platform::ui::SkinLoad(m_strSkinPath, 1);
}

void CSkinManager::UnloadSkin() {
    // A second call finds the path empty and does not remove the skin again. The numbered skins
    // stay known.
    if (m_strSkinPath.empty()) return;
    platform::ui::SkinRemove();
    m_strSkinPath.clear();
}

void CSkinManager::EnumSkins() {
    auto skins = SkinsFolder();
    if (!skins) return;
    std::vector<fs::path> folders;
    std::error_code ec;
    // An error while stepping ends the walk; the folders collected so far are still used.
    for (fs::directory_iterator it(*skins, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, so that one unreadable entry is passed over without ending the loop
        // through ec.
        std::error_code dirEc;
        if (it->is_directory(dirEc)) folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
        return NtfsLess(a.filename().string(), b.filename().string());
    });
    int number = 0;
    for (const fs::path& folder : folders) {
        auto ini = platform::ResolveUnder(folder, "skin.ini");
        // The number rises only for folders that are kept, so there are no gaps: of a, b and c,
        // with no skin.ini in b, a becomes 0 and c becomes 1.
        if (!ini || !IsFile(*ini)) continue;
        std::string gbk = platform::PathToGbk(*ini);
        // A folder name that GBK cannot spell could never be opened again.
        if (platform::GbkToPath(gbk) != *ini) continue;
        m_skins[number++] = std::move(gbk);
    }
}

void CSkinManager::SaveSkinPath(const std::string& path) {
    // Set before the ini is looked up, so the skin becomes current even when there is nowhere to
    // save it.
    m_strSkinPath = path;
    const std::string ini = GameIniPath();
    if (ini.empty()) return;
    // A failed write is not reported; the skin stays current for this run.
    (void)platform::WritePrivateProfileString("SKIN", "Path", path, platform::GbkToPath(ini));
}

// Both sides are folded, so paths that differ only in letter case or slash direction count as the
// same skin.
bool CSkinManager::IsCurrentSkin(std::string_view path) const { return FoldPath(path) == FoldPath(m_strSkinPath); }

int CSkinManager::FindSkinIndex() const {
    for (const auto& [number, path] : m_skins) {
        if (IsCurrentSkin(path)) return number;
    }
    // Reached when the current skin lies outside the skins folder, which LoadSkin allows, or when
    // there is none.
    return -1;
}

std::vector<SkinMenuEntry> CSkinManager::BuildSkinMenu() const {
    std::vector<SkinMenuEntry> entries;
    for (const auto& [number, path] : m_skins) {
        // The skin with number 2 gets kSkinFirstCommand + 2; subtracting the base from the chosen
        // command gives back its key in m_skins.
        entries.push_back({kSkinFirstCommand + number, GetSkinName(path), IsCurrentSkin(path)});
    }
    // The blank entry is the separator, left out when no skin stands above it.
    if (!entries.empty()) entries.push_back({});
    entries.push_back({kSkinMoreCommand, "更多皮肤...", false});
    return entries;
}

int CSkinManager::TrackSkinMenu(int x, int y, QWidget* owner) {
    std::vector<SkinMenuEntry> entries = BuildSkinMenu();
    return m_tracker ? m_tracker(entries, x, y, owner) : TrackWithQMenu(entries, x, y, owner);
}

std::string CSkinManager::GetSkinDir() const { return SkinFolderOf(m_strSkinPath); }

std::string CSkinManager::GetJpgResource(std::string_view key) const {
    return CSkinIni(m_strSkinPath).ResourcePath("JPGResource", key);
}

std::string CSkinManager::GetSkinBitmapPath(std::string_view key) const {
    return CSkinIni(m_strSkinPath).ResourcePath("BitmapResource", key);
}

std::string CSkinManager::GetSkinName(std::string_view skinIni) const { return CSkinIni(std::string(skinIni)).Name(); }

QIcon CSkinManager::LoadSkinIcon(std::string_view skinIni) const {
    std::string dir = SkinFolderOf(skinIni);
    if (dir.empty()) return {};
    auto file = platform::ResolveUnder(platform::GbkToPath(dir), "skin.ico");
    if (!file || !IsFile(*file)) return {};
    QIcon icon;
    QImageReader reader(QString::fromStdString(file->string()));
    // Every image of the file, each at its own size; bounded by the count
    // the reader reports.
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        QImage img;
        // A bad image ends the loop, and the icon keeps the sizes read before it.
        if (!reader.read(&img)) break;
        icon.addPixmap(QPixmap::fromImage(img));
        if (!reader.jumpToNextImage()) break;
    }
    return icon;
}

int CSkinManager::ReadInt(std::string_view section, std::string_view key, int def) const {
    return CSkinIni(m_strSkinPath).ReadInt(section, key, def);
}

ColorRef CSkinManager::ReadColor(std::string_view section, std::string_view key, ColorRef def) const {
    return CSkinIni(m_strSkinPath).ReadColor(section, key, def);
}

// For this and the getters below, the last argument is the default handed to the skin's ini
// reader, such as 8 for the vertical splitter and 6 for the horizontal one.
int CSkinManager::GetDlgBarBkLeftWidth() const { return ReadInt("BitmapResource", "DlgBarBKLeftWidth", 0); }
int CSkinManager::GetAdvertLeft() const { return ReadInt("DLGBAR", "AdvertLeft", 3); }
int CSkinManager::GetAdvertTop() const { return ReadInt("DLGBAR", "AdvertTop", 3); }
int CSkinManager::GetButtonWidth() const { return ReadInt("DLGBAR", "BTNWidth", 0); }
int CSkinManager::GetButtonHeight() const { return ReadInt("DLGBAR", "BTNHeight", 0); }
int CSkinManager::GetSplitterWidth() const { return ReadInt("SPLITTER", "VerWidth", 8); }
int CSkinManager::GetSplitterHeight() const { return ReadInt("SPLITTER", "HorHeight", 6); }

// Read afresh at each call; a caller that keeps the array holds the old colours after a skin
// change.
std::array<ColorRef, 4> CSkinManager::GetFrameColors() const { return CSkinIni(m_strSkinPath).FrameColors(); }
