/*
 * Turns the measurements of one laid-out body into the list of bands to draw. Geometry is read
 * leniently from JSON, can be shifted to match the printed line positions, and is then walked from
 * top to bottom by strips(), which cuts one band per step and decides where the next begins. The
 * helpers hold no state, and strips() cleans the position lists and merges the ink itself, so
 * callers may pass them unsorted.
 */
#include "reports/columns/column_page_planner.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace qvl::ColumnPagePlanner {

namespace {

std::optional<double> number(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<std::vector<double>> numberList(const QJsonValue& v)
{
    if (!v.isArray())
        return std::nullopt;
    std::vector<double> out;
    for (const QJsonValue& e : v.toArray()) {
        const auto n = number(e);
        // One unreadable element rejects the whole list, since a list with gaps would quietly lose
        // cuts.
        if (!n)
            return std::nullopt;
        out.push_back(*n);
    }
    return out;
}

std::optional<TableBox> tableBox(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const auto top = number(o.value(QStringLiteral("top")));
    const auto bottom = number(o.value(QStringLiteral("bottom")));
    const auto headTop = number(o.value(QStringLiteral("headTop")));
    const auto headBottom = number(o.value(QStringLiteral("headBottom")));
    if (!top || !bottom || !headTop || !headBottom)
        return std::nullopt;
    return TableBox{*top, *bottom, *headTop, *headBottom};
}

QJsonArray numbers(const std::vector<double>& list)
{
    QJsonArray a;
    for (double d : list)
        a.append(d);
    return a;
}

} // namespace

// Each top is compared with the first top of its line, not with its neighbour, so lines cannot
// chain: 10, 13 and 16 with tolerance 4 give 10 and 16.
std::vector<double> groupedTops(std::vector<double> tops, double tolerance)
{
    // NaN has to go before the sort, because it has no place in an ordering and std::sort would be
    // undefined with it.
    tops.erase(std::remove_if(tops.begin(), tops.end(), [](double v) { return !std::isfinite(v); }), tops.end());
    std::sort(tops.begin(), tops.end());
    std::vector<double> lines;
    for (const double top : tops) {
        if (lines.empty() || top > lines.back() + tolerance)
            lines.push_back(top);
    }
    return lines;
}

Geometry alignedToPrint(const Geometry& geometry, const std::vector<double>& measured,
                        const std::vector<double>& printed)
{
    // Interpolation needs at least two lines, and lists of different length cannot be paired by
    // index.
    if (measured.size() < 2 || measured.size() != printed.size())
        return geometry;
    // Drift of each line against the first one; both lists ascend.
    std::vector<double> drift(measured.size());
    // Measuring from the first line cancels a constant offset between the layouts. Measured 0,
    // 100, 200 against printed 0, 101, 203 gives drifts 0, 1, 3, so a position at 150 moves by 1 +
    // 0.5 * 2 to 152.
    for (size_t i = 0; i < measured.size(); ++i)
        drift[i] = (printed[i] - printed[0]) - (measured[i] - measured[0]);
    const auto move = [&](double y) {
        if (!std::isfinite(y) || y <= measured.front())
            return y;
        // Below the last line there is nothing to interpolate towards, so its drift carries on
        // unchanged.
        if (y >= measured.back())
            return y + drift.back();
        // The two returns above leave y strictly between the first and last line, so both i and i
        // + 1 are valid indexes.
        const size_t i = size_t(std::upper_bound(measured.begin(), measured.end(), y) - measured.begin()) - 1;
        const double span = measured[i + 1] - measured[i];
        const double t = span > 0 ? (y - measured[i]) / span : 0;
        return y + drift[i] + t * (drift[i + 1] - drift[i]);
    };
    const auto moveAll = [&](std::vector<double>& values) {
        for (double& v : values)
            v = move(v);
    };
    // Only vertical positions are moved; width and scrollWidth keep their measured values.
    Geometry g = geometry;
    g.height = move(g.height);
    g.contentBottom = move(g.contentBottom);
    g.bodyBottom = move(g.bodyBottom);
    moveAll(g.breaks);
    moveAll(g.lineBreaks);
    moveAll(g.starts);
    moveAll(g.forced);
    moveAll(g.textTops);
    for (auto& entry : g.ink)
        moveAll(entry);
    for (TableBox& t : g.tables) {
        t.top = move(t.top);
        t.bottom = move(t.bottom);
        t.headTop = move(t.headTop);
        t.headBottom = move(t.headBottom);
    }
    return g;
}

std::optional<Geometry> Geometry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    Geometry g;
    g.height = number(o.value(QStringLiteral("height"))).value_or(0);
    // Fallbacks read fields assigned just before, so height must come before contentBottom,
    // contentBottom before bodyBottom, and width before scrollWidth.
    g.contentBottom = number(o.value(QStringLiteral("contentBottom"))).value_or(g.height);
    g.width = number(o.value(QStringLiteral("width"))).value_or(0);
    g.bodyBottom = number(o.value(QStringLiteral("bodyBottom"))).value_or(g.contentBottom);
    g.scrollWidth = number(o.value(QStringLiteral("scrollWidth"))).value_or(g.width);
    g.breaks = numberList(o.value(QStringLiteral("breaks"))).value_or(std::vector<double>{});
    g.lineBreaks = numberList(o.value(QStringLiteral("lineBreaks"))).value_or(std::vector<double>{});
    g.starts = numberList(o.value(QStringLiteral("starts"))).value_or(std::vector<double>{});
    g.forced = numberList(o.value(QStringLiteral("forced"))).value_or(std::vector<double>{});
    g.textTops = numberList(o.value(QStringLiteral("textTops"))).value_or(std::vector<double>{});
    if (const QJsonValue ink = o.value(QStringLiteral("ink")); ink.isArray()) {
        std::vector<std::vector<double>> entries;
        // One bad entry leaves the ink empty rather than partial. With no ink, nextContentTop()
        // falls back on `starts`.
        bool ok = true;
        for (const QJsonValue& e : ink.toArray()) {
            const auto list = numberList(e);
            if (!list) {
                ok = false;
                break;
            }
            entries.push_back(*list);
        }
        if (ok)
            g.ink = std::move(entries);
    }
    if (const QJsonValue tables = o.value(QStringLiteral("tables")); tables.isArray()) {
        std::vector<TableBox> boxes;
        bool ok = true;
        for (const QJsonValue& e : tables.toArray()) {
            const auto box = tableBox(e);
            if (!box) {
                ok = false;
                break;
            }
            boxes.push_back(*box);
        }
        if (ok)
            g.tables = std::move(boxes);
    }
    return g;
}

