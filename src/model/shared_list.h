#pragma once

// A list whose elements are shared, one by one, between its copies.
//
// The database is one value that every edit copies (the copy becomes the
// undo step), and its large record lists hold tens of thousands of records.
// A plain QList shares the whole list only until one element is written; the
// first write then copies every record. Here each element lives in its own
// reference-counted node: copying the list copies pointers, and writing an
// element copies that element alone. Lookup tables can hold the same nodes
// (appendShared) instead of copies of the records.
//
// The node pointers are shared the same way, one level up: they sit in
// chunks of at most ChunkSize, shared between copies, under a shared table
// of the chunks; the pointers after the last chunk of the table sit in a
// tail chunk beside it. One array of pointers would be copied whole by the
// first write, 8 bytes per record, which at tens of thousands of records is
// most of what an undo step costs. A write copies the chunk holding the
// element (and the table, one entry per chunk, unless the element is in the
// tail); an append changes the tail only, and the table once per ChunkSize
// appends; a short list is one block of pointers, as a plain list would be.
// Removing elements rewrites only the chunks that held them, which then
// hold fewer: every later chunk stays shared, and no later node is touched
// (deleting an athlete's few results out of tens of thousands would
// otherwise count a reference in every node after the first). A chunk
// copied for a write or cut by a removal borrows the nodes of the chunk it
// came from, with one reference to that chunk, rather than counting one in
// each node (see SharedChunk, in model/shared_list_detail.h). The table
// then keeps where each chunk starts; while every chunk of it is full it
// keeps nothing, and element i is found by arithmetic. Inserting or moving
// in the middle rewrites the chunks after the point into full ones, as a
// plain list moves everything after it. The elements are not contiguous:
// there is no data(), and an element's address says nothing of its index.
//
// The interface follows QList's where the code uses it, with one difference
// to keep in mind: the non-const accessors (operator[], begin(), front(),
// iterators' operator*) hand out a writable reference, so they copy the
// element they reach (and its chunk) when it is shared. Reading through a non-const list
// should go through at(), the const iterators or std::as_const; a loop that
// looks for one element and writes it should find it read-only first.
//
// A QList<T> converts to the list, copying every record into a node. The way
// back is toList(), never implicit: a copy of tens of thousands of records
// should be visible where it is made, and is rarely what a reader needs;
// loops read the list in place and sorts order pointers or indices.

#include "model/shared_list_detail.h"

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

// QVL_SHARED_LIST_AUDIT (a developer's check, never set in a build): flags
// the writable accessors, so that a compile lists every place that may copy
// records without meaning to.
#ifdef QVL_SHARED_LIST_AUDIT
#define QVL_SHARED_LIST_WRITES [[deprecated("writable access copies a shared record")]]
#else
#define QVL_SHARED_LIST_WRITES
#endif

namespace qvl {

template <typename T>
class SharedList {
    using Element = detail::SharedElement<T>;
    // The element pointers of up to `ChunkSize` elements, shared between the
    // lists that have not written into them.
    using Chunk = detail::SharedChunk<T>;
    using ChunkTable = QList<Chunk>;

    static constexpr int ChunkShift = 8;
    static constexpr qsizetype ChunkMask = (qsizetype(1) << ChunkShift) - 1;

public:
    // The most a chunk holds. The tail holds fewer; while every chunk of the
    // table holds exactly this many, element i is at (i / ChunkSize,
    // i % ChunkSize), the tail counting as the chunk after the table's last.
    static constexpr qsizetype ChunkSize = qsizetype(1) << ChunkShift;
    static_assert(ChunkSize <= Chunk::MaxSlots);

    using value_type = T;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;

    // Positions in the list (model/shared_list_iterators.h): `iterator`
    // writes, `const_iterator` only reads and copies nothing.
    class iterator;
    class const_iterator;

    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    SharedList() = default;
    SharedList(std::initializer_list<T> values)
    {
        reserve(qsizetype(values.size()));
        for (const T& v : values)
            appendElement(Element::make(v));
    }
    // Copies (or moves) every element into a node of its own.
    SharedList(const QList<T>& values)
    {
        reserve(values.size());
        for (const T& v : values)
            appendElement(Element::make(v));
    }
    SharedList(QList<T>&& values)
    {
        reserve(values.size());
        if (values.isDetached()) {
            for (T& v : values)
                appendElement(Element::make(std::move(v)));
        } else {
            for (const T& v : std::as_const(values))
                appendElement(Element::make(v));
        }
        values.clear();
    }
    template <typename InputIterator,
              typename = std::enable_if_t<!std::is_integral_v<InputIterator>>>
    SharedList(InputIterator first, InputIterator last)
    {
        for (; first != last; ++first)
            appendElement(Element::make(*first));
    }

