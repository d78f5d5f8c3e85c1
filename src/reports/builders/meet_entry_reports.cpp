// The reports around a meet's entries: the event program, eligibility, the
// entries by event and by athlete, the entries grid, fees, entries across
// meets and who is entered.
//
// A relay-only marker (an athlete put on the meet for relays, with no event
// of their own) is no entry into an event: the counts of entries leave it
// out, while the athlete it names is still entered and still pays the
// athlete surcharge.

#include "reports/builders/meet_entry_reports.h"

#include "analysis/eligibility_engine.h"
#include "analysis/entry_time.h"
#include "analysis/relay_seed.h"
#include "model/age_group_system.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "reports/builders/entry_report_rows.h"
#include "reports/builders/entry_report_texts.h"
#include "reports/builders/meet_entry_report_helpers.h"
#include "reports/catalog/report_catalog.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qvl {

namespace meet_entry_reports {
using meet_entry_report_helpers::align;
using meet_entry_report_helpers::kDot;
using meet_entry_report_helpers::texts;
namespace {

// Takes a plain date, so a caller holding an optional one tests it first and prints an empty cell,
// or falls back to another date as the age-up date does.
QString slashDate(const QDateTime& date)
{
    return sharedSlashDateFormatter().string(date);
}

// The first position (from 1) of the athlete among the relay's legs; 0 when
// not there.
qsizetype legPosition(const RelayLegs& legs, const QUuid& athleteID)
{
    // An unfilled leg holds no value and compares unequal to any id, yet it still takes up a
    // position: with the legs A, none, B the answer for B is 3. A swimmer on two legs gets the
    // earlier one.
    for (size_t i = 0; i < legs.size(); ++i)
        if (legs[i] == athleteID)
            return qsizetype(i) + 1;
    // Positions start at 1, so 0 is free to mean absence and callers can use the result directly
    // as a condition.
    return 0;
}

// Gives one yes per entry, even when the athlete is both its athleteID and on several of its legs,
// so a caller that counts matches counts entries and not legs.
bool namesAthlete(const MeetEntry& entry, const QUuid& athleteID)
{
    return entry.athleteID == athleteID || legPosition(entry.relayLegs, athleteID) > 0;
}

// The athletes the index knows among `ids` (in first-seen order), by
// lower-cased last name, "|" and first name.
QList<Athlete> knownAthletesByName(const ReportContext& context, const QList<QUuid>& ids)
{
    // Athletes are copied into this list, so the sort below reorders the copies. An id that the
    // index can't resolve is dropped silently, and the result can be shorter than ids.
    QList<Athlete> athletes;
    for (const QUuid& id : ids)
        if (const Athlete* athlete = context.athlete(id))
            athletes.append(*athlete);
    sortAthletesByLastFirst(athletes);
    return athletes;
}

// Collects ids without duplicates. The list keeps the order in which they were first met and the
// set answers whether an id is already there. Both grow together in add, so appending to ids
// directly would let a later add repeat that id.
class IdList {
public:
    void add(const std::optional<QUuid>& id)
    {
        // An empty optional is ignored, so entries without an athlete and unfilled relay legs can
        // be passed in unchecked. Adding A, none, B, A leaves A, B.
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            ids.append(*id);
        }
    }
    QList<QUuid> ids;

private:
    QSet<QUuid> seen;
};

QString cutText(double seconds)
{
    return displaySwimTime(seconds, true);
}

} // namespace
} // namespace meet_entry_reports

// ---------------------------------------------------------------------------
// Meet events

HTMLReport meetEventsReport(const ReportContext& context)
{
    // startMeetReport sets this pointer through its last argument. If it is still null afterwards,
    // the report that came back is returned as it stands, and nothing past that check may run
    // without a meet. The other single-meet reports below start the same way.
    const Meet* meet = nullptr;
    HTMLReport report = startMeetReport(context, QStringLiteral("Meet Events"), QStringLiteral("Meet Events"), meet);
    if (!meet)
        return report;
    report.subtitle = dateRangeText(meet->startDate, meet->endDate) + meet_entry_reports::kDot +
                      courseOptionLabel(meet->courseMode.raw) + meet_entry_reports::kDot + meet->location;
    const Preferences& prefs = context.db.preferences;
    // Entry events come first and result events second, each kind under its own heading and in its
    // own table. A kind without events adds neither.
    for (const EventKind kind : {EventKind::entry, EventKind::result}) {
        // Holds copies of the events, so sorting by number leaves the meet's own order alone.
        std::vector<MeetEvent> events;
        for (const MeetEvent& event : meet->events)
            if (event.kind == kind)
                events.push_back(event);
        if (events.empty())
            continue;
        sortEventsByNumber(events);
        report.addHeading2(kind == EventKind::entry ? QStringLiteral("Entry Events") : QStringLiteral("Result Events"));
        std::vector<std::vector<ReportCell>> rows;
        for (const MeetEvent& e : events) {
            const QualifyingTimes& q = e.qualifying;
            // The twelve cells must keep the order of the twelve headers and alignments below.
            // Number and letter share one cell, so event 12 with letter A reads 12A. A session
            // below 1 and a fee of zero or less become blank cells instead of a misleading number.
            rows.push_back({QString::number(e.number) + e.letter,
                            e.title(prefs.genderDesignation, prefs.openDesignation), ageRangeLabel(e.lowAge, e.highAge),
                            e.session >= 1 ? QString::number(e.session) : QString(), e.division,
                            e.fee > 0 ? fixedNumberText(e.fee, 2) : QString(), meet_entry_reports::cutText(q.fasterY),
                            meet_entry_reports::cutText(q.fasterS), meet_entry_reports::cutText(q.fasterL),
                            meet_entry_reports::cutText(q.slowerY), meet_entry_reports::cutText(q.slowerS),
                            meet_entry_reports::cutText(q.slowerL)});
        }
        report.addTable(meet_entry_reports::texts({"#", "Event", "Age", "Sess", "Div", "Fee", "Faster Y", "Faster S",
                                                   "Faster L", "Slower Y", "Slower S", "Slower L"}),
                        std::move(rows),
                        meet_entry_reports::align({"r", "l", "l", "c", "l", "r", "r", "r", "r", "r", "r", "r"}),
                        QStringLiteral("compact"));
    }
    // Sessions are listed in the order the meet stores them, without sorting. A session with no
    // date gets an empty cell, so the later columns stay in place.
    if (!meet->sessions.empty()) {
        report.addHeading2(QStringLiteral("Sessions"));
        std::vector<std::vector<ReportCell>> rows;
        for (const Session& s : meet->sessions)
            rows.push_back({QString::number(s.number), s.name, QString::number(s.day),
                            s.date ? meet_entry_reports::slashDate(*s.date) : QString(), s.warmupTime, s.startTime,
                            QString::number(s.maxIndividual), QString::number(s.maxRelay),
                            QString::number(s.maxCombined)});
        report.addTable(meet_entry_reports::texts(
                            {"#", "Name", "Day", "Date", "Warm-up", "Start", "Max Ind", "Max Rel", "Max Comb"}),
                        std::move(rows), {}, QStringLiteral("compact"));
    }
    return report;
}

