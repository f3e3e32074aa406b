/*
 * Keeps a row of buttons lined up inside a framed bar, holding entity and control ids and
 * resolving them through m_pSystem at each use. Create makes the bar and its slots; Build sizes
 * the bar and makes the pieces, Layout places them and derives the slot offsets, and Reposition
 * moves the buttons there. Resize empties the slots, rebuilds and puts the buttons back. OnMessage
 * turns pointer messages into fades, with m_bOpen recording which way the bar last went.
 */
#include "engine/ButtonFrame.h"

#include <algorithm>

#include "engine/ApplyActions.h"
#include "engine/CanvasEntity.h"
#include "engine/MouseState.h"
#include "engine/ResPicture.h"

namespace {
// Indices into both the pictures and m_pieces. The middle must stay last: Build uses its picture
// for piece 2 and all after it.
constexpr int kLeft = 0, kRight = 1, kMiddle = 2;

// Only picture and canvas buttons take part in the bar's fading.
bool Fades(const CEngineEntity* e) { return e && (e->GetKind() == BIT_SINGLE || e->GetKind() == ENTITY_CANVAS); }
}  // namespace

BUTTONFRAME::~BUTTONFRAME() { BUTTONFRAME::ReleaseData(); }

// Only the ids are forgotten; no entity or control is destroyed here.
void BUTTONFRAME::ReleaseData() {
    m_slots.clear();
    m_pieces.clear();
}

void BUTTONFRAME::Destroy() { ReleaseData(); }

// Null before Create has made a bar or once the entity is gone, so callers test the result each
// time.
CEngineEntity* BUTTONFRAME::GetBar() const { return m_pSystem ? m_pSystem->GetEntity(m_nBar) : nullptr; }

int BUTTONFRAME::Create(int slots, const FramePictures* pictures, std::uint32_t flags) {
    if (!m_pSystem) return 0;
    CEngineEntity* bar = m_pSystem->CreateEntity(ENTITY_PLAIN, "某平面", 0, 0, 0, 0, 0.0, 1, 0, 1.0);
    if (!bar) return 0;
    bar->AttachToPlane(&m_pSystem->GetDisplay(), kControlPlane);
    m_nBar = bar->GetId();
    BindEntity(bar);
    // A negative count becomes 0, since the cast to an unsigned size would otherwise ask for an
    // enormous vector.
    m_slots.assign(std::size_t(std::max(slots, 0)), SLOT{});
    m_nFlags = flags;
    m_bCreated = true;
    if (pictures) {
        m_pictures = *pictures;
        m_bHasPictures = true;
        // Comes last because Build reads the bar id, the slot count and the pictures set above.
        // Without pictures the bar has slots but no pieces until Resize supplies some.
        Build();
    }
    return 1;
}

int BUTTONFRAME::SetMessage(std::uint32_t slot, std::uint32_t code, std::uint32_t target) {
    CONTROLREC* rec = GetControl();
    if (!m_bCreated || !rec) {
        if (m_pSystem) m_pSystem->Log("按键框控件设定错误，框体尚未初始化");
        return 0;
    }
    rec->SetMessage(slot, code, target);
    return 1;
}

bool BUTTONFRAME::InRange(int index, const char* error) const {
    if (index >= 0 && std::size_t(index) < m_slots.size()) return true;
    if (m_pSystem) m_pSystem->Log(error);
    return false;
}

// Null for an empty slot and for a control that no longer exists. Callers should not keep the
// pointer across calls that may delete controls.
CONTROLREC* BUTTONFRAME::SlotControl(const SLOT& slot) const {
    return slot.nControl && m_pSystem ? m_pSystem->GetControl(slot.nControl) : nullptr;
}

// Uses m_pSystem unchecked; Build and Resize have tested it before calling.
void BUTTONFRAME::DestroyPieces() {
    for (std::uint32_t id : m_pieces) m_pSystem->DestroyEntity(id);
    m_pieces.clear();
}

