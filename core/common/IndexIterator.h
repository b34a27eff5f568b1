#pragma once

#include <cstddef>
#include <iterator>

// An input iterator over a container whose operator[] makes each item when asked
// (compact storage that hands out values, not references).
template <class Container, class Value>
class IndexIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    IndexIterator(const Container* container, std::size_t index) : m_container(container), m_index(index) {}
    Value operator*() const { return (*m_container)[m_index]; }
    IndexIterator& operator++()
    {
        ++m_index;
        return *this;
    }
    bool operator==(const IndexIterator& other) const { return m_index == other.m_index; }
    bool operator!=(const IndexIterator& other) const { return m_index != other.m_index; }

private:
    const Container* m_container;
    std::size_t m_index;
};
