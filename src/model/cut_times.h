#pragma once

#include <QJsonValue>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace qvl {

// One course's cut times of a standard row: a list of seconds with one place
// per designator column, where 0 means no time and a column past the end has
// no time. It reads, compares and is written exactly as that dense list of
// doubles would be, but keeps only the columns holding something other than
// 0: a set of thousands of columns has a few times per row, and one double
// for every column of every row was most of the memory (and the time) of
// reading such a set.
//
// A stored value is any value but +0: -0 is kept as well so that a list read
// from a file is written back as it was, while it still reads and compares
// as 0 (as it would in a plain list).
class CutTimes {
public:
    struct Time {
        std::size_t column = 0;
        double seconds = 0;
    };

    // Every column's value in column order, 0 where none is held: the walk a
    // plain list would give.
    class const_iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = double;
        using difference_type = std::ptrdiff_t;
        using reference = double;
        using pointer = void;

        const_iterator() = default;
        double operator*() const
        {
            return m_next != m_end && m_next->column == m_column ? m_next->seconds : 0.0;
        }
        const_iterator& operator++()
        {
            if (m_next != m_end && m_next->column == m_column)
                ++m_next;
            ++m_column;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_column == other.m_column; }

    private:
        friend class CutTimes;
        const_iterator(std::size_t column, const Time* next, const Time* end) : m_column(column), m_next(next), m_end(end)
        {
        }
        std::size_t m_column = 0;
        const Time* m_next = nullptr;
        const Time* m_end = nullptr;
    };
    using iterator = const_iterator;
    using value_type = double;
    using size_type = std::size_t;

    CutTimes() = default;
    // From the dense form: one value per column.
    CutTimes(std::initializer_list<double> values);
    explicit CutTimes(const std::vector<double>& values);

    // The length of the dense list: one past the last column set, or what
    // resize() made it.
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // The value at `column`; 0 past the end and where none is held. A lookup
    // (logarithmic in the times held): a walk over many columns should walk
    // times() or the iterators instead.
    double operator[](std::size_t column) const;
    // As operator[], but a column past the end throws std::out_of_range, as
    // a plain list's at() does.
    double at(std::size_t column) const;
    // The value of the last column; the list must not be empty.
    double back() const { return (*this)[m_size - 1]; }

    // The values held, in column order: every column not listed reads as 0.
    const std::vector<Time>& times() const { return m_times; }

    const_iterator begin() const { return const_iterator(0, m_times.data(), m_times.data() + m_times.size()); }
    const_iterator end() const { return const_iterator(m_size, nullptr, nullptr); }

    // Stores `seconds` at `column`, growing the list to reach it; 0 clears
    // the column but keeps the list's length. Setting columns in rising order
    // appends; any other order costs a shift of the later times.
    void set(std::size_t column, double seconds);
    // Cuts the list to `size` columns, or pads it with 0 (no time).
    void resize(std::size_t size);
    void clear();
    // Sets to 0 every value held for which `pred(const Time&)` holds; the
    // length stays.
    template <typename Pred>
    void clearIf(Pred pred)
    {
        std::erase_if(m_times, [&pred](const Time& t) { return pred(t); });
    }

    // The dense form.
    std::vector<double> values() const;

    // The equality of the dense lists: the same length and, column by column,
    // values that compare equal (so [1, 0] differs from [1], and -0 equals 0).
    bool operator==(const CutTimes& other) const;

    // A JSON array of numbers, one per column, zeros included.
    static CutTimes fromJson(const QJsonValue& v);
    QJsonValue toJson() const;

private:
    std::size_t m_size = 0;
    std::vector<Time> m_times;
};

} // namespace qvl
