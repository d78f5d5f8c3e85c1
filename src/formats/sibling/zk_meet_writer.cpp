// Writing a meet of the database as a sibling meet document.

#include "analysis/athlete_ages.h"
#include "analysis/best_time.h"
#include "analysis/entry_time.h"
#include "formats/hytek/hy3_entries_writer.h"
#include "formats/sibling/zk_event_codes.h"
#include "formats/sibling/zk_meet.h"
#include "formats/sibling/zk_meet_fields.h"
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
namespace {

constexpr qint64 referenceMSecs = 978307200000LL; // 2001-01-01T00:00:00Z

QString courseCode(Course course)
{
    switch (course) {
    case Course::scm: return QStringLiteral("SCM");
    case Course::lcm: return QStringLiteral("LCM");
    default: return QStringLiteral("SCY");
    }
}

QString genderLetter(Gender gender)
{
    switch (gender) {
    case Gender::female: return QStringLiteral("F");
    case Gender::mixed: return QStringLiteral("X");
    default: return QStringLiteral("M");
    }
}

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

// The round text of a swim. A time trial and a swim-off are named so that
// the reader's round rules give them back; the swim-off's event says so too.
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

// The key under which the reader gathers a relay's legs: event index, team
// code, relay letter and round text.
// A swim's own age group when it is not its event's: relays of one event,
// team and letter in several age groups are several relays.
std::optional<std::pair<qint64, qint64>> ownAges(const SwimResult& r, const MeetEvent& e)
{
    if (r.highAge < 1 || (r.lowAge == e.lowAge && r.highAge == e.highAge))
        return std::nullopt;
    return std::pair{r.lowAge, r.highAge};
}

QString legKey(qint64 position, const QString& teamCode, const QString& letter, const QString& round,
               const std::optional<std::pair<qint64, qint64>>& ages = std::nullopt)
{
    QString key = QString::number(position) + QLatin1Char('|') + teamCode.toUpper() + QLatin1Char('|') + letter
        + QLatin1Char('|') + round.toLower();
    if (ages)
        key += QLatin1Char('|') + QString::number(ages->first) + QLatin1Char('-') + QString::number(ages->second);
    return key;
}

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

// An entry made from a written swim: `key` is its exhibition key (empty
// for a relay leg), `round` the round text of the exhibition swim.
struct MadeEntry {
    QString key;
    QString round;
    QJsonObject entry;
};

// Builds the tree and remembers whether any number could not be written.
class Writer {
public:
    Writer(const Meet& meet, const std::vector<QUuid>& teamIDs, bool includeResults, const TeamDatabase& db,
           const DatabaseIndex& index)
        : meet_(meet), teamIDs_(teamIDs), includeResults_(includeResults), db_(db), index_(index),
          course_(courseFromCode(meet.courseMode.raw.left(1)))
    {
    }

    std::optional<QByteArray> run(QStringList* notes);

private:
    double checked(double v)
    {
        if (!std::isfinite(v))
            finite_ = false;
        return v;
    }
    QJsonValue num(double v) { return QJsonValue(checked(v)); }
    // The members every shape of entry writes; `leg` 0 for no relay leg.
    ZKEntry entryRecord(qint64 position, double seedTime, Course seedCourse, bool exhibition, qint64 heat, qint64 lane,
                        qint64 leg)
    {
        ZKEntry e;
        e.eventIndex = position;
        e.seedTime = checked(seedTime);
        e.seedCourse = courseCode(seedCourse);
        e.convertedTime = 0.0;
        e.isExhibition = exhibition;
        e.isAlternate = false;
        e.scratchStatus = QString();
        e.assignedHeat = heat;
        e.assignedLane = lane;
        e.relayLeg = leg;
        e.relayTeamLetter = QString();
        e.relayTeamAbbr = QString();
        return e;
    }
    QJsonValue dateNumber(const QDateTime& d)
    {
        return num(double(d.toMSecsSinceEpoch() - referenceMSecs) / 1000.0);
    }

