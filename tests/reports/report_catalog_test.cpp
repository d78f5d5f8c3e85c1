// The report catalog, the frame every builder shares, and what the builders
// do with hidden columns, hostile names and an empty database.

#include "reports/report_club_fixture.h"

#include "reports/catalog/report_catalog.h"
#include "tools/report_command.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <iterator>
#include <map>

using namespace qvl;
using namespace qvl::test;

namespace {

// Pins the catalog as a whole: the ids and their order, the order of the groups, the options that
// chosen rows ask for, and which rows can be built. A new report changes the count, the id array
// and the list of available ids together.
TEST(ReportCatalog, WholeListInOrder)
{
    const std::vector<ReportSpec> all = ReportCatalog::all();
    // An assertion and not an expectation, because the loop below indexes ids with positions from
    // all. A longer catalog would read past the end of the array, so the test has to stop here.
    ASSERT_EQ(all.size(), 74u);
    const char* const ids[] = {
        "athletes", "registration", "medical", "teams", "codes", "meets", "meetEvents", "topTimesName",
        "topTimesEvent", "topTimesSheet", "seasonSheet", "improvement", "highPoint", "powerPoints", "predict",
        "recordMatch", "standards", "records", "goals", "eligibility", "entriesEvent", "entriesName",
        "entriesSheet", "multiMeet", "fees", "splitSheets", "dualLineup", "notEntered", "resultsEvent",
        "resultsName", "noShows", "splashes", "attendance", "journal", "labels", "awardLabels", "importLog",
        "diveSheets", "divingResults", "diveCatalog", "attendanceSummary", "attendanceDetail", "attendanceGrid",
        "attendanceCodes", "teamScores", "runningScore", "bonusCheck", "meetAgeGroups", "zp.psychSheet",
        "zp.entrySummary", "zp.entriesHeatLane", "zp.entryTotals", "zp.relayLegs", "zp.distanceSplits",
        "zp.seedVsSwum", "zp.resultsScored", "zp.seasonResults", "zp.seasonPoints", "zp.bestTimesAthlete",
        "zp.cutsAchieved", "zp.seasonSummary", "zp.birthdays", "zp.rosterContacts", "zp.teamSummary",
        "md.laneTimer", "md.checkIn", "md.scratchList", "md.entryCards", "md.medalCount", "md.meetSummary",
        "md.standardsAtMeet", "practiceCalendar", "seasonPlan", "practiceGroups"};
    // The set finds repeated ids, while the list keeps the groups in the order of their first
    // appearance. A group that comes up again further down adds nothing and does not move.
    QSet<QString> seen;
    QStringList groups;
    for (size_t i = 0; i < all.size(); ++i) {
        // The index is printed with a failure. One row inserted in the middle makes this line fail
        // for the rows after it too, so the first index reported is the one to look at.
        EXPECT_EQ(all[i].id, QString::fromLatin1(ids[i])) << i;
        EXPECT_FALSE(all[i].name.isEmpty() || all[i].description.isEmpty()) << i;
        seen.insert(all[i].id);
        if (!groups.contains(all[i].group))
            groups << all[i].group;
    }
    // The set drops duplicates, so 74 here means that no id is used twice.
    EXPECT_EQ(seen.size(), 74);
    EXPECT_EQ(groups, (QStringList{QStringLiteral("Roster"), QStringLiteral("Setup"), QStringLiteral("Meets"),
                                   QStringLiteral("Performance"), QStringLiteral("Entries"), QStringLiteral("Results"),
                                   QStringLiteral("Team"), QStringLiteral("Diving"), QStringLiteral("Practice")}));

    // spec returns an optional that is dereferenced without a check, so the ids looked up this way
    // have to be in the list above.
    const ReportSpec topTimes = *ReportCatalog::spec(QStringLiteral("topTimesEvent"));
    EXPECT_EQ(topTimes.name, QStringLiteral("Top Times by Event"));
    // Flags joined in one expectation fail together. The message does not tell which of them is
    // wrong.
    EXPECT_TRUE(topTimes.needsCourse && topTimes.needsStandard && topTimes.needsTopN && topTimes.needsDates);
    EXPECT_FALSE(topTimes.needsMeet || topTimes.needsEvent || topTimes.needsRecordSet);
    EXPECT_TRUE(ReportCatalog::spec(QStringLiteral("predict"))->needsOpponents);
    const ReportSpec psych = *ReportCatalog::spec(QStringLiteral("zp.psychSheet"));
    EXPECT_EQ(psych.name, QStringLiteral("Psych Sheet"));
    EXPECT_EQ(psych.group, QStringLiteral("Entries"));
    EXPECT_TRUE(psych.needsMeet);
    EXPECT_EQ(ReportCatalog::spec(QStringLiteral("zp.entriesHeatLane"))->name,
              QStringLiteral("Entries by Event (Heat & Lane)"));
    const ReportSpec cuts = *ReportCatalog::spec(QStringLiteral("zp.cutsAchieved"));
    EXPECT_TRUE(cuts.needsCourse && cuts.needsStandard && cuts.needsDates && cuts.needsDesignator);
    EXPECT_FALSE(cuts.needsMeet);

    // The options each row takes: three are taken by one report only, and
    // the roster and setup-style reports take none at all.
    const auto onlyWith = [&all](bool ReportSpec::*need) {
        QStringList ids;
        for (const ReportSpec& spec : all)
            if (spec.*need)
                ids << spec.id;
        return ids;
    };
    EXPECT_EQ(onlyWith(&ReportSpec::needsScoring), QStringList{QStringLiteral("zp.resultsScored")});
    EXPECT_EQ(onlyWith(&ReportSpec::needsDesignator), QStringList{QStringLiteral("zp.cutsAchieved")});
    EXPECT_EQ(onlyWith(&ReportSpec::needsDistance), QStringList{QStringLiteral("zp.distanceSplits")});
    // This matters to EmptyDatabase below, which tests needsMeet before needsDistance when it
    // picks the expected subtitle. With a meet flag set, it would expect "No meet selected" here
    // instead of "Yards".
    EXPECT_FALSE(ReportCatalog::spec(QStringLiteral("zp.distanceSplits"))->needsMeet);
    for (const char* id : {"zp.birthdays", "zp.rosterContacts", "diveCatalog", "attendanceCodes", "seasonPlan",
                           "practiceGroups"}) {
        const ReportSpec spec = *ReportCatalog::spec(QString::fromLatin1(id));
        // The twelve flags are listed by hand, since C++ offers no loop over the members of a
        // struct. An option newly added to ReportSpec goes unchecked for these reports until it is
        // added here as well.
        const bool needs[] = {spec.needsMeet,       spec.needsCourse,      spec.needsStandard, spec.needsRecordSet,
                              spec.needsEvent,      spec.needsTopN,        spec.needsPointsTable,
                              spec.needsOpponents,  spec.needsDates,       spec.needsScoring,
                              spec.needsDesignator, spec.needsDistance};
        // Counts the flags that are set, so a failure shows how many there are, together with the
        // report's id.
        EXPECT_EQ(std::count(std::begin(needs), std::end(needs), true), 0) << id;
    }

    // Keeps catalog order, so the comparison below also fails when the right ids come in a
    // different order.
    QStringList available;
    for (const ReportSpec& spec : all)
        if (spec.isAvailable())
            available << spec.id;
    EXPECT_EQ(available, (QStringList{QStringLiteral("athletes"), QStringLiteral("registration"),
                                      QStringLiteral("medical"), QStringLiteral("teams"), QStringLiteral("codes"),
                                      QStringLiteral("meets"), QStringLiteral("meetEvents"), QStringLiteral("topTimesName"),
                                      QStringLiteral("topTimesEvent"), QStringLiteral("topTimesSheet"),
                                      QStringLiteral("seasonSheet"), QStringLiteral("improvement"),
                                      QStringLiteral("highPoint"), QStringLiteral("powerPoints"),
                                      QStringLiteral("predict"), QStringLiteral("recordMatch"),
                                      QStringLiteral("standards"), QStringLiteral("records"), QStringLiteral("goals"),
                                      QStringLiteral("eligibility"), QStringLiteral("entriesEvent"),
                                      QStringLiteral("entriesName"), QStringLiteral("entriesSheet"),
                                      QStringLiteral("multiMeet"), QStringLiteral("fees"),
                                      QStringLiteral("splitSheets"), QStringLiteral("dualLineup"),
                                      QStringLiteral("notEntered"),
                                      QStringLiteral("resultsEvent"),
                                      QStringLiteral("resultsName"), QStringLiteral("noShows"), QStringLiteral("splashes"),
                                      QStringLiteral("attendance"), QStringLiteral("journal"),
                                      QStringLiteral("labels"), QStringLiteral("awardLabels"), QStringLiteral("importLog"),
                                      QStringLiteral("diveSheets"), QStringLiteral("divingResults"),
                                      QStringLiteral("diveCatalog"), QStringLiteral("attendanceSummary"),
                                      QStringLiteral("attendanceDetail"), QStringLiteral("attendanceGrid"),
                                      QStringLiteral("attendanceCodes"), QStringLiteral("teamScores"),
                                      QStringLiteral("runningScore"), QStringLiteral("bonusCheck"),
                                      QStringLiteral("meetAgeGroups"), QStringLiteral("zp.psychSheet"), QStringLiteral("zp.entrySummary"),
                                      QStringLiteral("zp.entriesHeatLane"), QStringLiteral("zp.entryTotals"),
                                      QStringLiteral("zp.relayLegs"), QStringLiteral("zp.distanceSplits"),
                                      QStringLiteral("zp.seedVsSwum"),
                                      QStringLiteral("zp.resultsScored"), QStringLiteral("zp.seasonResults"),
                                      QStringLiteral("zp.seasonPoints"), QStringLiteral("zp.bestTimesAthlete"),
                                      QStringLiteral("zp.cutsAchieved"), QStringLiteral("zp.seasonSummary"),
                                      QStringLiteral("zp.birthdays"), QStringLiteral("zp.rosterContacts"),
                                      QStringLiteral("zp.teamSummary"),
                                      QStringLiteral("md.laneTimer"), QStringLiteral("md.checkIn"),
                                      QStringLiteral("md.scratchList"), QStringLiteral("md.entryCards"),
                                      QStringLiteral("md.medalCount"), QStringLiteral("md.meetSummary"),
                                      QStringLiteral("md.standardsAtMeet"), QStringLiteral("practiceCalendar"),
                                      QStringLiteral("seasonPlan"), QStringLiteral("practiceGroups")}));
    // Every row has its builder now.
    EXPECT_EQ(available.size(), qsizetype(all.size()));
    // An unknown id gives an empty optional and not a default row, so callers can tell a wrong id
    // from a plain report.
    EXPECT_FALSE(ReportCatalog::spec(QStringLiteral("noSuchReport")).has_value());
}

// Runs startMeetReport through its three cases: no meet chosen, a chosen id that the database
// lacks, and a meet that exists. The function hands back the report's frame as its result and the
// meet it found through the last argument.
TEST(ReportCatalog, MeetReportFrame)
{
    ReportContext c;
    c.db = makeReportClubDatabase();
    // Built from c.db, so the database has to be in place first.
    c.index = DatabaseIndex(c.db);
    c.teamID = fixtureId(club::lions);

    // Gives the pointer a value other than null before the call. The check for null afterwards
    // then proves that the function reset it, and not merely that it left it alone.
    const Meet stale;
    const Meet* meet = &stale;
    HTMLReport none = startMeetReport(c, QStringLiteral("No Shows / Scratches / DQs"), QStringLiteral("No Shows"), meet);
    EXPECT_EQ(meet, nullptr);
    // Without a meet the frame takes the short title, and the subtitle says why the page is empty.
    EXPECT_EQ(none.title, QStringLiteral("No Shows"));
    EXPECT_EQ(none.subtitle, QStringLiteral("No meet selected"));
    EXPECT_TRUE(none.parts.isEmpty());

    // A fresh random id matches none of the fixture's fixed ids, so the lookup fails although an
    // id is set. The caller sees the same null as with no choice made.
    c.meetID = QUuid::createUuid(); // chosen but gone
    startMeetReport(c, QStringLiteral("Long"), QStringLiteral("Short"), meet);
    EXPECT_EQ(meet, nullptr);

    c.meetID = fixtureId(club::winterMeet);
    const HTMLReport with = startMeetReport(c, QStringLiteral("No Shows / Scratches / DQs"), QStringLiteral("No Shows"), meet);
    // The next line dereferences the pointer, so the test has to end here if it is null.
    ASSERT_NE(meet, nullptr);
    EXPECT_EQ(meet->name, QStringLiteral("Winter Invite"));
    // With a meet the long title is used, followed by a dash and the meet's name. The subtitle
    // then has room for the team, which comes from the teamID set at the top.
    EXPECT_EQ(with.title, QStringLiteral("No Shows / Scratches / DQs \u2014 Winter Invite"));
    EXPECT_EQ(with.subtitle, QStringLiteral("Lions"));
    EXPECT_FALSE(with.landscape);
}

// The inactive flag has no header; it is hidden by its key, in the page and
// in the CSV alike.
TEST(ReportBuilders, HiddenStatusColumnLeavesPageAndCSV)
{
    tools::ReportRequest request;
    request.reportID = QStringLiteral("athletes");
    // Inactive athletes have to be let in, or the word would be missing from both reports and the
    // checks for its absence would prove nothing.
    request.fields = {{QStringLiteral("includeInactive"), QStringLiteral("1")}};
    const TeamDatabase db = makeReportClubDatabase();
    // std::get throws if the variant holds the error message instead of a report, which gtest
    // records as a failure of this test.
    const auto shown = std::get<HTMLReport>(tools::buildCatalogReport(db, request));
    // The same request is used again with one column switched off, so any difference between the
    // two reports comes from this choice.
    request.columns[QStringLiteral("Status")] = false;
    const auto hidden = std::get<HTMLReport>(tools::buildCatalogReport(db, request));

    // The optional columns that are off by default are hidden in both.
    ASSERT_EQ(shown.csvSections.size(), 1u);
    // Ten headers against nine. Since the first nine of the full list equal the shorter list, the
    // flag's column is the last one and the others keep their places.
    EXPECT_EQ(shown.csvSections[0].headers.size(), 10);
    EXPECT_EQ(hidden.csvSections[0].headers.size(), 9);
    EXPECT_EQ(shown.csvSections[0].headers.mid(0, 9), hidden.csvSections[0].headers);
    EXPECT_TRUE(reportCSVText(shown.csvSections).contains(QStringLiteral("Inactive")));
    EXPECT_FALSE(reportCSVText(hidden.csvSections).contains(QStringLiteral("Inactive")));
    // The brackets tie the match to the full content of an element in the page. The check for
    // absence uses the bare word, which is stricter: it also fails if the word is left over inside
    // a longer text.
    EXPECT_TRUE(shown.parts.join(QString()).contains(QStringLiteral(">Inactive<")));
    EXPECT_FALSE(hidden.parts.join(QString()).contains(QStringLiteral("Inactive")));
    // Nothing leaks into the next report made without the choice.
    EXPECT_TRUE(HTMLReport::activeHiddenColumns().isEmpty());
}

// Names from data are text everywhere: in tables, headings, key-value rows
// and the raw blocks of labels.
TEST(ReportBuilders, MarkupInNamesIsEscaped)
{
    // A copy that is not const, because one athlete is changed before the reports are made.
    TeamDatabase db = makeReportClubDatabase();
    // Walks by reference, so the assignment reaches the athlete in the database and not a copy.
    // The new text has tags and an ampersand, which need different escapes.
    for (Athlete& a : db.athletes)
        if (a.id == fixtureId(17))
            a.primary.mailTo = QStringLiteral("<i>Mom & Dad</i>");
    for (const char* id : {"athletes", "registration", "medical", "labels"}) {
        SCOPED_TRACE(id);
        tools::ReportRequest request;
        request.reportID = QString::fromLatin1(id);
        // Asks for the column by its header, so that the text set above has a place to appear in
        // the table reports.
        request.columns = {{QStringLiteral("Parent / Guardian"), true}};
        const auto report = std::get<HTMLReport>(tools::buildCatalogReport(db, request));
        // The parts are joined because the name may stand in any of them; the checks are about the
        // page as a whole.
        const QString html = report.parts.join(QLatin1Char('\n'));
        // These three look for raw markup from names in the data. They would also pass on a page
        // that left the names out, which is why the escaped forms are expected further down.
        EXPECT_FALSE(html.contains(QStringLiteral("<b>&")));
        EXPECT_FALSE(html.contains(QStringLiteral("<i>")));
        EXPECT_FALSE(html.contains(QStringLiteral("<Script>")));
        // The labels page is not expected to print this name, so only the other three reports are
        // asked for its escaped form.
        if (QString::fromLatin1(id) != QLatin1String("labels")) {
            EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp;&quot;x")));
        }
        // Each character is escaped once: the opening tag becomes &lt;i&gt; and the lone ampersand
        // &amp;. Escaping the ampersand after the brackets, or escaping the text twice, would give
        // &amp;lt;i&amp;gt; and fail here.
        EXPECT_TRUE(html.contains(QStringLiteral("&lt;i&gt;Mom &amp; Dad&lt;/i&gt;")));
    }
}

// Builds the available reports, apart from the dive catalog, from a database with nothing in it,
// and checks that each returns a report with the right subtitle and no data rows beyond the fixed
// ones. After the loop, a few reports are compared by their page parts.
TEST(ReportBuilders, EmptyDatabase)
{
    TeamDatabase db;
    for (const ReportSpec& spec : ReportCatalog::all()) {
        // The dive catalog prints the dive table, which is not in the database.
        if (!spec.isAvailable() || spec.id == QStringLiteral("diveCatalog"))
            continue;
        // Names the report in the failures that follow, since the same lines run for the whole
        // catalog.
        SCOPED_TRACE(spec.id.toStdString());
        tools::ReportRequest request;
        request.reportID = spec.id;
        // What each builder says with nothing chosen, also where the page
        // would not start it.
        request.skipRunCheck = true;
        // Without sessions the attendance reports cover today alone.
        const QDateTime today(QDate(2025, 3, 5), QTime(12, 0));
        // Fixes the clock, so that the attendance subtitles below can be worked out from the same
        // value. With no sessions the span starts and ends on this day, so its date is expected
        // twice, on both sides of the dash.
        request.now = today;
        const auto built = tools::buildCatalogReport(db, request);
        // Has to hold before std::get on the next line. As an assertion it ends the whole test at
        // the first report that is refused, so the reports after it are not tried in that run.
        ASSERT_TRUE(std::holds_alternative<HTMLReport>(built));
        // Refers into built, which therefore has to stay alive and unchanged until the end of the
        // loop body.
        const HTMLReport& report = std::get<HTMLReport>(built);
        // Season reports always name their span; the season summary always
        // has its team line. The meet-rules reports name no meet without
        // one; the training reports name the team, "All teams" without one.
        const std::map<QString, QString> seasonSubtitles{
            {QStringLiteral("zp.seasonPoints"), QStringLiteral("Season: All dates \u00B7 individual events only")},
            {QStringLiteral("zp.seasonResults"), QStringLiteral("Season: All dates")},
            {QStringLiteral("zp.seasonSummary"), QStringLiteral("Season: All dates")},
            // Cuts need a standard set first; the team summary names its span.
            {QStringLiteral("zp.cutsAchieved"), QStringLiteral("Choose a time-standard set")},
            {QStringLiteral("zp.teamSummary"), QStringLiteral("All dates")},
            // The set reports say that no set is chosen.
            {QStringLiteral("standards"), QStringLiteral("No set selected")},
            {QStringLiteral("records"), QStringLiteral("No set selected")},
            {QStringLiteral("recordMatch"), QStringLiteral("No record set selected")},
            {QStringLiteral("attendanceSummary"), mediumDateText(today) + QStringLiteral(" \u2013 ")
                                                      + mediumDateText(today) + QStringLiteral(" \u00B7 AM + PM")},
            {QStringLiteral("attendanceDetail"), QStringLiteral("Practices not earning full credit \u00B7 ")
                                                     + mediumDateText(today) + QStringLiteral(" \u2013 ")
                                                     + mediumDateText(today) + QStringLiteral(" \u00B7 AM + PM")},
            {QStringLiteral("attendanceGrid"), mediumDateText(today) + QStringLiteral(" \u2013 ")
                                                   + mediumDateText(today) + QStringLiteral(" \u00B7 AM + PM")},
            // The factory codes stand in for a database without codes.
            {QStringLiteral("attendanceCodes"), QStringLiteral("Factory defaults")}};
        // These four are expected to leave the subtitle empty. The chain below tests them before
        // needsMeet, so the rule for missing meets does not apply to them.
        static const QStringList ownSubtitles{QStringLiteral("teamScores"), QStringLiteral("runningScore"),
                                              QStringLiteral("bonusCheck"), QStringLiteral("meetAgeGroups")};
        static const QStringList allTeams{QStringLiteral("seasonPlan"), QStringLiteral("practiceGroups")};
        const auto season = seasonSubtitles.find(spec.id);
        // The first match wins: the table of special texts, then "All teams", then the empty
        // subtitles, then the missing meet, then the distance report. A report that fits none of
        // these is expected to have no subtitle. A new exception therefore belongs in one of the
        // lists, ahead of the general rules.
        const QString subtitle = season != seasonSubtitles.end() ? season->second
                                 : allTeams.contains(spec.id)     ? QStringLiteral("All teams")
                                 : ownSubtitles.contains(spec.id) ? QString()
                                 : spec.needsMeet                  ? QStringLiteral("No meet selected")
                                 // The split tally names its course, the default 500 yards.
                                 : spec.needsDistance ? QStringLiteral("Yards")
                                                      : QString();
        // The page always has a course (yards by default), and reports that
        // take one name it first.
        if (spec.needsCourse && !spec.needsMeet && season == seasonSubtitles.end())
            EXPECT_TRUE(report.subtitle.startsWith(QStringLiteral("Yards"))) << report.subtitle.toStdString();
        else
            EXPECT_EQ(report.subtitle, subtitle);
        // The count for the codes is taken from the factory list itself, so it follows when that
        // list grows. The other reports may have headers but no rows; a report without CSV
        // sections passes the loop below without a check.
        const size_t rowsWithoutData = spec.id == QStringLiteral("zp.seasonSummary") ? 1U
                                       : spec.id == QStringLiteral("attendanceCodes") ? AttendanceCode::factoryDefaults().size()
                                                                                      : 0U;
        for (const ReportCSVSection& section : report.csvSections)
            EXPECT_EQ(section.rows.size(), rowsWithoutData);
    }
    // Leaves skipRunCheck at its default, unlike the loop above, so the reports named below also
    // have to pass the run check on an empty database. The list is returned by value and outlives
    // the temporary report it is taken from.
    const auto parts = [&db](const char* id) {
        tools::ReportRequest request;
        request.reportID = QString::fromLatin1(id);
        return std::get<HTMLReport>(tools::buildCatalogReport(db, request)).parts;
    };
    // The count is printed even for nobody, as the last part of the page. The four reports after
    // it give no parts at all.
    EXPECT_EQ(parts("athletes").last(), QStringLiteral("<p class=\"note\">0 athletes</p>"));
    EXPECT_TRUE(parts("medical").isEmpty());
    EXPECT_TRUE(parts("teams").isEmpty());
    EXPECT_TRUE(parts("codes").isEmpty());
    EXPECT_TRUE(parts("journal").isEmpty());
    // The wrapper for the labels is written although it holds none.
    EXPECT_EQ(parts("labels"), QStringList{QStringLiteral("<div class=\"labels\"></div>")});
    EXPECT_EQ(parts("importLog"), QStringList{QStringLiteral("<p class=\"\">No imports yet.</p>")});
}

TEST(ReportBuilders, ToolArguments)
{
    // The parser returns either a request or a message as a QString, and the checks below tell the
    // two apart by the type held.
    const auto parse = [](const QStringList& args) { return tools::parseReportArguments(args); };
    const auto ok = parse({QStringLiteral("--db"), QStringLiteral("x.rurozu"), QStringLiteral("--report"),
                           QStringLiteral("meets"), QStringLiteral("--set"), QStringLiteral("since=3/7/2024"),
                           QStringLiteral("--columns"), QStringLiteral("City=0,Type=1"), QStringLiteral("--csv"),
                           QStringLiteral("out.csv")});
    ASSERT_TRUE(std::holds_alternative<tools::ReportRequest>(ok));
    const auto& request = std::get<tools::ReportRequest>(ok);
    // The value is kept as the text that was typed. Turning it into a date is left to the builder,
    // which is why the parser can accept a field whose value is refused later.
    EXPECT_EQ(request.fields.front(), std::pair(QStringLiteral("since"), QStringLiteral("3/7/2024")));
    // "City=0,Type=1" is split at the commas and then at the equals signs, with 0 for hidden and 1
    // for shown.
    EXPECT_EQ(request.columns, (std::map<QString, bool>{{QStringLiteral("City"), false}, {QStringLiteral("Type"), true}}));

    // In order: no output named, two outputs named, a field without a name, a column value that is
    // neither 0 nor 1, an option without its value, and an unknown option.
    const QStringList bad[] = {
        {QStringLiteral("--db"), QStringLiteral("x"), QStringLiteral("--report"), QStringLiteral("meets")},
        {QStringLiteral("--db"), QStringLiteral("x"), QStringLiteral("--report"), QStringLiteral("meets"),
         QStringLiteral("--csv"), QStringLiteral("a"), QStringLiteral("--html"), QStringLiteral("b")},
        {QStringLiteral("--db"), QStringLiteral("x"), QStringLiteral("--report"), QStringLiteral("meets"),
         QStringLiteral("--set"), QStringLiteral("=1"), QStringLiteral("--csv"), QStringLiteral("a")},
        {QStringLiteral("--db"), QStringLiteral("x"), QStringLiteral("--report"), QStringLiteral("meets"),
         QStringLiteral("--columns"), QStringLiteral("City=maybe"), QStringLiteral("--csv"), QStringLiteral("a")},
        {QStringLiteral("--db")},
        {QStringLiteral("--colour"), QStringLiteral("red")},
    };
    for (const QStringList& args : bad)
        EXPECT_TRUE(std::holds_alternative<QString>(parse(args))) << args.join(QLatin1Char(' ')).toStdString();

    // Unknown fields and values, and names the database lacks, are refused
    // with a message; a negative count is 0.
    const TeamDatabase db = makeReportClubDatabase();
    // The request is used for all the pairs, but fields is replaced each time. Each run therefore
    // has one wrong pair, and a refusal can be put down to it.
    tools::ReportRequest r;
    r.reportID = QStringLiteral("athletes");
    // The first pair has an unknown field. The others have a known kind of field with a value that
    // cannot be read or that names something the database lacks, such as a team called Sharks.
    const std::pair<const char*, const char*> refused[] = {
        {"colour", "red"}, {"gender", "Q"}, {"since", "someday"}, {"team", "Sharks"}, {"lowAge", "ten"},
        {"athleteSort", "height"}};
    for (const auto& [field, value] : refused) {
        r.fields = {{QString::fromLatin1(field), QString::fromLatin1(value)}};
        EXPECT_TRUE(std::holds_alternative<QString>(tools::buildCatalogReport(db, r))) << field;
    }
}

// A swim at a meet that is gone counts nowhere; relay legs count whatever
// the window and the meet.
TEST(ReportBuilders, SplashesSkipSwimsOfMissingMeets)
{
    // The two swims below are picked by position, first and eighth, so this test depends on the
    // order of results in the club fixture.
    TeamDatabase db = makeReportClubDatabase();
    SwimResult orphan = db.results.first(); // Ann's prelim
    // A new id keeps the copy from being a duplicate of the swim it was made from; the rest of it,
    // apart from the meet, stays the same.
    orphan.id = fixtureId(990);
    orphan.meetID = QUuid::createUuid();
    SwimResult orphanRelay = db.results.at(7); // the medley relay
    orphanRelay.id = fixtureId(991);
    // Both copies point at the same missing meet, one as an individual swim and one as a relay.
    orphanRelay.meetID = orphan.meetID;
    db.results << orphan << orphanRelay;
    tools::ReportRequest request;
    request.reportID = QStringLiteral("splashes");
    // Ends the window with 2023, which leaves the row without a meet to count. What remains in it
    // does not depend on the window.
    request.fields = {{QStringLiteral("until"), QStringLiteral("12/31/2023")}};
    const auto report = std::get<HTMLReport>(tools::buildCatalogReport(db, request));
    ASSERT_EQ(report.csvSections.size(), 1u);
    // Stays empty if no row starts with the name, and the comparison below then fails instead of
    // passing by accident.
    QStringList annRow;
    for (const QStringList& row : report.csvSections[0].rows)
        if (row.first() == QLatin1String("Lee, Ann"))
            annRow = row;
    // No meet in the window, two relay legs over all time.
    EXPECT_EQ(annRow, (QStringList{QStringLiteral("Lee, Ann"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
}

} // namespace