// ---------------------------------------------------------------------------
// Meet eligibility

HTMLReport eligibilityReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Meet Eligibility"), QStringLiteral("Meet Eligibility"), meet);
    if (!meet)
        return report;
    // A meet without its own age-up date shows its start date here.
    report.subtitle = dateRangeText(meet->startDate, meet->endDate) + QStringLiteral(" \u00B7 age-up ") +
                      meet_entry_reports::slashDate(meet->ageUpDate.value_or(meet->startDate)) +
                      meet_entry_reports::kDot + context.filterDescription();
    const bool onlyFaster = context.db.preferences.showOnlyFasterThan;
    for (const MeetEvent& event : meet->entryEvents()) {
        const QList<Athlete> athletes =
            EligibilityEngine::eligibleAthletes(event, *meet, context.teamID, context.db, false, false, {});
        // This check comes before the heading is added, so an event with no eligible athletes
        // leaves no bare heading in the report.
        if (athletes.isEmpty())
            continue;
        const QualifyingTimes& q = event.qualifying;
        // Decides three things for this event: whether the heading names the cuts, whether slower
        // swimmers may be dropped, and, through the absence of cuts, that the preference has no
        // effect.
        const bool hasCut = hasQualifyingTimes(q);
        QString heading = reportEventLabel(event, context.db);
        if (hasCut)
            heading += QStringLiteral("  \u2014 cuts Y ") + meet_entry_reports::cutText(q.fasterY) +
                       QStringLiteral(" S ") + meet_entry_reports::cutText(q.fasterS) + QStringLiteral(" L ") +
                       meet_entry_reports::cutText(q.fasterL);
        report.addHeading3(heading);
        std::vector<std::vector<ReportCell>> rows;
        for (const Athlete& athlete : athletes) {
            const QString name = athlete.displayName(context.db.preferences.nameCase);
            const QString age = knownAgeText(context.age(athlete));
            // Relay events list names and ages, with no individual time looked up. The two blank
            // cells keep the row at the table's four columns, and the continue skips the cut test,
            // so the preference for faster swimmers removes nobody from a relay event.
            if (event.isRelay) {
                rows.push_back({name, age, QString(), QString()});
                continue;
            }
            // A null entry is passed because the athlete is merely eligible here. The entry
            // reports further down pass the real entry in this place.
            const EntryTime e = entryTime(athlete, event, *meet, nullptr, context.db, context.index);
            // All three conditions must hold to drop a swimmer. In an event without cuts everybody
            // is listed whatever the preference says, and with the preference off a swimmer below
            // the cut is kept and marked in the last cell.
            if (hasCut && onlyFaster && !e.meetsCut)
                continue;
            rows.push_back({name, age, entryTimeSeedText(e),
                            e.meetsCut ? ReportCell() : ReportCell::html(QStringLiteral("<span class=\"warn\">below cut</span>"))});
        }
        // The last column has a blank header in the first list, and the second list names that
        // same column Status. Both lists must keep the same length and order when a column is
        // added or moved.
        report.addTable(meet_entry_reports::texts({"Athlete", "Age", "Best time", ""}), std::move(rows),
                        meet_entry_reports::align({"l", "r", "r", "l"}), QStringLiteral("compact"), std::nullopt,
                        meet_entry_reports::texts({"Athlete", "Age", "Best time", "Status"}));
    }
    return report;
}

// ---------------------------------------------------------------------------
// Meet entries by event

