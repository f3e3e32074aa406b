/*
 * Draws rows of 32-bit pixels with three operations, blend, keyed copy and indexed copy, each
 * written for several instruction levels. The scalar versions define the result; the wide ones
 * compute every case for a group of pixels and pick per pixel with masks, so a change to one
 * level's arithmetic must be made in all of them. SetOf ties a level to its table of functions and
 * returns null where the processor cannot run it. RowKernels picks the best table on first use and
 * keeps it in g_inUse, which ForceRowKernelLevel and ResetRowKernelLevel replace.
 */
#include "engine/RowKernels.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
// Where this is not defined, the #if tests below read it as 0 and the portable set alone is built.
#define VARNEL_X86_KERNELS 1
#endif

namespace engine {
namespace {

// The blitters' weight and mix (Blitters.h), repeated here so that no inline
// function shared with other files is ever compiled for a wider level.
inline int Weight(int a) { return a + (a >> 7); }
// The two weights add up to 256, so the shift by 8 divides exactly by their sum. Alpha 255 gives
// weight 256 and returns s unchanged; alpha 128 gives 129, so s = 200 over f = 100 becomes (25800
// + 12700) >> 8 = 150.
inline std::uint8_t Mix(int s, int f, int weight) { return std::uint8_t((s * weight + f * (256 - weight)) >> 8); }

// ---- plain C++: the reference, and the tails of the wide kernels ------------
// Always inlined, so that a wide kernel's tail is compiled for its own level
// and never leaves the wide registers' upper halves in use (on some
// processors that slows every later SSE instruction, the frame's and other
// libraries' alike).

__attribute__((always_inline)) inline void BlendScalar(std::uint8_t* f, const std::uint8_t* s, int n) {
    for (int x = 0; x < n; ++x, f += 4, s += 4) {
        const int a = s[3];
        if (a == 0) continue;
        // An empty frame pixel has no colour worth mixing, so the source goes in whole, with its
        // own alpha. Mixing here would let the leftover colour bytes show through.
        if (f[3] == 0) {
            std::memcpy(f, s, 4);
            continue;
        }
        const int w = Weight(a);
        f[0] = Mix(s[0], f[0], w);
        f[1] = Mix(s[1], f[1], w);
        f[2] = Mix(s[2], f[2], w);
        // Alpha is not mixed: drawing alpha 80 over 200 leaves 200, and 200 over 80 gives 200.
        if (a > f[3]) f[3] = std::uint8_t(a);
    }
}

__attribute__((always_inline)) inline void CopyKeyedScalar(std::uint8_t* f, const std::uint8_t* s, int n) {
    for (int x = 0; x < n; ++x)
        if (s[4 * x + 3]) std::memcpy(f + 4 * x, s + 4 * x, 4);
}

__attribute__((always_inline)) inline void CopyIndexedScalar(std::uint8_t* f, const std::uint8_t* s, int n,
                                                             const std::uint32_t* lut) {
    for (int x = 0; x < n; ++x) {
        // The whole 32-bit entry is tested, not its alpha, so an entry with alpha 0 but some
        // colour is still copied. The keyed copy differs in this.
        const std::uint32_t v = lut[s[x]];
        if (v) std::memcpy(f + 4 * x, &v, 4);
    }
}

// These wrappers give the always-inlined scalar loops an ordinary address to put in the table.
void BlendPortable(std::uint8_t* f, const std::uint8_t* s, int n) { BlendScalar(f, s, n); }
void CopyKeyedPortable(std::uint8_t* f, const std::uint8_t* s, int n) { CopyKeyedScalar(f, s, n); }
void CopyIndexedPortable(std::uint8_t* f, const std::uint8_t* s, int n, const std::uint32_t* lut) {
    CopyIndexedScalar(f, s, n, lut);
}

#if VARNEL_X86_KERNELS

// ---- SSE2: four pixels at a time (every x86-64 has it) ----------------------

void BlendSse2(std::uint8_t* f, const std::uint8_t* s, int n) {
    const __m128i zero = _mm_setzero_si128(), c256 = _mm_set1_epi16(256), rgb = _mm_set1_epi32(0x00FFFFFF);
    auto blend = [&](__m128i sv, __m128i dv) {
        // Each pixel is four 16-bit words here; the two shuffles copy its word 3, the alpha, over
        // all four, so that one multiplication weighs every channel.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sv, 0xFF), 0xFF);
        a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));  // Weight; the sum stays within 16 bits
        // The low halves of the products are enough: the weighted sum is at most 255 * 256 =
        // 65280, which fits in an unsigned word. The shift must be the logical one, as such a sum
        // has its top bit set.
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sv, a), _mm_mullo_epi16(dv, _mm_sub_epi16(c256, a))), 8);
    };
    int x = 0;
    for (; x + 4 <= n; x += 4, f += 16, s += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i skip = _mm_cmpeq_epi32(_mm_srli_epi32(sv, 24), zero);
        // All four pixels are transparent, so the frame is neither read nor written; the loop
        // header still moves both pointers on.
        if (_mm_movemask_epi8(skip) == 0xFFFF) continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
        const __m128i copy = _mm_cmpeq_epi32(_mm_srli_epi32(dv, 24), zero);
        // The bytes are widened to words two pixels at a time and packed back in the same order.
        // Every word is at most 255 by now, so the saturation of the pack changes nothing.
        __m128i mixed = _mm_packus_epi16(blend(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero)),
                                         blend(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero)));
        // Colour bytes come from the mix and the alpha byte from the larger of the two alphas,
        // replacing the alpha that was mixed along with the colours.
        mixed = _mm_or_si128(_mm_and_si128(mixed, rgb), _mm_andnot_si128(rgb, _mm_max_epu8(sv, dv)));
        __m128i out = _mm_or_si128(_mm_and_si128(copy, sv), _mm_andnot_si128(copy, mixed));
        // Skip is applied after copy because it must win: a transparent source pixel over an empty
        // frame pixel meets both conditions and has to leave the frame as it was.
        out = _mm_or_si128(_mm_and_si128(skip, dv), _mm_andnot_si128(skip, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f), out);
    }
    // Both pointers have already advanced past the finished pixels, so the tail starts at f and s
    // themselves; the copy kernels index from the row's start instead.
    BlendScalar(f, s, n - x);
}

