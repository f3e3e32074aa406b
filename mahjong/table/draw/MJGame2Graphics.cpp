// The drawn table's pictures and objects: the loaders of the style and the
// shared pictures with the settings they read, the objects made once at game
// entry (tile pictures, tile controls, clock, wind markers, name plates, the
// sort hand and its sparks), the picture buttons, the name plates, the wind
// markers, the wait banner and the win effect.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "client/core/GameInfo.h"
#include "client/core/SeatPlates.h"
#include "engine/CanvasEntity.h"
#include "engine/EngineUtil.h"
#include "engine/MouseManager.h"
#include "engine/ParticleEntity.h"
#include "engine/ResourceManager.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/table/draw/TableAssets.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

namespace {

// Plane 2 takes whatever lies on the cloth, plane 4 the buttons and the wait banner. Within plane
// 2 the SetLayer numbers below keep the clock, the sort hand, the sparks and the wind markers
// apart.
constexpr int kTilePlane = 2;
constexpr int kButtonPlane = 4;
constexpr std::uint32_t kNoColour = 0xFF00FF;
constexpr int kTileControls = 31;
constexpr int kClothWidth = 744;
constexpr int kClothHeight = 710;
constexpr int kPlateWidth = 200;
constexpr int kPlateHeight = 50;
constexpr std::string_view kOwnTiles = "正面大图";
// The product adds its settlement picture to the style's list.
constexpr std::string_view kProductStylePicture = "结算";

// Follow flags of the clock's children (rotation, show, alpha, redraw,
// layer and movement) and of the sort hand's sparks (rotation, redraw,
// layer and movement).
constexpr std::uint32_t kClockFollow = 0x1802E;
// The two masks differ by 0x0C, the show and alpha flags. The clock's hand and digits therefore
// appear and fade with the dial, while the sparks do not follow the sort hand's visibility and
// CreateSortHand has to show them itself.
constexpr std::uint32_t kSparkFollow = 0x18022;

// Feedback commands of a picture button: slot + 35 gives leave 38, press
// 39, release 40 and click 43.
constexpr std::uint32_t kFeedbackBase = 35;
// Pointer entry is not in the list because SetButtonFeedback gives it an event code of its own
// instead of a base to add the slot to.
constexpr std::uint32_t kFeedbackSlots[] = {MOUSEEV_LEAVE, MOUSEEV_LDOWN, MOUSEEV_LUP, MOUSEEV_CLICK};

}  // namespace

// ---- Folders, pictures and settings ------------------------------------------------

std::string CMJGame2::GetSkinPath(std::string_view style) {
    // More than a getter: it also moves the resource root, and both graphics loaders call it for
    // that alone. The root gets the relative folder; the returned path has the program's folder in
    // front and a closing slash.
    std::string folder = std::string(mjassets::kSkinsFolder) + std::string(style);
    SetResourceRoot(folder);
    return GetExeDir() + folder + "/";
}

std::string CMJGame2::GetSoundPath(std::string_view name) {
    return GetExeDir() + std::string(mjassets::kSoundFolder) + std::string(name) + "/";
}

std::uint32_t CMJGame2::LoadTablePicture(std::string_view file, std::string_view caption, std::uint32_t key,
                                         bool preload) {
    // LoadPicture takes a C string and a string_view need not end in a zero, so the caption is
    // copied first.
    const std::string name(caption);
    const std::uint32_t id = LoadPicture(file, preload, name.c_str(), key, true);
    // Loading a second picture under the same caption replaces the id, so later lookups find the
    // newer one. Objects already made were given the earlier id and are not changed here.
    m_pictureKeys[name] = id;
    return id;
}

std::uint32_t CMJGame2::PictureKey(std::string_view caption) const {
    // Searches instead of indexing, so asking for an unknown caption adds no entry. The 0 it gives
    // then is what callers such as GetButtonFrame test for.
    auto it = m_pictureKeys.find(std::string(caption));
    return it == m_pictureKeys.end() ? 0 : it->second;
}