    QJsonObject eventObject(const MeetEvent& e, qint64 position);
    QJsonObject resultObject(const SwimResult& r, const MeetEvent& e);
    bool matches(const SwimResult& r, const MeetEvent& e) const;
    // The index of the one written event a swim goes under, if any.
    std::optional<size_t> eventPosition(const SwimResult& r) const;
    // A result names its swimmer by name and team only: the swims of a
    // swimmer whose team lists another of the same sex and name cannot be
    // told apart on reading. Counted once the teams are written.
    void countNamesakeSwims(const std::vector<std::vector<const SwimResult*>>& swimsByEvent);
    static QString namesakeKey(const Athlete& athlete, const QString& teamCode);
    // The document keeps relay legs and exhibition marks on entries, not on
    // results: a written swim's legs become leg entries of its swimmers, and
    // its exhibition mark an exhibition entry of the swimmer or relay.
    void keepOnEntries(const SwimResult& r, const MeetEvent& e, qint64 position);
    QJsonObject resultEntry(const SwimResult& r, const MeetEvent& event, qint64 position, qint64 leg,
                            const QString& round);
    QStringList leftOutNotes() const;
    // Whether a swimmer or relay swam both exhibition and not in one event.
    bool mixedExhibition(const QString& key) const;
    // The entry to write for a made one, if any: a leg as made; an
    // exhibition mark once for the event, or once for each exhibition round
    // when the swimmer also swam there not as exhibition; none when the
    // meet's own entry already marks it.
    std::optional<QJsonObject> madeEntry(const MadeEntry& made);
    std::pair<double, Course> relaySeed(const MeetEntry& entry, const MeetEvent& event, const QUuid& teamID);
    QJsonObject teamObject(const Team& team, const std::vector<const MeetEntry*>& entries);
    QJsonObject sessionObject(const Session& s);

    const Meet& meet_;
    const std::vector<QUuid>& teamIDs_;
    bool includeResults_;
    const TeamDatabase& db_;
    const DatabaseIndex& index_;
    Course course_;
    bool finite_ = true;

