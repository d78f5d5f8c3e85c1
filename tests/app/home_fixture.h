#pragma once

// A small team database for the Home page, dated around a given moment
// ("now"): a meet running today, two to come, two past meets with results,
// a past meet without any, practices today and yesterday, an attendance
// session, an inactive athlete.

#include "model/dates.h"
#include "model/team_database.h"

namespace qvl::test {

// The moment `days` days from `now`'s day, at `hour`:00.
inline QDateTime homeDay(const QDateTime& now, qint64 days, int hour = 12)
{
    const QDate day = sharedGregorianCalendar().day(now).addDays(days);
    return sharedGregorianCalendar().date(day.year(), day.month(), day.day(), hour).value();
}

struct HomeFixture {
    TeamDatabase db;
    QUuid running;  // today only
    QUuid spring;   // in 5 to 7 days, 12 entry events, deadline, bonus on
    QUuid summer;   // in 30 to 33 days, bonus rule off
    QUuid winter;   // 10 to 9 days ago, 4 swims, 2 lifetime bests
    QUuid holiday;  // 40 to 39 days ago, 3 swims
    QUuid cancelled; // 20 days ago, no results
};

inline MeetEvent entryEvent(qint64 number, Stroke stroke, qint64 distance)
{
    MeetEvent event;
    event.kind = EventKind::entry;
    event.number = number;
    event.stroke = stroke;
    event.distance = distance;
    return event;
}

inline SwimResult swim(const Meet& meet, const Athlete& athlete, Stroke stroke, qint64 distance, double time)
{
    SwimResult result;
    result.meetID = meet.id;
    result.athleteID = athlete.id;
    result.teamID = athlete.teamID;
    result.stroke = stroke;
    result.distance = distance;
    result.course = Course::scy;
    result.time = time;
    result.swimDate = meet.startDate;
    return result;
}

inline HomeFixture makeHomeFixture(const QDateTime& now)
{
    HomeFixture f;
    TeamDatabase& db = f.db;
    db.name = QStringLiteral("Riverside Aquatics");
    db.preferences.reportHeader1 = QStringLiteral("Riverside Aquatics Swim Team");

    Team river;
    river.code = QStringLiteral("RVA");
    river.name = QStringLiteral("Riverside Aquatics");
    Team masters;
    masters.code = QStringLiteral("RVM");
    masters.name = QStringLiteral("Riverside Masters");
    db.teams = {river, masters};

    const auto athlete = [&](const char* last, const char* first, Gender gender, bool inactive) {
        Athlete a;
        a.lastName = QString::fromUtf8(last);
        a.firstName = QString::fromUtf8(first);
        a.gender = gender;
        a.teamID = river.id;
        a.isInactive = inactive;
        db.athletes.append(a);
        return a;
    };
    const Athlete ada = athlete("Lindqvist", "Ada", Gender::female, false);
    const Athlete ben = athlete("Okafor", "Ben", Gender::male, false);
    const Athlete cleo = athlete("Marsh", "Cleo", Gender::female, false);
    athlete("Duarte", "Dani", Gender::male, false);
    athlete("Vance", "Eli", Gender::male, true);

    const auto meet = [&](const char* name, qint64 first, qint64 last, const char* course) {
        Meet m;
        m.name = QString::fromUtf8(name);
        m.startDate = homeDay(now, first, 9);
        m.endDate = homeDay(now, last, 17);
        m.courseMode = MeetCourseMode{QString::fromLatin1(course)};
        return m;
    };
    Meet running = meet("Dual Meet vs Lakeside", 0, 0, "Y");
    for (qint64 n = 1; n <= 6; ++n)
        running.events.push_back(entryEvent(n, Stroke::free, 50));
    Meet spring = meet("Spring Invitational", 5, 7, "Y");
    for (qint64 n = 1; n <= 12; ++n)
        spring.events.push_back(entryEvent(n, n % 2 ? Stroke::free : Stroke::back, 100));
    spring.entryDeadline = homeDay(now, 2);
    spring.bonusRule = BonusEntryRule{};
    spring.bonusRule->isOn = true;
    Meet summer = meet("Summer Championships", 30, 33, "L");
    summer.bonusRule = BonusEntryRule{};
    Meet winter = meet("Winter Classic", -10, -9, "Y");
    Meet holiday = meet("Holiday Open", -40, -39, "Y");
    Meet cancelled = meet("Snowed-Out Relays", -20, -20, "Y");
    db.meets = {holiday, winter, cancelled, running, spring, summer};
    f.running = running.id;
    f.spring = spring.id;
    f.summer = summer.id;
    f.winter = winter.id;
    f.holiday = holiday.id;
    f.cancelled = cancelled.id;

    for (int i = 0; i < 10; ++i) {
        MeetEntry entry;
        entry.meetID = spring.id;
        entry.isRelay = i >= 8;
        entry.athleteID = i >= 8 ? std::nullopt : std::optional<QUuid>(db.athletes[i % 4].id);
        db.entries.append(entry);
    }

    // Ada and Ben swim faster at the Winter Classic than at the Holiday Open;
    // Cleo swims slower, so the Winter Classic holds two lifetime bests.
    db.results = {
        swim(holiday, ada, Stroke::free, 50, 29.10), swim(holiday, ben, Stroke::free, 50, 27.80),
        swim(holiday, cleo, Stroke::back, 100, 70.20), swim(winter, ada, Stroke::free, 50, 28.55),
        swim(winter, ben, Stroke::free, 50, 27.41),   swim(winter, cleo, Stroke::back, 100, 71.00),
        swim(winter, cleo, Stroke::fly, 50, 0),
    };

    PracticeCalendarEntry morning;
    morning.date = homeDay(now, 0, 0);
    morning.body = QStringLiteral("Warm-up 400 choice\n\n4 x 100 kick on 2:00\r\n8 x 50 drill/swim\n200 pull\nCool-down 200");
    PracticeCalendarEntry dryland;
    dryland.date = homeDay(now, 0, 16);
    dryland.title = QStringLiteral("Dryland");
    dryland.body = QStringLiteral("Core circuit\nBand work");
    PracticeCalendarEntry yesterday;
    yesterday.date = homeDay(now, -1, 16);
    yesterday.title = QStringLiteral("Sprint set");
    db.practiceEntries = {yesterday, morning, dryland};

    AttendanceSessionEntry session;
    session.date = homeDay(now, -1, 7);
    session.teamID = river.id;
    db.attendanceSessions = {session};

    TimeStandardSet standards;
    standards.name = QStringLiteral("Motivational 2025");
    db.standards = {standards};
    RecordSet pool;
    pool.name = QStringLiteral("Pool records");
    RecordSet team;
    team.name = QStringLiteral("Team records");
    db.recordSets = {pool, team};
    return f;
}

} // namespace qvl::test
