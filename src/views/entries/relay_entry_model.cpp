/*
 * Finds, adds, builds and seeds the relays of one team in one event, and runs the tools that cover
 * a whole meet. The current meet, event and team are held as IDs and looked up at each use. The
 * tools share a pattern: do the work inside a named store edit, or ahead of it, and report only if
 * the edit was made. The grid built here carries entry IDs as rows, and RelayCardModel::apply uses
 * them to recognise its own commands.
 */
#include "views/entries/relay_entry_model.h"

#include "model/pluralized_count.h"
#include "analysis/eligibility_engine.h"
#include "analysis/relay_candidates.h"
#include "analysis/relay_entries.h"
#include "analysis/relay_lead_offs.h"
#include "analysis/relay_seed.h"
#include "analysis/relay_summary.h"
#include "model/database_index.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "views/common/view_lookups.h"
#include "views/entries/relay_card_model.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qvl {

// Keeps a reference, so the store has to outlive this model.
RelayEntryModel::RelayEntryModel(StoreFace& store) : m_store(store) {}

Meet RelayEntryModel::meet() const
{
    return lookupMeetForView(m_store, m_meetID);
}

MeetEvent RelayEntryModel::event() const
{
    return lookupMeetEventForView(m_store, m_meetID, m_eventID);
}

// Starts from the index's list for the meet and keeps the relays that match both event and team.
// The result holds copies, so changing them does not edit the store.
std::vector<MeetEntry> RelayEntryModel::relays() const
{
    std::vector<MeetEntry> shown;
    const DatabaseIndex& index = m_store.index();
    // The lookup does not insert anything, and a meet without entries gives an empty list.
    const auto entries = index.entriesByMeet.constFind(m_meetID);
    if (entries == index.entriesByMeet.cend())
        return shown;
    for (const MeetEntry& e : *entries) {
        if (e.isRelay && e.eventID == m_eventID && e.teamID == m_teamID)
            shown.push_back(e);
    }
    // Letters can repeat, as when a seventh relay becomes a second "A". The stable sort keeps such
    // relays in the order they had in the index.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const MeetEntry& a, const MeetEntry& b) { return a.relayLetter < b.relayLetter; });
    return shown;
}

// Takes the first gap and not the letter after the last: with A and C in use it gives B. Letters G
// and H do not affect the result.
QString RelayEntryModel::nextAddLetter(const std::vector<MeetEntry>& relays)
{
    QSet<QString> used;
    for (const MeetEntry& e : relays)
        used.insert(e.relayLetter);
    // Add Relay hands out A to F only, although a card can pick up to H:
    // past F it starts a second "A".
    for (const char* letter : {"A", "B", "C", "D", "E", "F"}) {
        const QString candidate = QString::fromLatin1(letter);
        if (!used.contains(candidate))
            return candidate;
    }
    return QStringLiteral("A");
}

// Returns the new entry's ID, or a null ID if the save did not go through, so a caller has to test
// it before using it as a row.
QUuid RelayEntryModel::addRelay()
{
    MeetEntry entry;
    entry.meetID = m_meetID;
    entry.eventID = m_eventID;
    entry.teamID = m_teamID;
    entry.isRelay = true;
    // Only the four legs are created, all empty. The list grows to six when setLegAthlete first
    // writes to a slot.
    entry.relayLegs = RelayLegs(size_t(kRelayLegCount));
    entry.relayLetter = nextAddLetter(relays());
    if (!edits::saveEntry(m_store, entry))
        return {};
    return entry.id;
}

// ----- texts -----

QString RelayEntryModel::eventTitle() const
{
    return event().title(m_store.db().preferences.genderDesignation, OpenDesignation::open);
}

QString RelayEntryModel::teamCode() const
{
    return m_store.index().teamCode(m_teamID);
}

QString RelayEntryModel::emptyMessage() const
{
    // The distance named is that of one leg and not of the whole event. A medley relay needs a
    // time in each leg's own stroke, hence the different ending.
    const MeetEvent ev = event();
    return QStringLiteral("Add a relay and pick the four legs, or let Find Best Relay build A/B/C lineups from best ")
           + QString::number(relayLegDistance(ev.distance)) + QStringLiteral(" times")
           + (ev.stroke == Stroke::im ? QStringLiteral(" per stroke.") : QStringLiteral("."));
}

// ----- keyboard grid -----

FlowGrid RelayEntryModel::grid(const std::vector<MeetEntry>& relays)
{
    // Each relay gets the same six choice cells, columns 5 to 10. The exhibition, seed, heat and
    // lane columns are not among them.
    std::vector<FlowCell> cells;
    for (qint64 column = RelayCardColumn::firstLeg; column <= RelayCardColumn::lastAlternate; ++column)
        cells.push_back({column, FlowCellKind::choice});
    FlowGrid grid;
    for (const MeetEntry& e : relays)
        grid.rows.push_back({e.id, cells});
    return grid;
}

// ----- tools -----

