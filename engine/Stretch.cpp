/*
 * Resizes a surface by splitting the work into one pass along each axis. Spans works out once per
 * axis which source pixels feed each target pixel and with what weight. The horizontal pass stores
 * unrounded sums for every source row, and the vertical pass combines those and rounds once at the
 * end. Two-byte pixels bypass all this and go through Nearest.
 */
#include "engine/Stretch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The source pixels one target pixel covers along an axis, with weights in
// 1/65536 of the target pixel that sum to 65536.
struct Span {
    int first = 0;
    std::vector<std::uint32_t> weights;
};

// Counting in units of 1 / targetSize keeps all edges whole numbers. From 3 pixels to 2, target 0
// covers units 0 to 3 and each source pixel is 2 units wide: pixel 0 gives 2 of the 3 units
// (43690) and pixel 1 gives 1 (21845).
std::vector<Span> Spans(int sourceSize, int targetSize) {
    std::vector<Span> spans;
    spans.resize(std::size_t(targetSize));
    // In units of 1 / (targetSize) of a source pixel: target pixel t covers
    // [t * sourceSize, (t + 1) * sourceSize).
    const std::int64_t total = std::int64_t(sourceSize);
    for (int t = 0; t < targetSize; ++t) {
        const std::int64_t begin = t * total, end = (t + 1) * total;
        Span& s = spans[std::size_t(t)];
        s.first = int(begin / targetSize);
        // The end is exclusive, hence the - 1. In the 3 to 2 case the last target pixel ends at 6,
        // and 6 / 2 would name source pixel 3, which does not exist.
        const int last = int((end - 1) / targetSize);
        std::uint32_t given = 0;
        for (int p = s.first; p <= last; ++p) {
            const std::int64_t lo = std::max<std::int64_t>(begin, std::int64_t(p) * targetSize);
            const std::int64_t hi = std::min<std::int64_t>(end, std::int64_t(p + 1) * targetSize);
            std::uint32_t w = std::uint32_t((hi - lo) * 65536 / total);
            s.weights.push_back(w);
            given += w;
        }
        // Rounding leftovers go to the first pixel, so the weights sum to one.
        s.weights.front() += 65536 - given;
    }
    return spans;
}

void Nearest(const CDisplaySurface& from, CDisplaySurface& to) {
    const int bpp = to.BytesPerPixel();
    for (int y = 0; y < to.Height(); ++y) {
        // Samples at the centre of the target pixel, with everything doubled to avoid halves: from
        // 4 rows to 2, rows 1 and 3 are taken. The result stays below the source height.
        const int sy = int((std::int64_t(y) * 2 + 1) * from.Height() / (std::int64_t(to.Height()) * 2));
        const std::uint8_t* src = from.Pixels() + std::size_t(sy) * from.Stride();
        std::uint8_t* dst = to.Pixels() + std::size_t(y) * to.Stride();
        for (int x = 0; x < to.Width(); ++x) {
            const int sx = int((std::int64_t(x) * 2 + 1) * from.Width() / (std::int64_t(to.Width()) * 2));
            std::memcpy(dst + std::size_t(x) * bpp, src + std::size_t(sx) * bpp, std::size_t(bpp));
        }
    }
}

}  // namespace

void StretchSurface(const CDisplaySurface& from, CDisplaySurface& to) {
    // Rows are copied and weighted byte by byte, so both surfaces must share one pixel layout.
    if (from.BitsPerPixel() != to.BitsPerPixel()) return;
    // Empty sizes must stop here, since both methods divide by the sizes.
    if (from.Width() <= 0 || from.Height() <= 0 || to.Width() <= 0 || to.Height() <= 0) return;
    if (to.BytesPerPixel() == 2) {
        Nearest(from, to);
        to.WriteAll(nullptr);
        return;
    }
    const int channels = to.BytesPerPixel();
    const std::vector<Span> columns = Spans(from.Width(), to.Width());
    const std::vector<Span> rows = Spans(from.Height(), to.Height());

    // Horizontal pass: every source row at the target width, in 1/65536.
    std::vector<std::uint32_t> wide(std::size_t(to.Width()) * from.Height() * channels);
    for (int y = 0; y < from.Height(); ++y) {
        const std::uint8_t* src = from.Pixels() + std::size_t(y) * from.Stride();
        std::uint32_t* out = wide.data() + std::size_t(y) * to.Width() * channels;
        for (int x = 0; x < to.Width(); ++x) {
            const Span& s = columns[std::size_t(x)];
            for (int c = 0; c < channels; ++c) {
                std::uint64_t sum = 0;
                for (std::size_t k = 0; k < s.weights.size(); ++k)
                    sum += std::uint64_t(s.weights[k]) * src[(std::size_t(s.first) + k) * channels + c];
                out[std::size_t(x) * channels + c] = std::uint32_t(sum);
            }
        }
    }
    // Vertical pass, rounded to bytes.
    for (int y = 0; y < to.Height(); ++y) {
        const Span& s = rows[std::size_t(y)];
        std::uint8_t* dst = to.Pixels() + std::size_t(y) * to.Stride();
        for (int i = 0; i < to.Width() * channels; ++i) {
            std::uint64_t sum = 0;
            for (std::size_t k = 0; k < s.weights.size(); ++k)
                sum += std::uint64_t(s.weights[k]) * wide[(std::size_t(s.first) + k) * to.Width() * channels + i];
            // Two weights of 16 bits each leave the sum scaled by 2^32, which is why it needs 64
            // bits. Adding half of that before the shift rounds to the nearest byte.
            dst[i] = std::uint8_t(std::min<std::uint64_t>((sum + (1ull << 31)) >> 32, 255));
        }
    }
    to.WriteAll(nullptr);
}
