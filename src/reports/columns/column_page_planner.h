#pragma once

// Cuts a report body, laid out once in a narrow page and measured, into
// horizontal bands set side by side in two or three columns over as many
// pages as needed. Pure computation: bad or missing measurements only make
// the plan shorter. Positions are layout pixels, downward from the top.

#include <QJsonValue>

#include <optional>
#include <vector>

namespace qvl::ColumnPagePlanner {

// A table with a head row group, which is repeated above a band that starts
// inside the table's body.
struct TableBox {
    double top = 0;
    double bottom = 0;
    double headTop = 0;
    double headBottom = 0;

    bool operator==(const TableBox&) const = default;
};

// The measured layout of a page.
struct Geometry {
    double height = 0;         // whole document
    double contentBottom = 0;  // lowest bottom edge of visible content
    double width = 0;          // client width of the document element
    double bodyBottom = 0;     // bottom edge of the body element
    double scrollWidth = 0;    // widest scroll width
    std::vector<double> breaks;     // cuts allowed between blocks
    std::vector<double> lineBreaks; // cuts allowed between lines, at image edges
    std::vector<double> starts;     // tops of unbreakable items outside table heads
    std::vector<std::vector<double>> ink; // [top, bottom] where something is drawn
    std::vector<TableBox> tables;
    std::vector<double> forced; // tops of forced page breaks
    std::vector<double> textTops; // tops of the lines of text, grouped (see groupedTops)

    bool operator==(const Geometry&) const = default;

    // Lenient, field by field: missing values take their defaults
    // (contentBottom the height, bodyBottom the content bottom, scrollWidth
    // the width); a list with one unreadable element is read as empty. None
    // when `value` is not an object.
    static std::optional<Geometry> fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
};

// One band: its page and column, its span of the body, and the table whose
// head is drawn above it.
struct Strip {
    int page = 0;
    int column = 0;
    double top = 0;
    double bottom = 0;
    std::optional<TableBox> repeatHead;

    bool operator==(const Strip&) const = default;
};

// The most strips one plan makes.
inline constexpr int maxStrips = 100000;

// The bands, page by page, column by column, top to bottom. `firstPageHeight`
// and `pageHeight` are the band heights on the first and later pages, in
// layout pixels.
std::vector<Strip> strips(const Geometry& geometry, int columns, double firstPageHeight, double pageHeight);

// The highest page index plus one; 0 for no strips.
int pageCount(const std::vector<Strip>& strips);

// Finite values only, without duplicates, ascending.
std::vector<double> cleanPositions(const std::vector<double>& positions);

// Tops of text as one sorted list of lines: a top within `tolerance` of the
// last one kept counts as the same line (the cells of one table row). Values
// that are not finite are dropped.
std::vector<double> groupedTops(std::vector<double> tops, double tolerance = 4);

// The geometry moved to where the printer put the text. The engine's print
// layout of a document can run a little shorter or longer per line than the
// screen layout that was measured, and the difference adds up down a long
// table until cuts fall inside rows. `measured` and `printed` are the grouped
// line tops of the two layouts in layout pixels; every position is shifted by
// the drift at its height, interpolated between paired lines. When the lists
// do not pair up one to one, the geometry comes back unchanged.
Geometry alignedToPrint(const Geometry& geometry, const std::vector<double>& measured,
                        const std::vector<double>& printed);

// Valid [top, bottom] entries as sorted, merged pairs.
std::vector<std::pair<double, double>> mergedInk(const std::vector<std::vector<double>>& ink);

// The last merged pair whose top lies above `y`.
std::optional<size_t> lastInkIndex(double y, const std::vector<std::pair<double, double>>& ink);

// Where the next band begins after a cut at `cut`: a short blank below a
// block is skipped, a cut through drawn content is not moved.
double nextContentTop(double cut, const std::vector<std::pair<double, double>>& ink, const std::vector<double>& starts);

} // namespace qvl::ColumnPagePlanner
