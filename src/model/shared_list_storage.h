#pragma once

// SharedList's storage, part of model/shared_list.h (the header to include,
// which includes this one after the class): what two lists' chunks still
// share, the edits and removals that rewrite only the chunks they touch, and
// the upkeep of the chunk table, its tail and its starts.

#include <algorithm>
#include <utility>
#include <vector>

namespace qvl {

template <typename T>
bool SharedList<T>::sharesChunkWith(const SharedList& other, qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size() && i < other.size());
    const Located mine = locate(i);
    const Located theirs = other.locate(i);
    if (mine.start != theirs.start || !mine.chunk->isSharedWith(*theirs.chunk))
        return false;
    const qsizetype window = i & ~ChunkMask;
    const qsizetype windowEnd = std::min({window + ChunkSize, size(), other.size()});
    return mine.start <= window && mine.start + mine.chunk->size() >= windowEnd;
}

template <typename T>
qsizetype SharedList<T>::sharedChunkFrom(qsizetype i, const SharedList& other, qsizetype j) const
{
    if (i < 0 || j < 0 || i >= size() || j >= other.size())
        return 0;
    // (Asked at every step of a walk through two lists: where the
    // chunks are full, most indices are no chunk's start, which needs
    // no search to see.)
    if ((m_starts.isEmpty() && i < m_tableSize && (i & ChunkMask) != 0)
        || (other.m_starts.isEmpty() && j < other.m_tableSize && (j & ChunkMask) != 0))
        return 0;
    const Located mine = locate(i);
    const Located theirs = other.locate(j);
    if (mine.start != i || theirs.start != j || !mine.chunk->isSharedWith(*theirs.chunk))
        return 0;
    return mine.chunk->size();
}

template <typename T>
qsizetype SharedList<T>::sameNodesFrom(qsizetype i, const SharedList& other, qsizetype j, qsizetype limit) const
{
    Q_ASSERT(i >= 0 && j >= 0 && limit >= 0 && i + limit <= size() && j + limit <= other.size());
    qsizetype n = 0;
    while (n < limit) {
        const Located a = locate(i + n);
        const Located b = other.locate(j + n);
        const qsizetype atA = i + n - a.start;
        const qsizetype atB = j + n - b.start;
        const qsizetype run = std::min({a.chunk->size() - atA, b.chunk->size() - atB, limit - n});
        if (atA == 0 && atB == 0 && a.chunk->isSharedWith(*b.chunk)) {
            n += run;
            continue;
        }
        const Element* x = a.chunk->constData() + atA;
        const Element* y = b.chunk->constData() + atB;
        qsizetype k = 0;
        while (k < run && x[k].sameNode(y[k]))
            ++k;
        n += k;
        if (k < run)
            break;
    }
    return n;
}

template <typename T>
qsizetype SharedList<T>::sameNodesBefore(qsizetype i, const SharedList& other, qsizetype j, qsizetype limit) const
{
    Q_ASSERT(limit >= 0 && i - limit >= 0 && j - limit >= 0 && i <= size() && j <= other.size());
    qsizetype n = 0;
    while (n < limit) {
        const Located a = locate(i - 1 - n);
        const Located b = other.locate(j - 1 - n);
        // The elements of each chunk up to and including the one asked about.
        const qsizetype upToA = i - n - a.start;
        const qsizetype upToB = j - n - b.start;
        const qsizetype run = std::min({upToA, upToB, limit - n});
        if (upToA == a.chunk->size() && upToB == b.chunk->size() && a.chunk->isSharedWith(*b.chunk)) {
            n += run;
            continue;
        }
        const Element* x = a.chunk->constData() + (upToA - 1);
        const Element* y = b.chunk->constData() + (upToB - 1);
        qsizetype k = 0;
        while (k < run && x[-k].sameNode(y[-k]))
            ++k;
        n += k;
        if (k < run)
            break;
    }
    return n;
}

template <typename T>
bool SharedList<T>::editShortList(const std::vector<std::pair<qsizetype, qsizetype>>& put,
                                  const std::vector<qsizetype>& gone, const SharedList& source)
{
    if (!m_chunks.isEmpty())
        return false;
    for (const auto& [i, j] : put)
        m_tail[i] = Element(source.element(j));
    if (gone.empty())
        return true;
    Element* slots = m_tail.data();
    const qsizetype n = m_tail.size();
    qsizetype write = gone.front();
    std::size_t next = 0;
    for (qsizetype read = gone.front(); read < n; ++read) {
        if (next < gone.size() && gone[next] == read) {
            ++next;
            continue;
        }
        // A move hands the node over without counting it; the slot
        // written last held a leaving element or one moved away.
        slots[write++] = std::move(slots[read]);
    }
    m_tail.resize(write);
    return true;
}