namespace meet_entry_reports {
namespace {

// Pairs a finished row with the number it sorts by. The formatted time would not do as a sort key:
// as text 1:02.10 comes before 59.80, while the numbers 62.10 and 59.80 sort correctly.
struct RankedEntryRow {
    double key = 0;
    std::vector<ReportCell> cells;
};

// The marks of entries whose swimmers are outside their event's age band,
// by entry: "Outside 9-10" (a relay names its swimmers).
using AgeMarks = QHash<QUuid, QStringList>;

// Puts the age marks after the flags, separated by a space: flags X with the mark Outside 9-10
// give X Outside 9-10. Without marks the flags come back unchanged, and without flags there is no
// leading space.
QString withAgeMark(QString flags, const AgeMarks& marks, const QUuid& entryID)
{
    const auto found = marks.constFind(entryID);
    if (found == marks.cend())
        return flags;
    return flags.isEmpty() ? found->join(QLatin1Char(' ')) : flags + QLatin1Char(' ') + found->join(QLatin1Char(' '));
}

// Works in three steps: build the rows with a sort key, sort them, then number them.
// individualRows is the caller's running total over all events and is added to, never reset. An
// entry whose athlete the index doesn't know is neither listed nor counted.
void addEntriesEventIndividualTable(HTMLReport& report, const ReportContext& context,
                                    const std::vector<const MeetEntry*>& entries, const MeetEvent& event,
                                    const Meet& meet, const AgeMarks& ageMarks, qint64& individualRows)
{
    std::vector<RankedEntryRow> rows;
    for (const MeetEntry* listed : entries) {
        const MeetEntry& entry = *listed;
        const Athlete* athlete = context.athlete(entry.athleteID);
        if (!athlete)
            continue;
        const EntryTime e = entryTime(*athlete, event, meet, &entry, context.db, context.index);
        const Team* team = context.index.team(entryTeamID(context, entry));
        // A missing time arrives as zero or less and would sort first as the fastest, so it is
        // given 99999, which puts it behind real times. The first cell stays blank because the
        // rank isn't known until after the sort.
        rows.push_back({e.time > 0 ? e.time : 99999,
                        {QString(), athlete->displayName(context.db.preferences.nameCase), knownAgeText(context.age(*athlete)),
                         team ? team->code : QString(), athlete->birthDate ? slashDate(*athlete->birthDate) : QString(),
                         athlete->registrationID, entryTimeSeedText(e), e.proof, heatLaneText(entry),
                         withAgeMark(entryFlagsText(entry), ageMarks, entry.id)}});
        ++individualRows;
    }
    // The stable sort keeps swimmers with equal times, and those with no time at all, in the order
    // their entries came in.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RankedEntryRow& a, const RankedEntryRow& b) { return a.key < b.key; });
    std::vector<std::vector<ReportCell>> cells;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Numbering has to follow the sort. Seeds of 31.50, none and 29.80 get the keys 31.50,
        // 99999 and 29.80, so 29.80 becomes 1, 31.50 becomes 2 and the swimmer without a time 3.
        // Equal times still get different numbers.
        rows[i].cells[0] = ReportCell(QString::number(i + 1));
        // Moving the cells leaves the ranked row empty, so rows must not be read for its contents
        // after this loop.
        cells.push_back(std::move(rows[i].cells));
    }
    report.addTable(texts({"#", "Athlete", "Age", "Team", "Birth", "Reg ID", "Entry time", "Proof of time",
                           "Heat/Lane", ""}),
                    std::move(cells), align({"r", "l", "r", "l", "l", "l", "r", "l", "c", "l"}),
                    QStringLiteral("compact"), std::nullopt,
                    texts({"#", "Athlete", "Age", "Team", "Birth", "Reg ID", "Entry time", "Proof of time",
                           "Heat/Lane", "Flags"}));
}

// Takes the list of entries by value, so ordering them by relay letter doesn't disturb the
// caller's list. relayEntries is a running total over the events, like the individual counter.
void addEntriesEventRelayTable(HTMLReport& report, const ReportContext& context,
                               std::vector<const MeetEntry*> entries, const MeetEvent& event, const Meet& meet,
                               const AgeMarks& ageMarks, qint64& relayEntries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const MeetEntry* a, const MeetEntry* b) {
        return plainOrderLess(a->relayLetter, b->relayLetter);
    });
    // The whole list can be added at once because the loop below makes a row for each entry and
    // skips none.
    relayEntries += qint64(entries.size());
    std::vector<std::vector<ReportCell>> rows;
    for (const MeetEntry* listed : entries) {
        const MeetEntry& entry = *listed;
        // A custom time on the entry wins, and the fastest relay time is worked out when there is
        // none. A result of zero or less is passed to the formatter as 0.
        const double seed = entry.customTime ? *entry.customTime : fastestRelaySwimTime(context, entry, event, meet);
        rows.push_back({relayTeamLabel(context, entry), displaySwimTime(seed > 0 ? seed : 0), heatLaneText(entry),
                        context.entryRelayLegNames(entry.relayLegs, event),
                        withAgeMark(entry.isExhibition ? QStringLiteral("X") : QString(), ageMarks, entry.id)});
    }
    report.addTable(texts({"Relay", "Entry time", "Heat/Lane", "Swimmers", ""}), std::move(rows),
                    align({"l", "r", "c", "l", "c"}), QStringLiteral("compact"), std::nullopt,
                    texts({"Relay", "Entry time", "Heat/Lane", "Relay swimmers", "Flags"}));
}

} // namespace
} // namespace meet_entry_reports

