/*
 * Shows one frame at a time of a picture whose frames are stacked vertically, chosen by index, by
 * stepping or by elapsed time. Setup builds the data block and hangs it on the base entity's kind
 * descriptor, and Block() fetches it back, or null while there is no kind data. Later frame
 * changes go through ShowFrame, and time sums through DelayOf.
 */
#include "engine/FrameAnimEntity.h"

#include "engine/EngineSystem.h"
#include "engine/ResourceManager.h"

namespace {

// The block travels as void*, so it must be cast back to the type Setup allocated before delete.
void FreeFramePic(void* block, std::uint32_t) { delete static_cast<FRAMEPICDATA*>(block); }

}  // namespace

CFrameAnimEntity::CFrameAnimEntity() : CEngineEntity(BIT_SINGLE, &FreeFramePic) {}

void CFrameAnimEntity::SetupEx(const PICTUREFRAME& f) {
    Setup(f.nPictureKey, f.x, f.y, f.width, f.height, f.nBackColor);
}

void CFrameAnimEntity::Setup(std::uint32_t pictureKey, int srcX, int srcY, int width, int height,
                             std::uint32_t backColor) {
    // Drops the previous block first, since pBlock in the descriptor is overwritten below.
    FreeKindData();
    auto* block = new FRAMEPICDATA;
    block->nPictureKey = pictureKey;
    block->x = srcX;
    block->y = srcY;
    block->width = width;
    block->height = height;
    block->nBackColor = backColor;
    block->nFrame = 0;
    // May stay null; the frame and delay calls then return 0.
    block->pPicture = System() ? System()->Resources().GetPicture(pictureKey) : nullptr;
    KINDDATA& k = KindDescriptor();
    k.nKind = BIT_SINGLE;
    k.pPicture = block->pPicture;
    k.nSize = sizeof(FRAMEPICDATA);
    k.nWidth = std::uint32_t(width);
    k.nHeight = std::uint32_t(height);
    k.pBlock = block;
    k.nExtra = backColor;
    MarkKindPresent();
}

const FRAMEPICDATA* CFrameAnimEntity::Block() const {
    return HasKindData() ? const_cast<CFrameAnimEntity*>(this)->GetKindData()->pBlock.As<const FRAMEPICDATA>()
                         : nullptr;
}

FRAMEPICDATA* CFrameAnimEntity::MutableBlock() { return const_cast<FRAMEPICDATA*>(Block()); }

void CFrameAnimEntity::SetBackColor(std::uint32_t color) {
    if (FRAMEPICDATA* b = MutableBlock()) b->nBackColor = color;
}

std::uint32_t CFrameAnimEntity::GetBackColor() const {
    const FRAMEPICDATA* b = Block();
    return b ? b->nBackColor : kNoColor;
}

std::uint32_t CFrameAnimEntity::GetFrameCount() const {
    const FRAMEPICDATA* b = Block();
    if (!b || !b->pPicture) return 0;
    return b->pPicture->nFrames ? b->pPicture->nFrames : 1;
}

std::uint32_t CFrameAnimEntity::GetFrame() const {
    const FRAMEPICDATA* b = Block();
    return b ? b->nFrame : 0;
}

std::uint32_t CFrameAnimEntity::DelayOf(std::uint32_t frame) const {
    const FRAMEPICDATA* b = Block();
    if (!b || !b->pPicture || !b->pPicture->pDelays || frame >= GetFrameCount()) return 0;
    return b->pPicture->pDelays[frame];
}

// Needs a block with a picture, which both callers check. It resets x to 0 and replaces y, so the
// source offset given to Setup is lost; with frames 40 high, frame 3 starts at y = 120.
void CFrameAnimEntity::ShowFrame(std::uint32_t frame) {
    FRAMEPICDATA* b = MutableBlock();
    b->nFrame = std::uint16_t(frame);
    b->x = 0;
    b->y = int(frame) * b->pPicture->nHeight;
}

std::uint32_t CFrameAnimEntity::SetFrame(std::uint32_t n) {
    const FRAMEPICDATA* b = Block();
    if (!b || !b->pPicture) return 0;
    // n is cut to 16 bits before the modulo: with 4 frames, 65538 becomes 2. The count is at least
    // 1 once there is a picture.
    ShowFrame(std::uint16_t(n) % GetFrameCount());
    Redraw();
    return DelayOf(GetFrame());
}

std::uint32_t CFrameAnimEntity::NextFrame() {
    const FRAMEPICDATA* b = Block();
    if (!b || !b->pPicture) return 0;
    ShowFrame(std::uint16_t(b->nFrame + 1) % GetFrameCount());
    // The frame has already advanced, so an entity out of view skips just the redraw.
    if (IsInView() && IsShown()) Redraw();
    return DelayOf(GetFrame());
}

std::uint32_t CFrameAnimEntity::GetFrameDelay() const {
    const FRAMEPICDATA* b = Block();
    if (!b || !b->pPicture) return 0;
    // Without a delay table this gives 100, while DelayOf gives 0.
    if (!b->pPicture->pDelays) return 100;
    return DelayOf(b->nFrame);
}

std::uint32_t CFrameAnimEntity::GetTotalTime() const {
    std::uint32_t count = GetFrameCount(), total = 0;
    if (count < 2) return 0;
    for (std::uint32_t i = 0; i < count; ++i) total += DelayOf(i);
    return total;
}

std::uint32_t CFrameAnimEntity::GetTimeBetween(std::uint32_t a, std::uint32_t b) const {
    std::uint32_t count = GetFrameCount(), total = 0;
    // Sums from a up to but not including b: delays 50, 60, 70 with a = 0, b = 2 give 110.
    if (count < 2 || b >= count) return 0;
    for (std::uint32_t i = a; i < b; ++i) total += DelayOf(i);
    return total;
}

std::uint32_t CFrameAnimEntity::GetFrameAtTime(std::uint32_t t) {
    std::uint32_t count = GetFrameCount();
    std::uint32_t total = GetTotalTime();
    if (t == 0 || count < 2 || total == 0) return 0;
    // Wraps t into one loop, then takes the first frame whose running end lies past it. For delays
    // 50, 60, 70 and t = 230, t becomes 50; the first end, 50, is not past it, so frame 1 is
    // chosen.
    t %= total;
    std::uint32_t sum = 0, i = 0;
    for (; i < count; ++i) {
        sum += DelayOf(i);
        if (sum > t) break;
    }
    if (i >= count) i = count - 1;
    if (i == GetFrame()) return 0;
    return SetFrame(i);
}