void CopyKeyedSse2(std::uint8_t* f, const std::uint8_t* s, int n) {
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
        const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(sv, top), zero);
        // Four mask bits stand for each pixel: 0 means that all four are copied and 0xFFFF that
        // none is. The frame is read just for the mixed case between them.
        const int m = _mm_movemask_epi8(keyed);
        auto* dst = reinterpret_cast<__m128i*>(f + 4 * x);
        if (m == 0) {
            _mm_storeu_si128(dst, sv);
        } else if (m != 0xFFFF) {
            const __m128i dv = _mm_loadu_si128(dst);
            _mm_storeu_si128(dst, _mm_or_si128(_mm_and_si128(keyed, dv), _mm_andnot_si128(keyed, sv)));
        }
    }
    // x counts the pixels already done: with n = 10 it stops at 8 and two are left for the scalar
    // loop.
    CopyKeyedScalar(f + 4 * x, s + 4 * x, n - x);
}

void CopyIndexedSse2(std::uint8_t* f, const std::uint8_t* s, int n, const std::uint32_t* lut) {
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        // The setr form puts its first argument in the lowest lane, which keeps the pixels in
        // memory order.
        const __m128i q = _mm_setr_epi32(int(lut[s[x]]), int(lut[s[x + 1]]), int(lut[s[x + 2]]), int(lut[s[x + 3]]));
        const __m128i keyed = _mm_cmpeq_epi32(q, zero);
        const int m = _mm_movemask_epi8(keyed);
        auto* dst = reinterpret_cast<__m128i*>(f + 4 * x);
        if (m == 0) {
            _mm_storeu_si128(dst, q);
        } else if (m != 0xFFFF) {
            const __m128i dv = _mm_loadu_si128(dst);
            _mm_storeu_si128(dst, _mm_or_si128(_mm_and_si128(keyed, dv), _mm_andnot_si128(keyed, q)));
        }
    }
    // The source advances one byte a pixel and the frame four, hence the different offsets.
    CopyIndexedScalar(f + 4 * x, s + x, n - x, lut);
}

