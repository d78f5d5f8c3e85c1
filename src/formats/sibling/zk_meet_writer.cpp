// Writing a meet of the database as a sibling meet document.

#include "analysis/athlete_ages.h"
#include "analysis/best_time.h"
#include "analysis/entry_time.h"
#include "formats/hytek/hy3_entries_writer.h"
#include "formats/sibling/zk_event_codes.h"
#include "formats/sibling/zk_meet.h"
#include "formats/sibling/zk_meet_fields.h"
#include "formats/sibling/zk_meet_writer.h"
#include "model/database_index.h"
#include "model/dive_code.h"
#include "model/team_database.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace qvl {

namespace zk_meet_writer {

// A course that is neither scm nor lcm is written as SCY, so there is no value for an unknown
// course.
QString courseCode(Course course)
{
    switch (course) {
    case Course::scm: return QStringLiteral("SCM");
    case Course::lcm: return QStringLiteral("LCM");
    default: return QStringLiteral("SCY");
    }
}

// Any gender that is neither female nor mixed is written as M.
QString genderLetter(Gender gender)
{
    switch (gender) {
    case Gender::female: return QStringLiteral("F");
    case Gender::mixed: return QStringLiteral("X");
    default: return QStringLiteral("M");
    }
}

// The document's word for a round. A final depends on the event: with rounds "F" it is a "Timed
// Final", otherwise a "Final". These words also go into legKey, so they must agree with those
// relayLegRounds gives, or a lineup swum would not replace the entry's.
QString roundWord(Round round, const QString& eventRounds)
{
    switch (round) {
    case Round::prelim: return QStringLiteral("Prelim");
    case Round::semi: return QStringLiteral("Semi");
    case Round::timeTrial: return QStringLiteral("Time Trial");
    case Round::swimOff: return QStringLiteral("Swim-off");
    case Round::final: break;
    }
    return eventRounds == QLatin1String("F") ? QStringLiteral("Timed Final") : QStringLiteral("Final");
}

// A swim's age range where it says more than its event does. A top age below 1 means the swim has
// no range. In an 11-12 event, a swim marked 11-12 gives nothing and one marked 13-14 gives the
// pair 13 and 14.
std::optional<std::pair<qint64, qint64>> ownAges(const SwimResult& r, const MeetEvent& e)
{
    if (r.highAge < 1 || (r.lowAge == e.lowAge && r.highAge == e.highAge))
        return std::nullopt;
    return std::pair{r.lowAge, r.highAge};
}

// Names one relay in one round: position 4, team "abc", letter A and "Final" give "4|ABC|A|final",
// with "|13-14" added when ages are passed. Team and round ignore case while the letter is
// compared as it stands. Swims and entries both build their keys here, so a change must suit both.
QString legKey(qint64 position, const QString& teamCode, const QString& letter, const QString& round,
               const std::optional<std::pair<qint64, qint64>>& ages)
{
    QString key = QString::number(position) + QLatin1Char('|') + teamCode.toUpper() + QLatin1Char('|') + letter
        + QLatin1Char('|') + round.toLower();
    if (ages)
        key += QLatin1Char('|') + QString::number(ages->first) + QLatin1Char('-') + QString::number(ages->second);
    return key;
}

namespace {

// Statuses without a code of their own, an ordinary finished swim among them, are written as
// "official".
QString statusWord(ResultStatus status)
{
    switch (status) {
    case ResultStatus::dq: return QStringLiteral("DQ");
    // A declared false start is no disqualification: it keeps a code of its
    // own so that it reads back as what it was.
    case ResultStatus::dfs: return QStringLiteral("DFS");
    case ResultStatus::ns: return QStringLiteral("NS");
    case ResultStatus::scratch: return QStringLiteral("SCR");
    case ResultStatus::dnf: return QStringLiteral("DNF");
    default: return QStringLiteral("official");
    }
}

// Classes the whole meet by a single team, the first one asked for. No team gives HighSchool,
// while a team of a type not listed gives AgeGroup.
QString meetClass(const Team* team)
{
    if (!team)
        return QStringLiteral("HighSchool");
    switch (team->teamType) {
    case TeamType::college: return QStringLiteral("College");
    case TeamType::highSchool: return QStringLiteral("HighSchool");
    case TeamType::masters: return QStringLiteral("Masters");
    default: return QStringLiteral("AgeGroup");
    }
}

} // namespace

// Builds an event without its results, seed entries or dive sheets, which run adds later. It runs
// a second time for an event with swim-offs, with the new position, so what it records in members
// must bear repeating.
QJsonObject Writer::eventObject(const MeetEvent& e, qint64 position)
{
    const qint64 lanes = meet_.lanes;
    QJsonObject o;
    // Positions count from 0 inside the document, while the order number counts from 1.
    o.insert(QStringLiteral("orderNumber"), position + 1);
    o.insert(QStringLiteral("eventNumber"), e.number);
    // Events 1A and 1B stay two races when the document is read back here.
    if (!e.letter.isEmpty())
        o.insert(QStringLiteral("eventLetter"), e.letter);
    // "Girls 11-12 ..." beside "Women Open ..." where the file it came from
    // named them so.
    o.insert(QStringLiteral("name"),
             e.title(e.genderDesignation.value_or(db_.preferences.genderDesignation), OpenDesignation::open));
    o.insert(QStringLiteral("gender"), genderLetter(e.gender));
    o.insert(QStringLiteral("category"), e.isDiving() ? QStringLiteral("diving")
                                             : e.isRelay ? QStringLiteral("relay")
                                                         : QStringLiteral("individual"));
    o.insert(QStringLiteral("ageGroup"), ZKEvent::ageGroupCode(e.lowAge, e.highAge));
    // Dives have no distance, so whatever the event holds there is written as 0.
    o.insert(QStringLiteral("distance"), e.isDiving() ? 0 : e.distance);
    o.insert(QStringLiteral("stroke"), zkStrokeLetter(e));
    // The stroke letter of such a relay does not tell its stroke, so a copy posing as an
    // individual event supplies the letter for relayStroke. The set holds event ids, so an event
    // built twice is reported once.
    if (e.isRelay && (e.stroke == Stroke::back || e.stroke == Stroke::breast || e.stroke == Stroke::fly)) {
        MeetEvent individual = e;
        individual.isRelay = false;
        o.insert(QStringLiteral("relayStroke"), zkStrokeLetter(individual));
        strokeRelayEvents_.insert(e.id);
    }
    o.insert(QStringLiteral("divingBoard"), ZKEvent::boardWord(e.diveBoard, e.numDives));
    o.insert(QStringLiteral("numDives"), e.numDives);
    o.insert(QStringLiteral("roundFormat"), zkRoundFormat(e.rounds));
    // Finals fill one heat and semifinals two: a meet of 8 lanes gives 8 finalists and 16
    // semifinalists in 2 heats.
    o.insert(QStringLiteral("numFinalists"), lanes);
    o.insert(QStringLiteral("numSemiFinalists"), lanes * 2);
    o.insert(QStringLiteral("numSemiHeats"), 2);
    o.insert(QStringLiteral("numSemiLanes"), lanes);
    o.insert(QStringLiteral("numLanes"), lanes);
    o.insert(QStringLiteral("prelimLanes"), lanes);
    o.insert(QStringLiteral("finalsLanes"), lanes);
    o.insert(QStringLiteral("seedingDirection"), QStringLiteral("STF"));
    o.insert(QStringLiteral("seedingType"), QStringLiteral("Standard"));
    o.insert(QStringLiteral("isScored"), true);
    o.insert(QStringLiteral("eventType"), QStringLiteral("Standard"));
    o.insert(QStringLiteral("maxScorersPerTeam"), 0);
    o.insert(QStringLiteral("minAge"), e.lowAge);
    // A top age of 99 or more means no limit and is written as 0, so 11-12 gives 12 and 15-99
    // gives 0.
    o.insert(QStringLiteral("maxAge"), e.highAge < 99 ? e.highAge : 0);
    // The sibling program's top ages stop at 98 (0 is none); a top it reads
    // as another is kept beside them.
    const auto [readLow, readHigh] = ZKEvent::ageRange(ZKEvent::ageGroupCode(e.lowAge, e.highAge), e.lowAge,
                                                       e.highAge < 99 ? e.highAge : 0);
    // The age group code is turned back into a range as a reader would do it, and highAge is added
    // only where that loses the event's real top.
    if (readHigh != e.highAge)
        o.insert(QStringLiteral("highAge"), e.highAge);
    if (e.isDiving())
        if (const std::optional<QString> column = ZKEvent::ddColumnOverride(e.diveBoard, e.numDives, db_))
            o.insert(QStringLiteral("divingDDColumnRaw"), *column);
    return o;
}

// Builds the result of one swim. It reads relayNumber, so numberRelays must have run for the
// event; for a swim-off, the event passed is the one whose tie it breaks.
QJsonObject Writer::resultObject(const SwimResult& r, const MeetEvent& e)
{
    const QString round = roundWord(r.round, e.rounds);
    const Athlete* athlete = index_.athlete(r.athleteID);
    QString teamAbbr = index_.teamCode(r.teamID);
    // The swimmer's own team is used only when the swim names none, the same rule keepOnEntries
    // uses to choose the list the swimmer goes on.
    if (!r.teamID && athlete)
        teamAbbr = index_.teamCode(athlete->teamID);
    const bool diving = r.isDiving();
    ZKResult x;
    x.round = round;
    x.heat = r.heat;
    x.lane = r.lane;
    // For diving the finish time holds the points total, and the pad time is 0 because there is no
    // time to give.
    x.finishTime = checked(diving ? r.divePointsTotal : r.time);
    x.padTime = diving ? 0.0 : checked(r.time);
    x.place = r.place;
    x.points = checked(r.points);
    x.status = statusWord(r.status);
    x.dqCode = r.dqCode;
    x.reactionTime = checked(r.reactionTime);
    // The list is created even when there are no splits, so that it counts as present rather than
    // missing.
    x.splits.emplace();
    for (double split : r.splits)
        x.splits->push_back(checked(split));
    x.athleteLastName = athlete ? athlete->lastName : QString();
    x.athleteFirstName = athlete ? athlete->firstName : QString();
    x.athleteTeamAbbr = teamAbbr;
    x.relayTeamLetter = r.isRelay ? r.relayLetter : QString();
    x.relayTeamAbbr = r.isRelay ? index_.teamCode(r.teamID) : QString();
    // The swim's own day and course: a meet of several days, or swims of
    // another course than the meet's, read back as they were swum.
    x.swimDate = r.swimDate;
    x.course = courseCode(r.course);
    // A missing or zero seed time is left out, so it cannot be read as a real time of 0.
    if (r.seedTime && *r.seedTime > 0)
        x.seedTime = checked(*r.seedTime);
    // An age below 1 stands for unknown and is left out.
    if (r.ageAtMeet >= 1)
        x.age = r.ageAtMeet;
    if (const auto ages = ownAges(r, e)) {
        x.lowAge = ages->first;
        x.highAge = ages->second;
    }
    x.relayNumber = relayNumber(r);
    // Keys the sibling program keeps that the reader does not.
    QJsonObject o = zk_meet::recordToJson(x);
    o.insert(QStringLiteral("backupTime"), 0);
    o.insert(QStringLiteral("importedScore"), -1);
    return o;
}

// Gives relays that share a position, team, letter, round and ages a number, so their legs and
// marks can be told apart. Two "A" relays of one team in the same final become 1 and 2, in the
// order of the swims. It must run before the event's swims are written.
void Writer::numberRelays(const std::vector<const SwimResult*>& swims, const MeetEvent& e, qint64 position)
{
    QHash<QString, std::vector<const SwimResult*>> byKey;
    for (const SwimResult* r : swims)
        if (r->isRelay)
            byKey[legKey(position, index_.teamCode(r->teamID), r->relayLetter, roundWord(r->round, e.rounds),
                         ownAges(*r, e))]
                .push_back(r);
    // A relay alone under its key gets no number. Its keys then stay free of the "|#" part, as the
    // keys built from the meet's entries are, so the two can still match.
    for (const std::vector<const SwimResult*>& relays : std::as_const(byKey))
        if (relays.size() > 1)
            for (size_t i = 0; i < relays.size(); ++i)
                relayNumbers_.insert(relays[i], qint64(i) + 1);
}

// Numbers are stored by the address of the swim, so the caller must pass the database's own
// object; a copy would find nothing.
std::optional<qint64> Writer::relayNumber(const SwimResult& r) const
{
    const auto found = relayNumbers_.constFind(&r);
    return found == relayNumbers_.constEnd() ? std::nullopt : std::optional<qint64>(*found);
}

// The text added to a key, such as "|#2", or nothing for a relay without a number.
QString Writer::numberedKey(const SwimResult& r) const
{
    const std::optional<qint64> number = relayNumber(r);
    return number ? QStringLiteral("|#") + QString::number(*number) : QString();
}

// Tells whether a swim belongs to the event's race. Distance is ignored for diving, and a swim
// with event number 0 fits an event of any number. Ages are left to eventPosition.
bool Writer::matches(const SwimResult& r, const MeetEvent& e) const
{
    return r.stroke == e.stroke && (e.isDiving() || r.distance == e.distance) && r.isRelay == e.isRelay
        && r.gender == e.gender && (r.eventNumber == e.number || r.eventNumber == 0);
}

// The key under which swimmers look alike in the document: last and first name in any case, team
// code and gender. teamObject counts with it and countNamesakeSwims looks up with it, so both must
// pass the code of the team the swimmer is listed under.
QString Writer::namesakeKey(const Athlete& athlete, const QString& teamCode)
{
    return athlete.lastName.toLower() + QLatin1Char('|') + athlete.firstName.toLower() + QLatin1Char('|')
        + teamCode.toUpper() + QLatin1Char('|') + rawValue(athlete.gender);
}

// Counts the individual swims whose swimmer shares a key with another listed one. Each team must
// be built first, as listedNames_ is filled there. Swims without an event and relay lead-offs are
// not in these lists, so they are not reported twice.
void Writer::countNamesakeSwims(const std::vector<std::vector<const SwimResult*>>& swimsByEvent)
{
    for (const std::vector<const SwimResult*>& list : swimsByEvent)
        for (const SwimResult* r : list) {
            const Athlete* athlete = r->isRelay ? nullptr : index_.athlete(r->athleteID);
            if (athlete
                && listedNames_.value(namesakeKey(*athlete, index_.teamCode(r->teamID ? r->teamID : athlete->teamID)))
                    > 1)
                ++namesakeSwims_;
        }
}

// Finds the position in events_ under which a swim is written, or nothing, which run counts as a
// swim without an event.
std::optional<size_t> Writer::eventPosition(const SwimResult& r) const
{
    // The swim's own event when it is written; else the first event of its
    // race and age range; else the first of its race. Age groups that share
    // an event number are events of their own, and a swim is written under
    // one event only: under each of them it would come back once per event.
    if (r.eventID)
        if (const auto own = positionByEvent_.constFind(*r.eventID);
            own != positionByEvent_.constEnd() && matches(r, events_[size_t(*own)]))
            return size_t(*own);
    std::optional<size_t> sameRace;
    for (size_t i = 0; i < events_.size(); ++i) {
        const MeetEvent& e = events_[i];
        if (!matches(r, e))
            continue;
        // Where event 5 exists for 11-12 and for 13-14, a 13-14 swim passes the first, which is
        // remembered as sameRace, and returns the second. A 15-16 swim matches neither and falls
        // back to the first.
        if (r.lowAge == e.lowAge && r.highAge == e.highAge)
            return i;
        if (!sameRace)
            sameRace = i;
    }
    return sameRace;
}

// Turns the counters into sentences for the user. They are complete only after the swims and teams
// have been written, so run calls this last.
QStringList Writer::leftOutNotes() const
{
    QStringList notes;
    // A count of zero says nothing; otherwise the number replaces %1 in the text.
    auto say = [&](qsizetype count, const char* text) {
        if (count > 0)
            notes.append(QString::fromUtf8(text).arg(count));
    };
    say(noEvent_, "%1 swims left out: the document has no event of their race.");
    say(namesakeSwims_, "%1 swims are of swimmers who share their name, sex and team with another swimmer: the "
                        "document names a swim's swimmer by name and team only, so an import skips these unless "
                        "it already holds the same swim.");
    say(leadOffs_, "%1 relay lead-off swims left out: the document keeps a relay's splits, not its lead-off as a "
                   "swim of its own.");
    say(strokeRelayEvents_.size(), "%1 back, breast or fly relay events are written as freestyle relays for the "
                                   "sibling program, whose relays are freestyle or medley (this program reads their "
                                   "stroke back).");
    say(otherCourse_, "%1 swims are in another course than the meet's: the sibling program gives every swim the "
                      "meet's course (this program reads each swim's own back).");
    // A mark the writer gives per round is kept; one the meet's own entry
    // gives stands for the whole event.
    qsizetype mixed = 0;
    // Only mixed keys that also have an exhibition entry of the meet are counted. For the others,
    // madeEntry wrote marks that name their round, so nothing is lost.
    for (auto seen = exhibitionByKey_.cbegin(); seen != exhibitionByKey_.cend(); ++seen)
        mixed += mixedExhibition(seen.key()) && entryExhibitions_.contains(seen.key());
    say(mixed, "%1 swimmers or relays swam both exhibition and not in one event, and their entry is exhibition: the "
               "document marks exhibition for the whole event, so all their swims there read back as exhibition.");
    say(exhibitionsOfTeamsNotWritten_, "%1 exhibition marks of teams not written left out.");
    say(legsOfTeamsNotWritten_, "%1 relay legs of teams not written left out.");
    say(legsBeyondFour_, "%1 relay legs beyond the fourth left out: the document holds four legs a relay.");
    say(legsByNameOnly_, "%1 relay legs known by name only left out: the document names a leg by its swimmer.");
    say(entryLegsReplaced_, "%1 relay entry legs differ from the lineup swum: the lineup swum is written.");
    return notes;
}

// Builds a session with its day and times. Each missing piece falls back to a coarser one: warm-up
// to start time, start time to the day, the day to the meet's start.
QJsonObject Writer::sessionObject(const Session& s)
{
    QJsonArray indices;
    // The indices count from 0 into the document's event list, which holds these events first and
    // in this order. Swim-offs come after them and are not listed in a session.
    for (size_t i = 0; i < events_.size(); ++i)
        if (events_[i].session == s.number)
            indices.append(qint64(i));
    QDateTime day;
    if (s.date) {
        day = s.date->toLocalTime().date().startOfDay();
    } else {
        const QDate start = meet_.startDate.toLocalTime().date();
        // Day 1 is the meet's first day, so day 3 adds two days: a meet starting on the 10th gives
        // the 12th. A day of 0 or less counts as the first.
        const QDate shifted = s.day > 1 ? start.addDays(s.day - 1) : start;
        day = shifted.isValid() ? shifted.startOfDay() : meet_.startDate;
        if (!day.isValid())
            day = meet_.startDate;
    }
    const QDateTime start = ZKMeet::timeOfDay(s.startTime, day).value_or(day);
    const QDateTime warmup = ZKMeet::timeOfDay(s.warmupTime, day).value_or(start);
    QJsonObject o;
    o.insert(QStringLiteral("name"), s.name.isEmpty() ? QStringLiteral("Session ") + QString::number(s.number) : s.name);
    o.insert(QStringLiteral("sessionNumber"), s.number);
    o.insert(QStringLiteral("date"), dateNumber(day));
    o.insert(QStringLiteral("warmupTime"), dateNumber(warmup));
    o.insert(QStringLiteral("startTime"), dateNumber(start));
    o.insert(QStringLiteral("sessionType"), QStringLiteral("Timed Finals"));
    o.insert(QStringLiteral("maxIndivPerAthlete"), s.maxIndividual);
    o.insert(QStringLiteral("maxRelayPerAthlete"), s.maxRelay);
    o.insert(QStringLiteral("maxCombinedPerAthlete"), s.maxCombined);
    o.insert(QStringLiteral("eventIndices"), indices);
    return o;
}

// Builds the whole document in stages that depend on each other: place swims under events, write
// results while collecting what they mean for entries, add swim-offs, build the teams, then attach
// seed entries and dive sheets to their events. Members gather state throughout and are not reset
// here, so a Writer serves for one run.
std::optional<QByteArray> Writer::run(QStringList* notes)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Team* firstTeam = teamIDs_.empty() ? nullptr : index_.team(teamIDs_.front());
    // A meet without entry events takes its events from its results instead.
    events_ = meet_.entryEvents();
    if (events_.empty())
        events_ = meet_.resultEvents();
    // The position in events_ is the event's index in the document, and later lookups by event id
    // rely on it. The order must not change from here on.
    for (size_t i = 0; i < events_.size(); ++i)
        positionByEvent_.insert(events_[i].id, qint64(i));
    // Has to be filled before the first swim is handled: keepOnEntries uses it to decide whether a
    // swim's entries have a team to go under.
    for (const QUuid& id : teamIDs_)
        if (index_.team(id))
            writtenTeams_.insert(id);