void BUTTONFRAME::Build() {
    CEngineEntity* bar = GetBar();
    if (!bar || !m_bHasPictures) return;
    const PICTUREFRAME &L = m_pictures[kLeft], &R = m_pictures[kRight], &M = m_pictures[kMiddle];
    const int n = GetSlotCount();
    // Three slots of 40 between ends of 10 make a bar 140 wide. The height comes from the left end
    // alone.
    bar->SetSize(n * M.width + R.width + L.width, L.height);
    bar->Redraw();
    DestroyPieces();
    for (int i = 0; i < n + 2; ++i) {
        // Piece 0 takes the left picture, 1 the right and every later one the middle. This is a
        // copy, so the back colour set below does not alter m_pictures.
        PICTUREFRAME frame = m_pictures[std::size_t(std::min(i, kMiddle))];
        frame.nBackColor = kNoColor;
        CFrameAnimEntity* piece = NewPicture(kControlPlane, bar->GetX(), bar->GetY(), frame, "框体位图");
        // A piece that could not be made leaves m_pieces short, and Layout then refuses to place
        // anything.
        if (!piece) continue;
        // Pieces sit one layer above the bar's number and OnButton puts buttons at two, keeping
        // the three apart.
        piece->SetLayer(bar->GetLayer() + 1);
        // A bar rebuilt while shown or faded keeps its look: the new pieces
        // take its visibility and alpha, as linked pieces would have.
        piece->SetAlpha(bar->GetAlpha());
        if (bar->IsShown()) piece->Show();
        bar->LinkChild(piece, FOLLOW_GROUP_SIZE);
        m_pieces.push_back(piece->GetId());
    }
    Layout();
}

void BUTTONFRAME::Layout() {
    CEngineEntity* bar = GetBar();
    // The indexing below needs exactly two ends and one middle piece per slot.
    if (!bar || !m_bHasPictures || m_pieces.size() != m_slots.size() + 2) return;
    const PICTUREFRAME &L = m_pictures[kLeft], &R = m_pictures[kRight], &M = m_pictures[kMiddle];
    const int bx = bar->GetX(), by = bar->GetY();
    // Positions are centres, with half widths rounded up. A bar 140 wide at x 200 starts at 130; a
    // left end of 10 is centred at 135, and middles of 40 at 160, 200 and 240, giving slot offsets
    // -40, 0 and 40. The right end follows at 265.
    int left = bx - (bar->GetWidth() + 1) / 2;
    auto place = [&](std::uint32_t id, int x) {
        if (CEngineEntity* piece = m_pSystem->GetEntity(id)) {
            piece->MoveTo(x, by);
            piece->Redraw();
        }
    };
    place(m_pieces[kLeft], left + (L.width + 1) / 2);
    left += L.width;
    for (std::size_t k = 0; k < m_slots.size(); ++k) {
        const int x = left + (M.width + 1) / 2;
        place(m_pieces[kMiddle + k], x);
        // Stored relative to the bar, so Reposition can add the bar's current position without a
        // new Layout.
        m_slots[k].x = x - bx;
        m_slots[k].y = 0;
        left += M.width;
    }
    place(m_pieces[kRight], left + (R.width + 1) / 2);
    Reposition();
}

// Slots whose control or entity is gone are skipped and not counted. Until Layout has run the
// offsets are 0, which puts buttons on the bar's centre.
int BUTTONFRAME::Reposition() {
    CEngineEntity* bar = GetBar();
    if (!bar) return 0;
    int count = 0;
    for (const SLOT& slot : m_slots) {
        CONTROLREC* rec = SlotControl(slot);
        CEngineEntity* e = rec ? m_pSystem->GetEntity(rec->nEntityId) : nullptr;
        if (!e) continue;
        e->MoveTo(bar->GetX() + slot.x, bar->GetY() + slot.y);
        // A wanted size counts only when both sides are non-zero, and SetSize is called only when
        // it differs from the present one.
        if (slot.nWantWidth && slot.nWantHeight &&
            (slot.nWantWidth != e->GetWidth() || slot.nWantHeight != e->GetHeight()))
            e->SetSize(slot.nWantWidth, slot.nWantHeight);
        e->Redraw();
        rec->SendMessage(ENGINEMSG_REFRESH);
        ++count;
    }
    return count;
}