    std::vector<MeetEvent> events_;
    QHash<QUuid, qint64> positionByEvent_;
    std::map<qint64, QJsonArray> relaySeeds_;
    std::map<qint64, QJsonArray> diveSheets_;
    QSet<QUuid> writtenTeams_;
    // The swimmers the written swims give entries to, by the team they are
    // listed under, in the order they were met.
    std::map<QUuid, std::vector<QUuid>> resultSwimmers_;
    // Leg key + "|" + leg number -> the swimmer a written swim had there.
    QHash<QString, QUuid> resultLegs_;
    QSet<QString> exhibitionWritten_;
    // Keys of the exhibition entries the meet's own entries gave, which a
    // swim's mark need not repeat; an individual's is kept per athlete.
    QSet<QString> entryExhibitions_;
    // Those entries by team and swimmer, and the relays' exhibition seed
    // entries by event index, each with its exhibition key (empty for a leg).
    // An exhibition entry also keeps the round text of the swim it was made
    // from (see `madeEntry`).
    std::map<std::pair<QUuid, QUuid>, std::vector<MadeEntry>> resultEntryKeys_;
    std::map<qint64, std::vector<MadeEntry>> resultSeeds_;
    // Exhibition keys whose entry was given out already.
    QSet<QString> exhibitionGiven_;
    // Swimmer or relay of an event -> (an exhibition swim seen, another seen).
    QHash<QString, std::pair<bool, bool>> exhibitionByKey_;
    qsizetype otherCourse_ = 0;
    // Back, breast and fly relay events, which the sibling program reads as
    // freestyle relays.
    QSet<QUuid> strokeRelayEvents_;
    qsizetype legsBeyondFour_ = 0;
    qsizetype legsByNameOnly_ = 0;
    qsizetype legsOfTeamsNotWritten_ = 0;
    qsizetype exhibitionsOfTeamsNotWritten_ = 0;
    qsizetype entryLegsReplaced_ = 0;
    qsizetype noEvent_ = 0;
    qsizetype namesakeSwims_ = 0;
    // Name key (see `namesakeKey`) -> athletes the document lists under it.
    QHash<QString, qsizetype> listedNames_;
    qsizetype leadOffs_ = 0;
    // A team's best relay time is looked up once per race, not once per
    // relay and leg: the search walks every swim of the database.
    std::map<std::tuple<QUuid, int, qint64, int, int>, double> relayBest_;
};

QJsonObject Writer::eventObject(const MeetEvent& e, qint64 position)
{
    const qint64 lanes = meet_.lanes;
    QJsonObject o;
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
    o.insert(QStringLiteral("distance"), e.isDiving() ? 0 : e.distance);
    o.insert(QStringLiteral("stroke"), zkStrokeLetter(e));
    if (e.isRelay && (e.stroke == Stroke::back || e.stroke == Stroke::breast || e.stroke == Stroke::fly)) {
        MeetEvent individual = e;
        individual.isRelay = false;
        o.insert(QStringLiteral("relayStroke"), zkStrokeLetter(individual));
        strokeRelayEvents_.insert(e.id);
    }
    o.insert(QStringLiteral("divingBoard"), ZKEvent::boardWord(e.diveBoard, e.numDives));
    o.insert(QStringLiteral("numDives"), e.numDives);
    o.insert(QStringLiteral("roundFormat"), zkRoundFormat(e.rounds));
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
    o.insert(QStringLiteral("maxAge"), e.highAge < 99 ? e.highAge : 0);
    // The sibling program's top ages stop at 98 (0 is none); a top it reads
    // as another is kept beside them.
    const auto [readLow, readHigh] = ZKEvent::ageRange(ZKEvent::ageGroupCode(e.lowAge, e.highAge), e.lowAge,
                                                       e.highAge < 99 ? e.highAge : 0);
    if (readHigh != e.highAge)
        o.insert(QStringLiteral("highAge"), e.highAge);
    if (e.isDiving())
        if (const std::optional<QString> column = ZKEvent::ddColumnOverride(e.diveBoard, e.numDives, db_))
            o.insert(QStringLiteral("divingDDColumnRaw"), *column);
    return o;
}

QJsonObject Writer::resultObject(const SwimResult& r, const MeetEvent& e)
{
    const QString round = roundWord(r.round, e.rounds);
    const Athlete* athlete = index_.athlete(r.athleteID);
    QString teamAbbr = index_.teamCode(r.teamID);
    if (!r.teamID && athlete)
        teamAbbr = index_.teamCode(athlete->teamID);
    const bool diving = r.isDiving();
    ZKResult x;
    x.round = round;
    x.heat = r.heat;
    x.lane = r.lane;
    x.finishTime = checked(diving ? r.divePointsTotal : r.time);
    x.padTime = diving ? 0.0 : checked(r.time);
    x.place = r.place;
    x.points = checked(r.points);
    x.status = statusWord(r.status);
    x.dqCode = r.dqCode;
    x.reactionTime = checked(r.reactionTime);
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
    if (r.seedTime && *r.seedTime > 0)
        x.seedTime = checked(*r.seedTime);
    if (r.ageAtMeet >= 1)
        x.age = r.ageAtMeet;
    if (const auto ages = ownAges(r, e)) {
        x.lowAge = ages->first;
        x.highAge = ages->second;
    }
    // Keys the sibling program keeps that the reader does not.
    QJsonObject o = zk_meet::recordToJson(x);
    o.insert(QStringLiteral("backupTime"), 0);
    o.insert(QStringLiteral("importedScore"), -1);
    return o;
}

bool Writer::matches(const SwimResult& r, const MeetEvent& e) const
{
    return r.stroke == e.stroke && (e.isDiving() || r.distance == e.distance) && r.isRelay == e.isRelay
        && r.gender == e.gender && (r.eventNumber == e.number || r.eventNumber == 0);
}

QString Writer::namesakeKey(const Athlete& athlete, const QString& teamCode)
{
    return athlete.lastName.toLower() + QLatin1Char('|') + athlete.firstName.toLower() + QLatin1Char('|')
        + teamCode.toUpper() + QLatin1Char('|') + rawValue(athlete.gender);
}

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
        if (r.lowAge == e.lowAge && r.highAge == e.highAge)
            return i;
        if (!sameRace)
            sameRace = i;
    }
    return sameRace;
}

