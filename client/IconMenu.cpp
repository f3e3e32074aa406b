/*
 * Keeps a tree of popup menus in which the item records of each level run parallel to the actions
 * of its QMenu. Built-in tables are encoded as template bytes, parsed back and appended level by
 * level, so they take the same path as an outside template. Calls that name an item by command
 * search the tree first, and most then repeat themselves by position on the menu that holds it.
 * Insertion and removal must change the records, the actions and the owned sub-menus together,
 * because painting finds a record through its action.
 */
#include "client/IconMenu.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "client/IconMenuStyle.h"
#include "client/core/MenuTemplate.h"
#include "client/SkinManager.h"
#include "platform/Gbk.h"

namespace {

QString FromGbk(std::string_view gbk) { return QString::fromStdString(platform::GbkToUtf8(gbk)); }

// For a popup entry the id is a filler that EncodeTemplate does not write.
struct TemplateItem {
    unsigned flags;
    unsigned id;
    const char16_t* text;  // UTF-16, as the template stores it
};

// Encodes a standard menu template: header 0, 0; then per item the flag
// word, the id unless a popup, and the UTF-16 text with its terminator.
std::vector<std::uint8_t> EncodeTemplate(std::span<const TemplateItem> items) {
    std::vector<std::uint8_t> out(4, 0);
    // Low byte first: 1900 is 0x076C and is written as 6C 07.
    auto word = [&](unsigned w) {
        out.push_back(w & 0xFF);
        out.push_back((w >> 8) & 0xFF);
    };
    for (const auto& it : items) {
        word(it.flags);
        // A popup has no id word in this format; writing one would shift everything read after it.
        if (!(it.flags & MF_POPUP)) word(it.id);
        for (const char16_t* c = it.text; *c; ++c) word(*c);
        word(0);
    }
    return out;
}

// The popup entry comes first and its children follow. MF_END marks the last entry of a level, so
// it stands on the popup, alone at the top, and on 1905, the last child. A new last child must
// take the flag over from 1905. Entries with id 0 and no text become separators in MakeAction.
constexpr TemplateItem kMenu130[] = {
    {MF_POPUP | MF_END, 0, u"玩家"},
    {0, 1900, u"玩家"},
    {0, 0, u""},
    {0, 1901, u"详细信息"},
    {0, 0, u""},
    {0, 1902, u"级别"},
    {0, 1903, u"积分"},
    {0, 1904, u"银子"},
    {0, 0, u""},
    {0, 1906, u"允许看牌"},
    {0, 0, u""},
    {MF_END, 1905, u"呼叫玩家"},
};
// The single child is a placeholder: InstallIconMenuTracker removes it once the real entries are
// in.
constexpr TemplateItem kMenu131[] = {
    {MF_POPUP | MF_END, 0, u"皮肤"},
    {MF_END, kSkinMoreCommand, u"更多皮肤..."},
};

}  // namespace

CIconMenu::CIconMenu() { Create(); }

CIconMenu::~CIconMenu() { DestroyMenu(); }

void CIconMenu::Create() {
    m_style = std::make_unique<IconMenuStyle>(*this);
    m_menu = std::make_unique<QMenu>();
    // QMenu does not take ownership of a style, so m_style has to live until the menu is gone.
    m_menu->setStyle(m_style.get());
}

void CIconMenu::DestroyMenu() {
    if (!m_menu) return;
    // The menu goes first, while its style still exists, and takes the actions it parents with it.
    // The sub-menus follow, each deleting its own menu action. Afterwards m_menu is null, which
    // makes InsertItem and TrackPopupMenu answer 0.
    m_menu.reset();
    m_subMenus.clear();
    m_items.clear();
    m_style.reset();
}

