/*
 * AES on single 16-byte blocks, using lookup tables computed on first use. SetKey must succeed
 * before any block is processed: it expands the key into m_enc and derives m_dec from it.
 * EncryptBlock and DecryptBlock then only read those schedules and the shared tables, holding the
 * state as four big-endian column words. Chaining and padding are left to the caller.
 */
#include "net/ZokAes.h"

#include <cstring>

namespace {

// s and inv are the S-box and its inverse. te and td join the byte substitution with the column
// mixing of a round, so a round costs four lookups and XORs per column. Table k is table 0 rotated
// right by k bytes, one for each row.
struct Tables {
    std::uint8_t s[256];
    std::uint8_t inv[256];
    std::uint32_t te[4][256];
    std::uint32_t td[4][256];
};

// Doubles in GF(2^8); a bit shifted out is folded back with 0x1B. So 0x57 gives 0xAE, and 0xAE
// gives 0x47.
std::uint8_t XTime(std::uint8_t x) { return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Adds up, by XOR, the doublings of a that the bits of b select: Mul(0x57, 3) = 0x57 ^ 0xAE =
// 0xF9.
std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

std::uint32_t Rotr8(std::uint32_t x) { return (x >> 8) | (x << 24); }

Tables BuildTables() {
    Tables t{};
    // The S-box: the multiplicative inverse in GF(2^8), then the affine map.
    std::uint8_t p = 1, q = 1;
    // p runs through the powers of 3, which reach every non-zero byte before returning to 1, while
    // q stays its inverse. The first pass gives p = 3, q = 0xF6 and s[3] = 0x7B.
    do {
        p = static_cast<std::uint8_t>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));  // p * 3
        q ^= static_cast<std::uint8_t>(q << 1);                                 // q / 3
        q ^= static_cast<std::uint8_t>(q << 2);
        q ^= static_cast<std::uint8_t>(q << 4);
        if (q & 0x80) q ^= 0x09;
        std::uint8_t x = static_cast<std::uint8_t>(q ^ (q << 1 | q >> 7) ^ (q << 2 | q >> 6) ^ (q << 3 | q >> 5) ^
                                                   (q << 4 | q >> 4));
        t.s[p] = static_cast<std::uint8_t>(x ^ 0x63);
    } while (p != 1);
    // Zero has no inverse and is not reached by the loop, so its entry is set by hand.
    t.s[0] = 0x63;
    for (int i = 0; i < 256; ++i) t.inv[t.s[i]] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 256; ++i) {
        std::uint8_t s = t.s[i];
        // The bytes are the MixColumns factors 2, 1, 1, 3 times the substituted byte. For i = 0, s
        // is 0x63 and e is 0xC66363A5; the next table holds 0xA5C66363.
        std::uint32_t e = static_cast<std::uint32_t>(Mul(s, 2)) << 24 | static_cast<std::uint32_t>(s) << 16 |
                          static_cast<std::uint32_t>(s) << 8 | Mul(s, 3);
        std::uint8_t v = t.inv[i];
        // The same for decryption, with the inverse factors 14, 9, 13, 11 applied to the inverse
        // S-box value.
        std::uint32_t d = static_cast<std::uint32_t>(Mul(v, 14)) << 24 | static_cast<std::uint32_t>(Mul(v, 9)) << 16 |
                          static_cast<std::uint32_t>(Mul(v, 13)) << 8 | Mul(v, 11);
        for (int k = 0; k < 4; ++k) {
            t.te[k][i] = e;
            t.td[k][i] = d;
            e = Rotr8(e);
            d = Rotr8(d);
        }
    }
    return t;
}

const Tables& T() {
    // Built once at the first call; the language makes other threads wait until the initialization
    // is complete.
    static const Tables tables = BuildTables();
    return tables;
}