    // These pointers lead into the database's results, and relay numbers are kept by them, so the
    // results must stay in place during the run.
    std::vector<const SwimResult*> results;
    if (includeResults_)
        for (const SwimResult& r : db_.results)
            if (r.meetID == meet_.id)
                results.push_back(&r);

    std::vector<QJsonObject> eventObjects;
    eventObjects.reserve(events_.size());
    std::vector<std::vector<const SwimResult*>> swimsByEvent(events_.size());
    for (const SwimResult* r : results) {
        // Sorted out before the event search, so a lead-off counts as one and not as a swim
        // without an event.
        if (r->legType == LegType::leadOff) {
            ++leadOffs_;
            continue;
        }
        if (const std::optional<size_t> position = eventPosition(*r))
            swimsByEvent[*position].push_back(r);
        else
            ++noEvent_;
    }
    std::vector<std::pair<size_t, std::vector<const SwimResult*>>> swimOffs;
    for (size_t i = 0; i < events_.size(); ++i) {
        const MeetEvent& e = events_[i];
        QJsonObject o = eventObject(e, qint64(i));
        // Comes before the loop below because resultObject and keepOnEntries both read the
        // numbers. Swim-offs are numbered here too, along with the event's other swims.
        numberRelays(swimsByEvent[i], e, qint64(i));
        QJsonArray list;
        std::vector<const SwimResult*> swimOffList;
        for (const SwimResult* r : swimsByEvent[i]) {
            // Set aside for an event of its own, since events appended now would shift the indices
            // of those still to come.
            if (r->round == Round::swimOff) {
                swimOffList.push_back(r);
                continue;
            }
            list.append(resultObject(*r, e));
            keepOnEntries(*r, e, qint64(i));
        }
        o.insert(QStringLiteral("results"), list);
        eventObjects.push_back(o);
        if (!swimOffList.empty())
            swimOffs.emplace_back(i, std::move(swimOffList));
    }

