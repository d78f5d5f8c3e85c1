/*
 * Works out which divers the pane offers for one event, and enters or removes them, from three
 * context ids and two filters. Each call goes back to the store, so what it returns is a snapshot
 * that an edit makes stale and that has to be asked for again. `rows()` joins the team's athletes
 * with the result of `eventEntries()`; a row from it is then handed back to `setEntered`,
 * `rowDetail` or `rowSummary`. Call `setContext` before anything else, because until then the ids
 * are null.
 */
#include "views/diving/diving_entry_pane_model.h"

#include "analysis/athlete_ages.h"
#include "analysis/diving/dive_list_validator.h"
#include "analysis/eligibility_engine.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/alerts.h"
#include "views/common/view_lookups.h"

#include <QSet>

#include <algorithm>

namespace qvl {

DivingEntryPaneModel::DivingEntryPaneModel(StoreFace& store)
    : m_store(store),
      m_confirm([](const QString& message, const QString& informativeText, const QString& confirmTitle) {
          // Only the default question: `setConfirm` replaces it, for instance to answer without an
          // alert on screen.
          return runConfirmAlert(message, informativeText, confirmTitle);
      })
{
}

void DivingEntryPaneModel::setContext(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID)
{
    m_meetID = meetID;
    m_teamID = teamID;
    m_eventID = eventID;
}

Meet DivingEntryPaneModel::meet() const { return lookupMeetForView(m_store, m_meetID); }

MeetEvent DivingEntryPaneModel::event() const { return lookupMeetEventForView(m_store, m_meetID, m_eventID); }

DDColumn DivingEntryPaneModel::ddColumn() const { return ddColumnForBoard(event().diveBoard, m_store.db()); }

std::vector<MeetEntry> DivingEntryPaneModel::eventEntries() const
{
    std::vector<MeetEntry> out;
    // A meet without a key in this index has no entries, so the result is empty. Matches are
    // copied out, so callers may go on using them after an edit to the store.
    const auto& byMeet = m_store.index().entriesByMeet;
    const auto found = byMeet.constFind(m_meetID);
    if (found == byMeet.constEnd())
        return out;
    for (const MeetEntry& e : *found) {
        if (e.eventID == m_eventID && !e.isRelay)
            out.push_back(e);
    }
    return out;
}

// With no team on the entry and no athlete found, the answer is nullopt. That never equals a team
// id, so such an entry counts in the event's total but belongs to no team's list.
std::optional<QUuid> DivingEntryPaneModel::entryTeam(const MeetEntry& entry) const
{
    if (entry.teamID)
        return entry.teamID;
    if (const Athlete* a = m_store.index().athlete(entry.athleteID))
        return a->teamID;
    return std::nullopt;
}

std::vector<DivingEntryRow> DivingEntryPaneModel::rows() const
{
    const TeamDatabase& db = m_store.db();
    const DatabaseIndex& index = m_store.index();
    const Meet theMeet = meet();
    const MeetEvent theEvent = event();
    const std::vector<MeetEntry> entries = eventEntries();

    QList<Athlete> athletes =
        EligibilityEngine::eligibleAthletes(theEvent, theMeet, m_teamID, db, false, false, QSet<QUuid>());
    // Runs before the entered divers are added back below, so the switch hides only divers who are
    // not entered.
    if (m_certifiedOnly) {
        athletes.removeIf([](const Athlete& a) { return !a.isDiveCertified; });
    }
    QSet<QUuid> listed;
    for (const Athlete& a : athletes)
        listed.insert(a.id);
    // Entered divers of the team stay listed whatever the filter and their
    // eligibility say, so that an entry can always be seen and removed.
    for (const MeetEntry& e : entries) {
        // `listed` also grows inside this loop, so an athlete with two entries in the event still
        // gets one row.
        if (entryTeam(e) != std::optional<QUuid>(m_teamID) || !e.athleteID || listed.contains(*e.athleteID))
            continue;
        if (const Athlete* a = index.athlete(e.athleteID)) {
            athletes.append(*a);
            listed.insert(a->id);
        }
    }
    // The search comes last and so applies to entered divers too. The text matched is last, first
    // and preferred name in that order: "lee an" finds Lee, Ann, while "ann lee" does not unless
    // the preferred name supplies it. Blank input turns the search off.
    const QString needle = trimmedSpacesAndTabs(m_search.toLower());
    if (!needle.isEmpty()) {
        athletes.removeIf([&needle](const Athlete& a) {
            const QString hay = a.lastName + QLatin1Char(' ') + a.firstName + QLatin1Char(' ') + a.preferredName;
            return !hay.toLower().contains(needle);
        });
    }
    // Each key is computed once here and not again at every comparison. Divers with equal keys
    // keep the order they had, because the sort is stable.
    std::vector<std::pair<QList<uint>, Athlete>> keyed;
    keyed.reserve(static_cast<size_t>(athletes.size()));
    for (const Athlete& a : athletes)
        keyed.emplace_back(rosterSortKey(a), a);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        return std::lexicographical_compare(x.first.cbegin(), x.first.cend(), y.first.cbegin(), y.first.cend());
    });

    std::vector<DivingEntryRow> out;
    out.reserve(keyed.size());
    for (const auto& [key, athlete] : keyed) {
        DivingEntryRow row;
        row.id = athlete.id;
        row.athlete = athlete;
        // Takes the first match in index order, the same choice as `entryOf`, so both name the
        // same entry when an athlete has several.
        for (const MeetEntry& e : entries) {
            if (e.athleteID == athlete.id) {
                row.entry = e;
                break;
            }
        }
        out.push_back(row);
    }
    return out;
}

