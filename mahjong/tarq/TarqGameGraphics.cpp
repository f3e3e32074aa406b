// CTarqGame's own pictures and the objects made from them at game entry:
// the loaders' differences from the layer's, the state buttons, the joker
// canvas, the information panel, the name plates with their dice displays,
// and the trustee indicator.
#include <span>
#include <string>

#include "engine/CanvasEntity.h"
#include "engine/ResourceManager.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/tarq/TarqGame.h"

namespace {

constexpr int kTilePlane = 2;
constexpr std::uint32_t kNoColour = 0xFF00FF;
constexpr int kJokerWidth = 102;
constexpr int kJokerHeight = 87;
constexpr int kPanelLayer = 100;
constexpr int kPanelExtraWidth = 12;
constexpr int kPlateWidth = 200;
constexpr int kPlateHeight = 50;
constexpr int kPlateLayer = 2000;
constexpr int kDiceWidth = 70;
constexpr int kDiceHeight = 40;
constexpr int kDiceLayer = 2001;
constexpr int kDiceBelowPlateTop = 28;
// A dice display turns, is redrawn, layered and moved with its plate.
constexpr std::uint32_t kDiceFollow = 0x18022;
// How far each side's plate is turned.
constexpr double kPlateAngles[4] = {270.0, 0.0, 90.0, 0.0};
constexpr int kIndicatorLayer = 5010;
constexpr int kIndicatorBelowCentre = 200;
// State buttons lie above every other control.
constexpr int kControlLayer = 100000;

// Pairs a picture caption with the event its button raises; the caption serves both to load the
// picture and to build the button.
struct SystemButtonPicture {
    std::string_view picture;
    int event;
};
constexpr SystemButtonPicture kSystemButtons[] = {
    {"音乐", MJ_EVENT_MUSIC},   {"换肤", MJ_EVENT_SKIN},       {"排序", MJ_EVENT_SORT},
    {"托管", MJ_EVENT_TRUSTEE}, {"截图", MJ_EVENT_SCREENSHOT},
};

// Returns a pointer into the static product list, or null for a caption it does not contain.
const mjassets::PictureAsset* ProductPicture(std::string_view caption) {
    for (const mjassets::PictureAsset& a : mjassets::kProductPictures)
        if (a.caption == caption) return &a;
    return nullptr;
}

}  // namespace

// ---- Loaders -------------------------------------------------------------------------

std::span<const mjassets::PictureAsset> CTarqGame::CommonPictures() {
    const std::span<const mjassets::PictureAsset> all = mjassets::kCommonPictures;
    // Drops the last kCommonBaseOnly pictures, which works only while those entries stand at the
    // end of the common list.
    return all.first(all.size() - mjassets::kCommonBaseOnly);
}

void CTarqGame::LoadTableGraphics(const std::string& style) {
    CMJGame2::LoadTableGraphics(style);
    // Loaded on top of the layer's table pictures, under a caption of its own.
    LoadTablePicture("结算.pps", "结算", kNoColour, true);
}

// ---- Objects made at game entry --------------------------------------------------------

CStateControl* CTarqGame::CreateStateButton(std::string_view picture, int eventCode) {
    auto* button = AddControlObject<CStateControl>(GetSystemObject());
    if (!button) return nullptr;
    button->CreateFromPicture(picture, std::uint32_t(eventCode), {}, 0);
    button->SetLayer(kControlLayer);
    // Remembers the control's id under its event code in the first free slot, a zero id marking a
    // free one. With no slot left the button is still created and returned, but SystemButton
    // cannot find it.
    if (CONTROLREC* rec = button->GetControl()) {
        for (auto& entry : m_stateButtons) {
            if (entry.second) continue;
            entry = {eventCode, rec->nId};
            break;
        }
    }
    return button;
}

CStateControl* CTarqGame::SystemButton(int eventCode) {
    for (const auto& [event, control] : m_stateButtons) {
        if (event != eventCode || !control) continue;
        // The id is looked up afresh on each call instead of keeping a pointer, so a control that
        // no longer exists gives null. The cast also gives null for a control of another class.
        CONTROLREC* rec = GetSystemObject().GetControl(control);
        return rec ? dynamic_cast<CStateControl*>(rec->pObject) : nullptr;
    }
    return nullptr;
}