// An entry made from a swim: `leg` 0 for an exhibition mark, else the leg
// the swimmer swam; `round` is the swim's round text for a leg.
QJsonObject Writer::resultEntry(const SwimResult& r, const MeetEvent& event, qint64 position, qint64 leg,
                                const QString& round)
{
    ZKEntry e = entryRecord(position, r.seedTime.value_or(0), course_, r.isExhibition, r.heat, r.lane, leg);
    if (r.isRelay) {
        e.relayTeamLetter = r.relayLetter;
        e.relayTeamAbbr = index_.teamCode(r.teamID);
        e.relayRound = round;
        if (const auto ages = ownAges(r, event)) {
            e.relayLowAge = ages->first;
            e.relayHighAge = ages->second;
        }
    }
    if (leg == 0)
        e.isBonus = r.isBonus.value_or(false);
    return zk_meet::recordToJson(e);
}

void Writer::keepOnEntries(const SwimResult& r, const MeetEvent& e, qint64 position)
{
    if (!r.isDiving() && r.course != course_)
        ++otherCourse_;
    const QString round = roundWord(r.round, e.rounds);
    const Athlete* athlete = index_.athlete(r.athleteID);
    std::optional<QUuid> teamID = r.teamID;
    if (!teamID && athlete && !r.isRelay)
        teamID = athlete->teamID;
    const QString code = index_.teamCode(teamID);
    const bool teamWritten = teamID && writtenTeams_.contains(*teamID);
    auto listUnder = [&](const QUuid& swimmer, MadeEntry made) {
        std::vector<QUuid>& swimmers = resultSwimmers_[*teamID];
        if (std::find(swimmers.begin(), swimmers.end(), swimmer) == swimmers.end())
            swimmers.push_back(swimmer);
        resultEntryKeys_[{*teamID, swimmer}].push_back(std::move(made));
    };

    QString exhibitionKey;
    if (r.isRelay)
        exhibitionKey = QString::number(position) + QLatin1Char('|') + code.toUpper() + QLatin1Char('|') + r.relayLetter
            + (ownAges(r, e) ? QLatin1Char('|') + QString::number(r.lowAge) + QLatin1Char('-') + QString::number(r.highAge)
                             : QString());
    else if (athlete)
        exhibitionKey = QString::number(position) + QLatin1Char('|') + athlete->lastName.toLower() + QLatin1Char('|')
            + athlete->firstName.toLower() + QLatin1Char('|') + code.toUpper();
    if (!exhibitionKey.isEmpty()) {
        std::pair<bool, bool>& seen = exhibitionByKey_[exhibitionKey];
        (r.isExhibition ? seen.first : seen.second) = true;
        const QString roundKey = exhibitionKey + QLatin1Char('|') + round.toLower();
        if (r.isExhibition && !exhibitionWritten_.contains(roundKey)) {
            const bool first = std::none_of(exhibitionWritten_.cbegin(), exhibitionWritten_.cend(),
                                            [&](const QString& k) { return k.startsWith(exhibitionKey + u'|'); });
            exhibitionWritten_.insert(roundKey);
            MadeEntry made{exhibitionKey, round, resultEntry(r, e, position, 0, QString())};
            if (!teamWritten) {
                if (first)
                    ++exhibitionsOfTeamsNotWritten_;
            } else if (r.isRelay) {
                resultSeeds_[position].push_back(std::move(made));
            } else {
                listUnder(athlete->id, std::move(made));
            }
        }
    }

    if (!r.isRelay)
        return;
    const size_t slots = std::max(r.relayLegs.size(), size_t(r.relayLegNames.size()));
    for (size_t i = 0; i < slots; ++i) {
        const Athlete* swimmer = index_.athlete(i < r.relayLegs.size() ? r.relayLegs[i] : std::nullopt);
        if (!swimmer) {
            if (i < size_t(r.relayLegNames.size()) && !r.relayLegNames.at(qsizetype(i)).trimmed().isEmpty())
                ++legsByNameOnly_;
            continue;
        }
        if (i >= 4) {
            ++legsBeyondFour_;
            continue;
        }
        if (!teamWritten) {
            ++legsOfTeamsNotWritten_;
            continue;
        }
        const QString key =
            legKey(position, code, r.relayLetter, round, ownAges(r, e)) + QLatin1Char('|') + QString::number(i + 1);
        if (resultLegs_.contains(key))
            continue;
        resultLegs_.insert(key, swimmer->id);
        listUnder(swimmer->id, MadeEntry{QString(), QString(), resultEntry(r, e, position, qint64(i) + 1, round)});
    }
}

