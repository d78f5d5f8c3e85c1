/*
 * Turns a meet's swims from the store's index into rows of display text, then filters and sorts
 * them. In rows() each swim is first made into a row and the search runs on that text, so it
 * matches what the user sees. The table reads the finished rows through resultsBrowserCell(),
 * whose case numbers must follow the order of the column list. Rows are not kept between calls;
 * the model holds the meet, the search, the selection and the decimal comma setting.
 */
#include "views/results/results_browser_model.h"

#include "model/database_index.h"
#include "model/event_key.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "store/store_face.h"

#include <algorithm>

namespace qvl {

namespace {

// Places are compared as numbers, so "9" comes before "10", which text order would reverse. An
// empty place does not parse and becomes 999.
qint64 placeNumber(const QString& place)
{
    bool ok = false;
    const qint64 value = place.toLongLong(&ok);
    return ok ? value : 999;
}

} // namespace

bool ResultsBrowserRow::browseOrder(const ResultsBrowserRow& a, const ResultsBrowserRow& b)
{
    if (a.num != b.num)
        return a.num < b.num;
    // Swims can share a number but differ in event text, and comparing the text first keeps each
    // event together. This is text order: "#12 100 Free" comes before "#12 50 Free".
    if (a.event == b.event)
        return placeNumber(a.place) < placeNumber(b.place);
    return a.event < b.event;
}

ResultsBrowserRow resultsBrowserRow(const SwimResult& r, const DatabaseIndex& index, bool comma)
{
    ResultsBrowserRow row;
    row.id = r.id;
    row.num = r.eventNumber;
    row.event = QLatin1Char('#') + QString::number(r.eventNumber) + QLatin1Char(' ')
        + EventKey{r.stroke, r.distance, r.isRelay}.shortName();
    if (r.isRelay)
        row.name = index.teamCode(r.teamID) + QStringLiteral(" '") + r.relayLetter + QLatin1Char('\'');
    else
        row.name = index.athleteName(r.athleteID);
    // The swim's own team wins; the athlete's team is only the fallback. With neither, the cell
    // stays empty.
    if (r.teamID) {
        row.team = index.teamCode(r.teamID);
    } else if (const Athlete* athlete = index.athlete(r.athleteID)) {
        row.team = index.teamCode(athlete->teamID);
    }
    row.round = rawValue(r.round);
    // The order of the cases matters: diving shows its points whatever the status, and a status
    // other than ok hides the time. "NT" is left for an ok swim whose time is zero or less.
    if (r.stroke == Stroke::diving) {
        row.time = fixedNumberText(r.divePointsTotal, 2) + QStringLiteral(" pts");
    } else if (r.status != ResultStatus::ok) {
        row.time = resultStatusCode(r.status);
    } else if (r.time > 0) {
        QString text = formatSwimTime(r.time, false);
        // Done before the course letter is added, so only the time itself is rewritten: "1:05.43"
        // becomes "1:05,43" and then "1:05,43L".
        if (comma)
            text.replace(QLatin1Char('.'), QLatin1Char(','));
        row.time = text + rawValue(r.course);
    } else {
        row.time = QStringLiteral("NT");
    }
    if (r.place >= 1)
        row.place = QString::number(r.place);
    if (r.points > 0)
        row.points = generalNumberText(r.points, 6);
    // Only the heat decides whether the cell is filled, so heat 2 with lane 0 gives "2/0".
    if (r.heat >= 1)
        row.hl = QString::number(r.heat) + QLatin1Char('/') + QString::number(r.lane);
    if (r.isExhibition)
        row.flags += QLatin1Char('X');
    if (r.legType == LegType::leadOff)
        row.flags += QLatin1Char('L');
    else if (r.legType == LegType::nonLeadOff)
        row.flags += QLatin1Char('N');
    return row;
}

const std::vector<ResultsBrowserColumn>& resultsBrowserColumns()
{
    // Built once on the first call, so the returned reference stays valid while the program runs.
    // A column inserted here shifts the indexes that resultsBrowserCell() switches on.
    static const std::vector<ResultsBrowserColumn> columns{
        {QStringLiteral("Event"), QStringLiteral("event"), 70, 150},
        {QStringLiteral("Athlete / Relay"), QStringLiteral("name"), 120, 220},
        {QStringLiteral("Team"), QStringLiteral("team"), 32, 56},
        {QStringLiteral("Rd"), QStringLiteral("round"), 22, 30},
        {QStringLiteral("Time"), QStringLiteral("time"), 52, 100},
        {QStringLiteral("Pl"), QStringLiteral("place"), 22, 34},
        {QStringLiteral("Pts"), QStringLiteral("points"), 26, 44},
        {QStringLiteral("H/L"), QStringLiteral("hl"), 30, 50},
        // The flags column has no title; its item in the header's menu needs one.
        {QString(), QStringLiteral("flags"), 20, 36, QStringLiteral("Flags")},
    };
    return columns;
}

QString resultsBrowserCell(const ResultsBrowserRow& row, int column)
{
    switch (column) {
    case 0: return row.event;
    case 1: return row.name;
    case 2: return row.team;
    case 3: return row.round;
    case 4: return row.time;
    case 5: return row.place;
    case 6: return row.points;
    case 7: return row.hl;
    case 8: return row.flags;
    default: return {};
    }
}

ResultsBrowserModel::ResultsBrowserModel(StoreFace& store, const QUuid& meetID)
    : m_store(store), m_meetID(meetID), m_comma(usesDecimalComma)
{
}

void ResultsBrowserModel::setMeetID(const QUuid& meetID)
{
    if (meetID == m_meetID)
        return;
    m_meetID = meetID;
    m_search.clear();
    m_selection.clear();
}

std::vector<ResultsBrowserRow> ResultsBrowserModel::rows() const
{
    const QString needle = m_search.toLower();
    const DatabaseIndex& index = m_store.index();
    // Asked once per listing, so all its times use the same decimal sign.
    const bool comma = m_comma();
    std::vector<ResultsBrowserRow> rows;
    const auto swims = index.resultsByMeet.constFind(m_meetID);
    if (swims == index.resultsByMeet.cend())
        return rows;
    rows.reserve(size_t(swims->size()));
    for (const SwimResult& swim : *swims) {
        ResultsBrowserRow row = resultsBrowserRow(swim, index, comma);
        // The team column is not searched, but a relay's name holds its team code: "abc" finds
        // "ABC 'A'".
        if (!needle.isEmpty() && !row.name.toLower().contains(needle) && !row.event.toLower().contains(needle))
            continue;
        rows.push_back(std::move(row));
    }
    // Stable, so swims tied on number, event and place stay in the index's order and do not swap
    // between refreshes.
    std::stable_sort(rows.begin(), rows.end(), ResultsBrowserRow::browseOrder);
    return rows;
}

QString ResultsBrowserModel::countText(qsizetype rows)
{
    // The count is passed in, so the browser can use the rows already in its table instead of
    // building them again.
    return QString::number(rows) + localized(QStringLiteral(" swims"));
}

QString ResultsBrowserModel::selectedText() const
{
    if (m_selection.isEmpty())
        return {};
    return QString::number(m_selection.size()) + localized(QStringLiteral(" selected"));
}

} // namespace qvl
