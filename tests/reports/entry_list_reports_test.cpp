// The entry texts the meet-entry reports share, and the psych sheet, scratch
// list, heat and lane list, entry summary cards and entry totals built from a
// small meet made for each case.

#include "reports/builders/entry_report_texts.h"
#include "reports/catalog/report_catalog.h"

#include "platform/user_defaults.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qvl;

// Readable failure messages.
namespace entry_list_reports_test {
namespace {

// Builds a small yards meet for each case, adds the entries the case needs, runs a report and
// compares its title, its HTML parts and its plain table rows with literal texts. Ids come from
// small fixed numbers, so helpers and tests can name the same athlete or event without passing
// objects around. The usual path is baseDatabase, then addEntry or addRelay, then contextOf, then
// a ReportCatalog call, with html, rowsUnder and column to read the result. Entries are added
// before the context is made, and tests that change the database between two reports make a new
// context afterwards.
QUuid uid(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// All these numbers go through uid, so teams, athletes, the meet, events and entries use separate
// ranges; two equal numbers would give equal ids. Zero is kept free to mean "none" in the helpers.
// The tests use 99 for an athlete and 299 for an event that don't exist, so neither number may be
// given out here.
constexpr int kABC = 1, kXYZ = 2, kMeet = 100;
constexpr int kFree = 200, kMedley = 201, kBack = 202, kMenFree = 203, kFreeRelay = 204;
// Athletes: Amy (F 12, ABC), Beth (F 11, ABC), Cara (F 13, XYZ), Dan (M 12,
// ABC), Eve (F 12, no team).
constexpr int kAmy = 10, kBeth = 11, kCara = 12, kDan = 13, kEve = 14;

// A team number of 0 leaves the team unset rather than pointing at an id that isn't there. Eve
// depends on this as the athlete with no team.
Athlete makeAthlete(int id, const char* last, const char* first, Gender gender, qint64 age, int team)
{
    Athlete a;
    a.id = uid(id);
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.age = age;
    if (team)
        a.teamID = uid(team);
    return a;
}

// Fee, age limits, rounds, cuts and the entry cap keep their defaults; a test that needs one sets
// it afterwards through eventOf.
MeetEvent makeEvent(int id, qint64 number, Gender gender, Stroke stroke, qint64 distance, bool relay = false)
{
    MeetEvent e;
    e.id = uid(id);
    e.kind = EventKind::entry;
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    return e;
}

// A yards meet with a women's 100 free, a women's medley relay, a women's 50
// back, a men's 100 free and a mixed free relay; no entries.
TeamDatabase baseDatabase()
{
    TeamDatabase db;
    // Both settings shape event names. The expected headings say "Girls" and "Boys" and have no
    // extra word for events without age limits, so the tests fix these values rather than lean on
    // the defaults.
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    db.preferences.openDesignation = OpenDesignation::none;
    Team abc;
    abc.id = uid(kABC);
    abc.code = QStringLiteral("ABC");
    abc.name = QStringLiteral("Alpha Club");
    Team xyz;
    xyz.id = uid(kXYZ);
    xyz.code = QStringLiteral("XYZ");
    xyz.name = QStringLiteral("Xylo Club");
    db.teams = {abc, xyz};
    db.athletes = {makeAthlete(kAmy, "Able", "Amy", Gender::female, 12, kABC),
                   makeAthlete(kBeth, "Baker", "Beth", Gender::female, 11, kABC),
                   makeAthlete(kCara, "Cole", "Cara", Gender::female, 13, kXYZ),
                   makeAthlete(kDan, "Dunn", "Dan", Gender::male, 12, kABC),
                   makeAthlete(kEve, "Ernst", "Eve", Gender::female, 12, 0)};
    Meet meet;
    meet.id = uid(kMeet);
    meet.name = QStringLiteral("Test Meet");
    // This one letter gives the reports both "Yards (convert all courses)" and "Course: Yards" for
    // their subtitles.
    meet.courseMode = MeetCourseMode{QStringLiteral("Y")};
    meet.location = QStringLiteral("Pool");
    meet.startDate = QDateTime(QDate(2026, 3, 7), QTime(12, 0));
    meet.endDate = QDateTime(QDate(2026, 3, 8), QTime(12, 0));
    // Event numbers run from 1 to 5 in stored order, so a test about sorting has to change a
    // number first. The medley relay is stored as the IM stroke with the relay flag, and the
    // reports print it as "Medley Relay".
    meet.events = {makeEvent(kFree, 1, Gender::female, Stroke::free, 100),
                   makeEvent(kMedley, 2, Gender::female, Stroke::im, 200, true),
                   makeEvent(kBack, 3, Gender::female, Stroke::back, 50),
                   makeEvent(kMenFree, 4, Gender::male, Stroke::free, 100),
                   makeEvent(kFreeRelay, 5, Gender::mixed, Stroke::free, 200, true)};
    db.meets = {meet};
    return db;
}

Meet& theMeet(TeamDatabase& db)
{
    // The reference reaches into the database, so changes through it change the meet itself. It
    // needs a database with at least one meet, as baseDatabase makes.
    return db.meets.first();
}

MeetEvent& eventOf(TeamDatabase& db, int id)
{
    // An id that isn't in the meet yields the first event instead of a failure, so a wrong
    // constant would quietly edit the 100 free. Pass only the event constants used in
    // baseDatabase.
    for (MeetEvent& e : theMeet(db).events)
        if (e.id == uid(id))
            return e;
    return theMeet(db).events.front();
}

// The counter runs on through all tests of the process. Entry ids are therefore distinct, but
// their values depend on which tests ran before, and no test may expect a particular one.
int nextEntryId = 1000;

MeetEntry& addEntry(TeamDatabase& db, int athlete, int event, std::optional<double> custom = std::nullopt)
{
    // The event number isn't checked, which lets a test make an entry whose event is gone. Athlete
    // 0 makes an entry without an athlete, as for a typed name or a relay.
    MeetEntry e;
    e.id = uid(nextEntryId++);
    e.meetID = uid(kMeet);
    e.eventID = uid(event);
    if (athlete)
        e.athleteID = uid(athlete);
    e.customTime = custom;
    // A custom time gets a course along with it, so the psych sheet can print it with a course
    // letter: 65.2 becomes "1:05.20Y".
    if (custom)
        e.customCourse = Course::scy;
    db.entries.append(e);
    // The reference points into the entry list, and the next append may move that list. Finish
    // using it, or copy the entry, before adding another one.
    return db.entries.last();
}

MeetEntry& addRelay(TeamDatabase& db, int event, const char* letter, RelayLegs legs, int team = kABC)
{
    // The entry is made without an athlete and then turned into a relay in place. The returned
    // reference is the one from addEntry, so it too lasts only until the next entry is added. Team
    // 0 gives a relay with no team.
    MeetEntry& e = addEntry(db, 0, event);
    e.isRelay = true;
    e.relayLetter = QString::fromLatin1(letter);
    e.relayLegs = std::move(legs);
    if (team)
        e.teamID = uid(team);
    return e;
}

std::optional<QUuid> leg(int athlete)
{
    // Returning an optional lets set legs stand beside std::nullopt in one list of legs. A number
    // with no athlete gives a leg that is filled but can't be resolved, which the reports treat
    // differently from an empty one.
    return uid(athlete);
}

SwimResult makeSwim(int athlete, Stroke stroke, qint64 distance, double time, Course course = Course::scy)
{
    // The swim has no team, and its gender is always female, so it suits the girls of the base
    // database; a swim for Dan would need the gender changed.
    SwimResult r;
    r.id = QUuid::createUuid();
    r.athleteID = uid(athlete);
    r.gender = Gender::female;
    r.stroke = stroke;
    r.distance = distance;
    r.course = course;
    r.time = time;
    return r;
}

ReportContext contextOf(const TeamDatabase& db, bool withMeet = true)
{
    ReportContext c;
    c.db = db;
    // The database goes into the context first and the index is built from that member, not from
    // the parameter, so index and context describe the same data. Built before the assignment, the
    // index would cover an empty database.
    c.index = DatabaseIndex(c.db);
    if (withMeet)
        c.meetID = uid(kMeet);
    return c;
}

QString html(const HTMLReport& report)
{
    // The parts are joined with a line break, so a text that a test looks for must lie within one
    // part; one that runs from one part into the next won't be found.
    return report.parts.join(QLatin1Char('\n'));
}

// The plain rows of the table under the heading that starts with `heading`.
std::vector<QStringList> rowsUnder(const HTMLReport& report, const QString& heading)
{
    // The first section whose title starts with the text wins. Callers end event numbers with a
    // space, as in "#1 ", so that event 1 can't be mistaken for event 12.
    for (const ReportCSVSection& section : report.csvSections)
        if (section.title.startsWith(heading))
            return section.rows;
    ADD_FAILURE() << "no table under " << heading.toStdString();
    return {};
}

QStringList column(const std::vector<QStringList>& rows, int at)
{
    QStringList values;
    // A row that is too short yields an empty text here instead of an index error, so the
    // comparison fails with the whole column on show.
    for (const QStringList& row : rows)
        values << row.value(at);
    return values;
}

// ---------------------------------------------------------------------------
// Shared entry texts

TEST(EntryReportTexts, RelayLabelsAndSwimmerNames)
{
    TeamDatabase db = baseDatabase();
    // The entries are taken as copies because each further add may move the list. Changes made to
    // a copy, such as the unknown team below, don't reach the database; the functions under test
    // read them from the entry passed in.
    MeetEntry noTeam = addRelay(db, kMedley, "B", {}, 0);
    MeetEntry abc = addRelay(db, kMedley, "A", {});
    MeetEntry gone = addRelay(db, kMedley, "C", {});
    gone.teamID = QUuid::createUuid();
    // The athlete's team is never used for a relay's label.
    MeetEntry athleteOnly = addRelay(db, kMedley, "D", {}, 0);
    athleteOnly.athleteID = uid(kAmy);
    const ReportContext c = contextOf(db);

    // The label is the team code, a space and the quoted letter. Without a code the space stays,
    // hence the leading blank; a team id that matches no team gives the same result as no team.
    EXPECT_EQ(relayTeamLabel(c, noTeam), QStringLiteral(" 'B'"));
    EXPECT_EQ(entrySwimmerName(c, noTeam), QStringLiteral(" 'B' Relay"));
    EXPECT_EQ(relayTeamLabel(c, abc), QStringLiteral("ABC 'A'"));
    EXPECT_EQ(relayTeamLabel(c, gone), QStringLiteral(" 'C'"));
    EXPECT_EQ(relayTeamLabel(c, athleteOnly), QStringLiteral(" 'D'"));

    MeetEntry typed = addEntry(db, 0, kFree);
    // Three states are told apart: no typed name gives a dash, a typed name that is empty stays
    // empty, and any other is printed as typed.
    EXPECT_EQ(entrySwimmerName(c, typed), QStringLiteral("\u2014"));
    typed.manualAthleteName = QString();
    EXPECT_EQ(entrySwimmerName(c, typed), QString());
    typed.manualAthleteName = QStringLiteral("Guest");
    EXPECT_EQ(entrySwimmerName(c, typed), QStringLiteral("Guest"));
    EXPECT_EQ(entrySwimmerName(c, addEntry(db, kAmy, kFree)), QStringLiteral("Able, Amy"));

    // The team of an entry: its own, else its athlete's.
    MeetEntry own = addEntry(db, kAmy, kFree);
    own.teamID = uid(kXYZ);
    EXPECT_EQ(entryTeamID(c, own), uid(kXYZ));
    EXPECT_EQ(entryTeamID(c, addEntry(db, kAmy, kFree)), uid(kABC));
    EXPECT_EQ(entryTeamID(c, addEntry(db, kEve, kFree)), std::nullopt);
    // An athlete that can't be found ends like an athlete without a team: no team, and no failure.
    EXPECT_EQ(entryTeamID(c, addEntry(db, 99, kFree)), std::nullopt);
}

TEST(EntryReportTexts, FlagTags)
{
    // The flags are set in reverse order to show that the tag still reads XBA.
    TeamDatabase db = baseDatabase();
    MeetEntry all = addEntry(db, kAmy, kFree);
    all.isAlternate = true;
    all.isBonus = true;
    all.isExhibition = true;
    const MeetEntry none = addEntry(db, kAmy, kFree);
    EXPECT_EQ(flagTagCell(all), QStringLiteral(" <span class=\"tag\">XBA</span>"));
    EXPECT_EQ(flagTagCell(none), QString());

    ReportContext c = contextOf(db);
    EXPECT_EQ(flagsCell(c, all), flagTagCell(all));
    // A column that isn't in the column state counts as shown, the same as one set to true. Only
    // an explicit false hides the flags.
    c.columnState[QStringLiteral("Flags")] = true;
    EXPECT_EQ(flagsCell(c, all), flagTagCell(all));
    c.columnState[QStringLiteral("Flags")] = false;
    EXPECT_EQ(flagsCell(c, all), QString());
}

TEST(EntryReportTexts, RelaySwimmers)
{
    TeamDatabase db = baseDatabase();
    ReportContext c = contextOf(db);
    const MeetEvent& medley = eventOf(db, kMedley);
    const MeetEvent& free = eventOf(db, kFreeRelay);

    // Six legs are given but four names come out: Dan in slot 5 and Amy again in slot 6 are left
    // off, since the extra slots don't swim.
    const RelayLegs six{leg(kAmy), leg(kBeth), leg(kCara), leg(kEve), leg(kDan), leg(kAmy)};
    EXPECT_EQ(relaySwimmerNames(c, six, &free),
              QStringLiteral("Able, Amy, Baker, Beth, Cole, Cara, Ernst, Eve"));
    // Two legs give two names, without padding up to four, and the strokes go by slot: backstroke
    // first, then breaststroke.
    EXPECT_EQ(relaySwimmerNames(c, {leg(kAmy), leg(kBeth)}, &medley),
              QStringLiteral("Able, Amy (BK), Baker, Beth (BR)"));

    // Leg 2 holds an unknown athlete and leg 3 is empty. The first becomes a bare dash and the
    // second says that the leg isn't named, counted from 1. Both keep their stroke tag, so the
    // fourth swimmer still gets freestyle.
    const RelayLegs gap{leg(kAmy), leg(99), std::nullopt, leg(kEve)};
    EXPECT_EQ(relaySwimmerNames(c, gap, &medley),
              QStringLiteral("Able, Amy (BK), \u2014 (BR), Leg 3 \u2014 not named (FLY), Ernst, Eve (FR)"));
    // The context's own version treats the gap differently: the empty leg is a dash alone, with
    // neither leg number nor stroke. The two texts can't stand in for each other.
    EXPECT_EQ(c.entryRelayLegNames(gap, medley),
              QStringLiteral("Able, Amy (BK), \u2014 (BR), \u2014, Ernst, Eve (FR)"));
    // Without an event there is no way to know of a medley, so the strokes are dropped. Turning
    // off the strokes column, tested next, has to give the very same text.
    EXPECT_EQ(relaySwimmerNames(c, gap, nullptr),
              QStringLiteral("Able, Amy, \u2014, Leg 3 \u2014 not named, Ernst, Eve"));
    c.columnState[QStringLiteral("Medley strokes")] = false;
    EXPECT_EQ(relaySwimmerNames(c, gap, &medley),
              QStringLiteral("Able, Amy, \u2014, Leg 3 \u2014 not named, Ernst, Eve"));
    EXPECT_EQ(relayLegStrokeTag(medley, 1, c), QString());
    // Clearing the column state brings the default back, so the same call as before now returns
    // the stroke.
    c.columnState.clear();
    EXPECT_EQ(relayLegStrokeTag(medley, 1, c), QStringLiteral("BR"));
    // The leg index starts at 0, so 1 is the breaststroke leg and 4 lies past the last swimmer and
    // has no stroke. A freestyle relay has no tag for any leg that is tried here.
    EXPECT_EQ(relayLegStrokeTag(medley, 4, c), QString());
    EXPECT_EQ(relayLegStrokeTag(free, 0, c), QString());
}

TEST(EntryReportTexts, AgeWindowOfTheAthleteFilter)
{
    TeamDatabase db = baseDatabase();
    ReportContext c = contextOf(db, false);
    const struct {
        // Both bounds count as inside: for 11 to 12, ages 11 and 12 pass while 10 and 13 don't. An
        // upper bound of 99 stands for no usual limit, as 999 still passes, but 1000 doesn't.
        qint64 low, high, age;
        bool passes;
    } cases[] = {{0, 99, 0, true},   {0, 99, 999, true}, {0, 99, 1000, false}, {11, 12, 10, false},
                 {11, 12, 11, true}, {11, 12, 12, true}, {11, 12, 13, false}};
    for (const auto& row : cases) {
        c.lowAge = row.low;
        c.highAge = row.high;
        // A copy of the first athlete is enough, since the filter gets the athlete directly. The
        // context has no team or gender chosen, so nothing but the age can decide the result.
        Athlete a = db.athletes.first();
        a.age = row.age;
        EXPECT_EQ(c.athletePassesFilters(a), row.passes) << row.low << "-" << row.high << " age " << row.age;
    }
}

TEST(EntryReportTexts, SeedTexts)
{
    TeamDatabase db = baseDatabase();
    db.results = {makeSwim(kAmy, Stroke::free, 100, 59.87)};
    MeetEntry& typed = addEntry(db, 0, kFree, 65.3);
    // Copied at once, because the next addEntry may move the list that the reference points into.
    const MeetEntry typedCopy = typed;
    const MeetEntry bare = addEntry(db, 0, kFree);
    const MeetEntry amy = addEntry(db, kAmy, kFree);
    const MeetEntry beth = addEntry(db, kBeth, kFree);
    const ReportContext c = contextOf(db);
    const Meet& meet = *c.meet();
    const MeetEvent& free = eventOf(db, kFree);

    // An entry without an athlete prints its custom time with no course letter, although a course
    // is stored with it: 65.3 seconds becomes "1:05.30". The same entry without a time says NT.
    EXPECT_EQ(entrySeedText(c, typedCopy, free, meet), QStringLiteral("1:05.30"));
    EXPECT_EQ(entrySeedText(c, bare, free, meet), QStringLiteral("NT"));
    // With an athlete the seed comes from her recorded swim and carries the course letter. Beth
    // has no swim, so the next line expects NT.
    EXPECT_EQ(entrySeedText(c, amy, free, meet), QStringLiteral("59.87Y"));
    EXPECT_EQ(entrySeedText(c, beth, free, meet), QStringLiteral("NT"));

    // With every mark switched on, the signs stand on both sides of the time and the course
    // letter. The second half turns them off and changes the course, which leaves just the time
    // and "L".
    EntryTime marked;
    marked.time = 65.32;
    marked.course = Course::scy;
    marked.converted = true;
    marked.usedFudge = true;
    marked.meetsCut = false;
    EXPECT_EQ(entryTimeSeedText(marked), QStringLiteral("*%1:05.32Y'"));
    marked.course = Course::lcm;
    marked.converted = false;
    marked.usedFudge = false;
    marked.meetsCut = true;
    EXPECT_EQ(entryTimeSeedText(marked), QStringLiteral("1:05.32L"));

    // This setting belongs to the whole process, not to the context. It changes how the times are
    // printed without a new context, and it must be removed at the end or later tests would see
    // commas in their times.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_EQ(entrySeedText(c, typedCopy, free, meet), QStringLiteral("1:05,30"));
    EXPECT_EQ(entrySeedText(c, amy, free, meet), QStringLiteral("59,87Y"));
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
}

TEST(EntryReportTexts, Fees)
{
    TeamDatabase db = baseDatabase();
    Meet& meet = theMeet(db);
    MeetEvent& free = eventOf(db, kFree);
    MeetFees& fees = meet.fees;
    // The amounts all differ, so each expected fee shows which setting it came from. The changes
    // below build on one another through references into the same database, so the steps can't be
    // reordered without new expectations.
    fees.individualEvent = 6;
    fees.relayEvent = 12;
    fees.athleteSurcharge = 2;
    fees.customIndividual = 5;
    fees.customRelay = 10;
    fees.customSurcharge = 1;

    EXPECT_EQ(individualEventFee(free, meet), 6);
    EXPECT_EQ(relayEventFee(free, meet), 12);
    EXPECT_EQ(athleteSurchargeFee(meet), 2);
    // A fee set on the event itself replaces the meet's amount for individual and relay entries
    // alike: 8 instead of 6 and 12.
    free.fee = 8;
    EXPECT_EQ(individualEventFee(free, meet), 8);
    EXPECT_EQ(relayEventFee(free, meet), 8);
    // Custom fees outrank the event's own fee, which is still 8 at this point: 5 for an individual
    // entry, 10 for a relay and 1 for the surcharge.
    fees.useCustomFees = true;
    EXPECT_EQ(individualEventFee(free, meet), 5);
    EXPECT_EQ(relayEventFee(free, meet), 10);
    EXPECT_EQ(athleteSurchargeFee(meet), 1);
    // The no-charge mode beats even the custom fees, which are still on.
    fees.individualMode = FeeMode::noCharge;
    fees.surchargeMode = FeeMode::noCharge;
    EXPECT_EQ(individualEventFee(free, meet), 0);
    EXPECT_EQ(athleteSurchargeFee(meet), 0);
    fees.useCustomFees = false;
    // A single fee kind can use its custom amount through its mode while the general switch is
    // off. It still goes ahead of the event's fee of 8.
    fees.relayMode = FeeMode::custom;
    EXPECT_EQ(relayEventFee(free, meet), 10);
    EXPECT_EQ(dollarText(12.5), QStringLiteral("$12.50"));
}

// ---------------------------------------------------------------------------
// Every meet report without a meet

TEST(EntryListReports, WithoutAMeet)
{
    const TeamDatabase db = baseDatabase();
    const std::pair<HTMLReport (*)(const ReportContext&), const char*> cases[] = {
        {&ReportCatalog::psychSheetReport, "Psych Sheet"},
        {&ReportCatalog::scratchListReport, "Scratch List"},
        {&ReportCatalog::entriesHeatLaneReport, "Entries by Event"},
        {&ReportCatalog::entrySummaryReport, "Meet Entry Summary"},
        {&ReportCatalog::entryTotalsReport, "Event Entry Totals"},
    };
    for (const auto& [build, title] : cases) {
        // An id that belongs to no meet must give the same page as no choice at all. The titles in
        // this table have no meet name, and for the entry summary the wording itself differs from
        // the one used with a meet.
        for (bool chosenButGone : {false, true}) {
            ReportContext c = contextOf(db, false);
            if (chosenButGone)
                c.meetID = QUuid::createUuid();
            const HTMLReport report = build(c);
            EXPECT_EQ(report.title, QString::fromLatin1(title));
            EXPECT_EQ(report.subtitle, QStringLiteral("No meet selected"));
            EXPECT_TRUE(report.parts.isEmpty()) << title;
            EXPECT_FALSE(report.landscape);
        }
    }
}

// ---------------------------------------------------------------------------
// Psych sheet

TEST(PsychSheet, TitleSubtitleAndEmptyMeet)
{
    TeamDatabase db = baseDatabase();
    // A relay-only entry doesn't count, so the sheet has no event heading and its note says 0
    // entries. The note with the legend is printed all the same.
    MeetEntry& relayOnly = addRelay(db, kMedley, "A", {leg(kAmy)});
    relayOnly.isRelayOnly = true;
    ReportContext c = contextOf(db);
    c.teamID = uid(kABC);
    const HTMLReport report = ReportCatalog::psychSheetReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Psych Sheet \u2014 Test Meet"));
    EXPECT_EQ(report.subtitle,
              QStringLiteral("3/7/2026 \u2013 3/8/2026 \u00B7 Pool \u00B7 Yards (convert all courses) \u00B7 ABC only"));
    EXPECT_EQ(report.parts,
              QStringList{QStringLiteral("<p class=\"note\">0 entries \u00B7 * below the cut \u00B7 X exhibition \u00B7 "
                                         "B bonus \u00B7 A alternate</p>")});
}

TEST(PsychSheet, RanksBySeedThenName)
{
    TeamDatabase db = baseDatabase();
    // Cara has no time and goes last, not first as a seed of 0 would by plain number order. In the
    // 50 back Eve is added before Beth, but with no time for either the name decides.
    addEntry(db, kAmy, kFree, 65.2);
    addEntry(db, kCara, kFree);
    addEntry(db, kBeth, kFree, 63.9);
    addEntry(db, kEve, kBack);
    addEntry(db, kBeth, kBack);
    MeetEntry& heat = addEntry(db, kAmy, kBack, 30.0);
    // Heat and lane are set right after the entry is added, while the reference still holds; they
    // show up as "2/5" in the last column.
    heat.heat = 2;
    heat.lane = 5;
    const HTMLReport report = ReportCatalog::psychSheetReport(contextOf(db));

    const auto free = rowsUnder(report, QStringLiteral("#1 "));
    EXPECT_EQ(column(free, 1), (QStringList{QStringLiteral("Baker, Beth"), QStringLiteral("Able, Amy"),
                                           QStringLiteral("Cole, Cara")}));
    // Custom times carry the meet's yards letter here, and 63.9 seconds is written "1:03.90Y".
    EXPECT_EQ(column(free, 4), (QStringList{QStringLiteral("1:03.90Y"), QStringLiteral("1:05.20Y"),
                                           QStringLiteral("NT")}));
    EXPECT_EQ(column(free, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(free[2][3], QStringLiteral("XYZ"));
    EXPECT_EQ(free[0][5], QStringLiteral("Custom time"));

    const auto back = rowsUnder(report, QStringLiteral("#3 "));
    EXPECT_EQ(column(back, 1), (QStringList{QStringLiteral("Able, Amy"), QStringLiteral("Baker, Beth"),
                                           QStringLiteral("Ernst, Eve")}));
    EXPECT_EQ(column(back, 6), (QStringList{QStringLiteral("2/5"), QString(), QString()}));
    EXPECT_EQ(back[2][3], QString()); // no team
    // The closing note counts the entries of all listed events together, three in each of the two.
    EXPECT_TRUE(report.parts.last().startsWith(QStringLiteral("<p class=\"note\">6 entries \u00B7")));
}

TEST(PsychSheet, CutSuffixNamesFasterCutsOnly)
{
    const struct {
        // The expected texts tie the first value to SCY, the third to SCM and the fifth to LCM. A
        // value in the second place gives no suffix, and cuts left at 0 aren't mentioned.
        QualifyingTimes q;
        const char* suffix;
    } cases[] = {
        {{0, 0, 0, 0, 70, 0, 0}, "  \u2014 cut LCM 1:10.00"},
        {{30.5, 0, 33, 0, 0, 0, 0}, "  \u2014 cut SCY 30.50 / SCM 33.00"},
        {{0, 40, 0, 0, 0, 0, 0}, ""},
        {{0, 0, 0, 0, 0, 0, 0}, ""},
    };
    for (const auto& row : cases) {
        TeamDatabase db = baseDatabase();
        eventOf(db, kBack).qualifying = row.q;
        // Events without entries get no heading, so one entry is needed for the suffix to appear.
        // As it is the only one, the last heading is sure to be that of the 50 back.
        addEntry(db, kAmy, kBack);
        const HTMLReport report = ReportCatalog::psychSheetReport(contextOf(db));
        EXPECT_EQ(report.lastHeading, QStringLiteral("#3 Girls 50 Backstroke") + QString::fromUtf8(row.suffix));
    }
}

TEST(PsychSheet, GenderFilterFlagsAndRelays)
{
    TeamDatabase db = baseDatabase();
    MeetEntry& flagged = addEntry(db, kAmy, kFree);
    flagged.isExhibition = true;
    addEntry(db, kDan, kMenFree);
    addRelay(db, kFreeRelay, "A", {leg(kAmy), leg(kDan)});
    // No custom time and no relay swims: the stored relay best of the same
    // letter, not the faster one of another letter.
    RelayBestTime bestA;
    bestA.teamID = uid(kABC);
    bestA.gender = Gender::mixed;
    bestA.letter = QStringLiteral("A");
    bestA.time = 110.0;
    RelayBestTime bestB = bestA;
    bestB.letter = QStringLiteral("B");
    bestB.time = 100.0;
    // The faster time of the other letter is stored first, so picking either the first or the
    // fastest stored time would print 1:40.00 instead of 1:50.00.
    db.relayBestTimes = {bestB, bestA};
    ReportContext c = contextOf(db);
    // The filter works on the event, not on each swimmer: the boys' event disappears, but the
    // mixed relay stays and still names Dan.
    c.gender = Gender::female;
    HTMLReport report = ReportCatalog::psychSheetReport(c);
    const QString page = html(report);
    EXPECT_FALSE(page.contains(QStringLiteral("Boys")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h3>#5 Mixed 200 Freestyle Relay</h3>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<span>Able, Amy <span class=\"tag\">X</span></span>")));
    const auto relay = rowsUnder(report, QStringLiteral("#5 "));
    ASSERT_EQ(relay.size(), 1u);
    EXPECT_EQ(relay[0], (QStringList{QStringLiteral("1"), QStringLiteral("ABC 'A'"), QStringLiteral("1:50.00"),
                                     QString(), QStringLiteral("Able, Amy, Dunn, Dan")}));

    // Hiding the flags takes the tag out of the name cell. The legend at the foot of the sheet
    // stays as it was.
    c.columnState[QStringLiteral("Flags")] = false;
    const HTMLReport noFlags = ReportCatalog::psychSheetReport(c);
    EXPECT_TRUE(html(noFlags).contains(QStringLiteral("<span>Able, Amy</span>")));
    EXPECT_TRUE(noFlags.parts.last().contains(QStringLiteral("X exhibition")));
}

// ---------------------------------------------------------------------------
// Scratch list

TEST(ScratchList, NothingScratched)
{
    TeamDatabase db = baseDatabase();
    MeetEntry& notScratched = addEntry(db, kAmy, kFree);
    notScratched.isScratched = false;
    addEntry(db, kBeth, kFree);
    ReportContext c = contextOf(db);
    HTMLReport report = ReportCatalog::scratchListReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Scratch List \u2014 Test Meet"));
    EXPECT_EQ(report.subtitle, QStringLiteral("3/7/2026 \u2013 3/8/2026"));
    EXPECT_EQ(report.parts, QStringList{QStringLiteral("<p class=\"\">No scratched entries. Turn on Include \u25B8 "
                                                       "Scratched entries if it is off.</p>")});
    // The subtitle uses the team's full name, while the message in the body uses its code.
    c.teamID = uid(kABC);
    const HTMLReport withTeam = ReportCatalog::scratchListReport(c);
    EXPECT_EQ(withTeam.subtitle, QStringLiteral("3/7/2026 \u2013 3/8/2026 \u00B7 Alpha Club"));
    EXPECT_EQ(withTeam.parts, QStringList{QStringLiteral("<p class=\"\">No scratched entries for ABC. Turn on Include "
                                                       "\u25B8 Scratched entries if it is off.</p>")});
}

TEST(ScratchList, GroupsByTeamNoTeamFirst)
{
    TeamDatabase db = baseDatabase();
    // Marks the entry inside the database through the reference, so the result of addEntry can be
    // passed straight in.
    const auto scratch = [](MeetEntry& e) { e.isScratched = true; };
    scratch(addEntry(db, kBeth, kBack));
    scratch(addEntry(db, kAmy, kFree, 61.0));
    MeetEntry& lane = addEntry(db, kAmy, kBack);
    scratch(lane);
    lane.heat = 3;
    lane.lane = 6;
    scratch(addEntry(db, kCara, kFree));
    scratch(addEntry(db, kEve, kFree));
    // The relay has no athlete; it comes under ABC through its own team, which addRelay sets by
    // default.
    scratch(addRelay(db, kFreeRelay, "A", {}));
    // Dan's event doesn't exist. His scratch is still listed, under his team, with a dash for the
    // event and no seed, since there is no event to seed him in.
    MeetEntry& gone = addEntry(db, kDan, 299);
    scratch(gone);
    const HTMLReport report = ReportCatalog::scratchListReport(contextOf(db));

    QStringList headings;
    for (const ReportCSVSection& section : report.csvSections)
        headings << section.title;
    // The groups run by team code, with the teamless group ahead of all. ABC holds five: two of
    // Amy's, one of Beth's, Dan's and the relay. A count of one uses the singular.
    EXPECT_EQ(headings, (QStringList{QStringLiteral("No team  \u00B7  1 scratch"),
                                     QStringLiteral("ABC  \u00B7  5 scratches"),
                                     QStringLiteral("XYZ  \u00B7  1 scratch")}));
    const auto abc = rowsUnder(report, QStringLiteral("ABC"));
    // Within a team, the scratch with no known event leads and the others follow by event number.
    // Two in the same event go by name, so Amy comes before Beth although Beth was added first.
    EXPECT_EQ(column(abc, 0), (QStringList{QStringLiteral("\u2014"), QStringLiteral("#1 Girls 100 Freestyle"),
                                          QStringLiteral("#3 Girls 50 Backstroke"),
                                          QStringLiteral("#3 Girls 50 Backstroke"),
                                          QStringLiteral("#5 Mixed 200 Freestyle Relay")}));
    EXPECT_EQ(abc[0], (QStringList{QStringLiteral("\u2014"), QStringLiteral("Dunn, Dan"), QStringLiteral("12"),
                                   QString(), QString()}));
    EXPECT_EQ(abc[1][3], QStringLiteral("1:01.00Y"));
    EXPECT_EQ(column(abc, 1).mid(2, 2), (QStringList{QStringLiteral("Able, Amy"), QStringLiteral("Baker, Beth")}));
    EXPECT_EQ(abc[2][4], QStringLiteral("3/6"));
    // A relay has no single age, so that cell is blank, and without any swim or stored time its
    // seed reads NT.
    EXPECT_EQ(abc[4], (QStringList{QStringLiteral("#5 Mixed 200 Freestyle Relay"), QStringLiteral("ABC 'A' Relay"),
                                   QString(), QStringLiteral("NT"), QString()}));
}

// ---------------------------------------------------------------------------
// Entries by heat and lane

TEST(EntriesHeatLane, HeadingsAndOrder)
{
    TeamDatabase db = baseDatabase();
    MeetEvent& free = eventOf(db, kFree);
    free.letter = QStringLiteral("A");
    // The first stored event is renumbered to 12, so the report can put it after event 3 only by
    // sorting on the number. The letter is joined on to give "12A".
    free.number = 12;
    free.lowAge = 11;
    free.highAge = 12;
    free.rounds = QStringLiteral("PF");
    // An event whose rounds are cleared is listed with prelims, semis and finals. An event left at
    // its default rounds prints no rounds at all, as the next test shows.
    eventOf(db, kBack).rounds = QString();
    const auto place = [](MeetEntry& e, qint64 heat, qint64 lane) {
        e.heat = heat;
        e.lane = lane;
    };
    // Assigned entries go by heat: Beth in heat 1 comes before Amy in heat 2, though Amy was added
    // first and has the lower lane. Cara has neither and goes last, with dashes in both columns.
    place(addEntry(db, kAmy, kFree), 2, 3);
    addEntry(db, kCara, kFree);
    place(addEntry(db, kBeth, kFree), 1, 4);
    addEntry(db, kBeth, kBack);
    addEntry(db, kAmy, kBack);
    MeetEntry& scratched = addEntry(db, kEve, kBack);
    scratched.isScratched = true;
    // A relay-only entry is the sole one in the boys' 100 free, so that event must have no
    // heading.
    MeetEntry& relayOnly = addEntry(db, kDan, kMenFree);
    relayOnly.isRelayOnly = true;
    ReportContext c = contextOf(db);
    c.teamID = std::nullopt;
    const HTMLReport report = ReportCatalog::entriesHeatLaneReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Entries by Event \u2014 Test Meet"));
    EXPECT_EQ(report.subtitle, QStringLiteral("3/7/2026 \u2013 3/8/2026 \u00B7 Pool \u00B7 Course: Yards"));

    // The section titles of the plain tables stand in for the page's event headings, so their
    // order can be checked without searching the HTML.
    QStringList headings;
    for (const ReportCSVSection& section : report.csvSections)
        headings << section.title;
    EXPECT_EQ(headings,
              (QStringList{QStringLiteral("Event 3 \u2013 Girls 50 Backstroke  \u00B7  3 entries  \u00B7  Prelims / "
                                          "Semis / Finals \u00B7 Open"),
                           QStringLiteral("Event 12A \u2013 Girls 11-12 100 Freestyle  \u00B7  3 entries  \u00B7  "
                                          "Prelims / Finals \u00B7 11-12")}));
    const auto twelve = rowsUnder(report, QStringLiteral("Event 12A"));
    EXPECT_EQ(column(twelve, 1), (QStringList{QStringLiteral("Baker, Beth"), QStringLiteral("Able, Amy"),
                                             QStringLiteral("Cole, Cara")}));
    EXPECT_EQ(twelve[2], (QStringList{QStringLiteral("3"), QStringLiteral("Cole, Cara"), QStringLiteral("13"),
                                      QStringLiteral("XYZ"), QStringLiteral("\u2014"), QStringLiteral("\u2014"),
                                      QStringLiteral("NT")}));
    // Unassigned entries by name; the scratched one is listed.
    EXPECT_EQ(column(rowsUnder(report, QStringLiteral("Event 3 ")), 1),
              (QStringList{QStringLiteral("Able, Amy"), QStringLiteral("Baker, Beth"), QStringLiteral("Ernst, Eve")}));
}

TEST(EntriesHeatLane, OneEntryFinalsOnly)
{
    TeamDatabase db = baseDatabase();
    addEntry(db, kAmy, kBack);
    const HTMLReport report = ReportCatalog::entriesHeatLaneReport(contextOf(db));
    // Three things vary from the test above: the count is in the singular, the default rounds add
    // no text, and an event with no age limits is called Open.
    EXPECT_EQ(report.lastHeading, QStringLiteral("Event 3 \u2013 Girls 50 Backstroke  \u00B7  1 entry  \u00B7  Open"));
}

TEST(EntriesHeatLane, RelayLegsAndHiddenHeat)
{
    TeamDatabase db = baseDatabase();
    // B is added first and has no legs at all; A has four slots, all of them empty. Both say that
    // no swimmers are assigned, but only A also lists its slots.
    addRelay(db, kMedley, "B", {});
    addRelay(db, kMedley, "A", {std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    // One known swimmer is enough to leave out the line about no swimmers. The empty leg and the
    // unknown athlete look the same here, each a dash.
    addRelay(db, kFreeRelay, "A", {leg(kAmy), std::nullopt, leg(99)});
    addEntry(db, kAmy, kBack);
    ReportContext c = contextOf(db);
    HTMLReport report = ReportCatalog::entriesHeatLaneReport(c);

    const auto medley = rowsUnder(report, QStringLiteral("Event 2 "));
    EXPECT_EQ(column(medley, 0),
              (QStringList{QStringLiteral("A Relay ABC"), QStringLiteral("No swimmers assigned."),
                           QStringLiteral("Leg 1 \u00B7 BK \u2014"), QStringLiteral("Leg 2 \u00B7 BR \u2014"),
                           QStringLiteral("Leg 3 \u00B7 FLY \u2014"), QStringLiteral("Leg 4 \u00B7 FR \u2014"),
                           QStringLiteral("B Relay ABC"), QStringLiteral("No swimmers assigned.")}));
    const QString page = html(report);
    // The HTML indents the leg with spaces and wraps it in markup; the plain rows checked above
    // have neither.
    EXPECT_TRUE(page.contains(QStringLiteral("<span class=\"muted\">   Leg 1 \u00B7 BK</span> \u2014")));
    EXPECT_TRUE(page.contains(QStringLiteral("<b>A Relay</b> <span class=\"muted\">ABC</span>")));
    const auto free = rowsUnder(report, QStringLiteral("Event 5 "));
    EXPECT_EQ(column(free, 0), (QStringList{QStringLiteral("A Relay ABC"), QStringLiteral("Leg 1 Able, Amy"),
                                           QStringLiteral("Leg 2 \u2014"), QStringLiteral("Leg 3 \u2014")}));

    c.columnState[QStringLiteral("Medley strokes")] = false;
    // Without this column a relay shrinks to its title line: the leg lines and the line about no
    // swimmers both go.
    c.columnState[QStringLiteral("Relay swimmers")] = false;
    const HTMLReport plain = [&] {
        // The column is hidden only while this object lives, so the report has to be built inside
        // the lambda. Once it returns, the setting is gone and doesn't affect later reports.
        ActiveHiddenColumnsScope hide({QStringLiteral("Heat")});
        return ReportCatalog::entriesHeatLaneReport(c);
    }();
    for (const ReportCSVSection& section : plain.csvSections)
        EXPECT_FALSE(section.headers.contains(QStringLiteral("Heat"))) << section.title.toStdString();
    EXPECT_EQ(column(rowsUnder(plain, QStringLiteral("Event 2 ")), 0),
              (QStringList{QStringLiteral("A Relay ABC"), QStringLiteral("B Relay ABC")}));
    EXPECT_FALSE(html(plain).contains(QStringLiteral("Leg 1")));
}

// ---------------------------------------------------------------------------
// Entry summary

TEST(EntrySummary, MeetWithoutEntries)
{
    TeamDatabase db = baseDatabase();
    Meet& meet = theMeet(db);
    // Surcharges of the team and the facility are due even when nobody is entered: 25 plus 10.50
    // gives the $35.50 that appears both on its own line and as the total.
    meet.fees.teamSurcharge = 25;
    meet.fees.facilitySurcharge = 10.5;
    meet.eligibility.maxIndividualEntries = 6;
    meet.eligibility.maxRelayEntries = 4;
    HTMLReport report = ReportCatalog::entrySummaryReport(contextOf(db));
    EXPECT_EQ(report.title, QStringLiteral("Meet Entries \u2014 Test Meet"));
    EXPECT_EQ(report.subtitle, QStringLiteral("3/7/2026 \u2013 3/8/2026 \u00B7 Yards (convert all courses)"));
    // The checks below read parts by position, so the test has to stop here if their number is
    // wrong.
    ASSERT_EQ(report.parts.size(), 7);
    EXPECT_EQ(report.parts[0], ReportCatalog::splitBoxStyle());
    // Cards flow as inline blocks, which print whole, not as grid items.
    EXPECT_TRUE(report.parts[1].startsWith(QStringLiteral("<style>")));
    EXPECT_TRUE(report.parts[1].contains(QStringLiteral(".cards .card { display:inline-block;")));
    EXPECT_EQ(report.parts[2],
              QStringLiteral("<p class=\"muted\">Entry limits per athlete: 6 individual \u00B7 4 relay</p>"));
    EXPECT_EQ(report.parts[3], QStringLiteral("<div class=\"cards\"></div>"));
    EXPECT_EQ(report.parts[4], QStringLiteral("<h2>Totals</h2>"));
    EXPECT_EQ(report.parts[5],
              QStringLiteral("<table class=\"kv\"><tr><th>Athletes</th><td>0</td></tr><tr><th>Individual "
                             "entries</th><td>0</td></tr><tr><th>Relays</th><td>0</td></tr><tr><th>Athletes over a "
                             "limit</th><td>none</td></tr><tr><th>Individual fees + surcharges</th><td>$0.00</td></tr>"
                             "<tr><th>Relay fees</th><td>$0.00</td></tr><tr><th>Team + facility surcharge</th>"
                             "<td>$35.50</td></tr><tr><th>Total due</th><td>$35.50</td></tr></table>"));
    EXPECT_EQ(report.parts[6], QStringLiteral("<p class=\"note\">X exhibition \u00B7 B bonus \u00B7 A alternate "
                                              "\u00B7 heat/lane after the seed when assigned</p>"));

    // With no limits the paragraph about them is left out rather than printed empty, so one part
    // fewer remains. The context is built again to take in the change.
    meet.eligibility = EligibilityRules{};
    const HTMLReport noLimits = ReportCatalog::entrySummaryReport(contextOf(db));
    EXPECT_EQ(noLimits.parts.size(), 6);
    EXPECT_FALSE(html(noLimits).contains(QStringLiteral("Entry limits")));
}

TEST(EntrySummary, StyleBlockIsTheSharedConstant)
{
    const QString& style = ReportCatalog::splitBoxStyle();
    // Size, line count, start and end pin down the shared style block without repeating it. Any
    // edit that changes its length must be matched here.
    EXPECT_EQ(style.toUtf8().size(), 1293);
    EXPECT_EQ(style.count(QLatin1Char('\n')), 19);
    EXPECT_TRUE(style.startsWith(QStringLiteral("<style>\n.sbox {")));
    EXPECT_TRUE(style.endsWith(QStringLiteral(".bell { color:#b3261e; font-weight:700; }\n</style>")));
}

TEST(EntrySummary, CardsRowsCountsAndFees)
{
    TeamDatabase db = baseDatabase();
    Meet& meet = theMeet(db);
    // Amy has two entries that count, which makes "at limit" appear; one more would turn it into a
    // warning.
    meet.eligibility.maxIndividualEntries = 2;
    meet.fees.individualEvent = 6;
    meet.fees.relayEvent = 12;
    meet.fees.athleteSurcharge = 2;
    eventOf(db, kBack).fee = 8;
    MeetEntry& free = addEntry(db, kAmy, kFree, 61.0);
    free.isBonus = true;
    free.heat = 3;
    // Lane 0 still counts as assigned once it is set, so the card must show "3/0" and not drop the
    // pair.
    free.lane = 0;
    addEntry(db, kAmy, kBack);
    MeetEntry& scratched = addEntry(db, kAmy, kMenFree);
    scratched.isScratched = true;
    addEntry(db, kAmy, 299); // its event is gone: no row, no fee
    // Beth swims leg 2 of the medley; Cara sits only in slot 5; Amy in slot 6.
    addRelay(db, kMedley, "A", {leg(kDan), leg(kBeth), std::nullopt, std::nullopt, leg(kCara), leg(kAmy)});
    const QString page = html(ReportCatalog::entrySummaryReport(contextOf(db)));

    EXPECT_FALSE(page.contains(QStringLiteral("Cole, Cara")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h4>Able, Amy</h4><div class=\"meta\">F \u00B7 age 12 \u00B7 ABC</div>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>#1 Girls 100 Freestyle</td><td class=\"t\">1:01.00Y <span "
                                             "class=\"tag\">B</span> <span class=\"muted\">3/0</span></td></tr>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td>#2 200 Medley Relay 'A' <span class=\"muted\">alternate</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td>#2 200 Medley Relay 'A' <span class=\"muted\">leg 2 \u00B7 "
                                             "BR</span></td><td class=\"t\">NT</td>")));
    // Counts skip the scratched entry and the gone event; the fee counts the
    // scratched entry: 6 + 8 + 6 + 2.
    EXPECT_TRUE(page.contains(QStringLiteral("<div class=\"foot\">2 individual \u00B7 0 relay <span "
                                             "class=\"muted\">at limit</span> \u00B7 fees $22.00</div>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<div class=\"foot\">0 individual \u00B7 1 relay</div>")));
    // This total counts all four of Amy's entries, with the scratched one and the one whose event
    // is gone, whereas her card counts two.
    EXPECT_TRUE(page.contains(QStringLiteral("<th>Individual entries</th><td>4</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<th>Relay fees</th><td>$12.00</td>")));
    // Amy's 22 plus 12 for the relay makes 34. That leaves no surcharge for Beth and Dan, who swim
    // only in the relay.
    EXPECT_TRUE(page.contains(QStringLiteral("<th>Total due</th><td>$34.00</td>")));
    // Cards in last-name order: Able, Baker, Dunn.
    EXPECT_LT(page.indexOf(QStringLiteral("<h4>Able")), page.indexOf(QStringLiteral("<h4>Baker")));
    EXPECT_LT(page.indexOf(QStringLiteral("<h4>Baker")), page.indexOf(QStringLiteral("<h4>Dunn")));

    ReportContext plain = contextOf(db);
    plain.columnState[QStringLiteral("Medley strokes")] = false;
    EXPECT_TRUE(html(ReportCatalog::entrySummaryReport(plain))
                    .contains(QStringLiteral("<span class=\"muted\">leg 2</span>")));
}

TEST(EntrySummary, OverLimitAndFeeModes)
{
    TeamDatabase db = baseDatabase();
    Meet& meet = theMeet(db);
    meet.eligibility.maxIndividualEntries = 1;
    meet.fees.individualEvent = 6;
    // Custom fees are on, so Amy's two entries cost 4 each and not 6, which gives the $8.00 on her
    // card.
    meet.fees.customIndividual = 4;
    meet.fees.useCustomFees = true;
    meet.fees.relayEvent = 12;
    // Relays are free of charge by their mode, so the relay fee of 12 never reaches the totals.
    meet.fees.relayMode = FeeMode::noCharge;
    addEntry(db, kAmy, kFree);
    addEntry(db, kAmy, kBack);
    addRelay(db, kMedley, "A", {leg(kAmy)});
    const QString page = html(ReportCatalog::entrySummaryReport(contextOf(db)));
    // Two individual entries against a limit of one give the warning, and the same state makes her
    // the one athlete over a limit in the totals.
    EXPECT_TRUE(page.contains(QStringLiteral("<div class=\"foot\">2 individual \u00B7 1 relay <span "
                                             "class=\"warn\">OVER LIMIT</span> \u00B7 fees $8.00</div>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<th>Athletes over a limit</th><td>1</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<th>Relay fees</th><td>$0.00</td>")));
}

TEST(EntrySummary, FiltersAndMarkupInNames)
{
    TeamDatabase db = baseDatabase();
    // Names and registration numbers may hold characters that mean something in HTML. They must
    // come out escaped, and the control character at the end of the name must not reach the page
    // at all.
    db.athletes[0].lastName = QStringLiteral("<b>A&B\u001F");
    db.athletes[0].registrationID = QStringLiteral("R<1>");
    addEntry(db, kAmy, kFree);
    addEntry(db, kCara, kFree);
    ReportContext c = contextOf(db);
    // With a team chosen, Cara of the other team must have no card, although she has an entry.
    c.teamID = uid(kABC);
    const QString page = html(ReportCatalog::entrySummaryReport(c));
    EXPECT_TRUE(page.contains(QStringLiteral("<h4>&lt;b&gt;A&amp;B, Amy</h4>")));
    EXPECT_TRUE(page.contains(QStringLiteral("ID R&lt;1&gt;")));
    EXPECT_FALSE(page.contains(QChar(0x1F)));
    EXPECT_FALSE(page.contains(QStringLiteral("Cole")));
}

// ---------------------------------------------------------------------------
// Entry totals

struct TotalsCase {
    // One row of the limits table: the setup changes the base database, and the other fields say
    // what Amy's row must then show.
    const char* name;
    std::function<void(TeamDatabase&)> setup;
    // The "Ind", "Relay", "Open" cells of Amy's row as HTML, and whether she
    // is over a limit.
    QString ind;
    QString relay;
    QString open;
    bool over;
};

TEST(EntryTotals, LimitsPerAthlete)
{
    const auto entries = [](int individual, int relays) {
        return [individual, relays](TeamDatabase& db) {
            // The list has five events, so no case may ask for more than five individual entries.
            // Repeating an event or putting Amy in a boys' event is harmless, as the totals count
            // entries.
            const int events[] = {kFree, kBack, kMenFree, kFree, kBack};
            for (int i = 0; i < individual; ++i)
                addEntry(db, kAmy, events[i]);
            for (int i = 0; i < relays; ++i)
                addRelay(db, kFreeRelay, "A", {leg(kAmy)});
        };
    };
    const auto limits = [](qint64 individual, qint64 relay, qint64 combined, std::function<void(TeamDatabase&)> add) {
        // Everything is captured by value because the inner function runs later, when the table is
        // walked, and the parameters of the outer one are gone by then. A limit of 0 means that
        // none is set.
        return [=](TeamDatabase& db) {
            theMeet(db).eligibility.maxIndividualEntries = individual;
            theMeet(db).eligibility.maxRelayEntries = relay;
            theMeet(db).eligibility.maxCombinedEntries = combined;
            add(db);
        };
    };
    const QString muted0 = QStringLiteral("<span class=\"muted\">0</span>");
    // Open is the individual limit less the entries, but not below 0: 3 less 2 leaves 1, and 3
    // less 4 leaves 0. Without an individual limit it is blank. Only the individual count turns
    // into a warning; too many relays or a combined 6 over 5 mark the athlete as over while the
    // cells look normal.
    const TotalsCase cases[] = {
        {"no limit", limits(0, 0, 0, entries(2, 0)), QStringLiteral("<span>2</span>"), muted0, QString(), false},
        {"four over three", limits(3, 0, 0, entries(4, 0)), QStringLiteral("<span class=\"warn\">4</span>"), muted0,
         QStringLiteral("0"), true},
        {"two under three", limits(3, 0, 0, entries(2, 0)), QStringLiteral("<span>2</span>"), muted0,
         QStringLiteral("1"), false},
        {"three relays over two", limits(0, 2, 0, entries(0, 3)), muted0, QStringLiteral("<span>3</span>"), QString(),
         true},
        {"combined five", limits(0, 0, 5, entries(3, 3)), QStringLiteral("<span>3</span>"),
         QStringLiteral("<span>3</span>"), QString(), true},
        {"prelim legs count",
         limits(0, 0, 0,
                [](TeamDatabase& db) {
                    MeetEntry& r = addRelay(db, kFreeRelay, "A", {leg(kBeth)});
                    // Amy swims in the prelims only, and in the second slot. The relay must still
                    // count for her, although the final's legs name just Beth.
                    r.prelimRelayLegs = RelayLegs{std::nullopt, leg(kAmy)};
                }),
         muted0, QStringLiteral("<span>1</span>"), QString(), false},
        {"scratched and relay-only count",
         limits(0, 0, 0,
                [](TeamDatabase& db) {
                    addEntry(db, kAmy, kFree).isScratched = true;
                    addEntry(db, kAmy, kBack).isRelayOnly = true;
                }),
         QStringLiteral("<span>2</span>"), muted0, QString(), false},
    };
    for (const TotalsCase& row : cases) {
        SCOPED_TRACE(row.name);
        TeamDatabase db = baseDatabase();
        // The setup has to run before the context is made, or the report would be built from the
        // meet without entries.
        row.setup(db);
        ReportContext c = contextOf(db);
        const HTMLReport report = ReportCatalog::entryTotalsReport(c);
        const QString page = html(report);
        const qsizetype at = page.indexOf(QStringLiteral("<td class=\"al\">Able, Amy</td>"));
        ASSERT_GE(at, 0);
        // Cuts out Amy's row from her name cell up to, but not including, the row's end tag. The
        // Open cell is therefore the last thing in the text, and endsWith can tell it from the
        // other cells.
        const QString amyRow = page.mid(at, page.indexOf(QStringLiteral("</tr>"), at) - at);
        EXPECT_TRUE(amyRow.contains(QStringLiteral("<td class=\"ar\">") + row.ind + QStringLiteral("</td>")))
            << amyRow.toStdString();
        EXPECT_TRUE(amyRow.contains(QStringLiteral("<td class=\"ar\">") + row.relay + QStringLiteral("</td>")))
            << amyRow.toStdString();
        EXPECT_TRUE(amyRow.endsWith(QStringLiteral("<td class=\"ar\">") + row.open + QStringLiteral("</td>")))
            << amyRow.toStdString();

        // The column "Over only" works as a filter: Amy must stay in the list exactly when the
        // case says that she is over a limit, whichever limit it is.
        c.columnState[QStringLiteral("Over only")] = true;
        const auto listed = rowsUnder(ReportCatalog::entryTotalsReport(c), QString());
        EXPECT_EQ(column(listed, 1).contains(QStringLiteral("Able, Amy")), row.over);
    }
}

TEST(EntryTotals, ParagraphsBonusColumnAndPerEvent)
{
    TeamDatabase db = baseDatabase();
    eventOf(db, kFree).maxEntriesPerTeam = 1;
    // The entries get a team of their own, which the count per team further down works with.
    addEntry(db, kAmy, kFree).teamID = uid(kABC);
    addEntry(db, kBeth, kFree).teamID = uid(kABC);
    addEntry(db, kCara, kFree).teamID = uid(kXYZ);
    ReportContext c = contextOf(db);
    HTMLReport report = ReportCatalog::entryTotalsReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Event Entry Totals \u2014 Test Meet"));
    EXPECT_EQ(report.subtitle, QStringLiteral("All teams"));
    EXPECT_EQ(report.parts[0],
              QStringLiteral("<p class=\"muted\">No individual per-athlete entry limit set for this meet.</p>"));
    EXPECT_EQ(report.csvSections[0].headers,
              (QStringList{QStringLiteral("#"), QStringLiteral("Athlete"), QStringLiteral("G"), QStringLiteral("Age"),
                           QStringLiteral("Ind"), QStringLiteral("Relay"), QStringLiteral("Total"),
                           QStringLiteral("Open")}));
    // Athletes without entries are listed too (the last row is the footer).
    EXPECT_EQ(report.csvSections[0].rows.size(), 6u);
    EXPECT_TRUE(html(report).contains(QStringLiteral("<td class=\"al\">Totals \u2014 5 athletes</td>")));
    const auto perEvent = rowsUnder(report, QStringLiteral("Entries per event"));
    EXPECT_EQ(report.csvSections[1].headers[2], QStringLiteral("Entries"));
    // All five events are listed, those with no entries too. Their counts are 0, and an event
    // without a cap leaves the last cell blank.
    EXPECT_EQ(perEvent.size(), 5u);
    EXPECT_EQ(perEvent[0], (QStringList{QStringLiteral("1"), QStringLiteral("Girls 100 Freestyle"), QStringLiteral("3"),
                                        QStringLiteral("3"), QStringLiteral("1")}));
    EXPECT_EQ(perEvent[1], (QStringList{QStringLiteral("2"), QStringLiteral("Girls 200 Medley Relay"),
                                        QStringLiteral("0"), QStringLiteral("0"), QString()}));

    // With a team: its count against the cap, warned when over.
    c.teamID = uid(kABC);
    const HTMLReport withTeam = ReportCatalog::entryTotalsReport(c);
    EXPECT_EQ(withTeam.subtitle, QStringLiteral("Alpha Club \u00B7 Alpha Club"));
    EXPECT_EQ(withTeam.csvSections[1].headers[2], QStringLiteral("ABC"));
    EXPECT_TRUE(html(withTeam).contains(QStringLiteral("<td class=\"ar\"><span class=\"warn\">2</span></td><td "
                                                     "class=\"ar\">3</td>")));

    // A bonus entry shows the column and counts in both.
    db.entries[0].isBonus = true;
    theMeet(db).eligibility.maxRelayEntries = 2;
    const HTMLReport bonus = ReportCatalog::entryTotalsReport(contextOf(db));
    EXPECT_TRUE(bonus.csvSections[0].headers.contains(QStringLiteral("Bonus")));
    EXPECT_EQ(bonus.csvSections[0].rows[0].mid(4, 3),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")}));
    EXPECT_EQ(bonus.parts[1], QStringLiteral("<p class=\"warn\">Relay entry limit: 2 per athlete</p>"));

    // The rule alone shows it too, with its summary.
    db.entries[0].isBonus = false;
    BonusEntryRule rule;
    // No entry is a bonus entry any more, so it must be the active rule alone that keeps the
    // column in the table.
    rule.isOn = true;
    BonusTier tier;
    tier.minQualified = 2;
    tier.bonusAllowed = 1;
    rule.tiers = {tier};
    theMeet(db).bonusRule = rule;
    const HTMLReport ruleOnly = ReportCatalog::entryTotalsReport(contextOf(db));
    EXPECT_TRUE(ruleOnly.csvSections[0].headers.contains(QStringLiteral("Bonus")));
    // The rule's text is the third part because the relay limit set earlier is still there and
    // takes the second. Its wording comes from the rule itself, so this checks the place and the
    // frame, not how tiers are phrased.
    EXPECT_EQ(ruleOnly.parts[2], QStringLiteral("<p class=\"muted\">Bonus entries: ") + rule.tiersSummary()
                                   + QStringLiteral("</p>"));
}

TEST(EntryTotals, OverOnlyWithNobodyOverAndNoPerEvent)
{
    TeamDatabase db = baseDatabase();
    addEntry(db, kAmy, kFree);
    ReportContext c = contextOf(db);
    c.columnState[QStringLiteral("Over only")] = true;
    c.columnState[QStringLiteral("Per event")] = false;
    const HTMLReport report = ReportCatalog::entryTotalsReport(c);
    // Three parts remain: the limit paragraph, the message that nobody is over, and the table. The
    // table is kept although its body is empty.
    ASSERT_EQ(report.parts.size(), 3);
    EXPECT_EQ(report.parts[1], QStringLiteral("<p class=\"\">No athlete is over a limit.</p>"));
    EXPECT_TRUE(report.parts[2].contains(QStringLiteral("<tbody></tbody>")));
    // The footer counts the athletes that are listed, not those in the database, so it says 0
    // although there are five.
    EXPECT_TRUE(report.parts[2].contains(QStringLiteral("Totals \u2014 0 athletes")));
    // Turning off the table per event removes its plain section as well, which leaves the
    // athletes' table with its footer as the only row.
    ASSERT_EQ(report.csvSections.size(), 1u);
    ASSERT_EQ(report.csvSections[0].rows.size(), 1u);
    EXPECT_EQ(report.csvSections[0].rows[0][1], QStringLiteral("Totals \u2014 0 athletes"));
}

} // namespace
} // namespace entry_list_reports_test
