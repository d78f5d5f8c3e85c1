/*
 * Works out which of an athlete's individual meet entries make the qualifying cut and which need a
 * bonus slot. A cut comes from the rule's standard set or, when the rule names none, from the
 * event's own qualifying times, converted where the meet's course has no time. checkEntry sets the
 * athlete's entry time against that cut, and the status counts, the problem list and the automatic
 * marking all build on its result. Nothing is computed unless the meet has a rule that is on,
 * apart from the display name of the rule's source. Only autoMarkBonus changes the database; the
 * rest read it through the index the caller passes in.
 */
#include "analysis/bonus_entry_engine.h"

#include "analysis/entry_time.h"
#include "model/course_conversion.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "model/text_fields.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace bonus_entry_engine {
namespace {

// The order matters: where the meet's course has no cut, the other courses are tried in this
// order, so yards come before short-course metres and those before long-course metres.
constexpr Course allCourses[] = {Course::scy, Course::scm, Course::lcm};

// The place of a course in a row's faster lists, the same order as in allCourses. Reordering one
// without the other would read the times of the wrong pool.
size_t courseIndex(Course course)
{
    switch (course) {
    case Course::scy:
        return 0;
    case Course::scm:
        return 1;
    case Course::lcm:
        return 2;
    }
    // Reached only by a value outside the three courses, which then reads as yards.
    return 0;
}

// The row's faster-than time for the course and column; none outside the
// row's lists and for times that are not above 0.
std::optional<double> rowTime(const StandardRow& row, Course course, qint64 column)
{
    const size_t c = courseIndex(course);
    // A row may hold fewer course lists than there are courses, so the course is checked before
    // its list is read.
    if (column < 0 || c >= row.faster.size())
        return std::nullopt;
    const double t = row.faster[c][size_t(column)];
    // Written as a negated comparison so that NaN fails too; infinity passes that test and is
    // caught by isfinite.
    if (!(t > 0) || !std::isfinite(t))
        return std::nullopt;
    return t;
}

// A cut of another course in the meet's course, rounded to hundredths; none
// when the conversion gives nothing usable.
std::optional<double> convertedCut(double time, Course from, Course to, const MeetEvent& event, Gender gender,
                                   const Preferences& preferences)
{
    const ConvertedTime c = convertSwimTime(time, from, to, event.stroke, event.distance, false, gender, preferences);
    // An unconverted time of another course is no cut in this one.
    if (!c.converted || !(c.time > 0) || !std::isfinite(c.time))
        return std::nullopt;
    return roundedToHundredths(c.time);
}

// The event's own time for the course as stored, not checked here: callers must drop values that
// are not above 0 or not finite.
double qualifyingCut(const QualifyingTimes& q, Course course)
{
    switch (course) {
    case Course::scy:
        return q.fasterY;
    case Course::scm:
        return q.fasterS;
    case Course::lcm:
        return q.fasterL;
    }
    return 0;
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The source of a rule that names a standard set, whether or not the rule is
// on.
std::optional<BonusEntryEngine::CutSource> resolveSource(const BonusEntryRule& rule, const TeamDatabase& database)
{
    const auto parsed = BonusEntryEngine::parseCutStandardID(rule.cutStandardID);
    if (!parsed)
        return std::nullopt;
    const auto set = std::find_if(database.standards.cbegin(), database.standards.cend(),
                                  [&](const TimeStandardSet& s) { return s.id == parsed->first; });
    if (set == database.standards.cend())
        return std::nullopt;
    BonusEntryEngine::CutSource source{*set, parsed->second};
    // No column number was given, so the text after the "#" may still be a designator label. With
    // the labels B, BB and A, an ID followed by "# bb" trims to "bb" and gives column 1. A label
    // that matches nothing leaves the column empty, and then every designator column of the set is
    // considered.
    if (!source.designatorIndex) {
        const QString& text = *rule.cutStandardID;
        const qsizetype hash = text.indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            const QString label = trimmedSpacesAndTabs(text.mid(hash + 1));
            if (!label.isEmpty()) {
                const QStringList labels = set->designatorLabels();
                for (qsizetype i = 0; i < labels.size(); ++i) {
                    if (QString::compare(labels.at(i), label, Qt::CaseInsensitive) == 0) {
                        source.designatorIndex = i;
                        break;
                    }
                }
            }
        }
    }
    return source;
}

// The returned pointer points into the meet passed in, so it lasts only as long as that meet and
// its event list stay unchanged.
const MeetEvent* meetEvent(const Meet& meet, const QUuid& id)
{
    for (const MeetEvent& e : meet.events) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

// The entry's event: the index's, else the meet's own.
const MeetEvent* entryEvent(const MeetEntry& entry, const Meet& meet, const DatabaseIndex& index)
{
    if (!entry.eventID)
        return nullptr;
    const auto it = index.events.constFind(*entry.eventID);
    if (it != index.events.cend())
        return &*it;
    return meetEvent(meet, *entry.eventID);
}

// Together with the pointer overload below, this lets statusOf walk a list of entries or a list of
// pointers to entries with the same loop.
const MeetEntry& entryOf(const MeetEntry& entry)
{
    return entry;
}

// The pointer must not be null; it is followed without a check.
const MeetEntry& entryOf(const MeetEntry* entry)
{
    return *entry;
}

bool isScratched(const MeetEntry& entry)
{
    return entry.isScratched.value_or(false);
}

// Callers rely on this test before they dereference eventID, so the check for an event has to stay
// part of it.
bool isIndividualWithEvent(const MeetEntry& entry)
{
    return !entry.isRelay && !entry.isRelayOnly && entry.eventID;
}

// Guards every dereference of meet.bonusRule that follows it: a meet may carry no rule at all, or
// one that is switched off.
bool ruleIsOn(const Meet& meet)
{
    return meet.bonusRule && meet.bonusRule->isOn;
}

// The athlete's entry time in the meet's course: a time of another course is
// converted and rounded to hundredths, or kept as it is when it cannot be.
std::optional<double> entryTimeInMeetCourse(const Athlete& athlete, const MeetEvent& event, const Meet& meet,
                                            const MeetEntry& entry, const TeamDatabase& database,
                                            const DatabaseIndex& index)
{
    const EntryTime et = entryTime(athlete, event, meet, &entry, database, index);
    if (!(et.time > 0) || !std::isfinite(et.time))
        return std::nullopt;
    const Course course = meet.course();
    if (et.course == course)
        return et.time;
    const ConvertedTime c = convertSwimTime(et.time, et.course, course, event.stroke, event.distance, false,
                                            athlete.gender, database.preferences);
    if (c.converted && c.time > 0 && std::isfinite(c.time))
        return roundedToHundredths(c.time);
    return et.time;
}

// The check of one individual entry against its cut; `noCut` for relay and
// diving events and where the rule gives no cut.
struct EntryCheck {
    CutCheck check = CutCheck::noCut();
    // In the meet's course where it could be converted. Empty when the athlete has no usable time,
    // and also when the check stopped early because there is no cut.
    std::optional<double> time;
};

EntryCheck checkEntry(const MeetEntry& entry, const MeetEvent& event, const Athlete& athlete, const Meet& meet,
                      const TeamDatabase& database, const DatabaseIndex& index)
{
    EntryCheck out;
    if (event.isRelay || event.isDiving())
        return out;
    const std::optional<double> cut = BonusEntryEngine::cutTime(event, athlete, meet, database);
    if (!cut)
        return out;
    // The entry time is looked up only once a cut is known, as without one there is nothing to
    // compare it with.
    out.time = entryTimeInMeetCourse(athlete, event, meet, entry, database, index);
    out.check = CutCheck::evaluate(out.time, cut, false);
    return out;
}

// The bonus counts of one athlete's individual entries at an active rule's
// meet.
template <typename Entries>
BonusStatus statusOf(const Entries& entries, const Meet& meet, const Athlete& athlete, const TeamDatabase& database,
                     const DatabaseIndex& index)
{
    // The caller must have checked that the rule is on, because meet.bonusRule is dereferenced at
    // the end without a test.
    BonusStatus status;
    for (const auto& item : entries) {
        const MeetEntry& entry = entryOf(item);
        if (entry.isExhibition || isScratched(entry))
            continue;
        // An entry whose event is found neither in the index nor in the meet is left out of both
        // counts, even when it is marked as bonus.
        const MeetEvent* event = entryEvent(entry, meet, index);
        if (!event)
            continue;
        // A bonus entry counts as used whatever its event.
        if (entry.isBonus) {
            ++status.bonusUsed;
            continue;
        }
        // Only entries not marked as bonus get here, so an entry never counts on both sides. An
        // entry without a cut adds nothing.
        if (checkEntry(entry, *event, athlete, meet, database, index).check.kind() == CutCheck::Kind::meets)
            ++status.cutsMade;
    }
    // The allowance depends on the number of cuts made, so it can be asked only after the whole
    // list is counted. Two entries that meet their cuts, one slower entry and one bonus entry give
    // cutsMade 2 and bonusUsed 1, and the rule is asked what 2 cuts allow.
    status.bonusAllowed = meet.bonusRule->bonusAllowed(status.cutsMade);
    return status;
}

} // namespace
} // namespace bonus_entry_engine

