// The cuts-achieved, standards-at-a-meet, seed-against-swum and best-times
// reports, each on a small database made for the case.

#include "reports/builders/standards_reports.h"
#include "reports/report_club_fixture.h"

#include "model/course_conversion.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "platform/user_defaults.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::test;

namespace standards_reports_test {
namespace {

// Builds four swim-meet reports from small in-memory databases and checks their titles, table
// cells and HTML fragments. The helpers at the top make the athletes, meets, swims, standard rows
// and contexts; a test alters a base database, wraps it in a context and passes that to a report
// builder. Cell checks go through the CSV sections, while headings, notes and CSS classes are
// checked in the joined HTML parts. A context holds its own copy of the database and an index
// built from it, so the data must be complete before the context is made.
constexpr int kSet = 500;
// The names follow the calendar: Early is January, the meet under test is March, Late is June
// 2025. Tests that speak of earlier or later swims depend on that order.
constexpr int kEarly = 100, kMeet = 101, kLate = 102;

// Leaves birthDate unset, so the age given here is the stored one. Tests about the age on a given
// day set birthDate themselves. Each person joins team 1, the Lions of baseDatabase, which is
// where the LION in the expected headings comes from.
Athlete person(int id, const char* last, const char* first, Gender gender, qint64 age)
{
    Athlete a;
    a.id = fixtureId(id);
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.age = age;
    a.teamID = fixtureId(1);
    return a;
}

// The meet starts and ends on the same day, so a test has a single date to reckon ages and swim
// order from.
Meet meetOn(int id, const char* name, QDateTime start, const char* course = "Y")
{
    Meet m;
    m.id = fixtureId(id);
    m.name = QString::fromUtf8(name);
    m.startDate = start;
    m.endDate = start;
    m.courseMode = MeetCourseMode{QString::fromLatin1(course)};
    return m;
}

// Shared by all tests and never reset, so each swim made through the helper gets a new id, even
// those built inside case tables. Starting at 3000 keeps these ids clear of the fixed ones used
// here for people, meets, events, entries and standards.
int nextSwim = 3000;

// Round, leg type, status, seed time and event number keep their defaults; a test sets the ones it
// is about. A swim left with the default round is expected to print as "Finals". The gender here
// is the swim's own and can differ from the athlete's.
SwimResult swim(int meet, int athlete, double time, Course course = Course::scy, Stroke stroke = Stroke::free,
                qint64 distance = 100, Gender gender = Gender::female)
{
    SwimResult r;
    r.id = fixtureId(nextSwim++);
    r.meetID = fixtureId(meet);
    r.athleteID = fixtureId(athlete);
    r.gender = gender;
    r.stroke = stroke;
    r.distance = distance;
    r.course = course;
    r.time = time;
    return r;
}

// Four designators, fastest first; `codes` replaces the codes.
TimeStandardSet cutSet(QStringList codes = {"AAA", "AA", "A", "B"})
{
    // Order carries meaning: a row's cut times line up with the designators by position. With the
    // default codes, {60, 63, 66, 70} means AAA 60, AA 63, A 66 and B 70, and designatorIndex 2
    // picks A.
    TimeStandardSet set;
    set.id = fixtureId(kSet);
    set.name = QStringLiteral("Cuts");
    for (int i = 0; i < codes.size(); ++i)
        set.designators.push_back(Designator{fixtureId(510 + i), codes[i], QString()});
    return set;
}

// The default age range 0 to 109 takes in each athlete made here, so a test that is not about ages
// can ignore them. A cut of 0 means the row has no time for that designator.
StandardRow cutRow(Gender gender, CutTimes yards, qint64 low = 0, qint64 high = 109,
                   Stroke stroke = Stroke::free, qint64 distance = 100)
{
    StandardRow row;
    row.gender = gender;
    row.stroke = stroke;
    row.distance = distance;
    row.lowAge = low;
    row.highAge = high;
    // Slot 0 holds the yards cuts. Another course needs its own slot, as where a test fills slot 2
    // for long course.
    row.faster[0] = std::move(yards);
    return row;
}

TeamDatabase baseDatabase()
{
    TeamDatabase db;
    Team lions;
    lions.id = fixtureId(1);
    lions.code = QStringLiteral("LION");
    lions.name = QStringLiteral("Lions");
    db.teams = {lions};
    // Tests reach the Champs meet as meets[1] to give it events or an age-up date, so keep it
    // second in this list.
    db.meets = {meetOn(kEarly, "Early", fixtureDay(2025, 1, 10)), meetOn(kMeet, "Champs", fixtureDay(2025, 3, 1)),
                meetOn(kLate, "Late", fixtureDay(2025, 6, 1))};
    return db;
}

ReportContext contextFor(const TeamDatabase& db)
{
    ReportContext c;
    c.db = db;
    // The index is built from the context's own copy, after that copy is made. Later changes to
    // the caller's database do not reach the context: a test that changes its swims must call this
    // again, and then set the meet and column choices again too.
    c.index = DatabaseIndex(c.db);
    c.standardSetID = fixtureId(kSet);
    return c;
}

// A missing section gives an empty list, so a following at(0) throws and fails the test instead of
// reading out of bounds. The rows come back by value: copy a row taken from the result, since a
// reference to it would outlive the temporary list.
std::vector<QStringList> rowsOf(const HTMLReport& report, size_t section)
{
    return section < report.csvSections.size() ? report.csvSections[section].rows : std::vector<QStringList>();
}

// Joins the parts with newlines, so a searched fragment has to lie within one part. Positions in
// the joined text also show which heading comes first.
QString body(const HTMLReport& report)
{
    return report.parts.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------
// Cuts achieved

TEST(CutsAchieved, WithoutASetOnlyAsksForOne)
{
    TeamDatabase db = baseDatabase();
    db.standards = {cutSet()};
    db.athletes = {person(10, "Ames", "Ann", Gender::female, 12)};
    ReportContext c = contextFor(db);
    // No choice at all and an id that matches no set must end alike, with a prompt in the subtitle
    // and no parts, although the database does hold a set and an athlete.
    for (std::optional<QUuid> id : {std::optional<QUuid>(), std::optional<QUuid>(fixtureId(999))}) {
        c.standardSetID = id;
        const HTMLReport report = cutsAchievedReport(c);
        EXPECT_EQ(report.title, QStringLiteral("Cuts Achieved"));
        EXPECT_EQ(report.subtitle, QStringLiteral("Choose a time-standard set"));
        EXPECT_TRUE(report.parts.isEmpty());
    }
}

// One athlete, one row in yards, one best time: which cut it makes, the next
// cut up, or how close it came.
TEST(CutsAchieved, CutTestNextCutAndNearMisses)
{
    struct Case {
        const char* name;
        // Zero marks a designator for which the row has no cut; it must not be taken for a cut of
        // zero seconds.
        CutTimes cuts; // AAA, AA, A, B
        double best;
        QStringList achieved;     // Cut, Cut time, Next cut
        QStringList close;        // Cut, Cut time, Gap
    };
    // The close limit is the cut times 1.03, limit included: for B at 70 that is 72.10, so 72.10
    // is listed with a gap of +2.10 and 72.20 is not. In the last case just B at 50 is tried, with
    // a limit of 51.50, so 61.00 is not close, even though it lies within 3% of the AAA cut of 60.
    const Case cases[] = {
        {"equal to a cut makes it; the missing AA is passed over", {60, 0, 66, 70}, 66.00,
         {"A", "1:06.00", "AAA 1:00.00 (\u22126.00)"}, {}},
        {"the fastest cut has no next cut", {60, 0, 66, 70}, 59.99, {"AAA", "1:00.00", ""}, {}},
        {"the nearest faster cut", {60, 63, 66, 70}, 69.00, {"B", "1:10.00", "A 1:06.00 (\u22123.00)"}, {}},
        {"exactly 3% over the slowest cut is close", {60, 63, 66, 70}, 70 * 1.03, {}, {"B", "1:10.00", "+2.10"}},
        {"more than 3% over is nothing", {60, 63, 66, 70}, 72.2, {}, {}},
        {"the last designator without a cut is passed over", {60, 63, 66, 0}, 67.5, {}, {"A", "1:06.00", "+1.50"}},
        {"only the last designator with a cut is tried", {60, 0, 0, 50}, 61.0, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TeamDatabase db = baseDatabase();
        TimeStandardSet set = cutSet();
        set.rows = {cutRow(Gender::female, k.cuts)};
        db.standards = {set};
        db.athletes = {person(10, "Ames", "Ann", Gender::female, 12)};
        db.results = {swim(kMeet, 10, k.best)};
        const HTMLReport report = cutsAchievedReport(contextFor(db));
        if (k.achieved.isEmpty()) {
            // Athlete headings are h3, so their absence shows that no cut was credited. The close
            // table may still be there, which is why the whole body is not expected to be empty.
            EXPECT_FALSE(body(report).contains(QStringLiteral("<h3>")));
        } else {
            ASSERT_FALSE(report.csvSections.empty());
            const QStringList row = rowsOf(report, 0).at(0);
            // Columns 3 and 4 are the cut and its time, 7 is the next cut with its gap. Meet and
            // date lie between them and are the same in all cases, so they are checked separately
            // below.
            EXPECT_EQ(row.mid(3, 2) << row.at(7), k.achieved);
            EXPECT_EQ(row.at(5), QStringLiteral("Champs"));
            EXPECT_EQ(row.at(6), QStringLiteral("3/1/2025"));
        }
        const bool hasClose = !k.close.isEmpty();
        // The close section, when present, comes last, so only the back of the list is examined.
        // The empty check comes first because back() on an empty vector is undefined.
        ASSERT_EQ(!report.csvSections.empty() && report.csvSections.back().title == QStringLiteral("Within 3% of a cut"),
                  hasClose);
        if (hasClose) {
            const QStringList row = report.csvSections.back().rows.at(0);
            EXPECT_EQ(row.mid(4, 3), k.close);
            EXPECT_EQ(row.at(0), QStringLiteral("Ames, Ann"));
        }
    }
}

TEST(CutsAchieved, BlocksSummaryAndMarkup)
{
    TeamDatabase db = baseDatabase();
    TimeStandardSet set = cutSet();
    // The set lists the 100 before the 50 on purpose, to show that the report sorts events itself.
    // The 59.00 in the 100 beats the AAA cut of 60; the 33.00 in the 50 misses A at 32 and makes B
    // at 34, which gives the summary's one AAA and one B.
    set.rows = {cutRow(Gender::female, {60, 63, 66, 70}), cutRow(Gender::female, {30, 31, 32, 34}, 0, 109,
                                                                 Stroke::free, 50)};
    db.standards = {set};
    db.athletes = {person(10, "Ames", "Ann", Gender::female, 12)};
    db.results = {swim(kEarly, 10, 59.0), swim(kMeet, 10, 33.0, Course::scy, Stroke::free, 50)};
    const HTMLReport report = cutsAchievedReport(contextFor(db));
    EXPECT_EQ(report.title, QStringLiteral("Cuts Achieved \u2014 Cuts"));
    EXPECT_EQ(report.subtitle, QStringLiteral("All courses"));
    const QString html = body(report);
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>Women</h2>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h3>Ames, Ann  \u00B7  2 cuts</h3>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"best\">59.00Y</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"tag\">AAA</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p class=\"muted\">Women \u2014 1 athlete, 2 cuts (1 AAA, 1 B)</p>")));
    // The 50 comes before the 100 whatever order the set lists them in.
    EXPECT_EQ(rowsOf(report, 0).at(0).at(0), QStringLiteral("50 Free"));
}

TEST(CutsAchieved, OneDesignatorModeAndAnIndexOutOfRange)
{
    TeamDatabase db = baseDatabase();
    TimeStandardSet set = cutSet();
    set.rows = {cutRow(Gender::female, {60, 63, 66, 70})};
    db.standards = {set};
    db.athletes = {person(10, "Ames", "Ann", Gender::female, 12)};
    db.results = {swim(kMeet, 10, 59.0)};
    ReportContext c = contextFor(db);
    // With one designator chosen, the 59.00 is reported against A at 1:06.00 although it would
    // also make AAA. The next-cut column stays in place but loses its header and its text, so
    // column numbers hold in both modes.
    c.designatorIndex = 2;
    c.course = Course::scy;
    HTMLReport report = cutsAchievedReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Cuts Achieved \u2014 Cuts (A)"));
    EXPECT_EQ(report.subtitle, QStringLiteral("Yards"));
    ASSERT_EQ(report.csvSections.size(), 1u);
    EXPECT_EQ(report.csvSections[0].headers.at(7), QString());
    EXPECT_EQ(rowsOf(report, 0).at(0).mid(3), (QStringList{"A", "1:06.00", "Champs", "3/1/2025", ""}));

    // Four designators have indexes 0 to 3, so 4 is the first one out of range. The report then
    // acts as if none were chosen: no code in the title, the best cut credited and the next-cut
    // header back.
    c.designatorIndex = 4;
    const HTMLReport report2 = cutsAchievedReport(c);
    EXPECT_EQ(report2.title, QStringLiteral("Cuts Achieved \u2014 Cuts"));
    EXPECT_EQ(report2.csvSections[0].headers.at(7), QStringLiteral("Next cut (gap)"));
    EXPECT_EQ(rowsOf(report2, 0).at(0).at(3), QStringLiteral("AAA"));
}

TEST(CutsAchieved, CoursesGendersAndAges)
{
    TeamDatabase db = baseDatabase();
    TimeStandardSet set = cutSet();
    StandardRow girls = cutRow(Gender::female, {60, 63, 66, 70}, 11, 12);
    // Ann's 75.00 in long course is held to these cuts and makes A at 76. Against the yards cuts
    // it would make nothing, so her second cut proves that the course picks the times.
    girls.faster[2] = {70, 73, 76, 80};
    StandardRow boys = cutRow(Gender::male, {50, 53, 56, 60});
    StandardRow mixed = cutRow(Gender::mixed, {50, 53, 56, 60});
    // Men are listed first in the set, while the report must print Women first.
    set.rows = {boys, girls, mixed};
    db.standards = {set};
    db.athletes = {person(10, "Ames", "Ann", Gender::female, 12), person(11, "Bell", "Bea", Gender::female, 13),
                   person(12, "Cole", "Cy", Gender::male, 45), person(13, "Ives", "Ira", Gender::mixed, 12)};
    // Ann's long-course swim is stored before her yards swim, so the order of her two rows cannot
    // come from the order of storage.
    db.results = {swim(kMeet, 10, 75.0, Course::lcm), swim(kEarly, 10, 65.0), swim(kMeet, 11, 59.0),
                  swim(kMeet, 12, 49.0, Course::scy, Stroke::free, 100, Gender::male),
                  swim(kMeet, 13, 49.0, Course::scy, Stroke::free, 100, Gender::mixed)};
    ReportContext c = contextFor(db);
    HTMLReport report = cutsAchievedReport(c);
    // Yards before long course; Bea (13) is outside the 11-12 row; Ira
    // (mixed) is left out without a gender filter.
    ASSERT_EQ(report.csvSections.size(), 2u);
    EXPECT_EQ(report.csvSections[0].title, QStringLiteral("Women \u00B7 Ames, Ann  \u00B7  2 cuts"));
    EXPECT_EQ(rowsOf(report, 0).at(0).at(1), QStringLiteral("SCY"));
    EXPECT_EQ(rowsOf(report, 0).at(1).at(1), QStringLiteral("LCM"));
    EXPECT_EQ(report.csvSections[1].title, QStringLiteral("Men \u00B7 Cole, Cy  \u00B7  1 cut"));
    EXPECT_LT(body(report).indexOf(QStringLiteral("<h2>Women</h2>")), body(report).indexOf(QStringLiteral("<h2>Men</h2>")));
    EXPECT_FALSE(body(report).contains(QStringLiteral("Mixed")));

    // Mixed athletes appear once the filter asks for them: Ira's 49.00 then beats the 50.00 of the
    // mixed row, and the women's and men's sections drop out.
    c.gender = Gender::mixed;
    const HTMLReport report2 = cutsAchievedReport(c);
    ASSERT_EQ(report2.csvSections.size(), 1u);
    EXPECT_EQ(report2.csvSections[0].title, QStringLiteral("Mixed \u00B7 Ives, Ira  \u00B7  1 cut"));
    EXPECT_TRUE(body(report2).contains(QStringLiteral("<h2>Mixed</h2>")));
}

// Without a chosen meet a swim is held to the cuts of the age it was swum at,
// not to those of its swimmer's age today.
TEST(CutsAchieved, WithoutAMeetEachSwimMeetsTheCutsOfItsAge)
{
    TeamDatabase db = baseDatabase();
    TimeStandardSet set = cutSet();
    // The two age groups differ enough to tell which was used. A 62.00 is AA for 9-10, where AA is
    // 63, but just B for 11-12, where A is 61 and B is 64.
    set.rows = {cutRow(Gender::female, {60, 63, 66, 70}, 9, 10), cutRow(Gender::female, {55, 58, 61, 64}, 11, 12)};
    db.standards = {set};
    // Ann turned 11 on 1 February 2025, between the Early and the Late
    // meets, and is 12 today; Bea is 11 today and her file gave 10 at Early.
    Athlete ann = person(10, "Ames", "Ann", Gender::female, 12);
    ann.birthDate = fixtureDay(2014, 2, 1);
    SwimResult bea = swim(kEarly, 11, 62.5);
    // Bea has no birth date, so the age stored with the swim is what places her 62.50 in the 9-10
    // group. Her present age of 11 would give B.
    bea.ageAtMeet = 10;
    db.athletes = {ann, person(11, "Bell", "Bea", Gender::female, 11)};
    // Ann's 60.00 at Late, swum at 11, makes the 11-12 A at 61. It is also faster than her 62.00,
    // yet the earlier swim keeps its own line because it is judged in another age group.
    db.results = {swim(kEarly, 10, 62.0), swim(kLate, 10, 60.0), bea};
    ReportContext c = contextFor(db);

    // Reduces a section to "cut meet" strings, which is enough to see which swim was credited and
    // with what.
    const auto lines = [](const HTMLReport& report, size_t section) {
        QStringList out;
        for (const QStringList& row : rowsOf(report, section))
            out << row.at(3) + QLatin1Char(' ') + row.at(5);
        return out;
    };
    const HTMLReport report = cutsAchievedReport(c);
    ASSERT_EQ(report.csvSections.size(), 2u);
    EXPECT_EQ(lines(report, 0), (QStringList{"AA Early", "A Late"})) << "Ann's 1:02.00 at 10 makes the 9-10 AA";
    EXPECT_EQ(lines(report, 1), QStringList{"AA Early"}) << "Bea's 1:02.50 at 10, not the 11-12 B";

    // A chosen meet decides one age for every swim: Ann is 11 at Champs.
    c.meetID = fixtureId(kMeet);
    // The chosen meet fixes the age but does not limit the swims: Ann has no swim at Champs, and
    // her best, from Late, is still listed. Her 62.00 no longer gets a line, since one age group
    // leaves one best time.
    EXPECT_EQ(lines(cutsAchievedReport(c), 0), QStringList{"A Late"});
}

TEST(CutsAchieved, CloseSectionAloneOrSwitchedOffAndASetWithoutDesignators)
{
    TeamDatabase db = baseDatabase();
    TimeStandardSet set = cutSet();
    set.rows = {cutRow(Gender::female, {60, 63, 66, 70})};
    db.standards = {set};
    db.athletes = {person(10, "Ames", "Ann", Gender::female, 12)};
    // 71.00 misses B at 70 but lies under the 72.10 limit, so the close section is all there is to
    // print.
    db.results = {swim(kMeet, 10, 71.0)};
    ReportContext c = contextFor(db);
    HTMLReport report = cutsAchievedReport(c);
    EXPECT_EQ(report.parts.size(), 2) << "the close heading and table, no gender section";
    EXPECT_EQ(report.parts.first(), QStringLiteral("<h2>Within 3% of a cut</h2>"));

    c.columnState[QStringLiteral("Close")] = false;
    EXPECT_TRUE(cutsAchievedReport(c).parts.isEmpty());

    // The rows keep their cut times, and 50.00 would beat all of them, but without designators
    // there is no cut to name and the report stays empty. The fresh context also drops the "Close"
    // switch set above, so that switch is not what empties it.
    db.standards[0].designators.clear();
    db.results = {swim(kMeet, 10, 50.0)};
    EXPECT_TRUE(cutsAchievedReport(contextFor(db)).parts.isEmpty());
}

// ---------------------------------------------------------------------------
// Standards achieved at a meet

TEST(StandardsAtMeet, MissingMeetOrSet)
{
    TeamDatabase db = baseDatabase();
    // The context names a set id, but this database holds no standards. The missing meet is
    // reported first; once the meet is given, its name is in the title and the set is asked for.
    ReportContext c = contextFor(db);
    HTMLReport report = standardsAtMeetReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Standards Achieved"));
    EXPECT_EQ(report.subtitle, QStringLiteral("No meet selected"));
    c.meetID = fixtureId(kMeet);
    const HTMLReport report2 = standardsAtMeetReport(c);
    EXPECT_EQ(report2.title, QStringLiteral("Standards Achieved \u2014 Champs"));
    EXPECT_EQ(report2.subtitle, QStringLiteral("Choose a time-standard set"));
    EXPECT_TRUE(report2.parts.isEmpty());
}

TEST(StandardsAtMeet, NewAgainstEarlierSwims)
{
    struct Case {
        const char* name;
        // Swims added beside the 66.00 at Champs. One case puts a swim at the later meet, to show
        // that it is the meet's date that counts and not the mere presence of a faster time.
        std::vector<SwimResult> earlier;
        bool isNew;
    };
    // The Champs swim equals the A cut of 66.00. It is NEW unless a swim from an earlier meet, in
    // the same course, was already at or under that cut: 66.00 in January removes the mark and
    // 66.01 does not.
    const Case cases[] = {
        {"no earlier swim", {}, true},
        {"an earlier swim exactly at the cut", {swim(kEarly, 10, 66.00)}, false},
        {"a slower earlier swim", {swim(kEarly, 10, 66.01)}, true},
        {"a faster swim in another course", {swim(kEarly, 10, 60.00, Course::lcm)}, true},
        {"a faster swim at a later meet", {swim(kLate, 10, 60.00)}, true},
        {"an earlier exhibition swim counts", {[] { SwimResult r = swim(kEarly, 10, 65.0); r.isExhibition = true; return r; }()}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TeamDatabase db = baseDatabase();
        TimeStandardSet set = cutSet();
        set.rows = {cutRow(Gender::female, {60, 63, 66, 70})};
        db.standards = {set};
        db.athletes = {person(10, "Ames", "Ann", Gender::female, 12)};
        db.results = {swim(kMeet, 10, 66.00)};
        for (const SwimResult& r : k.earlier)
            db.results.append(r);
        ReportContext c = contextFor(db);
        c.meetID = fixtureId(kMeet);
        const HTMLReport report = standardsAtMeetReport(c);
        ASSERT_EQ(report.csvSections.size(), 1u);
        EXPECT_EQ(report.csvSections[0].title, QStringLiteral("A  \u00B7  1 swim"));
        const QStringList row = rowsOf(report, 0).at(0);
        EXPECT_EQ(row.mid(5, 3), (QStringList{"1:06.00Y", "A", "1:06.00"}));
        EXPECT_EQ(row.at(8), k.isNew ? QStringLiteral("NEW") : QString());
        // The words stay plural for one swim of one athlete.
        EXPECT_EQ(report.parts.last(), QStringLiteral("<p class=\"note\">1 swims \u00B7 1 athletes \u00B7 NEW = first "
                                                      "time the athlete made this cut in the event</p>"));
    }
}

TEST(StandardsAtMeet, WhichSwimsCountAndTheirAges)
{
    TeamDatabase db = baseDatabase();
    // Without a stored age on the swim, the age is taken on this day and not on the day of the
    // meet. Born on 1 May 2012, Ann is 12 on 1 March and 13 on 1 June, which moves her to the
    // 13-14 cuts.
    db.meets[1].ageUpDate = fixtureDay(2025, 6, 1);
    TimeStandardSet set = cutSet({"AAA", "AA", "A", "B"});
    set.designators[1].description = QStringLiteral("Double A");
    set.rows = {cutRow(Gender::female, {60, 63, 66, 70}, 11, 12), cutRow(Gender::female, {58, 61, 64, 68}, 13, 14)};
    db.standards = {set};
    // The stored age of 20 fits neither row, so the cuts credited to Ann cannot come from it.
    Athlete ann = person(10, "Ames", "Ann", Gender::female, 20);
    ann.birthDate = fixtureDay(2012, 5, 1); // 13 on the age-up day
    Athlete bea = person(11, "Bell", "Bea", Gender::female, 12);
    db.athletes = {ann, bea};

    SwimResult prelim = swim(kMeet, 11, 62.00); // 12: AA in 11-12
    prelim.round = Round::prelim;
    SwimResult final = swim(kMeet, 11, 61.50);
    // The set has rows for females only. If the swim's gender were used, this swim would match no
    // row and the AA section would lose a line.
    final.gender = Gender::male; // the athlete's gender picks the rows
    SwimResult annSwim = swim(kMeet, 10, 62.50); // 13: A in 13-14
    SwimResult aged = swim(kMeet, 10, 62.50, Course::scy, Stroke::free, 100);
    aged.ageAtMeet = 12; // the stored age wins: AA in 11-12
    SwimResult exhibition = swim(kMeet, 11, 69.00);
    exhibition.isExhibition = true;
    SwimResult leadOff = swim(kMeet, 11, 69.50);
    leadOff.legType = LegType::leadOff;
    // This leg, the relay and the disqualified swim are all 50.00, under the AAA cut of 60. If one
    // were counted, an AAA section would appear and the section count of three would fail.
    SwimResult laterLeg = swim(kMeet, 11, 50.00);
    laterLeg.legType = LegType::nonLeadOff;
    SwimResult relay = swim(kMeet, 11, 50.00);
    relay.isRelay = true;
    SwimResult dq = swim(kMeet, 11, 50.00);
    dq.status = ResultStatus::dq;
    // A time of 0 means no time. Compared as a number it would be under all the cuts, so it has to
    // be left out before the comparison.
    SwimResult noTime = swim(kMeet, 11, 0);
    SwimResult diving = swim(kMeet, 11, 50.00, Course::scy, Stroke::diving, 1);
    db.results = {prelim, final, annSwim, aged, exhibition, leadOff, laterLeg, relay, dq, noTime, diving};
    ReportContext c = contextFor(db);
    c.meetID = fixtureId(kMeet);
    HTMLReport report = standardsAtMeetReport(c);
    EXPECT_EQ(report.subtitle, QStringLiteral("Cuts \u00B7 3/1/2025"));
    // A section is printed for a designator that somebody made. AA holds Ann's swim at 12 and
    // Bea's two, A holds Ann's at 13, and B holds the exhibition swim and the lead-off leg, which
    // gives the six swims of the closing note.
    ASSERT_EQ(report.csvSections.size(), 3u);
    EXPECT_EQ(report.csvSections[0].title, QStringLiteral("AA \u2014 Double A  \u00B7  3 swims"));
    // By name, then event; prelim and final both NEW.
    const std::vector<QStringList> aa = rowsOf(report, 0);
    EXPECT_EQ(aa.at(0).mid(0, 2), (QStringList{"Ames, Ann", "12"}));
    // Bea's final is NEW as well, although her prelim already made AA: swims at the same meet do
    // not count as earlier ones.
    EXPECT_EQ(aa.at(1).mid(4, 5), (QStringList{"Prelims", "1:02.00Y", "AA", "1:03.00", "NEW"}));
    EXPECT_EQ(aa.at(2).mid(4, 5), (QStringList{"Finals", "1:01.50Y", "AA", "1:03.00", "NEW"}));
    EXPECT_EQ(report.csvSections[1].title, QStringLiteral("A  \u00B7  1 swim"));
    EXPECT_EQ(rowsOf(report, 1).at(0).mid(0, 2), (QStringList{"Ames, Ann", "13"}));
    EXPECT_EQ(report.csvSections[2].title, QStringLiteral("B  \u00B7  2 swims"));
    EXPECT_EQ(rowsOf(report, 2).size(), 2u) << "the exhibition swim and the lead-off leg";
    EXPECT_EQ(report.parts.last(),
              QStringLiteral("<p class=\"note\">6 swims \u00B7 2 athletes \u00B7 NEW = first time the athlete made "
                             "this cut in the event</p>"));
}

TEST(StandardsAtMeet, NoCutsAndTheNoteCounts)
{
    TeamDatabase db = baseDatabase();
    TimeStandardSet set = cutSet();
    set.rows = {cutRow(Gender::female, {60, 63, 66, 70})};
    db.standards = {set};
    // Two athletes with different ids but the same display name, set up for the athlete count in
    // the note further down.
    db.athletes = {person(10, "Ames", "Ann", Gender::female, 12), person(11, "Ames", "Ann", Gender::female, 12)};
    db.results = {swim(kMeet, 10, 80.0)};
    ReportContext c = contextFor(db);
    c.meetID = fixtureId(kMeet);
    HTMLReport report = standardsAtMeetReport(c);
    EXPECT_EQ(report.parts, QStringList{QStringLiteral("<p class=\"\">No swim at this meet made a cut of Cuts.</p>")});
    // Grouped by athlete, a meet without cuts gives one CSV section with no rows and a second
    // part, where grouping by cut gives a single sentence.
    c.columnState[QStringLiteral("By athlete")] = true;
    const HTMLReport report2 = standardsAtMeetReport(c);
    ASSERT_EQ(report2.parts.size(), 2);
    ASSERT_EQ(report2.csvSections.size(), 1u);
    EXPECT_TRUE(report2.csvSections[0].rows.empty());

    db.results = {swim(kMeet, 10, 64.0), swim(kMeet, 11, 65.0)};
    // Rebuilding the context takes in the new swims and also clears "By athlete", so the section
    // title is that of a cut again. The meet has to be set anew.
    c = contextFor(db);
    c.meetID = fixtureId(kMeet);
    const HTMLReport report3 = standardsAtMeetReport(c);
    EXPECT_EQ(report3.csvSections[0].title, QStringLiteral("A  \u00B7  2 swims"));
    EXPECT_TRUE(report3.parts.last().contains(QStringLiteral(">2 swims \u00B7 1 athletes \u00B7 NEW")))
        << "one display name counts once";
}

// ---------------------------------------------------------------------------
// Seed vs swum

struct SeedFixture {
    TeamDatabase db = baseDatabase();
    // Copies the database at the time of the call, so fill in events, entries and results first.
    // Later changes to f.db need a new context.
    ReportContext context() const
    {
        ReportContext c = contextFor(db);
        c.meetID = fixtureId(kMeet);
        return c;
    }
};

// The distance is 100 unless a test changes it afterwards. The number is what a swim's eventNumber
// refers to, while entries refer to the event by id.
MeetEvent seedEvent(int id, qint64 number, bool relay = false, Stroke stroke = Stroke::free)
{
    MeetEvent e;
    e.id = fixtureId(id);
    e.number = number;
    e.stroke = stroke;
    e.distance = 100;
    e.isRelay = relay;
    return e;
}

// A relay entry passes no athlete, and the caller sets isRelay and the letter. Leaving the course
// out gives the seed no course of its own; naming one lets a test ask for a conversion.
MeetEntry seedEntry(int id, int event, std::optional<int> athlete, double time,
                    std::optional<Course> course = std::nullopt)
{
    MeetEntry e;
    e.id = fixtureId(id);
    e.meetID = fixtureId(kMeet);
    e.eventID = fixtureId(event);
    if (athlete)
        e.athleteID = fixtureId(*athlete);
    e.teamID = fixtureId(1);
    e.customTime = time;
    e.customCourse = course;
    return e;
}

TEST(SeedVsSwum, NoMeet)
{
    SeedFixture f;
    ReportContext c = f.context();
    c.meetID = fixtureId(999);
    // The first context has no meet id and the second has one that matches no meet; both must give
    // the same empty report.
    for (const HTMLReport& report : {seedVsSwumReport(contextFor(f.db)), seedVsSwumReport(c)}) {
        EXPECT_EQ(report.title, QStringLiteral("Seed vs Swum"));
        EXPECT_EQ(report.subtitle, QStringLiteral("No meet selected"));
        EXPECT_TRUE(report.parts.isEmpty());
    }
}

TEST(SeedVsSwum, SeedsDeltasOrderAndSummary)
{
    SeedFixture f;
    // The events are stored as 12, 3, 5, so the expected order of 3 before 12 within an athlete
    // must come from sorting by number.
    f.db.meets[1].events = {seedEvent(200, 12), seedEvent(201, 3), seedEvent(202, 5, true)};
    f.db.meets[1].events[2].distance = 200;
    f.db.athletes = {person(10, "Ames", "Ann", Gender::female, 12), person(11, "Bell", "Bea", Gender::female, 12)};
    SwimResult stored = swim(kMeet, 10, 60.00);
    stored.eventNumber = 12;
    // The entry below gives Ann 70.00 in this event, but the seed stored with the result comes
    // first. The change is therefore 60.00 - 61.00 = -1.00, or -1.6% of the seed.
    stored.seedTime = 61.00; // as it stands, whatever the entry says
    SwimResult prelim = swim(kMeet, 10, 62.00);
    prelim.eventNumber = 3;
    prelim.round = Round::prelim;
    prelim.seedTime = 62.00;
    SwimResult final = swim(kMeet, 10, 61.00);
    final.eventNumber = 3;
    final.seedTime = 62.00;
    SwimResult converted = swim(kMeet, 11, 66.00);
    // This result has no seed of its own, so the seed comes from Bea's entry in event 12: 75.00 in
    // long course, converted to the yards she swam.
    converted.eventNumber = 12;
    SwimResult relay = swim(kMeet, 0, 240.00);
    // A relay has no athlete, so it is tied to its entry by event, team and letter. Its 240.00
    // against 230.00 gives the +10.00 that is shown with the "warn" class.
    relay.athleteID.reset();
    relay.isRelay = true;
    relay.teamID = fixtureId(1);
    relay.relayLetter = QStringLiteral("A");
    relay.eventNumber = 5;
    relay.distance = 200;
    MeetEntry relayEntry = seedEntry(401, 202, std::nullopt, 230.00);
    relayEntry.isRelay = true;
    relayEntry.relayLetter = QStringLiteral("A");
    SwimResult laterLeg = swim(kMeet, 10, 30.00);
    laterLeg.legType = LegType::nonLeadOff;
    SwimResult dq = swim(kMeet, 10, 30.00);
    dq.status = ResultStatus::dq;
    SwimResult noTime = swim(kMeet, 10, 0);
    SwimResult diving = swim(kMeet, 10, 300.0, Course::scy, Stroke::diving, 1);
    // Nine results, five rows: the later relay leg, the disqualified swim, the swim without a time
    // and the diving result are left out.
    f.db.results = {stored, prelim, final, converted, relay, laterLeg, dq, noTime, diving};
    f.db.entries = {seedEntry(400, 200, 10, 70.00), seedEntry(402, 200, 11, 75.00, Course::lcm), relayEntry};

    ReportContext c = f.context();
    HTMLReport report = seedVsSwumReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Seed vs Swum \u2014 Champs"));
    // The expected seed is computed with the same conversion and preferences that the test
    // database has, so the test holds whatever factors the conversion uses.
    const double seed = convertSwimTime(75.00, Course::lcm, Course::scy, Stroke::free, 100, false, Gender::female,
                                        f.db.preferences)
                            .time;
    ASSERT_EQ(report.csvSections.size(), 1u);
    const std::vector<QStringList> rows = rowsOf(report, 0);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (QStringList{"Ames, Ann", "#3 100 Free", "Prelims", "1:02.00Y", "1:02.00Y", "+0.00", "+0.0%"}));
    EXPECT_EQ(rows[1], (QStringList{"Ames, Ann", "#3 100 Free", "Finals", "1:02.00Y", "1:01.00Y", "-1.00", "-1.6%"}));
    EXPECT_EQ(rows[2], (QStringList{"Ames, Ann", "#12 100 Free", "Finals", "1:01.00Y", "1:00.00Y", "-1.00", "-1.6%"}));
    EXPECT_EQ(rows[3].at(3), formatSwimTime(seed) + QStringLiteral("Y"));
    EXPECT_EQ(rows[4].mid(0, 4), (QStringList{"LION 'A'", "#5 200 Free Relay", "Finals", "3:50.00Y"}));
    const QString html = body(report);
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"\">+0.00</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"best\">-1.00</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"warn\">+10.00</span>")));
    // One equal, three faster (the converted seed is slower than 66.00 only if
    // the conversion says so), one slower.
    const qint64 faster = 2 + (66.00 < seed ? 1 : 0);
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>Faster than seed</th><td>") + QString::number(faster)));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>Swims</th><td>5</td></tr>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>Average vs seed</th>")));

    // Dropping relays takes out the one relay row and leaves four. With the summary off, the
    // key-value table goes and the note becomes the last part.
    c.includeRelays = false;
    c.columnState[QStringLiteral("Summary")] = false;
    const HTMLReport report2 = seedVsSwumReport(c);
    EXPECT_EQ(rowsOf(report2, 0).size(), 4u);
    EXPECT_FALSE(body(report2).contains(QStringLiteral("class=\"kv\"")));
    EXPECT_EQ(report2.parts.last(), QStringLiteral("<p class=\"note\">Seeds in another course are converted to the course "
                                                  "swum. Relay non-lead-off splits are left out.</p>"));

    // This setting is shared by the whole process. It is removed as soon as the report is made,
    // before the checks, so that later tests print times with a point again. Times and changes
    // follow the setting, while percentages keep the point.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    const HTMLReport report3 = seedVsSwumReport(c);
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
    for (const char* shown : {">1:02,00Y<", ">1:01,00Y<", "<span class=\"best\">-1,00</span>", ">-1.6%<", ">+0.0%<"})
        EXPECT_TRUE(body(report3).contains(QString::fromUtf8(shown))) << shown;
}