HTMLReport entriesEventReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Meet Entries by Event"), QStringLiteral("Meet Entries"), meet);
    if (!meet)
        return report;
    report.subtitle = dateRangeText(meet->startDate, meet->endDate) + meet_entry_reports::kDot +
                      courseOptionLabel(meet->courseMode.raw) + meet_entry_reports::kDot + context.filterDescription();
    const SharedList<MeetEntry> entries = context.meetEntries(meet->id);
    qint64 individualRows = 0;
    qint64 relayEntries = 0;
    // Entries made outside their event's band are marked where they are
    // listed and told again above the statement the coach signs.
    std::vector<const MeetEntry*> listed;
    // This first pass over the events collects the listed entries before any table is built,
    // because the rows need their age marks at the moment they are written. The collected pointers
    // refer to the meet's entries, so that list has to stay alive and unchanged until the report
    // is done.
    for (const MeetEvent& event : meet->entryEvents()) {
        const std::vector<const MeetEntry*> ofEvent = entriesOfEvent(entries, event);
        listed.insert(listed.end(), ofEvent.begin(), ofEvent.end());
    }
    const std::vector<AgeBandMiss> misses = EligibilityEngine::ageBandMisses(*meet, listed, context.index);
    meet_entry_reports::AgeMarks ageMarks;
    for (const AgeBandMiss& miss : misses) {
        const QString band = AgeRange::forEvent(miss.event->lowAge, miss.event->highAge).label();
        // Indexing creates the entry's list on its first miss and adds to it afterwards, so a
        // relay with two swimmers outside the band carries two marks. An individual entry needs no
        // name, since its row already shows the swimmer.
        ageMarks[miss.entry->id] << (miss.entry->isRelay
                                         ? QStringLiteral("Outside ") + band + QStringLiteral(": ")
                                               + miss.athlete->displayName(context.db.preferences.nameCase)
                                         : QStringLiteral("Outside ") + band);
    }
    // The second pass writes the tables. It repeats the lookup by event, which keeps the events in
    // the same order as in the first pass.
    for (const MeetEvent& event : meet->entryEvents()) {
        const std::vector<const MeetEntry*> ofEvent = entriesOfEvent(entries, event);
        if (ofEvent.empty())
            continue;
        report.addHeading3(reportEventLabel(event, context.db));
        // The event, not the single entry, decides which table is used, so all entries of one
        // event end up in the same table and the same counter.
        if (event.isRelay)
            meet_entry_reports::addEntriesEventRelayTable(report, context, ofEvent, event, *meet, ageMarks,
                                                          relayEntries);
        else
            meet_entry_reports::addEntriesEventIndividualTable(report, context, ofEvent, event, *meet, ageMarks,
                                                               individualRows);
    }
    // The note appears only when there is something to tell. Three misses read as 3 swimmers are
    // entered outside their event's age band, followed by the three texts with semicolons between
    // them and one closing full stop.
    if (!misses.empty()) {
        QStringList lines;
        for (const AgeBandMiss& miss : misses)
            lines << EligibilityEngine::ageBandMissText(miss, context.db.preferences.genderDesignation);
        report.addNote((misses.size() == 1 ? QStringLiteral("1 swimmer is entered outside the event's age band: ")
                                           : QString::number(qint64(misses.size()))
                                                 + QStringLiteral(" swimmers are entered outside their event's age "
                                                                  "band: "))
                       + lines.join(QStringLiteral("; ")) + QLatin1Char('.'));
    }
    // The two counters are filled by the table builders, so this summary has to come after the
    // event loop. The ids go through the duplicate test: an athlete with three entries counts as
    // three rows but one athlete.
    if (context.columnOn(QStringLiteral("Summary"))) {
        meet_entry_reports::IdList athletes;
        for (const MeetEntry& entry : entries)
            athletes.add(entry.athleteID);
        report.addNote(QString::number(individualRows) + QStringLiteral(" individual entries \u00B7 ")
                       + QString::number(relayEntries) + QStringLiteral(" relays \u00B7 ")
                       + QString::number(athletes.ids.size()) + QStringLiteral(" athletes"));
    }
    const QString& statement = context.db.preferences.officialStatement;
    // Needs both the report option and a text in the preferences. With an empty statement the
    // signature line is left out too, as there would be nothing to sign.
    if (context.columnOn(QStringLiteral("Statement")) && !statement.isEmpty()) {
        report.addParagraph(statement, QString());
        report.addParagraph(QStringLiteral("Signature: ") + QString(30, QLatin1Char('_')) + QStringLiteral("   Date: ")
                                + QString(12, QLatin1Char('_')),
                            QString());
    }
    return report;
}

// ---------------------------------------------------------------------------
// Meet entries by name