    // A QList copy of every record, for code that needs a list of its own.
    QList<T> toList() const
    {
        QList<T> out;
        out.reserve(size());
        for (const_iterator it = begin(), stop = end(); it != stop; ++it)
            out.append(*it);
        return out;
    }

    qsizetype size() const noexcept { return m_tableSize + m_tail.size(); }
    qsizetype count() const noexcept { return size(); }
    qsizetype length() const noexcept { return size(); }
    bool isEmpty() const noexcept { return m_chunks.isEmpty() && m_tail.isEmpty(); }
    bool empty() const noexcept { return isEmpty(); }
    qsizetype capacity() const { return m_tableSize + m_tail.capacity(); }
    // Room for `n` elements: the chunk table, and the tail the next appends
    // fill (later chunks are made full size as they come).
    void reserve(qsizetype n)
    {
        if (n <= size())
            return;
        // (A table reserved for nothing would be an allocation of its own.)
        if ((n >> ChunkShift) > m_chunks.size())
            m_chunks.reserve(n >> ChunkShift);
        m_tail.reserve(std::min(ChunkSize, n - m_tableSize));
    }
    void squeeze()
    {
        m_chunks.squeeze();
        m_tail.squeeze();
    }
    void clear()
    {
        m_chunks = ChunkTable();
        m_tail = Chunk();
        m_starts = Starts();
        m_tableSize = 0;
    }
    // The list's own storage, so that a later write cannot change another
    // copy's order (cheap: the elements stay shared).
    void detach()
    {
        m_chunks.detach();
        for (Chunk& chunk : m_chunks)
            chunk.detach();
        m_tail.detach();
        m_starts.detach();
    }
    // True when both lists are the same storage: nothing in either changed
    // since one was copied from the other.
    bool isSharedWith(const SharedList& other) const
    {
        return m_chunks.isSharedWith(other.m_chunks) && m_tail.isSharedWith(other.m_tail)
            && m_tableSize == other.m_tableSize;
    }
    // True when the pointers to the elements from i's multiple of ChunkSize
    // to the next one (or to the end of the shorter list) are in one chunk
    // both lists share at the same indices: neither wrote into it since one
    // was copied from the other, and what comes before it has the same
    // length in both.
    bool sharesChunkWith(const SharedList& other, qsizetype i) const;
    // When element i here and element j of `other` each begin a chunk, and
    // the two lists share that chunk, its length: that many elements from
    // there are the same nodes in both. 0 otherwise.
    qsizetype sharedChunkFrom(qsizetype i, const SharedList& other, qsizetype j) const;
    // How many elements from i here and j in `other` on, at most `limit`,
    // are the same nodes in the same order. A walk over two states of a list
    // asks this for everything before the first change: chunks both share
    // from the same place are passed over whole, and the others are compared
    // a chunk at a time, with the chunk found once rather than per element.
    qsizetype sameNodesFrom(qsizetype i, const SharedList& other, qsizetype j, qsizetype limit) const;
    // The same walking back: how many elements just before i here and j in
    // `other`, at most `limit`, are the same nodes.
    qsizetype sameNodesBefore(qsizetype i, const SharedList& other, qsizetype j, qsizetype limit) const;

