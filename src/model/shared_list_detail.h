#pragma once

// The storage under SharedList (model/shared_list.h), which is the header to
// include: an element's counted node, and the chunks of node pointers that
// lists share until one of them writes. Nothing here is meant for use on its
// own.

#include <QTypeInfo>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <new>
#include <utility>

namespace qvl {

namespace detail {

// One element's owner: a counted pointer to a node holding the value.
template <typename T>
class SharedElement {
public:
    struct Node {
        template <typename... Args>
        explicit Node(Args&&... args) : value(std::forward<Args>(args)...)
        {
        }
        std::atomic<int> references{1};
        T value;
    };

    SharedElement() : m_node(new Node()) { }
    explicit SharedElement(Node* node) : m_node(node) { }
    SharedElement(const SharedElement& other) noexcept : m_node(other.m_node) { retain(); }
    SharedElement(SharedElement&& other) noexcept : m_node(std::exchange(other.m_node, nullptr)) { }
    SharedElement& operator=(const SharedElement& other) noexcept
    {
        SharedElement(other).swap(*this);
        return *this;
    }
    SharedElement& operator=(SharedElement&& other) noexcept
    {
        SharedElement(std::move(other)).swap(*this);
        return *this;
    }
    ~SharedElement() { release(); }

    template <typename... Args>
    static SharedElement make(Args&&... args)
    {
        return SharedElement(new Node(std::forward<Args>(args)...));
    }

    void swap(SharedElement& other) noexcept { std::swap(m_node, other.m_node); }

    const T& get() const { return m_node->value; }
    // The value, copied first when another owner shares it.
    T& mutableValue()
    {
        if (m_node->references.load(std::memory_order_acquire) != 1)
            *this = make(std::as_const(m_node->value));
        return m_node->value;
    }
    bool sameNode(const SharedElement& other) const { return m_node == other.m_node; }

private:
    void retain() const
    {
        if (m_node)
            m_node->references.fetch_add(1, std::memory_order_relaxed);
    }
    void release()
    {
        if (m_node && m_node->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_node;
    }

    Node* m_node;

    template <typename>
    friend class SharedChunk;
    // The node, for a chunk that keeps the pointer without counting it.
    Node* node() const { return m_node; }
};

// The element pointers of one chunk of a SharedList: up to `MaxSlots`,
// shared between the lists (and states of a list) that have not written
// into them, as a QList of them would be.
//
// A chunk is often made from another that stays alive beside it: a write
// copies the chunk it writes into while the undo step keeps the original, and
// a removal keeps all but a few of a chunk's pointers. Counting a reference
// in each node the copy holds would read every node, scattered over the
// heap, to change one. Such a copy is made instead as one counted reference
// to the chunk it came from (its lender), which keeps the nodes alive, with
// the pointers taken over uncounted; only the slots it writes later count
// their own node (their bits in `owned`). A lender is always a chunk that
// counts every node itself, and no chunk changes while another holds it, so
// the borrowed pointers stay good for as long as the borrower lives.
//
// A borrower keeps its lender's nodes alive, the ones it no longer holds
// too: a copy that would hold fewer than half of its lender's nodes counts
// its own instead, so that no chunk keeps more than as many records again
// as it holds.
template <typename T>
class SharedChunk {
public:
    using Element = SharedElement<T>;
    static constexpr qsizetype MaxSlots = 256;

    SharedChunk() = default;
    SharedChunk(const SharedChunk& other) noexcept : m_block(other.m_block) { retain(m_block); }
    SharedChunk(SharedChunk&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) { }
    SharedChunk& operator=(const SharedChunk& other) noexcept
    {
        SharedChunk(other).swap(*this);
        return *this;
    }
    SharedChunk& operator=(SharedChunk&& other) noexcept
    {
        SharedChunk(std::move(other)).swap(*this);
        return *this;
    }
    ~SharedChunk() { release(m_block); }
    void swap(SharedChunk& other) noexcept { std::swap(m_block, other.m_block); }

    qsizetype size() const noexcept { return m_block ? m_block->size : 0; }
    bool isEmpty() const noexcept { return size() == 0; }
    qsizetype capacity() const noexcept { return m_block ? m_block->capacity : 0; }
    const Element* constData() const noexcept { return m_block ? m_block->slots() : nullptr; }
    const Element& at(qsizetype k) const
    {
        Q_ASSERT(k >= 0 && k < size());
        return m_block->slots()[k];
    }
    bool isSharedWith(const SharedChunk& other) const noexcept { return m_block == other.m_block; }
    // Where the chunk's reference count sits, for asking for it early.
    const void* header() const noexcept { return m_block; }