HTMLReport entriesNameReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Meet Entries by Name"), QStringLiteral("Meet Entries"), meet);
    if (!meet)
        return report;
    report.subtitle =
        dateRangeText(meet->startDate, meet->endDate) + meet_entry_reports::kDot + context.filterDescription();
    const SharedList<MeetEntry> entries = context.meetEntries(meet->id);
    // Gathers athletes from their own entries and from relay legs, so a swimmer who is on the meet
    // just for a relay can still get a section.
    meet_entry_reports::IdList ids;
    for (const MeetEntry& entry : entries) {
        ids.add(entry.athleteID);
        for (const std::optional<QUuid>& leg : entry.relayLegs)
            ids.add(leg);
    }
    // When this option is off, a swimmer who has nothing but relay legs ends up without rows and
    // is dropped by the empty check further down.
    const bool relayRows = context.columnOn(QStringLiteral("Relay legs"));
    // Each relay's seed is looked up once, however many of its swimmers are
    // listed.
    QHash<QUuid, QString> relaySeeds;
    // Captures by reference and fills relaySeeds as it goes, so it must not outlive this function.
    // The key is the entry's id, since one meet can hold several relays for the same event.
    const auto relaySeedText = [&](const MeetEntry& entry, const MeetEvent& event) {
        auto found = relaySeeds.constFind(entry.id);
        if (found != relaySeeds.constEnd())
            return *found;
        const double seed = relaySeedTime(entry, event, *meet, context.db, context.index);
        // insert returns an iterator to the stored text, which is returned directly. A relay
        // without a seed is stored as an empty text, so that answer is remembered as well and not
        // worked out again for its next swimmer.
        return *relaySeeds.insert(entry.id, seed > 0 ? displaySwimTime(seed) : QString());
    };
    // The athletes' own entries and the relays each swims in, gathered once.
    QHash<QUuid, QList<qsizetype>> ownEntries;
    // Both maps hold positions in entries, not copies, so that list must not change while they are
    // in use. Filling them in one pass avoids searching all entries again for each athlete.
    QHash<QUuid, QList<qsizetype>> relayEntries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MeetEntry& entry = entries.at(i);
        if (entry.isRelay) {
            // Guards against a swimmer who is on two legs of one relay. With the legs A, B, A the
            // relay is recorded once for A, and its row then shows leg 1, the first position
            // found.
            QSet<QUuid> swimmers;
            for (const std::optional<QUuid>& leg : entry.relayLegs)
                if (leg && !swimmers.contains(*leg)) {
                    swimmers.insert(*leg);
                    relayEntries[*leg].append(i);
                }
        } else if (entry.athleteID) {
            // Reached for non-relay entries alone. A relay entry is filed under its legs even if
            // it also names an athlete of its own.
            ownEntries[*entry.athleteID].append(i);
        }
    }
    for (const Athlete& athlete : meet_entry_reports::knownAthletesByName(context, ids.ids)) {
        std::vector<std::vector<ReportCell>> rows;
        // value returns an empty list for an athlete with no own entries, so no check is needed
        // and the map gains no entry from the lookup.
        for (const qsizetype i : ownEntries.value(athlete.id)) {
            const MeetEntry& entry = entries.at(i);
            const MeetEvent* event = eventByID(*meet, entry.eventID);
            // An entry whose event id matches no event of this meet has no title or cuts to show
            // and is passed over.
            if (!event)
                continue;
            const EntryTime e = entryTime(athlete, *event, *meet, &entry, context.db, context.index);
            rows.push_back({numberedEventTitle(*event, context), entryTimeSeedText(e), e.proof,
                            heatLaneText(entry), entryFlagsText(entry)});
        }
        // Relay rows follow the athlete's own events instead of being mixed in by event number.
        if (relayRows)
            for (const qsizetype i : relayEntries.value(athlete.id)) {
                const MeetEntry& entry = entries.at(i);
                const MeetEvent* event = eventByID(*meet, entry.eventID);
                if (!event)
                    continue;
                // Relay rows share the individual table's columns: the relay letter in quotes is
                // appended to the event title, and the leg, such as relay leg 3, stands where an
                // individual row shows its proof of time.
                rows.push_back({numberedEventTitle(*event, context) + QStringLiteral(" '") +
                                    entry.relayLetter + QLatin1Char('\''),
                                relaySeedText(entry, *event),
                                QStringLiteral("relay leg ") +
                                    QString::number(meet_entry_reports::legPosition(entry.relayLegs, athlete.id)),
                                heatLaneText(entry), entry.isExhibition ? QStringLiteral("Exh") : QString()});
            }
        // The heading is added after this check, so an athlete left with no rows gets neither
        // heading nor empty table.
        if (rows.empty())
            continue;
        report.addHeading3(athlete.displayName(context.db.preferences.nameCase) + QStringLiteral("  (") + rawValue(athlete.gender)
                           + knownAgeSuffix(context.age(athlete)) + QLatin1Char(')'));
        report.addTable(meet_entry_reports::texts({"Event", "Entry time", "Proof of time", "Heat/Lane", ""}),
                        std::move(rows), meet_entry_reports::align({"l", "r", "l", "c", "l"}),
                        QStringLiteral("compact"), std::nullopt,
                        meet_entry_reports::texts({"Event", "Entry time", "Proof of time", "Heat/Lane", "Flags"}));
    }
    return report;
}

// ---------------------------------------------------------------------------
// Entries spreadsheet

