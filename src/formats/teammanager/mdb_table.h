#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <iterator>
#include <string>

namespace qvl {

// The rows of a table, held compactly: the UTF-8 text of every cell one after
// another and where each cell ends. A null cell costs its end offset only; a
// row becomes texts when it is read, so a table of a thousand mostly empty
// columns takes memory for what it holds, not for a QString per cell.
class MDBRows {
public:
    MDBRows() = default;
    explicit MDBRows(qsizetype columnCount) : m_columns(columnCount) {}

    qsizetype size() const { return m_columns == 0 ? m_rows : qsizetype(m_ends.size()) / m_columns; }
    bool isEmpty() const { return size() == 0; }
    qsizetype columnCount() const { return m_columns; }

    // The row's texts (a null value reads as "").
    QStringList operator[](qsizetype row) const;
    QStringList front() const { return (*this)[0]; }

    // The bytes the rows hold: text and offsets.
    qsizetype byteSize() const
    {
        return qsizetype(m_text.size()) + qsizetype(m_ends.size() * sizeof(std::uint32_t));
    }

    void clear()
    {
        m_text.clear();
        m_ends.clear();
        m_rows = 0;
    }

    // Building: the cells of a row in order, then endRow.
    void appendCell(const char* utf8);
    void endRow() { ++m_rows; }

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = QStringList;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QStringList;

        const_iterator(const MDBRows* rows, qsizetype row) : m_owner(rows), m_row(row) {}
        QStringList operator*() const { return (*m_owner)[m_row]; }
        const_iterator& operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_row == other.m_row; }

    private:
        const MDBRows* m_owner;
        qsizetype m_row;
    };
    bool operator==(const MDBRows&) const = default;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    qsizetype m_columns = 0;
    qsizetype m_rows = 0; // counted for tables without columns
    std::string m_text;
    // A deque grows without moving what it holds, so a table's memory never
    // doubles for a moment as a vector's would.
    std::deque<std::uint32_t> m_ends;
};

// One table of a TEAM MANAGER database read whole: its column names, every
// row as texts (a null value reads as ""), and the columns by lower-cased
// name (the first of two names that lower-case alike wins).
struct MDBTable {
    QString name;
    QStringList columns;
    MDBRows rows;
    QHash<QString, qsizetype> index;

    MDBTable() = default;
    MDBTable(QString name, QStringList columns, MDBRows rows);
    // Rows given as texts, each padded or cut to the columns (tests build
    // tables this way).
    MDBTable(QString name, QStringList columns, const QList<QStringList>& rows);
};

} // namespace qvl
