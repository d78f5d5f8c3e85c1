// The birthday report, the roster with contacts and the team summary on
// small rosters, with the report clock pinned.

#include "reports/builders/roster_contact_reports.h"
#include "reports/report_club_fixture.h"

#include "platform/report_clock.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::test;

namespace roster_contact_reports_test {
namespace {

// Small numbers that fixtureId turns into ids. Teams use 1 and 2, athletes 10 and up, meets 100 to
// 103, entries 400 and up and swims 5000 and up, so a number tells which kind of record it belongs
// to.
constexpr int kLions = 1, kOrcas = 2;

// Takes the last name before the first, as the reports print it. A call with no further arguments
// gives a twelve-year-old girl on the Lions with no group, birth date or contacts; a test that
// depends on one of those sets it itself.
Athlete person(int id, const char* last, const char* first, Gender gender = Gender::female, qint64 age = 12,
               int team = kLions)
{
    Athlete a;
    a.id = fixtureId(id);
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.age = age;
    a.teamID = fixtureId(team);
    return a;
}

// Takes the athlete by value and returns the changed copy, so it can wrap person() inside an
// initializer list. It leaves the age field alone: someone born in 2012 still has the default 12
// there.
Athlete bornOn(Athlete a, int year, int month, int day)
{
    a.birthDate = fixtureDay(year, month, day);
    return a;
}

Athlete inGroup(Athlete a, const char* group)
{
    a.groupCode = QString::fromUtf8(group);
    return a;
}

TeamDatabase baseDatabase()
{
    TeamDatabase db;
    Team lions;
    lions.id = fixtureId(kLions);
    lions.code = QStringLiteral("LION");
    lions.name = QStringLiteral("Lions");
    Team orcas;
    orcas.id = fixtureId(kOrcas);
    orcas.code = QStringLiteral("ORCA");
    orcas.name = QStringLiteral("Orcas");
    // Stored with the Orcas first on purpose: the team summary test expects the Lions heading
    // first, which can't come from storage order.
    db.teams = {orcas, lions};
    return db;
}

// The index is built from the context's own copy of the database, not from the argument. A later
// change to the caller's db therefore doesn't reach the context; a test that edits db must assign
// c.db and rebuild c.index, or make a new context.
ReportContext contextFor(const TeamDatabase& db)
{
    ReportContext c;
    c.db = db;
    c.index = DatabaseIndex(c.db);
    return c;
}

// A section that isn't there gives an empty list, so the at(0) that callers put on it throws and
// fails the test instead of reading past the end of the vector.
std::vector<QStringList> rowsOf(const HTMLReport& report, size_t section)
{
    return section < report.csvSections.size() ? report.csvSections[section].rows : std::vector<QStringList>();
}

QStringList sectionTitles(const HTMLReport& report)
{
    QStringList titles;
    for (const ReportCSVSection& section : report.csvSections)
        titles << section.title;
    return titles;
}

// ---------------------------------------------------------------------------
// Birthdays

TEST(BirthdayReport, AgeAndTheAgeTheyTurn)
{
    // The clock has to be pinned before the report is built and stay in scope while it is, since
    // ages are counted up to this day.
    const ScopedReportClock clock(fixtureDay(2025, 3, 5));
    TeamDatabase db = baseDatabase();
    // Dates on, one day before and one day after the pinned day, plus a leap day and a year's end.
    // The age field is 12 for all five, so an expected 13 can only come from the birth date and
    // the clock.
    db.athletes = {bornOn(person(10, "Today", "Tia"), 2012, 3, 5), bornOn(person(11, "Before", "Bo"), 2012, 3, 4),
                   bornOn(person(12, "After", "Al"), 2012, 3, 6), bornOn(person(13, "Leap", "Lu"), 2012, 2, 29),
                   bornOn(person(14, "Winter", "Wu"), 2011, 12, 31)};
    const HTMLReport report = birthdaysReport(contextFor(db));
    // Months run from January on, not from the current month, and those without a birthday get no
    // section. The count in the title switches between "athlete" and "athletes".
    EXPECT_EQ(sectionTitles(report), (QStringList{"February  \u00B7  1 athlete", "March  \u00B7  3 athletes",
                                                  "December  \u00B7  1 athlete"}));
    // Day, Name, Team, Group, DOB, Age, Turns.
    EXPECT_EQ(rowsOf(report, 0).at(0), (QStringList{"29", "Leap, Lu", "LION", "", "2/29/2012", "13", "14"}));
    const std::vector<QStringList> march = rowsOf(report, 1);
    // mid(4) drops Day, Name, Team and Group. Born 3/4/2012, the birthday was yesterday: already
    // 13, and the next one makes 14.
    EXPECT_EQ(march.at(0).mid(4), (QStringList{"3/4/2012", "13", "14"}));
    // On the birthday itself the new age already counts, and Turns shows the age reached today, so
    // both are 13. The next row, a day short of its birthday, still has 12 turning 13.
    EXPECT_EQ(march.at(1).mid(4), (QStringList{"3/5/2012", "13", "13"}));
    EXPECT_EQ(march.at(2).mid(4), (QStringList{"3/6/2012", "12", "13"}));
    // December 31, 2011 to March 5, 2025 is 13 full years; the next birthday, at the end of 2025,
    // makes 14.
    EXPECT_EQ(rowsOf(report, 2).at(0).mid(5), (QStringList{"13", "14"}));
    EXPECT_FALSE(report.parts.last().contains(QStringLiteral("birth date"))) << "everyone has one";
}

TEST(BirthdayReport, LeapDayBirthdayTheDayAfterFebruary28)
{
    const ScopedReportClock clock(fixtureDay(2025, 3, 1));
    TeamDatabase db = baseDatabase();
    db.athletes = {bornOn(person(10, "Leap", "Lu"), 2012, 2, 29)};
    const HTMLReport report = birthdaysReport(contextFor(db));
    // 2025 has no February 29. By March 1 the birthday counts as past, so 2025 - 2012 gives 13 and
    // the next one 14.
    EXPECT_EQ(rowsOf(report, 0).at(0).mid(5), (QStringList{"13", "14"}));
}

TEST(BirthdayReport, SameDayByNameIgnoringCaseAndMissingBirthDates)
{
    const ScopedReportClock clock(fixtureDay(2025, 3, 5));
    TeamDatabase db = baseDatabase();
    // Three athletes share March 5 with different birth years, and Dunn has no birth date at all.
    db.athletes = {bornOn(person(10, "cole", "Cy"), 2010, 3, 5), bornOn(person(11, "Bell", "bea"), 2014, 3, 5),
                   bornOn(person(12, "Bell", "Al"), 2012, 3, 5), person(13, "Dunn", "Dee")};
    ReportContext c = contextFor(db);
    c.teamID = fixtureId(kLions);
    HTMLReport report = birthdaysReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Birthday Report \u2014 Lions"));
    QStringList names;
    for (const QStringList& row : rowsOf(report, 0))
        names << row.at(1);
    // In this order the birth years are 2012, 2014 and 2010, so the year plays no part; equal last
    // names fall back on the first name.
    EXPECT_EQ(names, (QStringList{"Bell, Al", "Bell, bea", "cole, Cy"}));
    EXPECT_EQ(report.parts.last(), QStringLiteral("<p class=\"note\">1 athlete has no birth date entered.</p>"));

    // A fresh context without a team, so the title loses its team suffix. With no birth dates
    // there are no month sections and the note, now in the plural, is the only part.
    db.athletes = {person(13, "Dunn", "Dee"), person(14, "Eng", "Eli"), person(15, "Fox", "Flo")};
    const HTMLReport report2 = birthdaysReport(contextFor(db));
    EXPECT_EQ(report2.title, QStringLiteral("Birthday Report"));
    EXPECT_EQ(report2.parts, QStringList{QStringLiteral("<p class=\"note\">3 athletes have no birth date entered.</p>")});

    db.athletes.clear();
    // With no athletes even the note is left out, unlike the contact roster, which still prints a
    // count of 0.
    EXPECT_TRUE(birthdaysReport(contextFor(db)).parts.isEmpty());
}

// ---------------------------------------------------------------------------
// Roster with contacts

TEST(RosterContacts, GroupsRowsAndNote)
{
    TeamDatabase db = baseDatabase();
    Athlete ann = inGroup(person(10, "Ames", "Ann"), "B");
    ann.schoolYear = QStringLiteral("7");
    ann.primary.mailTo = QStringLiteral("Mary Ames");
    ann.primary.cell = QStringLiteral("555-1");
    ann.primary.dayPhone = QStringLiteral("555-2");
    ann.primary.email = QStringLiteral("m@a.test");
    ann.athleteEmail = QStringLiteral("ann@a.test");
    ann.medical.emergencyContact = QStringLiteral("Joe");
    ann.medical.emergencyPhone = QStringLiteral("555-9");
    Athlete bea = inGroup(person(11, "Bell", "Bea", Gender::male, 13), "A");
    bea.medical.emergencyPhone = QStringLiteral("555-8");
    // A lower-case "a" beside the "A" of Bea and Eve: group codes are matched by case, so Cy gets
    // a section of his own.
    Athlete cy = inGroup(person(12, "Cole", "Cy"), "a");
    Athlete dee = person(13, "Dunn", "Dee");
    // Eve is stored after Bea but comes before her by last name, which makes the sort setting
    // visible within group A.
    Athlete eve = inGroup(person(14, "Abel", "Eve"), "A");
    db.athletes = {ann, bea, cy, dee, eve};
    ReportContext c = contextFor(db);
    c.athleteSort = ReportAthleteSort::lastName;
    HTMLReport report = rosterContactsReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Roster with Contacts"));
    EXPECT_TRUE(report.landscape);
    // Capitals come before small letters, so "B" precedes "a", and athletes without a code are
    // gathered at the end under "No group".
    EXPECT_EQ(sectionTitles(report), (QStringList{"Group A  \u00B7  2", "Group B  \u00B7  1", "Group a  \u00B7  1",
                                                  "No group  \u00B7  1"}));
    EXPECT_EQ(rowsOf(report, 0).at(0).at(0), QStringLiteral("Abel, Eve")) << "the context's order within a group";
    // Missing contact fields stay as empty cells, so the row keeps its ten columns. The last cell
    // joins emergency contact and phone: with only a phone it is "555-8" with no leading space,
    // with both it is "Joe 555-9". The age is the stored one, as no birth date is set.
    EXPECT_EQ(rowsOf(report, 0).at(1), (QStringList{"Bell, Bea", "M", "13", "", "", "", "", "", "", "555-8"}));
    EXPECT_EQ(rowsOf(report, 1).at(0),
              (QStringList{"Ames, Ann", "F", "12", "7", "Mary Ames", "555-1", "555-2", "m@a.test", "ann@a.test",
                           "Joe 555-9"}));
    EXPECT_EQ(report.parts.last(), QStringLiteral("<p class=\"note\">5 athletes</p>"));

    c.teamID = fixtureId(kLions);
    // The team and group filters apply together. The team shows in the title, the group doesn't.
    c.group = QStringLiteral("B");
    const HTMLReport report2 = rosterContactsReport(c);
    EXPECT_EQ(report2.title, QStringLiteral("Roster with Contacts \u2014 Lions"));
    EXPECT_EQ(report2.parts.last(), QStringLiteral("<p class=\"note\">1 athletes</p>"));

    c.group = QStringLiteral("none such");
    const HTMLReport report3 = rosterContactsReport(c);
    EXPECT_EQ(report3.parts, QStringList{QStringLiteral("<p class=\"note\">0 athletes</p>")});
}

TEST(RosterContacts, GroupOrder)
{
    // The codes are sorted in place by character value: digits, capitals, small letters, then "~".
    QStringList codes{"~", "", "\u00C9lite", "B", "A", "a", "10"};
    sortGroupCodes(codes);
    // No group stands where "~" would, beside a group really named "~"
    // (which keeps its place before it); letters beyond ASCII come last.
    EXPECT_EQ(codes, (QStringList{"10", "A", "B", "a", "~", "", "\u00C9lite"}));

    // Athletes keep their input order within a group, so X comes before Z under "A". Those without
    // a code are kept under the empty string.
    const auto groups = athletesByGroupCode({inGroup(person(1, "X", "x"), "A"), person(2, "Y", "y"),
                                             inGroup(person(3, "Z", "z"), "A")});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.at(QStringLiteral("A")).size(), 2);
    EXPECT_EQ(groups.at(QStringLiteral("A")).at(1).lastName, QStringLiteral("Z"));
    EXPECT_EQ(groups.at(QString()).size(), 1);
}

// ---------------------------------------------------------------------------
// Team summary

constexpr int kPast = 100, kSeason = 101, kLaterToday = 102, kEarlierToday = 103;

Meet meetOn(int id, QDateTime start)
{
    Meet m;
    m.id = fixtureId(id);
    m.name = QStringLiteral("Meet %1").arg(id);
    m.startDate = start;
    m.endDate = start;
    return m;
}

// Shared by all the tests here and never reset, so each swim() call gets a new id. Tests shouldn't
// rely on a particular value.
int nextSwim = 5000;

// Makes a female 100; callers change distance, leg type or status afterwards. The times are what
// the personal best checks compare.
SwimResult swim(int meet, int athlete, double time)
{
    SwimResult r;
    r.id = fixtureId(nextSwim++);
    r.meetID = fixtureId(meet);
    r.athleteID = fixtureId(athlete);
    r.gender = Gender::female;
    r.distance = 100;
    r.time = time;
    return r;
}

// The value of a row of the key-value table, "" when the row is left out.
QString summaryValue(const HTMLReport& report, int block, const QString& label)
{
    // Counts only the key-value tables, so block 0 is the first team's table and block 1 the
    // second's, whatever other parts lie between. Starting at -1 lets the increment give the first
    // table number 0.
    int seen = -1;
    for (const QString& part : report.parts) {
        if (!part.startsWith(QStringLiteral("<table class=\"kv\">")))
            continue;
        if (++seen != block)
            continue;
        const QString key = QStringLiteral("<tr><th>") + label + QStringLiteral("</th><td>");
        const qsizetype at = part.indexOf(key);
        // A left-out row and a row with an empty value both come back as "". A test that must tell
        // them apart has to look at the part itself.
        if (at < 0)
            return {};
        const qsizetype from = at + key.size();
        return part.mid(from, part.indexOf(QStringLiteral("</td>"), from) - from);
    }
    return {};
}

TEST(TeamSummary, AgeBandsAndGroups)
{
    TeamDatabase db = baseDatabase();
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    // Ages 8 and 19 sit on the edges of the first and last bands. The age of 1000, the mixed
    // gender and the athlete on the other team each check a separate counting rule.
    db.athletes = {person(10, "A", "a", Gender::female, 8),    person(11, "B", "b", Gender::female, 19),
                   person(12, "C", "c", Gender::male, 45),     person(13, "D", "d", Gender::male, 1000),
                   person(14, "E", "e", Gender::mixed, 12),    person(15, "F", "f", Gender::female, 9, kOrcas)};
    Athlete inactive = person(16, "G", "g", Gender::female, 12);
    inactive.isInactive = true;
    db.athletes.append(inactive);
    ReportContext c = contextFor(db);
    c.teamID = fixtureId(kLions);
    HTMLReport report = teamSummaryReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Team Summary"));
    EXPECT_EQ(report.subtitle, QStringLiteral("All dates"));
    EXPECT_EQ(report.parts.first(), QStringLiteral("<h2>LION \u2014 Lions</h2>"));
    // ASSERT rather than EXPECT, because the next lines index into the sections and must not run
    // if the count is wrong.
    ASSERT_EQ(report.csvSections.size(), 1u) << "nobody has a group";
    EXPECT_EQ(report.csvSections[0].headers, (QStringList{"Gender", "8 & U", "9-10", "11-12", "13-14", "15-18",
                                                          "19 & O", "Total"}));
    // The man of 1000 falls in no band but counts in the total, so Boys has 1 under "19 & O" and a
    // total of 2. The mixed athlete has no row of their own and appears only in All: 2 girls + 2
    // boys + 1 = 5. The inactive girl and the Orca are left out.
    EXPECT_EQ(rowsOf(report, 0),
              (std::vector<QStringList>{{"Girls", "1", "0", "0", "0", "0", "1", "2"},
                                        {"Boys", "0", "0", "0", "0", "0", "1", "2"},
                                        {"All", "1", "0", "1", "0", "0", "2", "5"}}));

    c.includeInactive = true;
    // This changes only the local db, so the context gets the new copy and a new index before the
    // next report.
    db.athletes[1].groupCode = QStringLiteral("Sharks");
    c.db = db;
    c.index = DatabaseIndex(c.db);
    const HTMLReport report2 = teamSummaryReport(c);
    // The inactive girl of 12 now counts, raising "11-12" from 0 to 1 and the total from 2 to 3.
    EXPECT_EQ(rowsOf(report2, 0).at(0), (QStringList{"Girls", "1", "0", "1", "0", "0", "1", "3"}));
    ASSERT_EQ(report2.csvSections.size(), 2u);
    EXPECT_EQ(report2.csvSections[1].headers, (QStringList{"Group", "Athletes", "Women", "Men"}));
    // One group code is enough to bring up the group table. Of six Lions, one is a Shark and five
    // have no group; those five hold 2 women, 2 men and the mixed athlete, who counts only under
    // Athletes.
    EXPECT_EQ(rowsOf(report2, 1),
              (std::vector<QStringList>{{"(none)", "5", "2", "2"}, {"Sharks", "1", "1", "0"}}));
}

TEST(TeamSummary, SwimsBestsUpcomingMeetsAndEntries)
{
    // Noon falls between the 8:00 and 18:00 meets of the same day, so the split between past and
    // upcoming depends on the time and not just the date.
    const QDateTime now(QDate(2025, 3, 5), QTime(12, 0));
    const ScopedReportClock clock(now);
    TeamDatabase db = baseDatabase();
    db.athletes = {person(10, "Ames", "Ann"), person(11, "Bell", "Bea"), person(12, "Fox", "Flo", Gender::female, 12,
                                                                                   kOrcas)};
    db.meets = {meetOn(kPast, fixtureDay(2024, 6, 1)), meetOn(kSeason, fixtureDay(2025, 1, 10)),
                meetOn(kLaterToday, QDateTime(QDate(2025, 3, 5), QTime(18, 0))),
                meetOn(kEarlierToday, QDateTime(QDate(2025, 3, 5), QTime(8, 0)))};
    // Three special swims. The later relay leg and the disqualified swim are faster than the
    // ordinary 100s, so either would show up in the counts if it were let in. The lead-off, a 50,
    // does count as an individual swim.
    SwimResult laterLeg = swim(kSeason, 11, 55.0);
    laterLeg.legType = LegType::nonLeadOff;
    SwimResult leadOff = swim(kSeason, 10, 58.0);
    leadOff.distance = 50;
    leadOff.legType = LegType::leadOff;
    SwimResult dq = swim(kSeason, 10, 50.0);
    dq.status = ResultStatus::dq;
    db.results = {swim(kPast, 10, 62.0), swim(kPast, 11, 62.0),
                  swim(kSeason, 10, 61.0), // a personal best
                  swim(kSeason, 11, 60.0), // made a 200 below: a first swim
                  laterLeg, leadOff, dq,
                  swim(kSeason, 12, 50.0)};
    // Index 3 is Bea's season swim. As a 200 it has no earlier time to beat, so it counts as a
    // swim but not as a best.
    db.results[3].distance = 200;
    const auto entry = [](int id, int meet, int athlete, int team) {
        MeetEntry e;
        e.id = fixtureId(id);
        e.meetID = fixtureId(meet);
        e.athleteID = fixtureId(athlete);
        e.teamID = fixtureId(team);
        return e;
    };
    // Ann is a Lion entered under the Orcas, and Flo an Orca entered under each team. Entry 402 is
    // for the morning meet, which is already past.
    db.entries = {entry(400, kLaterToday, 10, kOrcas), entry(401, kLaterToday, 12, kOrcas),
                  entry(402, kEarlierToday, 11, kLions), entry(403, kLaterToday, 12, kLions)};
    Coach pat;
    pat.teamID = fixtureId(kLions);
    pat.firstName = QStringLiteral(" Pat");
    pat.lastName = QStringLiteral("Reed\t");
    Coach sam;
    sam.teamID = fixtureId(kLions);
    sam.firstName = QStringLiteral("Sam");
    sam.lastName = QStringLiteral("Lee");
    db.coaches = {pat, sam};
    ReportContext c = contextFor(db);
    // Swims from 2024 fall outside the counts but still serve as earlier times: Ann's 61.0 in
    // January is a best only because of her 62.0 from the June before.
    c.since = fixtureDay(2025, 1, 1);
    const HTMLReport report = teamSummaryReport(c);
    EXPECT_EQ(report.parts.filter(QStringLiteral("<h2>")),
              (QStringList{"<h2>LION \u2014 Lions</h2>", "<h2>ORCA \u2014 Orcas</h2>"}));

    // Lions: the season has Winter and both meets of today.
    EXPECT_EQ(summaryValue(report, 0, QStringLiteral("Coaches")), QStringLiteral("Pat Reed, Sam Lee"));
    EXPECT_EQ(summaryValue(report, 0, QStringLiteral("Meets swum")), QStringLiteral("1"));
    EXPECT_EQ(summaryValue(report, 0, QStringLiteral("Individual swims")), QStringLiteral("3"))
        << "Ann's swim and lead-off, Bea's first 200; not the later leg, not the DQ";
    EXPECT_EQ(summaryValue(report, 0, QStringLiteral("Personal bests")), QStringLiteral("1"))
        << "the later leg beats Bea's earlier 100 but is no personal best";
    EXPECT_EQ(summaryValue(report, 0, QStringLiteral("Upcoming meets")), QStringLiteral("1"));
    // An entry counts for a team if the athlete belongs to it or it was made under that team. One
    // entry can thus count for both: the three evening entries give 2 for the Lions and 3 for the
    // Orcas. Flo's own Orcas entry meets both conditions but counts once.
    EXPECT_EQ(summaryValue(report, 0, QStringLiteral("Entries in upcoming meets")), QStringLiteral("2"))
        << "Ann under the other team, Flo under this one";
    // Orcas: no coaches row; Flo's swim; both of Flo's entries and Ann's
    // entry made under the Orcas.
    EXPECT_EQ(summaryValue(report, 1, QStringLiteral("Coaches")), QString());
    // summaryValue can't tell an empty cell from a missing row, so this checks that the label
    // itself is absent from the last team's table.
    EXPECT_FALSE(report.parts.last().contains(QStringLiteral("Coaches")));
    EXPECT_EQ(summaryValue(report, 1, QStringLiteral("Individual swims")), QStringLiteral("1"));
    EXPECT_EQ(summaryValue(report, 1, QStringLiteral("Entries in upcoming meets")), QStringLiteral("3"));

    // Choosing a team limits the report to that team's block.
    c.teamID = fixtureId(kOrcas);
    EXPECT_EQ(teamSummaryReport(c).parts.filter(QStringLiteral("<h2>")),
              QStringList{QStringLiteral("<h2>ORCA \u2014 Orcas</h2>")});
}

TEST(TeamSummary, NoTeamsOnlyTheHeader)
{
    TeamDatabase db;
    const HTMLReport report = teamSummaryReport(contextFor(db));
    EXPECT_TRUE(report.parts.isEmpty());
}

} // namespace
} // namespace roster_contact_reports_test