QStringList Writer::leftOutNotes() const
{
    QStringList notes;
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

bool Writer::mixedExhibition(const QString& key) const
{
    const auto seen = exhibitionByKey_.constFind(key);
    return seen != exhibitionByKey_.constEnd() && seen->first && seen->second;
}

std::optional<QJsonObject> Writer::madeEntry(const MadeEntry& made)
{
    if (made.key.isEmpty())
        return made.entry;
    if (entryExhibitions_.contains(made.key))
        return std::nullopt;
    if (mixedExhibition(made.key)) {
        // The reader takes an exhibition entry's round, where it has one,
        // as the only round it marks.
        QJsonObject o = made.entry;
        o.insert(QStringLiteral("relayRound"), made.round);
        return o;
    }
    if (exhibitionGiven_.contains(made.key))
        return std::nullopt;
    exhibitionGiven_.insert(made.key);
    return made.entry;
}

std::pair<double, Course> Writer::relaySeed(const MeetEntry& entry, const MeetEvent& event, const QUuid& teamID)
{
    if (entry.customTime)
        return {*entry.customTime, entry.customCourse.value_or(course_)};
    const auto key = std::make_tuple(teamID, int(event.stroke), event.distance, int(event.gender), int(course_));
    auto found = relayBest_.find(key);
    if (found == relayBest_.end()) {
        const std::optional<BestTime> best =
            bestRelayTime(teamID, event.stroke, event.distance, event.gender, course_, db_, index_);
        found = relayBest_.emplace(key, best ? best->time : 0.0).first;
    }
    return {found->second, course_};
}

QJsonObject Writer::teamObject(const Team& team, const std::vector<const MeetEntry*>& entries)
{
    // The athletes: those the entries name, or the team's active athletes.
    std::vector<QUuid> ids;
    QSet<QUuid> seen;
    auto take = [&](const std::optional<QUuid>& id) {
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            ids.push_back(*id);
        }
    };
    for (const MeetEntry* e : entries) {
        take(e->athleteID);
        for (const std::optional<QUuid>& leg : e->relayLegs)
            take(leg);
        if (e->prelimRelayLegs)
            for (const std::optional<QUuid>& leg : *e->prelimRelayLegs)
                take(leg);
    }
    if (ids.empty())
        for (const Athlete& a : db_.athletes)
            if (a.teamID == team.id && !a.isInactive)
                take(a.id);
    // Swimmers whose legs or exhibition marks only the team's swims hold.
    if (const auto swimmers = resultSwimmers_.find(team.id); swimmers != resultSwimmers_.end())
        for (const QUuid& id : swimmers->second)
            take(id);
    std::vector<const Athlete*> athletes;
    for (const QUuid& id : ids)
        if (const Athlete* a = index_.athlete(id))
            athletes.push_back(a);
    std::stable_sort(athletes.begin(), athletes.end(), [](const Athlete* a, const Athlete* b) {
        return a->lastName.toLower() + QLatin1Char('|') + a->firstName.toLower()
            < b->lastName.toLower() + QLatin1Char('|') + b->firstName.toLower();
    });

    // Relay seed entries.
    for (const MeetEntry* e : entries) {
        if (!e->isRelay || !e->eventID || !positionByEvent_.contains(*e->eventID))
            continue;
        const qint64 position = positionByEvent_.value(*e->eventID);
        const auto [time, course] = relaySeed(*e, events_[size_t(position)], team.id);
        ZKEntry seed = entryRecord(position, time, course, e->isExhibition, e->heat, e->lane, 0);
        seed.isAlternate = e->isAlternate;
        seed.relayTeamLetter = e->relayLetter;
        seed.relayTeamAbbr = team.code;
        seed.relayRound = QString();
        seed.isBonus = e->isBonus;
        relaySeeds_[position].append(zk_meet::recordToJson(seed));
        if (e->isExhibition)
            entryExhibitions_.insert(QString::number(position) + QLatin1Char('|') + team.code.toUpper()
                                     + QLatin1Char('|') + e->relayLetter);
    }

    QJsonArray athleteArray;
    for (const Athlete* athlete : athletes) {
        QJsonArray entryArray;
        for (const MeetEntry* e : entries) {
            if (e->athleteID != athlete->id || e->isRelay || !e->eventID || !positionByEvent_.contains(*e->eventID))
                continue;
            const qint64 position = positionByEvent_.value(*e->eventID);
            const MeetEvent& event = events_[size_t(position)];
            const EntryTime time = entryTime(*athlete, event, meet_, e, db_, index_);
            ZKEntry entry = entryRecord(position, time.sourceTime.value_or(time.time),
                                        time.sourceCourse.value_or(time.course), e->isExhibition, e->heat, e->lane, 0);
            if (time.converted)
                entry.convertedTime = checked(time.time);
            entry.isAlternate = e->isAlternate;
            entry.isBonus = e->isBonus;
            entryArray.append(zk_meet::recordToJson(entry));
            if (e->isExhibition)
                entryExhibitions_.insert(QString::number(position) + QLatin1Char('|') + athlete->lastName.toLower()
                                         + QLatin1Char('|') + athlete->firstName.toLower() + QLatin1Char('|')
                                         + team.code.toUpper());
            if (event.isDiving()) {
                const QJsonArray dives = ZKDiveSheetData::diveRecords(e->diveList.value_or(QStringList{}));
                if (!dives.isEmpty()) {
                    QJsonObject data;
                    data.insert(QStringLiteral("dives"), dives);
                    data.insert(QStringLiteral("records"), QJsonArray());
                    data.insert(QStringLiteral("isCut"), false);
                    const ZKDiveSheet sheet{athlete->firstName, athlete->lastName, team.code, 0,
                                            QString::fromLatin1(
                                                QJsonDocument(data).toJson(QJsonDocument::Compact).toBase64())};
                    diveSheets_[position].append(zk_meet::recordToJson(sheet));
                }
            }
        }
        for (const MeetEntry* e : entries) {
            if (!e->isRelay || !e->eventID || !positionByEvent_.contains(*e->eventID))
                continue;
            const qint64 position = positionByEvent_.value(*e->eventID);
            const MeetEvent& event = events_[size_t(position)];
            for (const auto& [legs, roundWord] : ZKMeet::relayLegRounds(*e, event.rounds)) {
                qint64 leg = 0;
                for (size_t i = 0; i < legs.size() && i < 4; ++i)
                    if (legs[i] == athlete->id) {
                        leg = qint64(i) + 1;
                        break;
                    }
                if (leg == 0)
                    continue;
                // A lineup a written swim gives for this relay and round is
                // what was swum; the entry's own is left for it.
                const QString key = legKey(position, team.code, e->relayLetter, roundWord) + QLatin1Char('|')
                    + QString::number(leg);
                if (const auto swum = resultLegs_.constFind(key); swum != resultLegs_.constEnd()) {
                    if (*swum != athlete->id)
                        ++entryLegsReplaced_;
                    continue;
                }
                const auto [time, course] = relaySeed(*e, event, team.id);
                ZKEntry legEntry = entryRecord(position, time, course, e->isExhibition, e->heat, e->lane, leg);
                legEntry.relayTeamLetter = e->relayLetter;
                legEntry.relayTeamAbbr = team.code;
                legEntry.relayRound = roundWord;
                entryArray.append(zk_meet::recordToJson(legEntry));
            }
        }
        if (const auto made = resultEntryKeys_.find({team.id, athlete->id}); made != resultEntryKeys_.end())
            for (const MadeEntry& m : made->second)
                if (const std::optional<QJsonObject> o = madeEntry(m))
                    entryArray.append(*o);
        listedNames_[namesakeKey(*athlete, team.code)] += 1;
        QJsonObject a;
        a.insert(QStringLiteral("firstName"), athlete->firstName);
        a.insert(QStringLiteral("lastName"), athlete->lastName);
        a.insert(QStringLiteral("preferredName"), athlete->preferredName);
        a.insert(QStringLiteral("gender"), genderLetter(athlete->gender));
        a.insert(QStringLiteral("age"), ageAtMeet(*athlete, meet_));
        a.insert(QStringLiteral("year"), athlete->schoolYear);
        a.insert(QStringLiteral("registrationID"), athlete->registrationID);
        a.insert(QStringLiteral("citizenOf"), athlete->registration.citizenship);
        a.insert(QStringLiteral("entries"), entryArray);
        if (athlete->birthDate)
            a.insert(QStringLiteral("birthDate"), dateNumber(*athlete->birthDate));
        athleteArray.append(a);
    }

    const Coach* coach = nullptr;
    for (const Coach& c : db_.coaches)
        if (c.teamID == team.id && c.isHead) {
            coach = &c;
            break;
        }
    if (!coach)
        for (const Coach& c : db_.coaches)
            if (c.teamID == team.id) {
                coach = &c;
                break;
            }
    QJsonObject t;
    t.insert(QStringLiteral("abbreviation"), team.code);
    t.insert(QStringLiteral("name"), team.name);
    t.insert(QStringLiteral("shortName"), team.shortName.isEmpty() ? team.code : team.shortName);
    t.insert(QStringLiteral("lsc"), team.lsc);
    t.insert(QStringLiteral("coach"), coach ? coach->fullName() : QString());
    t.insert(QStringLiteral("address"), team.address);
    t.insert(QStringLiteral("city"), team.city);
    t.insert(QStringLiteral("state"), team.state);
    t.insert(QStringLiteral("zip"), team.zip);
    t.insert(QStringLiteral("email"), coach ? coach->email : team.email);
    t.insert(QStringLiteral("phone"), coach ? coach->phone : team.dayPhone);
    t.insert(QStringLiteral("entryStatus"), QStringLiteral("Entered"));
    t.insert(QStringLiteral("athletes"), athleteArray);
    return t;
}

