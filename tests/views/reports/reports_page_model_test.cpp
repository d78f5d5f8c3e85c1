/*
 * Tests the Reports page model without showing a window: the fixture supplies the store, the
 * navigation, the data window and the defaults, answers the prompts from queues and records the
 * reports that would open. A typical test fills a database, hands it to the store, makes a model
 * and calls prepareOnAppear, which seeds the meet, the dates and the filters; then it changes
 * something and compares. Whatever the page should find has to be in the store, the navigation or
 * the defaults before that call. Models made from one fixture share its defaults, so a second
 * model plays a later visit to the page. To see what a run passes on, a catalog row gets a builder
 * that records its context.
 */
#include "reports_page_fixture.h"

#include "model/json_coding.h"
#include "reports/settings/report_presets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace qvl {
namespace reports_page_model_test {
namespace {

using test::at;
using G = ReportOptionGroups;

// An unknown ID is noted as a failure but doesn't end the test: the caller goes on with an empty
// row, so nothing reads an empty optional.
ReportSpec catalogSpec(const char* id)
{
    std::optional<ReportSpec> spec = ReportCatalog::spec(QString::fromLatin1(id));
    EXPECT_TRUE(spec.has_value()) << id;
    return spec.value_or(ReportSpec{});
}

// The row with a builder that records the context it was given.
ReportSpec recording(const char* id, std::optional<ReportContext>& seen, QSet<QString>* hidden = nullptr)
{
    // The builder keeps a reference to the context and the pointer to the hidden columns, so both
    // variables must outlive each run of the returned row.
    ReportSpec spec = catalogSpec(id);
    spec.build = [&seen, hidden, title = spec.name](const ReportContext& context) {
        seen = context;
        if (hidden)
            *hidden = HTMLReport::activeHiddenColumns();
        return startReport(context, title);
    };
    return spec;
}

// Leaves the ID as the new meet got it. The tests tell meets apart by that ID, not by name.
Meet meetOn(const QDateTime& start, const QString& name)
{
    Meet meet;
    meet.name = name;
    meet.startDate = start;
    return meet;
}

Team team(const QString& code)
{
    Team t;
    t.code = code;
    return t;
}

// ----- the list --------------------------------------------------------------

TEST(ReportsPageList, EmptySearchListsTheWholeCatalogByGroup)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    // Compared as ordered lists, so the order of the groups and of the reports inside each counts
    // too. A row added to the catalog has to be added here, and to the total of 74.
    const std::vector<std::pair<QString, QStringList>> expected{
        {"Roster", {"Athletes", "Registration / Contact List", "Medical & Emergency", "Teams & Coaches", "Birthday Report",
                    "Roster with Contacts"}},
        {"Setup", {"Codes", "Import / Export Log"}},
        {"Meets", {"Meets", "Meet Events", "Meet Age Groups"}},
        {"Performance", {"Top Times by Name", "Top Times by Event", "Top Times Spreadsheet", "Seasonal Spreadsheet",
                         "Improvement / Best Times at Meet", "High Point", "Points System (Power Points)",
                         "Predict Results", "Record Match", "Time Standards", "Records", "Goal Times",
                         "Best Times by Athlete (Improvement & Standards)", "Cuts Achieved", "Season Summary"}},
        {"Entries", {"Meet Eligibility", "Meet Entries by Event", "Meet Entries by Name", "Entries Spreadsheet",
                     "Multiple Meet Entries", "Entry Fees", "Split Sheets", "Dual Meet Lineup",
                     "Athletes Entered / Not Entered", "Bonus Entry Check", "Psych Sheet",
                     "Meet Entry Summary (by Athlete)", "Entries by Event (Heat & Lane)", "Event Entry Totals",
                     "Relay Leg Sheets", "Distance Split Tally Sheet", "Seed vs Swum", "Lane / Timer Sheets",
                     "Check-In Sheets", "Scratch List", "Entry Cards"}},
        {"Results", {"Meet Results by Event", "Meet Results by Name", "No Shows / Scratches / DQs",
                     "Meets Attended / Splashes", "Team Scores", "Running Score by Event",
                     "Meet Results with Points & Team Scores", "Season Results by Athlete", "Season Points Total",
                     "Medal Count", "Meet Summary", "Standards Achieved at a Meet"}},
        {"Team", {"Practice Attendance", "Journal", "Mailing Labels", "Award Labels", "Attendance Summary",
                  "Attendance Detail", "Attendance Grid", "Attendance Codes", "Team Summary"}},
        {"Diving", {"Dive Sheets", "Diving Results", "Dive Catalog"}},
        {"Practice", {"Practice Calendar", "Season Plan", "Practice Groups"}},
    };
    std::vector<std::pair<QString, QStringList>> actual;
    int count = 0;
    for (const ReportListGroup& group : model->groupedReports()) {
        QStringList names;
        for (const ReportSpec& spec : group.reports)
            names << spec.name;
        count += int(names.size());
        actual.emplace_back(group.title, names);
    }
    EXPECT_EQ(actual, expected);
    // The groups hold 6 + 2 + 3 + 15 + 21 + 12 + 9 + 3 + 3 = 74 reports.
    EXPECT_EQ(count, 74);
}

TEST(ReportsPageList, SearchIsALowerCaseSubstringOfNameOrDescription)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    // Each call replaces the model's former search. The group goes in front of the ID, so a report
    // listed under the wrong heading shows up as well.
    const auto idsFor = [&](const QString& search) {
        model->setSearch(search);
        QStringList ids;
        for (const ReportListGroup& group : model->groupedReports())
            for (const ReportSpec& spec : group.reports)
                ids << group.title + QLatin1Char('/') + spec.id;
        return ids;
    };
    // "registration id" is only in the Athletes report's description.
    EXPECT_TRUE(idsFor(QStringLiteral("REGISTRATION ID")).contains(QStringLiteral("Roster/athletes")));
    EXPECT_TRUE(idsFor(QStringLiteral("no report has this")).isEmpty());