QAction* CIconMenu::MakeAction(CIconMenuData& d) {
    QAction* a = nullptr;
    if (d.nFlags & MF_POPUP) {
        auto* sub = reinterpret_cast<CIconMenu*>(d.command);
        // The sub-menu's own action is used so that Qt opens it on hover; it belongs to the
        // sub-menu's QMenu, not to this one.
        a = sub->GetQMenu()->menuAction();
        a->setText(d.strText);
    } else if (d.command == 0 || (d.nFlags & MF_SEPARATOR)) {
        // Command 0 makes a separator even when a text is given, since 0 is also the answer for
        // nothing chosen.
        a = new QAction(m_menu.get());
        a->setSeparator(true);
    } else {
        a = new QAction(d.strText, m_menu.get());
        a->setData(QVariant::fromValue<qulonglong>(d.command));
        // Checkable has to come first, because setChecked does nothing on an action that is not
        // checkable.
        a->setCheckable((d.nFlags & MF_CHECKED) != 0);
        a->setChecked((d.nFlags & MF_CHECKED) != 0);
    }
    a->setEnabled(!(d.nFlags & (MF_GRAYED | MF_DISABLED)));
    d.action = a;
    return a;
}

bool CIconMenu::AppendItem(std::string_view text, unsigned flags, std::uintptr_t command) {
    // -1 becomes the largest unsigned value, which InsertItem treats as past the end and so
    // appends.
    return InsertItem(static_cast<unsigned>(-1), flags | MF_BYPOSITION, command, text) != 0;
}

int CIconMenu::InsertItem(unsigned position, unsigned flags, std::uintptr_t command, std::string_view text) {
    if (!m_menu) return 0;
    if (!(flags & MF_BYPOSITION)) {
        // Without MF_BYPOSITION the position is a command; the new item goes before the item that
        // has it, in whichever sub-menu that is.
        auto [owner, pos] = FindItemOwner(position);
        if (!owner) return 0;
        return owner->InsertItem(static_cast<unsigned>(pos), flags | MF_BYPOSITION, command, text);
    }
    // MakeAction dereferences a popup's command as a CIconMenu pointer, so null must stop here.
    if ((flags & MF_POPUP) && command == 0) return 0;
    auto d = std::make_unique<CIconMenuData>();
    d->strText = FromGbk(text);
    // MF_BYPOSITION describes the call and MF_END the template, so neither is kept with the item.
    d->nFlags = (flags & ~(MF_BYPOSITION | MF_END)) | MF_OWNERDRAW;
    d->command = command;
    const int at = position >= m_items.size() ? static_cast<int>(m_items.size()) : static_cast<int>(position);
    QAction* a = MakeAction(*d);
    // A null action makes Qt append. Action and record go in at the same index, which keeps both
    // lists in step.
    QAction* before = at < static_cast<int>(m_items.size()) ? m_items[at]->action : nullptr;
    m_menu->insertAction(before, a);
    // From here the sub-menu is owned, so it must come from new and the caller must not delete it.
    // When 0 is returned it still belongs to the caller.
    if (flags & MF_POPUP) m_subMenus.emplace_back(reinterpret_cast<CIconMenu*>(command));
    m_items.insert(m_items.begin() + at, std::move(d));
    return 1;
}

int CIconMenu::LoadMenu(int resourceId) {
    std::span<const TemplateItem> items;
    if (resourceId == 130) items = kMenu130;
    else if (resourceId == 131) items = kMenu131;
    else return 0;
    const auto bytes = EncodeTemplate(items);
    return LoadMenuTemplate(bytes);
}

int CIconMenu::LoadMenuTemplate(std::span<const std::uint8_t> bytes) {
    // The old content is dropped before parsing, so a template that fails leaves an empty menu,
    // not the previous one.
    DestroyMenu();
    Create();
    auto items = ParseMenuTemplate(bytes);
    if (!items) return 0;
    AppendTemplateItems(*items);
    // Only the sub-menus' items are owner-drawn.
    m_bPlainTop = true;
    // The style itself asks IsOwnerDrawn, which reads m_bPlainTop; sub-menus are CIconMenu objects
    // of their own and keep their painting.
    for (auto& d : m_items) d->nFlags &= ~MF_OWNERDRAW;
    return 1;
}