bool RelayEntryModel::findBestRelay()
{
    // The lineups are worked out completely before the edit begins, from the event's swimmers and
    // their leg times. Whether flying-start splits count follows the pane's switch here, while the
    // cards' own candidates always include them.
    const Meet m = meet();
    const MeetEvent ev = event();
    const TeamDatabase& db = m_store.db();
    const QList<Athlete> athletes = relayEventSwimmers(ev, m, m_teamID, db);
    const QList<RelayCandidate> candidates =
        relayCandidates(ev, athletes, m, db, m_store.index(), m_useNonLeadOff);
    const std::vector<RelayLineup> lineups =
        buildRelayLineups(candidates, 3, ev, db.preferences.bestRelayOrder, ev.gender == Gender::mixed);
    // Checked ahead of the edit, so a search without a result shows the message and leaves the
    // database as it was.
    if (lineups.empty()) {
        m_store.showError(QStringLiteral("Not enough times"),
                          QStringLiteral("Couldn't find four athletes with usable leg times. Enter leg-distance "
                                         "times or turn on relay splits."));
        return false;
    }
    const QUuid meetID = m_meetID, eventID = m_eventID, teamID = m_teamID;
    return m_store.mutate(QStringLiteral("Find Best Relay"), [&](TeamDatabase& edited) {
        writeRelayLineups(lineups, meetID, eventID, teamID, edited);
    });
}

// Returns how many relays got a seed, or 0 if the edit was not made. Relays for which no seed can
// be found keep the one they have.
qsizetype RelayEntryModel::seedRelays()
{
    const Meet m = meet();
    const MeetEvent ev = event();
    const TeamDatabase& db = m_store.db();
    const DatabaseIndex& index = m_store.index();
    // Worked out on the database as it stands, then written in one edit.
    QHash<QUuid, double> seeds;
    // Goes through the entries of the whole database, so meet, event, relay flag and team all have
    // to be tested here.
    for (const MeetEntry& e : db.entries) {
        if (e.meetID != m_meetID || e.eventID != m_eventID || !e.isRelay || e.teamID != m_teamID)
            continue;
        // The relay's own seed is what is being replaced, so it is no source.
        MeetEntry withoutSeed = e;
        withoutSeed.customTime.reset();
        withoutSeed.customCourse.reset();
        const auto seed = relayEntrySeed(withoutSeed, ev, m, db, index);
        // A seed of zero is treated like none. Only relays in this map are changed below, so
        // leaving one out is what protects its old time.
        if (seed && seed->time > 0)
            seeds.insert(e.id, roundedToHundredths(seed->time));
    }
    const bool made = m_store.mutate(QStringLiteral("Seed Relays"), [&seeds](TeamDatabase& edited) {
        edited.entries.changeWhere([&seeds](const MeetEntry& e) { return seeds.contains(e.id); },
                                   [&seeds](MeetEntry& e) {
                                       e.customTime = seeds.value(e.id);
                                       // The course belonged to the time that has just been
                                       // replaced, so it is removed together with it.
                                       e.customCourse.reset();
                                   });
    });
    if (!made)
        return 0;
    m_store.postMessage(QStringLiteral("Relays seeded"),
                        pluralizedCount(seeds.size(), QStringLiteral("relay seed time")) + QStringLiteral(" set"));
    return seeds.size();
}

// Works on all events of the meet for the team, not just the event on show. The flag for empty
// events is passed on to the builder, as is the meet's limit on relay entries.
void RelayEntryModel::buildRelays(bool emptyOnly)
{
    const qint64 limit = meet().eligibility.maxRelayEntries;
    const QUuid meetID = m_meetID, teamID = m_teamID;
    const bool useNonLeadOff = m_useNonLeadOff;
    // Filled in from inside the edit and read only after the edit is known to have been made, so
    // the message reports what was built.
    RelayBuildCounts counts;
    const bool made = m_store.mutate(QStringLiteral("Build Relays"), [&](TeamDatabase& edited) {
        counts = buildRelaysForAllEvents(meetID, teamID, 2, useNonLeadOff, limit, emptyOnly, edited);
    });
    if (!made)
        return;
    m_store.postMessage(QStringLiteral("Relays built"),
                        pluralizedCount(counts.lineups, QStringLiteral("relay")) + QStringLiteral(" across ")
                            + pluralizedCount(counts.events, QStringLiteral("event")));
}

// Covers the whole meet, since neither the event nor the team is passed on. If the edit is made
// but adds nothing, the user is still told so.
void RelayEntryModel::captureLeadOffs()
{
    const QUuid meetID = m_meetID;
    qsizetype added = 0;
    if (!m_store.mutate(QStringLiteral("Capture Lead-Offs"),
                        [&](TeamDatabase& edited) { added = captureLeadOffSplits(meetID, edited); }))
        return;
    m_store.postMessage(QStringLiteral("Lead-off splits"),
                        added == 0 ? QStringLiteral("No new lead-off splits found")
                                   : pluralizedCount(added, QStringLiteral("lead-off time")) + QStringLiteral(" added to best times"));
}

QString RelayEntryModel::summaryText() const
{
    return relaySummaryText(m_meetID, m_teamID, m_store.db(), m_store.index());
}

// Only posts the message. The text comes from summaryText, and putting it on the clipboard is left
// to the caller.
void RelayEntryModel::reportSummaryCopied()
{
    m_store.postMessage(QStringLiteral("Relay summary copied"), QStringLiteral("Paste it into an email or message"));
}

} // namespace qvl
