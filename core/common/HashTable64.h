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

// An open-addressing table of (64-bit hash, small value) pairs: about 16 to 32 bytes
// an item in one array, where a node container of strings costs a hundred and more.
// Equal hashes may be stored more than once: it keeps hashes, not keys, so a caller
// that needs certainty confirms a hit against the key the value leads to.
template <class Value>
class HashTable64 {
public:
    // Calls visit(value) for every item stored under `hash` until it returns true;
    // true when one did.
    template <class Visit>
    bool Find(uint64_t hash, Visit&& visit) const
    {
        if (m_slots.empty())
            return false;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask; m_slots[i].hash != 0; i = (i + 1) & mask) {
            if (m_slots[i].hash == hash && visit(m_slots[i].value))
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
        Place(hash, value);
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
        uint64_t hash = 0;  // 0: free
        Value value{};
    };
    void Place(uint64_t hash, const Value& value)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        while (m_slots[i].hash != 0)
            i = (i + 1) & mask;
        m_slots[i] = {hash, value};
    }
    void Grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(old.empty() ? 64 : old.size() * 2);
        for (const Slot& slot : old)
            if (slot.hash != 0)
                Place(slot.hash, slot.value);
    }

    std::vector<Slot> m_slots;  // a power of two long, at most half full
    std::size_t m_count = 0;
};