void CIconMenu::AppendTemplateItems(const std::vector<MENUTEMPLATEITEM>& items) {
    for (const MENUTEMPLATEITEM& item : items) {
        if (item.nFlags & MF_POPUP) {
            auto* sub = new CIconMenu;
            // The sub-menu is filled before AppendItem hands it over to this menu.
            sub->AppendTemplateItems(item.children);
            AppendItem(item.strText, item.nFlags, reinterpret_cast<std::uintptr_t>(sub));
        } else {
            AppendItem(item.strText, item.nFlags, item.nCommand);
        }
    }
}

std::pair<CIconMenu*, int> CIconMenu::FindItemOwner(std::uintptr_t command) {
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const auto& d = *m_items[i];
        if (d.nFlags & MF_POPUP) {
            // Children are searched before the popup's own command is compared. With duplicate
            // commands the first in this order wins, and a search for 0 finds a separator if there
            // is one.
            auto found = reinterpret_cast<CIconMenu*>(d.command)->FindItemOwner(command);
            if (found.first) return found;
        }
        if (d.command == command) return {this, i};
    }
    return {nullptr, -1};
}

int CIconMenu::SetItemImage(const char* text, std::uintptr_t command, std::span<const QPixmap> images, int index) {
    auto [owner, pos] = FindItemOwner(command);
    if (!owner) return 0;
    auto& d = *owner->m_items[pos];
    if (text) {
        d.strText = FromGbk(text);
        d.action->setText(d.strText);
    }
    // Set even when no picture is copied below; the item is then drawn with an empty picture cell,
    // which also takes the place of a check mark.
    d.bHasPicture = true;
    d.picture = QPixmap();
    d.nImage = -1;
    if (index >= 0 && static_cast<std::size_t>(index) < images.size() && !images[index].isNull()) {
        // Copies the top left 16 by 15 pixels, the size of the cell.
        d.picture = images[index].copy(0, 0, kIconMenuPicW, kIconMenuPicH);
        d.nImage = 0;
    }
    d.nFlags |= MF_OWNERDRAW;
    owner->m_menu->update();
    return 1;
}

int CIconMenu::SetItemText(std::uintptr_t idOrPos, std::string_view text, unsigned flags) {
    if (!(flags & MF_BYPOSITION)) {
        auto [owner, pos] = FindItemOwner(idOrPos);
        if (!owner) return 0;
        return owner->SetItemText(static_cast<std::uintptr_t>(pos), text, flags | MF_BYPOSITION);
    }
    if (idOrPos >= m_items.size()) return 0;
    auto& d = *m_items[idOrPos];
    d.strText = FromGbk(text);
    if (d.action) d.action->setText(d.strText);
    return 1;
}

bool CIconMenu::RemoveMenu(std::uintptr_t idOrPos, unsigned flags) {
    if (!m_menu) return false;
    if (!(flags & MF_BYPOSITION)) {
        auto [owner, pos] = FindItemOwner(idOrPos);
        return owner && owner->RemoveMenu(static_cast<std::uintptr_t>(pos), flags | MF_BYPOSITION);
    }
    if (idOrPos >= m_items.size()) return false;
    auto it = m_items.begin() + static_cast<std::ptrdiff_t>(idOrPos);
    CIconMenuData& d = **it;
    if (d.nFlags & MF_POPUP) {
        auto* sub = reinterpret_cast<CIconMenu*>(d.command);
        // The action is only detached here; it dies with the sub-menu's QMenu when the m_subMenus
        // entry is erased. The record d is gone after m_items.erase, which is why sub was copied
        // out first.
        m_menu->removeAction(d.action);
        while (sub->GetMenuItemCount() > 0)
            sub->RemoveMenu(static_cast<std::uintptr_t>(sub->GetMenuItemCount() - 1), MF_BYPOSITION);
        m_items.erase(it);
        std::erase_if(m_subMenus, [sub](const auto& p) { return p.get() == sub; });
        return true;
    }
    // Copied because erasing the record ends d. The menu parents this action, and removeAction
    // only detaches it, so it is deleted by hand.
    QAction* a = d.action;
    m_items.erase(it);
    m_menu->removeAction(a);
    delete a;
    return true;
}

