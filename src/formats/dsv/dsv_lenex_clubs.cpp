/*
 * Sorts a list's persons, starts, results and relays into clubs, then writes those clubs as the
 * CLUBS part of the LENEX text. group() has to run before writeClubs(), since it fills the club
 * groups and the lookup tables that clubIndex(), athlete() and relay() share. writeClubs() then
 * passes each kept club's members to writeAthlete() and writeRelay(), which append to the one
 * writer through writeEntry(), beginResult() and writeSplits(). The groups keep pointers to the
 * starts and results in w, so w must stay in place and unchanged until writing is done. Relay
 * swimmers without a person of their own get an athlete in group(), and memberAthletes carries
 * that id over to writeRelay().
 */
#include "formats/dsv/dsv_lenex_conversion.h"

#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_reader.h"
#include "formats/dsv/dsv_writer.h"
#include "model/saturating_arithmetic.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <limits>

namespace qvl::dsv {

namespace dsv_lenex_clubs {
namespace {

// A swimmer whose first line leaves the birth year blank takes the year
// another line of hers gives (her relay line, a later result), so that she
// is one athlete with one year, whichever line the list puts first.
void takeGivenYear(Person& athlete, const QString& name, qint64 birthYear)
{
    // The name is compared as well because an athlete is also found by id alone, and a line with
    // another name must not lend its year. Once a year is set it stays, so the first line that
    // gives one decides.
    if (athlete.birthYear == 0 && birthYear >= 1 && athlete.name.compare(name, Qt::CaseInsensitive) == 0)
        athlete.birthYear = birthYear;
}

} // namespace
} // namespace dsv_lenex_clubs

namespace to_lenex {

// Joins what a result's comment attribute says: reason "ZU" with the note "X" gives "ZU X", and
// any other reason adds nothing here, leaving just the note. Both parts missing give an empty
// text.
QString comment(const QString& reason, const QString& note)
{
    QStringList parts;
    if (reason == u"ZU")
        parts.append(reason);
    if (!note.isEmpty())
        parts.append(note);
    return parts.join(u' ');
}

// Keeps one swimmer for each position, ordered by position. Given positions 2, 1, 2 in list order
// it returns 1 and the first of the two 2s.
std::vector<const RelayMember*> onePerLeg(std::vector<const RelayMember*> members)
{
    // The sort has to be stable: std::unique keeps the first of equal neighbours, and only a
    // stable sort makes that the swimmer the list names first.
    std::stable_sort(members.begin(), members.end(),
                     [](const RelayMember* x, const RelayMember* y) { return x->position < y->position; });
    members.erase(std::unique(members.begin(), members.end(),
                              [](const RelayMember* x, const RelayMember* y) { return x->position == y->position; }),
                  members.end());
    return members;
}

// The union of two ascending runs of indexes, ascending.
std::vector<size_t> mergedRuns(const std::vector<size_t>* a, const std::vector<size_t>* b)
{
    // A null pointer stands for no run. An index present in both runs comes out once, so {2, 5}
    // and {3, 5} give {2, 3, 5}.
    std::vector<size_t> merged;
    if (a && b)
        std::set_union(a->begin(), a->end(), b->begin(), b->end(), std::back_inserter(merged));
    else if (a)
        merged = *a;
    else if (b)
        merged = *b;
    return merged;
}

// Finds the group a name and number belong to, or appends a new one, so the index returned fits
// clubs at once. Appending can move the groups in memory, so a reference into clubs must not be
// held across a call.
size_t Converter::clubIndex(const QString& name, qint64 number)
{
    // When the list names a single club, everybody belongs to it, whatever name or number their
    // own line gives. Index 0 exists because group() adds the listed clubs before it looks up any.
    if (w.clubs.size() == 1)
        return 0;
    // The first club with the number, or else (for number 0 any, for others
    // one without a number) the first with the name.
    std::optional<size_t> found;
    if (number >= 1) {
        if (const auto i = clubOfNumber.constFind(number); i != clubOfNumber.constEnd())
            found = *i;
    }
    if (!name.isEmpty()) {
        // A line without a number may match any club of that name, but a numbered line only a club
        // that has none, so two clubs with one name and different numbers stay apart. With A (no
        // number) at index 0 and B (number 5) at index 1, the line "A, 5" matches both, and the
        // smaller index, 0, wins.
        const QHash<QString, size_t>& byName = number == 0 ? clubOfName : unnumberedClubOf;
        if (const auto i = byName.constFind(name); i != byName.constEnd())
            found = found ? std::min(*found, *i) : *i;
    }
    if (found)
        return *found;
    ClubGroup added;
    added.club.name = name;
    added.club.number = number;
    clubs.push_back(std::move(added));
    const size_t at = clubs.size() - 1;
    // Existing keys are left alone, so each table goes on pointing to the first club with that
    // number or name.
    if (!clubOfNumber.contains(number))
        clubOfNumber.insert(number, at);
    if (!clubOfName.contains(name))
        clubOfName.insert(name, at);
    if (number == 0 && !unnumberedClubOf.contains(name))
        unnumberedClubOf.insert(name, at);
    return at;
}

// Returns the club's athlete with this id, adding one from person if there is none; for a known id
// the person passed in is ignored. The reference holds only until the next athlete is added to the
// same club, as the vector may then move.
BridgeAthlete& Converter::athlete(size_t club, qint64 id, const Person& person)
{
    std::vector<BridgeAthlete>& list = clubs[club].athletes;
    const auto found = athleteAt.constFind({club, id});
    if (found != athleteAt.constEnd())
        return list[*found];
    athleteAt.insert({club, id}, list.size());
    list.push_back(BridgeAthlete{id, person, {}, {}});
    return list.back();
}

// Works like athlete(), keyed by club and team id: the first team line seen for an id is the one
// kept. The same team id under two clubs makes two relays.
BridgeRelay& Converter::relay(size_t club, const RelayTeam& team)
{
    std::vector<BridgeRelay>& list = clubs[club].relays;
    const auto found = relayAt.constFind({club, team.id});
    if (found != relayAt.constEnd())
        return list[*found];
    relayAt.insert({club, team.id}, list.size());
    BridgeRelay b;
    b.team = team;
    list.push_back(std::move(b));
    return list.back();
}

// The order of the passes matters. Listed clubs come first, so they take the lowest indexes and
// win ties in clubIndex(); listed persons and teams come before results, so that their own lines,
// not the shorter data of a result, describe them.
void Converter::group()
{
    for (const Club& c : w.clubs) {
        clubs.push_back(ClubGroup{c, {}, {}});
        const size_t at = clubs.size() - 1;
        if (!clubOfNumber.contains(c.number))
            clubOfNumber.insert(c.number, at);
        if (!clubOfName.contains(c.name))
            clubOfName.insert(c.name, at);
        if (c.number == 0 && !unnumberedClubOf.contains(c.name))
            unnumberedClubOf.insert(c.name, at);
    }
    QHash<qint64, size_t> personAt;
    // An id may be listed more than once, under different clubs. This table finds the person line
    // that matches a result's club, while personAt gives the first line with the id.
    QHash<ClubPersonKey, size_t> personOfResult;
    for (size_t i = 0; i < w.persons.size(); ++i) {
        const Person& p = w.persons[i];
        if (!personAt.contains(p.id))
            personAt.insert(p.id, i);
        const ClubPersonKey key{p.id, p.clubNumber, p.club};
        if (!personOfResult.contains(key))
            personOfResult.insert(key, i);
        athlete(clubIndex(p.club, p.clubNumber), p.id, p);
    }
    for (const Start& s : w.starts) {
        // A start names only the person's id, so it goes to the club of the first person with that
        // id. A start whose person is not listed has nobody to belong to and is passed over.
        const auto at = personAt.constFind(s.person);
        if (at == personAt.constEnd())
            continue;
        const Person& p = w.persons[*at];
        athlete(clubIndex(p.club, p.clubNumber), p.id, p).entries.push_back(&s);
    }
    for (size_t i = 0; i < w.results.size(); ++i) {
        // resultIDs runs parallel to w.results, and 0 marks a result that is not written. Passing
        // over it here also means that it creates no athlete or club.
        if (resultIDs[i] == 0)
            continue;
        const Result& r = w.results[i];
        // The club is the result's own, not the person's. A swimmer with results for two clubs
        // therefore becomes an athlete in each of them, with the same id.
        const size_t club = clubIndex(r.club, r.clubNumber);
        const Person* known = nullptr;
        Person p;
        if (const auto own = personOfResult.constFind({r.person, r.clubNumber, r.club}); own != personOfResult.constEnd()) {
            known = &w.persons[*own];
        } else if (const auto any = personAt.constFind(r.person); any != personAt.constEnd()) {
            known = &w.persons[*any];
        } else {
            // Nobody with this id is listed, so the athlete is made up from what the result line
            // itself says.
            p.id = r.person;
            p.name = r.name;
            p.dsvID = r.dsvID;
            p.gender = r.gender;
            p.birthYear = r.birthYear;
            p.ageClass = r.ageClass;
            p.nations = r.nations;
            p.club = r.club;
            p.clubNumber = r.clubNumber;
        }
        BridgeAthlete& a = athlete(club, r.person, known ? *known : p);
        dsv_lenex_clubs::takeGivenYear(a.person, r.name, r.birthYear);
        a.results.push_back(&r);
    }
    QHash<qint64, size_t> teamAt;
    for (size_t i = 0; i < w.relayTeams.size(); ++i) {
        const RelayTeam& t = w.relayTeams[i];
        if (!teamAt.contains(t.id))
            teamAt.insert(t.id, i);
        relay(clubIndex(t.club, t.clubNumber), t);
    }
    for (const RelayStart& s : w.relayStarts) {
        const auto at = teamAt.constFind(s.relay);
        if (at == teamAt.constEnd())
            continue;
        const RelayTeam& t = w.relayTeams[*at];
        BridgeRelay& b = relay(clubIndex(t.club, t.clubNumber), t);
        b.starts.push_back(s);
        // Each later start or result with a known event overwrites the gender, so the last one
        // decides. writeRelay() uses this value only when it finds no event itself.
        if (const Event* e = firstRound(s.event))
            b.gender = lenexGender(e->gender);
    }
    for (size_t i = 0; i < w.relayResults.size(); ++i) {
        if (relayResultIDs[i] == 0)
            continue;
        const RelayResult& q = w.relayResults[i];
        const size_t club = clubIndex(q.club, q.clubNumber);
        RelayTeam t;
        if (const auto at = teamAt.constFind(q.relay); at != teamAt.constEnd()) {
            t = w.relayTeams[*at];
        } else {
            // A result whose team is not listed still needs a team. It gets the class "JG" with
            // the bounds 0 and 9999, and no name.
            t.teamNumber = q.teamNumber;
            t.id = q.relay;
            t.classType = QStringLiteral("JG");
            t.minimum = QStringLiteral("0");
            t.maximum = QStringLiteral("9999");
            t.club = q.club;
            t.clubNumber = q.clubNumber;
        }
        BridgeRelay& b = relay(club, t);
        b.results.push_back(&q);
        if (const Event* e = eventOf(q.event, q.round))
            b.gender = lenexGender(e->gender);
    }

    // Relay swimmers described only in the relay lines become athletes with
    // ids no athlete of any club uses, results of unlisted persons included.
    QSet<qint64> used;
    qint64 largest = 0;
    bool any = false;
    for (const ClubGroup& g : clubs) {
        for (const BridgeAthlete& a : g.athletes) {
            used.insert(a.id);
            largest = any ? std::max(largest, a.id) : a.id;
            any = true;
        }
    }
    // Numbering goes on after the largest id in use: if that is 57, the first added swimmer gets
    // 58. The addition saturates, so an id at the upper limit cannot overflow.
    qint64 next = any ? saturatingAdd(largest, 1) : 1;
    QHash<QPair<qint64, qint64>, std::vector<size_t>> membersOf;
    for (size_t i = 0; i < w.relayMembers.size(); ++i)
        membersOf[{w.relayMembers[i].relay, w.relayMembers[i].event}].push_back(i);
    for (size_t c = 0; c < clubs.size(); ++c) {
        // The club's athletes by DSV ID and by birth year and name length;
        // kept up to date as swimmers are added.
        QHash<qint64, size_t> withID;
        QHash<NameBucket, std::vector<size_t>> named;
        size_t indexed = 0;
        for (size_t bi = 0; bi < clubs[c].relays.size(); ++bi) {
            const BridgeRelay& b = clubs[c].relays[bi];
            for (const RelayResult* q : b.results) {
                for (size_t mi : membersOf.value({b.team.id, q->event})) {
                    const RelayMember& m = w.relayMembers[mi];
                    // A member line without a round counts for each round of the event, one with a
                    // round only for that round. A member with a person id needs no athlete made
                    // here, as writeRelay() uses that id directly.
                    if ((!m.round.isEmpty() && m.round != q->round) || m.person != 0)
                        continue;
                    const std::vector<BridgeAthlete>& athletes = clubs[c].athletes;
                    // Indexes just the athletes added since the last member, among them those
                    // added below, so a swimmer of several relays or rounds is found again instead
                    // of being added twice.
                    for (; indexed < athletes.size(); ++indexed) {
                        const Person& p = athletes[indexed].person;
                        if (!withID.contains(p.dsvID))
                            withID.insert(p.dsvID, indexed);
                        named[{p.birthYear, p.name.size()}].push_back(indexed);
                    }
                    // The first athlete with the swimmer's DSV ID or name and birth year.
                    std::optional<size_t> first;
                    // A DSV ID below 1 means none was given. Without this test, all swimmers
                    // lacking an ID would be taken for the same athlete.
                    if (m.dsvID >= 1) {
                        if (const auto i = withID.constFind(m.dsvID); i != withID.constEnd())
                            first = *i;
                    }
                    if (const auto bucket = named.constFind({m.birthYear, m.name.size()}); bucket != named.constEnd()) {
                        for (size_t i : *bucket) {
                            // The bucket's indexes ascend, so once they reach the athlete found by
                            // DSV ID no earlier match by name can follow. If the ID leads to
                            // athlete 7 and the name to athlete 3, athlete 3 is taken.
                            if (first && i >= *first)
                                break;
                            if (athletes[i].person.name.compare(m.name, Qt::CaseInsensitive) == 0) {
                                first = i;
                                break;
                            }
                        }
                    }
                    std::optional<qint64> found;
                    if (first) {
                        found = athletes[*first].id;
                        dsv_lenex_clubs::takeGivenYear(clubs[c].athletes[*first].person, m.name, m.birthYear);
                    }
                    if (!found) {
                        while (used.contains(next) && next < std::numeric_limits<qint64>::max())
                            ++next;
                        used.insert(next);
                        Person p;
                        p.id = next;
                        p.name = m.name;
                        p.dsvID = m.dsvID;
                        p.gender = m.gender;
                        p.birthYear = m.birthYear;
                        p.ageClass = m.ageClass;
                        p.nations = m.nations;
                        p.club = clubs[c].club.name;
                        p.clubNumber = clubs[c].club.number;
                        // This may move the club's athletes in memory, but b lies in the relays
                        // and stays valid. The id is written down in found because a reference to
                        // an athlete would not last.
                        athlete(c, next, p);
                        found = next;
                    }
                    // The key has the round in it, as different swimmers may hold the same
                    // position in a heat and a final. writeRelay() looks the id up with the same
                    // four values.
                    memberAthletes.insert({b.team.id, q->event, q->round, m.position}, *found);
                }
            }
        }
    }
}

// Writes one ENTRY, for a swimmer with no positions and for a relay with its known swimmers.
// Callers pass only events found in exportedFirst, since the entry refers to the event by the
// round stored there.
void Converter::writeEntry(qint64 event, std::optional<double> time,
                           const std::vector<std::pair<qint64, qint64>>& positions)
{
    const bool timed = hasLenexTime(time);
    out.begin("ENTRY");
    out.attribute("eventid", lenexEventID(event, exportedFirst.value(event)));
    Utf8Buffer& data = out.buffer();
    // The time goes straight into the writer's buffer, which works only while the start tag is
    // open, that is, between begin() and open() or end(). The course is added only for a real
    // time, as it says nothing about a missing one.
    data += " entrytime=\"";
    appendLenexTime(data, time);
    data += '"';
    if (timed)
        out.attribute("entrycourse", course);
    if (positions.empty()) {
        out.end();
        return;
    }
    out.open();
    out.begin("RELAYPOSITIONS");
    out.open();
    for (const auto& [athleteID, position] : positions) {
        out.begin("RELAYPOSITION");
        out.attribute("athleteid", athleteID);
        out.attribute("number", position);
        out.end();
    }
    out.close("RELAYPOSITIONS");
    out.close("ENTRY");
}

// Leaves the RESULT start tag open, so that the caller can still add attributes. The caller must
// then finish it, with end() when nothing goes inside, or with open() and a later close().
void Converter::beginResult(qint64 id, qint64 event, const QString& round, std::optional<double> time,
                            const QString& reason, const QString& note)
{
    out.begin("RESULT");
    out.attribute("resultid", id);
    out.attribute("eventid", lenexEventID(event, round));
    Utf8Buffer& data = out.buffer();
    data += " swimtime=\"";
    appendLenexTime(data, time);
    data += '"';
    out.attribute("status", lenexStatus(reason));
    if (reason == u"ZU" || !note.isEmpty())
        out.attribute("comment", comment(reason, note));
}

void Converter::writeSplits(const std::vector<Split>& splits)
{
    out.begin("SPLITS");
    out.open();
    for (const Split& s : splits) {
        out.begin("SPLIT");
        out.attribute("distance", s.distance);
        Utf8Buffer& data = out.buffer();
        data += " swimtime=\"";
        appendLenexTime(data, s.time);
        // This text closes the SPLIT element itself, so no end() follows.
        data += "\"/>\n";
    }
    out.close("SPLITS");
}

// Writes one athlete with entries and results. The numbers of all events the swimmer is linked to,
// relay legs included, are gathered first because the gender letter is worked out from them as
// well as from the person.
void Converter::writeAthlete(const BridgeAthlete& a)
{
    const Person& p = a.person;
    std::vector<qint64> eventNumbers;
    for (const Result* r : a.results)
        eventNumbers.push_back(r->event);
    for (const Start* s : a.entries)
        eventNumbers.push_back(s->event);
    // Relay swimmers with the athlete's DSV ID or name and birth year, in list order.
    const auto withID = p.dsvID >= 1 ? membersWithID.constFind(p.dsvID) : membersWithID.constEnd();
    const auto named = membersNamed.constFind({p.birthYear, p.name.size()});
    for (size_t i : mergedRuns(withID == membersWithID.constEnd() ? nullptr : &*withID,
                               named == membersNamed.constEnd() ? nullptr : &*named)) {
        const RelayMember& m = w.relayMembers[i];
        // The name bucket holds everyone with the same birth year and name length, so different
        // names share it and each candidate has to be compared in full.
        if ((p.dsvID >= 1 && m.dsvID == p.dsvID) ||
            (m.name.compare(p.name, Qt::CaseInsensitive) == 0 && m.birthYear == p.birthYear))
            eventNumbers.push_back(m.event);
    }
    const auto [last, first] = splitName(p.name);
    out.begin("ATHLETE");
    out.attribute("athleteid", a.id);
    out.attribute("lastname", last);
    out.attribute("firstname", first);
    out.attribute("gender", swimmerGenderLetter(p, eventNumbers, w));
    // Only the year is known, so the first of January fills the date: 2008 becomes "2008-01-01".
    // Without a year the attribute is left out.
    if (p.birthYear >= 1) {
        Utf8Buffer& data = out.buffer();
        data += " birthdate=\"";
        appendPadded(data, p.birthYear, 4);
        data += "-01-01\"";
    }
    if (p.dsvID >= 1)
        out.attribute("license", p.dsvID);
    if (!p.nations.isEmpty())
        out.attribute("nation", p.nations.first());
    std::vector<const Start*> entries;
    for (const Start* s : a.entries) {
        if (exportedFirst.contains(s->event))
            entries.push_back(s);
    }
    // Closes the element at once if nothing goes inside. Entries for events that are not exported
    // were dropped above, so an athlete can have starts and still end here.
    if (entries.empty() && a.results.empty()) {
        out.end();
        return;
    }
    out.open();
    if (!entries.empty()) {
        out.begin("ENTRIES");
        out.open();
        for (const Start* s : entries)
            writeEntry(s->event, s->time, {});
        out.close("ENTRIES");
    }
    if (!a.results.empty()) {
        out.begin("RESULTS");
        out.open();
        std::vector<Split> splits;
        for (const Result* r : a.results) {
            const qint64 id = resultID(*r);
            if (id == 0)
                continue;
            splits.clear();
            if (const auto own = splitsOf.constFind({r->person, r->event, r->round}); own != splitsOf.constEnd()) {
                // Splits of one swim are chained by index: splitsOf gives the first, nextSplit the
                // following one, and noSplit ends the chain. This avoids going through all splits
                // of the list for each result.
                for (size_t i = own->first; i != noSplit; i = nextSplit[i]) {
                    const Split& s = w.splits[i];
                    if (s.distance >= 1 && s.time > 0)
                        splits.push_back(s);
                }
            }
            // Splits are written by rising distance, whatever their order in the list; equal
            // distances keep their list order.
            std::stable_sort(splits.begin(), splits.end(),
                             [](const Split& x, const Split& y) { return x.distance < y.distance; });
            beginResult(id, r->event, r->round, r->time, r->reason, r->note);
            if (splits.empty()) {
                out.end();
                continue;
            }
            out.open();
            writeSplits(splits);
            out.close("RESULT");
        }
        out.close("RESULTS");
    }
    out.close("ATHLETE");
}

void Converter::writeRelay(const BridgeRelay& b)
{
    // The gender comes from the event of the first start, or failing that of the first result. The
    // value group() stored is the last resort.
    const Event* event = nullptr;
    if (!b.starts.empty())
        event = firstRound(b.starts.front().event);
    if (!event && !b.results.empty())
        event = eventOf(b.results.front()->event, b.results.front()->round);
    // The bounds go into one of two attribute pairs, and the other pair is set to -1. A class of
    // summed ages from 120 to 159 gives agemin and agemax -1, agetotalmin 120 and agetotalmax 159;
    // a class by single age fills them the other way round.
    const AgeRange range = ageRange(b.team.classType, b.team.minimum, b.team.maximum, year);
    out.openElement(QStringLiteral("RELAY"),
                    {{QStringLiteral("number"), num(b.team.teamNumber)},
                     {QStringLiteral("gender"), event ? lenexGender(event->gender) : b.gender},
                     {QStringLiteral("agemin"), range.total ? QStringLiteral("-1") : num(range.agemin)},
                     {QStringLiteral("agemax"), range.total ? QStringLiteral("-1") : num(range.agemax)},
                     {QStringLiteral("agetotalmin"), range.total ? num(range.agemin) : QStringLiteral("-1")},
                     {QStringLiteral("agetotalmax"), range.total ? num(range.agemax) : QStringLiteral("-1")},
                     {QStringLiteral("name"), b.team.name}});
    // An empty vector that outlives the call, so the references below can bind to it when the team
    // has no members or splits, and nothing is copied.
    static const std::vector<size_t> none;
    const auto teamMembers = membersOfTeam.constFind(b.team.id);
    const std::vector<size_t>& members = teamMembers == membersOfTeam.constEnd() ? none : *teamMembers;
    const auto teamSplits = relaySplitsOf.constFind(b.team.id);
    const std::vector<size_t>& allSplits = teamSplits == relaySplitsOf.constEnd() ? none : *teamSplits;
    std::vector<const RelayStart*> starts;
    for (const RelayStart& s : b.starts) {
        if (exportedFirst.contains(s.event))
            starts.push_back(&s);
    }
    if (!starts.empty()) {
        out.openElement(QStringLiteral("ENTRIES"));
        for (const RelayStart* s : starts) {
            std::vector<const RelayMember*> swimmers;
            for (size_t i : members) {
                const RelayMember& m = w.relayMembers[i];
                // Entries name only swimmers with a person id. The athletes group() adds are
                // stored for a round's result, and a start has no round to look them up by.
                if (m.event == s->event && m.person >= 1)
                    swimmers.push_back(&m);
            }
            std::vector<std::pair<qint64, qint64>> positions;
            for (const RelayMember* m : onePerLeg(std::move(swimmers)))
                positions.emplace_back(m->person, m->position);
            writeEntry(s->event, s->time, positions);
        }
        out.closeElement(QStringLiteral("ENTRIES"));
    }
    if (!b.results.empty()) {
        // A masters relay listed under an open rating as well as under its
        // class of summed ages is a relay of that class: every listing of its
        // race names the class, so the class is kept whichever listing the
        // file gives first.
        const auto summedClass = [this](const RelayResult& q) {
            // The class counts only if the event really writes that group, because agegroupid must
            // refer to a group present in the text.
            const auto written = groupIDsOf.constFind({q.event, q.round});
            if (written == groupIDsOf.constEnd() || !written->contains(q.ranking))
                return false;
            return std::any_of(rankings.begin(), rankings.end(), [&](const Ranking& k) {
                return k.event == q.event && k.round == q.round && k.id == q.ranking &&
                       ageRange(k.classType, k.minimum, k.maximum, year).total;
            });
        };
        // Filled from all results before any is written, so a race's first listing already knows a
        // class that only a later listing names.
        QHash<EventKey, qint64> classOfRace;
        for (const RelayResult* q : b.results) {
            if (!classOfRace.contains({q->event, q->round}) && summedClass(*q))
                classOfRace.insert({q->event, q->round}, q->ranking);
        }
        out.openElement(QStringLiteral("RESULTS"));
        for (const RelayResult* q : b.results) {
            const qint64 id = relayResultID(*q);
            if (id == 0)
                continue;
            std::vector<Split> splits;
            for (size_t i : allSplits) {
                const Split& s = w.relaySplits[i];
                if (s.event == q->event && s.round == q->round && s.distance >= 1 && s.time > 0)
                    splits.push_back(s);
            }
            const Event* own = eventOf(q->event, q->round);
            const qint64 leg = own ? own->distance : 0;
            // Split distances may start anew with each leg or run on through the race. They are
            // taken as starting anew if the leg length is known, some split belongs to leg 2 or
            // later, and none of those lies beyond one leg. With legs of 100, a split of leg 2 at
            // 150 shows that the distances run on, and they stay as they are.
            const bool withinLegs =
                leg >= 1 &&
                std::none_of(splits.begin(), splits.end(),
                             [&](const Split& s) { return s.position >= 2 && s.distance > leg; }) &&
                std::any_of(splits.begin(), splits.end(), [](const Split& s) { return s.position >= 2; });
            if (withinLegs) {
                for (Split& s : splits) {
                    // Adds the legs already swum: with legs of 100, the split at 50 of leg 3
                    // becomes 2 * 100 + 50 = 250. Leg 1 is the same in both counts. This has to
                    // come before the sort, which would otherwise mix the legs.
                    if (s.position >= 2)
                        s.distance = saturatingAdd(saturatingMultiply(s.position - 1, leg), s.distance);
                }
            }
            std::stable_sort(splits.begin(), splits.end(),
                             [](const Split& x, const Split& y) { return x.distance < y.distance; });
            std::vector<const RelayMember*> swimmers;
            for (size_t i : members) {
                const RelayMember& m = w.relayMembers[i];
                if (m.event == q->event && (m.round.isEmpty() || m.round == q->round))
                    swimmers.push_back(&m);
            }
            std::vector<std::pair<qint64, qint64>> positions;
            for (const RelayMember* m : onePerLeg(std::move(swimmers))) {
                qint64 athleteID = m->person;
                if (athleteID < 1)
                    athleteID = memberAthletes.value({b.team.id, q->event, q->round, m->position}, 0);
                // A leg whose swimmer has no known athlete is left out, as the position must refer
                // to an athlete by id.
                if (athleteID >= 1)
                    positions.emplace_back(athleteID, m->position);
            }
            beginResult(id, q->event, q->round, q->time, q->reason, q->note);
            // The age group the relay is ranked in (a masters relay's class
            // of summed ages), where its event writes that group.
            if (const auto ownClass = classOfRace.constFind({q->event, q->round}); ownClass != classOfRace.constEnd())
                out.attribute("agegroupid", *ownClass);
            else if (const auto groups = groupIDsOf.constFind({q->event, q->round});
                     groups != groupIDsOf.constEnd() && groups->contains(q->ranking))
                out.attribute("agegroupid", q->ranking);
            if (splits.empty() && positions.empty()) {
                out.end();
                continue;
            }
            out.open();
            if (!splits.empty())
                writeSplits(splits);
            if (!positions.empty()) {
                out.begin("RELAYPOSITIONS");
                out.open();
                for (const auto& [athleteID, position] : positions) {
                    out.begin("RELAYPOSITION");
                    out.attribute("athleteid", athleteID);
                    out.attribute("number", position);
                    out.end();
                }
                out.close("RELAYPOSITIONS");
            }
            out.close("RESULT");
        }
        out.closeElement(QStringLiteral("RESULTS"));
    }
    out.closeElement(QStringLiteral("RELAY"));
}

// Writes the clubs in the order of their groups and leaves out those without athletes or relays.
// If none is left, the CLUBS element is not written at all.
void Converter::writeClubs()
{
    const bool anyone = std::any_of(clubs.begin(), clubs.end(), [](const ClubGroup& g) {
        return !g.athletes.empty() || !g.relays.empty();
    });
    if (!anyone)
        return;
    out.openElement(QStringLiteral("CLUBS"));
    QSet<QString> codes;
    for (const ClubGroup& g : clubs) {
        if (g.athletes.empty() && g.relays.empty())
            continue;
        const QString base = clubCode ? clubCode(g.club) : defaultClubCode(g.club);
        QString code = base;
        // Makes the club codes unique within the meet: a second club with code "ABC" becomes
        // "ABC2" and a third "ABC3". The number is always added to the base code, and one already
        // taken is passed over.
        for (qint64 n = 2; codes.contains(code); ++n)
            code = base + num(n);
        codes.insert(code);
        // A club without a name is written with its code as the name. The federation number gets
        // two digits, so 5 becomes "05"; below 1 it gives an empty value, which drops the region.
        out.openElement(QStringLiteral("CLUB"),
                        {{QStringLiteral("code"), code},
                         {QStringLiteral("name"), orDefault(g.club.name, code)},
                         {QStringLiteral("nation"), orDefault(g.club.nation, QStringLiteral("GER"))},
                         {QStringLiteral("region"), g.club.federation >= 1 ? padded(g.club.federation, 2) : QString()}});
        if (!g.athletes.empty()) {
            out.openElement(QStringLiteral("ATHLETES"));
            for (const BridgeAthlete& a : g.athletes)
                writeAthlete(a);
            out.closeElement(QStringLiteral("ATHLETES"));
        }
        if (!g.relays.empty()) {
            out.openElement(QStringLiteral("RELAYS"));
            for (const BridgeRelay& b : g.relays)
                writeRelay(b);
            out.closeElement(QStringLiteral("RELAYS"));
        }
        out.closeElement(QStringLiteral("CLUB"));
    }
    out.closeElement(QStringLiteral("CLUBS"));
}

} // namespace to_lenex

} // namespace qvl::dsv
