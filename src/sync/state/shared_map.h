#pragma once

// An ordered map whose copies share one map until one of them is changed:
// a copy then takes a map of its own first, and the others keep what they
// had. Copying costs nothing, so a snapshot of a large ledger can be handed
// to a worker and kept there while this one goes on changing.
//
// Read through the const members only; a lookup gives a const iterator even
// on a map that is not const, so reading never copies a shared map. Changes
// go through operator[], insert_or_assign, emplace, erase, clear and edit().
// A change invalidates every iterator obtained from this copy before it.
//
// The same rules as for a std::map across threads: one copy is used by one
// thread at a time, and different copies may be used on different threads.

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

namespace qvl {

template <typename K, typename V>
class SharedMap {
public:
    using Map = std::map<K, V>;
    using key_type = K;
    using mapped_type = V;
    using value_type = typename Map::value_type;
    using size_type = typename Map::size_type;
    using const_iterator = typename Map::const_iterator;
    using iterator = const_iterator;

    SharedMap() = default;
    SharedMap(Map map) : m_map(map.empty() ? nullptr : std::make_shared<Map>(std::move(map))) {}
    SharedMap(std::initializer_list<value_type> values) : SharedMap(Map(values)) {}

    const Map& map() const { return m_map ? *m_map : none(); }
    operator const Map&() const { return map(); }
    // This copy's map, shared and never changed through it again: a change
    // here then takes a map of its own first. None when the map is empty.
    std::shared_ptr<const Map> shared() const { return m_map; }
    // The very same map, not merely an equal one.
    bool isSameAs(const SharedMap& other) const { return m_map == other.m_map; }

    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }
    const_iterator cbegin() const { return map().cbegin(); }
    const_iterator cend() const { return map().cend(); }
    const_iterator find(const K& key) const { return map().find(key); }
    const_iterator lower_bound(const K& key) const { return map().lower_bound(key); }
    const V& at(const K& key) const { return map().at(key); }
    bool contains(const K& key) const { return map().contains(key); }
    size_type count(const K& key) const { return map().count(key); }
    size_type size() const { return map().size(); }
    bool empty() const { return map().empty(); }

    V& operator[](const K& key) { return edit()[key]; }
    template <typename M>
    std::pair<const_iterator, bool> insert_or_assign(const K& key, M&& value)
    {
        auto [at, inserted] = edit().insert_or_assign(key, std::forward<M>(value));
        return {at, inserted};
    }
    template <typename... Args>
    std::pair<const_iterator, bool> emplace(Args&&... args)
    {
        auto [at, inserted] = edit().emplace(std::forward<Args>(args)...);
        return {at, inserted};
    }
    // Removing a key that is not there leaves a shared map shared.
    size_type erase(const K& key) { return contains(key) ? edit().erase(key) : 0; }
    void clear() { m_map.reset(); }
    // The map itself, for changing it: made this copy's own first when it is
    // shared.
    Map& edit()
    {
        if (!m_map)
            m_map = std::make_shared<Map>();
        else if (m_map.use_count() > 1)
            m_map = std::make_shared<Map>(*m_map);
        return *m_map;
    }

    friend bool operator==(const SharedMap& a, const SharedMap& b) { return a.m_map == b.m_map || a.map() == b.map(); }
    friend bool operator==(const SharedMap& a, const Map& b) { return a.map() == b; }

private:
    static const Map& none()
    {
        static const Map empty;
        return empty;
    }

    std::shared_ptr<Map> m_map;
};

} // namespace qvl