    const T& at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < size());
        return element(i).get();
    }
    const T& operator[](qsizetype i) const { return at(i); }
    QVL_SHARED_LIST_WRITES
    T& operator[](qsizetype i)
    {
        Q_ASSERT(i >= 0 && i < size());
        return writableElement(i).mutableValue();
    }
    T value(qsizetype i, const T& fallback = T()) const { return i >= 0 && i < size() ? at(i) : fallback; }

    const T& front() const { return at(0); }
    const T& back() const { return at(size() - 1); }
    QVL_SHARED_LIST_WRITES T& front() { return (*this)[0]; }
    QVL_SHARED_LIST_WRITES T& back() { return (*this)[size() - 1]; }
    const T& first() const { return front(); }
    const T& last() const { return back(); }
    QVL_SHARED_LIST_WRITES T& first() { return front(); }
    QVL_SHARED_LIST_WRITES T& last() { return back(); }
    const T& constFirst() const { return front(); }
    const T& constLast() const { return back(); }

    QVL_SHARED_LIST_WRITES iterator begin() { return iterator(this, 0); }
    QVL_SHARED_LIST_WRITES iterator end() { return iterator(this, size()); }
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    QVL_SHARED_LIST_WRITES reverse_iterator rbegin() { return reverse_iterator(end()); }
    QVL_SHARED_LIST_WRITES reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const { return rbegin(); }
    const_reverse_iterator crend() const { return rend(); }

    void append(const T& value) { appendElement(Element::make(value)); }
    void append(T&& value) { appendElement(Element::make(std::move(value))); }
    // Takes every element of `other`, sharing its nodes.
    void append(const SharedList& other)
    {
        if (isEmpty()) {
            *this = other;
            return;
        }
        const qsizetype n = other.size(); // `other` may be this list
        reserve(size() + n);
        for (qsizetype i = 0; i < n; ++i)
            appendElement(Element(other.element(i)));
    }
    // The same, `other` left empty: its nodes change hands without being
    // counted or read, which matters when whole lists of records are joined.
    void append(SharedList&& other)
    {
        if (&other == this) {
            append(std::as_const(other));
            return;
        }
        if (isEmpty()) {
            *this = std::move(other);
            other.clear();
            return;
        }
        reserve(size() + other.size());
        for (Chunk& chunk : other.m_chunks) {
            for (Element& e : chunk)
                appendElement(std::move(e));
        }
        for (Element& e : other.m_tail)
            appendElement(std::move(e));
        other.clear();
    }
    void append(const QList<T>& other)
    {
        for (const T& v : other)
            append(v);
    }
    void push_back(const T& value) { append(value); }
    void push_back(T&& value) { append(std::move(value)); }
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        appendElement(Element::make(std::forward<Args>(args)...));
        return writableElement(size() - 1).mutableValue();
    }
    template <typename... Args>
    T& emplaceBack(Args&&... args)
    {
        return emplace_back(std::forward<Args>(args)...);
    }
    void prepend(const T& value) { insertElement(0, Element::make(value)); }
    void prepend(T&& value) { insertElement(0, Element::make(std::move(value))); }
    void push_front(const T& value) { prepend(value); }
    void insert(qsizetype i, const T& value) { insertElement(i, Element::make(value)); }
    void insert(qsizetype i, T&& value) { insertElement(i, Element::make(std::move(value))); }
    iterator insert(const_iterator before, const T& value)
    {
        const qsizetype i = before.m_index;
        insert(i, value);
        return iterator(this, i);
    }
    void replace(qsizetype i, const T& value) { writableElement(i) = Element::make(value); }
    void replace(qsizetype i, T&& value) { writableElement(i) = Element::make(std::move(value)); }
    // The first element for which `pred` holds, made writable, or null. The
    // search reads only, so the one element found is all that gets copied.
    template <typename Predicate>
    T* firstWritable(Predicate pred)
    {
        const qsizetype i = indexWhere(pred, 0);
        return i < 0 ? nullptr : &writableElement(i).mutableValue();
    }
    // Runs `change` on every element for which `pred` holds; only those are
    // copied. Returns how many.
    template <typename Predicate, typename Change>
    qsizetype changeWhere(Predicate pred, Change change)
    {
        qsizetype changed = 0;
        for (qsizetype i = indexWhere(pred, 0); i >= 0; i = indexWhere(pred, i + 1)) {
            change(writableElement(i).mutableValue());
            ++changed;
        }
        return changed;
    }
    // Takes an element of `source` into this list sharing its node.
    void appendShared(const SharedList& source, qsizetype i) { appendElement(Element(source.element(i))); }

    // One element held apart from any list, for as long as it is kept: a
    // cache of what was made from an element holds it to tell later whether
    // a list still has that very element, without a copy of the value. The
    // element is read-only through it; a list writing into a held element
    // copies it first, as it does for one another list shares.
    class Held {
    public:
        const T& get() const { return m_element.get(); }
        // The very node, not merely an equal value.
        bool sameNode(const Held& other) const { return m_element.sameNode(other.m_element); }

    private:
        explicit Held(const Element& element) : m_element(element) { }
        Element m_element;
        friend class SharedList;
    };
    Held held(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < size());
        return Held(element(i));
    }
    // For a list of fewer than ChunkSize elements (a group of a lookup
    // table): each `put` pair's position takes the node of `source`'s element
    // at its second position, then the elements at `gone` (ascending, none
    // of them put) leave. A block of pointers this list alone holds is
    // edited where it is, so that only the nodes that come and go are
    // counted, not every node the list keeps. False, with nothing changed,
    // for a longer list.
    bool editShortList(const std::vector<std::pair<qsizetype, qsizetype>>& put, const std::vector<qsizetype>& gone,
                       const SharedList& source);

    // The same edit for a list of any length, through its chunks: only the
    // chunks holding the positions are copied, and those borrow the nodes
    // they keep (see SharedChunk), so a long list costs about what a short
    // one does rather than a count in every node it holds.
    void editList(const std::vector<std::pair<qsizetype, qsizetype>>& put, const std::vector<qsizetype>& gone,
                  const SharedList& source)
    {
        if (editShortList(put, gone, source))
            return;
        for (const auto& [i, j] : put)
            writableElement(i) = Element(source.element(j));
        removeAtPositions(gone);
    }

    SharedList& operator+=(const T& value)
    {
        append(value);
        return *this;
    }
    SharedList& operator+=(T&& value)
    {
        append(std::move(value));
        return *this;
    }
    SharedList& operator+=(const SharedList& other)
    {
        append(other);
        return *this;
    }
    SharedList& operator<<(const T& value)
    {
        append(value);
        return *this;
    }
    SharedList& operator<<(T&& value)
    {
        append(std::move(value));
        return *this;
    }
    friend SharedList operator+(SharedList a, const SharedList& b)
    {
        a.append(b);
        return a;
    }

    void removeAt(qsizetype i) { remove(i, 1); }
    void remove(qsizetype i, qsizetype n = 1)
    {
        Q_ASSERT(i >= 0 && n >= 0 && i + n <= size());
        if (n <= 0)
            return;
        if (i + n == size()) {
            truncate(i);
            return;
        }
        qsizetype at = 0;
        removeIf([&](const T&) {
            const bool gone = at >= i && at < i + n;
            ++at;
            return gone;
        });
    }
    void removeFirst() { remove(0, 1); }
    void removeLast() { truncate(size() - 1); }
    void pop_back() { removeLast(); }
    void pop_front() { removeFirst(); }
    T takeAt(qsizetype i)
    {
        T taken = std::move(writableElement(i).mutableValue());
        removeAt(i);
        return taken;
    }
    T takeFirst() { return takeAt(0); }
    T takeLast() { return takeAt(size() - 1); }
    void move(qsizetype from, qsizetype to)
    {
        Q_ASSERT(from >= 0 && from < size() && to >= 0 && to < size());
        if (from == to)
            return;
        const qsizetype start = std::min(from, to);
        rewriteFrom(start, [&](QList<Element> rest) {
            if (from < to)
                std::rotate(rest.begin(), rest.begin() + 1, rest.begin() + (to - start) + 1);
            else
                std::rotate(rest.begin(), rest.begin() + (from - start), rest.begin() + (from - start) + 1);
            for (const Element& e : std::as_const(rest))
                appendElement(Element(e));
        });
    }
    void swapItemsAt(qsizetype i, qsizetype j)
    {
        if (i != j)
            writableElement(i).swap(writableElement(j));
    }
    void swap(SharedList& other) noexcept
    {
        m_chunks.swap(other.m_chunks);
        m_tail.swap(other.m_tail);
        m_starts.swap(other.m_starts);
        std::swap(m_tableSize, other.m_tableSize);
    }
    // Removes the elements at `positions` (ascending, each below size() and
    // given once). Only the chunks holding them are rewritten (and, while a
    // rewritten chunk is short, the chunks after it, as removeIf does): the
    // other chunks are taken whole, still shared, and their elements are not
    // looked at, so the cost is that of the chunks touched, not the list's
    // length from the first position on.
    void removeAtPositions(const std::vector<qsizetype>& positions);

    // One chunk of element pointers as it stands: the same `identity` in two
    // lists (or two states of one) is the same shared storage, so it holds
    // the same nodes in the same order. What the identity was stays unknown
    // to a list that no longer holds it.
    struct ChunkView {
        const void* identity = nullptr;
        qsizetype start = 0;
        qsizetype size = 0;
    };
    // The table's chunks, then the tail when it holds any.
    qsizetype chunkCount() const { return m_chunks.size() + (m_tail.isEmpty() ? 0 : 1); }
    ChunkView chunkView(qsizetype c) const
    {
        if (c < m_chunks.size()) {
            const Chunk& chunk = m_chunks.at(c);
            return ChunkView{chunk.constData(), chunkStart(c), chunk.size()};
        }
        return ChunkView{m_tail.constData(), m_tableSize, m_tail.size()};
    }
    // The number of the chunk holding position i (below size()), as
    // chunkView counts them.
    qsizetype chunkNumberAt(qsizetype i) const { return i >= m_tableSize ? m_chunks.size() : chunkOf(i); }
    // The chunk holding position i (below size()).
    ChunkView chunkViewAt(qsizetype i) const { return chunkView(chunkNumberAt(i)); }

    // Elements from the predicate's `true` leave; nothing left is copied.
    // The predicate sees every element once, in order.
    template <typename Predicate>
    qsizetype removeIf(Predicate pred);
    // Orders the list as std::stable_sort would with `less`, by moving the
    // nodes rather than the records, so that every record keeps its node. A
    // list already in order is left as it is; otherwise only the chunks from
    // the first element that moves on are written.
    template <typename Less>
    void stableSortBy(Less less)
    {
        const qsizetype n = size();
        qsizetype i = 1;
        while (i < n && !less(at(i), at(i - 1)))
            ++i;
        if (i >= n)
            return;
        std::vector<qsizetype> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), qsizetype(0));
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return less(at(a), at(b)); });
        qsizetype from = 0;
        while (order[std::size_t(from)] == from)
            ++from;
        rewriteFrom(from, [&](QList<Element>& rest) {
            for (qsizetype k = from; k < n; ++k)
                appendElement(std::move(rest[order[std::size_t(k)] - from]));
        });
    }
    qsizetype removeAll(const T& value)
    {
        return removeIf([&](const T& v) { return v == value; });
    }
    bool removeOne(const T& value)
    {
        const qsizetype i = indexOf(value);
        if (i < 0)
            return false;
        removeAt(i);
        return true;
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        const qsizetype i = first.m_index;
        remove(i, last.m_index - i);
        return iterator(this, i);
    }
    iterator erase(const_iterator position) { return erase(position, position + 1); }
    // Shrinks, or grows with default-made elements.
    void resize(qsizetype n)
    {
        if (n < size()) {
            truncate(std::max<qsizetype>(n, 0));
            return;
        }
        reserve(n);
        while (size() < n)
            appendElement(Element::make());
    }

    SharedList mid(qsizetype pos, qsizetype length = -1) const
    {
        using Helper = QtPrivate::QContainerImplHelper;
        switch (Helper::mid(size(), &pos, &length)) {
        case Helper::Null:
        case Helper::Empty:
            return SharedList();
        case Helper::Full:
            return *this;
        case Helper::Subset:
            break;
        }
        SharedList out;
        out.reserve(length);
        for (qsizetype i = pos; i < pos + length; ++i)
            out.appendElement(Element(element(i)));
        return out;
    }
    qsizetype indexOf(const T& value, qsizetype from = 0) const
    {
        return indexWhere([&](const T& v) { return v == value; }, from);
    }
    bool contains(const T& value) const { return indexOf(value) >= 0; }

    friend bool operator==(const SharedList& a, const SharedList& b)
    {
        if (a.size() != b.size())
            return false;
        if (a.isSharedWith(b))
            return true;
        // A chunk both still share from the same place is equal as it
        // stands; other elements compare one by one, the same node being
        // equal. The two lists may cut their elements at other places.
        struct Cursor {
            const SharedList& list;
            qsizetype c = 0;
            qsizetype k = 0;
            const Chunk& chunk() const { return c < list.m_chunks.size() ? list.m_chunks.at(c) : list.m_tail; }
            void step(qsizetype n)
            {
                k += n;
                if (k >= chunk().size() && c < list.m_chunks.size()) {
                    ++c;
                    k = 0;
                }
            }
        };
        Cursor x{a};
        Cursor y{b};
        for (qsizetype left = a.size(); left > 0;) {
            const Chunk& p = x.chunk();
            const Chunk& q = y.chunk();
            if (x.k == 0 && y.k == 0 && p.isSharedWith(q)) {
                left -= p.size();
                x.step(p.size());
                y.step(q.size());
                continue;
            }
            const Element& e = p.at(x.k);
            const Element& f = q.at(y.k);
            if (!e.sameNode(f) && !(e.get() == f.get()))
                return false;
            --left;
            x.step(1);
            y.step(1);
        }
        return true;
    }

    // Against a plain list, element by element (spelled out so that neither
    // side has to convert, which would make the comparison ambiguous).
    friend bool operator==(const SharedList& a, const QList<T>& b)
    {
        if (a.size() != b.size())
            return false;
        qsizetype i = 0;
        for (const T& v : a) {
            if (!(v == b.at(i++)))
                return false;
        }
        return true;
    }