// Big-endian whatever the byte order of the machine, so the first byte of a column is always the
// top byte that the rounds index with >> 24.
std::uint32_t Load(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

void Store(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t SubWord(const Tables& t, std::uint32_t w) {
    return static_cast<std::uint32_t>(t.s[w >> 24]) << 24 | static_cast<std::uint32_t>(t.s[(w >> 16) & 0xFF]) << 16 |
           static_cast<std::uint32_t>(t.s[(w >> 8) & 0xFF]) << 8 | t.s[w & 0xFF];
}

}  // namespace

CZokAes::~CZokAes() = default;

bool CZokAes::SetKey(const std::uint8_t* key, int keyBits) {
    // A refused key returns before anything is written, so an earlier schedule stays in force.
    if (!key || (keyBits != 128 && keyBits != 192 && keyBits != 256)) return false;
    const Tables& t = T();
    // Key words 4, 6 or 8 give 10, 12 or 14 rounds and 44, 52 or 60 schedule words, four for each
    // round and four for the initial XOR.
    const int nk = keyBits / 32;
    m_nRounds = nk + 6;
    const int total = 4 * (m_nRounds + 1);
    for (int i = 0; i < nk; ++i) m_enc[i] = Load(key + 4 * i);
    std::uint8_t rcon = 1;
    for (int i = nk; i < total; ++i) {
        std::uint32_t w = m_enc[i - 1];
        if (i % nk == 0) {
            // The first word of each key-length group is rotated left by one byte, substituted and
            // mixed with the round constant, which doubles each time.
            w = SubWord(t, (w << 8) | (w >> 24)) ^ (static_cast<std::uint32_t>(rcon) << 24);
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            w = SubWord(t, w);
        }
        m_enc[i] = m_enc[i - nk] ^ w;
    }
    // The equivalent inverse cipher: round keys in reverse order, the inner
    // ones through InvMixColumns.
    for (int r = 0; r <= m_nRounds; ++r)
        for (int c = 0; c < 4; ++c) {
            // With 10 rounds, m_dec[0..3] comes from m_enc[40..43] and the last four words from
            // m_enc[0..3].
            std::uint32_t w = m_enc[4 * (m_nRounds - r) + c];
            if (r != 0 && r != m_nRounds)
                w = t.td[0][t.s[w >> 24]] ^ t.td[1][t.s[(w >> 16) & 0xFF]] ^ t.td[2][t.s[(w >> 8) & 0xFF]] ^
                    t.td[3][t.s[w & 0xFF]];
            m_dec[4 * r + c] = w;
        }
    return true;
}

void CZokAes::EncryptBlock(const std::uint8_t in[16], std::uint8_t out[16]) const {
    const Tables& t = T();
    const std::uint32_t* rk = m_enc.data();
    std::uint32_t s0 = Load(in) ^ rk[0], s1 = Load(in + 4) ^ rk[1], s2 = Load(in + 8) ^ rk[2],
                  s3 = Load(in + 12) ^ rk[3];
    for (int r = 1; r < m_nRounds; ++r) {
        rk += 4;
        // Taking each byte from the next column performs ShiftRows. All four results are computed
        // from the old state before it is replaced.
        std::uint32_t t0 = t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 0xFF] ^ t.te[2][(s2 >> 8) & 0xFF] ^
                           t.te[3][s3 & 0xFF] ^ rk[0];
        std::uint32_t t1 = t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 0xFF] ^ t.te[2][(s3 >> 8) & 0xFF] ^
                           t.te[3][s0 & 0xFF] ^ rk[1];
        std::uint32_t t2 = t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 0xFF] ^ t.te[2][(s0 >> 8) & 0xFF] ^
                           t.te[3][s1 & 0xFF] ^ rk[2];
        std::uint32_t t3 = t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 0xFF] ^ t.te[2][(s1 >> 8) & 0xFF] ^
                           t.te[3][s2 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    // The last round has no MixColumns, so it uses the plain S-box instead of the te tables.
    auto last = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t k) {
        return (static_cast<std::uint32_t>(t.s[a >> 24]) << 24 |
                static_cast<std::uint32_t>(t.s[(b >> 16) & 0xFF]) << 16 |
                static_cast<std::uint32_t>(t.s[(c >> 8) & 0xFF]) << 8 | t.s[d & 0xFF]) ^
               k;
    };
    // The whole input was loaded at the start, so in and out may be the same buffer.
    Store(out, last(s0, s1, s2, s3, rk[0]));
    Store(out + 4, last(s1, s2, s3, s0, rk[1]));
    Store(out + 8, last(s2, s3, s0, s1, rk[2]));
    Store(out + 12, last(s3, s0, s1, s2, rk[3]));
}

void CZokAes::DecryptBlock(const std::uint8_t in[16], std::uint8_t out[16]) const {
    const Tables& t = T();
    const std::uint32_t* rk = m_dec.data();
    std::uint32_t s0 = Load(in) ^ rk[0], s1 = Load(in + 4) ^ rk[1], s2 = Load(in + 8) ^ rk[2],
                  s3 = Load(in + 12) ^ rk[3];
    for (int r = 1; r < m_nRounds; ++r) {
        rk += 4;
        // The columns are taken in the opposite direction from encryption (s0, s3, s2, s1), which
        // undoes ShiftRows. This round order works only with the transformed inner keys in m_dec.
        std::uint32_t t0 = t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 0xFF] ^ t.td[2][(s2 >> 8) & 0xFF] ^
                           t.td[3][s1 & 0xFF] ^ rk[0];
        std::uint32_t t1 = t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 0xFF] ^ t.td[2][(s3 >> 8) & 0xFF] ^
                           t.td[3][s2 & 0xFF] ^ rk[1];
        std::uint32_t t2 = t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 0xFF] ^ t.td[2][(s0 >> 8) & 0xFF] ^
                           t.td[3][s3 & 0xFF] ^ rk[2];
        std::uint32_t t3 = t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 0xFF] ^ t.td[2][(s1 >> 8) & 0xFF] ^
                           t.td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    // As in encryption, the last round leaves out the column mixing, which is why SetKey leaves
    // the outer round keys untransformed.
    auto last = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t k) {
        return (static_cast<std::uint32_t>(t.inv[a >> 24]) << 24 |
                static_cast<std::uint32_t>(t.inv[(b >> 16) & 0xFF]) << 16 |
                static_cast<std::uint32_t>(t.inv[(c >> 8) & 0xFF]) << 8 | t.inv[d & 0xFF]) ^
               k;
    };
    Store(out, last(s0, s3, s2, s1, rk[0]));
    Store(out + 4, last(s1, s0, s3, s2, rk[1]));
    Store(out + 8, last(s2, s1, s0, s3, rk[2]));
    Store(out + 12, last(s3, s2, s1, s0, rk[3]));
}
