/*
 * Builds a small animated scene once the screen is ready and keeps it going by events. Build loads
 * the pictures, creates the entities, places them and starts the first round of each animation.
 * Glide, fade, fountain and movers each name a code to be sent when they finish, and OnGameEvent
 * answers that code by starting the next round. Until m_bBuilt is set, relayouts are ignored and
 * events go straight to the base class.
 */
#include "engine/DemoScene.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/CanvasEntity.h"
#include "engine/ControlRec.h"
#include "engine/EngineScriptHost.h"
#include "engine/MouseManager.h"
#include "engine/ResourceManager.h"
#include "platform/Paths.h"
#include "platform/Random.h"

namespace {

// Display planes: the pictures on 2, texts on 3, controls on the engine's control plane.
constexpr int kScenePlane = 2;
constexpr int kTextPlane = 3;

// The button's frames in start.pps.
constexpr std::uint32_t kButtonNormal = 0, kButtonHot = 1, kButtonPressed = 2;

// The program folder's pictures the scene shows, in the order Build loads them.
constexpr const char* kPictureFiles[] = {
    "skins/Classic/TableCloth0.bmp", "skins/Common/hu.bmp",    "skins/Common/note.bmp", "skins/Common/托管中.pps",
    "skins/Common/partical.png",     "skins/Common/start.pps", "skins/Common/hand.png",
};

// A hand in the top left corner that the script nods every 400 ms, for as
// long as the scene lives: each wake-up is a new entry of the interpreter,
// so the loop never runs into its step budget.
constexpr const char* kWaveScript =
    "脚本开始 wave(x, y);"
    "p = 创建图片(demo_hand, 0); 操作实体(p, 坐标, x, y, 显示, 图层, 40);"
    "当 (1) { 等待(400); 操作实体(p, 位移, 0, -8); 等待(400); 操作实体(p, 位移, 0, 8); }"
    "脚本结束;";

// WriteGreeting's text has to fit this canvas; Place also uses the height to work out the
// greeting's position.
constexpr int kGreetingWidth = 440, kGreetingHeight = 96;
constexpr int kStep = 30;  // ms between animation steps

}  // namespace

CDemoScene::CDemoScene(EngineHost& host, ResourceManager& resources, Options options)
    : CEngineGame(host, resources), m_options(options) {}

// Place puts both the button and its burst here, so the sparks come from the button wherever the
// view's size moves it.
int CDemoScene::ButtonX() const { return GetDisplayWidth() / 2; }
int CDemoScene::ButtonY() const { return GetDisplayHeight() - 70; }

// The flag keeps a second call from building the scene twice. If a picture file was missing it is
// still false, so a later call looks for the files again.
void CDemoScene::OnScreenReady() {
    if (!m_bBuilt) Build();
}

void CDemoScene::OnRelayout() {
    if (m_bBuilt) Place();
}