// A seed converted from another course can land a hair above the time swum:
// the change then prints as "-0.00" and counts as faster.
TEST(SeedVsSwum, ConvertedSeedAHairAboveTheSwim)
{
    SeedFixture f;
    f.db.meets[1].events = {seedEvent(200, 1)};
    f.db.athletes = {person(10, "Ames", "Ann", Gender::female, 12)};
    f.db.entries = {seedEntry(400, 200, 10, 62.00, Course::lcm)};
    const double seed = convertSwimTime(62.00, Course::lcm, Course::scy, Stroke::free, 100, false, Gender::female,
                                        f.db.preferences)
                            .time;
    // Swum minus seed is -0.001, which rounds to zero but keeps its sign in print. The count goes
    // by the unrounded difference, so the swim is one faster than its seed. The result carries no
    // seed time, so the seed is taken from the entry.
    f.db.results = {swim(kMeet, 10, seed - 0.001)};
    const HTMLReport report = seedVsSwumReport(f.context());
    EXPECT_EQ(rowsOf(report, 0).at(0).at(5), QStringLiteral("-0.00"));
    EXPECT_TRUE(body(report).contains(QStringLiteral("<tr><th>Faster than seed</th><td>1</td></tr>")));
}

TEST(SeedVsSwum, NoSwimsAndNoSeeds)
{
    SeedFixture f;
    f.db.athletes = {person(10, "Ames", "Ann", Gender::female, 12)};
    HTMLReport report = seedVsSwumReport(f.context());
    // A meet without swims still gives its table, with no rows, and a summary of zeros. The
    // average line is left out because there is nothing to average.
    ASSERT_EQ(report.csvSections.size(), 1u);
    EXPECT_TRUE(report.csvSections[0].rows.empty());
    const QString html = body(report);
    for (const char* label : {"Swims", "Faster than seed", "Slower than seed", "No seed (NT)"})
        EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>%1</th><td>0</td></tr>").arg(QString::fromLatin1(label))))
            << label;
    EXPECT_FALSE(html.contains(QStringLiteral("Average vs seed")));

    f.db.results = {swim(kMeet, 10, 60.0)};
    const HTMLReport report2 = seedVsSwumReport(f.context());
    // Without a seed the cell reads NT and both change cells stay empty. The swim is counted under
    // "No seed", and one such swim is not enough to bring the average line back.
    EXPECT_EQ(rowsOf(report2, 0).at(0).mid(3), (QStringList{"NT", "1:00.00Y", "", ""}));
    EXPECT_TRUE(body(report2).contains(QStringLiteral("<tr><th>No seed (NT)</th><td>1</td></tr>")));
    EXPECT_FALSE(body(report2).contains(QStringLiteral("Average vs seed")));
}

