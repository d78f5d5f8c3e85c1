/*
 * Writes a program read from a file into the team database, either as a new meet or merged into a
 * stored one. `apply` picks the path; on the merge path the sessions go in first, then the events,
 * then the optional removals, and last the sorting and the age bands. `preview` and the merge both
 * find matches through `candidates`, so the counts shown beforehand rest on the same rule as the
 * import itself. An `Outcome` gathers the counts on either path, and `summaryText` turns it into
 * one line for the user.
 */
#include "io/import/meet_events_import.h"

#include "analysis/meet_setup_edits.h"
#include "io/import_adoption.h"
#include "model/age_group_system.h"
#include "model/pluralized_count.h"

#include <QSet>

#include <algorithm>

namespace qvl {

namespace {

// The meet's course-mode code from a file's text: one of the twelve codes
// as it stands (upper-cased), else the letter of the course the text names.
QString courseModeCode(const QString& text)
{
    const QString upper = text.toUpper();
    if (MeetCourseMode::allCodes().contains(upper))
        return upper;
    switch (courseFromCode(upper)) {
    case Course::scy:
        return QStringLiteral("Y");
    case Course::scm:
        return QStringLiteral("S");
    case Course::lcm:
        return QStringLiteral("L");
    }
    // Reached only if `courseFromCode` gives a value outside the three cases; the meet then still
    // gets a valid course letter.
    return QStringLiteral("Y");
}

// Only a club's entries list gives open events that stand for every age
// group of their number; no such list is read into a program yet, so every
// file event is matched with its ages.
constexpr bool kIgnoringAges = false;

// Builds the whole meet locally and appends it to the database as the last step. No matching takes
// place, so an event the file lists twice becomes two events.
MeetEventsImport::Outcome applyAsNewMeet(const MeetEventsFile& file, TeamDatabase& db)
{
    const Preferences& prefs = db.preferences;
    Meet meet;
    meet.name = file.name.isEmpty() ? QStringLiteral("Imported Meet") : file.name;
    meet.startDate = file.startDate.value_or(QDateTime::currentDateTime());
    // Falls back to the start date already settled above: a file with only a start date gives a
    // one-day meet, and one with no dates gives a meet that starts and ends at the moment of
    // import.
    meet.endDate = file.endDate.value_or(meet.startDate);
    meet.ageUpDate = file.ageUpDate;
    meet.courseMode = MeetCourseMode{courseModeCode(file.courseMode)};
    meet.location = file.location;
    meet.city = file.city.isEmpty() ? prefs.defaultCity : file.city;
    // A meet held abroad (a German DSV or LENEX program says where) keeps
    // its own country, and no state of the coach's own country.
    if (!file.country.isEmpty() && file.country.compare(prefs.defaultCountry, Qt::CaseInsensitive) != 0) {
        meet.country = file.country;
        meet.state.clear();
    } else {
        // Also taken when the file names the default country in another case: with a default of
        // "USA", a file's "usa" ends up as "USA" with the default state, while "GER" keeps "GER"
        // and no state.
        meet.state = prefs.defaultState;
        meet.country = prefs.defaultCountry;
    }
    meet.lanes = prefs.defaultLanes;

    const AgeGroupSystem system = prefs.ageGroupSystem();
    MeetAgeSettings ages;
    ages.systemID = system.id;
    // A date given by the file outranks the rule of the coach's age group system.
    ages.ageUpRule = meet.ageUpDate ? AgeUpRule::specificDate : system.ageUpRule;
    ages.filterEntries = system.usesAgeGroups;
    ages.swimUpIndividual = system.swimUpIndividual;
    ages.swimUpRelays = system.swimUpRelays;
    meet.ageSettings = ages;
    // Works out a date only for rules that need one; under `meetStart` and `specificDate` the
    // field stays empty. The meet's dates and course mode feed the calculation, so they must be
    // set before this point.
    if (!meet.ageUpDate && ages.ageUpRule != AgeUpRule::meetStart && ages.ageUpRule != AgeUpRule::specificDate) {
        meet.ageUpDate = ageUpRuleAgeUpDate(ages.ageUpRule, meet.startDate, meet.endDate,
                                            courseFromCode(meet.courseMode.raw.left(1)));
    }
    if (prefs.defaultScoringFormat)
        meet.scoring = defaultMeetScoring(*prefs.defaultScoringFormat);

    // Zero means the file gave no limit, so the new meet's own starting value stays.
    if (file.maxIndividual >= 1)
        meet.eligibility.maxIndividualEntries = file.maxIndividual;
    if (file.maxRelay >= 1)
        meet.eligibility.maxRelayEntries = file.maxRelay;
    if (file.maxCombined >= 1)
        meet.eligibility.maxCombinedEntries = file.maxCombined;

    for (Session session : file.sessions) {
        session.id = QUuid::createUuid();
        meet.sessions.push_back(std::move(session));
    }
    // A new meet keeps the file's program order.
    for (MeetEvent event : file.events) {
        // The loop variable is a copy, so the file's event keeps its id and importing the same
        // file twice never makes two meets share event ids.
        event.id = QUuid::createUuid();
        // `candidates` passes over every other kind, so without this a later import of the same
        // file would not find these events and would add them again.
        event.kind = EventKind::entry;
        meet.events.push_back(std::move(event));
    }
    // The file's bands are the meet's age groups where the coach's system has none.
    followEventBands(meet, false);

    MeetEventsImport::Outcome outcome;
    // Must be read before the meet is moved into the database below.
    outcome.meetID = meet.id;
    outcome.meetCreated = true;
    outcome.added = qint64(file.events.size());
    outcome.sessionsAdded = qint64(file.sessions.size());
    db.meets.append(std::move(meet));
    return outcome;
}

// Matches sessions by number alone. Sessions the file does not list stay in the meet, even when
// missing events are to be removed.
void mergeSessions(const MeetEventsFile& file, bool updateMatched, Meet& meet, MeetEventsImport::Outcome& outcome)
{
    for (const Session& fileSession : file.sessions) {
        // Searches the list as it grows, so a second file session with the same number finds the
        // one just added instead of adding another.
        auto found = std::find_if(meet.sessions.begin(), meet.sessions.end(),
                                  [&](const Session& s) { return s.number == fileSession.number; });
        if (found == meet.sessions.end()) {
            Session added = fileSession;
            added.id = QUuid::createUuid();
            meet.sessions.push_back(std::move(added));
            outcome.sessionsAdded += 1;
            continue;
        }
        if (!updateMatched)
            continue;
        // Date and day change together, so a file session without a date cannot leave the day of
        // one program beside the date of another.
        if (fileSession.date) {
            found->date = fileSession.date;
            found->day = fileSession.day;
        }
        if (!fileSession.startTime.isEmpty())
            found->startTime = fileSession.startTime;
        // Unlike date and start time, a name already in the meet stays even when matched items are
        // updated.
        if (found->name.isEmpty())
            found->name = fileSession.name;
    }
    sortSessionsByNumber(meet.sessions);
}

} // namespace

std::vector<size_t> MeetEventsImport::candidates(const MeetEvent& fileEvent, const std::vector<MeetEvent>& meetEvents,
                                                 bool ignoringAges)
{
    std::vector<size_t> positions;
    for (size_t i = 0; i < meetEvents.size(); ++i) {
        const MeetEvent& e = meetEvents[i];
        // Example: the meet holds event 12 of one gender for ages 11-12 at position 3 and for
        // 13-14 at position 7. A file event 12 of that gender for 13-14 gives {7}, or {3, 7} when
        // ages are ignored.
        if (e.kind != EventKind::entry || e.number != fileEvent.number || e.gender != fileEvent.gender)
            continue;
        if (!ignoringAges && (e.lowAge != fileEvent.lowAge || e.highAge != fileEvent.highAge))
            continue;
        positions.push_back(i);
        if (!ignoringAges)
            break;
    }
    return positions;
}

MeetEventsImport::PreviewCounts MeetEventsImport::preview(const MeetEventsFile& file, const Meet& meet,
                                                          const SharedList<MeetEntry>& entries)
{
    PreviewCounts counts;
    // A set of ids, so two file events that match the same meet event count once in `matched`.
    QSet<QUuid> matched;
    for (const MeetEvent& fileEvent : file.events) {
        const std::vector<size_t> found = candidates(fileEvent, meet.events, kIgnoringAges);
        if (found.empty())
            counts.newEvents += 1;
        for (size_t i : found)
            matched.insert(meet.events[i].id);
    }
    counts.matched = matched.size();
    // Holds events, not entries: three entries for one matched event raise `matchedWithEntries` by
    // one.
    QSet<QUuid> entered;
    for (const MeetEntry& entry : entries) {
        if (entry.meetID == meet.id && entry.eventID)
            entered.insert(*entry.eventID);
    }
    for (const QUuid& id : matched) {
        if (entered.contains(id))
            counts.matchedWithEntries += 1;
    }
    // The same test `apply` uses to pick what it removes, so this is the number of events that
    // would go with `removeMissing`.
    counts.missing = std::count_if(meet.events.cbegin(), meet.events.cend(), [&](const MeetEvent& e) {
        return e.kind == EventKind::entry && !matched.contains(e.id);
    });
    return counts;
}

MeetEventsImport::Outcome MeetEventsImport::apply(const MeetEventsFile& file, const Destination& destination,
                                                  bool updateMatched, bool removeMissing, TeamDatabase& db)
{
    // Neither `updateMatched` nor `removeMissing` has an effect on a new meet.
    if (destination.isNewMeet())
        return applyAsNewMeet(file, db);

    Outcome outcome;
    const QUuid meetID = *destination.existingMeetID;
    const auto where = std::find_if(db.meets.cbegin(), db.meets.cend(), [&](const Meet& m) { return m.id == meetID; });
    if (where == db.meets.cend())
        return outcome;
    // Changes go straight into the stored meet through this reference, so `db.meets` must not gain
    // or lose meets while it is in use.
    Meet& meet = db.meets[where - db.meets.cbegin()];
    outcome.meetID = meetID;

    // Gaps are filled from the file; what the meet has is never overwritten.
    if (meet.location.isEmpty())
        meet.location = file.location;
    if (meet.city.isEmpty())
        meet.city = file.city;
    if (!meet.ageUpDate && file.ageUpDate)
        meet.ageUpDate = file.ageUpDate;
    // Zero in the meet means no limit is set: a file limit of 4 fills a 0 but leaves a 3 alone.
    if (file.maxIndividual >= 1 && meet.eligibility.maxIndividualEntries == 0)
        meet.eligibility.maxIndividualEntries = file.maxIndividual;
    if (file.maxRelay >= 1 && meet.eligibility.maxRelayEntries == 0)
        meet.eligibility.maxRelayEntries = file.maxRelay;
    if (file.maxCombined >= 1 && meet.eligibility.maxCombinedEntries == 0)
        meet.eligibility.maxCombinedEntries = file.maxCombined;

    mergeSessions(file, updateMatched, meet, outcome);
    // Must be read before the file's events are added; afterwards their age bands would count as
    // bands the meet already had.
    const bool heldBands = hasBandedEvents(meet);

    QSet<QUuid> matched;
    for (const MeetEvent& fileEvent : file.events) {
        // Events added for earlier file events take part, so a repeated file
        // event matches the copy made for the first.
        const std::vector<size_t> found = candidates(fileEvent, meet.events, kIgnoringAges);
        if (found.empty()) {
            MeetEvent added = fileEvent;
            added.id = QUuid::createUuid();
            added.kind = EventKind::entry;
            // Without this the removal step below would take the new event out again as missing
            // from the file.
            matched.insert(added.id);
            meet.events.push_back(std::move(added));
            outcome.added += 1;
            continue;
        }
        for (size_t i : found) {
            MeetEvent& event = meet.events[i];
            matched.insert(event.id);
            if (!updateMatched) {
                // Counted per file event: a new event listed twice gives one added and one kept.
                outcome.kept += 1;
                continue;
            }
            // Changes a copy so that an event already equal to the file counts as kept. Fields not
            // assigned here keep the meet's values; the id among them is what entries refer to.
            // Number, gender and ages need no copying, since the match required them to be equal.
            MeetEvent updated = event;
            updated.isRelay = fileEvent.isRelay;
            updated.stroke = fileEvent.stroke;
            updated.distance = fileEvent.distance;
            updated.session = fileEvent.session;
            updated.rounds = fileEvent.rounds;
            updated.numDives = fileEvent.numDives;
            updated.diveBoard = fileEvent.diveBoard;
            if (updated == event) {
                outcome.kept += 1;
            } else {
                event = std::move(updated);
                outcome.updated += 1;
            }
        }
    }

    // Ids are collected first because both the events and their entries are removed by them. A
    // file with no events would clear every entry event of the meet; `readMeetEventsFile` refuses
    // such a file.
    if (removeMissing) {
        QSet<QUuid> removed;
        for (const MeetEvent& e : meet.events) {
            if (e.kind == EventKind::entry && !matched.contains(e.id))
                removed.insert(e.id);
        }
        if (!removed.isEmpty()) {
            std::erase_if(meet.events, [&](const MeetEvent& e) { return removed.contains(e.id); });
            const qsizetype before = db.entries.size();
            // Entries without an event, and those of other meets, stay.
            db.entries.removeIf([&](const MeetEntry& entry) {
                return entry.meetID == meetID && entry.eventID && removed.contains(*entry.eventID);
            });
            outcome.entriesRemoved = before - db.entries.size();
            outcome.removed = removed.size();
        }
    }
    // Added events were put at the end, so the list needs sorting even when nothing was removed.
    sortEventsByNumber(meet.events);
    followEventBands(meet, heldBands);
    return outcome;
}

QString MeetEventsImport::summaryText(const Outcome& outcome)
{
    QStringList parts;
    if (outcome.meetCreated)
        parts.append(QStringLiteral("new meet"));
    // The added count appears even at zero, so the text is never empty; the other counts appear
    // only from one up. Two added, three updated and one entry removed read "2 events added · 3
    // updated · 1 entry removed".
    parts.append(pluralizedCount(outcome.added, QStringLiteral("event")) + QStringLiteral(" added"));
    if (outcome.updated >= 1)
        parts.append(QString::number(outcome.updated) + QStringLiteral(" updated"));
    if (outcome.kept >= 1)
        parts.append(QString::number(outcome.kept) + QStringLiteral(" already there"));
    if (outcome.removed >= 1)
        parts.append(QString::number(outcome.removed) + QStringLiteral(" removed"));
    if (outcome.entriesRemoved >= 1) {
        parts.append(QString::number(outcome.entriesRemoved)
                     + (outcome.entriesRemoved == 1 ? QStringLiteral(" entry removed") : QStringLiteral(" entries removed")));
    }
    if (outcome.sessionsAdded >= 1)
        parts.append(pluralizedCount(outcome.sessionsAdded, QStringLiteral("session")) + QStringLiteral(" added"));
    return parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace qvl
