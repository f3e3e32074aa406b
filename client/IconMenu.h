// CIconMenu: the client's popup menu whose sub-menu items are painted by the
// program (a picture column, drawn check marks, a bold default item). It is
// a QMenu with an IconMenuStyle; every item is a QAction whose data() holds
// the command. A popup item's command is the CIconMenu* of its sub-menu,
// which the menu then owns. Texts come and go as GBK.
//
// InstallIconMenuTracker makes the skin manager show its menu through a
// CIconMenu loaded from menu 131. User-interface thread only.
#pragma once

#include <QPixmap>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/ClientUtil.h"

class QAction;
class QMenu;
class QWidget;
class CSkinManager;
class IconMenuStyle;
struct MENUTEMPLATEITEM;

inline constexpr unsigned MF_GRAYED = 0x1;
inline constexpr unsigned MF_DISABLED = 0x2;
inline constexpr unsigned MF_CHECKED = 0x8;
inline constexpr unsigned MF_POPUP = 0x10;
inline constexpr unsigned MF_END = 0x80;
inline constexpr unsigned MF_OWNERDRAW = 0x100;
inline constexpr unsigned MF_BYPOSITION = 0x400;
inline constexpr unsigned MF_SEPARATOR = 0x800;

struct CIconMenuData {
    QString strText;
    bool bHasPicture = false;  // set by SetItemImage, even when no picture was copied
    QPixmap picture;
    int nImage = -1;  // 0 with a picture
    unsigned nFlags = 0;
    std::uintptr_t command = 0;
    QAction* action = nullptr;
};

class CIconMenu {
public:
    static constexpr ColorRef kGreyText = MakeRgb(128, 128, 128);

    CIconMenu();
    ~CIconMenu();
    CIconMenu(const CIconMenu&) = delete;
    CIconMenu& operator=(const CIconMenu&) = delete;

    // Menus 130 (player list) and 131 (skins); 0 for any other id.
    int LoadMenu(int resourceId);
    // From a standard menu template; 0 when it does not parse.
    int LoadMenuTemplate(std::span<const std::uint8_t> bytes);
    bool AppendItem(std::string_view text, unsigned flags, std::uintptr_t command);
    int InsertItem(unsigned position, unsigned flags, std::uintptr_t command, std::string_view text);
    // images: the image list; index below 0 (or past the list) copies nothing.
    int SetItemImage(const char* text, std::uintptr_t command, std::span<const QPixmap> images, int index);
    int SetItemText(std::uintptr_t idOrPos, std::string_view text, unsigned flags);
    bool RemoveMenu(std::uintptr_t idOrPos, unsigned flags);
    // Greys (MF_GRAYED or MF_DISABLED) or enables the item of that command.
    bool EnableMenuItem(std::uintptr_t command, unsigned flags);
    void SetDefaultItem(std::uintptr_t command) { m_nDefault = command; }
    std::uintptr_t GetDefaultItem() const { return m_nDefault; }
    void DestroyMenu();

    CIconMenu* GetSubMenu(int position) const;
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    std::uintptr_t GetItemCommand(int position) const;
    std::string GetItemText(int position) const;  // GBK; empty past the end
    const CIconMenuData* GetItemData(int position) const;
    // Depth first: the menu and position holding the command, or {nullptr, -1}.
    std::pair<CIconMenu*, int> FindItemOwner(std::uintptr_t command);

    // Shows the menu at (x, y), its right edge there when rightAlign; answers
    // the chosen command, 0 when dismissed.
    int TrackPopupMenu(int x, int y, QWidget* owner, bool rightAlign);

    QMenu* GetQMenu() const { return m_menu.get(); }
    bool IsOwnerDrawn() const { return !m_bPlainTop; }
    const CIconMenuData* FindData(const QAction* action) const;

private:
    QAction* MakeAction(CIconMenuData& data);
    void Create();
    void AppendTemplateItems(const std::vector<MENUTEMPLATEITEM>& items);

    std::unique_ptr<IconMenuStyle> m_style;  // outlives m_menu
    std::unique_ptr<QMenu> m_menu;
    std::vector<std::unique_ptr<CIconMenuData>> m_items;
    std::vector<std::unique_ptr<CIconMenu>> m_subMenus;
    std::uintptr_t m_nDefault = 0;
    bool m_bPlainTop = false;  // top level of a loaded menu: plain items
};

// Installs a CIconMenu tracker into the skin manager.
void InstallIconMenuTracker(CSkinManager& skins);
