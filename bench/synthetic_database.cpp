/*
 * Fills a whole team database with made-up teams, athletes, meets, results, standards, records,
 * practices and attendance. One seeded generator is handed through every step, so the order of the
 * draws is part of the outcome: adding, dropping or moving one changes everything drawn after it.
 * Teams and athletes come first, then meets with their events, because results tie these together
 * by id and by index. A wanted size in megabytes is first turned into counts, and the finished
 * database is then kept per size for later callers.
 */
#include "bench/synthetic_database.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

namespace qvl::bench {
namespace synthetic_database {
namespace {

// Holds the only random state. It has to be passed by reference, since a copy would repeat the
// same sequence from that point on.
class Random {
public:
    explicit Random(quint64 seed) : m_engine(seed) {}

    // low must not be above high, which the standard distribution requires. Callers that index a
    // container therefore have to know that it is not empty.
    qint64 between(qint64 low, qint64 high) // inclusive
    {
        return std::uniform_int_distribution<qint64>(low, high)(m_engine);
    }
    double real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_engine); }
    // real(0, 1) can return 0 but stays below 1, so a p of 0 is never met.
    bool chance(double p) { return real(0, 1) < p; }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items)
    {
        return items[static_cast<std::size_t>(between(0, N - 1))];
    }
    // Forms a random (version 4) UUID from two 64-bit draws. They are separate statements so that
    // their order is fixed.
    QUuid uuid()
    {
        const quint64 a = m_engine();
        const quint64 b = m_engine();
        // The masks put the version and variant bits in place over random ones: low bits 0xABCD of
        // a become 0x4BCD, and a top byte 0xFF of b becomes 0xBF.
        QUuid id(quint32(a >> 32), quint16(a >> 16), quint16((a & 0x0FFF) | 0x4000), uchar(((b >> 56) & 0x3F) | 0x80),
                 uchar(b >> 48), uchar(b >> 40), uchar(b >> 32), uchar(b >> 24), uchar(b >> 16), uchar(b >> 8),
                 uchar(b));
        return id;
    }

private:
    std::mt19937_64 m_engine;
};

const std::array<const char*, 16> lastNames{"Smith", "Johnson", "Williams", "Brown", "Garcia", "Miller", "Davis",
                                            "Martinez", "Nguyen", "Kowalski", "O'Brien", "Müller", "Lindqvist",
                                            "Okafor", "Tanaka", "Rossi"};
const std::array<const char*, 16> firstNames{"Ava", "Liam", "Olivia", "Noah", "Emma", "Mateo", "Sophia", "Lucas",
                                             "Zoë", "Ethan", "Mia", "Jonas", "Chloé", "Kai", "Amara", "Finn"};
const std::array<const char*, 8> cities{"Springfield", "Riverside", "Fairview", "Madison", "Georgetown", "Salem",
                                        "Franklin", "Clinton"};
const std::array<const char*, 8> states{"OH", "CA", "TX", "NY", "FL", "WA", "IL", "PA"};
const std::array<qint64, 5> distances{50, 100, 200, 400, 500};
const std::array<Stroke, 5> strokes{Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im};

// The events of every meet, each for women and men; distances in yards.
struct EventShape {
    Stroke stroke;
    // For a relay this is the length of the whole race, not of one leg.
    qint64 distance;
    bool relay = false;
};
// The order matters: the first six shapes are swum in session 1 and the last six in session 2. A
// relay needs at least 200 here, so that its splits, one per 50, give each of four legs one of its
// own.
const std::array<EventShape, 12> meetEvents{{{Stroke::free, 50},
                                             {Stroke::free, 100},
                                             {Stroke::free, 200},
                                             {Stroke::free, 500},
                                             {Stroke::back, 100},
                                             {Stroke::breast, 100},
                                             {Stroke::fly, 100},
                                             {Stroke::im, 200},
                                             {Stroke::back, 200},
                                             {Stroke::breast, 200},
                                             {Stroke::free, 200, true},
                                             {Stroke::im, 200, true}}};
// Meets' course-mode codes in turn: half in yards, a quarter in each metre
// course, as a club's seasons go.
const std::array<const char*, 4> courseCodes{"Y", "L", "Y", "S"};

// The event's distance in a metre pool: 400 metres stand for 500 yards.
qint64 distanceIn(const EventShape& shape, Course course)
{
    if (course != Course::scy && shape.stroke == Stroke::free && !shape.relay && shape.distance == 500)
        return 400;
    return shape.distance;
}