QJsonObject Writer::sessionObject(const Session& s)
{
    QJsonArray indices;
    for (size_t i = 0; i < events_.size(); ++i)
        if (events_[i].session == s.number)
            indices.append(qint64(i));
    QDateTime day;
    if (s.date) {
        day = s.date->toLocalTime().date().startOfDay();
    } else {
        const QDate start = meet_.startDate.toLocalTime().date();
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

std::optional<QByteArray> Writer::run(QStringList* notes)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Team* firstTeam = teamIDs_.empty() ? nullptr : index_.team(teamIDs_.front());
    events_ = meet_.entryEvents();
    if (events_.empty())
        events_ = meet_.resultEvents();
    for (size_t i = 0; i < events_.size(); ++i)
        positionByEvent_.insert(events_[i].id, qint64(i));
    for (const QUuid& id : teamIDs_)
        if (index_.team(id))
            writtenTeams_.insert(id);

    std::vector<const SwimResult*> results;
    if (includeResults_)
        for (const SwimResult& r : db_.results)
            if (r.meetID == meet_.id)
                results.push_back(&r);

    std::vector<QJsonObject> eventObjects;
    eventObjects.reserve(events_.size());
    std::vector<std::vector<const SwimResult*>> swimsByEvent(events_.size());
    for (const SwimResult* r : results) {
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
        QJsonArray list;
        std::vector<const SwimResult*> swimOffList;
        for (const SwimResult* r : swimsByEvent[i]) {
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
        const QString key = e.id.toString(QUuid::WithoutBraces);
        eventObjects[parent].insert(QStringLiteral("stableID"), key);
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
    countNamesakeSwims(swimsByEvent);

    for (const auto& [position, made] : resultSeeds_)
        for (const MadeEntry& m : made)
            if (const std::optional<QJsonObject> o = madeEntry(m))
                relaySeeds_[position].append(*o);
    for (const auto& [position, list] : relaySeeds_)
        eventObjects[size_t(position)].insert(QStringLiteral("relaySeedEntries"), list);
    for (const auto& [position, list] : diveSheets_)
        eventObjects[size_t(position)].insert(QStringLiteral("diveSheets"), list);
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
    root.insert(QStringLiteral("ageUpDate"), dateNumber(meet_.ageUpDate.value_or(meet_.startDate)));
    root.insert(QStringLiteral("hostLSC"), !meet_.hostLSC.isEmpty() ? meet_.hostLSC
                                           : firstTeam              ? firstTeam->lsc
                                                                    : QString());
    root.insert(QStringLiteral("hostTeam"), !meet_.hostTeamCode.isEmpty() ? meet_.hostTeamCode
                                            : firstTeam                    ? firstTeam->code
                                                                           : QString());
    root.insert(QStringLiteral("sanction"), meet_.sanction);
    root.insert(QStringLiteral("filePath"), QString());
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
    if (notes)
        *notes = leftOutNotes();
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace
} // namespace zk_meet_writer

std::optional<QByteArray> ZKMeet::write(const Meet& meet, const std::vector<QUuid>& teamIDs, bool includeResults,
                                        const TeamDatabase& database, const DatabaseIndex& index, QStringList* notes)
{
    return zk_meet_writer::Writer(meet, teamIDs, includeResults, database, index).run(notes);
}

std::vector<std::pair<RelayLegs, QString>> ZKMeet::relayLegRounds(const MeetEntry& entry, const QString& eventRounds)
{
    if (eventRounds == QLatin1String("F"))
        return {{entry.relayLegs, QStringLiteral("Timed Final")}};
    if (!entry.prelimRelayLegs)
        return {{entry.relayLegs, QStringLiteral("Prelim")}};
    return {{*entry.prelimRelayLegs, QStringLiteral("Prelim")}, {entry.relayLegs, QStringLiteral("Final")}};
}

QJsonArray ZKDiveSheetData::diveRecords(const QStringList& codes)
{
    QJsonArray dives;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const std::optional<NormalizedDiveCode> code = normalizedDiveCode(codes.at(i));
        if (!code)
            continue;
        QJsonObject dive;
        dive.insert(QStringLiteral("round"), qint64(i) + 1);
        dive.insert(QStringLiteral("code"), code->code);
        dive.insert(QStringLiteral("voluntary"), code->voluntary);
        dives.append(dive);
    }
    return dives;
}

} // namespace qvl