// Only records the wish; the next Reposition applies it. Resize replaces the slots and so discards
// it. An index out of range is ignored without a log entry.
void BUTTONFRAME::SetSlotSize(int index, int width, int height) {
    if (index < 0 || std::size_t(index) >= m_slots.size()) return;
    m_slots[std::size_t(index)].nWantWidth = width;
    m_slots[std::size_t(index)].nWantHeight = height;
}

CONTROLREC* BUTTONFRAME::OnButton(int index, CONTROLREC* button) {
    if (!InRange(index, "BUTTONFRAME::OnButton()错误,一个越界的请求")) return nullptr;
    SLOT& slot = m_slots[std::size_t(index)];
    if (!button) return nullptr;
    if (slot.nControl == button->nId) return button;
    // Fetched before the id is overwritten, as it is the return value.
    CONTROLREC* previous = SlotControl(slot);
    slot.nControl = button->nId;
    CEngineEntity* bar = GetBar();
    if (CEngineEntity* e = m_pSystem->GetEntity(button->nEntityId); e && bar) {
        e->SetLayer(bar->GetLayer() + 2);
        bar->LinkChild(e, FOLLOW_GROUP_SIZE);
    }
    Reposition();
    return previous;
}

CONTROLREC* BUTTONFRAME::OffButton(int index) {
    if (!InRange(index, "BUTTONFRAME::OffButton()错误,一个越界的请求")) return nullptr;
    SLOT& slot = m_slots[std::size_t(index)];
    if (!slot.nControl) return nullptr;
    CONTROLREC* rec = SlotControl(slot);
    CEngineEntity* bar = GetBar();
    if (rec && bar && rec->nEntityId) bar->UnlinkChild(rec->nEntityId);
    // Cleared even when the control has already been deleted; the result is then null, as for an
    // empty slot.
    slot.nControl = 0;
    Reposition();
    return rec;
}

CONTROLREC* BUTTONFRAME::GetButton(int index) {
    if (!InRange(index, "BUTTONFRAME::GetButton错误,一个越界的请求")) return nullptr;
    SLOT& slot = m_slots[std::size_t(index)];
    if (!slot.nControl) return nullptr;
    CONTROLREC* rec = SlotControl(slot);
    // The id is stale, so the slot is emptied and later calls return at the test above.
    if (!rec) OffButton(index);
    return rec;
}

int BUTTONFRAME::Resize(int slots, const FramePictures* pictures, int mode) {
    // A negative count means "keep the present one", which is a change only if new pictures come
    // with it.
    if ((slots < 0 || slots == GetSlotCount()) && !pictures) return -1;
    if (!m_pSystem) return -1;
    if (slots < 0) slots = GetSlotCount();
    std::vector<std::uint32_t> buttons;
    for (int i = 0; i < GetSlotCount(); ++i) {
        CONTROLREC* rec = OffButton(i);
        // Empty slots are recorded as 0 so that the position in this list remains the old slot
        // index.
        buttons.push_back(rec ? rec->nId : 0);
    }
    DestroyPieces();
    m_slots.assign(std::size_t(slots), SLOT{});
    if (pictures) {
        m_pictures = *pictures;
        m_bHasPictures = true;
    }
    Build();
    int homeless = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Looked up again from the id, because OnButton repositions and sends refresh messages
        // between the rounds, and a control that has gone is skipped.
        CONTROLREC* rec = buttons[i] ? m_pSystem->GetControl(buttons[i]) : nullptr;
        if (!rec) continue;
        if (i < m_slots.size()) {
            OnButton(int(i), rec);
            continue;
        }
        // Shrinking five filled slots to three puts buttons 0 to 2 back and counts 3 and 4, so the
        // result is 2.
        ++homeless;
        if (mode == 1) m_pSystem->DeleteControl(buttons[i]);
    }
    Reposition();
    return homeless;
}