// How much longer a swim of the same distance takes in metres.
double courseFactor(Course course)
{
    // Any value other than the two metre courses counts as yards and leaves the time as it is.
    switch (course) {
    case Course::scm: return 1.11;
    case Course::lcm: return 1.13;
    default: return 1.0;
    }
}

// Counts days from the start of 2015, in UTC so that the machine's time zone has no effect.
// Negative counts go back before it, which the birth dates use: day(-2920) lies about eight years
// earlier.
QDateTime day(qint64 daysFrom2015, int hour = 12)
{
    return QDateTime(QDate(2015, 1, 1).addDays(daysFrom2015), QTime(hour, 0), Qt::UTC);
}

// The name tables hold letters such as ü and ë, so the bytes have to be read as UTF-8. Read as
// Latin-1, each of these would turn into two characters.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

ContactInfo contact(Random& r, const QString& name)
{
    ContactInfo c;
    c.mailTo = name;
    c.address = QStringLiteral("%1 %2 Street").arg(r.between(1, 9999)).arg(text(r.pick(lastNames)));
    c.city = text(r.pick(cities));
    c.state = text(r.pick(states));
    c.zip = QStringLiteral("%1").arg(r.between(10000, 99999));
    c.country = QStringLiteral("USA");
    c.dayPhone = QStringLiteral("555-%1").arg(r.between(1000, 9999));
    c.cell = QStringLiteral("555-%1").arg(r.between(1000, 9999));
    c.email = name.toLower().remove(QLatin1Char(' ')) + QStringLiteral("@example.com");
    return c;
}

// Allows 0.55 to 0.8 seconds per unit of distance and rounds to hundredths, so a 100 takes between
// 55.00 and 80.00 seconds.
double swimTime(Random& r, qint64 distance)
{
    return std::round(r.real(0.55, 0.8) * double(distance) * 100.0) / 100.0;
}

// Returns running times from the start, one per 50 and at least one. For a 200 in 120.00 the first
// lies between 29.10 and 30.00 and the fourth is exactly 120.00. The 3 percent of play is smaller
// than the gap between neighbours for the ten splits of a 500, the longest event here, so the
// times keep rising.
std::vector<double> splitsFor(Random& r, qint64 distance, double finalTime)
{
    const qint64 count = std::max<qint64>(1, distance / 50);
    std::vector<double> splits;
    double at = 0;
    for (qint64 i = 1; i <= count; ++i) {
        at = i == count ? finalTime : std::round(finalTime * double(i) / double(count) * r.real(0.97, 1.0) * 100) / 100;
        splits.push_back(at);
    }
    return splits;
}

} // namespace
} // namespace synthetic_database

SyntheticSizes sizesForMegabytes(double megabytes, quint64 seed)
{
    // Per 100 MB: about 3,580 athletes, 1,430 meets and 60,300 results.
    const double scale = megabytes / 100.0;
    SyntheticSizes sizes;
    // The casts drop fractions, and the lower bounds keep tiny sizes usable: 0.1 MB works out at 3
    // athletes, 1 meet and 60 results, and becomes 10, 2 and 60. For 50 MB the counts are 1790,
    // 715 and 30150.
    sizes.athletes = std::max<qint64>(10, qint64(3580 * scale));
    sizes.meets = std::max<qint64>(2, qint64(1430 * scale));
    sizes.results = std::max<qint64>(20, qint64(60300 * scale));
    sizes.seed = seed;
    return sizes;
}

