/*
 * Turns one athlete's stored swims into table rows and texts, and deletes swims on request.
 * listing() reads the store's index afresh on each call and puts the swims that pass the data
 * window through makeRow(), so no rows are kept between calls; windowDetail() and summary() then
 * word the listing they are handed. The selection and the show-all switch are plain state set from
 * outside. Setting them sends no signal, so the owner has to ask for a new listing itself.
 */
#include "views/roster/athlete_results_model.h"

#include "analysis/personal_bests.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/split_texts.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/alerts.h"
#include "ui/data_window.h"
#include "ui/data_window_store.h"
#include "ui/list_commands.h"

#include <algorithm>

namespace qvl {

namespace {

// The time counts only for an ok result: a positive one reads like "1:02.34Y", the course letter
// last, and zero or less gives "NT". Any other status hides a stored time.
QString statusText(const SwimResult& result)
{
    switch (result.status) {
    case ResultStatus::ok:
        return result.time > 0 ? displaySwimTime(result.time) + rawValue(result.course) : QStringLiteral("NT");
    case ResultStatus::dq: return QStringLiteral("DQ");
    case ResultStatus::ns: return QStringLiteral("NS");
    case ResultStatus::scratch: return QStringLiteral("SCR");
    case ResultStatus::dnf: return QStringLiteral("DNF");
    case ResultStatus::dfs: return QStringLiteral("DFS");
    }
    return QString();
}

} // namespace

AthleteResultsModel::AthleteResultsModel(StoreFace& store, DataWindowStore& dataWindow, const QUuid& athleteID)
    : m_store(store), m_dataWindow(dataWindow), m_athleteID(athleteID)
{
}

AthleteResultRow AthleteResultsModel::makeRow(const SwimResult& result, const DatabaseIndex& index)
{
    AthleteResultRow row;
    row.id = result.id;
    // Without the meet its name, date and date text keep their empty defaults, and listing() sorts
    // such a row last.
    if (const Meet* meet = index.meet(result.meetID)) {
        row.meet = meet->name;
        row.date = meet->startDate;
        row.dateText = screenDateText(meet->startDate);
    }
    row.event = eventShortName(result.stroke, result.distance, result.isRelay);
    if (result.legType == LegType::leadOff)
        row.event += QStringLiteral(" (L)");
    else if (result.legType == LegType::nonLeadOff)
        row.event += QStringLiteral(" (N)");
    row.round = rawValue(result.round);
    // A dive is judged by its points whatever became of it.
    row.time = result.stroke == Stroke::diving ? fixedNumberText(result.divePointsTotal, 2) + QStringLiteral(" pts")
                                               : statusText(result);
    if (result.place >= 1)
        row.place = QString::number(result.place);
    if (result.points > 0)
        row.points = generalNumberText(result.points);
    row.best = isAthleteBest(result, index);
    row.splits = splitsText(result.splits, result.time, ReportSplitStyle::cumulative);
    return row;
}

AthleteResultsListing AthleteResultsModel::listing() const
{
    AthleteResultsListing out;
    const DatabaseIndex& index = m_store.index();
    const std::optional<DateInterval> window = m_showAll ? std::nullopt : m_dataWindow.currentInterval();
    out.limited = window.has_value();
    const auto swims = index.resultsByAthlete.constFind(m_athleteID);
    // limited is already set here, so an athlete without swims still reads "0 swims (in window)"
    // while a window applies.
    if (swims == index.resultsByAthlete.cend())
        return out;
    // Counted before the window drops anything: with 40 swims and 12 in the window the detail
    // reads "12 of 40".
    out.allCount = swims->size();
    for (const SwimResult& result : *swims) {
        if (resultInDataWindow(result, window, index))
            out.rows.push_back(makeRow(result, index));
    }
    // Newest meet first; a swim whose meet is gone goes last.
    std::stable_sort(out.rows.begin(), out.rows.end(), [](const AthleteResultRow& a, const AthleteResultRow& b) {
        // Two undated rows compare as equal, which the sort needs for a consistent order; being
        // stable, it keeps index order for them and for swims of the same date.
        if (!a.date || !b.date)
            return a.date.has_value() && !b.date.has_value();
        return *a.date > *b.date;
    });
    return out;
}

bool AthleteResultsModel::showsWindowLine() const
{
    // Show-all plays no part here, so the line stays up after it is switched on.
    return m_dataWindow.window().kind != DataWindowKind::all;
}

QString AthleteResultsModel::windowDetail(const AthleteResultsListing& listing) const
{
    // The word stays "swims" for every count.
    if (m_showAll)
        return localized(QStringLiteral("· all ")) + QString::number(listing.allCount) + localized(QStringLiteral(" swims"));
    return QStringLiteral("· ") + QString::number(listing.rows.size()) + localized(QStringLiteral(" of "))
        + QString::number(listing.allCount) + localized(QStringLiteral(" swims"));
}

QString AthleteResultsModel::summary(const AthleteResultsListing& listing)
{
    // Only listed rows are counted, but makeRow() judges each star without the window, so a
    // narrower window can lower the count and never adds a star.
    const auto bests = std::count_if(listing.rows.begin(), listing.rows.end(),
                                     [](const AthleteResultRow& row) { return row.best; });
    QString text = QString::number(listing.rows.size()) + localized(QStringLiteral(" swims"));
    if (listing.limited)
        text += localized(QStringLiteral(" (in window)"));
    return text + QStringLiteral(" · ") + QString::number(bests) + localized(QStringLiteral(" lifetime bests"));
}

QString AthleteResultsModel::deleteButtonTitle() const
{
    if (m_selection.size() < 2)
        return localized(QStringLiteral("Delete result"));
    return localized(QStringLiteral("Delete ")) + QString::number(m_selection.size())
        + localized(QStringLiteral(" results"));
}

bool AthleteResultsModel::deleteSwims(const QSet<QUuid>& ids)
{
    // Only swims still in the database are counted, named and deleted: a
    // stale selection must not ask about swims that are already gone.
    QSet<QUuid> present;
    // The view passes the model's own selection as ids, and that set may change once the edit
    // runs. After this loop only the copy in present is used.
    for (const SwimResult& result : m_store.db().results) {
        if (ids.contains(result.id))
            present.insert(result.id);
    }
    if (present.isEmpty())
        return false;
    const auto texts = deleteConfirmationTexts(present.size(), QStringLiteral("swim"), std::nullopt, QString());
    if (!texts)
        return false;
    const bool confirmed = m_confirm ? m_confirm(texts->first, texts->second)
                                     : runConfirmAlert(texts->first, texts->second, localized(QStringLiteral("Delete")));
    if (!confirmed)
        return false;
    if (!edits::deleteResults(m_store, StoreFace::deleteActionName(QStringLiteral("Swim"), present.size()), present))
        return false;
    // Reached only after the edit went through, so a declined question or a refused edit leaves
    // the selection as it was.
    m_selection -= present;
    return true;
}

} // namespace qvl