    // A slot of this chunk's own, counting its node: another holder of the
    // chunk keeps the chunk as it was, and the slot may be written.
    Element& operator[](qsizetype k)
    {
        Q_ASSERT(k >= 0 && k < size());
        makeUnique();
        Block* b = m_block;
        if (b->lender && !b->owns(k)) {
            Element& slot = b->slots()[k];
            Element counted(slot);
            new (&slot) Element(std::move(counted));
            b->setOwned(k);
        }
        return b->slots()[k];
    }
    // Every slot of this chunk's own and counted, for moving them out or
    // editing them in place.
    Element* data()
    {
        makePlain(capacity());
        return m_block ? m_block->slots() : nullptr;
    }
    Element* begin() { return data(); }
    Element* end() { return data() + size(); }

    void detach() { makeUnique(); }
    void reserve(qsizetype n)
    {
        if (n > capacity() || (m_block && !m_block->isPlainAndAlone()))
            makePlain(std::max(n, size()));
    }
    void squeeze()
    {
        if (m_block && m_block->isPlainAndAlone() && m_block->capacity > m_block->size)
            makePlain(m_block->size, true);
    }
    void append(const Element& e) { append(Element(e)); }
    void append(Element&& e)
    {
        const qsizetype n = size();
        if (!m_block || !m_block->isPlainAndAlone() || n == m_block->capacity)
            makePlain(std::min(MaxSlots, std::max<qsizetype>({n + 1, 2 * capacity(), 4})), true);
        new (m_block->slots() + n) Element(std::move(e));
        m_block->size = n + 1;
    }
    // Keeps the first `n` slots.
    void resize(qsizetype n)
    {
        Q_ASSERT(n >= 0 && n <= size());
        if (n == size())
            return;
        makeUnique();
        Block* b = m_block;
        for (qsizetype k = n; k < b->size; ++k) {
            if (b->owns(k))
                b->slots()[k].~Element();
            b->clearOwned(k);
        }
        b->size = n;
    }
    // A chunk of this one's first `n` slots, counting each node.
    SharedChunk first(qsizetype n) const
    {
        Q_ASSERT(n >= 0 && n <= size());
        SharedChunk out;
        if (n == 0)
            return out;
        out.m_block = Block::make(n);
        for (qsizetype k = 0; k < n; ++k)
            new (out.m_block->slots() + k) Element(at(k));
        out.m_block->size = n;
        return out;
    }
    // The chunk of `source`'s slots without those at `gone` (offsets in it,
    // ascending, each once).
    static SharedChunk without(const SharedChunk& source, const qsizetype* gone, qsizetype goneCount)
    {
        const Block* s = source.m_block;
        const qsizetype kept = source.size() - goneCount;
        SharedChunk out;
        if (kept <= 0)
            return out;
        Block* lender = s->lender ? s->lender : const_cast<Block*>(s);
        // How many of the kept slots can stay borrowed.
        qsizetype borrowed = 0;
        qsizetype g = 0;
        for (qsizetype k = 0; k < s->size; ++k) {
            if (g < goneCount && gone[g] == k) {
                ++g;
                continue;
            }
            if (!s->lender || !s->owns(k))
                ++borrowed;
        }
        const bool lend = 2 * borrowed >= lender->size;
        Block* b = Block::make(kept);
        if (lend) {
            retain(lender);
            b->lender = lender;
        }
        g = 0;
        qsizetype j = 0;
        for (qsizetype k = 0; k < s->size; ++k) {
            if (g < goneCount && gone[g] == k) {
                ++g;
                continue;
            }
            const Element& e = s->slots()[k];
            if (lend && (!s->lender || !s->owns(k))) {
                new (b->slots() + j) Element(e.node());
            } else {
                new (b->slots() + j) Element(e);
                b->setOwned(j);
            }
            ++j;
        }
        b->size = kept;
        out.m_block = b;
        return out;
    }

private:
    struct Block {
        std::atomic<int> references{1};
        qsizetype size = 0;
        qsizetype capacity = 0;
        // Counted; null when every slot counts its own node.
        Block* lender = nullptr;
        // With a lender, the slots that count their node.
        quint64 owned[MaxSlots / 64] = {};