bool CIconMenu::EnableMenuItem(std::uintptr_t command, unsigned flags) {
    auto [owner, pos] = FindItemOwner(command);
    if (!owner) return false;
    CIconMenuData& d = *owner->m_items[static_cast<std::size_t>(pos)];
    // Only the two grey bits change: a checked item 0x8 greyed with 0x1 becomes 0x9, and flags 0
    // bring back 0x8.
    d.nFlags = (d.nFlags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    if (d.action) d.action->setEnabled(!(d.nFlags & (MF_GRAYED | MF_DISABLED)));
    return true;
}

CIconMenu* CIconMenu::GetSubMenu(int position) const {
    const CIconMenuData* d = GetItemData(position);
    return d && (d->nFlags & MF_POPUP) ? reinterpret_cast<CIconMenu*>(d->command) : nullptr;
}

const CIconMenuData* CIconMenu::GetItemData(int position) const {
    if (position < 0 || position >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[position].get();
}

std::uintptr_t CIconMenu::GetItemCommand(int position) const {
    const CIconMenuData* d = GetItemData(position);
    return d ? d->command : 0;
}

std::string CIconMenu::GetItemText(int position) const {
    const CIconMenuData* d = GetItemData(position);
    return d ? platform::Utf8ToGbk(d->strText.toStdString()) : std::string();
}

// Looks at this level only; each sub-menu has its own style, which asks its own menu.
const CIconMenuData* CIconMenu::FindData(const QAction* action) const {
    if (!action) return nullptr;
    for (const auto& d : m_items)
        if (d->action == action) return d.get();
    return nullptr;
}

int CIconMenu::TrackPopupMenu(int x, int y, QWidget* owner, bool rightAlign) {
    if (!m_menu || m_items.empty()) return 0;
    (void)owner;
    QPoint at(x, y);
    // With x 300 and a width of 120 the menu starts at 180.
    if (rightAlign) at.rx() -= m_menu->sizeHint().width();
    // Blocks until the menu closes and gives null when it is dismissed. An item chosen in a nested
    // menu is returned too, with its command in data().
    QAction* chosen = m_menu->exec(at);
    if (!chosen || chosen->isSeparator() || chosen->menu()) return 0;
    return static_cast<int>(chosen->data().toULongLong());
}

void InstallIconMenuTracker(CSkinManager& skins) {
    skins.SetMenuTracker([](std::span<const SkinMenuEntry> entries, int x, int y, QWidget* owner) {
        CIconMenu menu;
        if (!menu.LoadMenu(131)) return 0;
        CIconMenu* sub = menu.GetSubMenu(0);
        if (!sub) return 0;
        // Counted before the entries are appended behind the placeholders, so removing position 0
        // that many times takes just the placeholders. With no entries the sub-menu ends up empty
        // and TrackPopupMenu answers 0.
        const int placeholders = sub->GetMenuItemCount();
        for (const auto& e : entries)
            sub->AppendItem(e.strText, e.bChecked ? MF_CHECKED : 0u, static_cast<std::uintptr_t>(e.nCommand));
        for (int i = 0; i < placeholders; ++i) sub->RemoveMenu(0, MF_BYPOSITION);
        // The sub-menu is shown directly, since the loaded top level only holds it. The local menu
        // owns it and outlives the blocking call.
        return sub->TrackPopupMenu(x, y, owner, true);
    });
}
