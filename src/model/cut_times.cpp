/*
 * Stores a list of seconds sparsely: only the held values, each with its column, beside the length
 * of the full list. The code that changes the entries keeps them in rising column order, one per
 * column and below that length, because the binary searches, the iterators and the comparison
 * depend on it. The constructors and fromJson take in the dense form in one pass, and values() and
 * toJson spread it out again.
 */
#include "model/cut_times.h"

#include "model/json_coding.h"

#include <QJsonArray>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>

namespace qvl {

namespace {

// Everything but +0 is kept, -0 included (see the class).
bool isHeld(double seconds)
{
    // Compares bits because -0 == 0 is true for doubles; +0 is the only double with no bit set.
    // NaN counts as held.
    return std::bit_cast<std::uint64_t>(seconds) != 0;
}

const CutTimes::Time* findColumn(const std::vector<CutTimes::Time>& times, std::size_t column)
{
    const auto found = std::lower_bound(times.begin(), times.end(), column,
                                        [](const CutTimes::Time& t, std::size_t c) { return t.column < c; });
    return found != times.end() && found->column == column ? &*found : nullptr;
}

} // namespace

CutTimes::CutTimes(std::initializer_list<double> values)
{
    // m_size doubles as the number of the current column, so it must rise for zeros too: {0, 31.5,
    // 0} stores one entry at column 1 and ends with length 3.
    for (const double v : values) {
        if (isHeld(v))
            m_times.push_back({m_size, v});
        ++m_size;
    }
}

CutTimes::CutTimes(const std::vector<double>& values)
{
    for (const double v : values) {
        if (isHeld(v))
            m_times.push_back({m_size, v});
        ++m_size;
    }
}

double CutTimes::operator[](std::size_t column) const
{
    if (column >= m_size)
        return 0;
    const Time* found = findColumn(m_times, column);
    return found ? found->seconds : 0.0;
}

double CutTimes::at(std::size_t column) const
{
    if (column >= m_size)
        throw std::out_of_range("CutTimes::at: column past the end");
    return (*this)[column];
}

void CutTimes::set(std::size_t column, double seconds)
{
    // The length grows before the value is looked at, so set(5, 0) on an empty list stores nothing
    // but leaves a length of 6.
    if (column >= m_size)
        m_size = column + 1;
    // Past the last held column there is nothing to search for or replace, so the value goes at
    // the end and the order is kept.
    if (m_times.empty() || m_times.back().column < column) {
        if (isHeld(seconds))
            m_times.push_back({column, seconds});
        return;
    }
    const auto at = std::lower_bound(m_times.begin(), m_times.end(), column,
                                     [](const Time& t, std::size_t c) { return t.column < c; });
    if (at != m_times.end() && at->column == column) {
        if (isHeld(seconds))
            at->seconds = seconds;
        else
            m_times.erase(at);
    } else if (isHeld(seconds)) {
        m_times.insert(at, Time{column, seconds});
    }
}

void CutTimes::resize(std::size_t size)
{
    // Entries at or past the new size must go: values() would write them outside its vector, and
    // growing the list later would bring the old times back.
    if (size < m_size) {
        const auto from = std::lower_bound(m_times.begin(), m_times.end(), size,
                                           [](const Time& t, std::size_t c) { return t.column < c; });
        m_times.erase(from, m_times.end());
    }
    m_size = size;
}

void CutTimes::clear()
{
    m_times.clear();
    m_size = 0;
}

std::vector<double> CutTimes::values() const
{
    std::vector<double> out(m_size, 0.0);
    for (const Time& t : m_times)
        out[t.column] = t.seconds;
    return out;
}

bool CutTimes::operator==(const CutTimes& other) const
{
    if (m_size != other.m_size)
        return false;
    // One walk over both: a column held by one list only must read as 0
    // there (-0 does), and a column held by both compares its values.
    auto a = m_times.begin();
    auto b = other.m_times.begin();
    while (a != m_times.end() || b != other.m_times.end()) {
        // Comparing [-0, 5] with [0, 5], the first list alone holds column 0; its -0 equals 0, so
        // only that side steps on, and the 5s then meet at column 1.
        if (b == other.m_times.end() || (a != m_times.end() && a->column < b->column)) {
            if (a->seconds != 0)
                return false;
            ++a;
        } else if (a == m_times.end() || b->column < a->column) {
            if (b->seconds != 0)
                return false;
            ++b;
        } else {
            if (a->seconds != b->seconds)
                return false;
            ++a;
            ++b;
        }
    }
    return true;
}

CutTimes CutTimes::fromJson(const QJsonValue& v)
{
    if (!v.isArray())
        throw JsonReadError(QStringLiteral("expected an array"));
    const QJsonArray array = v.toArray();
    CutTimes out;
    for (const QJsonValue& element : array) {
        const double seconds = JsonCoder<double>::read(element);
        if (isHeld(seconds))
            out.m_times.push_back({out.m_size, seconds});
        ++out.m_size;
    }
    return out;
}

QJsonValue CutTimes::toJson() const
{
    QJsonArray array;
    // The iterators supply 0 for columns without an entry, so the array has size() elements and
    // keeps its positions; walking m_times would lose them.
    for (const double seconds : *this)
        array.append(JsonCoder<double>::write(seconds));
    return array;
}

} // namespace qvl