    // A swim-off is an event of its own that names the event whose tie it
    // breaks, after the meet's events so that no index of theirs moves.
    for (const auto& [parent, list] : swimOffs) {
        const MeetEvent& e = events_[parent];
        // The same text goes on the parent as stableID and on the swim-off as swimOffParentKey;
        // this is how the two are linked.
        const QString key = e.id.toString(QUuid::WithoutBraces);
        eventObjects[parent].insert(QStringLiteral("stableID"), key);
        // Taken before the new object is appended, so it is the index that object gets. With 20
        // events, the first swim-off has position 20 and order number 21.
        const qint64 position = qint64(eventObjects.size());
        QJsonObject o = eventObject(e, position);
        o.insert(QStringLiteral("name"), o.value(QStringLiteral("name")).toString() + QStringLiteral(" Swim-off"));
        o.insert(QStringLiteral("eventType"), QStringLiteral("SwimOff"));
        o.insert(QStringLiteral("swimOffParentKey"), key);
        QJsonArray swims;
        for (const SwimResult* r : list) {
            swims.append(resultObject(*r, e));
            keepOnEntries(*r, e, position);
        }
        o.insert(QStringLiteral("results"), swims);
        eventObjects.push_back(o);
    }

    QJsonArray teams;
    // The entries passed to teamObject are pointers into this list, so it is held here until the
    // last team is built.
    const SharedList<MeetEntry> meetEntries = index_.entriesByMeet.value(meet_.id);
    for (const QUuid& teamID : teamIDs_) {
        const Team* team = index_.team(teamID);
        if (!team)
            continue;
        std::vector<const MeetEntry*> entries;
        for (const MeetEntry& e : meetEntries)
            if (isUnscratched(e, *team, index_))
                entries.push_back(&e);
        teams.append(teamObject(*team, entries));
    }
    // Waits for the last team, because a namesake may be listed only there.
    countNamesakeSwims(swimsByEvent);