// Writes the keys that fromJson() reads; a field added to one must be added to the other or it is
// lost on the way back.
QJsonValue Geometry::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("height"), height);
    o.insert(QStringLiteral("contentBottom"), contentBottom);
    o.insert(QStringLiteral("width"), width);
    o.insert(QStringLiteral("bodyBottom"), bodyBottom);
    o.insert(QStringLiteral("scrollWidth"), scrollWidth);
    o.insert(QStringLiteral("breaks"), numbers(breaks));
    o.insert(QStringLiteral("lineBreaks"), numbers(lineBreaks));
    o.insert(QStringLiteral("starts"), numbers(starts));
    o.insert(QStringLiteral("textTops"), numbers(textTops));
    QJsonArray inkArray;
    for (const auto& e : ink)
        inkArray.append(numbers(e));
    o.insert(QStringLiteral("ink"), inkArray);
    QJsonArray tableArray;
    for (const TableBox& t : tables) {
        QJsonObject b;
        b.insert(QStringLiteral("top"), t.top);
        b.insert(QStringLiteral("bottom"), t.bottom);
        b.insert(QStringLiteral("headTop"), t.headTop);
        b.insert(QStringLiteral("headBottom"), t.headBottom);
        tableArray.append(b);
    }
    o.insert(QStringLiteral("tables"), tableArray);
    o.insert(QStringLiteral("forced"), numbers(forced));
    return o;
}