template <typename T>
void SharedList<T>::removeAtPositions(const std::vector<qsizetype>& positions)
{
    if (positions.empty())
        return;
    Q_ASSERT(std::is_sorted(positions.cbegin(), positions.cend()) && positions.back() < size());
    const SharedList old = *this;
    const Located from = old.locate(positions.front());
    truncate(from.start);
    const qsizetype oldChunks = old.m_chunks.size();
    Chunk building;
    const auto flush = [&] {
        if (!building.isEmpty())
            appendChunk(std::exchange(building, Chunk()));
    };
    std::size_t next = 0;
    std::vector<qsizetype> gone;
    const qsizetype firstChunk = old.chunkIndexOf(from);
    for (qsizetype c = firstChunk; c < std::min(oldChunks, firstChunk + CountAhead); ++c)
        prefetchHeader(old.m_chunks.at(c));
    for (qsizetype c = firstChunk; c <= oldChunks; ++c) {
        // The chunks taken whole count a reference in their headers.
        if (c + CountAhead < oldChunks)
            prefetchHeader(old.m_chunks.at(c + CountAhead));
        const Chunk& chunk = c < oldChunks ? old.m_chunks.at(c) : old.m_tail;
        const qsizetype n = chunk.size();
        if (n == 0)
            continue;
        const qsizetype start = c < oldChunks ? old.chunkStart(c) : old.m_tableSize;
        const bool loses = next < positions.size() && positions[next] < start + n;
        const bool joinsShort = !building.isEmpty() && building.size() < ChunkSize / 4;
        if (!loses && !joinsShort) {
            flush();
            if (c == oldChunks)
                m_tail = chunk;
            else
                appendChunk(chunk);
            continue;
        }
        // A chunk that keeps most of its elements is cut where it is,
        // borrowing them from the chunk it was (which the earlier
        // states still hold), so that none of its nodes is read. One
        // left short joins the chunks after it instead, element by
        // element, so that removals leave no trail of tiny chunks.
        if (loses && !joinsShort) {
            gone.clear();
            for (; next < positions.size() && positions[next] < start + n; ++next)
                gone.push_back(positions[next] - start);
            if (n - qsizetype(gone.size()) >= ChunkSize / 4) {
                flush();
                Chunk cut = Chunk::without(chunk, gone.data(), qsizetype(gone.size()));
                if (c == oldChunks)
                    m_tail = std::move(cut);
                else
                    appendChunk(std::move(cut));
                continue;
            }
            next -= gone.size();
        }
        // Taking an element counts a reference in its node, and the
        // nodes are scattered: their counts are asked for a few ahead.
        constexpr qsizetype ahead = 16;
        for (qsizetype k = 0; k < std::min(ahead, n); ++k)
            __builtin_prefetch(&chunk.at(k).get(), 1);
        for (qsizetype k = 0; k < n; ++k) {
            if (k + ahead < n)
                __builtin_prefetch(&chunk.at(k + ahead).get(), 1);
            if (next < positions.size() && positions[next] == start + k) {
                ++next;
                continue;
            }
            if (building.isEmpty())
                building.reserve(ChunkSize);
            building.append(chunk.at(k));
            if (building.size() == ChunkSize)
                flush();
        }
    }
    Q_ASSERT(next == positions.size());
    if (!building.isEmpty()) {
        if (m_tail.isEmpty() && building.size() < ChunkSize)
            m_tail = std::move(building);
        else
            flush();
    }
}

template <typename T>
template <typename Predicate>
qsizetype SharedList<T>::removeIf(Predicate pred)
{
    const qsizetype first = indexWhere(pred, 0);
    if (first < 0)
        return 0;
    const qsizetype before = size();
    // Chunk by chunk from the one holding `first`: a chunk that loses
    // nothing is taken as it is, still shared; the kept elements of one
    // that loses some go into a chunk of this list's own, where the
    // elements of the chunks after it join them while that chunk is
    // short, so that removals never leave a trail of tiny chunks. Each
    // element taken into a chunk of its own is counted once there. The
    // counts of the nodes a few steps ahead are asked for early, as the
    // nodes of a long list are scattered.
    const SharedList old = *this;
    const Located from = old.locate(first);
    truncate(from.start);
    const qsizetype oldChunks = old.m_chunks.size();
    Chunk building;
    const auto flush = [&] {
        if (!building.isEmpty())
            appendChunk(std::exchange(building, Chunk()));
    };
    const auto take = [&](const Chunk& chunk, qsizetype k, bool seen) {
        constexpr qsizetype ahead = 16;
        const qsizetype n = chunk.size();
        if (k + ahead < n)
            __builtin_prefetch(&chunk.at(k + ahead).get(), 1);
        if (seen || !pred(chunk.at(k).get())) {
            if (building.isEmpty())
                building.reserve(ChunkSize);
            building.append(chunk.at(k));
            if (building.size() == ChunkSize)
                flush();
        }
    };
    const qsizetype start = old.chunkIndexOf(from);
    for (qsizetype c = start; c <= oldChunks; ++c) {
        const Chunk& chunk = c < oldChunks ? old.m_chunks.at(c) : old.m_tail;
        const qsizetype n = chunk.size();
        if (n == 0)
            continue;
        const bool isFirst = c == start;
        // A short chunk being built takes whole chunks after it too.
        if (!isFirst && building.size() < ChunkSize / 4 && !building.isEmpty()) {
            for (qsizetype k = 0; k < n; ++k)
                take(chunk, k, false);
            continue;
        }
        // Which elements go: none in most chunks.
        qsizetype firstGone = -1;
        const qsizetype from0 = isFirst ? first - from.start : 0;
        if (isFirst) {
            firstGone = from0;
        } else {
            for (qsizetype k = 0; k < n && firstGone < 0; ++k) {
                if (pred(chunk.at(k).get()))
                    firstGone = k;
            }
        }
        if (firstGone < 0) {
            flush();
            if (c == oldChunks)
                m_tail = chunk;
            else
                appendChunk(chunk);
            continue;
        }
        // The predicate has seen the elements up to firstGone (which
        // goes); those before it stay.
        for (qsizetype k = 0; k < firstGone; ++k)
            take(chunk, k, true);
        for (qsizetype k = firstGone + 1; k < n; ++k)
            take(chunk, k, false);
    }
    // What is being built ends the list: the tail when short enough.
    if (!building.isEmpty()) {
        if (m_tail.isEmpty() && building.size() < ChunkSize)
            m_tail = std::move(building);
        else
            flush();
    }
    return before - size();
}

