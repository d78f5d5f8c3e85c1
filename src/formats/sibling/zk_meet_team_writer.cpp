// Writing the teams of a sibling meet document: their athletes and entries,
// the relays' seed entries, and the entries a written swim's relay legs and
// exhibition marks become.

#include "formats/sibling/zk_meet_writer.h"

#include "analysis/athlete_ages.h"
#include "analysis/best_time.h"
#include "analysis/entry_time.h"
#include "formats/hytek/hy3_entries_writer.h"
#include "formats/sibling/zk_event_codes.h"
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

namespace qvl::zk_meet_writer {

// An entry made from a swim: `leg` 0 for an exhibition mark, else the leg
// the swimmer swam; `round` is the swim's round text for a leg.
QJsonObject Writer::resultEntry(const SwimResult& r, const MeetEvent& event, qint64 position, qint64 leg,
                                const QString& round)
{
    // A swim without a seed time gives 0 here, and the course is the meet's even when the swim was
    // in another; the swim's own course goes on its result instead.
    ZKEntry e = entryRecord(position, r.seedTime.value_or(0), course_, r.isExhibition, r.heat, r.lane, leg);
    if (r.isRelay) {
        e.relayTeamLetter = r.relayLetter;
        e.relayTeamAbbr = index_.teamCode(r.teamID);
        e.relayRound = round;
        // The ages are set only where the relay's range differs from its event's, so an ordinary
        // relay's entry carries none.
        if (const auto ages = ownAges(r, event)) {
            e.relayLowAge = ages->first;
            e.relayHighAge = ages->second;
        }
        // Empty unless several relays share one key; numberRelays must have gone over this event's
        // swims before this is read.
        e.relayNumber = relayNumber(r);
    }
    if (leg == 0)
        e.isBonus = r.isBonus.value_or(false);
    return zk_meet::recordToJson(e);
}

// Records what one written swim implies for the team lists: its swimmer, its exhibition mark and
// its relay legs. Nothing goes into the document here; teamObject and run pick the collected
// entries up later, so run calls this for the swims before it builds the first team. For a
// swim-off, the position lies past the end of events_, which is why the event is passed beside it.
void Writer::keepOnEntries(const SwimResult& r, const MeetEvent& e, qint64 position)
{
    if (!r.isDiving() && r.course != course_)
        ++otherCourse_;
    const QString round = roundWord(r.round, e.rounds);
    const Athlete* athlete = index_.athlete(r.athleteID);
    // An individual swim that names no team counts for its swimmer's own team. A relay gets no
    // such fallback and stays without one.
    std::optional<QUuid> teamID = r.teamID;
    if (!teamID && athlete && !r.isRelay)
        teamID = athlete->teamID;
    const QString code = index_.teamCode(teamID);
    const bool teamWritten = teamID && writtenTeams_.contains(*teamID);
    // Dereferences teamID, so it may be called only where teamWritten holds. A swimmer is listed
    // once per team, while each made entry is kept.
    auto listUnder = [&](const QUuid& swimmer, MadeEntry made) {
        std::vector<QUuid>& swimmers = resultSwimmers_[*teamID];
        if (std::find(swimmers.begin(), swimmers.end(), swimmer) == swimmers.end())
            swimmers.push_back(swimmer);
        resultEntryKeys_[{*teamID, swimmer}].push_back(std::move(made));
    };

    QString exhibitionKey;
    // Identifies the relay across rounds: position 4, team ABC, letter A, own ages 11-12 and
    // number 2 give "4|ABC|A|11-12|#2". The last two parts are missing where the relay has the
    // event's ages or needs no number.
    if (r.isRelay)
        exhibitionKey = QString::number(position) + QLatin1Char('|') + code.toUpper() + QLatin1Char('|') + r.relayLetter
            + (ownAges(r, e) ? QLatin1Char('|') + QString::number(r.lowAge) + QLatin1Char('-') + QString::number(r.highAge)
                             : QString())
            + numberedKey(r);
    else if (athlete)
        exhibitionKey = QString::number(position) + QLatin1Char('|') + athlete->lastName.toLower() + QLatin1Char('|')
            + athlete->firstName.toLower() + QLatin1Char('|') + code.toUpper();
    // The key stays empty for an individual swim whose athlete is not in the index. Past this test
    // a swim that is not a relay has an athlete, which the listUnder call below relies on.
    if (!exhibitionKey.isEmpty()) {
        // Records whether the key was seen as exhibition (first) and as not (second). Both kinds
        // of swim must pass here, or mixedExhibition could not tell a mark for one round from a
        // mark for the whole event.
        std::pair<bool, bool>& seen = exhibitionByKey_[exhibitionKey];
        (r.isExhibition ? seen.first : seen.second) = true;
        // One mark is made per round: exhibition swims in prelim and final make two, and madeEntry
        // later decides whether both are needed.
        const QString roundKey = exhibitionKey + QLatin1Char('|') + round.toLower();
        if (r.isExhibition && !exhibitionWritten_.contains(roundKey)) {
            // Must be worked out before the insert below: the round key starts with the same
            // prefix and would count as an earlier mark. It makes a swimmer or relay of a team not
            // written count once, however many rounds it swam.
            const bool first = std::none_of(exhibitionWritten_.cbegin(), exhibitionWritten_.cend(),
                                            [&](const QString& k) { return k.startsWith(exhibitionKey + u'|'); });
            exhibitionWritten_.insert(roundKey);
            MadeEntry made{exhibitionKey, round, resultEntry(r, e, position, 0, QString())};
            if (!teamWritten) {
                if (first)
                    ++exhibitionsOfTeamsNotWritten_;
            } else if (r.isRelay) {
                // A relay's mark belongs with the event's seed entries, not on a swimmer's list;
                // run adds it after the teams are built.
                resultSeeds_[position].push_back(std::move(made));
            } else {
                listUnder(athlete->id, std::move(made));
            }
        }
    }

    if (!r.isRelay) {
        // A result names its swimmer by name and the team it gives; the
        // reader finds them on that team's list, and makes an athlete
        // without a birth date of one it does not find there. Swimmers
        // without an entry of the meet, inactive ones and those swimming for
        // another team than their own are listed there too.
        if (athlete && teamWritten) {
            std::vector<QUuid>& swimmers = resultSwimmers_[*teamID];
            if (std::find(swimmers.begin(), swimmers.end(), athlete->id) == swimmers.end())
                swimmers.push_back(athlete->id);
        }
        return;
    }
    // A lineup can be known by swimmer, by name or by both, so the longer list sets how many slots
    // are looked at.
    const size_t slots = std::max(r.relayLegs.size(), size_t(r.relayLegNames.size()));
    for (size_t i = 0; i < slots; ++i) {
        const Athlete* swimmer = index_.athlete(i < r.relayLegs.size() ? r.relayLegs[i] : std::nullopt);
        if (!swimmer) {
            // A blank name is an empty slot and is not reported; only a leg with a name but no
            // known athlete counts as lost.
            if (i < size_t(r.relayLegNames.size()) && !r.relayLegNames.at(qsizetype(i)).trimmed().isEmpty())
                ++legsByNameOnly_;
            continue;
        }
        // Tested before the team, so a fifth leg of a team not written is counted once, as beyond
        // the fourth.
        if (i >= 4) {
            ++legsBeyondFour_;
            continue;
        }
        if (!teamWritten) {
            ++legsOfTeamsNotWritten_;
            continue;
        }
        // Position 4, team ABC, letter A, round "Final", second slot gives "4|ABC|A|final|2".
        // teamObject builds keys of this shape from the meet's entries to find the lineup swum.
        const QString key =
            legKey(position, code, r.relayLetter, round, ownAges(r, e)) + numberedKey(r) + QLatin1Char('|')
            + QString::number(i + 1);
        // The first swim to fill a leg keeps it. Relays that would otherwise collide here carry a
        // number in their key.
        if (resultLegs_.contains(key))
            continue;
        resultLegs_.insert(key, swimmer->id);
        // The empty key marks a leg, which madeEntry passes through without the exhibition rules.
        listUnder(swimmer->id, MadeEntry{QString(), QString(), resultEntry(r, e, position, qint64(i) + 1, round)});
    }
}

// True when the swimmer or relay behind the key swam the event both as exhibition and not. It is
// reliable only once the meet's swims have gone through keepOnEntries.
bool Writer::mixedExhibition(const QString& key) const
{
    const auto seen = exhibitionByKey_.constFind(key);
    return seen != exhibitionByKey_.constEnd() && seen->first && seen->second;
}

// Decides whether an entry made from a swim is written, and in what form. The meet's own
// exhibition entries must already be in entryExhibitions_, so teamObject calls this after writing
// the athlete's entries and run calls it after the last team.
std::optional<QJsonObject> Writer::madeEntry(const MadeEntry& made)
{
    if (made.key.isEmpty())
        return made.entry;
    // The meet's own entry already marks this event as exhibition; a second entry would only
    // repeat it.
    if (entryExhibitions_.contains(made.key))
        return std::nullopt;
    if (mixedExhibition(made.key)) {
        // The reader takes an exhibition entry's round, where it has one,
        // as the only round it marks.
        QJsonObject o = made.entry;
        o.insert(QStringLiteral("relayRound"), made.round);
        return o;
    }
    // Where all swims under the key are exhibition, one entry without a round covers the event, so
    // marks from further rounds are dropped.
    if (exhibitionGiven_.contains(made.key))
        return std::nullopt;
    exhibitionGiven_.insert(made.key);
    return made.entry;
}

// The seed time and course of a relay entry: its custom time if it has one, else the team's best
// for that race in the meet's course, with 0 standing for no best. A custom time without a course
// is taken to be in the meet's.
std::pair<double, Course> Writer::relaySeed(const MeetEntry& entry, const MeetEvent& event, const QUuid& teamID)
{
    if (entry.customTime)
        return {*entry.customTime, entry.customCourse.value_or(course_)};
    // The best time is looked up once per team and race, because seed entries and the legs of the
    // relay's swimmers ask for it again. A missing best is cached too, as 0.
    const auto key = std::make_tuple(teamID, int(event.stroke), event.distance, int(event.gender), int(course_));
    auto found = relayBest_.find(key);
    if (found == relayBest_.end()) {
        const std::optional<BestTime> best =
            bestRelayTime(teamID, event.stroke, event.distance, event.gender, course_, db_, index_);
        found = relayBest_.emplace(key, best ? best->time : 0.0).first;
    }
    return {found->second, course_};
}

// Builds one team and, along the way, fills state that run reads once all teams are done:
// relaySeeds_, diveSheets_, entryExhibitions_ and listedNames_. Entries must be those of this team
// only, and keepOnEntries must have seen the swims first.
QJsonObject Writer::teamObject(const Team& team, const std::vector<const MeetEntry*>& entries)
{
    // The athletes: those the entries name, or the team's active athletes.
    std::vector<QUuid> ids;
    QSet<QUuid> seen;
    // Keeps the first appearance of each swimmer, so one named by several entries and lineups is
    // listed once.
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
    // The roster stands in only when the entries name nobody. This has to come before the swimmers
    // of the results are added, or a single swim would suppress the roster.
    if (ids.empty())
        for (const Athlete& a : db_.athletes)
            if (a.teamID == team.id && !a.isInactive)
                take(a.id);
    // Swimmers whose swims, legs or exhibition marks only the team's swims
    // hold.
    if (const auto swimmers = resultSwimmers_.find(team.id); swimmers != resultSwimmers_.end())
        for (const QUuid& id : swimmers->second)
            take(id);
    std::vector<const Athlete*> athletes;
    // Swimmers the index does not know are dropped here, so the rest of the method works with
    // valid pointers.
    for (const QUuid& id : ids)
        if (const Athlete* a = index_.athlete(id))
            athletes.push_back(a);
    // Sorted by name without regard to case; swimmers of the same name keep the order in which
    // they were taken.
    std::stable_sort(athletes.begin(), athletes.end(), [](const Athlete* a, const Athlete* b) {
        return a->lastName.toLower() + QLatin1Char('|') + a->firstName.toLower()
            < b->lastName.toLower() + QLatin1Char('|') + b->firstName.toLower();
    });

    // Relay seed entries.
    for (const MeetEntry* e : entries) {
        // An entry is usable only if its event is among those written, since the document refers
        // to events by position.
        if (!e->isRelay || !e->eventID || !positionByEvent_.contains(*e->eventID))
            continue;
        const qint64 position = positionByEvent_.value(*e->eventID);
        const auto [time, course] = relaySeed(*e, events_[size_t(position)], team.id);
        ZKEntry seed = entryRecord(position, time, course, e->isExhibition, e->heat, e->lane, 0);
        seed.isAlternate = e->isAlternate;
        seed.relayTeamLetter = e->relayLetter;
        seed.relayTeamAbbr = team.code;
        // A seed entry stands for the relay in the event as a whole, so its round is blank; the
        // swimmers' leg entries below name theirs.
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
            // Where the entry time comes from another course, the source time and its course are
            // written as the entry, and the converted time goes beside it. A source of 61.50
            // converted to 54.00 is written as 61.50 with 54.00 as convertedTime.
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
                // A sheet is written only if at least one code could be read; it holds the dives
                // as compact JSON in Base64 text.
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
            // Each round's lineup is checked separately, so a swimmer on leg 2 in prelims and leg
            // 4 in finals gets two entries.
            for (const auto& [legs, roundWord] : ZKMeet::relayLegRounds(*e, event.rounds)) {
                // Legs count from 1 and 0 means not in this lineup. A swimmer named twice in it
                // gets the first of the two legs.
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
                // The same swimmer on the leg needs no entry here, because the one made from the
                // swim is added below. Another swimmer means the lineup changed, which is counted
                // for the notes.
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
        // Comes after the athlete's own entries so that madeEntry sees their exhibition marks and
        // does not repeat them.
        if (const auto made = resultEntryKeys_.find({team.id, athlete->id}); made != resultEntryKeys_.end())
            for (const MadeEntry& m : made->second)
                if (const std::optional<QJsonObject> o = madeEntry(m))
                    entryArray.append(*o);
        // Counts athletes the document cannot tell apart. countNamesakeSwims reads this after the
        // last team, so that all lists are included.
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

    // The head coach is preferred, then the first coach listed for the team. With neither, the
    // team's own email and day phone are written and the coach's name is blank.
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

} // namespace qvl::zk_meet_writer