void CMJGame2::LoadTableGraphics(const std::string& style) {
    // Must come before the loop, which loads by bare file name from the root set here.
    GetSkinPath(style);
    const bool small = Host().IsSmallScreen() != 0;
    const std::string_view ownSheet = small ? "mj_large800.bmp" : "mj_large1024.bmp";
    for (const mjassets::PictureAsset& a : mjassets::kStylePictures) {
        if (a.caption == kProductStylePicture) continue;
        // Own-tile sheets share one caption and differ by file. Loading one of the wrong size
        // could replace the right one in m_pictureKeys, and the cell width set below would then
        // cut the tiles in the wrong places.
        if (a.caption == kOwnTiles && a.file != ownSheet) continue;
        LoadTablePicture(a.file, a.caption, a.key);
    }
    // These are also the cell sizes within the sheet: a tile's source x is its image index times
    // the width, so index 3 starts at 162 on the large sheet and at 126 on the small one.
    m_nOwnTileWidth = small ? 42 : 54;
    m_nOwnTileHeight = small ? 60 : 77;
    ResourceManager& rm = GetResourceManager();
    // Looks captions up in m_pictureKeys, so the bar frames can be read only after the loading
    // loop.
    auto frame = [&](std::string_view caption) { return GetPictureFrame(rm, PictureKey(caption), 0); };
    m_opBarFrames = {frame("操作栏左"), frame("操作栏右"), frame("操作栏中")};
    m_sysBarFrames = {frame("系统栏左"), frame("系统栏右"), frame("系统栏中")};
    m_strStyle = style;
}

void CMJGame2::LoadCommonGraphics() {
    GetSkinPath(mjassets::kCommonFolder);
    for (const mjassets::PictureAsset& a : CommonPictures()) LoadTablePicture(a.file, a.caption, a.key);
    // Emptied before the style is loaded; LoadTableGraphics fills both sets again at its end.
    m_opBarFrames = {};
    m_sysBarFrames = {};

    const std::filesystem::path ini = platform::GbkToPath(Host().GetGameIniPath());
    // A style the ini does not name is the one the program ships in that
    // place, so that a first start, without a [SKIN] section, can already
    // switch between them.
    for (std::size_t i = 0; i < m_strStyles.size(); ++i) {
        const std::string key = "Style" + std::to_string(i);
        // The shipped list may be shorter than m_strStyles; a place beyond its end gets an empty
        // default instead of a read past the array.
        const std::string_view shipped = i < std::size(mjassets::kStyles) ? mjassets::kStyles[i] : "";
        m_strStyles[i] = platform::GetPrivateProfileString("SKIN", key, shipped, ini).substr(0, 256);
    }
    // An index outside the three styles, or a style left empty, falls back
    // to the first: a broken ini file must not leave the table without
    // pictures.
    m_nStyleIndex = platform::GetPrivateProfileInt("SKIN", "Default", 0, ini);
    if (m_nStyleIndex < 0 || m_nStyleIndex >= int(m_strStyles.size())) m_nStyleIndex = 0;
    std::string style = m_strStyles[std::size_t(m_nStyleIndex)];
    // Only the local copy takes the default. If the index is 2 and that style is empty,
    // kDefaultStyle is loaded while m_nStyleIndex stays 2, and SaveSettings would write 2 back.
    if (style.empty()) style = std::string(mjassets::kDefaultStyle);
    LoadTableGraphics(style);

    // Any number other than 0 counts as on and is folded to 1.
    m_nMusic = platform::GetPrivateProfileInt("GAMESET", "Music", 0, ini) ? 1 : 0;
    m_nTrusteeDelay = 2;
    // Comes after both the common and the style pictures are loaded, so the cloth is found
    // whichever list holds it.
    GetDisplay().SetBackground(PictureKey("桌面"), 0, 0, kClothWidth, kClothHeight, 1);
}

std::span<const mjassets::PictureAsset> CMJGame2::CommonPictures() { return mjassets::kCommonPictures; }