HTMLReport entriesSheetReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Entries Spreadsheet"), QStringLiteral("Entries Spreadsheet"), meet);
    if (!meet)
        return report;
    report.subtitle = dateRangeText(meet->startDate, meet->endDate) + meet_entry_reports::kDot +
                      courseOptionLabel(meet->courseMode.raw);
    // The separator is added together with the filter text, so a report without filters doesn't
    // end its subtitle in a loose dot.
    if (const QString filters = context.filterDescription(); !filters.isEmpty())
        report.subtitle += meet_entry_reports::kDot + filters;
    report.landscape = true;

    const QList<MeetEntry> entries = entriesExcludingRelayOnly(context, meet->id);
    // This list fixes the column order. The cells, the column counts, the headers and the footer
    // all walk it, so it must not be changed or sorted after this point.
    std::vector<MeetEvent> events;
    for (const MeetEvent& event : meet->entryEvents())
        if (eventPassesGender(event, context))
            events.push_back(event);

    meet_entry_reports::IdList ids;
    for (const MeetEntry& entry : entries) {
        ids.add(entry.athleteID);
        // Looks at no more than the first four legs, and the minimum keeps the index inside a
        // relay that has fewer.
        for (size_t i = 0; i < std::min<size_t>(entry.relayLegs.size(), 4); ++i)
            ids.add(entry.relayLegs[i]);
    }
    QList<Athlete> athletes;
    // Filtering after the sort by name keeps the order, and the footer's number of athletes then
    // counts the rows that are shown.
    for (const Athlete& athlete : meet_entry_reports::knownAthletesByName(context, ids.ids))
        if (context.athletePassesFilters(athlete))
            athletes.append(athlete);

    // One counter per event column, sharing its index with events. It counts the athletes who have
    // something in that column, not the entries.
    std::vector<qint64> columnCounts(events.size(), 0);
    std::vector<std::vector<ReportCell>> rows;
    for (const Athlete& athlete : athletes) {
        std::vector<ReportCell> row;
        // This cell is raw markup, so the name has to be escaped by hand before it is placed
        // between the tags.
        row.push_back(ReportCell::html(QStringLiteral("<b>") + escapedHtml(athlete.displayName(context.db.preferences.nameCase))
                                       + QStringLiteral("</b> <span class=\"muted\">") + rawValue(athlete.gender)
                                       + knownAgeSuffix(context.age(athlete))
                                       + QStringLiteral("</span>")));
        for (size_t c = 0; c < events.size(); ++c) {
            const MeetEvent& event = events[c];
            if (event.isRelay) {
                // A relay cell lists each relay the athlete swims in for this event as letter and
                // leg: second leg on A and first on B reads A·2 B·1. Leg 0 means the athlete isn't
                // on that relay and fails the condition.
                QStringList legs;
                for (const MeetEntry& entry : entries)
                    if (entry.eventID == event.id && entry.isRelay)
                        if (const qsizetype at = meet_entry_reports::legPosition(entry.relayLegs, athlete.id))
                            legs << entry.relayLetter + QStringLiteral("\u00B7") + QString::number(at);
                // Raised once however many relays the cell lists, so the swimmer on both A and B
                // adds 1 to the column.
                if (!legs.isEmpty())
                    ++columnCounts[c];
                row.push_back(legs.join(QLatin1Char(' ')));
                continue;
            }
            const MeetEntry* own = nullptr;
            // The first matching entry fills the cell and the search stops there, so a second
            // entry by the same athlete in the same event would not show.
            for (const MeetEntry& entry : entries)
                if (entry.eventID == event.id && !entry.isRelay && entry.athleteID == athlete.id) {
                    own = &entry;
                    break;
                }
            if (!own) {
                // The blank cell keeps the following columns lined up with their headers.
                row.push_back(ReportCell());
                continue;
            }
            ++columnCounts[c];
            const EntryTime e = entryTime(athlete, event, *meet, own, context.db, context.index);
            QString core = escapedHtml(entryTimeSeedText(e));
            if (const QString marks = own->flagLetters(); !marks.isEmpty())
                core += QStringLiteral(" <span class=\"tag\">") + escapedHtml(marks) + QStringLiteral("</span>");
            // A heat below 1 counts as not assigned and adds nothing. Heat 3 and lane 4 appear as
            // 3/4 on a second line under the seed.
            if (own->heat >= 1)
                core += QStringLiteral("<br><span class=\"muted\">") + QString::number(own->heat) + QLatin1Char('/')
                    + QString::number(own->lane) + QStringLiteral("</span>");
            // Without qualifying times there is nothing to fall short of, so the warning needs
            // both the cuts and a time that misses them.
            const bool warned = hasQualifyingTimes(event.qualifying) && !e.meetsCut;
            // Both branches open a span, so the single closing tag that follows fits either way.
            row.push_back(ReportCell::html((warned ? QStringLiteral("<span class=\"warn\">")
                                                   : QStringLiteral("<span class=\"\">"))
                                           + core + QStringLiteral("</span>")));
        }
        // These counts come from the index for the whole meet and are not summed from the cells of
        // this row, so a column hidden by the gender filter doesn't lower them.
        const EligibilityEngine::EntryCounts counts =
            EligibilityEngine::entryCounts(athlete.id, meet->id, std::nullopt, context.index);
        // The status is a word, and the comparison with over is what turns the count red-flagged.
        // Any other status leaves it plain.
        const bool over =
            EligibilityEngine::entryLimitStatus(counts.individual, counts.relay, *meet, nullptr) == QLatin1String("over");
        // Individual and relay counts stay separate in one cell, so three individual events and
        // two relays read 3+2.
        row.push_back(ReportCell::html((over ? QStringLiteral("<span class=\"warn\">") : QStringLiteral("<span>"))
                                       + QString::number(counts.individual) + QLatin1Char('+')
                                       + QString::number(counts.relay) + QStringLiteral("</span>")));
        rows.push_back(std::move(row));
    }

    // Headers and alignments are built side by side, one for the athlete, one per event and one
    // for the counts. They must match the cells pushed into each row above.
    QStringList headers{QStringLiteral("Athlete")};
    QStringList aligns{QStringLiteral("l")};
    for (const MeetEvent& event : events) {
        headers << QLatin1Char('#') + QString::number(event.number) + event.letter + QLatin1Char(' ')
                + eventShortName(event.stroke, event.distance, event.isRelay) + QLatin1Char(' ') + rawValue(event.gender)
                + QLatin1Char(' ') + ageRangeLabel(event.lowAge, event.highAge);
        aligns << QStringLiteral("c");
    }
    headers << QStringLiteral("Ind+Rel");
    aligns << QStringLiteral("r");

    qint64 individualEntries = 0;
    for (const MeetEntry& entry : entries)
        if (!entry.isRelay)
            ++individualEntries;
    // The footer has the same width as the rows: the number of athletes, one count per event
    // column and a last cell for the individual entries.
    std::vector<ReportCell> footer{QString::number(athletes.size()) + QStringLiteral(" athletes")};
    for (const qint64 count : columnCounts)
        footer.push_back(QString::number(count));
    footer.push_back(QString::number(individualEntries));

    report.addTable(headers, std::move(rows), aligns, QStringLiteral("compact"), std::move(footer));
    report.addNote(QStringLiteral("* below the qualifying time \u00B7 % fudge factor used \u00B7 ' converted \u00B7 X "
                                  "exhibition \u00B7 B bonus \u00B7 A alternate \u00B7 heat/lane under the seed \u00B7 "
                                  "relay cells show letter\u00B7leg."));
    return report;
}