private:
    // Where each chunk of the table starts, with the table's length after
    // the last; empty while every chunk of the table is full.
    using Starts = QList<qsizetype>;

    // The chunk holding an index (the tail for indices past the table) and
    // the index it starts at.
    struct Located {
        const Chunk* chunk;
        qsizetype start;
    };
    // The chunk of the table holding index i (below the table's length),
    // by the starts of `count` chunks.
    static qsizetype chunkIn(const qsizetype* starts, qsizetype count, qsizetype i)
    {
        // No chunk is longer than ChunkSize, so i's chunk is not before
        // i / ChunkSize.
        return qsizetype(std::upper_bound(starts + (i >> ChunkShift), starts + count, i) - starts) - 1;
    }
    qsizetype chunkOf(qsizetype i) const
    {
        return m_starts.isEmpty() ? i >> ChunkShift : chunkIn(m_starts.constData(), m_chunks.size(), i);
    }
    qsizetype chunkStart(qsizetype c) const { return m_starts.isEmpty() ? c << ChunkShift : m_starts.at(c); }
    Located locate(qsizetype i) const
    {
        if (i >= m_tableSize)
            return Located{&m_tail, m_tableSize};
        const qsizetype c = chunkOf(i);
        return Located{&m_chunks.at(c), chunkStart(c)};
    }
    // The table's number of a located chunk; the table's length for the tail.
    qsizetype chunkIndexOf(const Located& at) const
    {
        return at.chunk == &m_tail ? m_chunks.size() : chunkOf(at.start);
    }
    const Element& element(qsizetype i) const
    {
        const Located at = locate(i);
        return at.chunk->at(i - at.start);
    }
    // The element's slot in storage of this list's own: the chunk holding it,
    // and the table unless that is the tail, are copied if another list
    // shares them. The indices the chunk spans are given when asked for, and
    // then every slot of the chunk may be written.
    Element& writableElement(qsizetype i, qsizetype* start = nullptr, qsizetype* end = nullptr)
    {
        Chunk* chunk = &m_tail;
        qsizetype first = m_tableSize;
        if (i < m_tableSize) {
            const qsizetype c = chunkOf(i);
            chunk = &m_chunks[c];
            first = chunkStart(c);
        }
        // An iterator walks on through the chunk by pointer, past slots it
        // did not ask for one by one: those must count their nodes too.
        if (start) {
            *start = first;
            *end = first + chunk->size();
            return chunk->data()[i - first];
        }
        return (*chunk)[i - first];
    }
    // Taking a chunk into a table counts a reference in the chunk's header,
    // and the chunks are scattered over the heap: a walk that takes many
    // asks for the headers a few steps ahead, so that the waits overlap.
    static constexpr qsizetype CountAhead = 16;
    static void prefetchHeader(const Chunk& chunk)
    {
        __builtin_prefetch(chunk.header(), 1);
    }

    // A chunk of up to ChunkSize elements after the table's last, with the
    // tail empty.
    void appendChunk(Chunk chunk);

    template <typename Predicate>
    qsizetype indexWhere(Predicate&& pred, qsizetype from) const
    {
        const_iterator it = begin() + std::max<qsizetype>(from, 0);
        for (const const_iterator stop = end(); it < stop; ++it) {
            if (pred(*it))
                return it.m_index;
        }
        return -1;
    }

    // Only the tail changes: the chunks before stay shared with every copy.
    // A full tail joins the table, and the next one starts.
    void appendElement(Element&& e);

    // Keeps the first `n` elements.
    void truncate(qsizetype n);

    // A change of order or length from `from` on: the elements from there
    // are taken out and `refill` appends what should follow (it may move
    // them out of `rest`). Each chunk from `from`'s on is written, as a plain
    // list would move every element after the point.
    template <typename Refill>
    void rewriteFrom(qsizetype from, Refill refill);

    void insertElement(qsizetype i, Element&& e);

    ChunkTable m_chunks;      // 1 to ChunkSize elements each
    Chunk m_tail;             // fewer than ChunkSize
    Starts m_starts;          // empty while every chunk of the table is full
    qsizetype m_tableSize = 0; // the elements of the table's chunks
};

template <typename T, typename Predicate>
qsizetype erase_if(SharedList<T>& list, Predicate pred)
{
    return list.removeIf(pred);
}

} // namespace qvl

// The iterators, and the longer operations on the chunks, defined apart.
#include "model/shared_list_iterators.h"
#include "model/shared_list_storage.h"