bool CMJGame2::SaveSettings() {
    const std::filesystem::path ini = platform::GbkToPath(Host().GetGameIniPath());
    if (ini.empty()) return false;
    bool ok = platform::WritePrivateProfileString("SKIN", "Default", std::to_string(m_nStyleIndex), ini);
    // The write stands before "&& ok" so that the music setting is still written when the style
    // index could not be; the result is true only if both succeeded.
    return platform::WritePrivateProfileString("GAMESET", "Music", std::to_string(m_nMusic), ini) && ok;
}

// ---- The objects made at game entry ------------------------------------------------

void CMJGame2::InitGameData() {
    // The graphics must be loaded before this runs: the objects below find their pictures by
    // caption and take the tile size from m_nOwnTileWidth and m_nOwnTileHeight.
    SetPartialRedraw(false);
    LogLine("游戏数据初始化开始");
    GetDisplay().SetBackground(PictureKey("桌面"), 0, 0, kClothWidth, kClothHeight, 1);
    CreateButtons();
    CreateTileEntities();
    CreateControls();
    CreateClock();
    CreateInfoPanel();
    CreateDealerMark();
    CreateNamePlates();
    CreateDice();
    InitMouseMessages();
    CreateSortHand();
    ReadAIWeights();
    CreateTrusteeIndicator();
    SetFont(16, 400, "宋体");
    // Set once the Create calls are done and before the table is cleared, so the clearing already
    // runs with the table marked as created.
    m_bTableCreated = 1;
    ClearPlaying();
    ClearTable();
    InitExtraEntities();
    LayoutSystemButtons();
    GetSoundManager().Init();
    LogLine("游戏数据初始化完毕");
}

void CMJGame2::CreateTileEntities() {
    const std::uint32_t key = PictureKey(kOwnTiles);
    // Each tile picture starts off screen showing the back, whose cell is found by the same
    // index-times-width rule as the faces.
    const int backX = kMJBackPicture * m_nOwnTileWidth;
    auto make = [&]() -> std::uint32_t {
        CFrameAnimEntity* e = CreatePictureEntity(kTilePlane, -100, -100, key, backX, 0, m_nOwnTileWidth,
                                                  m_nOwnTileHeight, "", kNoColour);
        return e ? e->GetId() : 0;
    };
    for (MJBIND& bind : m_mjBind) {
        bind = MJBIND{};
        bind.nId = -1;
        // A picture that could not be made leaves entity 0 in its record, and the loop goes on
        // with the others.
        bind.nEntity = std::int32_t(make());
    }
    // The flying picture belongs to no bind record, so no hand place redraws it. FlyDiscard and
    // FlyDrawnTile give it a new picture, size and layer for each flight, and both move it on this
    // one channel.
    m_nFlyEntity = make();
    m_nFlyChannel = NewEventId();
}

void CMJGame2::CreateControls() {
    // Controls are numbered from 1, so the array needs kTileControls + 1 entries and entry 0 is
    // not filled here.
    for (int i = 1; i <= kTileControls; ++i) {
        CONTROLREC* rec = CreateControl();
        m_nTileControls[std::size_t(i)] = rec ? rec->nId : 0;
    }
}

void CMJGame2::CreateClock() {
    auto make = [&](std::string_view caption, int srcX, int width, int height, int x, int layer) -> std::uint32_t {
        CFrameAnimEntity* e = CreatePictureEntity(kTilePlane, x, -500, PictureKey(caption), srcX, 0, width, height, "",
                                                  kNoColour);
        if (!e) return 0;
        e->SetLayer(layer);
        return e->GetId();
    };
    m_nClockDial = make("计时钟", 0, 65, 65, -500, 5000);
    m_nClockHand = make("钟指针", 0, 56, 56, -500, 5001);
    // Positions are centres. With the dial at x -500 and digits 8 wide, tens at -504 cover -508 to
    // -500 and units at -496 cover -500 to -492, so they meet on the dial's middle line.
    m_nClockTens = make("数字", 0, 8, 17, -504, 5002);
    m_nClockUnits = make("数字", 0, 8, 17, -496, 5002);
    // Linking keeps these offsets, which is why DrawClock moves, shows and hides only the dial.
    // The children must be placed relative to it before this step.
    for (std::uint32_t child : {m_nClockHand, m_nClockTens, m_nClockUnits})
        if (m_nClockDial && child) AddChildEntity(m_nClockDial, child, kClockFollow);
    m_nClockChannel = NewEventId();
}

