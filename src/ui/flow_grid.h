#pragma once

// The values of a keyboard flow grid: cell addresses, rows and cells with
// their kinds, the actions a key asks of a non-text cell, the commands that
// carry them to a row, and the requests to enter a grid. Plain values; pages
// rebuild their grid from their data whenever it changes.

#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace qvl {

// The address of one cell: its row's id and the page's own column number.
struct FlowFocus {
    QUuid row;
    qint64 column = 0;

    bool operator==(const FlowFocus&) const = default;
};

size_t qHash(const FlowFocus& focus, size_t seed = 0);

// How a cell is edited: a text field, a two-state switch, or one option of a
// list.
enum class FlowCellKind { text, toggle, choice };

struct FlowCell {
    qint64 column = 0;
    FlowCellKind kind = FlowCellKind::text;

    bool operator==(const FlowCell&) const = default;
};

// One row, cells left to right. Rows may lack cells, and different rows may
// carry different, non-contiguous column numbers.
struct FlowRow {
    QUuid id;
    std::vector<FlowCell> cells;

    bool operator==(const FlowRow&) const = default;
};

struct FlowGrid {
    std::vector<FlowRow> rows; // top to bottom
    // Tab and Shift-Tab cycle within the current row instead of moving on.
    bool wrapsInRow = false;

    bool operator==(const FlowGrid&) const = default;

    // The kind of the addressed cell (first row with that id, first cell with
    // that column); none when there is no such cell.
    std::optional<FlowCellKind> cellKind(const FlowFocus& at) const;
    // The first cell of the first row that has cells.
    std::optional<FlowFocus> firstCell() const;
    // The last cell of the last row that has cells.
    std::optional<FlowFocus> lastCell() const;
    // The row's cell at `column`, else the nearest one to its left, else the
    // row's first cell; none for an unknown row or a row without cells.
    std::optional<FlowFocus> nearestCell(const QUuid& row, qint64 column) const;
};

// What a key asks a toggle or choice cell to do.
struct FlowAction {
    enum class Kind { step, type, toggle, clear };

    Kind kind = Kind::toggle;
    qint64 step = 0; // for `step`: +1 or -1 options
    QString typed;   // for `type`: the type-ahead text

    bool operator==(const FlowAction&) const = default;

    static FlowAction makeStep(qint64 by) { return {Kind::step, by, {}}; }
    static FlowAction makeType(const QString& text) { return {Kind::type, 0, text}; }
    static FlowAction makeToggle() { return {Kind::toggle, 0, {}}; }
    static FlowAction makeClear() { return {Kind::clear, 0, {}}; }
};

// An action for one cell. The token makes two equal commands in a row (Space
// twice on one toggle) distinct, so that each is applied.
struct FlowCommand {
    FlowFocus cell;
    FlowAction action;
    QUuid token;

    bool operator==(const FlowCommand&) const = default;

    static FlowCommand make(const FlowFocus& cell, const FlowAction& action)
    {
        return {cell, action, QUuid::createUuid()};
    }
};

// A request that a grid be entered; the token makes a repeated request
// distinct.
struct FlowStart {
    struct Place {
        enum class Kind { column, first, last };
        Kind kind = Kind::first;
        qint64 column = 0; // for `column`: that column of the first row

        bool operator==(const Place&) const = default;

        static Place atColumn(qint64 column) { return {Kind::column, column}; }
        static Place first() { return {Kind::first, 0}; }
        static Place last() { return {Kind::last, 0}; }
    };

    Place place;
    QUuid token = QUuid::createUuid();

    bool operator==(const FlowStart&) const = default;
};

// A row id that stays the same across launches for a numbered row:
// F10F0000-0000-0000-0000- and the index as twelve upper-case hexadecimal
// digits (negative indexes count as 0). An index too large for twelve digits
// gets a new random id.
QUuid flowRowID(qint64 index);

} // namespace qvl