// ---- AVX2: eight pixels at a time --------------------------------------------
// Unpacking and packing work within each 128-bit half, so the pixels come
// back in their order.

#define VARNEL_AVX2 __attribute__((target("avx2")))

// The same arithmetic as the SSE2 blend, on four widened pixels. It carries the same target
// attribute as its caller, so that it can be inlined there.
VARNEL_AVX2 inline __m256i Blend16Avx2(__m256i s, __m256i d) {
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    a = _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(s, a),
                                         _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(256), a)));
    return _mm256_srli_epi16(sum, 8);
}

VARNEL_AVX2 void BlendAvx2(std::uint8_t* f, const std::uint8_t* s, int n) {
    const __m256i zero = _mm256_setzero_si256(), rgb = _mm256_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 8 <= n; x += 8, f += 32, s += 32) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i skip = _mm256_cmpeq_epi32(_mm256_srli_epi32(sv, 24), zero);
        // All 32 mask bits set read as -1 in an int, the counterpart of 0xFFFF in the SSE2 kernel.
        if (_mm256_movemask_epi8(skip) == -1) continue;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f));
        const __m256i copy = _mm256_cmpeq_epi32(_mm256_srli_epi32(dv, 24), zero);
        __m256i mixed = _mm256_packus_epi16(
            Blend16Avx2(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero)),
            Blend16Avx2(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero)));
        // blendv takes its second operand where the mask byte's top bit is set, so the mix
        // supplies the three colour bytes and the maximum supplies the alpha.
        mixed = _mm256_blendv_epi8(_mm256_max_epu8(sv, dv), mixed, rgb);
        __m256i out = _mm256_blendv_epi8(mixed, sv, copy);
        // As with SSE2, skip comes last so that it overrides copy.
        out = _mm256_blendv_epi8(out, dv, skip);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(f), out);
    }
    BlendScalar(f, s, n - x);
}

VARNEL_AVX2 void CopyKeyedAvx2(std::uint8_t* f, const std::uint8_t* s, int n) {
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x));
        const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(sv, top), zero);
        const int m = _mm256_movemask_epi8(keyed);
        auto* dst = reinterpret_cast<__m256i*>(f + 4 * x);
        if (m == 0) {
            _mm256_storeu_si256(dst, sv);
        } else if (m != -1) {
            // The operand order matters: pixels marked in keyed keep the frame's value, the others
            // take the source's.
            _mm256_storeu_si256(dst, _mm256_blendv_epi8(sv, _mm256_loadu_si256(dst), keyed));
        }
    }
    CopyKeyedScalar(f + 4 * x, s + 4 * x, n - x);
}

// Eight table reads: AVX2's gather is no faster than these on today's
// processors.
VARNEL_AVX2 void CopyIndexedAvx2(std::uint8_t* f, const std::uint8_t* s, int n, const std::uint32_t* lut) {
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i q = _mm256_setr_epi32(int(lut[s[x]]), int(lut[s[x + 1]]), int(lut[s[x + 2]]), int(lut[s[x + 3]]),
                                            int(lut[s[x + 4]]), int(lut[s[x + 5]]), int(lut[s[x + 6]]),
                                            int(lut[s[x + 7]]));
        const __m256i keyed = _mm256_cmpeq_epi32(q, zero);
        const int m = _mm256_movemask_epi8(keyed);
        auto* dst = reinterpret_cast<__m256i*>(f + 4 * x);
        if (m == 0) {
            _mm256_storeu_si256(dst, q);
        } else if (m != -1) {
            _mm256_storeu_si256(dst, _mm256_blendv_epi8(q, _mm256_loadu_si256(dst), keyed));
        }
    }
    CopyIndexedScalar(f + 4 * x, s + x, n - x, lut);
}