// Searches the filtered rows: a diver hidden by the search text gives nullopt here although
// `entryOf` may still find the entry.
std::optional<DivingEntryRow> DivingEntryPaneModel::rowFor(const QUuid& athleteID) const
{
    for (const DivingEntryRow& row : rows()) {
        if (row.id == athleteID)
            return row;
    }
    return std::nullopt;
}

std::optional<MeetEntry> DivingEntryPaneModel::entryOf(const QUuid& athleteID) const
{
    for (const MeetEntry& e : eventEntries()) {
        if (e.athleteID == athleteID)
            return e;
    }
    return std::nullopt;
}

// Trusts `row.entry` and does not look the entry up again, so pass a row fetched since the last
// edit.
bool DivingEntryPaneModel::setEntered(const DivingEntryRow& row, bool entered)
{
    if (entered) {
        if (row.entry)
            return false;
        MeetEntry entry;
        entry.meetID = m_meetID;
        entry.eventID = m_eventID;
        entry.athleteID = row.athlete.id;
        entry.teamID = row.athlete.teamID;
        entry.relayLetter = QStringLiteral("A");
        QStringList blank;
        // The blank sheet gets one empty string for each row the event's sheet has, so a new
        // entry's list already has its full length.
        const qint64 rows = diveSheetRowCount(event().numDives);
        for (qint64 i = 0; i < rows; ++i)
            blank.append(QString());
        entry.diveList = blank;
        return edits::saveEntry(m_store, entry);
    }
    if (!row.entry)
        return false;
    // The question is asked only if at least one dive is keyed; a blank sheet goes without it.
    // Declining returns before the store is touched.
    if (DiveListValidator::enteredCount(row.entry->diveList.value_or(QStringList())) > 0 &&
        !m_confirm(QStringLiteral("Remove ") + row.athlete.displayName() + QLatin1Char('?'),
                   QStringLiteral("Their dive list for this event will be deleted."), QStringLiteral("Remove")))
        return false;
    return edits::deleteEntries(m_store, {row.entry->id});
}

QString DivingEntryPaneModel::eventTitle() const
{
    const Preferences& prefs = m_store.db().preferences;
    return event().title(prefs.genderDesignation, OpenDesignation::open);
}

QString DivingEntryPaneModel::boardLine() const
{
    const qint64 numDives = event().numDives;
    // An event with no number of dives set reads as six: 0 gives "6 dives", 11 gives "11 dives".
    return QString::number(numDives < 1 ? 6 : numDives) + QStringLiteral(" dives \u00B7 ") +
           localized(ddColumnTitle(ddColumn())) + QStringLiteral(" DDs");
}

QString DivingEntryPaneModel::teamCode() const { return m_store.index().teamCode(m_teamID); }

QString DivingEntryPaneModel::rowDetail(const DivingEntryRow& row) const
{
    // An age below 1 is left out together with its separator, leaving just the team code.
    const qint64 age = ageAtMeet(row.athlete, meet());
    return m_store.index().teamCode(row.athlete.teamID)
        + (age >= 1 ? QStringLiteral(" \u00B7 age ") + QString::number(age) : QString());
}

QString DivingEntryPaneModel::rowSummary(const DivingEntryRow& row) const
{
    if (!row.entry)
        return {};
    return DiveListValidator::summary(row.entry->diveList.value_or(QStringList()), event().numDives, ddColumn(),
                                      false);
}

QString DivingEntryPaneModel::entryCountText() const
{
    const std::vector<MeetEntry> entries = eventEntries();
    const auto all = static_cast<qint64>(entries.size());
    qint64 ours = 0;
    for (const MeetEntry& e : entries) {
        if (entryTeam(e) == std::optional<QUuid>(m_teamID))
            ++ours;
    }
    QString text = QString::number(ours) + QStringLiteral(" entered");
    if (ours < all)
        text += QStringLiteral(" (") + QString::number(all) + QStringLiteral(" in all)");
    return text;
}

// Each diver is a grid row with a single toggle in column 0, keyed by the athlete's id, in the
// order of the rows given.
FlowGrid DivingEntryPaneModel::grid(const std::vector<DivingEntryRow>& rows)
{
    FlowGrid grid;
    grid.wrapsInRow = false;
    for (const DivingEntryRow& row : rows)
        grid.rows.push_back({row.id, {{0, FlowCellKind::toggle}}});
    return grid;
}

} // namespace qvl