void CDemoScene::Build() {
    // A registered picture that fails to load ends the program; a scene that
    // only fills the time until the game starts is not worth that, so a
    // program folder without its pictures shows an empty table instead.
    for (const char* file : kPictureFiles) {
        const auto path = platform::ResolveProgramFile(file);
        std::error_code ec;
        if (!path || !std::filesystem::exists(*path, ec)) {
            Host().WriteLog(std::string("demo scene: no ") + file);
            return;
        }
    }
    platform::CurrentRandom().Seed(m_options.seed);
    // The indexes follow the order of kPictureFiles, so a change there must be repeated here. The
    // names matter as well: the wave script creates its hand from "demo_hand".
    m_nCloth = LoadPicture(kPictureFiles[0], true, "demo_cloth", 0xff00ff, true);
    m_nWin = LoadPicture(kPictureFiles[1], true, "demo_win", 0xff00ff, true);
    m_nBoard = LoadPicture(kPictureFiles[2], true, "demo_board", 0xff00ff, true);
    m_nTrustee = LoadPicture(kPictureFiles[3], true, "demo_trustee", 0xff00ff, true);
    m_nSparks = LoadPicture(kPictureFiles[4], true, "demo_sparks", 0xff00ff, true);
    m_nStart = LoadPicture(kPictureFiles[5], true, "demo_start", 0xff00ff, true);
    m_nHand = LoadPicture(kPictureFiles[6], true, "demo_hand", 0xff00ff, true);

    m_pBoard = CreatePictureEntity(kScenePlane, 0, 0, m_nBoard, 0, 0, 0, 0, "demo_board");
    m_pGlider = CreatePictureEntity(kScenePlane, 0, 0, m_nWin, 0, 0, 0, 0, "demo_win");
    m_pFrames = CreatePictureEntity(kScenePlane, 0, 0, m_nTrustee, 0, 0, 0, 0, "demo_trustee");
    // The fountain throws gold sparks, the burst red ones.
    m_pFountain = CreateParticleEntity(kScenePlane, 0, 0, m_nSparks, 0, 0, 20, 20, 0, &CreateParticle, &UpdateParticle,
                                       "demo_fountain");
    m_pBurst = CreateParticleEntity(kControlPlane, 0, 0, m_nSparks, 20, 0, 20, 20, 0, &CreateParticle, &UpdateParticle,
                                    "demo_burst");
    m_pGreeting = CreateTextEntity(kTextPlane, 0, 0, kGreetingWidth, kGreetingHeight, 0xff00ff, "demo_greeting");
    m_pButton = CreatePictureEntity(kControlPlane, 0, 0, m_nStart, 0, 0, 0, 0, "demo_button");
    for (int i = 0; i < m_options.movers; ++i) {
        m_movers.push_back(CreatePictureEntity(kScenePlane, 0, 0, m_nHand, 0, 0, 0, 0, "demo_mover"));
    }
    // The animation and click code uses these pointers without checks. With one missing, m_bBuilt
    // stays false and the relayout and event handlers never reach them.
    if (!m_pBoard || !m_pGlider || !m_pFrames || !m_pFountain || !m_pBurst || !m_pGreeting || !m_pButton) return;
    m_pBoard->SetLayer(10);
    m_pGlider->SetLayer(20);
    m_pFrames->SetLayer(20);
    m_pFountain->SetLayer(30);

    // The button: lit under the mouse, pressed while held, a click message.
    if (CONTROLREC* rec = RequestControl(m_pButton->GetId(), CTRL_BUTTON)) {
        // Each mouse event is given one of the scene's own codes, which OnGameEvent turns into a
        // button frame or a click.
        SetControlMessage(rec, MOUSEEV_ENTER, kButtonEnter);
        SetControlMessage(rec, MOUSEEV_LEAVE, kButtonLeave);
        SetControlMessage(rec, MOUSEEV_LDOWN, kButtonDown);
        SetControlMessage(rec, MOUSEEV_LUP, kButtonUp);
        SetControlMessage(rec, MOUSEEV_CLICK, kButtonClick);
    }
    m_bBuilt = true;
    Place();
    WriteGreeting();
    // The burst is left out on purpose: it stays hidden until OnClick shows it.
    for (CEngineEntity* e : {static_cast<CEngineEntity*>(m_pBoard), static_cast<CEngineEntity*>(m_pGlider),
                             static_cast<CEngineEntity*>(m_pFrames), static_cast<CEngineEntity*>(m_pGreeting),
                             static_cast<CEngineEntity*>(m_pButton), static_cast<CEngineEntity*>(m_pFountain)}) {
        ShowEntity(e, true);
    }
    for (CFrameAnimEntity* m : m_movers) ShowEntity(m, true);
    if (CEngineScriptHost* scripts = GetScriptHost()) {
        CScriptValue text;
        text.FromText(kWaveScript);
        // The script runs only if loading reports more than 0, and "40,40" supplies the x and y
        // that wave takes.
        if (scripts->Interpreter().LoadScripts(text) > 0) scripts->RunScript("wave", "40,40");
    }
    // This has to stay above the animate test, or the movers would stand still whenever the rest
    // of the scene does.
    for (std::size_t i = 0; i < m_movers.size(); ++i) StartMover(m_movers[i], static_cast<int>(i));
    if (!m_options.animate) return;
    StartGlide();
    StartFade();
    ApplyFrames(m_pFrames, 0, -1, 0, 0);
    StartFountain();
}

// Every position follows the view's size.
void CDemoScene::Place() {
    const int w = GetDisplayWidth(), h = GetDisplayHeight();
    // If the cloth cannot be fetched, the background is left as it was and the entities are still
    // placed.
    if (RESPICTURE* cloth = GetPicture(m_nCloth)) {
        GetDisplay().SetBackground(m_nCloth, 0, 0, cloth->nWidth, cloth->nHeight, 1);
    }
    // Half the greeting's height is added to a margin of 20, giving y = 20 + 96 / 2 = 68.
    MoveEntityTo(m_pGreeting, w / 2, 20 + kGreetingHeight / 2);
    MoveEntityTo(m_pBoard, w / 2, h / 2 - 20);
    // Uses the same choice of x as StartGlide, so a relayout puts the glider at the end it was
    // last sent to.
    MoveEntityTo(m_pGlider, m_bGlideRight ? 80 : w - 80, h / 2 + 110);
    MoveEntityTo(m_pFrames, w - 100, 40);
    MoveEntityTo(m_pFountain, w / 4, h - 90);
    MoveEntityTo(m_pBurst, ButtonX(), ButtonY());
    MoveEntityTo(m_pButton, ButtonX(), ButtonY());
    for (std::size_t i = 0; i < m_movers.size(); ++i) {
        // Movers sit in rows 40 apart that start over near the bottom: with h = 600 the modulus is
        // 400, so mover 9 is at 150 + 360 = 510 and mover 10 is back at 150. The max keeps the
        // modulus above 0 in a view 200 high or less.
        MoveEntityTo(m_movers[i], 40, 150 + static_cast<int>(i) * 40 % std::max(h - 200, 1));
    }
}

