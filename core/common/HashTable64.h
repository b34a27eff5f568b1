#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// 64-bit hash of a byte string; never 0 (HashTable64 marks free slots with 0).
inline uint64_t Hash64(std::string_view bytes)
{
    const uint64_t hash = std::hash<std::string_view>{}(bytes);
    return hash == 0 ? 1 : hash;
}

// An open-addressing table of (hash, small value) pairs: a slot keeps 32 bits folded
// from the 64-bit hash and the value, so about 16 to 32 bytes an item for a 4-byte value
// in one array, where a node container of strings costs a hundred and more. Equal hashes
// may be stored more than once, and hashes whose folds are equal meet: it keeps hashes,
// not keys, so a caller that needs certainty confirms a hit against the key the value
// leads to.
template <class Value>
class HashTable64 {
public:
    // Calls visit(value) for every item stored under `hash` (or a hash of the same fold)
    // until it returns true; true when one did.
    template <class Visit>
    bool Find(uint64_t hash, Visit&& visit) const
    {
        if (m_slots.empty())
            return false;
        const uint32_t tag = TagOf(hash);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = tag & mask; m_slots[i].tag != 0; i = (i + 1) & mask) {
            if (m_slots[i].tag == tag && visit(m_slots[i].value))
                return true;
        }
        return false;
    }
    bool Contains(uint64_t hash) const
    {
        return Find(hash, [](const Value&) { return true; });
    }
    void Insert(uint64_t hash, const Value& value)
    {
        if (2 * (m_count + 1) > m_slots.size())
            Grow();
        Place(TagOf(hash), value);
        ++m_count;
    }
    std::size_t size() const { return m_count; }
    void clear()
    {
        m_slots = {};
        m_count = 0;
    }

private:
    struct Slot {
        uint32_t tag = 0;  // 0: free
        Value value{};
    };
    // The slot's 32 bits of the hash, its home slot too: a grown table places items again
    // from them alone.
    static uint32_t TagOf(uint64_t hash)
    {
        const auto tag = static_cast<uint32_t>(hash ^ (hash >> 32));
        return tag == 0 ? 1 : tag;
    }
    void Place(uint32_t tag, const Value& value)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = tag & mask;
        while (m_slots[i].tag != 0)
            i = (i + 1) & mask;
        m_slots[i] = {tag, value};
    }
    void Grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(old.empty() ? 64 : old.size() * 2);
        for (const Slot& slot : old)
            if (slot.tag != 0)
                Place(slot.tag, slot.value);
    }

    std::vector<Slot> m_slots;  // a power of two long, at most half full
    std::size_t m_count = 0;
};