    // Spaces are searched for, not trimmed away.
    QStringList withSpaces;
    // The expected rows are worked out from the catalog itself, so the check holds whether or not
    // a description has three spaces in a row.
    for (const ReportSpec& spec : ReportCatalog::all())
        if (spec.name.toLower().contains(QStringLiteral("   ")) || spec.description.toLower().contains(QStringLiteral("   ")))
            withSpaces << spec.group + QLatin1Char('/') + spec.id;
    const QStringList spaces = idsFor(QStringLiteral("   "));
    EXPECT_EQ(spaces.size(), withSpaces.size());
    // A search trimmed to nothing would list the whole catalog, all 74 rows, so a smaller number
    // shows that the spaces were used.
    EXPECT_LT(spaces.size(), 74);
}

TEST(ReportsPageList, SelectedSpecIsNoneForAnUnknownID)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    EXPECT_FALSE(model->selectedSpec());
    // An ID outside the catalog gives no row; the model doesn't fall back to another report.
    model->setSelectedID(QStringLiteral("no such report"));
    EXPECT_FALSE(model->selectedSpec());
    model->setSelectedID(QStringLiteral("meets"));
    ASSERT_TRUE(model->selectedSpec());
    EXPECT_EQ(model->selectedSpec()->name, QStringLiteral("Meets"));
}

// ----- appearance ----------------------------------------------------------------

