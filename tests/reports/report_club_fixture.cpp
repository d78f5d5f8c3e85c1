/*
 * Builds one fixed swim club database in memory for the report tests, with the same contents on
 * each call. makeReportClubDatabase fills a TeamDatabase from top to bottom, using small builders
 * that turn a row or a few arguments into a record, and hands it to addTrainingRecords for the
 * pool, practice groups and season plans before returning it. Records refer to one another through
 * small integers that fixtureId turns into UUIDs, so a number used in two places is the link
 * between them. Dates and time stamps are constants too, and nothing reads the clock. Many lists
 * are deliberately out of order or hold blanks, gaps and markup characters, so changing a value or
 * an order can change what a report shows.
 */
#include "reports/report_club_fixture.h"

#include "model/dates.h"

namespace qvl::test {

// Pads n with zeros to twelve decimal digits and uses them as the last block of the UUID, so 10
// ends in 000000000010. The same number gives the same id whatever kind of record asks, so a new
// record needs a number that is not taken. Zero gives an ordinary id, not a null one, which is why
// records without an athlete have to reset the field.
QUuid fixtureId(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// The calendar's result is dereferenced without a check, so the arguments must form a real date.
QDateTime fixtureDay(int year, int month, int day)
{
    return *sharedGregorianCalendar().date(year, month, day);
}

namespace {

// Stands in for the creation and update times, and its date is also the club's age-up date. The
// ages in the athlete table agree with it: a swimmer born in 2011 is 12 on 1 January 2024.
const QDateTime kStamp = QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);

// One line of the athlete table, holding just what differs between swimmers. Names and group are
// read as UTF-8, and the age is stored as given instead of being worked out from the birth year.
struct AthleteRow {
    int id;
    const char* last;
    const char* first;
    Gender gender;
    qint64 age;
    int birthYear; // 0: no birth date
    int team;      // 0: no team
    const char* group;
    bool inactive;
};

// Expands a table row into an Athlete. A zero birth year or team leaves that field unset, so no id
// is made from 0.
Athlete athleteOf(const AthleteRow& row)
{
    Athlete a;
    a.id = fixtureId(row.id);
    a.lastName = QString::fromUtf8(row.last);
    a.firstName = QString::fromUtf8(row.first);
    a.gender = row.gender;
    a.age = row.age;
    // Month and day come from the id, which spreads the birthdays without more columns: id 10
    // gives 11 November, id 12 gives 13 January. The day is at most 27, so the date exists in each
    // month, February included.
    if (row.birthYear)
        a.birthDate = fixtureDay(row.birthYear, 1 + row.id % 12, 1 + row.id % 27);
    if (row.team)
        a.teamID = fixtureId(row.team);
    a.groupCode = QString::fromUtf8(row.group);
    a.isInactive = row.inactive;
    a.registrationID = QStringLiteral("REG%1").arg(row.id);
    a.lastUpdated = kStamp;
    return a;
}

// Makes an individual result, by default a valid swim in a final. It stores no event id, so a
// result and an event of its meet have only gender, stroke, distance and the like in common.
SwimResult swim(int id, int meet, int athlete, Gender gender, Stroke stroke, qint64 distance, Course course,
                double time, Round round = Round::final, ResultStatus status = ResultStatus::ok)
{
    SwimResult r;
    r.id = fixtureId(id);
    r.meetID = fixtureId(meet);
    r.athleteID = fixtureId(athlete);
    // The team is the Lions whatever athlete is passed; a result for another team must overwrite
    // it afterwards.
    r.teamID = fixtureId(club::lions);
    r.gender = gender;
    r.stroke = stroke;
    r.distance = distance;
    r.course = course;
    r.time = time;
    r.round = round;
    r.status = status;
    return r;
}

// Starts from an individual swim and turns it into a women's A relay. Other genders or letters
// have to be set on the returned value.
SwimResult relay(int id, int meet, Stroke stroke, qint64 distance, Course course, double time, RelayLegs legs)
{
    SwimResult r = swim(id, meet, 0, Gender::female, stroke, distance, course, time);
    // The 0 passed above has already become a non-null id that belongs to no athlete, so it is
    // cleared here to leave the relay without a swimmer of its own.
    r.athleteID.reset();
    r.isRelay = true;
    r.relayLetter = QStringLiteral("A");
    r.relayLegs = std::move(legs);
    return r;
}

// The number is what a meet programme shows and may repeat between entry and result events of one
// meet; the id is what entries point to and must differ.
MeetEvent event(int id, EventKind kind, qint64 number, Gender gender, Stroke stroke, qint64 distance,
                bool isRelay = false)
{
    MeetEvent e;
    e.id = fixtureId(id);
    e.kind = kind;
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = isRelay;
    return e;
}

// Start and end may be the same day for a one-day meet. Place, type, fees and events are left for
// the caller to add.
Meet meetOf(int id, const char* name, const char* courseMode, QDateTime start, QDateTime end)
{
    Meet m;
    m.id = fixtureId(id);
    m.name = QString::fromUtf8(name);
    m.courseMode = MeetCourseMode{QString::fromLatin1(courseMode)};
    m.startDate = std::move(start);
    m.endDate = std::move(end);
    m.createdAt = kStamp;
    return m;
}

// Returns an optional so that a list of legs can mix swimmers with std::nullopt for an open slot.
std::optional<QUuid> leg(int athlete)
{
    return fixtureId(athlete);
}


// The pool with two lanes given to groups, three practice groups (one for
// any team, one of the Otters, one left empty) and two season plans: a built
// one for the Lions with a meet, a day off and two weeks, and an unnamed one
// for any team that is not built yet.
void addTrainingRecords(TeamDatabase& db)
{
    FacilitySetup pool;
    pool.facilityName = QStringLiteral("Central Natatorium");
    pool.course = PoolCourse::scm;
    pool.totalLanes = 8;
    pool.defaultSwimmerCount = 30;
    LaneAssignment sprintLanes;
    sprintLanes.id = fixtureId(901);
    sprintLanes.laneNumber = 2;
    sprintLanes.group = TrainingGroup::sprint;
    sprintLanes.swimmerCount = 5;
    LaneAssignment distanceLane;
    distanceLane.id = fixtureId(900);
    distanceLane.laneNumber = 1;
    distanceLane.group = TrainingGroup::distance;
    distanceLane.swimmerCount = 3;
    // Lane 2 is stored before lane 1, so a report that lists lanes by number has to sort them. Six
    // of the eight lanes have no group.
    pool.laneAssignments = {sprintLanes, distanceLane};
    db.facilitySetup = pool;

    PracticeGroup sprinters;
    sprinters.id = fixtureId(910);
    sprinters.name = QStringLiteral("Sprint & Power");
    sprinters.canonicalGroup = TrainingGroup::sprint;
    // The members are in neither name nor id order, and 999 matches no athlete, so a reader must
    // cope with an id it cannot resolve. With no teamID set, the group can hold swimmers of any
    // team.
    sprinters.athleteIDs = {fixtureId(33), fixtureId(10), fixtureId(12), fixtureId(999)};
    // Friday comes before Monday on purpose of order: output in week order cannot simply follow
    // the stored list.
    sprinters.splitDays = {DayOfWeek::friday, DayOfWeek::monday};
    PracticeGroup otters;
    otters.id = fixtureId(911);
    otters.name = QStringLiteral("Otters Distance");
    otters.canonicalGroup = TrainingGroup::distance;
    otters.athleteIDs = {fixtureId(15), fixtureId(11)};
    otters.teamID = fixtureId(club::otters);
    PracticeGroup empty;
    empty.id = fixtureId(912);
    empty.name = QStringLiteral("Newcomers");
    empty.teamID = fixtureId(club::lions);
    db.practiceGroups = {sprinters, otters, empty};

    // Makes a practice with a date and a total only; its other fields keep their defaults.
    const auto practice = [](int id, QDateTime date, qint64 yards) {
        Practice p;
        p.id = fixtureId(id);
        p.date = std::move(date);
        p.totalYards = yards;
        return p;
    };
    const auto day = [](int id, QDateTime date, EnergyZone zone) {
        PlannedDay d;
        d.id = fixtureId(id);
        d.date = std::move(date);
        // The weekday is taken from d.date because the parameter was moved from on the line
        // before. Deriving it keeps date and weekday in step: 2 September 2024 comes out as
        // Monday.
        d.dayOfWeek = PlannedDay::weekdayOf(d.date);
        d.zone = zone;
        return d;
    };
    SeasonPlanRecord fall;
    fall.id = fixtureId(920);
    fall.name = QStringLiteral("Fall Season");
    fall.teamID = fixtureId(club::lions);
    fall.createdAt = kStamp;
    fall.updatedAt = kStamp;
    fall.setup.startDate = fixtureDay(2024, 9, 2);
    fall.setup.endDate = fixtureDay(2024, 9, 15);
    fall.setup.level = TrainingLevel::highSchool;
    fall.setup.peakWeeklyYards = 20000;
    // These three weekdays match the days planned below, for example 2, 4 and 7 September in the
    // first week.
    fall.setup.practiceDays = {DayOfWeek::monday, DayOfWeek::wednesday, DayOfWeek::saturday};
    TrainingMeet opener;
    opener.id = fixtureId(921);
    opener.name = QStringLiteral("Season Opener");
    opener.date = fixtureDay(2024, 9, 14);
    opener.isChampionshipMeet = true;
    fall.setup.meets = {opener};
    // Start and end are equal, so the blackout covers one day, 4 September. Nothing here copies it
    // into the week plan; the Wednesday below repeats the reason by hand, and the two should be
    // changed together.
    DateBlackout holiday;
    holiday.id = fixtureId(922);
    holiday.startDate = fixtureDay(2024, 9, 4);
    holiday.endDate = fixtureDay(2024, 9, 4);
    holiday.reason = QStringLiteral("Pool closed");
    fall.setup.constraints.dateBlackouts = {holiday};

    PlannedWeek first;
    first.id = fixtureId(930);
    first.weekNumber = 1;
    first.startDate = fixtureDay(2024, 9, 2);
    first.phase = SeasonPhase::generalPrep;
    // The two practices of this week add up to 4500 + 4000 = 8500 yards, so the planned total and
    // the target of 9000 are different figures.
    first.targetWeeklyYards = 9000;
    first.volumeMultiplier = 0.8;
    PlannedDay monday = day(931, fixtureDay(2024, 9, 2), EnergyZone::en1Primary);
    monday.practice = practice(932, monday.date, 4500);
    PlannedDay wednesday = day(933, fixtureDay(2024, 9, 4), EnergyZone::off);
    wednesday.blackoutReason = QStringLiteral("Pool closed");
    PlannedDay saturday = day(934, fixtureDay(2024, 9, 7), EnergyZone::en2);
    // Of the planned days, this one alone sets a session.
    saturday.session = DaySession::am;
    saturday.practice = practice(935, saturday.date, 4000);
    first.days = {monday, wednesday, saturday};
    PlannedWeek second;
    second.id = fixtureId(940);
    second.weekNumber = 2;
    second.startDate = fixtureDay(2024, 9, 9);
    second.phase = SeasonPhase::taper;
    second.targetWeeklyYards = 7000;
    PlannedDay sprintDay = day(941, fixtureDay(2024, 9, 9), EnergyZone::sprint);
    // Two groups swim different practices on one day, and no single practice is set. The yards add
    // up to 8001, an odd number, so their average of 4000.5 shows how a report rounds.
    sprintDay.groupedPractices = std::map<TrainingGroup, Practice>{
        {TrainingGroup::sprint, practice(942, sprintDay.date, 3000)},
        {TrainingGroup::distance, practice(943, sprintDay.date, 5001)}};
    // An off day without a blackout reason, in contrast to the Wednesday of the first week.
    PlannedDay rest = day(944, fixtureDay(2024, 9, 11), EnergyZone::off);
    PlannedDay meetDay = day(945, fixtureDay(2024, 9, 14), EnergyZone::meet);
    // A copy of the opener with the same id as the one in the setup. It is taken at this point, so
    // later changes to opener would not reach it.
    meetDay.meet = opener;
    second.days = {sprintDay, rest, meetDay};
    fall.weeks = {first, second};

    // Name, team and weeks stay unset, so a report has to handle a plan that has nothing but its
    // setup.
    SeasonPlanRecord draft;
    draft.id = fixtureId(950);
    draft.createdAt = kStamp;
    draft.updatedAt = kStamp;
    draft.setup.startDate = fixtureDay(2024, 6, 3);
    draft.setup.endDate = fixtureDay(2024, 8, 30);
    draft.setup.level = TrainingLevel::ageGroup11to12;
    draft.setup.peakWeeklyYards = 12000;
    draft.setup.groupSplitDays = {DayOfWeek::tuesday};
    // The later season first: the report orders plans by their start.
    db.seasonPlans = {fall, draft};
}

} // namespace

// Returns a new database by value, so a test may change its copy without affecting others. The
// order of the steps matters in places: athletes are added before they are looked up and edited,
// and the variables for teams, events and courses are reused further down.
TeamDatabase makeReportClubDatabase()
{
    TeamDatabase db;
    db.name = QStringLiteral("Club Reports");
    db.createdAt = kStamp;
    db.updatedAt = kStamp;
    db.databaseID = fixtureId(9999);
    db.preferences.systemAgeUpDate = kStamp;

    Team lions;
    lions.id = fixtureId(club::lions);
    lions.code = QStringLiteral("LION");
    lions.name = QStringLiteral("Lions");
    lions.shortName = QStringLiteral("Lions SC");
    lions.lsc = QStringLiteral("IL");
    lions.teamType = TeamType::college;
    lions.registration = RegistrationType::uss;
    lions.address = QStringLiteral("1 Pool Rd");
    lions.city = QStringLiteral("Springfield");
    lions.state = QStringLiteral("IL");
    lions.zip = QStringLiteral("62701");
    lions.dayPhone = QStringLiteral("555-0100");
    lions.email = QStringLiteral("coach@lions.example");
    // The sparse counterpart to the Lions: no code, short name or contact data, and an ampersand
    // in the name that HTML output has to escape.
    Team otters;
    otters.id = fixtureId(club::otters);
    otters.name = QStringLiteral("Otters & Friends");
    otters.teamType = TeamType::ageGroup;
    otters.city = QStringLiteral("Shelbyville");
    db.teams = {lions, otters};

    Coach head;
    head.id = fixtureId(60);
    head.teamID = lions.id;
    head.firstName = QStringLiteral("Pat");
    head.lastName = QStringLiteral("Reed");
    head.title = QStringLiteral("Head Coach");
    head.phone = QStringLiteral("555-0160");
    head.email = QStringLiteral("pat@lions.example");
    head.isHead = true;
    Certification firstAid;
    firstAid.id = fixtureId(62);
    firstAid.name = QStringLiteral("First Aid");
    firstAid.expires = fixtureDay(2025, 3, 7);
    Certification cpr;
    cpr.id = fixtureId(63);
    cpr.name = QStringLiteral("CPR");
    // One certificate has an expiry date and the other has none.
    head.certifications = {firstAid, cpr};
    Coach assistant;
    assistant.id = fixtureId(61);
    assistant.teamID = lions.id;
    // A single space is not an empty string, so a check with isEmpty alone would treat it as a
    // first name. The number of this coach is under cell, while the head coach has one under
    // phone.
    assistant.firstName = QStringLiteral(" ");
    assistant.lastName = QStringLiteral("Moss");
    assistant.title = QStringLiteral("Assistant");
    assistant.cell = QStringLiteral("555-0161");
    db.coaches = {head, assistant};

    const auto code = [](int id, CodeType type, const char* text, const char* description) {
        Code c;
        c.id = fixtureId(id);
        c.type = type;
        c.code = QString::fromUtf8(text);
        c.description = QString::fromUtf8(description);
        return c;
    };
    // Group B is stored before A, so the order in the list is not the order by code. The athlete
    // rows, Ann's subgroup and the meets refer to these by their text, not by id.
    db.codes = {code(70, CodeType::group, "B", "Group B & up"), code(71, CodeType::group, "A", "Group A"),
                code(72, CodeType::subgroup, "1", "First lane"), code(73, CodeType::meetType, "DUAL", "Dual meet"),
                code(74, CodeType::meetType, "CHMP", "Championship")};

    constexpr Gender F = Gender::female, M = Gender::male, X = Gender::mixed;
    // The ids run from 10 to 39 without repeats. Rows 13 and 14 spell the same visible surname
    // with one accented character and with a letter plus combining accent, so they differ unless
    // normalized. Row 17 has markup, a quote and a control character, row 11 an empty last name,
    // rows 20, 22 and 32 no group, and rows 21 and 26 are inactive.
    const AthleteRow rows[] = {
        {10, "Lee", "Ann", F, 12, 2011, club::lions, "A", false},
        {11, "", "Ann", F, 10, 0, club::otters, "B", false},
        {12, "Brown", "Ben", M, 14, 2009, club::lions, "A", false},
        {13, "Ch\u00E1vez", "Carla", F, 15, 2008, club::lions, "B", false},
        {14, "Cha\u0301vez", "Carlos", M, 16, 2007, club::lions, "B", false},
        {15, "Zed", "Ziggy", M, 17, 2006, club::otters, "B", false},
        {16, "\u00C9clair", "\u00C9mile", M, 13, 2010, club::lions, "A", false},
        {17, "<b>&\"x\u001F", "Tag", F, 11, 2012, club::lions, "A", false},
        {18, "Fox & Hound", "Fay", F, 12, 2011, club::otters, "A", false},
        {19, "<Script>", "Sam", M, 12, 2011, club::lions, "A", false},
        {20, "Gray", "Glen", X, 18, 2005, club::otters, "", false},
        {21, "Hale", "Hope", F, 9, 2014, club::lions, "A", true},
        {22, "Irwin", "Ivan", M, 45, 1978, club::otters, "", false},
        {23, "Jones", "Jill", F, 12, 2011, club::lions, "A", false},
        {24, "King", "Kyle", M, 12, 2011, club::lions, "A", false},
        {25, "Lopez", "Lia", F, 11, 2012, club::otters, "B", false},
        {26, "Moore", "Max", M, 15, 2008, club::lions, "B", true},
        {27, "Nash", "Nora", F, 14, 2009, club::lions, "B", false},
        {28, "Ortiz", "Omar", M, 13, 2010, club::lions, "A", false},
        {29, "Park", "Pia", F, 16, 2007, club::lions, "B", false},
        {30, "Quinn", "Quin", M, 17, 2006, club::otters, "B", false},
        {31, "Reyes", "Rosa", F, 10, 2013, club::otters, "A", false},
        {32, "Stone", "Sid", M, 11, 2012, 0, "", false},
        {33, "Tran", "Tia", F, 12, 2011, club::lions, "A", false},
        {34, "Underwood", "Uma", F, 13, 2010, club::lions, "A", false},
        {35, "Vance", "Vic", M, 14, 2009, club::otters, "B", false},
        {36, "Wells", "Wyn", F, 15, 2008, club::lions, "B", false},
        {37, "Young", "Yara", F, 8, 2015, club::lions, "A", false},
        {38, "Adams", "Abe", M, 16, 2007, club::lions, "B", false},
        {39, "Baker", "Bea", F, 17, 2006, club::lions, "B", false},
    };
    // The table is appended in full before the lookup below hands out references, since a later
    // append could move the athletes and leave those references dangling.
    for (const AthleteRow& row : rows)
        db.athletes.append(athleteOf(row));
    // Finds an athlete by fixture number so that single fields can be changed in place. An unknown
    // number falls back to the first athlete, so a mistyped id would silently change Ann.
    const auto athlete = [&db](int id) -> Athlete& {
        for (Athlete& a : db.athletes)
            if (a.id == fixtureId(id))
                return a;
        return db.athletes.first();
    };
    {
        // Ann is the fully filled athlete, with contact, medical and goal data. Her address has an
        // ampersand and angle brackets, which must reach the page as text.
        Athlete& ann = athlete(10);
        ann.subgroupCode = QStringLiteral("1");
        ann.schoolYear = QStringLiteral("7");
        ann.athleteEmail = QStringLiteral("ann@example.com");
        ann.registration.status = RegistrationStatus::new_;
        ann.primary.mailTo = QStringLiteral("Dana Lee");
        ann.primary.address = QStringLiteral("12 Oak & Elm St");
        ann.primary.address2 = QStringLiteral("Apt <2>");
        ann.primary.city = QStringLiteral("Springfield");
        ann.primary.state = QStringLiteral("IL");
        ann.primary.zip = QStringLiteral("62701");
        ann.primary.dayPhone = QStringLiteral("555-0110");
        ann.primary.cell = QStringLiteral("555-0111");
        ann.primary.email = QStringLiteral("dana@example.com");
        ann.medical.condition = QStringLiteral("Asthma");
        ann.medical.medication = QStringLiteral("Inhaler");
        ann.medical.allergies = QStringLiteral("Peanuts & tree nuts");
        ann.medical.doctorName = QStringLiteral("Dr. Ruiz");
        ann.medical.doctorPhone = QStringLiteral("555-0199");
        ann.medical.emergencyContact = QStringLiteral("Sam Lee");
        ann.medical.notes = QStringLiteral("Carries inhaler to meets");
        GoalTime goal;
        goal.id = fixtureId(80);
        goal.time = 63.0;
        ann.goals = {goal};
    }
    // This athlete has no birth date, so the age is also given by hand.
    athlete(11).manualAge = 10;
    {
        Athlete& ben = athlete(12);
        ben.registration.status = RegistrationStatus::noReg;
        // A doctor's phone without any other medical data, and below it a city and zip without
        // street or state, so a report must join partial blocks without stray separators.
        ben.medical.doctorPhone = QStringLiteral("555-0101");
        ben.primary.city = QStringLiteral("Springfield");
        ben.primary.zip = QStringLiteral("62702");
    }
    athlete(13).registration.status = RegistrationStatus::renewal;
    athlete(14).registration.status = RegistrationStatus::seasonal;
    athlete(18).primary.address = QStringLiteral("3 Den & Burrow Ln");
    athlete(18).primary.cell = QStringLiteral("555-0118");
    // Kyle and Lia are mirror images: a Lion whose second team is the Otters, and an Otter whose
    // second team is the Lions. A team filter that looks at teamID alone places them differently
    // from one that looks at both.
    athlete(24).team2ID = fixtureId(club::otters);
    athlete(25).team2ID = fixtureId(club::lions);
    // Row 20 gave a birth date, which is dropped here while the age of 18 stays, so age and birth
    // date are not always found together.
    athlete(20).birthDate.reset();

    // The yards meet: prelims and finals, relays, diving, a DQ, a no-show and
    // a relay lead-off.
    Meet winter = meetOf(club::winterMeet, "Winter Invite", "Y", fixtureDay(2024, 3, 7), fixtureDay(2024, 3, 9));
    winter.location = QStringLiteral("Central Natatorium");
    winter.city = QStringLiteral("Springfield");
    winter.state = QStringLiteral("IL");
    winter.meetTypeCode = QStringLiteral("CHMP");
    // Entry and result events both start at number 1, so the kind must be checked along with the
    // number. The diving event has 1 as its distance, and Bea's result below repeats it to match.
    winter.events = {event(200, EventKind::entry, 1, F, Stroke::free, 100),
                     event(201, EventKind::entry, 2, F, Stroke::im, 200, true),
                     event(210, EventKind::result, 1, F, Stroke::free, 100),
                     event(211, EventKind::result, 2, M, Stroke::free, 100),
                     event(212, EventKind::result, 3, F, Stroke::back, 50),
                     event(213, EventKind::result, 4, F, Stroke::diving, 1),
                     event(214, EventKind::result, 5, F, Stroke::im, 200, true),
                     event(215, EventKind::result, 6, F, Stroke::free, 200, true)};
    Meet summer = meetOf(club::summerMeet, "Summer LC", "L", fixtureDay(2024, 6, 1), fixtureDay(2024, 6, 1));
    summer.location = QStringLiteral("Outdoor Pool");
    summer.city = QStringLiteral("Shelbyville");
    summer.meetTypeCode = QStringLiteral("DUAL");
    summer.events = {event(220, EventKind::result, 1, F, Stroke::free, 100),
                     event(221, EventKind::result, 2, M, Stroke::free, 100)};
    // Begins on 5 March, before the winter meet of 7 to 9 March, and overlaps it, although it is
    // stored later.
    Meet fall = meetOf(club::fallMeet, "Metres Classic", "S", fixtureDay(2024, 3, 5), fixtureDay(2024, 3, 8));
    fall.state = QStringLiteral("IL");
    fall.events = {event(230, EventKind::result, 1, F, Stroke::free, 100)};
    Meet future = meetOf(club::futureMeet, "Future Invite", "Y", fixtureDay(2027, 1, 15), fixtureDay(2027, 1, 16));
    // The age-up date decides ages at this meet: Ann, born on 11 November 2011, is 12 on the
    // club's date but 15 on this one.
    future.ageUpDate = fixtureDay(2026, 12, 31);
    future.location = QStringLiteral("Lakeside Pool");
    future.events = {event(240, EventKind::entry, 1, F, Stroke::free, 100),
                     event(241, EventKind::entry, 2, F, Stroke::im, 200, true),
                     event(242, EventKind::entry, 3, F, Stroke::back, 50),
                     event(243, EventKind::entry, 4, X, Stroke::free, 200, true),
                     event(244, EventKind::entry, 5, M, Stroke::free, 100)};
    {
        // A cut in yards on the backstroke, its own fee, two rounds and an
        // age band; a per-team cap on the mixed relay.
        MeetEvent& back = future.events[2];
        back.letter = QStringLiteral("A");
        // Carla's 31.20 from the winter meet is under this cut, while the entry times of 32.4 and
        // 33.1 given below are over it.
        back.qualifying.fasterY = 32.0;
        back.rounds = QStringLiteral("PF");
        back.lowAge = 11;
        back.highAge = 12;
        back.fee = 8.0;
        // The Lions have two relays in this event, one of them scratched, so the team is over the
        // cap or exactly at it depending on whether scratches count.
        future.events[3].maxEntriesPerTeam = 1;
    }
    // Ann has two individual entries, which is exactly this limit, but she is named on three
    // relays where one is allowed.
    future.eligibility.maxIndividualEntries = 2;
    future.eligibility.maxRelayEntries = 1;
    future.fees.individualEvent = 6.0;
    future.fees.relayEvent = 12.0;
    future.fees.athleteSurcharge = 2.0;
    future.fees.teamSurcharge = 25.0;
    future.fees.facilitySurcharge = 10.0;
    BonusEntryRule bonusRule;
    bonusRule.isOn = true;
    BonusTier tier;
    tier.id = fixtureId(109);
    // Two qualified events earn one bonus entry.
    tier.minQualified = 2;
    tier.bonusAllowed = 1;
    bonusRule.tiers = {tier};
    future.bonusRule = bonusRule;
    // The oldest meet is stored last, so the list is not in date order. Its number, 104, is
    // repeated by the old relay result below.
    Meet old = meetOf(104, "Spring 2019", "Y", fixtureDay(2019, 5, 1), fixtureDay(2019, 5, 1));
    old.events = {event(250, EventKind::result, 1, F, Stroke::free, 200, true)};
    db.meets = {winter, summer, fall, future, old};

    constexpr Course Y = Course::scy, L = Course::lcm, S = Course::scm;
    // Ann swims the event twice, 65.10 and then 64.50, so a best-time list should show one line
    // for her and a full result list two.
    SwimResult annPrelim = swim(300, club::winterMeet, 10, F, Stroke::free, 100, Y, 65.10, Round::prelim);
    SwimResult annFinal = swim(301, club::winterMeet, 10, F, Stroke::free, 100, Y, 64.50);
    annFinal.place = 1;
    SwimResult jillPrelim = swim(302, club::winterMeet, 23, F, Stroke::free, 100, Y, 66.00, Round::prelim);
    // The disqualified final of 65.00 is faster than Jill's prelim of 66.00. A best time that
    // ignored the status would pick the wrong one.
    SwimResult jillFinal = swim(303, club::winterMeet, 23, F, Stroke::free, 100, Y, 65.00, Round::final,
                                ResultStatus::dq);
    jillFinal.dqCode = QStringLiteral("4L");
    // A no-show has time 0, which would sort as the fastest swim if the status or the zero were
    // not checked.
    SwimResult benNoShow = swim(304, club::winterMeet, 12, M, Stroke::free, 100, Y, 0, Round::prelim,
                                ResultStatus::ns);
    SwimResult carlaBack = swim(305, club::winterMeet, 13, F, Stroke::back, 50, Y, 31.20);
    SwimResult beaDive = swim(306, club::winterMeet, 39, F, Stroke::diving, 1, Y, 0);
    // Diving is scored in points, so the time stays 0 and the ranking has to use this value, where
    // higher is better.
    beaDive.divePointsTotal = 210.5;
    beaDive.diveBoard = 1;
    SwimResult medley = relay(307, club::winterMeet, Stroke::im, 200, Y, 118.00, {leg(10), leg(13), leg(23), leg(27)});
    // Splits are cumulative and the last one equals the relay time. The single legs are the
    // differences: 29.5, 32.5, 28.0 and 28.0.
    medley.splits = {29.5, 62.0, 90.0, 118.0};
    SwimResult freeRelay = relay(308, club::winterMeet, Stroke::free, 200, Y, 105.50,
                                 {leg(29), leg(33), leg(36), std::nullopt});
    // Names go by position with the legs: the fourth leg has no athlete id, so the fourth name
    // fills it. The spaces around it are there to be trimmed.
    freeRelay.relayLegNames = {QString(), QString(), QString(), QStringLiteral(" Guest Swimmer ")};
    // An individual 50 that was swum as the first leg of a relay. The winter meet has no 50 free
    // event, so it has nothing to be listed under except the athlete; the 25 below is in the same
    // position.
    SwimResult leadOff = swim(309, club::winterMeet, 10, F, Stroke::free, 50, Y, 26.50);
    leadOff.legType = LegType::leadOff;
    SwimResult tiaShort = swim(310, club::winterMeet, 33, F, Stroke::free, 25, Y, 14.20);
    SwimResult annLong = swim(320, club::summerMeet, 10, F, Stroke::free, 100, L, 70.00);
    SwimResult benLong = swim(321, club::summerMeet, 12, M, Stroke::free, 100, L, 62.00);
    SwimResult carlaMetres = swim(330, club::fallMeet, 13, F, Stroke::free, 100, S, 68.00);
    SwimResult oldRelay = relay(340, 104, Stroke::free, 200, Y, 130.00, {leg(37), leg(31), leg(25), leg(11)});
    db.results = {annPrelim, annFinal, jillPrelim, jillFinal, benNoShow, carlaBack, beaDive, medley, freeRelay,
                  leadOff, tiaShort, annLong, benLong, carlaMetres, oldRelay};

    // The future meet's entries carry every flag.
    const auto entry = [](int id, int athlete, int eventID) {
        MeetEntry e;
        e.id = fixtureId(id);
        e.meetID = fixtureId(club::futureMeet);
        e.eventID = fixtureId(eventID);
        e.athleteID = fixtureId(athlete);
        e.teamID = fixtureId(club::lions);
        e.createdAt = kStamp;
        return e;
    };
    // Exhibition, alternate and bonus are set together on one entry, while the entries that follow
    // set them singly, so both combined and separate marks are covered.
    MeetEntry annEntry = entry(400, 10, 240);
    annEntry.isExhibition = true;
    annEntry.isAlternate = true;
    annEntry.isBonus = true;
    annEntry.customTime = 64.0;
    annEntry.customCourse = Y;
    annEntry.heat = 2;
    annEntry.lane = 4;
    MeetEntry jillEntry = entry(401, 23, 240);
    jillEntry.isBonus = true;
    MeetEntry noraEntry = entry(402, 27, 240);
    noraEntry.isAlternate = true;
    MeetEntry piaEntry = entry(403, 29, 240);
    piaEntry.isScratched = true;
    MeetEntry lopezEntry = entry(404, 25, 240);
    lopezEntry.teamID = fixtureId(club::otters);
    MeetEntry relayEntry = entry(405, 0, 241);
    relayEntry.athleteID.reset();
    relayEntry.isRelay = true;
    relayEntry.relayLetter = QStringLiteral("A");
    // The third slot is open, and it must stay in the list so that Nora remains the fourth
    // swimmer.
    relayEntry.relayLegs = {leg(10), leg(13), std::nullopt, leg(27)};
    relayEntry.isRelayOnly = true;
    // Heats and lanes, scratches (one of them on a deleted event), a swimmer
    // without a team, a typed swimmer, and relays with alternates.
    jillEntry.heat = 1;
    jillEntry.lane = 3;
    lopezEntry.heat = 2;
    // Lane 0 is a real placement in heat 2, so code that tests the lane for non-zero would lose
    // it.
    lopezEntry.lane = 0;
    MeetEntry annBack = entry(406, 10, 242);
    annBack.heat = 1;
    annBack.lane = 2;
    MeetEntry tiaBack = entry(407, 33, 242);
    tiaBack.customTime = 32.4;
    tiaBack.customCourse = Y;
    tiaBack.heat = 1;
    tiaBack.lane = 5;
    MeetEntry carlaBackEntry = entry(408, 13, 242);
    carlaBackEntry.isScratched = true;
    MeetEntry typed = entry(409, 0, 242);
    typed.athleteID.reset();
    typed.teamID.reset();
    typed.manualAthleteName = QStringLiteral("Guest & Co");
    // A time without a custom course, unlike the entry for Tia above.
    typed.customTime = 33.1;
    MeetEntry mixedRelay = entry(410, 0, 243);
    mixedRelay.athleteID.reset();
    mixedRelay.isRelay = true;
    mixedRelay.relayLetter = QStringLiteral("A");
    // Five legs: the first four are two women and two men, and the fifth is the alternate.
    mixedRelay.relayLegs = {leg(10), leg(12), leg(33), leg(16), leg(23)};
    mixedRelay.heat = 1;
    mixedRelay.lane = 4;
    MeetEntry emptyRelay = entry(411, 0, 243);
    emptyRelay.athleteID.reset();
    emptyRelay.isRelay = true;
    emptyRelay.relayLetter = QStringLiteral("B");
    // Four open slots give a list that is not empty yet names nobody, so testing the list for
    // emptiness is not enough.
    emptyRelay.relayLegs = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    emptyRelay.isScratched = true;
    MeetEntry medleyB = entry(412, 0, 241);
    medleyB.athleteID.reset();
    medleyB.isRelay = true;
    medleyB.relayLetter = QStringLiteral("B");
    // This list stops after two swimmers instead of padding with open slots, so readers must not
    // assume four elements.
    medleyB.relayLegs = {leg(33), leg(10)};
    medleyB.isExhibition = true;
    MeetEntry sidFree = entry(413, 32, 244);
    sidFree.teamID.reset();
    sidFree.isScratched = true;
    MeetEntry benFree = entry(414, 12, 244);
    benFree.heat = 1;
    benFree.lane = 4;
    // No event of the meet has the number 249, so the lookup of this entry's event finds nothing.
    MeetEntry goneEvent = entry(415, 27, 249);
    goneEvent.isScratched = true;
    db.entries = {annEntry, jillEntry, noraEntry, piaEntry, lopezEntry, relayEntry, annBack, tiaBack, carlaBackEntry,
                  typed,    mixedRelay, emptyRelay, medleyB, sidFree, benFree, goneEvent};

    TimeStandardSet cuts;
    cuts.id = fixtureId(500);
    cuts.name = QStringLiteral("Club Cuts");
    cuts.createdAt = kStamp;
    cuts.designators = {Designator{fixtureId(501), QStringLiteral("A"), QStringLiteral("A cut")},
                        Designator{fixtureId(502), QStringLiteral("B"), QStringLiteral("B cut")}};
    StandardRow cut;
    cut.id = fixtureId(503);
    cut.distance = 100;
    // The last argument, 0 and then 1, follows the order of the designators A and B. Ann's 64.50
    // is under the A time, while her 65.10 and Jill's valid 66.00 are only under the B time.
    cut.setFaster(65.0, Y, 0);
    cut.setFaster(70.0, Y, 1);
    cuts.rows = {cut};
    db.standards = {cuts};

    RecordSet records;
    records.id = fixtureId(510);
    records.name = QStringLiteral("Club Records");
    records.createdAt = kStamp;
    RecordRow record;
    record.id = fixtureId(511);
    record.distance = 100;
    record.time = 60.0;
    // The holder is plain text and not a link to an athlete. The record of 60.0 is faster than
    // Ann's times, so none of them breaks it.
    record.holder = QStringLiteral("Ann Lee");
    record.date = fixtureDay(2023, 2, 1);
    records.rows = {record};
    db.recordSets = {records};

    RelayBestTime bestB;
    bestB.id = fixtureId(520);
    bestB.teamID = fixtureId(club::lions);
    bestB.letter = QStringLiteral("B");
    bestB.time = 105.0;
    // Copies team and other fields from B, then replaces the id, letter and time; without a new id
    // the two rows would share one. B is stored first although A is faster and earlier by letter.
    RelayBestTime bestA = bestB;
    bestA.id = fixtureId(521);
    bestA.letter = QStringLiteral("A");
    bestA.time = 100.0;
    db.relayBestTimes = {bestB, bestA};

    // Eight practice days in January. Ann comes once (1 of 8), Ben every
    // day, Jill twice on the first day and once on the second.
    int recordId = 600;
    for (int day = 0; day < 8; ++day) {
        const QDateTime date = fixtureDay(2024, 1, 8 + day);
        db.attendance.append(AttendanceRecord(fixtureId(recordId++), date, fixtureId(12), true, 3000, std::nullopt, {}));
        // Ann gets a record on all eight days, but is marked present with 2500 yards on the first
        // one only. The absences count toward the total of eight, which gives 12.5 percent.
        db.attendance.append(
            AttendanceRecord(fixtureId(recordId++), date, fixtureId(10), day == 0, day == 0 ? 2500 : 0, std::nullopt, {}));
    }
    const QDateTime firstDay = fixtureDay(2024, 1, 8);
    db.attendance.append(AttendanceRecord(fixtureId(recordId++), firstDay, fixtureId(23), true, 2000, std::nullopt, {}));
    // A second record for the same swimmer and day. Jill has three records and 5500 yards but just
    // two distinct days, so attendance must count days and not records.
    db.attendance.append(AttendanceRecord(fixtureId(recordId++), firstDay, fixtureId(23), true, 1500,
                                          std::nullopt, {}));
    db.attendance.append(
        AttendanceRecord(fixtureId(recordId++), fixtureDay(2024, 1, 9), fixtureId(23), true, 2000, std::nullopt, {}));
    // A practice kept in the newer form; while one exists, the older records
    // above are kept as they are when the file is opened.
    AttendanceSessionEntry practice;
    practice.id = fixtureId(650);
    practice.date = fixtureDay(2024, 2, 1);
    practice.createdAt = practice.date;
    practice.updatedAt = practice.date;
    practice.teamID = fixtureId(club::lions);
    // The team name is stored as text beside the id, and here it equals the current name of the
    // Lions.
    practice.teamNameSnapshot = QStringLiteral("Lions");
    db.attendanceSessions = {practice};

    const auto journal = [](int id, QDateTime date, const char* title, const char* category, const char* text) {
        JournalEntry j;
        j.id = fixtureId(id);
        j.date = std::move(date);
        j.title = QString::fromUtf8(title);
        j.category = QString::fromUtf8(category);
        j.text = QString::fromUtf8(text);
        return j;
    };
    // The last two entries share a date, so a sort by date alone must be stable to keep their
    // stored order. The second has a line break, tags and quotes that should show as typed.
    db.journal = {journal(700, fixtureDay(2024, 1, 10), "Team meeting", "", "Talked about goals."),
                  journal(701, fixtureDay(2024, 3, 7), "Taper plan", "Meets",
                          "Line one\nLine two <b>not bold</b> & \"quoted\""),
                  journal(702, fixtureDay(2024, 3, 7), "Same day", "", "Stored second on the same day.")};

    ImportLogEntry results;
    results.id = fixtureId(800);
    results.date = fixtureDay(2024, 2, 1);
    results.kind = QStringLiteral("Meet Results (HY3)");
    results.fileName = QStringLiteral("winter.hy3");
    // Free text, unrelated to the number of results held in the database, which is 15.
    results.summary = QStringLiteral("12 results added");
    results.exceptions = {QStringLiteral("Unknown athlete: Doe, Jane"), QStringLiteral("Event 9 <skipped>")};
    ImportLogEntry roster;
    roster.id = fixtureId(801);
    roster.date = fixtureDay(2024, 2, 2);
    roster.kind = QStringLiteral("Roster (CSV)");
    roster.fileName = QStringLiteral("roster.csv");
    // Stored oldest first. The roster import has no summary or exceptions, so both parts of the
    // log can be empty.
    db.importLog = {results, roster};
    // Refers to teams and athletes by number alone, so it needs nothing from this function but the
    // database. A renumbered athlete or team has to be changed there as well.
    addTrainingRecords(db);
    return db;
}

} // namespace qvl::test