// Called once by Build and again after each click, since the click count is part of the text. The
// canvas is cleared first so the new text does not land on top of the old.
void CDemoScene::WriteGreeting() {
    char text[256];
    std::snprintf(text, sizeof text,
                  "<size=30><bold><rgb=255,215,80>欢迎来到牌桌</color></bold></size><break>"
                  "<size=18><rgb=230,230,230>等待开局……点</color><rgb=120,200,255>开始</color>"
                  "<rgb=230,230,230>试试：%d 次</color></size>",
                  m_nClicks);
    if (CCanvasEntity* c = m_pGreeting) {
        c->Clear();
        WritePlane(c->GetId(), 0, 0, text);
    }
}

// Flips the flag, then heads for the matching end; true means the left end, x = 80. In a view 800
// wide the glider is first placed at 80, and the first call turns the flag false and sends it to
// 720. kGlideDone brings control back here for the return trip.
void CDemoScene::StartGlide() {
    const int w = GetDisplayWidth(), h = GetDisplayHeight();
    m_bGlideRight = !m_bGlideRight;
    ApplyMove(m_pGlider, 0, m_bGlideRight ? 80 : w - 80, h / 2 + 110, 6, kStep, kGlideDone);
}

// The flag starts false, so the first fade goes to full alpha 1.0 and the next to 0.2, in turn
// from then on.
void CDemoScene::StartFade() {
    m_bFadeIn = !m_bFadeIn;
    ApplyAlpha(m_pBoard, 0.04, m_bFadeIn ? 1.0 : 0.2, 0, kStep, kFadeDone);
}

// kFountainDone leads back here, so the fountain is set up and started again each time its
// emission ends.
void CDemoScene::StartFountain() {
    m_pFountain->SetRate(120, 20, EngineData::Make<PARTICLEPARAMS>(PARTICLEPARAMS{20, 6, 60, 8, 1}));
    m_pFountain->Start(1);
    ApplyEmit(m_pFountain, 0, kFountainDone);
}

// The target is the side opposite the mover's present half: at width 800, one at x = 40 goes to
// 760 and one at 760 goes to 40. The value 3 + index % 4 runs from 3 to 6, so neighbours differ.
// The finish code carries the index, which makes 7112 the code of mover 2.
void CDemoScene::StartMover(CEngineEntity* mover, int index) {
    const int w = GetDisplayWidth();
    const int toX = mover->GetX() < w / 2 ? w - 40 : 40;
    ApplyMove(mover, 0, toX, mover->GetY(), 3 + index % 4, kStep, kGlideDone + 100 + std::uint32_t(index));
}

void CDemoScene::OnClick() {
    ++m_nClicks;
    GetSoundManager().PlaySystemSound(kClickSound, "SOUND");
    WriteGreeting();
    // A burst still running is left to finish, so quick clicks are all counted and heard but do
    // not restart the sparks.
    if (!m_pBurst->IsEmitterRunning()) {
        m_pBurst->SetRate(24, 10, EngineData::Make<PARTICLEPARAMS>(PARTICLEPARAMS{30, 10, 25, 8, 2}));
        m_pBurst->Start(1);
        ShowEntity(m_pBurst, true);
        ApplyEmit(m_pBurst, 0, kBurstDone);
    }
}

// Returns 1 for the codes the scene handles itself and passes the rest to the base class.
int CDemoScene::OnGameEvent(std::uint32_t code, EngineData& data, std::uint32_t target) {
    if (!m_bBuilt) return CEngineGame::OnGameEvent(code, data, target);
    switch (code) {
        case kButtonEnter: m_pButton->SetFrame(kButtonHot); break;
        case kButtonLeave: m_pButton->SetFrame(kButtonNormal); break;
        case kButtonDown: m_pButton->SetFrame(kButtonPressed); break;
        // The mouse may have left the button while it was held, so the frame after release depends
        // on where the mouse is now.
        case kButtonUp: m_pButton->SetFrame(IsMouseOver(m_pButton) ? kButtonHot : kButtonNormal); break;
        case kButtonClick: OnClick(); break;
        case kGlideDone: StartGlide(); break;
        case kFadeDone: StartFade(); break;
        case kFountainDone: StartFountain(); break;
        // Nothing follows a finished burst; the next click starts another.
        case kBurstDone: break;
        default:
            // The upper bound is the number of movers, so the index taken from the code is always
            // valid: with 3 movers, 7110 to 7112 are accepted.
            if (code >= kGlideDone + 100 && code < kGlideDone + 100 + m_movers.size()) {
                const int i = static_cast<int>(code - kGlideDone - 100);
                StartMover(m_movers[static_cast<std::size_t>(i)], i);
                break;
            }
            return CEngineGame::OnGameEvent(code, data, target);
    }
    return 1;
}