// ----- cut sources and cut times ----------------------------------------------------------------

QString BonusEntryEngine::CutSource::label() const
{
    // The index comes from stored text and may lie outside the set's designators; the name of the
    // set then stands alone.
    if (designatorIndex && *designatorIndex >= 0 && *designatorIndex < qint64(set.designators.size()))
        return set.name + QStringLiteral(" \u2014 ") + set.designators[size_t(*designatorIndex)].code;
    return set.name;
}

std::optional<std::pair<QUuid, std::optional<qint64>>>
BonusEntryEngine::parseCutStandardID(const std::optional<QString>& text)
{
    if (!bonus_entry_engine::hasText(text))
        return std::nullopt;
    // At most two fields split at "#", empty fields left out: leading "#"s
    // are skipped, so "#2" is the one field "2"; what follows the first "#"
    // after the ID is the second field, whole.
    QStringView rest(*text);
    while (rest.startsWith(QLatin1Char('#')))
        rest = rest.mid(1);
    if (rest.isEmpty())
        return std::nullopt;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    const QStringView first = hash < 0 ? rest : rest.left(hash);
    const QStringView second = hash < 0 ? QStringView() : rest.mid(hash + 1);
    const std::optional<QUuid> id = parseUuidText(first);
    if (!id)
        return std::nullopt;
    // Stays empty when there is no second field or it is not a plain integer. The ID is still
    // returned, so resolveSource can try the same text as a label.
    std::optional<qint64> column;
    if (!second.isEmpty())
        column = parsePlainInteger(second);
    return std::pair{*id, column};
}

