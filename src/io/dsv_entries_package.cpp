/*
 * Turns one team's entries in a meet into the plain input of a DSV club entries list, has the list
 * built and written, and words the warnings about what it could not carry. dsvEntriesInput does
 * the gathering: it fixes the course and the swimming events first, then walks the team's entries
 * for individual starts, relays and relay-only registrations. Each of these walks adds to one
 * shared list of swimmer IDs, which is resolved and sorted last, so a swimmer in several entries
 * appears once. dsvEntriesPackage passes that input to the builder and names the written text. The
 * database and its index are read and not changed, and both must describe the same state.
 */
#include "io/dsv_entries_package.h"

#include "analysis/entry_time.h"
#include "formats/dsv/dsv_club_codes.h"
#include "formats/dsv/dsv_lenex.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_writer.h"
#include "model/course_conversion.h"
#include "model/dates.h"

#include <QCoreApplication>

#include <algorithm>

namespace qvl {

namespace dsv_entries_package {
namespace {

using namespace DSVEntriesExport;

// Diving has no code here and gives an empty string. dsvEntriesInput drops diving events before
// asking, so only a direct call of dsvEventInfo can end up with the empty stroke.
QString strokeCode(Stroke stroke)
{
    switch (stroke) {
    case Stroke::free: return QStringLiteral("F");
    case Stroke::back: return QStringLiteral("R");
    case Stroke::breast: return QStringLiteral("B");
    case Stroke::fly: return QStringLiteral("S");
    case Stroke::im: return QStringLiteral("L");
    case Stroke::diving: break;
    }
    return {};
}

// The return after the switch covers a value outside the enum, which is then treated as mixed.
QString genderCode(Gender gender)
{
    switch (gender) {
    case Gender::male: return QStringLiteral("M");
    case Gender::female: return QStringLiteral("W");
    case Gender::mixed: return QStringLiteral("X");
    }
    return QStringLiteral("X");
}

// An invalid date becomes none, so callers can test the optional instead of carrying an invalid
// QDate into the list's sessions and years.
std::optional<QDate> dayOf(const QDateTime& moment)
{
    const QDate day = sharedGregorianCalendar().day(moment);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// Brings a seed time into the list's course. A time of 0 or below is passed on as it is, because
// it is no swim to convert, and so is a time already in the target course. For example, 62.5 from
// scm to scm stays 62.5, while 62.5 from scy to scm goes through convertSwimTime with the event's
// stroke, distance and relay flag.
std::optional<double> converted(double time, Course from, Course to, const MeetEvent& event, Gender gender,
                                const Preferences& preferences)
{
    if (time > 0 && from != to)
        return convertSwimTime(time, from, to, event.stroke, event.distance, event.isRelay, gender, preferences).time;
    return time;
}

// The team's fastest valid relay swim of the event's kind in the course;
// the earlier of equal times.
std::optional<double> bestRelayTime(const MeetEvent& event, Course course, const QUuid& teamID,
                                    const TeamDatabase& database)
{
    std::optional<double> best;
    for (const SwimResult& r : database.results) {
        // Written as !(time > 0), the test drops a NaN as well as zero and negative times, so the
        // comparison below only meets real times.
        if (!r.isRelay || r.stroke != event.stroke || r.distance != event.distance || r.gender != event.gender ||
            r.course != course || !(r.time > 0) || r.status != ResultStatus::ok || r.teamID != teamID)
            continue;
        if (!best || r.time < *best)
            best = r.time;
    }
    return best;
}

// The first head coach in database order wins at once; failing one, the first coach of the team is
// used, and null means the team has none. The pointer leads into database.coaches and holds only
// while that list is unchanged.
const Coach* contactCoach(const Team& team, const TeamDatabase& database)
{
    const Coach* first = nullptr;
    for (const Coach& c : database.coaches) {
        if (c.teamID != team.id)
            continue;
        if (c.isHead)
            return &c;
        if (!first)
            first = &c;
    }
    return first;
}

// The order of the arguments is the order of preference; with nothing but empty texts the result
// is empty too.
QString firstNonEmpty(std::initializer_list<QString> texts)
{
    for (const QString& t : texts) {
        if (!t.isEmpty())
            return t;
    }
    return {};
}

} // namespace
} // namespace dsv_entries_package

DSVEntriesExport::EventInfo dsvEventInfo(const MeetEvent& event)
{
    DSVEntriesExport::EventInfo info;
    info.id = event.id;
    info.number = event.number;
    // A P anywhere in the rounds text, in either case, makes this a prelim and final event.
    // dsvEntriesInput repeats the same test when it picks relay legs, so the two must change
    // together.
    info.prelimFinal = event.rounds.toUpper().contains(u'P');
    info.session = event.session;
    info.isRelay = event.isRelay;
    info.distance = event.distance;
    info.stroke = dsv_entries_package::strokeCode(event.stroke);
    info.gender = dsv_entries_package::genderCode(event.gender);
    // Open ends of the age band are passed as -1. A low age below 1 and a high age above 98 count
    // as open: 11 to 12 stays 11 and 12, 0 to 99 becomes -1 and -1, and 0 to 98 becomes -1 and 98.
    info.ageMin = event.lowAge >= 1 ? event.lowAge : -1;
    info.ageMax = event.highAge <= 98 ? event.highAge : -1;
    return info;
}

bool dsvEntryBelongsToTeam(const MeetEntry& entry, const QUuid& teamID, const DatabaseIndex& index)
{
    // A scratch mark that was never set counts as not scratched.
    if (entry.isScratched.value_or(false))
        return false;
    // An entry's own team settles the matter, even when its athlete belongs to the team asked for.
    // The athlete is looked up only for entries without a team, and an unknown athlete means no.
    if (entry.teamID)
        return *entry.teamID == teamID;
    const Athlete* athlete = index.athlete(entry.athleteID);
    return athlete && athlete->teamID == teamID;
}

DSVEntriesExport::SwimmerInfo dsvSwimmerInfo(const Athlete& athlete, const QString& clubNation,
                                              const QSet<QUuid>& relayOnlyIDs)
{
    using namespace DSVEntriesExport;
    SwimmerInfo s;
    s.id = athlete.id;
    s.lastName = athlete.lastName;
    s.firstName = athlete.firstName;
    // The registration ID is kept as text if a DSV-ID above 0 can be read from it. Otherwise the
    // federation ID takes its place without the same check, or an empty text when there is none.
    s.registrationID = dsv::dsvIDFromRegistration(athlete.registrationID) > 0 ? athlete.registrationID
                                                                              : athlete.federationID.value_or(QString());
    s.female = athlete.gender == Gender::female;
    // Year 0 stands for an unknown birth date.
    s.birthYear = athlete.birthDate ? sharedGregorianCalendar().day(*athlete.birthDate).year() : 0;
    QString nation = nationCode(athlete.registration.citizenship);
    // Our records default a citizenship of USA; it is sent only when it means
    // something to the host.
    if (nation == u"USA" && clubNation != u"USA" && !athlete.isForeign)
        nation.clear();
    // With a club nation of GER, a USA citizenship survives only for an athlete marked as foreign;
    // with a club nation of USA it stays. A code other than USA passes through whatever the club's
    // nation is.
    s.nation = nation;
    s.relayOnly = relayOnlyIDs.contains(athlete.id);
    s.diverse = athlete.dsvGenderD.value_or(false);
    return s;
}

DSVEntriesExport::Input dsvEntriesInput(const Meet& meet, const Team& team, const TeamDatabase& database,
                                        const DatabaseIndex& index, bool includeRelays, bool includeEntryTimes,
                                        const std::vector<DSVEntriesExport::OfficialInfo>& officials)
{
    using namespace DSVEntriesExport;
    Input in;
    in.softwareVersion = QCoreApplication::applicationVersion();
    in.softwareContact = dsv::lenexContactEmail;

    const Course meetCourse = meet.course();
    // The list knows only long course or not, so a yards meet is treated like a short course
    // metres one: its seed times are converted to scm and longCourse stays false.
    const Course target = meetCourse == Course::lcm ? Course::lcm : Course::scm;
    in.meetName = meet.name;
    in.meetCity = meet.city.isEmpty() ? meet.location : meet.city;
    in.longCourse = meetCourse == Course::lcm;
    in.meetStart = dsv_entries_package::dayOf(meet.startDate);
    // The year follows the age-up date when the meet has one and the start date otherwise, so a
    // meet in December with an age-up date in January counts for the new year. It is 0 when that
    // date is invalid.
    const std::optional<QDate> yearDay = dsv_entries_package::dayOf(meet.ageUpDate.value_or(meet.startDate));
    in.meetYear = yearDay ? yearDay->year() : 0;
    in.masters = meet.isMasters;

    for (const Session& session : meet.sessions) {
        SessionInfo s;
        s.number = session.number;
        if (session.date) {
            s.date = dsv_entries_package::dayOf(*session.date);
        } else if (in.meetStart) {
            // Session days count from 1, so day 1 is the meet's start and day 3 is two days later.
            // A day of 0 or below is read as 1, which keeps a session from falling before the
            // meet. Without a valid start the session has no date.
            s.date = in.meetStart->addDays(std::max<qint64>(session.day, 1) - 1);
        }
        s.start = sessionStartTime(session.startTime);
        in.sessions.push_back(s);
    }

    // Holds just the events the list can carry. The loops below look events up here, so an entry
    // for a diving event or one without a distance finds nothing and is skipped.
    QHash<QUuid, MeetEvent> eventsByID;
    for (const MeetEvent& e : meet.entryEvents()) {
        if (e.stroke == Stroke::diving || e.distance <= 0)
            continue;
        in.events.push_back(dsvEventInfo(e));
        // QHash::insert would replace an earlier value, so the check keeps the first event of an
        // ID.
        if (!eventsByID.contains(e.id))
            eventsByID.insert(e.id, e);
    }

    in.clubName = team.name.isEmpty() ? team.code : team.name;
    in.clubNumber = clubNumber({team.code, team.divisionCode});
    in.federation = dsv::federationNumber(team.lsc);
    // Needs the club number and the federation, so both are set before it. The nation is used
    // again for the contact and for each swimmer.
    in.clubNation = clubNation(team.country, in.clubNumber, in.federation);

    const Coach* coach = dsv_entries_package::contactCoach(team, database);
    // Without any coach the team's mailing name becomes the contact.
    in.contact.name = coach ? dsv::joinedName(coach->lastName, coach->firstName) : team.mailTo;
    in.contact.street = team.address;
    in.contact.zip = team.zip;
    in.contact.city = team.city;
    in.contact.country = in.clubNation;
    // The coach's phone comes before the coach's cell, and the team's day phone is the last
    // resort.
    in.contact.phone = dsv_entries_package::firstNonEmpty(
        {coach ? coach->phone : QString(), coach ? coach->cell : QString(), team.dayPhone});
    in.contact.fax = team.fax;
    in.contact.email = coach && !coach->email.isEmpty() ? coach->email : team.email;

    // Two passes put the head coaches first and keep the database order within each group. Only
    // coaches marked for export with entries are listed, although the contact above may be a coach
    // without that mark.
    for (bool head : {true, false}) {
        for (const Coach& c : database.coaches) {
            if (c.teamID == team.id && c.exportWithEntries && c.isHead == head)
                in.coaches.push_back({c.lastName, c.firstName, c.isHead, QString()});
        }
    }
    in.officials = officials;

    // The team's unscratched entries are picked once; the three loops below all work from this
    // list, so they agree on which entries count.
    QList<MeetEntry> entries;
    for (const MeetEntry& e : index.entriesByMeet.value(meet.id)) {
        if (dsvEntryBelongsToTeam(e, team.id, index))
            entries.append(e);
    }
    std::vector<QUuid> swimmerOrder;
    // Adds an ID only on its first appearance. The order is kept because it settles ties in the
    // sort at the end.
    const auto listSwimmer = [&](const QUuid& id) {
        if (std::find(swimmerOrder.begin(), swimmerOrder.end(), id) == swimmerOrder.end())
            swimmerOrder.push_back(id);
    };
    for (const MeetEntry& entry : entries) {
        if (entry.isRelay)
            continue;
        // An entry without an event gets the end iterator, the same as an unknown event, so one
        // test below covers both. The hash must not be changed while these iterators are in use.
        const auto event = entry.eventID ? eventsByID.constFind(*entry.eventID) : eventsByID.constEnd();
        const Athlete* athlete = index.athlete(entry.athleteID);
        // An individual entry pointing at a relay event is left out, as is one whose athlete the
        // index doesn't know.
        if (event == eventsByID.constEnd() || event->isRelay || !athlete)
            continue;
        std::optional<double> time;
        if (includeEntryTimes) {
            const EntryTime t = entryTime(*athlete, *event, meet, &entry, database, index);
            // The athlete's gender is used for the conversion, since the event itself may be
            // mixed; relays below use the event's gender.
            time =
                dsv_entries_package::converted(t.time, t.course, target, *event, athlete->gender, database.preferences);
        }
        in.entries.push_back({athlete->id, event->id, time, entry.isExhibition});
        listSwimmer(athlete->id);
    }
    if (includeRelays) {
        for (const MeetEntry& entry : entries) {
            if (!entry.isRelay)
                continue;
            const auto event = entry.eventID ? eventsByID.constFind(*entry.eventID) : eventsByID.constEnd();
            if (event == eventsByID.constEnd() || !event->isRelay)
                continue;
            std::optional<double> time;
            if (includeEntryTimes) {
                if (entry.customTime) {
                    // A custom time without a course of its own is taken to be in the meet's
                    // course, so in a yards meet it is converted to scm.
                    time = dsv_entries_package::converted(*entry.customTime, entry.customCourse.value_or(meetCourse),
                                                          target, *event, event->gender, database.preferences);
                } else {
                    // The search already runs in the target course, so its time needs no
                    // conversion. A team with no such swim leaves the time unset.
                    time = dsv_entries_package::bestRelayTime(*event, target, team.id, database);
                }
            }
            const bool prelims = event->rounds.toUpper().contains(u'P');
            // The prelim legs are used only if the event has prelims and the entry holds a
            // separate prelim line-up; otherwise the entry's main legs go out.
            const RelayLegs& legs = prelims && entry.prelimRelayLegs ? *entry.prelimRelayLegs : entry.relayLegs;
            RelayInfo relay{event->id, entry.relayLetter, time, {}, entry.isExhibition};
            // At most four legs are sent, so alternates after them are neither in the relay nor
            // listed as swimmers through it. An empty leg is still pushed, which keeps the later
            // swimmers in their positions: first, none, third, fourth stays four legs long.
            for (size_t i = 0; i < legs.size() && i < 4; ++i) {
                relay.legs.push_back(legs[i]);
                if (legs[i])
                    listSwimmer(*legs[i]);
            }
            in.relays.push_back(std::move(relay));
        }
    }

    // An entry without an event registers its swimmer for relays only.
    QSet<QUuid> relayOnly;
    // With relays switched off these registrations are ignored, and a swimmer who has nothing else
    // does not reach the list.
    if (includeRelays) {
        for (const MeetEntry& entry : entries) {
            if (!entry.eventID && entry.athleteID) {
                relayOnly.insert(*entry.athleteID);
                listSwimmer(*entry.athleteID);
            }
        }
    }
    std::vector<const Athlete*> swimmers;
    for (const QUuid& id : swimmerOrder) {
        // An ID the index can't resolve, such as a relay leg naming a deleted athlete, adds no
        // swimmer.
        if (const Athlete* athlete = index.athlete(id))
            swimmers.push_back(athlete);
    }
    // Being stable, the sort leaves athletes that compare equal in the order they were first
    // listed, so the same entries give the same list.
    std::stable_sort(swimmers.begin(), swimmers.end(),
                     [](const Athlete* a, const Athlete* b) { return rosterOrderLess(*a, *b); });
    for (const Athlete* athlete : swimmers)
        in.swimmers.push_back(dsvSwimmerInfo(*athlete, in.clubNation, relayOnly));
    return in;
}

DSVEntriesPackage dsvEntriesPackage(const Meet& meet, const Team& team, const TeamDatabase& database,
                                    const DatabaseIndex& index, bool includeRelays, bool includeEntryTimes,
                                    int version, const std::vector<DSVEntriesExport::OfficialInfo>& officials,
                                    const QDate& today)
{
    const int v = version == 7 ? 7 : 8;
    DSVEntriesPackage result;
    result.output =
        DSVEntriesExport::build(dsvEntriesInput(meet, team, database, index, includeRelays, includeEntryTimes, officials));
    const dsv::Document& document = result.output.document;
    const QString text = dsv::writeList(document, dsv::ListType::clubEntries, v);
    result.package.data = text.toUtf8();
    // The name comes from the first club, so the built document must hold at least one club, even
    // for a team without entries; front() on an empty list is undefined.
    result.package.fileName =
        dsv::fileName(document, dsv::ListType::clubEntries, v, document.clubs.front().name, today);
    result.package.kind = QStringLiteral("Meet Entries (DSV%1)").arg(v);
    return result;
}

} // namespace qvl

namespace qvl {

QStringList dsvEntriesWarnings(const DSVEntriesExport::Output& output)
{
    // The order of the checks is the order shown to the user. Each text appears only when its
    // count is at least 1 or its list isn't empty.
    QStringList warnings;
    // QString::number writes plain digits without the locale's grouping, so event numbers and
    // DSV-IDs read as they do in the list.
    const auto n = [](qint64 count) { return QString::number(count); };
    if (output.document.persons.empty())
        warnings.append(QStringLiteral("No entries of this team in the meet's swimming events."));
    if (output.swimmersWithoutDSVID >= 1)
        warnings.append(n(output.swimmersWithoutDSVID) +
                        QStringLiteral(" swimmers without a DSV-ID (a registration ID of up to 6 digits): sent as 0."));
    if (output.swimmersWithoutBirthYear >= 1)
        warnings.append(n(output.swimmersWithoutBirthYear) +
                        QStringLiteral(" swimmers without a birth date: Jahrgang sent as 0."));
    if (output.exhibitionEntries >= 1)
        warnings.append(n(output.exhibitionEntries) +
                        QStringLiteral(" exhibition entries sent as normal entries (the format has no exhibition mark)."));
    // The numbers are joined and followed by the entries lost with them: events 12 and 31 with 5
    // entries end as "12, 31. 5 entries in them not sent."
    if (!output.skippedEventNumbers.empty()) {
        QStringList numbers;
        for (qint64 number : output.skippedEventNumbers)
            numbers.append(n(number));
        warnings.append(QStringLiteral("Events left out (a number used by two different events, or a relay that "
                                       "doesn't split into four legs): ") +
                        numbers.join(QStringLiteral(", ")) + QStringLiteral(". ") + n(output.entriesLeftOut) +
                        QStringLiteral(" entries in them not sent."));
    }
    if (output.duplicateRelays >= 1)
        warnings.append(n(output.duplicateRelays) +
                        QStringLiteral(" relay entries not sent: that relay letter is already entered in the event."));
    for (const DSVEntriesExport::SharedDSVID& shared : output.sharedDSVIDs)
        warnings.append(QStringLiteral("Swimmers sharing one DSV-ID (") + n(shared.dsvID) + QStringLiteral("): ") +
                        shared.names.join(QStringLiteral("; ")) + QStringLiteral(". Check their registration IDs."));
    return warnings;
}

} // namespace qvl