TEST(ReportsPageAppearance, SeedsTheMeet)
{
    const QDateTime now = at(2025, 5, 10, 12);
    const Meet yesterday = meetOn(now.addDays(-1), QStringLiteral("Yesterday"));
    const Meet tomorrow = meetOn(now.addDays(1), QStringLiteral("Tomorrow"));
    const Meet old = meetOn(now.addYears(-3), QStringLiteral("Old"));
    // The navigation's meet comes first, then the latest meet before now, then the next one after
    // it. Tomorrow's meet is listed before yesterday's in the first case, so taking the first of
    // the list would fail. The null ID belongs to no meet, and it is still taken over without a
    // lookup.
    const struct {
        const char* what;
        QList<Meet> meets;
        std::optional<QUuid> navigation;
        std::optional<QUuid> expected;
    } cases[] = {
        {"the latest past meet", {tomorrow, yesterday}, std::nullopt, yesterday.id},
        {"else the next one", {tomorrow}, std::nullopt, tomorrow.id},
        {"the navigation's meet, even outside the window", {yesterday, old}, old.id, old.id},
        {"a stale navigation meet is taken as it stands", {yesterday}, QUuid(), QUuid()},
        {"no meets", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so that filters stored by one case can't reach the next.
        test::ReportsPageFixture page;
        page.now = now;
        // The window goes back one year, which leaves out the meet of three years ago. Only the
        // navigation can bring that one in.
        page.setWindowKind(DataWindowKind::pastYear);
        TeamDatabase db;
        db.meets = c.meets;
        page.store.setDatabaseForTest(db);
        page.navigation.setMeetID(c.navigation);
        const auto model = page.makeModel();
        model->prepareOnAppear();
        EXPECT_EQ(model->meetID(), c.expected);
        // The model's other meet choice is left empty by the seeding in all the cases, even when
        // the navigation names a meet.
        EXPECT_FALSE(model->anyMeetID().has_value());
    }
}

TEST(ReportsPageAppearance, SeedsTheDatesOnceFromTheDataWindow)
{
    test::ReportsPageFixture page;
    const auto allTime = page.makeModel();
    allTime->prepareOnAppear();
    // The data window starts out without limits here, so there is no date to seed and both ends
    // stay open.
    EXPECT_FALSE(allTime->since().has_value());
    EXPECT_FALSE(allTime->until().has_value());

    page.setWindowKind(DataWindowKind::pastYear);
    // A second model plays a new visit to the page, because the first has already appeared with
    // its dates.
    const auto pastYear = page.makeModel();
    pastYear->prepareOnAppear();
    ASSERT_TRUE(pastYear->since().has_value());
    // Exact equality is possible because the fixture's clock stands still; with a real clock the
    // start of the window would move between the two reads.
    EXPECT_EQ(*pastYear->since(), page.dataWindow.currentInterval()->start);
    // A changed window does not move the dates of a page already shown.
    page.setWindowKind(DataWindowKind::past3Years);
    const std::optional<QDateTime> seeded = pastYear->since();
    // Appearing again repairs IDs, as the next test shows, but it leaves the dates alone.
    pastYear->prepareOnAppear();
    EXPECT_EQ(pastYear->since(), seeded);
}

TEST(ReportsPageAppearance, RepairsIDsThatNoLongerExist)
{
    test::ReportsPageFixture page;
    TimeStandardSet first, second;
    RecordSet records;
    const Team a = team(QStringLiteral("A")), b = team(QStringLiteral("B")), c = team(QStringLiteral("C"));
    TeamDatabase db;
    db.standards = {first, second};
    db.recordSets = {records};
    db.teams = {a, b, c};
    page.store.setDatabaseForTest(db);

    // A mix of live and deleted IDs, stored before the model appears, as if the database had
    // changed between two visits.
    ReportFilterSet remembered;
    remembered.standardID = QUuid::createUuid(); // deleted since
    remembered.recordSetID = records.id;
    remembered.opponentID = QUuid::createUuid();
    remembered.teamIDs = {c.id, QUuid::createUuid(), a.id};
    saveLastReportFilters(remembered, page.defaults);

    const auto model = page.makeModel();
    model->prepareOnAppear();
    // A lost ID is treated by its kind: the standard falls back to the first set, the opponent is
    // cleared, and unknown teams are dropped while the others keep their order. So C, unknown, A
    // becomes C, A and isn't sorted.
    EXPECT_EQ(model->filters().standardID, first.id);
    EXPECT_EQ(model->filters().recordSetID, records.id);
    EXPECT_FALSE(model->filters().opponentID.has_value());
    EXPECT_EQ(model->filters().teamIDs, (std::vector<QUuid>{c.id, a.id}));
    EXPECT_EQ(loadLastReportFilters(page.defaults)->teamIDs, model->filters().teamIDs) << "the repair is remembered";

    // With no standard set left, reports that need a designator cannot run.
    db.standards.clear();
    page.store.setDatabaseForTest(db);
    // The same model appears a second time, and the repair runs again against the database as it
    // is now. With no set to fall back to, the ID becomes empty.
    model->prepareOnAppear();
    EXPECT_FALSE(model->filters().standardID.has_value());
    std::optional<ReportContext> seen;
    EXPECT_FALSE(model->canRun(recording("zp.cutsAchieved", seen)));
}

TEST(ReportsPageAppearance, PointsTableFromTheDatabaseWhenNothingIsRemembered)
{
    test::ReportsPageFixture page;
    TeamDatabase db;
    // The database's own preference is used only for a page with no stored filters.
    db.preferences.powerPointsTable = PowerPointsTable::fina;
    page.store.setDatabaseForTest(db);
    const auto fresh = page.makeModel();
    fresh->prepareOnAppear();
    EXPECT_EQ(fresh->filters().pointsTable, PowerPointsTable::fina);

    ReportFilterSet remembered;
    remembered.group = QStringLiteral("SR");
    saveLastReportFilters(remembered, page.defaults);
    const auto again = page.makeModel();
    again->prepareOnAppear();
    EXPECT_EQ(again->filters().group, QStringLiteral("SR"));
    // The stored filters win as a whole: their points table stands, although the database prefers
    // fina.
    EXPECT_EQ(again->filters().pointsTable, remembered.pointsTable);
}

// ----- running ---------------------------------------------------------------------

TEST(ReportsPageRun, BuildsFromThePageStateAndOpensAWindowPerRun)
{
    test::ReportsPageFixture page;
    page.setWindowKind(DataWindowKind::pastYear);
    const auto model = page.makeModel();
    model->prepareOnAppear();
    ReportFilterSet f = model->filters();
    // Zero means no limit. The builder sees it as 100000, so it can cut its list at topN without
    // treating zero as a special case.
    f.topN = 0;
    // Filed under the report's ID and then the column's heading; false hides the column.
    f.columns[QStringLiteral("meets")][QStringLiteral("Location")] = false;
    model->setFilters(f);
    model->setSince(at(2025, 1, 4, 17, 45));
    model->setUntil(at(2025, 2, 1, 8, 0));

    std::optional<ReportContext> seen;
    QSet<QString> hidden;
    const ReportSpec spec = recording("meets", seen, &hidden);
    model->runReport(spec);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->topN, 100000);
    // The dates are widened to whole days. 17:45 on 4 January becomes midnight at its start, and
    // 8:00 on 1 February becomes 23:59:59, so swims later on the last day still count.
    EXPECT_EQ(seen->since, at(2025, 1, 4, 0));
    EXPECT_EQ(seen->until, at(2025, 2, 1, 23, 59, 59));
    EXPECT_TRUE(hidden.contains(QStringLiteral("Location")));
    EXPECT_TRUE(HTMLReport::activeHiddenColumns().isEmpty());

    model->runReport(spec);
    // The second run opens a window of its own and doesn't reuse the first.
    EXPECT_EQ(page.openedTitles, (QStringList{QStringLiteral("Meets"), QStringLiteral("Meets")}));
}