// The layer's entities come first, then this product's pictures and the objects made from them.
// Each picture has to be loaded before the button or entity that refers to it by caption.
void CTarqGame::InitExtraEntities() {
    CMJGame2::InitExtraEntities();
    GetSkinPath(mjassets::kCommonFolder);
    // A caption missing from the product list is passed over silently, so a misspelt one shows up
    // only as a picture that was never loaded.
    auto load = [&](std::string_view caption) {
        if (const mjassets::PictureAsset* a = ProductPicture(caption))
            LoadTablePicture(a->file, a->caption, a->key, true);
    };

    if (CCanvasEntity* joker = CreateTextEntity(kTilePlane, 0, 0, kJokerWidth, kJokerHeight, kNoColour, "")) {
        joker->SetLayer(kPanelLayer);
        // Only the id is kept, here and for the other entities, and the object is looked up again
        // when needed, as ShowTrusteeIndicator does.
        m_nJokerCanvas = joker->GetId();
    }
    // "托管" replaces the common loader's picture of that name from here on.
    for (const SystemButtonPicture& b : kSystemButtons) {
        load(b.picture);
        CreateStateButton(b.picture, b.event);
    }
    for (std::string_view caption : {"财神框", "剩余图标", "台分图标", "台两图标", "数字图标", "台图标"}) load(caption);
    load("dice1");
    load("dice2");

    load("托管中图");
    const MJRECT box = MJCenterBoxRect(GetTableScene());
    // Vertical middle of the centre box, moved down on a full-size table. A box from 100 to 500
    // gives 300, so y is 500 there and 300 on a small table.
    const int y = box.top + (box.bottom - box.top) / 2 + (GetTableScene().bSmall ? 0 : kIndicatorBelowCentre);
    if (CFrameAnimEntity* indicator = CreatePictureEntity(kTilePlane, box.left + (box.right - box.left) / 2, y,
                                                          PictureKey("托管中图"), 0, 0, 0, 0, "", kNoColour)) {
        indicator->SetLayer(kIndicatorLayer);
        m_nTrusteePicture = indicator->GetId();
    }

    load("askkanpai");
    CreateStateButton("askkanpai", MJ_EVENT_LOOKON);
    load("start");
    CreateStateButton("start", MJ_EVENT_START);
}

void CTarqGame::CreateInfoPanel() {
    const MJRECT r = GetInfoPanelRect();
    // Created at -100, -100 as a placeholder position; only the size comes from the panel
    // rectangle. A rectangle 150 wide gives a canvas 162 wide.
    CCanvasEntity* panel = CreateTextEntity(kTilePlane, -100, -100, r.right - r.left + kPanelExtraWidth,
                                            r.bottom - r.top, kNoColour, "");
    if (!panel) return;
    panel->SetLayer(kPanelLayer);
    m_nInfoPanel = panel->GetId();
}

// Makes a plate for each side with a dice canvas linked to it. The plates are turned in a second
// pass, once the links exist, so that the dice displays turn along.
void CTarqGame::CreateNamePlates() {
    for (std::size_t side = 0; side < m_nNamePlates.size(); ++side) {
        CCanvasEntity* plate = CreateCanvasEntity(kTilePlane, -100, -100, kPlateWidth, kPlateHeight, kNoColour);
        m_nNamePlates[side] = plate ? plate->GetId() : 0;
        if (!plate) continue;
        plate->SetLayer(kPlateLayer);
        // Placed relative to the plate: for a plate reporting -100, -100 the dice canvas goes to x
        // = -100 - 100 = -200 and y = -100 - 25 + 28 = -97.
        CCanvasEntity* dice = CreateCanvasEntity(kTilePlane, plate->GetX() - kPlateWidth / 2,
                                                 plate->GetY() - kPlateHeight / 2 + kDiceBelowPlateTop, kDiceWidth,
                                                 kDiceHeight, kNoColour);
        m_nDiceCanvases[side] = dice ? dice->GetId() : 0;
        // Without a dice canvas the plate itself remains and is still turned below; only the
        // layering and the link are skipped.
        if (!dice) continue;
        dice->SetLayer(kDiceLayer);
        LinkEntity(plate, dice, kDiceFollow);
    }
    for (std::size_t side = 0; side < m_nNamePlates.size(); ++side)
        if (CEngineEntity* plate = GetEntity(m_nNamePlates[side])) plate->RotateTo(kPlateAngles[side]);
}

void CTarqGame::ShowTrusteeIndicator(int show) {
    CMJGame2::ShowTrusteeIndicator(show);
    CEngineEntity* indicator = GetEntity(m_nTrusteePicture);
    // The layer's part has been done by now; without the picture only this product's animation is
    // left out.
    if (!indicator) return;
    ShowEntity(indicator, show != 0);
    // The dots run while the mode is on; a hidden indicator keeps no animation.
    CancelApplies(indicator->GetId(), 3, 0);
    // Started after the cancel above, so showing the indicator twice restarts the animation
    // instead of adding a second one.
    if (show) ApplyFrames(indicator, 0, -1, 0, 0);
}
