// CMJGame2's hand flow on the engine: the game events it queues for later,
// the clock's pictures and its hand's walk, and the dice that open a hand.
#include <algorithm>

#include "client/core/GameInfo.h"
#include "engine/ApplyActions.h"
#include "engine/EngineSystem.h"
#include "engine/FrameAnimEntity.h"
#include "engine/ResPictureEntity.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/rules/MJHandFlow.h"

namespace {

constexpr int kTablePlane = 2;
constexpr std::uint32_t kNoColour = 0xFF00FF;
constexpr int kApplyLevel = 2;

constexpr int kClockStepMs = 100;
constexpr int kClockHandSize = 56;
constexpr int kDigitWidth = 8;
constexpr int kDigitHeight = 17;

constexpr int kDieWidth = 106;
constexpr int kDieHeight = 99;
constexpr int kDieLayer = 5000;
constexpr int kDieFrameMs = 60;
constexpr int kDieFaceMs = 1000;
// The dice rectangle holds two dice side by side: the first and third die
// on the left, the second and fourth on the right.
constexpr int kDieLeftX = 53;
constexpr int kDieRightX = 159;
constexpr int kDieY = 49;

}  // namespace

// A die's spin. The strip is played only inside the step and paused between
// steps, and never stepped past its last frame, so that the die keeps its
// final face when the spin ends (a strip that runs out shows nothing).
int MJAnimStepProc(CEngineEntity* entity, APPLYPARAM&, CEngineSystem&, std::uint32_t now) {
    auto* die = dynamic_cast<CResPictureEntity*>(entity);
    const RESFRAMESTATE* state = die ? die->State() : nullptr;
    if (!state || !state->pStrip || state->pStrip->nTotalTime == 0) return 1;
    if (!die->IsPlaying()) die->Play();
    const std::uint32_t total = state->pStrip->nTotalTime;
    const bool started = state->nStart != 0;
    const bool ended = started && now - state->nStart >= total;
    const std::uint32_t frame = die->GetFrame(ended ? state->nStart + total - 1 : now);
    die->Stop();
    if (!frame) return 1;
    die->Show();
    die->Redraw();
    return ended ? 1 : 0;
}

// A die's stop: its face stays about a second, then the die hides.
int MJAnimEndProc(CEngineEntity* die, APPLYPARAM& p, CEngineSystem&, std::uint32_t) {
    if (p[3] < 100) {
        p[3] = kDieFaceMs;
        return 0;
    }
    if (die) {
        die->Hide();
        die->Redraw();
    }
    return 1;
}

void CMJGame2::QueueGameEvent(int code, int data, int delayMs) {
    ApplyTimer(delayMs, std::uint32_t(code), EngineData::Int(data));
}

void CMJGame2::AnimateClockHand(std::array<int, 10> path) {
    const int steps = int(std::count_if(path.begin(), path.end(), [](int p) { return p != -1; }));
    if (steps == 0) return;
    if (m_nClockHand && GetEntity(m_nClockHand)) {
        // One MJ_EVENT_CLOCK_STEP with the path every 100 ms; each moves the hand on one
        // position. The apply owns the path.
        APPLYPARAM p;
        GetSystemObject().InitApplyParam(p, kClockStepMs, MJ_EVENT_CLOCK_STEP,
                                         EngineData::Make<std::array<int, 10>>(path), 0);
        p[1] = steps;
        if (AddApplyEx(m_nClockHand, p, &ActionPostMessage, m_nClockChannel, 0, 0, kApplyLevel)) return;
    }
    // No clock on the table: the hand is where it goes at once.
    for (int step = 0; step < steps; ++step) KX_Moveing(path.data());
}

void CMJGame2::DrawClock() {
    auto* dial = dynamic_cast<CFrameAnimEntity*>(GetEntity(m_nClockDial));
    if (!dial) return;
    if (!m_bClockShown) {
        if (dial->IsShown()) ShowEntity(dial, false);
        return;
    }
    if (auto* hand = dynamic_cast<CFrameAnimEntity*>(GetEntity(m_nClockHand)))
        hand->Setup(PictureKey("钟指针"), std::clamp(m_nClockPos, 0, 7) * kClockHandSize, 0, kClockHandSize,
                    kClockHandSize, kNoColour);
    const int seconds = std::clamp(m_nClockSeconds, 0, 99);
    if (auto* tens = dynamic_cast<CFrameAnimEntity*>(GetEntity(m_nClockTens)))
        tens->Setup(PictureKey("数字"), seconds / 10 * kDigitWidth, 0, kDigitWidth, kDigitHeight, kNoColour);
    if (auto* units = dynamic_cast<CFrameAnimEntity*>(GetEntity(m_nClockUnits)))
        units->Setup(PictureKey("数字"), seconds % 10 * kDigitWidth, 0, kDigitWidth, kDigitHeight, kNoColour);
    const MJRECT r = GetClockRect();
    MoveEntityTo(dial, r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
    ShowEntity(dial, true);
}

void CMJGame2::HideInfoAndClock() {
    if (CEngineEntity* dial = GetEntity(m_nClockDial); dial && dial->IsShown()) ShowEntity(dial, false);
}

void CMJGame2::CreateDice() {
    for (std::size_t s = 0; s < m_diceStrips.size(); ++s)
        BuildFrameTable(m_diceStrips[s], m_diceFrames[s].data(), kMJDieFrames,
                        PictureKey("骰子" + std::to_string(s + 1)), kDieWidth, kDieHeight, kDieFrameMs);
    // Until a throw gives it a value, a die shows no strip: an empty one of
    // the die's size (the entity is made from a strip, and does not own it).
    BuildFrameTable(m_diceBlank, nullptr, 0, 0, kDieWidth, kDieHeight, 0);
    for (std::uint32_t& id : m_nDice) {
        auto* die = dynamic_cast<CResPictureEntity*>(CreateResPictureEntity(kTablePlane, -100, -100, &m_diceBlank, ""));
        id = die ? die->GetId() : 0;
        if (!die) continue;
        die->SetPicture(&m_diceBlank, 1.0, 4);
        die->SetLayer(kDieLayer);
        die->SetSize(kDieWidth, kDieHeight);
    }
    m_nDiceChannels = {NewEventId(), NewEventId()};
}

void CMJGame2::ThrowDice() {
    int dice[4] = {0, 0, 0, 0};
    if (CGameInfo* info = GetGameInfo()) info->GetDice(dice);
    MJRECT r;
    GetDiceRect(r);
    for (int d = 0; d < 4; ++d) {
        auto* die = dynamic_cast<CResPictureEntity*>(GetEntity(m_nDice[std::size_t(d)]));
        if (!die) return;
        MoveEntityTo(die, r.left + (d % 2 == 0 ? kDieLeftX : kDieRightX), r.top + kDieY);
        if (const int strip = MJDiceStrip(d, dice[d])) die->SetPicture(&m_diceStrips[std::size_t(strip - 1)], 1.0, 4);
    }
    for (const MJDICESTEP& step : MJDicePlan(dice)) {
        APPLYPARAM p;
        GetSystemObject().InitApplyParam(p, step.nInterval, std::uint32_t(step.nCompletion), {}, 0);
        AddApplyEx(m_nDice[std::size_t(step.nDie)], p, step.bStop ? &MJAnimEndProc : &MJAnimStepProc,
                   m_nDiceChannels[std::size_t(step.nChannel)], 0, 0, kApplyLevel);
    }
    // The deal follows the dice on screen; moves heard until it is done wait.
    StartDealHold();
}