TEST(ReportsPageRun, AFailedBuildOpensNothingAndHidesNothingAfterwards)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    model->prepareOnAppear();
    ReportFilterSet f = model->filters();
    f.columns[QStringLiteral("meets")][QStringLiteral("Location")] = false;
    model->setFilters(f);
    ReportSpec spec = catalogSpec("meets");
    // The return type has to be written out: a body that only throws would be taken to return
    // nothing, and wouldn't fit the builder's type.
    spec.build = [](const ReportContext&) -> HTMLReport { throw std::runtime_error("broken"); };
    // The exception must end inside runReport. If it came through, the test would fail on this
    // line.
    model->runReport(spec);
    EXPECT_TRUE(page.openedTitles.isEmpty());
    // The hidden columns are cleared on the way out of a failed build too. Left in force, they
    // would hide columns in the next report built.
    EXPECT_TRUE(HTMLReport::activeHiddenColumns().isEmpty());
    ASSERT_TRUE(page.store.lastMessage().has_value());
    EXPECT_TRUE(page.store.lastMessage()->isError);
}

TEST(ReportsPageRun, ReportsThatCannotRun)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    model->prepareOnAppear();
    std::optional<ReportContext> seen;
    const ReportSpec meetEvents = recording("meetEvents", seen);
    EXPECT_FALSE(model->canRun(meetEvents)) << "no meet";
    // runReport makes the same check as canRun, so a call that gets past a disabled button doesn't
    // reach the builder.
    model->runReport(meetEvents);
    EXPECT_FALSE(seen.has_value());
    // The ID belongs to no meet in the database, and that is enough: canRun asks whether a meet is
    // chosen, not whether it exists.
    model->setMeetID(QUuid::createUuid());
    EXPECT_TRUE(model->canRun(meetEvents));
    ReportSpec unbuilt = catalogSpec("codes");
    // A row without a builder can't run, even though it needs no meet.
    unbuilt.build = nullptr;
    EXPECT_FALSE(model->canRun(unbuilt));
}

// The practice calendar runs from the page; the page's dates reach it as
// whole days.
TEST(ReportsPageRun, PracticeCalendarRunsWithThePageDates)
{
    test::ReportsPageFixture page;
    TeamDatabase db;
    // Each entry tests an edge. The first is at 6:00 on the first day, before the page's 17:00;
    // the last is at 20:00 on the last day, after the page's 8:00. Compared by time, both would be
    // lost; by whole days, both stay. The third is on the next morning, just outside. They are
    // stored out of order.
    PracticeCalendarEntry first;
    first.date = at(2025, 3, 3, 6);
    first.title = QStringLiteral("First day");
    PracticeCalendarEntry last = first;
    last.date = at(2025, 3, 31, 20);
    last.title = QStringLiteral("Last day");
    PracticeCalendarEntry later = first;
    later.date = at(2025, 4, 1, 6);
    later.title = QStringLiteral("April");
    db.practiceEntries = {later, last, first};
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    model->prepareOnAppear();
    model->setSince(at(2025, 3, 3, 17));
    model->setUntil(at(2025, 3, 31, 8));
    const ReportSpec spec = catalogSpec("practiceCalendar");
    ASSERT_TRUE(spec.isAvailable());
    EXPECT_TRUE(model->canRun(spec));
    model->runReport(spec);
    ASSERT_EQ(page.openedTitles, QStringList{QStringLiteral("Practice Calendar")});
    const QString& body = page.openedBodies.first();
    EXPECT_TRUE(body.contains(QStringLiteral("<h3>First day</h3>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<h3>Last day</h3>")));
    EXPECT_FALSE(body.contains(QStringLiteral("April")));
}

