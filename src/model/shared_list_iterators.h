#pragma once

// SharedList's iterators, part of model/shared_list.h (the header to
// include, which includes this one after the class): walking the chunks a
// pointer step at a time, the writable iterator copying only the chunk and
// element it is dereferenced at.

#include <compare>
#include <iterator>

namespace qvl {

// A writable position. The chunk it stands in becomes the list's own
// when the iterator is first dereferenced there, not when it only passes
// by; it then keeps a pointer to its element, so that walking on through
// the chunk is one step of a pointer.
template <typename T>
class SharedList<T>::iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = qsizetype;
    using pointer = T*;
    using reference = T&;

    iterator() = default;

    T& operator*() const { return slot().mutableValue(); }
    T* operator->() const { return &slot().mutableValue(); }
    T& operator[](difference_type n) const { return *(*this + n); }
    iterator& operator++()
    {
        ++m_index;
        if (m_e && m_index < m_chunkEnd)
            ++m_e;
        else
            m_e = nullptr;
        return *this;
    }
    iterator operator++(int)
    {
        iterator before = *this;
        ++*this;
        return before;
    }
    iterator& operator--()
    {
        --m_index;
        if (m_e && m_index >= m_chunkStart)
            --m_e;
        else
            m_e = nullptr;
        return *this;
    }
    iterator operator--(int)
    {
        iterator before = *this;
        --*this;
        return before;
    }
    iterator& operator+=(difference_type n)
    {
        const qsizetype to = m_index + n;
        if (m_e && to >= m_chunkStart && to < m_chunkEnd)
            m_e += n;
        else
            m_e = nullptr;
        m_index = to;
        return *this;
    }
    iterator& operator-=(difference_type n) { return *this += -n; }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator+(difference_type n, iterator it) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) { return a.m_index - b.m_index; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.m_index == b.m_index; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.m_index <=> b.m_index; }
    // Sorting exchanges the shared nodes, not the records.
    friend void iter_swap(iterator a, iterator b) { a.slot().swap(b.slot()); }

private:
    friend class SharedList;
    friend class const_iterator;
    iterator(SharedList* list, qsizetype index) : m_list(list), m_index(index) { }

    Element& slot() const
    {
        if (!m_e)
            m_e = &m_list->writableElement(m_index, &m_chunkStart, &m_chunkEnd);
        return *m_e;
    }

    SharedList* m_list = nullptr;
    qsizetype m_index = 0;
    // The element at m_index once dereferenced there, in a chunk of the
    // list's own; null until then. A chunk of the list's own is moved
    // only by a change of length, which ends every iterator anyway.
    mutable Element* m_e = nullptr;
    // The indices that chunk spans, while m_e is set.
    mutable qsizetype m_chunkStart = 0;
    mutable qsizetype m_chunkEnd = 0;
};

template <typename T>
class SharedList<T>::const_iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = qsizetype;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const iterator& it)
        : const_iterator(it.m_list ? const_iterator(*it.m_list, it.m_index) : const_iterator())
    {
    }

    const T& operator*() const { return m_e->get(); }
    const T* operator->() const { return &m_e->get(); }
    const T& operator[](difference_type n) const { return *(*this + n); }
    const_iterator& operator++()
    {
        ++m_index;
        if (m_index >= m_chunkEnd)
            m_e = elementOrNull();
        else
            ++m_e;
        return *this;
    }
    const_iterator operator++(int)
    {
        const_iterator before = *this;
        ++*this;
        return before;
    }
    const_iterator& operator--()
    {
        --m_index;
        if (!m_e || m_index < m_chunkStart)
            m_e = elementOrNull();
        else
            --m_e;
        return *this;
    }
    const_iterator operator--(int)
    {
        const_iterator before = *this;
        --*this;
        return before;
    }
    const_iterator& operator+=(difference_type n)
    {
        m_index += n;
        m_e = elementOrNull();
        return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b)
    {
        return a.m_index - b.m_index;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_index <=> b.m_index; }

private:
    friend class SharedList;
    // (The storage, not the list, is what it keeps: an iterator stays
    // good while another list shares that storage.)
    const_iterator(const SharedList& list, qsizetype index)
        : m_chunks(list.m_chunks.constData()), m_starts(list.m_starts.isEmpty() ? nullptr : list.m_starts.constData()),
          m_chunkCount(list.m_chunks.size()), m_tableSize(list.m_tableSize), m_tail(list.m_tail.constData()),
          m_size(list.size()), m_index(index), m_e(elementOrNull())
    {
    }
    // Also notes the indices the element's chunk spans.
    const Element* elementOrNull()
    {
        if (m_index < 0 || m_index >= m_size) {
            // Outside: the next step finds its element again.
            m_chunkStart = m_index + 1;
            m_chunkEnd = m_index;
            return nullptr;
        }
        if (m_index >= m_tableSize) {
            m_chunkStart = m_tableSize;
            m_chunkEnd = m_size;
            return m_tail + (m_index - m_tableSize);
        }
        const qsizetype c = m_starts ? chunkIn(m_starts, m_chunkCount, m_index) : m_index >> ChunkShift;
        m_chunkStart = m_starts ? m_starts[c] : c << ChunkShift;
        m_chunkEnd = m_chunkStart + m_chunks[c].size();
        return m_chunks[c].constData() + (m_index - m_chunkStart);
    }

    const Chunk* m_chunks = nullptr;
    const qsizetype* m_starts = nullptr;
    qsizetype m_chunkCount = 0;
    qsizetype m_tableSize = 0;
    const Element* m_tail = nullptr;
    qsizetype m_size = 0;
    qsizetype m_index = 0;
    // The element at m_index, null outside the list (one past the last
    // element after stepping there), so that walking through a chunk is
    // one step of a pointer.
    const Element* m_e = nullptr;
    qsizetype m_chunkStart = 0;
    qsizetype m_chunkEnd = 0;
};

} // namespace qvl
