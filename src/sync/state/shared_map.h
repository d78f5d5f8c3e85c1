#pragma once

// An ordered map whose copies share what they hold until one of them is
// changed, and then share all but the part that changed. The keys are kept
// in small sorted chunks under one directory; copying the map copies a
// pointer, and a change takes for this copy alone the directory and the one
// chunk it touches, so a batch of a few hundred changes to a ledger of tens
// of thousands of entries copies a few thousand of them, not the whole. A
// snapshot of a large ledger can thus be handed to a worker and kept there
// while this copy goes on changing, for next to nothing.
//
// Read through the const members; a lookup gives a const iterator even on a
// map that is not const, so reading never copies a shared part. Changes go
// through operator[], insert_or_assign, emplace, erase and clear. A change
// invalidates every iterator and reference obtained from this copy before
// it (as in a sorted vector, not as in a std::map).
//
// The same rules as for a std::map across threads: one copy is used by one
// thread at a time, and different copies may be used on different threads.
// A part is changed in place only when this copy is the only one that holds
// it; otherwise the change is made to a copy of the part. In place, only
// values change: a key added or removed always makes a new part, so the keys
// of a part stay as they were for as long as it lives (forEachPart).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qvl {

template <typename K, typename V>
class SharedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;
    using size_type = std::size_t;

private:
    using Chunk = std::vector<value_type>;
    // A chunk with the first key it holds, so that finding a chunk reads the
    // directory alone.
    struct Slot {
        K first;
        std::shared_ptr<Chunk> chunk;
    };
    struct Directory {
        std::vector<Slot> slots;
        size_type size = 0;
    };
    // A chunk is split in two past `maxChunk` keys; a map made whole is laid
    // out `filledChunk` to a chunk, leaving room for keys that come later.
    // Small chunks keep what a scattered batch copies small; the directory,
    // a few thousand slots at tens of thousands of keys, costs a copy once
    // per batch.
    static constexpr size_type filledChunk = 16;
    static constexpr size_type maxChunk = 32;