    // Relay marks are settled after the teams, whose entries may already mark the same relay as
    // exhibition. What remains joins the event's seed entries, so this must come before they are
    // attached below.
    for (const auto& [position, made] : resultSeeds_)
        for (const MadeEntry& m : made)
            if (const std::optional<QJsonObject> o = madeEntry(m))
                relaySeeds_[position].append(*o);
    // Positions index eventObjects, which includes swim-offs, so their marks land on the swim-off.
    // An event without seed entries gets no such key.
    for (const auto& [position, list] : relaySeeds_)
        eventObjects[size_t(position)].insert(QStringLiteral("relaySeedEntries"), list);
    for (const auto& [position, list] : diveSheets_)
        eventObjects[size_t(position)].insert(QStringLiteral("diveSheets"), list);
    // The events are copied into the array only now; a change to eventObjects after this would not
    // reach the document.
    QJsonArray events;
    for (const QJsonObject& o : eventObjects)
        events.append(o);

    QJsonArray sessions;
    for (const Session& s : meet_.sessions)
        sessions.append(sessionObject(s));

    const qsizetype teamCount = qsizetype(teamIDs_.size());
    QJsonObject root;
    root.insert(QStringLiteral("name"), meet_.name);
    root.insert(QStringLiteral("facility"), meet_.location);
    root.insert(QStringLiteral("address"), meet_.address);
    root.insert(QStringLiteral("city"), meet_.city);
    root.insert(QStringLiteral("state"), meet_.state);
    root.insert(QStringLiteral("zip"), meet_.zip);
    root.insert(QStringLiteral("startDate"), dateNumber(meet_.startDate));
    root.insert(QStringLiteral("endDate"), dateNumber(meet_.endDate));
    // A meet without an age-up date uses its start date.
    root.insert(QStringLiteral("ageUpDate"), dateNumber(meet_.ageUpDate.value_or(meet_.startDate)));
    // The host falls back to the first team asked for, and to blank text when that team is not
    // found or none was given.
    root.insert(QStringLiteral("hostLSC"), !meet_.hostLSC.isEmpty() ? meet_.hostLSC
                                           : firstTeam              ? firstTeam->lsc
                                                                    : QString());
    root.insert(QStringLiteral("hostTeam"), !meet_.hostTeamCode.isEmpty() ? meet_.hostTeamCode
                                            : firstTeam                    ? firstTeam->code
                                                                           : QString());
    root.insert(QStringLiteral("sanction"), meet_.sanction);
    root.insert(QStringLiteral("filePath"), QString());
    // Goes by the number of teams asked for: two make a dual meet, three a double dual, and any
    // other number a standard one.
    root.insert(QStringLiteral("meetType"), teamCount == 2   ? QStringLiteral("dual")
                                            : teamCount == 3 ? QStringLiteral("doubleDual")
                                                             : QStringLiteral("standard"));
    root.insert(QStringLiteral("course"), courseCode(course_));
    root.insert(QStringLiteral("meetClass"), meetClass(firstTeam));
    root.insert(QStringLiteral("numLanes"), meet_.lanes);
    root.insert(QStringLiteral("altitude"), meet_.altitude);
    root.insert(QStringLiteral("createdAt"), dateNumber(now));
    root.insert(QStringLiteral("updatedAt"), dateNumber(now));
    root.insert(QStringLiteral("events"), events);
    root.insert(QStringLiteral("sessions"), sessions);
    root.insert(QStringLiteral("teams"), teams);
    root.insert(QStringLiteral("dualPairings"), QJsonArray());
    // The JSON writer would turn a number it cannot hold into null; such a
    // document is not written at all.
    if (!finite_)
        return std::nullopt;
    // Reached only when the document is written; on failure the caller's list is left as it was.
    if (notes)
        *notes = leftOutNotes();
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace zk_meet_writer

// Uses a fresh Writer for each call, since its counters and collected entries belong to one
// document.
std::optional<QByteArray> ZKMeet::write(const Meet& meet, const std::vector<QUuid>& teamIDs, bool includeResults,
                                        const TeamDatabase& database, const DatabaseIndex& index, QStringList* notes)
{
    return zk_meet_writer::Writer(meet, teamIDs, includeResults, database, index).run(notes);
}

// Pairs each lineup of a relay entry with the round it swims. An event with rounds "F" has one
// lineup, as a timed final. In others, an entry without a prelim lineup gives its legs for the
// prelim alone; with one, it gives both. The words must match those of roundWord, because
// teamObject compares keys built from them.
std::vector<std::pair<RelayLegs, QString>> ZKMeet::relayLegRounds(const MeetEntry& entry, const QString& eventRounds)
{
    if (eventRounds == QLatin1String("F"))
        return {{entry.relayLegs, QStringLiteral("Timed Final")}};
    if (!entry.prelimRelayLegs)
        return {{entry.relayLegs, QStringLiteral("Prelim")}};
    return {{*entry.prelimRelayLegs, QStringLiteral("Prelim")}, {entry.relayLegs, QStringLiteral("Final")}};
}

// Turns a list of dive codes into the records of a dive sheet. Codes that cannot be read are
// skipped, so the result can be empty, and teamObject then writes no sheet.
QJsonArray ZKDiveSheetData::diveRecords(const QStringList& codes)
{
    QJsonArray dives;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const std::optional<NormalizedDiveCode> code = normalizedDiveCode(codes.at(i));
        if (!code)
            continue;
        QJsonObject dive;
        // The round is the place in the list, not a count of dives written: if the second of three
        // codes cannot be read, the others keep rounds 1 and 3.
        dive.insert(QStringLiteral("round"), qint64(i) + 1);
        dive.insert(QStringLiteral("code"), code->code);
        dive.insert(QStringLiteral("voluntary"), code->voluntary);
        dives.append(dive);
    }
    return dives;
}

} // namespace qvl
