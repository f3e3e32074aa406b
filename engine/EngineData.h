// The data word of an engine message: nothing, a small integer, a block the
// message owns, or an object it only points at. Only owned blocks are ever
// freed by the dispatcher; integers, borrowed objects and the blocks an
// apply owns (it lends them to its completion message) are left alone.
//
// A block is read back only as the type it was made with; asking for
// another type gives null, and the caller logs the mismatch.
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>

class EngineData {
public:
    enum class Kind : std::uint8_t { None, Integer, Owned, Borrowed };

    EngineData() = default;

    static EngineData Int(std::intptr_t value) {
        EngineData d;
        d.m_kind = value ? Kind::Integer : Kind::None;
        d.m_int = value;
        return d;
    }
    template <class T>
    static EngineData Own(std::unique_ptr<T> block) {
        EngineData d;
        if (!block) return d;
        d.m_kind = Kind::Owned;
        d.m_type = &typeid(T);
        d.m_ptr = block.get();
        d.m_owned = std::shared_ptr<void>(std::move(block));
        return d;
    }
    template <class T, class... Args>
    static EngineData Make(Args&&... args) {
        return Own(std::make_unique<T>(std::forward<Args>(args)...));
    }
    template <class T>
    static EngineData Borrow(T* object) {
        EngineData d;
        if (!object) return d;
        d.m_kind = Kind::Borrowed;
        d.m_type = &typeid(T);
        d.m_ptr = const_cast<void*>(static_cast<const void*>(object));
        return d;
    }

    Kind GetKind() const { return m_kind; }
    bool IsNull() const { return m_kind == Kind::None; }
    bool IsOwned() const { return m_kind == Kind::Owned; }
    std::intptr_t AsInt() const { return m_kind == Kind::Integer ? m_int : 0; }
    // The block or object when it was made as a T, else null.
    template <class T>
    T* As() const {
        if ((m_kind != Kind::Owned && m_kind != Kind::Borrowed) || !m_type || *m_type != typeid(T)) return nullptr;
        return static_cast<T*>(m_ptr);
    }
    // The same data, lent: the copy never frees the block.
    EngineData Lend() const {
        EngineData d = *this;
        if (d.m_kind == Kind::Owned) {
            d.m_kind = Kind::Borrowed;
            d.m_owned.reset();
        }
        return d;
    }
    // The dispatcher's free: drops an owned block (other kinds stay as
    // they are). Copies of an owned message share its block, so a block
    // is freed once, when the last copy lets go.
    void Release() {
        if (m_kind != Kind::Owned) return;
        m_owned.reset();
        m_ptr = nullptr;
        m_type = nullptr;
        m_kind = Kind::None;
    }

private:
    Kind m_kind = Kind::None;
    std::intptr_t m_int = 0;
    void* m_ptr = nullptr;
    const std::type_info* m_type = nullptr;
    std::shared_ptr<void> m_owned;
};