// The four attendance rows run from the page on a team's sessions, with the
// page's dates, and none says it is not available.
TEST(ReportsPageRun, AttendanceReportsRunWithThePageDates)
{
    test::ReportsPageFixture page;
    TeamDatabase db;
    Team lions = team(QStringLiteral("LION"));
    lions.name = QStringLiteral("Lions");
    db.teams = {lions};
    Athlete ada;
    ada.lastName = QStringLiteral("Lane");
    ada.firstName = QStringLiteral("Ada");
    ada.teamID = lions.id;
    db.athletes = {ada};
    // One practice of the team with a single mark, Ada's, so each session changes the totals by
    // exactly one.
    const auto session = [&](const QDateTime& date, const char* token) {
        AttendanceSessionEntry s;
        s.date = date;
        s.teamID = lions.id;
        AttendanceMark mark;
        mark.athleteID = ada.id;
        mark.codeToken = QString::fromLatin1(token);
        s.records = {mark};
        return s;
    };
    // The page's dates take in 3 and 5 March and leave out 1 April. Ada was present at one of the
    // two, which gives 50%; with April counted it would be one of three.
    db.attendanceSessions = {session(at(2025, 3, 3, 0), "P"), session(at(2025, 3, 5, 0), "AU"),
                             session(at(2025, 4, 1, 0), "AE")};
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    model->prepareOnAppear();
    model->setSince(at(2025, 3, 1, 17));
    model->setUntil(at(2025, 3, 31, 8));
    // The order matters below, where the bodies are read by position: 0 is the summary and 2 the
    // grid.
    for (const char* id : {"attendanceSummary", "attendanceDetail", "attendanceGrid", "attendanceCodes"}) {
        SCOPED_TRACE(id);
        const ReportSpec spec = catalogSpec(id);
        ASSERT_TRUE(spec.isAvailable());
        EXPECT_TRUE(model->canRun(spec));
        model->runReport(spec);
        // Ends the test before last() is called on an empty list.
        ASSERT_FALSE(page.openedBodies.isEmpty());
        EXPECT_FALSE(page.openedBodies.last().contains(reportNotAvailableText()));
    }
    EXPECT_EQ(page.openedTitles, (QStringList{QStringLiteral("Attendance Summary"), QStringLiteral("Attendance Detail"),
                                              QStringLiteral("Attendance Grid"), QStringLiteral("Attendance Codes")}));
    // March only: one of two practices, the April absence left out.
    EXPECT_TRUE(page.openedBodies.at(0).contains(QStringLiteral("<td class=\"ar\">50%</td>")));
    EXPECT_TRUE(page.openedBodies.at(2).contains(QStringLiteral("<th class=\"ac\">3/5 AM</th>")));
    EXPECT_FALSE(page.openedBodies.at(2).contains(QStringLiteral("4/1 AM")));
}

// ----- summary, sections, Clear Filters ----------------------------------------------