// ---- AVX-512: sixteen pixels at a time, the row's end under a mask -----------

#define VARNEL_AVX512 __attribute__((target("avx512f,avx512bw")))

VARNEL_AVX512 inline __m512i Blend16Avx512(__m512i s, __m512i d) {
    __m512i a = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s, 0xFF), 0xFF);
    a = _mm512_add_epi16(a, _mm512_srli_epi16(a, 7));
    const __m512i sum = _mm512_add_epi16(_mm512_mullo_epi16(s, a),
                                         _mm512_mullo_epi16(d, _mm512_sub_epi16(_mm512_set1_epi16(256), a)));
    return _mm512_srli_epi16(sum, 8);
}

// One bit per pixel still to draw: 5 left gives (1 << 5) - 1 = 0x1F, and 16 or more gives all
// sixteen bits. Callers pass at least 1, as their loops run while x < n.
VARNEL_AVX512 inline __mmask16 Lanes(int left) { return left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1); }

VARNEL_AVX512 void BlendAvx512(std::uint8_t* f, const std::uint8_t* s, int n) {
    const __m512i zero = _mm512_setzero_si512(), top = _mm512_set1_epi32(int(0xFF000000u));
    // Each hex digit 8 covers the four bytes of one pixel and selects its highest, the alpha.
    const __mmask64 alphaBytes = 0x8888888888888888ull;
    for (int x = 0; x < n; x += 16, f += 64, s += 64) {
        const __mmask16 lanes = Lanes(n - x);
        // Lanes past the row's end read as alpha 0 and are skipped.
        const __m512i sv = _mm512_maskz_loadu_epi32(lanes, s);
        // Set where the source alpha is not 0. Lanes beyond the row were loaded as zeros, so they
        // are clear here as well and the store below cannot touch them.
        const __mmask16 draw = _mm512_test_epi32_mask(sv, top);
        if (draw == 0) continue;
        // The masked load does not access memory outside its lanes, so a row may end right at the
        // end of its buffer.
        const __m512i dv = _mm512_maskz_loadu_epi32(lanes, f);
        const __mmask16 copy = _mm512_testn_epi32_mask(dv, top);
        __m512i mixed = _mm512_packus_epi16(
            Blend16Avx512(_mm512_unpacklo_epi8(sv, zero), _mm512_unpacklo_epi8(dv, zero)),
            Blend16Avx512(_mm512_unpackhi_epi8(sv, zero), _mm512_unpackhi_epi8(dv, zero)));
        mixed = _mm512_mask_blend_epi8(alphaBytes, mixed, _mm512_max_epu8(sv, dv));
        // The store writes just the lanes in draw, so skipped pixels need no blend with the old
        // frame. Lanes past the end are also set in copy, which has no effect for the same reason.
        _mm512_mask_storeu_epi32(f, draw, _mm512_mask_blend_epi32(copy, mixed, sv));
    }
}

VARNEL_AVX512 void CopyKeyedAvx512(std::uint8_t* f, const std::uint8_t* s, int n) {
    const __m512i top = _mm512_set1_epi32(int(0xFF000000u));
    // There is no scalar tail: a row of 20 takes two rounds, the second with a mask of 0xF.
    for (int x = 0; x < n; x += 16) {
        const __m512i sv = _mm512_maskz_loadu_epi32(Lanes(n - x), s + 4 * x);
        _mm512_mask_storeu_epi32(f + 4 * x, _mm512_test_epi32_mask(sv, top), sv);
    }
}