// ---------------------------------------------------------------------------
// Entry fees

HTMLReport feesReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report = startMeetReport(context, QStringLiteral("Entry Fees"), QStringLiteral("Entry Fees"), meet);
    if (!meet)
        return report;
    const MeetFees& fees = meet->fees;
    // The custom fee switch replaces the surcharge along with the entry fees, so both follow the
    // same setting.
    const double surcharge = fees.useCustomFees ? fees.customSurcharge : fees.athleteSurcharge;
    // Prices one entry by the first rule that fits: custom fees, then the event's own fee, then
    // the meet's standard fee. With a standard individual fee of 4, an event fee of 5 charges 5
    // and an event fee of 0 charges 4, while custom fees ignore both.
    const auto entryFee = [&](const MeetEntry& entry) {
        const MeetEvent* event = eventByID(*meet, entry.eventID);
        // Tested before the custom fees, so an entry that belongs to no event of this meet costs
        // nothing even when those are on. The 0.0 makes the lambda's return type double, which the
        // other returns have to match.
        if (!event)
            return 0.0;
        if (fees.useCustomFees)
            return entry.isRelay ? fees.customRelay : fees.customIndividual;
        if (event->fee > 0)
            return event->fee;
        return entry.isRelay ? fees.relayEvent : fees.individualEvent;
    };

    const SharedList<MeetEntry> entries = context.meetEntries(meet->id);
    // Takes the athlete of every entry without looking at its kind, so the athlete of a relay-only
    // marker gets a row and the surcharge, with zero event entries.
    meet_entry_reports::IdList ids;
    for (const MeetEntry& entry : entries)
        ids.add(entry.athleteID);
    qint64 individualTotal = 0;
    double athletesSum = 0;
    std::vector<std::vector<ReportCell>> rows;
    for (const Athlete& athlete : meet_entry_reports::knownAthletesByName(context, ids.ids)) {
        qint64 count = 0;
        double eventFees = 0;
        // Relays are left out because they are charged once each in the totals, not to the
        // athletes. Relay-only markers are left out because they are no event entry.
        for (const MeetEntry& entry : entries)
            if (entry.athleteID == athlete.id && !entry.isRelay && !entry.isRelayOnly) {
                ++count;
                eventFees += entryFee(entry);
            }
        // With a surcharge of 10 and two events at 5 the athlete owes 20. An athlete without event
        // entries still owes 10.
        const double total = surcharge + eventFees;
        individualTotal += count;
        athletesSum += total;
        rows.push_back({athlete.displayName(context.db.preferences.nameCase), QString::number(count), fixedNumberText(eventFees, 2),
                        fixedNumberText(surcharge, 2), fixedNumberText(total, 2)});
    }
    report.addTable(meet_entry_reports::texts({"Athlete", "Entries", "Event fees", "Surcharge", "Total"}),
                    std::move(rows), meet_entry_reports::align({"l", "r", "r", "r", "r"}), QStringLiteral("compact"));
    // Without the totals the report ends with the athlete table, and the relay fees and team
    // charges don't appear anywhere.
    if (!context.columnOn(QStringLiteral("Totals")))
        return report;
    qint64 relayCount = 0;
    double relayFees = 0;
    // Each relay entry is charged one fee however many swimmers it has.
    for (const MeetEntry& entry : entries)
        if (entry.isRelay) {
            ++relayCount;
            relayFees += entryFee(entry);
        }
    // Athlete surcharges are already inside athletesSum and must not be added again. Athletes
    // owing 20 and 10, a team surcharge of 25, a facility surcharge of 15 and two relays at 12
    // come to 30 + 25 + 15 + 24 = 94.
    const double due = athletesSum + fees.teamSurcharge + fees.facilitySurcharge + relayFees;
    report.addKeyValueTable({
        {QStringLiteral("Relays"),
         QString::number(relayCount) + QStringLiteral(" \u00D7 fees = ") + fixedNumberText(relayFees, 2)},
        {QStringLiteral("Team surcharge"), fixedNumberText(fees.teamSurcharge, 2)},
        {QStringLiteral("Facility surcharge"), fixedNumberText(fees.facilitySurcharge, 2)},
        {QStringLiteral("Individual entries"), QString::number(individualTotal)},
        {QStringLiteral("TOTAL DUE"), dollarText(due)},
    });
    return report;
}

// ---------------------------------------------------------------------------
// Multiple meet entries

bool multiMeetIncludes(const ReportContext& context, const Meet& meet)
{
    // The start date alone is tested, so a meet that begins before the window and runs into it is
    // left out.
    if (!inReportWindow(meet.startDate, context))
        return false;
    // A meet the index has no list for yields an empty one and is excluded just like a meet with
    // no entries, which keeps blank columns out of the table.
    return !context.index.entriesByMeet.value(meet.id).isEmpty();
}