// ---------------------------------------------------------------------------
// Best times by athlete

TEST(BestTimesAthlete, BestPreviousBestAndDrop)
{
    TeamDatabase db = baseDatabase();
    TimeStandardSet set = cutSet();
    set.rows = {cutRow(Gender::female, {60, 63, 66, 70})};
    db.standards = {set};
    Athlete ann = person(10, "Ames", "Ann", Gender::female, 12);
    ann.registrationID = QStringLiteral("R10");
    ann.birthDate = fixtureDay(2012, 5, 1);
    db.athletes = {ann, person(11, "Bell", "Bea", Gender::female, 12), person(12, "Cole", "Cy", Gender::male, 12)};
    // Ann's best of 64.50 is set against 65.00, the fastest swim before that meet, so the drop is
    // -0.50 over three swims. Bea's 30.00 has no earlier swim and reads "first"; the slower 31.00
    // after it adds to the swim count but is no previous best.
    db.results = {// Ann: best at the latest meet, the earlier best 1.50 slower.
                  swim(kEarly, 10, 66.00), swim(kMeet, 10, 65.00), swim(kLate, 10, 64.50),
                  // Bea: best at her earliest meet; a best (stored first)
                  // only equal to an earlier one.
                  swim(kEarly, 11, 30.00, Course::scy, Stroke::free, 50),
                  swim(kMeet, 11, 31.00, Course::scy, Stroke::free, 50),
                  swim(kLate, 11, 70.00), swim(kEarly, 11, 70.00),
                  // Cy swam long course only.
                  swim(kMeet, 12, 60.00, Course::lcm, Stroke::free, 100, Gender::male)};
    ReportContext c = contextFor(db);
    HTMLReport report = bestTimesAthleteReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Best Times by Athlete \u2014 Yards"));
    EXPECT_EQ(report.subtitle, QStringLiteral("Standards: Cuts"));
    ASSERT_EQ(report.csvSections.size(), 2u) << "Cy has no yards swim";
    EXPECT_EQ(report.csvSections[0].title, QStringLiteral("Ames, Ann  (F 12)  \u00B7  DOB 5/1/2012 \u00B7 ID R10 \u00B7 LION"));
    EXPECT_EQ(rowsOf(report, 0).at(0), (QStringList{"100 Free", "1:04.50Y", "A", "Late", "6/1/2025", "1:05.00", "-0.50", "3"}));
    // Without a birth date the heading prints a dash, and without a registration ID that piece is
    // left out altogether.
    EXPECT_EQ(report.csvSections[1].title, QStringLiteral("Bell, Bea  (F 12)  \u00B7  DOB \u2014 \u00B7 LION"));
    const std::vector<QStringList> bea = rowsOf(report, 1);
    EXPECT_EQ(bea.at(0).mid(5), (QStringList{"\u2014", "first", "2"}));
    EXPECT_EQ(bea.at(1).mid(1, 2), (QStringList{"1:10.00Y", "B"}));
    const QString html = body(report);
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"best\">-0.50</span>")));
    // Equal to the earlier best: not improved; the negated zero drop prints
    // as C prints it.
    EXPECT_TRUE(html.contains(QStringLiteral("<span>-0.00</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>100 Free</b>")));
    // Ann's 100 is the one improvement. Bea's first 50 and her equalled 100 do not count.
    EXPECT_TRUE(report.parts.last().endsWith(QStringLiteral("L relay lead-off \u00B7 1 events improved</p>")));

    // Without a set the standard column stays but is blank, and the subtitle falls back to the
    // course. In long course Cy is the only one with a swim, so the two women drop out.
    c.standardSetID.reset();
    c.course = Course::lcm;
    const HTMLReport report2 = bestTimesAthleteReport(c);
    EXPECT_EQ(report2.title, QStringLiteral("Best Times by Athlete \u2014 LC Meters"));
    EXPECT_EQ(report2.subtitle, QStringLiteral("LC Meters"));
    ASSERT_EQ(report2.csvSections.size(), 1u);
    EXPECT_EQ(rowsOf(report2, 0).at(0).mid(1, 2), (QStringList{"1:00.00L", ""}));
}

