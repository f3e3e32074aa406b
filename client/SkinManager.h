// CSkinManager: which skins are installed, which one is current, and what the
// current skin's skin.ini says. A skin is a folder under "skins" of the
// program folder holding a "skin.ini" and the pictures it names. The skin
// module (platform/ui/SkinLibrary.h) draws the windows from that file; the
// framework's panes read their sizes, colours and pictures through this class.
//
// The setting is "SKIN" "Path" of the game's ini file: the full path of the
// current skin.ini. Paths are GBK text with '/' separators, spelt as the
// folders are on disk (the program folder's own text, as GetExeDir gives it).
// A setting that does not lie inside the skins folder is not taken: it is
// handled like a setting that names no file, so a hand-edited or planted
// path can never make the client read a skin from elsewhere. Likewise a
// picture named by the skin.ini that would leave the skin's folder answers
// the folder alone, as a missing key does.
//
// Every key is read afresh from the current skin.ini; nothing is cached.
// With no current skin the reads answer their defaults.
//
// The skin menu: BuildSkinMenu gives its entries (skins in ascending number,
// the current one checked, a separator, then "更多皮肤..." 20000), and
// TrackSkinMenu shows them right-aligned at a point through the installed
// tracker. The icon menu installs its own tracker; until then a plain QMenu
// shows them. User-interface thread only.
#pragma once

#include <QIcon>

#include <array>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/ClientUtil.h"

class IAppServices;
class QWidget;

// One entry of the skin menu; command 0 is a separator.
struct SkinMenuEntry {
    int nCommand = 0;
    std::string strText;  // GBK
    bool bChecked = false;
};

inline constexpr int kSkinMoreCommand = 20000;   // "更多皮肤..."
inline constexpr int kSkinFirstCommand = 20001;  // + skin number

// Shows the entries as a popup menu whose right edge is at x and top at y
// (screen coordinates), owned by `owner`; answers the chosen command, 0 when
// the menu is dismissed.
using SkinMenuTracker = std::function<int(std::span<const SkinMenuEntry> entries, int x, int y, QWidget* owner)>;

class CSkinManager {
public:
    // The current skin is kept in the services' game ini file; without
    // services nothing is read or saved there.
    explicit CSkinManager(IAppServices* services = nullptr);
    virtual ~CSkinManager();
    CSkinManager(const CSkinManager&) = delete;
    CSkinManager& operator=(const CSkinManager&) = delete;

    // Start-up: takes the setting (repaired to skins/skin1 when it names no
    // usable file), lists the skins and loads the current one into the skin
    // module; answers the module's result, 0 with no skin.
    virtual int LoadSkin();
    // Exit: the skin module drops the skin; the current path becomes empty.
    virtual void UnloadSkin();
    // Numbers the skin folders that hold a skin.ini from 0, in listing order.
    virtual void EnumSkins();
    // The current path := path, written to "SKIN" "Path" of the game's ini.
    virtual void SaveSkinPath(const std::string& path);
    virtual bool HasSkin() const { return !m_strSkinPath.empty(); }
    // Equal to the current path, without regard to case or separator.
    virtual bool IsCurrentSkin(std::string_view path) const;
    // The number of the current skin in the table, -1 when none.
    virtual int FindSkinIndex() const;
    virtual int TrackSkinMenu(int x, int y, QWidget* owner);
    virtual std::string GetSkinPath() const { return m_strSkinPath; }
    // The current skin's folder with its closing '/'; empty with no skin.
    virtual std::string GetSkinDir() const;
    // The skin folder followed by the file named under the key of
    // "JPGResource" or "BitmapResource"; the folder alone when absent.
    virtual std::string GetJpgResource(std::string_view key) const;
    virtual std::string GetSkinBitmapPath(std::string_view key) const;
    // "SKIN" "Name" of that skin.ini, "方案" when absent.
    virtual std::string GetSkinName(std::string_view skinIni) const;
    // "skin.ico" beside that skin.ini at its own sizes; null when it does
    // not load.
    virtual QIcon LoadSkinIcon(std::string_view skinIni) const;
    // "r g b" of the key in the current skin.ini, the default when empty.
    virtual ColorRef ReadColor(std::string_view section, std::string_view key, ColorRef def) const;
    virtual int GetDlgBarBkLeftWidth() const;
    virtual int GetAdvertLeft() const;
    virtual int GetAdvertTop() const;
    virtual int GetButtonWidth() const;
    virtual int GetButtonHeight() const;
    virtual int GetSplitterWidth() const;
    virtual int GetSplitterHeight() const;
    // LeftIn, LeftOut, RightIn, RightOut.
    virtual std::array<ColorRef, 4> GetFrameColors() const;

    // The menu's entries as TrackSkinMenu shows them.
    std::vector<SkinMenuEntry> BuildSkinMenu() const;
    // An empty tracker restores the plain QMenu.
    void SetMenuTracker(SkinMenuTracker tracker) { m_tracker = std::move(tracker); }

    // Read and set by the main frame.
    const std::map<int, std::string>& GetSkinTable() const { return m_skins; }
    const std::string& GetChosenPath() const { return m_strChosenPath; }
    void SetChosenPath(std::string path) { m_strChosenPath = std::move(path); }

private:
    std::string GameIniPath() const;
    int ReadInt(std::string_view section, std::string_view key, int def) const;

    IAppServices* m_pServices;
    std::string m_strSkinPath;
    std::string m_strChosenPath;
    std::map<int, std::string> m_skins;
    SkinMenuTracker m_tracker;
};