template <typename T>
void SharedList<T>::appendChunk(Chunk chunk)
{
    Q_ASSERT(m_tail.isEmpty() && !chunk.isEmpty() && chunk.size() <= ChunkSize);
    const qsizetype n = chunk.size();
    if (m_starts.isEmpty() && n != ChunkSize) {
        // The first short chunk: from now on the starts are kept.
        m_starts.reserve(m_chunks.size() + 2);
        for (qsizetype c = 0; c <= m_chunks.size(); ++c)
            m_starts.append(c << ChunkShift);
    }
    m_chunks.append(std::move(chunk));
    m_tableSize += n;
    if (!m_starts.isEmpty())
        m_starts.append(m_tableSize);
}

template <typename T>
void SharedList<T>::appendElement(Element&& e)
{
    // The first chunk grows as a short list would; later ones are made
    // full size at once, as the list is a long one by then.
    if (m_tail.size() == m_tail.capacity()) {
        m_tail.reserve(m_chunks.isEmpty() ? std::min(ChunkSize, std::max<qsizetype>(4, 2 * m_tail.size()))
                                          : ChunkSize);
    }
    m_tail.append(std::move(e));
    if (m_tail.size() == ChunkSize) {
        m_chunks.append(std::move(m_tail));
        m_tail = Chunk();
        m_tableSize += ChunkSize;
        if (!m_starts.isEmpty())
            m_starts.append(m_tableSize);
    }
}

template <typename T>
void SharedList<T>::truncate(qsizetype n)
{
    Q_ASSERT(n >= 0 && n <= size());
    if (n >= m_tableSize) {
        if (n - m_tableSize < m_tail.size())
            m_tail.resize(n - m_tableSize);
        return;
    }
    // The chunk holding n: those before it stay, and its elements before
    // n become the tail (fewer than a chunk holds).
    const qsizetype c = chunkOf(n);
    const qsizetype start = chunkStart(c);
    m_tail = n > start ? m_chunks.at(c).first(n - start) : Chunk();
    if (c == 0)
        m_chunks = ChunkTable();
    else
        m_chunks.resize(c);
    m_tableSize = start;
    if (!m_starts.isEmpty()) {
        // Every chunk left full: back to finding them by arithmetic.
        if (start == (c << ChunkShift))
            m_starts = Starts();
        else
            m_starts.resize(c + 1);
    }
}

template <typename T>
template <typename Refill>
void SharedList<T>::rewriteFrom(qsizetype from, Refill refill)
{
    // Taking an element counts a reference in its node: in a long list
    // the nodes are scattered, and the count of each is asked for a few
    // steps early so that the walk does not wait for every one in turn.
    constexpr qsizetype ahead = 16;
    QList<Element> rest;
    rest.reserve(size() - from);
    const_iterator next = cbegin() + std::min(from + ahead, size());
    for (const_iterator it = cbegin() + from, stop = cend(); it != stop; ++it) {
        if (next != stop) {
            __builtin_prefetch(&next.m_e->get(), 1);
            ++next;
        }
        rest.append(*it.m_e);
    }
    truncate(from);
    reserve(from + rest.size());
    refill(rest);
}

template <typename T>
void SharedList<T>::insertElement(qsizetype i, Element&& e)
{
    Q_ASSERT(i >= 0 && i <= size());
    if (i == size()) {
        appendElement(std::move(e));
        return;
    }
    rewriteFrom(i, [&](QList<Element>& rest) {
        appendElement(std::move(e));
        for (Element& t : rest)
            appendElement(std::move(t));
    });
}

} // namespace qvl
