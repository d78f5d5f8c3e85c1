#pragma once

// Keys split into a few ranges of their order, so that work over tens of
// thousands of keys held in maps ordered by text can be shared out, a range
// to a thread, each thread walking its own stretch of each map. A range is
// set by the first character of the key: keys in the form of IDs spread
// evenly over the ranges, and others only make some ranges larger.

#include <QString>

#include <algorithm>
#include <iterator>

namespace qvl::key_ranges {

// Where each range but the first starts: at these first characters, which
// split the digits of IDs written as text in eight.
inline constexpr char16_t starts[] = {u'2', u'4', u'6', u'8', u'A', u'C', u'E'};
inline constexpr size_t count = std::size(starts) + 1;

// The range of a key: the number of ranges starting at or below its first
// character. Texts compare by their characters in turn, so the ranges follow
// the keys' order: every key of a range sorts before every key of the next.
inline size_t rangeOf(const QString& key)
{
    if (key.isEmpty())
        return 0;
    const char16_t first = key.front().unicode();
    return size_t(std::upper_bound(std::begin(starts), std::end(starts), first) - std::begin(starts));
}

// The first place of a range in a map, or in a sorted list of pairs, by key.
template <typename Map>
auto beginOf(const Map& map, size_t range)
{
    return range == 0 ? map.begin() : map.lower_bound(QString(QChar(starts[range - 1])));
}
template <typename Map>
auto endOf(const Map& map, size_t range)
{
    return range + 1 >= count ? map.end() : map.lower_bound(QString(QChar(starts[range])));
}
template <typename Pairs>
auto beginInList(Pairs& list, size_t range)
{
    if (range == 0)
        return list.begin();
    const QString start(QChar(starts[range - 1]));
    return std::lower_bound(list.begin(), list.end(), start,
                            [](const auto& pair, const QString& key) { return pair.first < key; });
}

} // namespace qvl::key_ranges