TEST(BestTimesAthlete, LeadOffsExhibitionsAndDates)
{
    TeamDatabase db = baseDatabase();
    db.athletes = {person(10, "Ames", "Ann", Gender::female, 12)};
    SwimResult leadOff = swim(kMeet, 10, 60.00);
    leadOff.legType = LegType::leadOff;
    SwimResult exhibition = swim(kLate, 10, 59.00);
    exhibition.isExhibition = true;
    // Times fall from meet to meet: 62.00 in January, the 60.00 lead-off in March, the 59.00
    // exhibition in June. Each filter thus uncovers a different best time.
    db.results = {swim(kEarly, 10, 62.00), leadOff, exhibition};
    ReportContext c = contextFor(db);
    c.standardSetID.reset();

    struct Case {
        const char* name;
        bool leadOffs;
        bool exhibitions;
        std::optional<QDateTime> since, until;
        QStringList cells; // Best, Meet, Prev best, Δ, Swims
    };
    // A filtered swim vanishes from the previous best and the swim count too, not just from the
    // best. With a start date of 1 February, the 62.00 is gone, so the lead-off reads "first" and
    // counts one swim; with the exhibition swim left out but no date, it shows 1:02.00 and -2.00.
    const Case cases[] = {
        {"everything", true, true, {}, {}, {"59.00Y", "Late", "1:00.00", "-1.00", "3"}},
        {"no exhibition", true, false, {}, {}, {"1:00.00Y L", "Champs", "1:02.00", "-2.00", "2"}},
        {"no lead-offs", false, false, {}, {}, {"1:02.00Y", "Early", "\u2014", "first", "1"}},
        {"since leaves out earlier swims", true, false, fixtureDay(2025, 2, 1), {},
         {"1:00.00Y L", "Champs", "\u2014", "first", "1"}},
        {"until leaves out later swims", true, true, {}, fixtureDay(2025, 2, 1),
         {"1:02.00Y", "Early", "\u2014", "first", "1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // One context serves all cases, so each field that the cases vary is assigned anew in each
        // round, empty dates included. The lead-off switch is a preference of the database and is
        // therefore set in the context's copy.
        c.db.preferences.useRelayLeadOffSplits = k.leadOffs;
        c.includeExhibition = k.exhibitions;
        c.since = k.since;
        c.until = k.until;
        const HTMLReport report = bestTimesAthleteReport(c);
        ASSERT_EQ(report.csvSections.size(), 1u);
        const QStringList row = rowsOf(report, 0).at(0);
        EXPECT_EQ((QStringList{row.at(1), row.at(3), row.at(5), row.at(6), row.at(7)}), k.cells);
    }
}

// With a meet in the context the cuts report takes the age at the meet,
// while the best-times report's standard always reads the stored age.
TEST(BestTimesAthlete, StoredAgeWhereCutsTakeTheAgeAtTheMeet)
{
    TeamDatabase db = baseDatabase();
    TimeStandardSet set = cutSet();
    // For 65.50 the two age groups disagree: it makes the 11-12 A at 66 but misses the 13-14 B at
    // 65 by 0.50. That is inside the 3% limit of 66.95, so the cuts report lists it as close.
    set.rows = {cutRow(Gender::female, {60, 63, 66, 70}, 11, 12), cutRow(Gender::female, {58, 61, 64, 65}, 13, 14)};
    db.standards = {set};
    Athlete ann = person(10, "Ames", "Ann", Gender::female, 12);
    ann.birthDate = fixtureDay(2011, 1, 1); // 14 at the meet
    db.athletes = {ann};
    db.results = {swim(kMeet, 10, 65.5)};
    ReportContext c = contextFor(db);
    c.meetID = fixtureId(kMeet);
    EXPECT_EQ(rowsOf(bestTimesAthleteReport(c), 0).at(0).at(2), QStringLiteral("A"));
    const HTMLReport cuts = cutsAchievedReport(c);
    // One section means that just the close table was printed; a credited cut would have added a
    // section for the athlete.
    ASSERT_EQ(cuts.csvSections.size(), 1u) << "65.50 misses every 13-14 cut";
    EXPECT_EQ(cuts.csvSections[0].rows.at(0).mid(4), (QStringList{"B", "1:05.00", "+0.50"}));
}

TEST(BestTimesAthlete, NobodySwamOnlyTheNote)
{
    TeamDatabase db = baseDatabase();
    db.athletes = {person(10, "Ames", "Ann", Gender::female, 12)};
    const HTMLReport report = bestTimesAthleteReport(contextFor(db));
    // An athlete without swims gets no heading and no empty table. The note is still printed, with
    // a count of zero.
    EXPECT_EQ(report.parts,
              QStringList{QStringLiteral("<p class=\"note\">Prev best = fastest swim before the meet where the best "
                                         "was swum \u00B7 L relay lead-off \u00B7 0 events improved</p>")});
}

} // namespace
} // namespace standards_reports_test
