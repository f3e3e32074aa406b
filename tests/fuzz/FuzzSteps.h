// What the sequence fuzz targets share: the fuzzer's bytes read as a
// sequence of steps, and the values of a body's fields picked from them so
// that most bodies are well formed (chairs of the table, tile ids that are
// dealt, wall places that exist) and a few are not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

namespace fuzzsteps {

// Reads the input from the front; past its end every read gives 0.
class StepReader {
public:
    StepReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
    std::int32_t Int() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    // n bytes, fewer at the end.
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        const std::size_t take = n < m_size - m_pos ? n : m_size - m_pos;
        std::span<const std::uint8_t> out(m_data + m_pos, m_pos < m_size ? take : 0);
        m_pos += out.size();
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Values outside what a field should hold.
inline constexpr std::int32_t kOdd[] = {
    -1, -2, 4, 7, 8, 200, 255, 1000, 0x7fffffff, static_cast<std::int32_t>(0x80000000), 0x02000000, 0x10000};

// A field's value: from the field's range for most bytes, an odd value for
// the top sixteen.
inline std::int32_t Pick(StepReader& in, std::int32_t low, std::int32_t count) {
    const std::uint8_t b = in.Byte();
    if (b >= 240) return kOdd[(b - 240) % std::size(kOdd)];
    return count > 0 ? low + b % count : low;
}

// The kinds of field a body template names.
enum class Field {
    Chair,    // 0-3
    Tile,     // a tile id of the table, often one the table shows (see TileSource)
    Place,    // a wall place, 0-143
    Seconds,  // 0-20
    Flags,    // a byte of flags
    Small,    // 0-15
    User,     // a user of the table (kUsers)
    Raw,      // any four bytes
};

// The users the targets seat: the own player 1001 in chair 2, the others
// 2000 + chair, and an onlooker 3003.
inline constexpr std::int32_t kUsers[] = {1001, 2000, 2001, 2003, 3003};
inline constexpr int kOwnChair = 2;

// Tile ids the table holds now: the target answers the chosen kind with an id
// it finds there (the local hand's places, the current tiles), -1 for none.
using TileSource = std::function<int(int kind, int index)>;

inline std::int32_t PickField(StepReader& in, Field field, const TileSource& tiles) {
    switch (field) {
        case Field::Chair: return Pick(in, 0, 4);
        case Field::Place: return Pick(in, 0, 144);
        case Field::Seconds: return Pick(in, 0, 21);
        case Field::Flags: return in.Byte();
        case Field::Small: return Pick(in, 0, 16);
        case Field::User: {
            const std::int32_t i = Pick(in, 0, static_cast<std::int32_t>(std::size(kUsers)));
            return i >= 0 && i < static_cast<std::int32_t>(std::size(kUsers)) ? kUsers[i] : i;
        }
        case Field::Raw: return in.Int();
        case Field::Tile: {
            const std::uint8_t how = in.Byte();
            if (how < 96 && tiles) {
                const int id = tiles(how % 4, how / 4);
                if (id >= 0) return id;
            }
            return Pick(in, 0, 144);
        }
    }
    return 0;
}

struct FieldAt {
    std::size_t offset;
    Field field;
};

// A body of `size` bytes (-1 words where `fill` says so), its fields picked,
// then the input's own changes: a few words written anywhere, and now and
// then a length cut short or grown.
inline std::vector<std::uint8_t> MakeBody(StepReader& in, std::size_t size, std::span<const FieldAt> fields,
                                          const TileSource& tiles, std::uint8_t fill = 0) {
    std::vector<std::uint8_t> body(size, fill);
    auto put = [&](std::size_t offset, std::int32_t v) {
        if (offset + 4 <= body.size()) std::memcpy(body.data() + offset, &v, 4);
    };
    for (const FieldAt& f : fields) put(f.offset, PickField(in, f.field, tiles));
    const std::uint8_t changes = in.Byte();
    for (int i = 0; i < (changes & 3); ++i) {
        const std::size_t offset = size ? (in.Word() % size) & ~std::size_t{3} : 0;
        put(offset, (changes & 4) ? in.Int() : Pick(in, 0, 4));
    }
    if ((changes & 0xF0) == 0xF0) body.resize(in.Word() % (size + 16));
    return body;
}

inline void PutInt(std::vector<std::uint8_t>& body, std::size_t offset, std::int32_t v) {
    if (offset + 4 <= body.size()) std::memcpy(body.data() + offset, &v, 4);
}

}  // namespace fuzzsteps