#endif  // VARNEL_X86_KERNELS

// The functions are listed in the order of the ROWKERNELS fields. Blend and copyKeyed have the
// same signature, so the compiler would not notice if they were swapped.
constexpr ROWKERNELS kPortable{RowKernelLevel::Portable, "portable", BlendPortable, CopyKeyedPortable,
                               CopyIndexedPortable};
#if VARNEL_X86_KERNELS
constexpr ROWKERNELS kSse2{RowKernelLevel::Sse2, "sse2", BlendSse2, CopyKeyedSse2, CopyIndexedSse2};
constexpr ROWKERNELS kAvx2{RowKernelLevel::Avx2, "avx2", BlendAvx2, CopyKeyedAvx2, CopyIndexedAvx2};
// The indexed copy stays with AVX2's eight table reads.
constexpr ROWKERNELS kAvx512{RowKernelLevel::Avx512, "avx512", BlendAvx512, CopyKeyedAvx512, CopyIndexedAvx2};
#endif

// Null means that the level cannot be used, either because the processor lacks it or because the
// build has no such kernels. Portable is there in every build, and SSE2 needs no test because it
// belongs to x86-64 itself.
const ROWKERNELS* SetOf(RowKernelLevel level) {
    switch (level) {
        case RowKernelLevel::Portable: return &kPortable;
#if VARNEL_X86_KERNELS
        case RowKernelLevel::Sse2: return &kSse2;
        case RowKernelLevel::Avx2: return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
        // Both features are required: the kernels work on bytes and 16-bit words, which the F set
        // alone does not cover.
        case RowKernelLevel::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? &kAvx512 : nullptr;
#endif
        default: return nullptr;
    }
}

// Relies on the list running from lowest to highest, and on Portable always being in it, so that
// back() has an element.
const ROWKERNELS* Best() {
    const std::vector<RowKernelLevel> levels = SupportedRowKernelLevels();
    return SetOf(levels.back());
}

// Null until the first RowKernels call, or until a level is forced or reset.
std::atomic<const ROWKERNELS*> g_inUse{nullptr};

}  // namespace

const ROWKERNELS& RowKernels() {
    // Relaxed order is enough, since the pointer leads to constant tables that no thread has to
    // fill first. Threads that find null together compute the same best set.
    const ROWKERNELS* k = g_inUse.load(std::memory_order_relaxed);
    if (k == nullptr) {
        k = Best();
        g_inUse.store(k, std::memory_order_relaxed);
    }
    return *k;
}

std::vector<RowKernelLevel> SupportedRowKernelLevels() {
    std::vector<RowKernelLevel> out;
    // The order of this list decides what Best picks, so a new level belongs at its place by
    // preference.
    for (RowKernelLevel l :
         {RowKernelLevel::Portable, RowKernelLevel::Sse2, RowKernelLevel::Avx2, RowKernelLevel::Avx512})
        if (SetOf(l) != nullptr) out.push_back(l);
    return out;
}

bool ForceRowKernelLevel(RowKernelLevel level) {
    const ROWKERNELS* k = SetOf(level);
    // Leaves before the store, so a refused level keeps the current set in use.
    if (k == nullptr) return false;
    g_inUse.store(k, std::memory_order_relaxed);
    return true;
}

void ResetRowKernelLevel() { g_inUse.store(Best(), std::memory_order_relaxed); }

// Has no default case, so the compiler can warn about a new level without a name; a value outside
// the enum ends in "?".
const char* RowKernelLevelName(RowKernelLevel level) {
    switch (level) {
        case RowKernelLevel::Portable: return "portable";
        case RowKernelLevel::Sse2: return "sse2";
        case RowKernelLevel::Avx2: return "avx2";
        case RowKernelLevel::Avx512: return "avx512";
    }
    return "?";
}

}  // namespace engine
