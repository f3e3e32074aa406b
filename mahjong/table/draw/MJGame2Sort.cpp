// CMJGame2's 排序 button on the drawn table: the sort hand, with its five
// spark emitters, sweeps from the last standing tile to the first on its own
// animation channel; when it arrives the hand is sorted and redrawn and the
// hand fades out. A press while the sweep runs, during a choice, or while a
// tile is raised does nothing.

#include <cstddef>

#include "engine/ParticleEntity.h"
#include "mahjong/table/MJGame2.h"

namespace {

constexpr int kSoundSort = 29108;
// Sparks per standing place, and the time between two of them (ms).
constexpr int kSparksPerPlace = 4;
constexpr int kSparkInterval = 10;
// The sweep: speed 3 growing by 30% a step, no limit.
constexpr int kSweepSpeed = 3;
constexpr double kSweepFactor = 0.3;
constexpr double kFadeStep = -0.05;

}  // namespace

void CMJGame2::OnSort() {
    CFrameAnimEntity* hand = dynamic_cast<CFrameAnimEntity*>(GetEntity(m_nSortHand));
    if (!hand) {
        // No drawn table: nothing to sweep, the hand is sorted at once.
        if (m_nChoiceState == MJ_CHOICE_NONE && !AnyTileRaised()) SortLocalHand();
        return;
    }
    if (HasApply(m_nSortChannel) || m_nChoiceState != MJ_CHOICE_NONE || AnyTileRaised()) return;
    m_nSortFirst = IsSeatToDiscard(kMJLocalSeat) ? 0 : 1;
    PlayTableSound(kSoundSort, 17);
    hand->SetSize(3 * m_nOwnTileWidth, m_nOwnTileHeight);
    ShowEntity(hand, true);
    const int last = GetLastStandingPlace(kMJLocalSeat);
    if (last < 0) return;

    const MJRECT area = GetHandAreaRect(kMJLocalSeat);
    const MJTILE& from = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(last)];
    const int y = area.top + from.y + m_nOwnTileHeight / 4;
    hand->SetAlpha(1.0);
    MoveEntityTo(hand, area.left + from.x + m_nOwnTileWidth, y);
    hand->Redraw();
    for (std::uint32_t id : m_nSortSparks) {
        auto* spark = dynamic_cast<CParticleEntity*>(GetEntity(id));
        if (!spark) continue;
        spark->SetRate(std::uint32_t(kSparksPerPlace * last), kSparkInterval);
        ApplyEmit(spark, 0);
    }
    const int toX = area.left + m_mjHand[kMJLocalSeat][0].x;
    ApplyMoveAccelerated(hand, m_nSortChannel, toX, y, kSweepSpeed, 0, 0, kSweepFactor, 0, MJ_EVENT_SORT_SWEEP_END);
}

void CMJGame2::OnSortSweepEnd() {
    SortLocalHandFrom(m_nSortFirst);
    if (CEngineEntity* hand = GetEntity(m_nSortHand)) ApplyAlpha(hand, kFadeStep, 0.0, m_nSortChannel, 0);
}