TEST(ReportsPageDetail, FilterSummary)
{
    test::ReportsPageFixture page;
    const Team b2 = team(QStringLiteral("B2")), a1 = team(QStringLiteral("A1"));
    TeamDatabase db;
    db.teams = {b2, a1};
    // This preference makes the summary say Boys and Girls.
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();

    // A filter is named only if the report has its option group. The same filters therefore give
    // different summaries for these two sets and for the single groups in the table.
    const G athletes{G::teams, G::gender, G::ageGroup, G::inactive, G::athleteSort};
    const G swims{G::teams, G::gender, G::ageGroup, G::eventNumbers, G::swimAthleteFilters};
    // Parts appear in a fixed order whatever order they were set in, joined by a middle dot. In
    // the last case, team A1, male, group SR, ages 13 and 14 and events 1-3 give "A1 · Boys ·
    // Group SR · 13-14 · Events 1-3". Ages from 0 to 100 read as Open, and an unknown team is
    // passed over without a gap.
    const struct {
        const char* what;
        std::function<void(ReportFilterSet&)> set;
        G groups;
        const char* expected;
    } cases[] = {
        {"defaults", [](ReportFilterSet&) {}, athletes, "No filters \u2014 everything is included."},
        {"two teams, codes sorted", [&](ReportFilterSet& f) { f.teamIDs = {b2.id, a1.id}; }, athletes,
         "Filters: A1 + B2"},
        {"teams for a report without team groups", [&](ReportFilterSet& f) { f.teamIDs = {b2.id, a1.id}; },
         G{G::gender}, "No filters \u2014 everything is included."},
        {"a deleted team is skipped", [&](ReportFilterSet& f) { f.teamIDs = {QUuid::createUuid(), a1.id}; }, athletes,
         "Filters: A1"},
        {"girls", [](ReportFilterSet& f) { f.gender = Gender::female; }, athletes, "Filters: Girls"},
        {"mixed", [](ReportFilterSet& f) { f.gender = Gender::mixed; }, athletes, "Filters: Mixed"},
        {"gender without its group", [](ReportFilterSet& f) { f.gender = Gender::female; }, G{G::teams},
         "No filters \u2014 everything is included."},
        {"12 & under", [](ReportFilterSet& f) { f.highAge = 12; }, athletes, "Filters: 12 & Under"},
        {"0 to 100", [](ReportFilterSet& f) { f.highAge = 100; }, athletes, "Filters: Open"},
        {"10 & over", [](ReportFilterSet& f) { f.lowAge = 10; }, athletes, "Filters: 10 & Over"},
        {"team, gender, group, ages, then labels; the group once",
         [&](ReportFilterSet& f) {
             f.teamIDs = {a1.id};
             f.gender = Gender::male;
             f.group = QStringLiteral("SR");
             f.lowAge = 13;
             f.highAge = 14;
             f.eventNumbers = QStringLiteral("1-3");
         },
         swims, "Filters: A1 \u00B7 Boys \u00B7 Group SR \u00B7 13-14 \u00B7 Events 1-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the defaults each time, so a case shows only the filter it sets.
        ReportFilterSet f;
        c.set(f);
        model->setFilters(f);
        // The expected texts hold dashes and dots beyond ASCII, so they are read as UTF-8.
        EXPECT_EQ(model->filterSummary(c.groups), QString::fromUtf8(c.expected));
    }
}

TEST(ReportsPageDetail, SectionsOfAReport)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    using K = ReportSettingsSectionKind;
    // The order of the sections is checked as well as their presence. Page layout closes each
    // list, and it is the only section for a report without options of its own, such as the codes.
    const struct {
        const char* id;
        std::vector<K> expected;
    } cases[] = {
        {"meets", {K::reportOptions, K::columns, K::pageLayout}},
        {"codes", {K::pageLayout}},
        {"resultsEvent", {K::meet, K::swimmers, K::events, K::columns, K::include, K::pageLayout}},
        {"topTimesEvent", {K::swimmers, K::events, K::reportOptions, K::columns, K::include, K::pageLayout}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ReportSpec spec = catalogSpec(c.id);
        std::vector<K> kinds;
        // The groups are worked out from the row and passed in, so the sections follow from the
        // catalog entry alone.
        for (const ReportSettingsSection& section : model->sections(spec, ReportsPageModel::optionGroups(spec)))
            kinds.push_back(section.kind);
        EXPECT_EQ(kinds, c.expected);
    }
}

TEST(ReportsPageDetail, ClearFiltersKeepsOptionsAndLayoutInOneChange)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    model->prepareOnAppear();

    ReportFilterSet f;
    // Kept.
    f.course = Course::lcm;
    // These IDs exist in no database, and clearing keeps them all the same: it resets filters and
    // doesn't repair IDs as appearing does.
    f.standardID = QUuid::createUuid();
    f.recordSetID = QUuid::createUuid();
    f.designatorIndex = 2;
    f.eventKey = EventKey{Stroke::fly, 200, false};
    f.topN = 3;
    f.pointsTable = PowerPointsTable::fina;
    f.opponentID = QUuid::createUuid();
    f.scoringFormat = ScoringFormat{};
    f.splitDistance = 1650;
    f.page.columns = 2;
    f.columns[QStringLiteral("athletes")][QStringLiteral("Age")] = false;
    f.splitStyles[QStringLiteral("resultsEvent")] = ReportSplitStyle::both;
    f.includeSplits = true;
    // Copied between the two halves: it has the kept values from above and the defaults for what
    // is set below, which is exactly what clearing should leave. A new filter has to be set on the
    // right side of this line.
    const ReportFilterSet kept = f;
    // Reset.
    f.teamIDs = {QUuid::createUuid()};
    f.gender = Gender::female;
    f.group = QStringLiteral("SR");
    f.lowAge = 9;
    f.highAge = 10;
    f.includeInactive = true;
    f.athleteSort = ReportAthleteSort::team;
    f.eventNumbers = QStringLiteral("1-4");
    f.sessions = {1};
    f.rounds = {Round::final};
    f.strokes = {Stroke::back};
    f.distances = {50};
    f.relayMode = ReportRelayMode::relay;
    f.resultCourses = {Course::scm};
    f.includeExhibition = false;
    f.includeDQ = false;
    f.includeNoShows = false;
    f.includeDNF = false;
    f.includeAlternates = false;
    f.includeScratched = false;
    f.includeBonus = false;
    f.showConverted = false;
    f.heatParity = ReportHeatParity::odd;
    f.placesPerEvent = 3;
    model->setFilters(f);

    // Attached after setFilters, so that only the signals and writes of the clearing are counted.
    QSignalSpy changes(model.get(), &ReportsPageModel::filtersChanged);
    int lastWrites = 0;
    // Counts writes of the remembered filters alone; other keys don't matter here. Resetting the
    // filters one by one would show up as several writes.
    QObject::connect(&page.defaults, &UserDefaults::changed, [&](const QString& key) {
        if (key == QLatin1String(reportSettingsKeys::last))
            ++lastWrites;
    });
    model->clearFilters();
    EXPECT_EQ(model->filters(), kept);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(lastWrites, 1);
    EXPECT_EQ(*loadLastReportFilters(page.defaults), kept);
}

