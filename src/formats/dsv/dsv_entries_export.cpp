/*
 * Turns the plain input of a club's meet entries into a DSV document and counts what falls out on
 * the way. `build` works in an order that its later steps lean on: sessions first, since events
 * fall back to the first of them, then events, then starts and relays, which are held back as
 * pending records. Persons are chosen and numbered once these pending records show who swims, and
 * the relay teams take the numbers after the last person. Only then can starts, relay starts and
 * relay members be written with their ids.
 */
#include "formats/dsv/dsv_entries_export.h"

#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_lookups.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace qvl::DSVEntriesExport {

namespace {

// An accepted start whose `start.person` is still 0. Persons are numbered after all starts are
// collected, so the swimmer's id is kept here to look the number up then.
struct PendingStart {
    QUuid swimmer;
    dsv::Start start;
};

// An accepted relay entry waiting for its relay id and its swimmers' person numbers. `legs` keeps
// empty places, so an index plus one is still the leg's position.
struct PendingRelay {
    TeamKey key;
    qint64 event = 0;
    std::optional<double> time;
    std::vector<std::optional<QUuid>> legs;
};

// A time of 0 or below counts as no time: 0.0 and -1.0 go out as none, 58.31 passes unchanged.
std::optional<double> sentTime(const std::optional<double>& time)
{
    return time && *time > 0 ? time : std::nullopt;
}

// The match is exact and in upper case; `build` upper-cases the stroke before asking.
bool isStrokeCode(const QString& stroke)
{
    return stroke == u"F" || stroke == u"R" || stroke == u"B" || stroke == u"S" || stroke == u"L";
}

// Several event infos can share a number, so the search keeps one number from being reported
// twice.
void addSkippedNumber(std::vector<qint64>& numbers, qint64 number)
{
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end())
        numbers.push_back(number);
}

// Returns a pointer into `document.events`, which holds until that vector grows. `build` is done
// with it before it adds a line, and adds none once entries are being matched.
const dsv::Event* eventWithNumber(const dsv::Document& document, qint64 number)
{
    for (const dsv::Event& e : document.events) {
        if (e.number == number)
            return &e;
    }
    return nullptr;
}

// Leaves at least one session, in ascending order and without repeated numbers, whatever the input
// holds. `build` relies on this when it takes the front session as its default.
void buildSessions(const Input& input, dsv::Document& document)
{
    std::vector<SessionInfo> sessions = input.sessions;
    // Stable, so of two sessions with one number the one given first is kept and the later one is
    // passed over below.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const SessionInfo& a, const SessionInfo& b) { return a.number < b.number; });
    QSet<qint64> numbers;
    const auto append = [&](qint64 number, const std::optional<QDate>& date, const QString& start) {
        dsv::Session session;
        session.number = number;
        session.date = date;
        session.start = start;
        document.sessions.push_back(session);
        numbers.insert(number);
    };
    for (const SessionInfo& s : sessions) {
        if (s.number <= 0 || numbers.contains(s.number))
            continue;
        append(s.number, s.date ? s.date : input.meetStart, s.start);
    }
    // An event may name a session that the input does not list. A bare one with the meet's first
    // day and no start is added, so that the event line has a session to refer to.
    for (const EventInfo& e : input.events) {
        if (e.session > 0 && !numbers.contains(e.session))
            append(e.session, input.meetStart, QString());
    }
    // Reached when neither the sessions nor the events gave a number above 0.
    if (document.sessions.empty())
        append(1, input.meetStart, QString());
    // Sessions taken from events were added at the end: listed sessions 1 and 3 with an event in
    // session 2 stand as 1, 3, 2 until this sort.
    std::stable_sort(document.sessions.begin(), document.sessions.end(),
                     [](const dsv::Session& a, const dsv::Session& b) { return a.number < b.number; });
}

} // namespace