void CMJGame2::CreateDealerMark() {
    for (int k = 0; k < 4; ++k) {
        // Marker k is cut from its own 59-pixel cell, k = 2 starting at x 118. The picture stays
        // with the marker for good; PlaceWindMarks changes only where it stands.
        CFrameAnimEntity* e = CreatePictureEntity(kTilePlane, -100, -100, PictureKey("东南西北"), 59 * k, 0, 59, 61, "",
                                                  kNoColour);
        m_nWindMarks[std::size_t(k)] = e ? e->GetId() : 0;
        if (!e) continue;
        e->SetLayer(30);
        e->SetAlpha(0.7);
    }
}

void CMJGame2::CreateNamePlates() {
    for (std::size_t side = 0; side < m_nNamePlates.size(); ++side) {
        CCanvasEntity* plate = CreateCanvasEntity(kTilePlane, -100, -100, kPlateWidth, kPlateHeight, kNoColour);
        m_nNamePlates[side] = plate ? plate->GetId() : 0;
    }
}

void CMJGame2::CreateSortHand() {
    CFrameAnimEntity* hand = CreatePictureEntity(kTilePlane, -100, -100, PictureKey("手"), 0, 0, 0, 0, "", kNoColour);
    m_nSortHand = hand ? hand->GetId() : 0;
    if (hand) hand->SetLayer(3000);
    m_nSortChannel = NewEventId();
    for (std::uint32_t& spark : m_nSortSparks) {
        // Source x 80 is the fifth 20-pixel cell of the particle strip, the one ShowWinEffect
        // reaches with r = 4.
        CParticleEntity* e = CreateParticleEntity(kTilePlane, -100, -100, PictureKey("粒子"), 80, 0, 20, 20, 0,
                                                  &CreateParticle, &UpdateParticle, "");
        spark = e ? e->GetId() : 0;
        if (!e) continue;
        if (hand) LinkEntity(hand, e, kSparkFollow);
        e->SetLayer(2990);
        ShowEntity(e, true);
        // The tile size is copied into the parameters here, so it has to be set before the sparks
        // are made.
        e->SetRate(0, 1000000,
                   EngineData::Make<PARTICLEPARAMS>(PARTICLEPARAMS{m_nOwnTileWidth, m_nOwnTileHeight, 30, 4, 0}));
    }
}

void CMJGame2::InitMouseMessages() {
    // Every pointer leave anywhere in the view reaches the game.
    SetMouseMessage(MOUSEEV_LEAVE, MJ_EVENT_CONTROL_LEFT, 0);
    SetHoverDelay(500);
}

// ---- Buttons ---------------------------------------------------------------------------

PICTUREFRAME CMJGame2::GetButtonFrame(int eventCode) {
    const MJPictureCell cell = MJButtonCell(eventCode);
    const std::uint32_t key = cell.empty() ? 0 : PictureKey(cell.caption);
    // An event code without a cell and a cell whose picture is not loaded end alike, in a default
    // frame with back colour 0.
    if (!key) {
        PICTUREFRAME none;
        none.nBackColor = 0;
        return none;
    }
    // The picture supplies the key and the remaining frame data; the cell then narrows the
    // rectangle to this one button.
    PICTUREFRAME frame = GetPictureFrame(GetResourceManager(), key, 0);
    frame.x = cell.srcX;
    frame.y = cell.srcY;
    frame.width = cell.width;
    frame.height = cell.height;
    return frame;
}

