// The row kernels of the blitters' common cases, in one set per instruction
// level: plain C++, SSE2, AVX2 and AVX-512. The set is chosen once, at the
// first draw, for what the processor has; every set draws exactly the same
// pixels (the blitters' tests force each one in turn).
//
// A kernel takes n pixels of one row: the frame's B, G, R, A pixels at f and
// the source's at s (one index a pixel for the indexed copy).
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

enum class RowKernelLevel { Portable, Sse2, Avx2, Avx512 };

struct ROWKERNELS {
    RowKernelLevel level;
    const char* name;
    // Full alpha, no back colour: a pixel of alpha 0 is skipped, one over an
    // empty frame pixel copied, any other mixed by its alpha (Weight, Mix)
    // with the larger alpha kept.
    void (*blend)(std::uint8_t* f, const std::uint8_t* s, int n);
    // 32-bit pixels copied where their A is not 0.
    void (*copyKeyed)(std::uint8_t* f, const std::uint8_t* s, int n);
    // Palette colours through a lookup table (BuildIndexColors); a 0 entry
    // leaves the frame pixel.
    void (*copyIndexed)(std::uint8_t* f, const std::uint8_t* s, int n, const std::uint32_t* lut);
};

// The set in use: the best the processor has, unless one was forced.
const ROWKERNELS& RowKernels();
// The levels this processor can run, lowest first.
std::vector<RowKernelLevel> SupportedRowKernelLevels();
// Makes the given level the one in use; false (and nothing changes) when the
// processor cannot run it. For tests and benchmarks.
bool ForceRowKernelLevel(RowKernelLevel level);
// Back to the processor's best.
void ResetRowKernelLevel();
const char* RowKernelLevelName(RowKernelLevel level);

}  // namespace engine