public:
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = SharedMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return (*m_dir->slots[m_slot].chunk)[m_at]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++()
        {
            if (++m_at == m_dir->slots[m_slot].chunk->size()) {
                ++m_slot;
                m_at = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        const_iterator& operator--()
        {
            if (m_at == 0) {
                --m_slot;
                m_at = m_dir->slots[m_slot].chunk->size() - 1;
            } else {
                --m_at;
            }
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --*this;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_slot == b.m_slot && a.m_at == b.m_at;
        }

    private:
        friend class SharedMap;
        const_iterator(const Directory* dir, size_type slot, size_type at) : m_dir(dir), m_slot(slot), m_at(at) {}

        const Directory* m_dir = nullptr;
        size_type m_slot = 0;
        size_type m_at = 0;
    };
    using iterator = const_iterator;

    SharedMap() = default;
    SharedMap(std::map<K, V> map)
    {
        if (map.empty())
            return;
        auto dir = std::make_shared<Directory>();
        dir->slots.reserve((map.size() + filledChunk - 1) / filledChunk);
        dir->size = map.size();
        for (auto it = map.begin(); it != map.end();) {
            auto chunk = std::make_shared<Chunk>();
            chunk->reserve(filledChunk);
            for (size_type n = 0; n < filledChunk && it != map.end(); ++n, ++it)
                chunk->emplace_back(it->first, std::move(it->second));
            dir->slots.push_back(Slot{chunk->front().first, std::move(chunk)});
        }
        m_dir = std::move(dir);
    }
    SharedMap(std::initializer_list<value_type> values) : SharedMap(std::map<K, V>(values)) {}

    // The very same parts, not merely equal ones: no change was made to
    // either since one was copied from the other.
    bool isSameAs(const SharedMap& other) const { return m_dir == other.m_dir; }

    const_iterator begin() const { return {m_dir.get(), 0, 0}; }
    const_iterator end() const { return {m_dir.get(), m_dir ? m_dir->slots.size() : 0, 0}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator find(const K& key) const
    {
        const auto [slot, at, found] = locate(key);
        return found ? const_iterator(m_dir.get(), slot, at) : end();
    }
    // The first key not before `key`.
    const_iterator lower_bound(const K& key) const
    {
        if (!m_dir)
            return end();
        const auto [slot, at, found] = locate(key);
        if (at == m_dir->slots[slot].chunk->size())
            return {m_dir.get(), slot + 1, 0};
        return {m_dir.get(), slot, at};
    }
    const V& at(const K& key) const
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("SharedMap::at: no such key");
        return it->second;
    }
    bool contains(const K& key) const { return locate(key).found; }
    size_type count(const K& key) const { return contains(key) ? 1 : 0; }
    size_type size() const { return m_dir ? m_dir->size : 0; }
    bool empty() const { return size() == 0; }

    // The parts in key order, each with its pairs in order, for a reader that
    // keeps something made from their keys between calls: a part's keys never
    // change, so what was made from a part holds while the part lives, and a
    // later copy of the map shares every part no change touched.
    using Part = std::shared_ptr<const std::vector<value_type>>;
    template <typename Visit>
    void forEachPart(Visit&& visit) const
    {
        if (!m_dir)
            return;
        for (const Slot& slot : m_dir->slots)
            visit(Part(slot.chunk));
    }

    // A copy as a std::map, for a caller that needs one.
    std::map<K, V> toMap() const { return std::map<K, V>(begin(), end()); }

    V& operator[](const K& key)
    {
        return valueAt(place(key, true, [&key] { return value_type(key, V()); }).first);
    }
    template <typename M>
    std::pair<const_iterator, bool> insert_or_assign(const K& key, M&& value)
    {
        bool assigned = false;
        auto [at, inserted] = place(key, true, [&] {
            assigned = true;
            return value_type(key, std::forward<M>(value));
        });
        if (!assigned)
            valueAt(at) = std::forward<M>(value);
        return {at, inserted};
    }
    template <typename... Args>
    std::pair<const_iterator, bool> emplace(Args&&... args)
    {
        value_type made(std::forward<Args>(args)...);
        const K key = made.first;
        return place(key, false, [&made] { return std::move(made); });
    }
    // Removing a key that is not there leaves a shared map shared.
    size_type erase(const K& key)
    {
        const auto [slot, at, found] = locate(key);
        if (!found)
            return 0;
        Directory& dir = ownDirectory();
        Slot& s = dir.slots[slot];
        if (s.chunk->size() == 1) {
            dir.slots.erase(dir.slots.begin() + std::ptrdiff_t(slot));
        } else {
            s.chunk = rebuilt(s.chunk, at, at + 1, nullptr);
            if (at == 0)
                s.first = s.chunk->front().first;
        }
        --dir.size;
        return 1;
    }
    void clear() { m_dir.reset(); }

    friend bool operator==(const SharedMap& a, const SharedMap& b)
    {
        return a.m_dir == b.m_dir || (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()));
    }
    friend bool operator==(const SharedMap& a, const std::map<K, V>& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    struct Place {
        size_type slot = 0;
        size_type at = 0;
        bool found = false;
    };
    // The chunk the key is in or would go into (the last whose first key is
    // not after it, else the first), and its place there.
    Place locate(const K& key) const
    {
        if (!m_dir || m_dir->slots.empty())
            return {};
        const auto& slots = m_dir->slots;
        auto next = std::upper_bound(slots.begin(), slots.end(), key,
                                     [](const K& k, const Slot& s) { return k < s.first; });
        const size_type slot = next == slots.begin() ? 0 : size_type(next - slots.begin()) - 1;
        const Chunk& chunk = *slots[slot].chunk;
        const auto it = std::lower_bound(chunk.begin(), chunk.end(), key,
                                         [](const value_type& v, const K& k) { return v.first < k; });
        return {slot, size_type(it - chunk.begin()), it != chunk.end() && !(key < it->first)};
    }

    // The value of a pair in a chunk this copy holds alone.
    static V& valueAt(const const_iterator& it) { return const_cast<V&>(it->second); }

    Directory& ownDirectory()
    {
        if (!m_dir)
            m_dir = std::make_shared<Directory>();
        else if (m_dir.use_count() > 1)
            m_dir = std::make_shared<Directory>(*m_dir);
        else
            // What the copy that let go of it last did to it happened before.
            std::atomic_thread_fence(std::memory_order_acquire);
        return *m_dir;
    }
    // Called with the directory this copy's own: a chunk held by it alone
    // is held by no other copy.
    static Chunk& ownChunk(Slot& slot)
    {
        if (slot.chunk.use_count() > 1)
            slot.chunk = std::make_shared<Chunk>(*slot.chunk);
        else
            std::atomic_thread_fence(std::memory_order_acquire);
        return *slot.chunk;
    }
    // The chunk with [from, to) left out and `added` put at `from`. Its
    // pairs' keys are const, so a chunk is remade rather than shifted; one
    // held here alone gives up its values rather than copying them.
    static std::shared_ptr<Chunk> rebuilt(std::shared_ptr<Chunk>& chunk, size_type from, size_type to,
                                          value_type* added)
    {
        const bool own = chunk.use_count() == 1;
        if (own)
            std::atomic_thread_fence(std::memory_order_acquire);
        auto out = std::make_shared<Chunk>();
        out->reserve(chunk->size() - (to - from) + (added ? 1 : 0));
        const auto take = [&](size_type i) {
            value_type& v = (*chunk)[i];
            if (own)
                out->emplace_back(v.first, std::move(v.second));
            else
                out->push_back(v);
        };
        for (size_type i = 0; i < from; ++i)
            take(i);
        if (added)
            out->emplace_back(added->first, std::move(added->second));
        for (size_type i = to; i < chunk->size(); ++i)
            take(i);
        return out;
    }

    // The key's pair, made by `make` when the key is not there. `change`:
    // the caller changes the pair found, which is then made this copy's own.
    template <typename Make>
    std::pair<const_iterator, bool> place(const K& key, bool change, Make&& make)
    {
        const Place where = locate(key);
        if (where.found) {
            if (change)
                (void)ownChunk(ownDirectory().slots[where.slot]);
            return {const_iterator(m_dir.get(), where.slot, where.at), false};
        }
        Directory& dir = ownDirectory();
        ++dir.size;
        value_type made = make();
        if (dir.slots.empty()) {
            auto chunk = std::make_shared<Chunk>();
            chunk->push_back(std::move(made));
            dir.slots.push_back(Slot{key, std::move(chunk)});
            return {const_iterator(m_dir.get(), 0, 0), true};
        }
        size_type slot = where.slot;
        size_type at = where.at;
        Slot& s = dir.slots[slot];
        s.chunk = rebuilt(s.chunk, at, at, &made);
        if (at == 0)
            s.first = key;
        if (s.chunk->size() > maxChunk) {
            const size_type half = s.chunk->size() / 2;
            auto second = std::make_shared<Chunk>();
            second->reserve(maxChunk);
            for (size_type i = half; i < s.chunk->size(); ++i)
                second->emplace_back((*s.chunk)[i].first, std::move((*s.chunk)[i].second));
            // Popped from the end, which needs no assignment of the const keys.
            while (s.chunk->size() > half)
                s.chunk->pop_back();
            K first = second->front().first;
            dir.slots.insert(dir.slots.begin() + std::ptrdiff_t(slot) + 1, Slot{std::move(first), std::move(second)});
            if (at >= half) {
                ++slot;
                at -= half;
            }
        }
        return {const_iterator(m_dir.get(), slot, at), true};
    }

    std::shared_ptr<Directory> m_dir;
};

} // namespace qvl