int BUTTONFRAME::GetWidth() const {
    CEngineEntity* bar = GetBar();
    return bar ? bar->GetWidth() : 0;
}

int BUTTONFRAME::GetHeight() const {
    CEngineEntity* bar = GetBar();
    return bar ? bar->GetHeight() : 0;
}

void BUTTONFRAME::EnableAll(bool on) {
    for (const SLOT& slot : m_slots) {
        CONTROLREC* rec = SlotControl(slot);
        if (!rec || !Fades(m_pSystem->GetEntity(rec->nEntityId))) continue;
        // The pointer may come and go while this runs: stop as soon as the
        // bar's state says otherwise.
        if (on != m_bOpen) break;
        rec->Enable(on);
        // The control is looked up again in case Enable led to its removal.
        if ((rec = SlotControl(slot))) rec->SendMessage(ENGINEMSG_REFRESH);
    }
}

void BUTTONFRAME::FadeIn() {
    CEngineEntity* bar = GetBar();
    if (!bar) return;
    // The bar's earlier applies are cancelled first, so that a fade out still under way does not
    // work against this one.
    m_pSystem->CancelApplies(m_nBar, 3, 1);
    auto done = std::make_unique<MOUSESTATE>();
    done->nControl = m_nControlId;
    // The refresh message goes along with the fade, naming this control. OnMessage answers such a
    // message by enabling the buttons if BARFLAG_REFRESH_ENABLES is set.
    ApplyAlpha(*m_pSystem, bar, 0.1, 1.0, 0, 0, ENGINEMSG_REFRESH, EngineData::Own(std::move(done)), false,
               m_nControlId);
}

void BUTTONFRAME::FadeOut() {
    CEngineEntity* bar = GetBar();
    if (!bar) return;
    m_pSystem->CancelApplies(m_nBar, 3, 1);
    for (const SLOT& slot : m_slots) {
        CONTROLREC* rec = SlotControl(slot);
        CEngineEntity* e = rec ? m_pSystem->GetEntity(rec->nEntityId) : nullptr;
        if (!Fades(e)) continue;
        if (auto* picture = dynamic_cast<CFrameAnimEntity*>(e)) picture->SetBackColor(kNoColor);
        else if (auto* canvas = dynamic_cast<CCanvasEntity*>(e)) canvas->SetBaseColor(kNoColor);
        e->Redraw();
        rec->Enable(false);
    }
    // Unlike FadeIn, this passes no message and no control, so nothing here asks for the buttons
    // to be enabled again.
    ApplyAlpha(*m_pSystem, bar, -0.1, 0.0, 0, 0, 0, {}, false, 0);
}

int BUTTONFRAME::OnMessage(ENGINEMSG* msg) {
    CEngineEntity* bar = GetBar();
    if (!bar) return 0;
    switch (msg->nCode) {
        case 2:
        case 3: {
            if (!(m_nFlags & BARFLAG_FADE)) return 0;
            const MOUSESTATE* s = msg->data.As<MOUSESTATE>();
            // The position carried by the message is preferred; without one the current pointer is
            // tested against the bar.
            const bool inside = s ? PointInTurnedBox(bar->Geometry(), s->x, s->y) : MouseOver(*bar);
            // The code alone does not decide: the pointer must really be inside to open and
            // outside to close. Testing m_bOpen as well keeps repeated messages from restarting a
            // fade.
            if (msg->nCode == 2 && inside && !m_bOpen) {
                m_bOpen = true;
                FadeIn();
            } else if (msg->nCode == 3 && !inside && m_bOpen) {
                // Must be set before EnableAll, which stops at once when its argument differs from
                // m_bOpen.
                m_bOpen = false;
                EnableAll(false);
                FadeOut();
            }
            return 1;
        }
        case ENGINEMSG_REFRESH:
            if (m_nFlags & BARFLAG_REFRESH_ENABLES) EnableAll(true);
            return 0;
        default: return 0;
    }
}