// The binary searches in strips() depend on this order. Only exact duplicates go, so positions a
// fraction of a pixel apart both stay.
std::vector<double> cleanPositions(const std::vector<double>& positions)
{
    std::vector<double> out;
    out.reserve(positions.size());
    for (double p : positions)
        if (std::isfinite(p))
            out.push_back(p);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::pair<double, double>> mergedInk(const std::vector<std::vector<double>>& ink)
{
    std::vector<std::pair<double, double>> pairs;
    for (const auto& e : ink)
        if (e.size() >= 2 && std::isfinite(e[0]) && std::isfinite(e[1]) && e[0] < e[1])
            pairs.emplace_back(e[0], e[1]);
    // Sorting by top lets one pass merge everything: [0, 10], [10, 20], [15, 18] and [30, 40]
    // become [0, 20] and [30, 40]. The merged pairs are disjoint, so the one found by
    // lastInkIndex() is the only one that can reach across a cut.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<double, double>> merged;
    for (const auto& p : pairs) {
        if (!merged.empty() && p.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, p.second);
        else
            merged.push_back(p);
    }
    return merged;
}

std::optional<size_t> lastInkIndex(double y, const std::vector<std::pair<double, double>>& ink)
{
    // The first pair whose top is not above y; the one before it is the answer.
    const auto it = std::partition_point(ink.begin(), ink.end(), [y](const auto& p) { return p.first < y; });
    if (it == ink.begin())
        return std::nullopt;
    return size_t(it - ink.begin() - 1);
}

namespace {

// Tops closer than this below a cut are skipped at the start of the next band.
constexpr double shortBlank = 48;

double skipShortBlank(double cut, std::optional<double> nextTop)
{
    // A next top 30 below the cut is jumped to; one exactly 48 below leaves the cut, and so the
    // blank, in place. The max keeps the band from starting above the cut when the top found lies
    // up to half a pixel higher.
    if (!nextTop)
        return cut;
    return *nextTop - cut < shortBlank ? std::max(cut, *nextTop) : cut;
}

} // namespace

double nextContentTop(double cut, const std::vector<std::pair<double, double>>& ink, const std::vector<double>& starts)
{
    if (!ink.empty()) {
        // Drawn content that reaches past the cut has to continue in the next band from the same
        // position, or part of it would be missing.
        if (const auto i = lastInkIndex(cut, ink); i && cut + 0.01 < ink[*i].second)
            return cut;
        const auto it = std::find_if(ink.begin(), ink.end(), [cut](const auto& p) { return p.first >= cut - 0.5; });
        return skipShortBlank(cut, it == ink.end() ? std::nullopt : std::optional<double>(it->first));
    }
    const auto it = std::find_if(starts.begin(), starts.end(), [cut](double s) { return s >= cut - 0.5; });
    return skipShortBlank(cut, it == starts.end() ? std::nullopt : std::optional<double>(*it));
}

std::vector<Strip> strips(const Geometry& g, int columns, double firstPageHeight, double pageHeight)
{
    std::vector<Strip> out;
    columns = std::max(columns, 1);
    // Blank space below the last visible content gets no bands; negative measurements count as 0.
    const double end = std::min(std::max(g.height, 0.0), std::max(g.contentBottom, 0.0));
    if (!(end > 0.5) || !(pageHeight > 1))
        return out;

    const std::vector<double> breaks = cleanPositions(g.breaks);
    const std::vector<double> lineBreaks = cleanPositions(g.lineBreaks);
    const std::vector<double> starts = cleanPositions(g.starts);
    const std::vector<double> forced = cleanPositions(g.forced);
    const auto ink = mergedInk(g.ink);
    const auto nextTop = [&](double cut) { return nextContentTop(cut, ink, starts); };
    // A band is at least one pixel high, NaN included, so that each step of the loop has room to
    // move down.
    const auto bandHeight = [](double h) { return std::isnan(h) ? 1.0 : std::max(h, 1.0); };
    const double laterHeight = bandHeight(pageHeight);

    // The last position p of `list` with low < p <= high.
    const auto lastIn = [](const std::vector<double>& list, double low, double high) -> std::optional<double> {
        auto it = std::upper_bound(list.begin(), list.end(), high);
        if (it == list.begin())
            return std::nullopt;
        --it;
        return *it > low ? std::optional<double>(*it) : std::nullopt;
    };

    // A short blank at the very top is skipped as after a cut, unless that would pass over all the
    // content.
    double y = nextTop(0);
    if (!(y < end))
        y = 0;
    int page = 0;
    int column = 0;
    int counter = 0;
    while (true) {
        if (y >= end - 0.5)
            break;
        if (++counter > maxStrips)
            break;
        // With no room under the header the body starts on page index 1. Page 0 then has no strip
        // but is still counted by pageCount().
        if (page == 0 && !(firstPageHeight >= 1)) {
            page = 1;
            column = 0;
        }
        const double h = page == 0 ? bandHeight(firstPageHeight) : laterHeight;

        std::optional<TableBox> repeat;
        double avail = h;
        for (const TableBox& t : g.tables) {
            // The band starts below the head but inside the table, so the head is drawn again and
            // its height is taken from the band: a head of 30 in a band of 600 leaves 570. A head
            // of half the band or more is not repeated. The search ends at the first table that
            // contains y, whether or not its head qualifies.
            if (t.headBottom - 0.5 < y && t.top + 0.5 < y && y < t.bottom - 0.5) {
                const double headHeight = t.headBottom - t.headTop;
                if (headHeight > 0 && headHeight < h * 0.5) {
                    repeat = t;
                    avail = h - headHeight;
                }
                break;
            }
        }
        const double limit = y + avail;

        double bottom = limit;
        double following = limit;
        bool endedAtForced = false;
        // The list is sorted, so this is the nearest forced break in the band. It wins over the
        // end of the body and over ordinary breaks.
        const auto forcedHere = std::find_if(forced.begin(), forced.end(), [&](double f) {
            return f < end - 0.5 && y + 0.5 < f && f <= limit + 0.5;
        });
        if (forcedHere != forced.end()) {
            bottom = *forcedHere;
            following = nextTop(bottom);
            endedAtForced = true;
        } else if (end - 0.5 <= limit) {
            // All that remains fits, so this is the last band.
            bottom = end;
            following = nextTop(end);
        } else if (const auto b = lastIn(breaks, y + 1, limit + 0.5)) {
            const double candidate = std::min(limit, *b);
            // The half pixel keeps a nearly identical break from being taken for the end of the
            // block.
            const auto after = std::upper_bound(breaks.begin(), breaks.end(), *b + 0.5);
            const double blockSize = (after == breaks.end() ? end : *after) - *b;
            const double nextBand = column + 1 < columns ? h : laterHeight;
            // With y = 0, a band of 600 and breaks at 500 and 900, the block of 400 fits in the
            // next band and the cut falls at 500. Were the next break at 1300, the block of 800
            // would be split anyway, so the space left is filled up to the last line break after
            // 501.
            if (blockSize <= nextBand) {
                bottom = candidate;
                following = nextTop(candidate);
            } else if (const auto lb = lastIn(lineBreaks, *b + 1, limit + 0.5)) {
                bottom = *lb;
                // The cut is inside a block, so the next band continues exactly here and no blank
                // is skipped.
                following = *lb;
            } else {
                bottom = candidate;
                following = nextTop(candidate);
            }
        } else {
            // Without a block break the last line break serves, and without that the band is
            // simply filled, even if the cut goes through content.
            bottom = lastIn(lineBreaks, y + 1, limit + 0.5).value_or(limit);
            following = bottom;
        }

        // When `following` lies below `bottom`, the blank between them belongs to no strip.
        out.push_back(Strip{page, column, y, bottom, repeat});
        y = following;

        // A forced break inside the skipped blank would be missed, since the next step only looks
        // more than half a pixel below its start. It has to turn the page here.
        const bool forcedAtCut = !endedAtForced && std::any_of(forced.begin(), forced.end(), [&](double f) {
            return f < end - 0.5 && bottom - 0.5 < f && f <= y + 0.5;
        });
        if (endedAtForced || forcedAtCut || column + 1 >= columns) {
            ++page;
            column = 0;
        } else {
            ++column;
        }
    }
    return out;
}

int pageCount(const std::vector<Strip>& strips)
{
    // Starting at -1 makes an empty plan count 0 pages.
    int highest = -1;
    for (const Strip& s : strips)
        highest = std::max(highest, s.page);
    return highest + 1;
}

} // namespace qvl::ColumnPagePlanner