        static Block* make(qsizetype capacity)
        {
            Q_ASSERT(capacity > 0 && capacity <= MaxSlots);
            void* memory = ::operator new(sizeof(Block) + std::size_t(capacity) * sizeof(Element));
            Block* b = new (memory) Block();
            b->capacity = capacity;
            return b;
        }
        Element* slots() { return reinterpret_cast<Element*>(this + 1); }
        const Element* slots() const { return reinterpret_cast<const Element*>(this + 1); }
        bool owns(qsizetype k) const { return !lender || (owned[k >> 6] >> (k & 63)) & 1u; }
        void setOwned(qsizetype k) { owned[k >> 6] |= quint64(1) << (k & 63); }
        void clearOwned(qsizetype k) { owned[k >> 6] &= ~(quint64(1) << (k & 63)); }
        qsizetype ownedCount() const
        {
            qsizetype n = 0;
            for (const quint64 word : owned)
                n += std::popcount(word);
            return n;
        }
        bool isPlainAndAlone() const { return !lender && references.load(std::memory_order_acquire) == 1; }
    };
    static_assert(alignof(Block) >= alignof(Element));

    static void retain(Block* b)
    {
        if (b)
            b->references.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Block* b)
    {
        if (!b || b->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        for (qsizetype k = 0; k < b->size; ++k) {
            if (b->owns(k))
                b->slots()[k].~Element();
        }
        Block* lender = b->lender;
        b->~Block();
        ::operator delete(b);
        release(lender);
    }

    // The chunk held by no one else; a shared one is copied, borrowing from
    // it (or from its lender).
    void makeUnique()
    {
        Block* s = m_block;
        if (!s || s->references.load(std::memory_order_acquire) == 1)
            return;
        Block* lender = s->lender ? s->lender : s;
        const qsizetype borrowed = s->lender ? s->size - s->ownedCount() : s->size;
        if (2 * borrowed < lender->size) {
            makePlain(s->capacity);
            return;
        }
        Block* b = Block::make(s->size);
        retain(lender);
        b->lender = lender;
        for (qsizetype k = 0; k < s->size; ++k) {
            const Element& e = s->slots()[k];
            if (s->lender && s->owns(k)) {
                new (b->slots() + k) Element(e);
                b->setOwned(k);
            } else {
                new (b->slots() + k) Element(e.node());
            }
        }
        b->size = s->size;
        m_block = b;
        release(s);
    }
    // The chunk held by no one else, every slot counting its node, with room
    // for `capacity` slots; `exact` also when it is already so but of
    // another capacity.
    void makePlain(qsizetype capacity, bool exact = false)
    {
        Block* s = m_block;
        if (s && s->isPlainAndAlone() && (s->capacity == capacity || (!exact && s->capacity >= capacity)))
            return;
        const qsizetype n = s ? s->size : 0;
        capacity = std::min(MaxSlots, std::max(capacity, n));
        if (capacity == 0) {
            release(std::exchange(m_block, nullptr));
            return;
        }
        Block* b = Block::make(capacity);
        const bool alone = s && s->references.load(std::memory_order_acquire) == 1;
        for (qsizetype k = 0; k < n; ++k) {
            const Element& e = s->slots()[k];
            // A chunk no one else holds hands its counts over.
            if (alone && s->owns(k))
                new (b->slots() + k) Element(e.node());
            else
                new (b->slots() + k) Element(e);
        }
        b->size = n;
        m_block = b;
        if (alone) {
            Block* lender = s->lender;
            s->~Block();
            ::operator delete(s);
            release(lender);
        } else {
            release(s);
        }
    }

    Block* m_block = nullptr;
};

} // namespace detail

} // namespace qvl

// A chunk moves like a plain pointer.
template <typename T>
class QTypeInfo<qvl::detail::SharedChunk<T>> {
public:
    enum {
        isComplex = true,
        isRelocatable = true,
        isPointer = false,
        isIntegral = false,
    };
};

// A node pointer moves like a plain pointer.
template <typename T>
class QTypeInfo<qvl::detail::SharedElement<T>> {
public:
    enum {
        isComplex = true,
        isRelocatable = true,
        isPointer = false,
        isIntegral = false,
    };
};