// ----- presets and remembered settings -------------------------------------------

QStringList menuTitles(const std::vector<ReportPresetMenuItem>& items)
{
    // Flattens a menu to one text per item, so that a whole menu can be compared at once. A
    // separator becomes "---", the remember switch shows its state, and a submenu follows its
    // title after ">", by way of the same function.
    QStringList titles;
    for (const ReportPresetMenuItem& item : items) {
        QString title = item.kind == ReportPresetMenuItem::Kind::separator ? QStringLiteral("---") : item.title;
        if (item.kind == ReportPresetMenuItem::Kind::remember)
            title += item.checked ? QStringLiteral(" [on]") : QStringLiteral(" [off]");
        if (!item.submenu.empty())
            title += QStringLiteral(" > ") + menuTitles(item.submenu).join(QStringLiteral(", "));
        titles << title;
    }
    return titles;
}

TEST(ReportsPagePresets, SaveApplyAndDelete)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    model->prepareOnAppear();
    // Without presets the menu has a placeholder line and no Delete Preset entry.
    EXPECT_EQ(menuTitles(model->presetsMenu()),
              (QStringList{"No saved presets", "---", "Save Current Settings as Preset\u2026", "---",
                           "Remember Last Settings [on]", "Reset Everything to Defaults"}));

    model->setSelectedID(QStringLiteral("athletes"));
    // Saved as b, A, c and listed as A, b, c. The spaces around A are trimmed from the name, and
    // each preset gets its name as its group so that it can be told apart later.
    for (const char* name : {"b", " A ", "c"}) {
        ReportFilterSet f = model->filters();
        f.group = QString::fromLatin1(name).trimmed();
        model->setFilters(f);
        // The answer must be queued before the save, which asks for it at once. With an empty
        // queue the fixture answers with a cancel.
        page.typedNames.push_back(QString::fromLatin1(name));
        model->saveCurrentSettingsAsPreset();
    }
    // The selected report's name is offered as the preset's name.
    EXPECT_EQ(page.prompts.first(), QStringLiteral("Save Preset [Athletes]"));
    EXPECT_EQ(menuTitles(model->presetsMenu()),
              (QStringList{"A", "b", "c", "---", "Save Current Settings as Preset\u2026", "Delete Preset > A, b, c", "---",
                           "Remember Last Settings [on]", "Reset Everything to Defaults"}));
    EXPECT_EQ(loadReportPresets(page.defaults), model->presets()) << "stored at once";

    // A name equal but for case replaces the filters in place.
    const QUuid aID = model->presets()[0].id;
    ReportFilterSet changed = model->filters();
    changed.group = QStringLiteral("changed");
    model->setFilters(changed);
    page.typedNames.push_back(QStringLiteral("a"));
    model->saveCurrentSettingsAsPreset();
    ASSERT_EQ(model->presets().size(), 3);
    // Saving over a preset keeps its ID and its spelling, "A"; only the filters change. The
    // message repeats the name as typed, "a".
    EXPECT_EQ(model->presets()[0].id, aID);
    EXPECT_EQ(model->presets()[0].name, QStringLiteral("A"));
    EXPECT_EQ(model->presets()[0].filters.group, QStringLiteral("changed"));
    ASSERT_TRUE(page.store.lastMessage().has_value());
    EXPECT_EQ(page.store.lastMessage()->title, QStringLiteral("Preset saved"));
    EXPECT_EQ(page.store.lastMessage()->detail, QStringLiteral("\u201Ca\u201D is in the Presets menu."));

    // Blank names and Cancel change nothing.
    page.typedNames = {QStringLiteral("   "), std::nullopt};
    model->saveCurrentSettingsAsPreset();
    model->saveCurrentSettingsAsPreset();
    EXPECT_EQ(model->presets().size(), 3);

    // Applying replaces the whole filter set, not the meet or dates.
    const std::optional<QUuid> meet = model->meetID();
    // Position 1 is preset b, whose group differs from the "changed" now on the page, so applying
    // it has a visible effect.
    model->applyPreset(model->presets()[1].id);
    EXPECT_EQ(model->filters(), model->presets()[1].filters);
    EXPECT_EQ(model->meetID(), meet);

    // Deleting asks first.
    const QUuid bID = model->presets()[1].id;
    // The first question is answered no, the second yes. The refused one must leave all three
    // presets.
    page.confirmations = {false, true};
    model->confirmDeletePreset(bID);
    EXPECT_EQ(model->presets().size(), 3);
    EXPECT_EQ(page.prompts.last(), QStringLiteral("Delete preset \u201Cb\u201D?"));
    model->confirmDeletePreset(bID);
    EXPECT_EQ(model->presets().size(), 2);
    // The deletion is stored at once, not when the page closes.
    EXPECT_EQ(loadReportPresets(page.defaults).size(), 2);
}