namespace {

void SetButtonFeedback(CEngineGame& game, CONTROLREC* rec, bool on) {
    game.SetControlMessage(rec, MOUSEEV_ENTER, on ? MJ_EVENT_BUTTON_HOVER : 0);
    for (std::uint32_t slot : kFeedbackSlots) {
        // Switching off writes 0 into the same slots, so a disabled button stops reacting to the
        // pointer without its control being removed.
        if (on) game.SetControlMessageEx(rec, slot, kFeedbackBase);
        else game.SetControlMessage(rec, slot, 0);
    }
}

}  // namespace

CONTROLREC* CMJGame2::CreatePictureButton(int x, int y, const PICTUREFRAME& frame, int eventCode,
                                          std::uint32_t backColor) {
    CFrameAnimEntity* e = CreatePictureEntity2(kButtonPlane, x, y, frame, "图标", backColor);
    if (!e) return nullptr;
    // The same alpha EnablePictureButton gives an enabled button, so a new one already looks
    // enabled.
    e->SetAlpha(0.8);
    e->Redraw();
    CONTROLREC* rec = RequestControl(e->GetId(), 0);
    if (!rec) return nullptr;
    rec->Enable(true);
    SetButtonFeedback(*this, rec, true);
    SetControlMessage(rec, kActionSlot, std::uint32_t(eventCode));
    return rec;
}

void CMJGame2::EnablePictureButton(CONTROLREC* button, int enable) {
    // Accepts null, so the result of a failed CreatePictureButton can be passed on unchecked.
    if (!button || !button->pEntity) return;
    button->pEntity->SetAlpha(enable ? 0.8 : 0.3);
    SetBackColor(button, enable ? 255 : kNoColour);
    button->pEntity->Redraw();
    SetButtonFeedback(*this, button, enable != 0);
}

// ---- Name plates and wind markers ----------------------------------------------------

void CMJGame2::DrawNamePlate(int side) {
    if (!ValidSeat(side)) return;
    auto* plate = dynamic_cast<CCanvasEntity*>(GetEntity(m_nNamePlates[std::size_t(side)]));
    if (!plate) return;
    // The canvas keeps what was written before, so it is wiped first. A side without a seat record
    // then gets an empty plate, which is still placed and shown.
    plate->Clear();
    CSeatPlates* plates = Host().GetSeatPlates();
    const SEATPLATE* seat = plates ? plates->GetPlate(side) : nullptr;
    const std::string name = seat ? seat->strName : std::string();
    // The length handed over is in bytes, not characters.
    const MJPlateText text = MJNamePlateText(GetFontSize(), int(name.size()), seat && seat->bReady);
    // The colour is set on the game, not on the plate, so it must precede WritePlane.
    SetFontColor(text.colour);
    WritePlane(plate->GetId(), text.x, text.y, name);
    int x = 0, y = 0;
    GetNamePlatePos(side, x, y);
    MoveEntityTo(plate, x, y);
    ShowEntity(plate, true);
}

void CMJGame2::GetWindMarkPos(int side, int& x, int& y) {
    const MJPOINT p = MJWindMarkPos(GetTableScene(), side);
    x = p.x;
    y = p.y;
}

void CMJGame2::GetNamePlatePos(int side, int& x, int& y) {
    const MJPOINT p = MJNamePlateCentre(GetTableScene(), side);
    x = p.x;
    y = p.y;
}

void CMJGame2::PlaceWindMarks() {
    CGameInfo* info = GetGameInfo();
    const int dealer = info ? ChairToSeat(info->GetDealerChair()) : -1;
    // Without game data or a valid dealer the markers stay as they are.
    if (!ValidSeat(dealer)) return;
    // Entry k is the side where marker k goes, so a change of dealer moves the four markers round
    // the table.
    const std::array<int, 4> sides = MJWindMarkSides(dealer);
    for (std::size_t k = 0; k < sides.size(); ++k) {
        CEngineEntity* mark = GetEntity(m_nWindMarks[k]);
        if (!mark) continue;
        int x = 0, y = 0;
        GetWindMarkPos(sides[k], x, y);
        MoveEntityTo(mark, x, y);
        ShowEntity(mark, true);
    }
}