// Results need at least one meet and one athlete to draw from, and attendance needs an athlete;
// the lower bounds in sizesForMegabytes see to both. Dates come from fixed day counts rather than
// from the clock, so that they repeat with the seed.
TeamDatabase syntheticDatabase(const SyntheticSizes& sizes)
{
    using namespace synthetic_database;
    Random r(sizes.seed);
    TeamDatabase db;
    db.name = QStringLiteral("Synthetic Aquatics");
    db.createdAt = day(0, 9);
    db.updatedAt = day(3000, 9);
    db.databaseID = r.uuid();
    db.preferences.systemAgeUpDate = day(3100);

    // Teams: about one per 150 athletes.
    const qint64 teamCount = std::max<qint64>(1, sizes.athletes / 150);
    // teamCount is at least 1, which the remainders by teamCount further down and the use of
    // db.teams[0] rely on. 3580 athletes give 23 teams.
    for (qint64 t = 0; t < teamCount; ++t) {
        Team team;
        team.id = r.uuid();
        // Pads to three digits, so team 7 is T007.
        team.code = QStringLiteral("T%1").arg(t, 3, 10, QLatin1Char('0'));
        team.name = QStringLiteral("%1 Swim Club %2").arg(text(r.pick(cities))).arg(t);
        team.shortName = team.code;
        team.lsc = text(r.pick(states));
        team.city = text(r.pick(cities));
        team.state = text(r.pick(states));
        team.email = QStringLiteral("coach%1@example.com").arg(t);
        team.seasonStart = day(2900);
        team.seasonEnd = day(3200);
        db.teams.append(team);
    }

    for (qint64 a = 0; a < sizes.athletes; ++a) {
        Athlete athlete;
        athlete.id = r.uuid();
        // Deals the athletes out in turn. The squads below work out the team from the index with
        // this same remainder, so the two have to change together.
        athlete.teamID = db.teams[a % teamCount].id;
        athlete.lastName = text(r.pick(lastNames));
        athlete.firstName = text(r.pick(firstNames));
        // Every team gets as many women as men, for the relays.
        athlete.gender = (a / teamCount) % 2 ? Gender::male : Gender::female;
        athlete.birthDate = day(-r.between(8 * 365, 22 * 365));
        athlete.age = r.between(8, 22);
        athlete.registrationID = QStringLiteral("%1").arg(r.between(100000000, 999999999));
        athlete.groupCode = QStringLiteral("G%1").arg(r.between(1, 6));
        athlete.schoolYear = QStringLiteral("SO");
        athlete.joinedDate = day(r.between(0, 3000));
        const QString name = athlete.firstName + QLatin1Char(' ') + athlete.lastName;
        athlete.athleteEmail = QStringLiteral("athlete%1@example.com").arg(a);
        athlete.primary = contact(r, name);
        athlete.secondary = contact(r, QStringLiteral("Parent of ") + name);
        athlete.medical.condition = r.chance(0.2) ? QStringLiteral("Asthma") : QString();
        athlete.medical.medication = r.chance(0.2) ? QStringLiteral("Inhaler before races") : QString();
        athlete.medical.doctorName = QStringLiteral("Dr. ") + text(r.pick(lastNames));
        athlete.medical.doctorPhone = QStringLiteral("555-%1").arg(r.between(1000, 9999));
        // Copied from the second contact, which therefore has to be filled in before this point.
        athlete.medical.emergencyContact = athlete.secondary->mailTo;
        athlete.medical.emergencyPhone = athlete.secondary->cell;
        athlete.registration.status = RegistrationStatus::none;
        athlete.registration.date = day(r.between(2500, 3000));
        athlete.registration.year = 2023;
        athlete.notes = QStringLiteral("Synthetic athlete %1").arg(a);
        athlete.lastUpdated = day(3000, 8);
        for (int g = 0; g < 2; ++g) {
            GoalTime goal;
            goal.id = r.uuid();
            goal.stroke = r.pick(strokes);
            goal.distance = r.pick(distances);
            // The time scales with the distance, so the distance has to be picked first.
            goal.time = swimTime(r, goal.distance);
            athlete.goals.push_back(goal);
        }
        db.athletes.append(athlete);
    }

    // Per team and gender, the athletes a relay can take its legs from.
    std::vector<std::array<std::vector<qsizetype>, 2>> squads;
    squads.resize(std::size_t(teamCount));
    // Stores positions in db.athletes, women in slot 0 and men in slot 1. The results loop chooses
    // the slot with the same test on the event's gender.
    for (qsizetype a = 0; a < db.athletes.size(); ++a) {
        const Athlete& athlete = db.athletes[a];
        squads[std::size_t(a % teamCount)][athlete.gender == Gender::female ? 0 : 1].push_back(a);
    }

    // Meets with two sessions and 24 events each (ten individual events and
    // two relays per gender); the pool course goes yards, long course, yards,
    // short-course metres, so all three courses hold results.
    struct EventRef {
        // Both members are positions, in db.meets and in that meet's events. Pointers would not
        // do, because both containers still grow while the list is being filled.
        qint64 meet;
        qsizetype event;
    };
    // One flat list over all meets, so that a single draw picks any event with equal chance.
    std::vector<EventRef> events;
    for (qint64 m = 0; m < sizes.meets; ++m) {
        Meet meet;
        meet.id = r.uuid();
        meet.name = QStringLiteral("%1 Invitational %2").arg(text(r.pick(cities))).arg(m);
        // Spreads the meets evenly over 3000 days: with 1430 meets, number 715 starts on day 1500.
        const qint64 start = (m * 3000) / std::max<qint64>(1, sizes.meets);
        meet.startDate = day(start);
        meet.endDate = day(start + 1);
        meet.ageUpDate = day(start);
        // A meet's creation time defaults to now, which would make two runs
        // of one seed differ.
        meet.createdAt = day(start).addDays(-30);
        meet.courseMode.raw = QString::fromLatin1(courseCodes[std::size_t(m % qint64(courseCodes.size()))]);
        meet.location = QStringLiteral("Natatorium %1").arg(m % 40);
        meet.city = text(r.pick(cities));
        meet.state = text(r.pick(states));
        meet.hostTeamCode = db.teams[m % teamCount].code;
        meet.lanes = 8;
        for (qint64 s = 1; s <= 2; ++s) {
            Session session;
            session.id = r.uuid();
            session.number = s;
            session.day = s;
            session.name = QStringLiteral("Session %1").arg(s);
            // Session 1 falls on the first day of the meet and session 2 on the second, which
            // matches the endDate set above.
            session.date = day(start + s - 1, 8);
            session.startTime = QStringLiteral("9:00 AM");
            session.warmupTime = QStringLiteral("8:00 AM");
            meet.sessions.push_back(session);
        }
        const Course course = meet.course();
        // Each shape gives two events in a row, women first. For e = 21 the shape is number 10,
        // the freestyle relay, for men, as event 22 in session 2.
        for (qint64 e = 0; e < qint64(meetEvents.size()) * 2; ++e) {
            const EventShape& shape = meetEvents[std::size_t(e / 2)];
            MeetEvent event;
            event.id = r.uuid();
            event.number = e + 1;
            event.gender = e % 2 ? Gender::male : Gender::female;
            event.stroke = shape.stroke;
            event.distance = distanceIn(shape, course);
            event.isRelay = shape.relay;
            event.session = e < 12 ? 1 : 2;
            event.lowAge = 13;
            event.highAge = 18;
            // Drawn for the shape's distance in yards, not for event.distance; the two differ for
            // the 500 freestyle in a metre pool.
            event.qualifying.fasterY = swimTime(r, shape.distance);
            meet.events.push_back(event);
            // m is the position the meet will have once it is appended below, as each turn of the
            // loop appends exactly one.
            events.push_back({m, qsizetype(meet.events.size() - 1)});
        }
        db.meets.append(meet);
    }

    // Relay letters already given per meet event and team.
    QHash<QPair<QUuid, QUuid>, int> lettersGiven;
    for (qint64 i = 0; i < sizes.results; ++i) {
        // Events are drawn with repetition, so one event can receive several results and another
        // none. 60300 results over 1430 meets come to fewer than two per event.
        const EventRef ref = events[std::size_t(r.between(0, qint64(events.size()) - 1))];
        const Meet& meet = db.meets[ref.meet];
        const MeetEvent& event = meet.events[std::size_t(ref.event)];
        const Course course = meet.course();

        // The entry and the result describe the same swim, so heat and lane are drawn once and
        // copied across.
        MeetEntry entry;
        entry.id = r.uuid();
        entry.meetID = meet.id;
        entry.eventID = event.id;
        entry.heat = r.between(1, 6);
        entry.lane = r.between(1, 8);
        entry.createdAt = meet.startDate.addDays(-7);

        SwimResult result;
        result.id = r.uuid();
        result.meetID = meet.id;
        result.eventID = event.id;
        result.eventNumber = event.number;
        result.gender = event.gender;
        result.stroke = event.stroke;
        result.distance = event.distance;
        result.lowAge = event.lowAge;
        result.highAge = event.highAge;
        result.course = course;
        result.place = r.between(1, 16);
        result.points = double(r.between(0, 20));
        result.heat = entry.heat;
        result.lane = entry.lane;
        result.reactionTime = std::round(r.real(0.55, 0.85) * 100) / 100;
        result.swimDate = meet.startDate;

        if (event.isRelay) {
            // Four different swimmers of one team and of the event's gender
            // (a roster of fewer than four of them swims its relays short).
            const qint64 t = r.between(0, teamCount - 1);
            const std::vector<qsizetype>& squad = squads[std::size_t(t)][event.gender == Gender::female ? 0 : 1];
            // With an empty squad this is 0, which skips the loops over legs and so avoids a draw
            // from an empty range.
            const qint64 legs = std::min<qint64>(4, qint64(squad.size()));
            std::array<qsizetype, 4> picked{};
            for (qint64 leg = 0; leg < legs; ++leg) {
                qsizetype athlete = 0;
                // Draws again until the swimmer is not among those already picked. This ends
                // because legs never exceeds the squad's size, so someone is always left. Only the
                // first leg slots are compared: the rest still hold 0 and would make athlete 0
                // look taken.
                do {
                    athlete = squad[std::size_t(r.between(0, qint64(squad.size()) - 1))];
                } while (std::find(picked.begin(), picked.begin() + leg, athlete) != picked.begin() + leg);
                picked[std::size_t(leg)] = athlete;
            }
            const Team& team = db.teams[t];
            // A pair not seen before starts at 0, so a team's first relay in an event is A and its
            // second B. After Z the letters begin again at A.
            const int letter = lettersGiven[qMakePair(event.id, team.id)]++;
            // Rounded once more because the factors add decimals. A drawn 120.00 in a long-course
            // pool becomes 120.00 * 1.13 * 0.95 = 128.82.
            const double time = std::round(swimTime(r, event.distance) * courseFactor(course) * 0.95 * 100) / 100;
            entry.teamID = team.id;
            entry.isRelay = true;
            entry.relayLetter = QString(QChar(u'A' + letter % 26));
            entry.customTime = time + 1.0;
            result.teamID = team.id;
            result.isRelay = true;
            result.relayLetter = entry.relayLetter;
            result.time = time;
            result.splits = splitsFor(r, event.distance, time);
            std::vector<double> legTimes;
            double before = 0;
            for (qint64 leg = 0; leg < legs; ++leg) {
                const Athlete& swimmer = db.athletes[picked[std::size_t(leg)]];
                entry.relayLegs.emplace_back(swimmer.id);
                result.relayLegs.emplace_back(swimmer.id);
                result.relayLegNames.append(swimmer.firstName + QLatin1Char(' ') + swimmer.lastName);
                // Takes the running time at the end of this leg. With the four splits of a 200 the
                // indices are 0 to 3; eight splits would give 1, 3, 5 and 7.
                const double at = result.splits[std::size_t((leg + 1) * qint64(result.splits.size()) / 4 - 1)];
                // Turns running times into the leg's own time: 29.50 and then 59.20 give 29.70 for
                // the second leg. Rounding removes the residue of the floating-point subtraction.
                legTimes.push_back(std::round((at - before) * 100) / 100);
                before = at;
            }
            entry.relayLegSplits = legTimes;
            result.relayLegSplits = legTimes;
        } else {
            // If the team has nobody of the event's gender, any athlete in the database is taken.
            // A database with a single athlete can thus still fill the individual events of both
            // genders.
            const auto& squad = squads[std::size_t(r.between(0, teamCount - 1))][event.gender == Gender::female ? 0 : 1];
            const Athlete& athlete =
                squad.empty() ? db.athletes[r.between(0, sizes.athletes - 1)]
                              : db.athletes[squad[std::size_t(r.between(0, qint64(squad.size()) - 1))]];
            const double time = std::round(swimTime(r, event.distance) * courseFactor(course) * 100) / 100;
            entry.athleteID = athlete.id;
            entry.teamID = athlete.teamID;
            entry.customTime = time + 0.5;
            result.athleteID = athlete.id;
            result.teamID = athlete.teamID;
            result.time = time;
            result.splits = splitsFor(r, event.distance, time);
            result.ageAtMeet = athlete.age;
        }
        // Both branches set customTime slower than the swim, by 1.0 for a relay and 0.5 for an
        // individual, so every result improves on its seed.
        result.seedTime = entry.customTime;
        db.entries.append(entry);
        db.results.append(result);
    }

    // Time standards and records over the usual events.
    for (int s = 0; s < 4; ++s) {
        TimeStandardSet set;
        set.id = r.uuid();
        set.name = QStringLiteral("Standards %1").arg(2020 + s);
        set.year = QString::number(2020 + s);
        set.createdAt = day(100 * s);
        // Four codes, matching the four times that each row below sets with d from 0 to 3. Change
        // both counts together.
        for (const char* code : {"B", "BB", "A", "AA"}) {
            Designator d;
            d.id = r.uuid();
            d.code = text(code);
            set.designators.push_back(d);
        }
        for (int row = 0; row < 60; ++row) {
            StandardRow standard;
            standard.id = r.uuid();
            standard.gender = row % 2 ? Gender::male : Gender::female;
            // Gender changes with every row, stroke every two rows and distance every ten. Row 37
            // is men's butterfly over 400. Two genders, five strokes and five distances make 50
            // combinations, so rows 50 to 59 repeat those of rows 0 to 9 with new times. The
            // record sets below follow the same pattern.
            standard.stroke = strokes[std::size_t(row / 2) % strokes.size()];
            standard.distance = distances[std::size_t(row / 10) % distances.size()];
            for (qint64 d = 0; d < 4; ++d)
                standard.setFaster(swimTime(r, standard.distance), Course::scy, d);
            set.rows.push_back(standard);
        }
        db.standards.append(set);
    }
    for (int s = 0; s < 3; ++s) {
        RecordSet set;
        set.id = r.uuid();
        set.name = QStringLiteral("Team Records %1").arg(s + 1);
        // s runs from 0 to 2, so this depends on the numeric values of Course; reordering that
        // enum would change which course a set gets.
        set.course = static_cast<Course>(s);
        set.createdAt = day(50 * s);
        for (int row = 0; row < 60; ++row) {
            RecordRow record;
            record.id = r.uuid();
            record.gender = row % 2 ? Gender::male : Gender::female;
            record.stroke = strokes[std::size_t(row / 2) % strokes.size()];
            record.distance = distances[std::size_t(row / 10) % distances.size()];
            record.time = swimTime(r, record.distance);
            // Put together from the name tables, so a holder need not be an athlete in this
            // database.
            record.holder = text(r.pick(firstNames)) + QLatin1Char(' ') + text(r.pick(lastNames));
            record.date = day(r.between(0, 3000));
            record.team = db.teams[0].code;
            set.rows.push_back(record);
        }
        db.recordSets.append(set);
    }

    // Practices and attendance: two practices and three attendance sessions
    // per meet's worth of season.
    for (qint64 p = 0; p < sizes.meets * 2; ++p) {
        PracticeCalendarEntry practice;
        practice.id = r.uuid();
        // Spaces the practices evenly over the same 3000 days as the meets, each at midnight.
        practice.date = day(p * 3000 / std::max<qint64>(1, sizes.meets * 2), 0);
        practice.teamID = db.teams[p % teamCount].id;
        practice.teamNameSnapshot = db.teams[p % teamCount].name;
        practice.title = QStringLiteral("Practice %1").arg(p);
        practice.body = QStringLiteral("Warm-up 400 free\n8 x 100 free on 1:30\n4 x 50 kick\n200 easy");
        practice.createdAt = practice.date;
        practice.updatedAt = practice.date;
        db.practiceEntries.append(practice);
    }
    for (qint64 a = 0; a < sizes.meets * 3; ++a) {
        AttendanceSessionEntry session;
        session.id = r.uuid();
        // With 1430 meets there are 4290 sessions for 3000 days, so some share a day: numbers 0
        // and 1 both fall on day 0 and number 2 on day 1.
        session.date = day(a * 3000 / std::max<qint64>(1, sizes.meets * 3), 6);
        session.teamID = db.teams[a % teamCount].id;
        session.teamNameSnapshot = db.teams[a % teamCount].name;
        session.title = QStringLiteral("Morning practice");
        session.createdAt = session.date;
        session.updatedAt = session.date;
        for (int i = 0; i < 10; ++i) {
            AttendanceMark mark;
            mark.id = r.uuid();
            mark.athleteID = db.athletes[r.between(0, sizes.athletes - 1)].id;
            mark.codeToken = r.chance(0.9) ? QStringLiteral("P") : QStringLiteral("A");
            session.records.push_back(mark);
        }
        db.attendanceSessions.append(session);
    }
    return db;
}

// Builds a size the first time it is asked for and returns the kept one afterwards. The reference
// stays valid until the program ends, because std::map does not move its elements when others are
// added and nothing here removes one. Each size asked for stays in memory. The lookup and the
// insertion take no lock, so calls must not overlap between threads.
const TeamDatabase& syntheticDatabaseOfMegabytes(int megabytes)
{
    static std::map<int, TeamDatabase> made;
    auto it = made.find(megabytes);
    if (it == made.end())
        it = made.emplace(megabytes, syntheticDatabase(sizesForMegabytes(megabytes))).first;
    return it->second;
}

} // namespace qvl::bench