// Builds the cells in the order name, one per meet, total, so meets must be the same list in the
// same order that the headers are made from. No value means the athlete needs no row.
std::optional<QStringList> multiMeetRow(const ReportContext& context, const Athlete& athlete,
                                        const std::vector<Meet>& meets)
{
    if (meets.empty())
        return std::nullopt;
    QStringList row{athlete.displayName(context.db.preferences.nameCase)};
    qint64 total = 0;
    for (const Meet& meet : meets) {
        qint64 count = 0;
        // An athlete's own entries and the relays they have a leg on count alike here, one per
        // entry. Relay-only markers are skipped before the athlete is compared.
        for (const MeetEntry& entry : context.index.entriesByMeet.value(meet.id))
            if (!entry.isRelayOnly && meet_entry_reports::namesAthlete(entry, athlete.id))
                ++count;
        total += count;
        // A meet without entries prints blank instead of 0. Counts of 2, 0 and 3 give the cells 2,
        // blank, 3 and the total 5.
        row << (count > 0 ? QString::number(count) : QString());
    }
    // An athlete who is in none of the listed meets is dropped here, so the table doesn't fill up
    // with empty rows.
    if (total == 0)
        return std::nullopt;
    row << QString::number(total);
    return row;
}

HTMLReport multiMeetReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Multiple Meet Entries"), true);
    std::vector<Meet> meets;
    for (const Meet& meet : context.db.meets)
        if (multiMeetIncludes(context, meet))
            meets.push_back(meet);
    // The sort has to come before the headers and the rows, as both walk this list and would
    // otherwise disagree on the columns. Meets that start at the same moment keep their stored
    // order.
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet& a, const Meet& b) { return a.startDate < b.startDate; });
    QStringList headers{QStringLiteral("Athlete")};
    QStringList aligns{QStringLiteral("l")};
    for (const Meet& meet : meets) {
        // Long meet names are cut to 15 characters to keep the columns narrow, and the start date
        // below the name helps tell apart names that share the same beginning.
        headers << leadingCharacters(meet.name, 15) + QLatin1Char('\n') + meet_entry_reports::slashDate(meet.startDate);
        aligns << QStringLiteral("r");
    }
    headers << QStringLiteral("Total");
    aligns << QStringLiteral("r");
    std::vector<std::vector<ReportCell>> rows;
    // The condition both calls multiMeetRow and tests its result, and the texts of a returned row
    // are then turned into cells one by one.
    for (const Athlete& athlete : context.athletes())
        if (const std::optional<QStringList> row = multiMeetRow(context, athlete, meets))
            rows.emplace_back(row->cbegin(), row->cend());
    report.addTable(headers, std::move(rows), aligns, QStringLiteral("compact"));
    return report;
}

// ---------------------------------------------------------------------------
// Split sheets

// ---------------------------------------------------------------------------
// Athletes entered / not entered

QString enteredAthleteLine(const Athlete& athlete, const SharedList<MeetEntry>& entries)
{
    // Counts the entries that carry the athlete's own id. A swimmer who is entered through a relay
    // leg alone is still listed, with 0 ind.
    qint64 own = 0;
    for (const MeetEntry& entry : entries)
        if (entry.athleteID == athlete.id && !entry.isRelayOnly)
            ++own;
    // The line becomes part of a larger piece of markup, so the name is escaped here, before it is
    // joined to the tags.
    return QStringLiteral("<div>") + escapedHtml(athlete.displayName()) + QStringLiteral(" <span class=\"muted\">")
        + QString::number(own) + QStringLiteral(" ind</span></div>");
}

HTMLReport notEnteredReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report = startMeetReport(context, QStringLiteral("Entered / Not Entered"),
                                        QStringLiteral("Athletes Entered / Not Entered"), meet);
    if (!meet)
        return report;
    const SharedList<MeetEntry> entries = context.meetEntries(meet->id);
    // Being entered means being named on any entry of the meet, as its athlete or on a leg, and a
    // relay-only marker is enough. The set makes several entries by one athlete count once.
    QSet<QUuid> entered;
    for (const MeetEntry& entry : entries) {
        if (entry.athleteID)
            entered.insert(*entry.athleteID);
        for (const std::optional<QUuid>& leg : entry.relayLegs)
            if (leg)
                entered.insert(*leg);
    }
    QString enteredLines;
    QString otherLines;
    qint64 enteredCount = 0;
    qint64 otherCount = 0;
    // Walks the athletes of the report, not the entries, so each of them lands in exactly one
    // column and the two counts add up to the whole list. An entered athlete outside that list
    // appears in neither.
    for (const Athlete& athlete : context.athletes()) {
        if (entered.contains(athlete.id)) {
            ++enteredCount;
            enteredLines += enteredAthleteLine(athlete, entries);
        } else {
            ++otherCount;
            otherLines += QStringLiteral("<div>") + escapedHtml(athlete.displayName(context.db.preferences.nameCase)) + QStringLiteral("</div>");
        }
    }
    // The headings carry the counts, which are known only after the loop, so they are put in front
    // of the collected lines here.
    report.addColumns({QStringLiteral("<h3>Entered (") + QString::number(enteredCount) + QStringLiteral(")</h3>")
                           + enteredLines,
                       QStringLiteral("<h3>Not entered (") + QString::number(otherCount) + QStringLiteral(")</h3>")
                           + otherLines});
    return report;
}

} // namespace qvl