// None both when the rule is off and when its set cannot be resolved. cutTime tells a missing set
// from a rule without one by looking at cutStandardID again.
std::optional<BonusEntryEngine::CutSource> BonusEntryEngine::cutSource(const Meet& meet, const TeamDatabase& database)
{
    if (!bonus_entry_engine::ruleIsOn(meet))
        return std::nullopt;
    return bonus_entry_engine::resolveSource(*meet.bonusRule, database);
}

// Asks for the rule itself and not whether it is on, so a rule that is switched off still shows
// the source it is set to; "Off" means the meet has no rule.
QString BonusEntryEngine::cutSourceName(const Meet& meet, const TeamDatabase& database)
{
    if (!meet.bonusRule)
        return QStringLiteral("Off");
    if (!bonus_entry_engine::hasText(meet.bonusRule->cutStandardID))
        return QStringLiteral("Event qualifying times");
    if (const std::optional<CutSource> source = bonus_entry_engine::resolveSource(*meet.bonusRule, database))
        return source->label();
    return QStringLiteral("(missing standard set)");
}

// Picks among the rows of this exact event the one with the narrowest age range that holds the
// age. The row is returned as a copy, so it does not depend on the set afterwards.
std::optional<StandardRow> BonusEntryEngine::standardRow(const TimeStandardSet& set, Gender gender, Stroke stroke,
                                                         qint64 distance, bool isRelay, qint64 age, bool ageUnknown)
{
    std::vector<const StandardRow*> candidates;
    for (const StandardRow& row : set.rows) {
        if (row.gender == gender && row.stroke == stroke && row.distance == distance && row.isRelay == isRelay)
            candidates.push_back(&row);
    }
    if (candidates.empty())
        return std::nullopt;
    // Without an age no range can be tested, so a row open at both ends is preferred; failing
    // that, the first matching row in stored order is taken.
    if (ageUnknown) {
        for (const StandardRow* row : candidates) {
            if (row->lowAge < 1 && row->highAge >= 99)
                return *row;
        }
        return *candidates.front();
    }
    const StandardRow* best = nullptr;
    qint64 bestWidth = 0;
    for (const StandardRow* row : candidates) {
        // A low age below 1 and a high age of 99 or more mean an open end, so they become 0 and
        // 999 for the range test.
        const qint64 lower = row->lowAge >= 1 ? row->lowAge : 0;
        const qint64 upper = row->highAge <= 98 ? row->highAge : 999;
        if (age < lower || age > upper)
            continue;
        // Ages are small; the clamps keep stored extremes from overflowing.
        const qint64 high = row->highAge < 99 ? std::max<qint64>(row->highAge, -1000) : 200;
        const qint64 low = std::min<qint64>(std::max<qint64>(row->lowAge, 0), 1000);
        const qint64 width = high - low;
        // For age 12, a row for 11 to 12 has width 1 and an open row from 0 to 99 has width 200,
        // so the 11 to 12 row wins whichever is stored first. Of equal widths the first stored
        // stays, as only a strictly narrower row replaces it.
        if (!best || width < bestWidth) {
            best = row;
            bestWidth = width;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

// The cut one athlete has to make in the event, in the meet's course. A standard set is tried
// first and, once resolved, decides alone: if it has no fitting row or time, the event's own
// qualifying times are not used instead.
std::optional<double> BonusEntryEngine::cutTime(const MeetEvent& event, const Athlete& athlete, const Meet& meet,
                                                const TeamDatabase& database)
{
    if (!bonus_entry_engine::ruleIsOn(meet) || event.isRelay || event.isDiving())
        return std::nullopt;
    const Course course = meet.course();
    // Standard rows and conversions are asked for by gender, so a mixed event uses the athlete's
    // own.
    const Gender gender = event.gender == Gender::mixed ? athlete.gender : event.gender;

    if (const std::optional<CutSource> source = cutSource(meet, database)) {
        qint64 age = 0;
        bool unknown = false;
        // The birth date comes first, with the age taken on the meet's age-up day or, without one,
        // on its first day. Then a manual age above 0, then the stored age, where anything below 1
        // counts as unknown.
        if (athlete.birthDate) {
            age = wholeYears(*athlete.birthDate, meet.ageUpDate.value_or(meet.startDate));
        } else if (athlete.manualAge && *athlete.manualAge > 0) {
            age = *athlete.manualAge;
        } else {
            age = std::max<qint64>(athlete.age, 0);
            unknown = age < 1;
        }
        const std::optional<StandardRow> row =
            standardRow(source->set, gender, event.stroke, event.distance, false, age, unknown);
        if (!row)
            return std::nullopt;
        // The usable times of a course in column order: the chosen column's,
        // or those of every designator column. Only the times the row holds
        // are visited, not every column of a wide set.
        const auto usableTimes = [&](Course c) {
            std::vector<std::pair<qint64, double>> out;
            // A chosen column is binding: if it has no usable time in this course, the list stays
            // empty and no other column steps in.
            if (source->designatorIndex) {
                if (const auto t = bonus_entry_engine::rowTime(*row, c, *source->designatorIndex))
                    out.emplace_back(*source->designatorIndex, *t);
                return out;
            }
            const size_t ci = bonus_entry_engine::courseIndex(c);
            if (ci >= row->faster.size())
                return out;
            // The break and the use of the first element below both need the times in ascending
            // column order. Columns beyond the set's designators are ignored.
            for (const auto& [column, seconds] : row->faster[ci].times()) {
                if (column >= source->set.designators.size())
                    break;
                if (seconds > 0 && std::isfinite(seconds))
                    out.emplace_back(qint64(column), seconds);
            }
            return out;
        };
        // Takes the lowest column that has a time, not the fastest one. With nothing in column 0,
        // 65.20 in column 1 and 62.10 in column 2, the cut is 65.20.
        if (const auto own = usableTimes(course); !own.empty())
            return own.front().second;
        // Then the other courses' times, column by column and, within a
        // column, in course order.
        struct Other {
            qint64 column;
            size_t order;
            Course course;
            double seconds;
        };
        std::vector<Other> others;
        for (size_t order = 0; order < std::size(bonus_entry_engine::allCourses); ++order) {
            const Course other = bonus_entry_engine::allCourses[order];
            if (other == course)
                continue;
            for (const auto& [column, seconds] : usableTimes(other))
                others.push_back({column, order, other, seconds});
        }
        // The list was filled course by course and has to be ordered by column first. At a
        // long-course meet, yards times in columns 0 and 1 and a short-course metre time in column
        // 0 are tried as yards 0, metres 0, yards 1. No two elements share both column and order,
        // so an unstable sort is enough.
        std::sort(others.begin(), others.end(), [](const Other& a, const Other& b) {
            return std::pair(a.column, a.order) < std::pair(b.column, b.order);
        });
        // A time that cannot be converted is passed over, so a later column or course can still
        // supply the cut.
        for (const Other& o : others) {
            if (const auto converted =
                    bonus_entry_engine::convertedCut(o.seconds, o.course, course, event, gender, database.preferences))
                return converted;
        }
        return std::nullopt;
    }
    // A named set that is gone gives no cut: falling back to the events' own
    // times would quietly change the rule.
    if (bonus_entry_engine::hasText(meet.bonusRule->cutStandardID))
        return std::nullopt;

    // From here on the rule names no set, and the event's own times decide: the meet's course as
    // stored, otherwise the first other course whose time converts.
    const double own = bonus_entry_engine::qualifyingCut(event.qualifying, course);
    if (own > 0 && std::isfinite(own))
        return own;
    for (const Course other : bonus_entry_engine::allCourses) {
        if (other == course)
            continue;
        const double t = bonus_entry_engine::qualifyingCut(event.qualifying, other);
        if (!(t > 0) || !std::isfinite(t))
            continue;
        if (const auto converted =
                bonus_entry_engine::convertedCut(t, other, course, event, gender, database.preferences))
            return converted;
    }
    return std::nullopt;
}

// ----- bonus status, problems and marking -------------------------------------------------------

QList<MeetEntry> BonusEntryEngine::athleteEntries(const QUuid& athleteID, const QUuid& meetID,
                                                  const DatabaseIndex& index)
{
    QList<MeetEntry> out;
    for (const MeetEntry& e : index.entriesByMeet.value(meetID)) {
        if (e.athleteID == athleteID && bonus_entry_engine::isIndividualWithEvent(e))
            out.append(e);
    }
    return out;
}

// A status with its default values comes back when the meet or athlete is unknown or the rule is
// not on, so callers cannot tell these cases apart from the result.
BonusStatus BonusEntryEngine::bonusStatus(const QUuid& athleteID, const QUuid& meetID, const TeamDatabase& database,
                                          const DatabaseIndex& index)
{
    const Meet* meet = index.meet(meetID);
    const Athlete* athlete = index.athlete(athleteID);
    if (!meet || !bonus_entry_engine::ruleIsOn(*meet) || !athlete)
        return {};
    return bonus_entry_engine::statusOf(athleteEntries(athleteID, meetID, index), *meet, *athlete, database, index);
}

// Counts the entries handed in instead of those the index holds for the meet. Entries of other
// athletes or meets, relays and entries without an event are filtered out here, so a mixed list
// may be passed; its pointers must not be null.
BonusStatus BonusEntryEngine::bonusStatus(const QUuid& athleteID, const QUuid& meetID,
                                          const std::vector<const MeetEntry*>& entries, const TeamDatabase& database,
                                          const DatabaseIndex& index)
{
    const Meet* meet = index.meet(meetID);
    const Athlete* athlete = index.athlete(athleteID);
    if (!meet || !bonus_entry_engine::ruleIsOn(*meet) || !athlete)
        return {};
    std::vector<const MeetEntry*> own;
    own.reserve(entries.size());
    for (const MeetEntry* e : entries) {
        if (e->meetID == meetID && e->athleteID == athleteID && bonus_entry_engine::isIndividualWithEvent(*e))
            own.push_back(e);
    }
    return bonus_entry_engine::statusOf(own, *meet, *athlete, database, index);
}

// Lists the entries whose bonus mark disagrees with their cut, and the athletes who use more bonus
// entries than their cuts allow. Empty when the meet is unknown or its rule is not on.
std::vector<BonusProblem> BonusEntryEngine::problems(const QUuid& meetID, const TeamDatabase& database,
                                                     const DatabaseIndex& index)
{
    const Meet* meet = index.meet(meetID);
    if (!meet || !bonus_entry_engine::ruleIsOn(*meet))
        return {};

    // Each athlete's entries, gathered in one pass rather than one pass per
    // athlete.
    std::vector<QUuid> athleteIDs;
    // A hash has no dependable order, so athleteIDs keeps the order in which athletes first
    // appear. The stable sort at the end falls back on that order for equal keys.
    QHash<QUuid, QList<MeetEntry>> entriesOf;
    for (const MeetEntry& e : index.entriesByMeet.value(meetID)) {
        if (!bonus_entry_engine::isIndividualWithEvent(e) || !e.athleteID)
            continue;
        auto it = entriesOf.find(*e.athleteID);
        if (it == entriesOf.end()) {
            athleteIDs.push_back(*e.athleteID);
            it = entriesOf.insert(*e.athleteID, {});
        }
        it->append(e);
    }

    std::vector<BonusProblem> problems;
    for (const QUuid& athleteID : athleteIDs) {
        const Athlete* athlete = index.athlete(athleteID);
        if (!athlete)
            continue;
        // Holds what all problems of this athlete share; each one found below starts as a copy of
        // it, so the status and names must be filled in before the entry loop.
        BonusProblem base;
        const QList<MeetEntry>& entries = entriesOf[athleteID];
        base.status = bonus_entry_engine::statusOf(entries, *meet, *athlete, database, index);
        base.athleteKey = uuidText(athleteID);
        base.athleteName = athlete->displayName();
        if (const Team* team = index.team(athlete->teamID))
            base.teamName = team->name.isEmpty() ? team->code : team->name;

        for (const MeetEntry& entry : entries) {
            if (entry.isExhibition || bonus_entry_engine::isScratched(entry))
                continue;
            // An entry for an event that the meet itself does not hold raises no problem.
            // Dereferencing eventID is fine here because the gathering loop kept only entries that
            // have one.
            const MeetEvent* event = bonus_entry_engine::meetEvent(*meet, *entry.eventID);
            if (!event)
                continue;
            const bonus_entry_engine::EntryCheck result =
                bonus_entry_engine::checkEntry(entry, *event, *athlete, *meet, database, index);
            // Stays empty when the mark fits the check or when there is no cut, and the entry is
            // then passed over.
            std::optional<BonusProblem::Kind> kind;
            if (result.check.kind() == CutCheck::Kind::meets && entry.isBonus)
                kind = BonusProblem::Kind::bonusButQualifies;
            else if (result.check.kind() == CutCheck::Kind::misses && !entry.isBonus)
                kind = BonusProblem::Kind::slowerNotBonus;
            if (!kind)
                continue;
            BonusProblem p = base;
            p.kind = *kind;
            p.cutText = result.check.cut() ? displaySwimTime(*result.check.cut()) : QString();
            p.seedText = result.time ? displaySwimTime(*result.time) : QStringLiteral("NT");
            p.eventKey = uuidText(event->id);
            p.eventLabel = QLatin1Char('#') + QString::number(event->number) + event->letter + QLatin1Char(' ')
                + event->title(database.preferences.genderDesignation, database.preferences.openDesignation);
            problems.push_back(std::move(p));
        }
        // At most one such problem per athlete, after those of the single entries and without
        // event, cut or seed text. With 3 bonus entries used and 2 allowed it is added; with 2 and
        // 2 it is not.
        if (base.status.bonusAllowed < base.status.bonusUsed) {
            BonusProblem p = base;
            p.kind = BonusProblem::Kind::overLimit;
            problems.push_back(std::move(p));
        }
    }

    // Names by code point, no locale, so the order is the same everywhere.
    std::vector<std::pair<QList<uint>, QString>> keys;
    keys.reserve(problems.size());
    // The names are compared as whole code points. Comparing UTF-16 units instead would place
    // characters above U+FFFF before those from U+E000 to U+FFFF.
    for (const BonusProblem& p : problems)
        keys.emplace_back(p.athleteName.toUcs4(), rawValue(p.kind));
    std::vector<size_t> order(problems.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts positions instead of the problems, so keys and problems stay aligned while it runs.
    // Problems of the same name and kind keep the order in which they were found.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const auto& [nameA, kindA] = keys[a];
        const auto& [nameB, kindB] = keys[b];
        if (nameA != nameB)
            return std::lexicographical_compare(nameA.cbegin(), nameA.cend(), nameB.cbegin(), nameB.cend());
        return QString::compare(kindA, kindB) < 0;
    });
    std::vector<BonusProblem> sorted;
    sorted.reserve(problems.size());
    // Each position occurs exactly once in the order, so no problem is moved from twice.
    for (const size_t i : order)
        sorted.push_back(std::move(problems[i]));
    return sorted;
}

// Sets the bonus mark on entries that miss their cut and clears it on those that meet it, and
// returns how many entries changed. The rule's allowance is not consulted, so an athlete can end
// up with more bonus entries than allowed, which problems then reports as over the limit.
qint64 BonusEntryEngine::autoMarkBonus(const QUuid& meetID, TeamDatabase& database)
{
    const auto meetIt = std::find_if(database.meets.cbegin(), database.meets.cend(),
                                     [&](const Meet& m) { return m.id == meetID; });
    if (meetIt == database.meets.cend() || !bonus_entry_engine::ruleIsOn(*meetIt))
        return 0;
    // A copy, so the event pointers taken from it below do not depend on the database's own list
    // of meets.
    const Meet meet = *meetIt;
    // Built from the database as it stands now, so the caller needs no index of its own.
    const DatabaseIndex index(database);

    // Positions and new marks are collected first and written after the loop, so each entry is
    // checked against the same unchanged database that the index was built from.
    std::vector<std::pair<qsizetype, bool>> flips;
    const auto& entries = std::as_const(database.entries);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MeetEntry& entry = entries.at(i);
        if (entry.meetID != meetID || !bonus_entry_engine::isIndividualWithEvent(entry) || entry.isExhibition ||
            bonus_entry_engine::isScratched(entry))
            continue;
        const MeetEvent* event = bonus_entry_engine::meetEvent(meet, *entry.eventID);
        const Athlete* athlete = index.athlete(entry.athleteID);
        if (!event || !athlete)
            continue;
        const CutCheck::Kind kind =
            bonus_entry_engine::checkEntry(entry, *event, *athlete, meet, database, index).check.kind();
        // Only a clear miss or a clear success changes a mark. Where there is no cut, a mark set
        // by hand stays as it is.
        if (kind == CutCheck::Kind::misses && !entry.isBonus)
            flips.emplace_back(i, true);
        else if (kind == CutCheck::Kind::meets && entry.isBonus)
            flips.emplace_back(i, false);
    }
    // The positions are still valid, since nothing has been added to or removed from the entries
    // since they were collected.
    for (const auto& [pos, flag] : flips)
        database.entries[pos].isBonus = flag;
    return qint64(flips.size());
}

} // namespace qvl