Output build(const Input& input)
{
    Output output;
    dsv::Document document;
    document.listType = dsv::ListType::clubEntries;

    // 1. Header.
    document.software = input.software;
    document.softwareVersion = input.softwareVersion.isEmpty() ? QStringLiteral("1") : input.softwareVersion;
    document.softwareContact = input.softwareContact;
    document.meetName = input.meetName;
    document.meetCity = input.meetCity;
    document.poolLength = input.longCourse ? QStringLiteral("50") : QStringLiteral("25");
    document.timing = QStringLiteral("AUTOMATISCH");

    // 2. Sessions.
    buildSessions(input, document);
    const qint64 defaultSession = document.sessions.front().number;

    // 3. Events, one line per number.
    QSet<QUuid> skippedIDs;
    QHash<QUuid, qint64> eventNumberOf; // id -> the number of its line
    // Indexes are sorted because the input is const. Equal numbers keep their input order, so the
    // first usable info of a number defines the line.
    std::vector<size_t> order(input.events.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return input.events[a].number < input.events[b].number; });
    for (size_t i : order) {
        const EventInfo& info = input.events[i];
        const qint64 swimmers = info.isRelay ? 4 : 1;
        const QString stroke = info.stroke.toUpper();
        // There is no usable number to report here, but the id is still marked, so that entries
        // for this event are counted as left out.
        if (info.number < 1) {
            skippedIDs.insert(info.id);
            continue;
        }
        // A relay's total must split into four whole legs: 400 becomes 4 x 100 below, while 50
        // leaves a remainder and the event is skipped.
        if (info.distance < 1 || (info.isRelay && info.distance % 4 != 0) || !isStrokeCode(stroke)) {
            skippedIDs.insert(info.id);
            addSkippedNumber(output.skippedEventNumbers, info.number);
            continue;
        }
        dsv::Event event;
        event.number = info.number;
        event.round = info.prelimFinal ? QStringLiteral("V") : QStringLiteral("E");
        event.session = info.session > 0 ? info.session : defaultSession;
        event.swimmers = swimmers;
        event.distance = info.isRelay ? info.distance / 4 : info.distance;
        event.stroke = stroke;
        event.exercise = QStringLiteral("GL");
        const QString gender = info.gender.toUpper();
        // Settled before the comparison with an existing line, so two infos with different unknown
        // genders both count as X and can share that line.
        event.gender = (gender == u"M" || gender == u"W" || gender == u"X") ? gender : QStringLiteral("X");
        event.rankingList = QStringLiteral("SW");
        event.qualifyingNumber = 0;
        // A second info with the same number never adds a line. If swimmers, leg distance, stroke
        // and gender agree, its id is mapped to the first line and its entries go there. Otherwise
        // this id is skipped and the number reported, while the first line stays. Round and
        // session are not compared.
        if (const dsv::Event* existing = eventWithNumber(document, info.number)) {
            if (existing->swimmers == event.swimmers && existing->distance == event.distance &&
                existing->stroke == event.stroke && existing->gender == event.gender) {
                eventNumberOf.insert(info.id, info.number);
            } else {
                skippedIDs.insert(info.id);
                addSkippedNumber(output.skippedEventNumbers, info.number);
            }
            continue;
        }
        document.events.push_back(event);
        eventNumberOf.insert(info.id, info.number);
    }

    // 4. The first event info of each id.
    QHash<QUuid, const EventInfo*> infoByID;
    // The pointers reach into `input.events`, which does not change during the call. The relay
    // step needs them for the age bounds, which are not copied into the event line.
    for (const EventInfo& info : input.events) {
        if (!infoByID.contains(info.id))
            infoByID.insert(info.id, &info);
    }
    // Null for an id that got no line, which includes ids that no event info has.
    const auto listedEvent = [&](const QUuid& id) -> const dsv::Event* {
        const auto it = eventNumberOf.constFind(id);
        return it == eventNumberOf.constEnd() ? nullptr : eventWithNumber(document, it.value());
    };

    // 5. Individual entries.
    std::vector<PendingStart> starts;
    for (const EntryInfo& entry : input.entries) {
        // Checked before the lookup because only this case is counted; an unknown event or a relay
        // event falls out uncounted just below.
        if (skippedIDs.contains(entry.event)) {
            output.entriesLeftOut += 1;
            continue;
        }
        const dsv::Event* event = listedEvent(entry.event);
        if (!event || event->swimmers > 1)
            continue;
        // Compares event numbers, not event ids: where two infos were merged into one line, a
        // swimmer gets one start there, with the time of the first entry.
        const bool again = std::any_of(starts.begin(), starts.end(), [&](const PendingStart& p) {
            return p.swimmer == entry.swimmer && p.start.event == event->number;
        });
        if (again)
            continue;
        starts.push_back({entry.swimmer, dsv::Start{0, event->number, sentTime(entry.time)}});
        if (entry.exhibition)
            output.exhibitionEntries += 1;
    }

    // 6. Relay entries.
    std::vector<PendingRelay> relays;
    for (const RelayInfo& relay : input.relays) {
        if (skippedIDs.contains(relay.event)) {
            output.entriesLeftOut += 1;
            continue;
        }
        const dsv::Event* event = listedEvent(relay.event);
        if (!event || event->swimmers < 2)
            continue;
        const EventInfo* info = infoByID.value(relay.event);
        const dsv::AgeClass age =
            dsv::ageClass(info ? info->ageMin : -1, info ? info->ageMax : -1, input.meetYear, input.masters);
        // The key describes the team, not the event. One team may therefore swim several events,
        // and only the same key in the same event is a duplicate.
        const TeamKey key{dsv::relayTeamNumber(relay.letter), event->gender, age.classType, age.minimum, age.maximum};
        const bool duplicate = std::any_of(relays.begin(), relays.end(), [&](const PendingRelay& p) {
            return p.key == key && p.event == event->number;
        });
        if (duplicate) {
            output.duplicateRelays += 1;
            continue;
        }
        PendingRelay pending{key, event->number, sentTime(relay.time), {}};
        // Empty legs are copied too, which keeps the others in their places; a fifth leg and
        // beyond is ignored.
        for (size_t i = 0; i < relay.legs.size() && i < 4; ++i)
            pending.legs.push_back(relay.legs[i]);
        relays.push_back(std::move(pending));
        if (relay.exhibition)
            output.exhibitionEntries += 1;
    }

    // 7. Coaches: the first head coach coaches every person.
    std::optional<qint64> headCoach;
    for (const CoachInfo& coach : input.coaches) {
        const QString name = dsv::joinedName(dsv::trimBlanks(coach.lastName), dsv::trimBlanks(coach.firstName));
        // The commas are taken out for this test alone, so a joined name of nothing but a comma
        // and blanks counts as no name.
        QString bare = name;
        bare.remove(u',');
        if (dsv::trimBlanks(bare).isEmpty())
            continue;
        const QString gender = dsv::trimBlanks(coach.gender).toUpper();
        dsv::Coach c;
        // Counts the coaches kept so far, so a nameless coach leaves no gap in the numbers.
        c.number = qint64(document.coaches.size()) + 1;
        c.name = name;
        c.gender = (gender == u"W" || gender == u"M" || gender == u"D") ? gender : QString();
        document.coaches.push_back(c);
        if (coach.isHead && !headCoach)
            headCoach = c.number;
    }
    // Without a head coach the first one kept, number 1, takes the role. 0 stands for no coach,
    // and the person's coach field writes it as empty.
    const qint64 personCoach = document.coaches.empty() ? 0 : headCoach.value_or(1);

    // 8. Officials, in the list's own sessions only.
    QSet<qint64> sessionNumbers;
    for (const dsv::Session& s : document.sessions)
        sessionNumbers.insert(s.number);
    for (const OfficialInfo& official : input.officials) {
        const QString name = dsv::trimBlanks(official.name);
        if (name.isEmpty())
            continue;
        const QString group = official.group.toUpper();
        const QString gender = dsv::trimBlanks(official.gender).toUpper();
        dsv::Official o;
        o.number = qint64(document.officials.size()) + 1;
        o.name = name;
        // An unknown group falls back to WKR, whereas an unknown gender is left empty.
        o.group = (group == u"WKR" || group == u"AUS" || group == u"SCH" || group == u"SPR") ? group
                                                                                           : QStringLiteral("WKR");
        o.gender = (gender == u"W" || gender == u"M" || gender == u"D") ? gender : QString();
        // An official whose sessions all drop out here is still listed, just without a session.
        for (qint64 session : official.sessions) {
            if (sessionNumbers.contains(session))
                o.sessions.emplace(session, QString());
        }
        document.officials.push_back(o);
    }

    // 9-10. Persons: swimmers with a start, a relay leg or registered for
    // relays only, each once.
    QSet<QUuid> listed;
    for (const PendingStart& p : starts)
        listed.insert(p.swimmer);
    for (const PendingRelay& r : relays) {
        for (const std::optional<QUuid>& leg : r.legs) {
            if (leg)
                listed.insert(*leg);
        }
    }
    QHash<QUuid, qint64> personOf;
    for (const SwimmerInfo& swimmer : input.swimmers) {
        // The first of several swimmers with one id wins, and persons follow the order of
        // `input.swimmers`. An id used by an entry but missing there gets no person, so its starts
        // and legs fall out in steps 12 and 13.
        if (personOf.contains(swimmer.id) || (!listed.contains(swimmer.id) && !swimmer.relayOnly))
            continue;
        dsv::Person person;
        person.id = qint64(document.persons.size()) + 1;
        personOf.insert(swimmer.id, person.id);
        person.name = dsv::joinedName(swimmer.lastName, swimmer.firstName);
        person.dsvID = dsv::dsvIDFromRegistration(swimmer.registrationID);
        person.gender = swimmer.diverse ? QStringLiteral("D") : swimmer.female ? QStringLiteral("W")
                                                                               : QStringLiteral("M");
        person.birthYear = std::max<qint64>(swimmer.birthYear, 0);
        person.coach = personCoach;
        if (!swimmer.nation.isEmpty())
            person.nations = QStringList{swimmer.nation};
        person.clubNumber = 0;
        document.persons.push_back(person);
        // The person is listed all the same; the two counts only report what is missing.
        if (person.dsvID == 0)
            output.swimmersWithoutDSVID += 1;
        if (person.birthYear <= 0)
            output.swimmersWithoutBirthYear += 1;
    }

    // 11. DSV-IDs that several persons share.
    std::map<qint64, QStringList> byDSVID;
    // The ordered map yields the ascending ids that `sharedDSVIDs` promises. Persons with id 0 are
    // kept out, or they would all appear to share one.
    for (const dsv::Person& p : document.persons) {
        if (p.dsvID >= 1)
            byDSVID[p.dsvID].append(p.name);
    }
    for (const auto& [dsvID, names] : byDSVID) {
        if (names.size() >= 2)
            output.sharedDSVIDs.push_back({dsvID, names});
    }

    // 12. Starts.
    for (const PendingStart& p : starts) {
        const auto it = personOf.constFind(p.swimmer);
        if (it == personOf.constEnd())
            continue;
        dsv::Start start = p.start;
        start.person = it.value();
        document.starts.push_back(start);
    }

    // 13. Relay teams (numbered after the persons), starts and swimmers.
    std::vector<std::pair<TeamKey, qint64>> relayIDs;
    for (const PendingRelay& r : relays) {
        // A team that swims a further event reuses its id and gets only another relay start.
        const auto found = std::find_if(relayIDs.begin(), relayIDs.end(),
                                        [&](const std::pair<TeamKey, qint64>& k) { return k.first == r.key; });
        qint64 id = 0;
        if (found != relayIDs.end()) {
            id = found->second;
        } else {
            // Persons and relay teams share one run of numbers: with 12 persons the first team is
            // 13 and the next 14. The persons must be complete by now, since one added later could
            // take a team's number.
            id = qint64(document.persons.size() + document.relayTeams.size()) + 1;
            relayIDs.emplace_back(r.key, id);
            dsv::RelayTeam team;
            team.teamNumber = r.key.number;
            team.id = id;
            team.classType = r.key.type;
            team.minimum = r.key.minimum;
            team.maximum = r.key.maximum;
            document.relayTeams.push_back(team);
        }
        // Written even if no leg has a known swimmer; the relay then simply has no members.
        document.relayStarts.push_back(dsv::RelayStart{id, r.event, r.time});
        for (size_t i = 0; i < r.legs.size(); ++i) {
            if (!r.legs[i])
                continue;
            const auto person = personOf.constFind(*r.legs[i]);
            if (person == personOf.constEnd())
                continue;
            dsv::RelayMember member;
            member.relay = id;
            member.event = r.event;
            member.person = person.value();
            // Taken from the index and not from a count of members: legs A, none, B give positions
            // 1 and 3.
            member.position = qint64(i) + 1;
            document.relayMembers.push_back(member);
        }
    }

    // 14-15. The club and its contact.
    dsv::Club club;
    club.name = input.clubName;
    club.number = std::max<qint64>(input.clubNumber, 0);
    club.federation = std::max<qint64>(input.federation, 0);
    club.nation = input.clubNation.isEmpty() ? QStringLiteral("GER") : input.clubNation;
    document.clubs = {club};
    document.contact = input.contact;
    if (document.contact.name.isEmpty())
        document.contact.name = input.clubName;
    // `club.nation` already has its own fallback, so the country becomes GER when the input names
    // neither.
    if (document.contact.country.isEmpty())
        document.contact.country = club.nation;

    // 16.
    std::sort(output.skippedEventNumbers.begin(), output.skippedEventNumbers.end());
    output.document = std::move(document);
    return output;
}

} // namespace qvl::DSVEntriesExport