TEST(ReportsPagePresets, RememberSwitch)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    model->prepareOnAppear();
    ReportFilterSet f = model->filters();
    f.group = QStringLiteral("SR");
    model->setFilters(f);
    // Remembering is on for a new user, and each change of the filters is stored at once.
    EXPECT_TRUE(page.defaults.contains(QLatin1String(reportSettingsKeys::last)));

    model->setRememberLastSettings(false);
    // Switching off also removes what was stored before, so no old filters come back later.
    EXPECT_FALSE(page.defaults.contains(QLatin1String(reportSettingsKeys::last)));
    f.group = QStringLiteral("JR");
    model->setFilters(f);
    EXPECT_FALSE(page.defaults.contains(QLatin1String(reportSettingsKeys::last))) << "nothing stored while off";

    const auto next = page.makeModel();
    next->prepareOnAppear();
    // The switch itself is stored apart from the filters, so the next visit still finds it off.
    EXPECT_FALSE(next->isRememberingLastSettings());
    EXPECT_EQ(next->filters().group, QString()) << "starts from the defaults";

    model->setRememberLastSettings(true);
    // Switching on stores the filters of that moment, including the group JR that was set while
    // nothing was being stored.
    EXPECT_EQ(loadLastReportFilters(page.defaults)->group, QStringLiteral("JR"));
}

TEST(ReportsPagePresets, ResetEverythingToDefaults)
{
    test::ReportsPageFixture page;
    page.setWindowKind(DataWindowKind::pastYear);
    TimeStandardSet standards;
    RecordSet records;
    TeamDatabase db;
    db.preferences.powerPointsTable = PowerPointsTable::fina;
    // Two standard sets, with the second chosen below, so that going back to the first can be
    // seen.
    db.standards = {standards, TimeStandardSet{}};
    db.recordSets = {records};
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    model->prepareOnAppear();
    ReportFilterSet f = model->filters();
    f.group = QStringLiteral("SR");
    f.page.columns = 3;
    f.standardID = db.standards[1].id;
    model->setFilters(f);
    // Moves the date and the other meet away from their seeded values, so that the reset has
    // something to undo.
    model->setSince(std::nullopt);
    model->setAnyMeetID(QUuid::createUuid());
    page.typedNames.push_back(QStringLiteral("Kept"));
    model->saveCurrentSettingsAsPreset();

    model->resetEverythingToDefaults();
    // Not just an empty filter set: the points table and the first standard and record set come
    // from the database, as they do on a first visit.
    ReportFilterSet expected;
    expected.pointsTable = PowerPointsTable::fina;
    expected.standardID = standards.id;
    expected.recordSetID = records.id;
    EXPECT_EQ(model->filters(), expected);
    // The reset seeds the dates anew from the data window, which a second appearance doesn't do.
    EXPECT_EQ(model->since(), page.dataWindow.currentInterval()->start);
    EXPECT_EQ(model->until(), page.dataWindow.windowEndDate());
    EXPECT_FALSE(model->anyMeetID().has_value());
    // Presets are outside the reset.
    EXPECT_EQ(model->presets().size(), 1);
    EXPECT_EQ(*loadLastReportFilters(page.defaults), expected);
}

TEST(ReportsPagePresets, OneUnreadablePresetIsSkippedAndItsDataKept)
{
    test::ReportsPageFixture page;
    ReportFilterPreset one, two;
    one.name = QStringLiteral("One");
    two.name = QStringLiteral("Two");
    // The entry without an ID sits between two good ones, so a reader that stopped at the first
    // bad entry would lose "Two".
    const QByteArray stored =
        QJsonDocument(QJsonArray{one.toJson(), QJsonObject{{"name", "no id"}}, two.toJson()}).toJson();
    page.defaults.setValue(QLatin1String(reportSettingsKeys::presets), stored);

    const auto model = page.makeModel();
    model->prepareOnAppear();
    EXPECT_EQ(model->presets(), (QList<ReportFilterPreset>{one, two}));
    page.typedNames.push_back(QStringLiteral("Three"));
    model->saveCurrentSettingsAsPreset();
    // The save rewrites the list with only the presets that could be read. The old data is
    // therefore put under a key of its own first, byte for byte, and the bad entry isn't lost.
    EXPECT_EQ(page.defaults.dataValue(QLatin1String(reportSettingsKeys::unreadablePresets)), stored);
    // One, Two and the new Three.
    EXPECT_EQ(loadReportPresets(page.defaults).size(), 3);
}

} // namespace
} // namespace reports_page_model_test
} // namespace qvl