// ---- Banners and effects ------------------------------------------------------------------

void CMJGame2::ShowWaitTableBanner() {
    if (Host().IsGameRunning()) return;
    const std::string_view text = "请耐心等候系统分桌。。。";
    // Allows 15 pixels per byte: a character stored in two bytes gets 30, the font size set below.
    CCanvasEntity* banner = CreateCanvasEntity(kButtonPlane, -10000, -10000, 15 * int(text.size()), 30, kNoColour);
    if (!banner) return;
    banner->SetStyleColor(0xFFFFFF);
    banner->SetFont(30, 400, "宋体");
    banner->DrawText(0, 0, text);
    ShowEntity(banner, true);
    // Centred across and three quarters down: 512, 576 on a 1024 × 768 display.
    MoveEntityTo(banner, GetDisplayWidth() / 2, GetDisplayHeight() * 3 / 4);
    banner->Redraw();
    AddPendingText(banner->GetId());
}

void CMJGame2::ShowWinEffect(int seat) {
    int x = 0, y = 0;
    GetWindMarkPos(seat, x, y);
    const std::uint32_t key = PictureKey("胡牌");
    CFrameAnimEntity* hu = CreatePictureEntity(kTilePlane, x, y, key, 0, 0, 0, 0, "", kNoColour);
    if (!hu) return;
    // The picture was created with size 0 by 0, so its own size is read here, before SetSize
    // shrinks it to one pixel; ApplyResize needs it as the target.
    const int width = hu->GetWidth();
    const int height = hu->GetHeight();
    hu->SetLayer(5000);
    hu->SetSize(1, 1);
    ShowEntity(hu, true);
    ApplyResize(hu, 1, 1, width, height, 3, 3, 0, 0);
    AddPendingText(hu->GetId());
    // Without the picture there is no size to scatter the sparks in.
    if (width > 0 && height > 0) {
        const std::uint32_t sparks = PictureKey("粒子");
        // Five strip cells with ten sparks each, up to 50 in all. The wave k delays a spark's
        // appearance by 100 ms per step.
        for (int r = 0; r < 5; ++r) {
            for (int k = 0; k < 10; ++k) {
                // Spreads around the centre: for a width of 100 the offset runs from -50 to 49.
                const int sx = x + std::rand() % width - width / 2;
                const int sy = y + std::rand() % height - height / 2;
                CFrameAnimEntity* spark = CreatePictureEntity(kTilePlane, sx, sy, sparks, 20 * r, 0, 20, 20, "",
                                                              kNoColour);
                if (!spark) continue;
                // v is the length of the climb in steps and g the pixels per step, so a spark
                // rises g × v pixels above its place while its alpha falls by 1 / v a step.
                const int v = 1 + std::rand() % 30;
                const int g = 1 + std::rand() % 4;
                spark->SetLayer(5001);
                ApplyShowHide(spark, true, 0, 100 * k);
                // The climb begins while the spark is still hidden, so it starts lower by the way
                // covered until then, counting 30 ms a step. For k = 3 and g = 2 that is 20
                // pixels, or ten steps, in the 300 ms before it shows.
                MoveEntityBy(spark, 0, 100 * g * k / 30);
                ApplyMove(spark, 0, sx, sy - g * v, g, 0);
                // Adds the fading due during the hidden steps. For k = 3 and v = 10 it starts at
                // 1.9 and loses 0.1 a step, so after ten steps it stands at 0.9.
                spark->SetAlpha(1.0 + (10.0 * k / 3.0 - 1.0) / v);
                ApplyAlpha(spark, -1.0 / v, 0.0, 0, 0);
                AddPendingText(spark->GetId());
            }
        }
    }
    // Played even when the picture had no size and no sparks were made, but not when the picture
    // entity itself failed.
    PlayTableSound(29107, 17);
}
