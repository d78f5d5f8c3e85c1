// The Report options section: which controls each catalog report shows, the
// rows each picker offers, the cut that falls back when the standard set
// changes, the splits choice and the report's dates.

#include "reports_page_fixture.h"

#include "model/record_set.h"
#include "model/time_standard_set.h"
#include "views/reports/report_settings_dates_model.h"
#include "views/reports/report_settings_options_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using C = ReportOptionControl;
using M = ReportSettingsOptionsModel;

// The rows differ in the type of their value from picker to picker, so this is a template that
// reads just the labels.
template <class Value>
QStringList labels(const std::vector<ReportPickerRow<Value>>& rows)
{
    QStringList out;
    for (const auto& row : rows)
        out << row.label;
    return out;
}

// The catalog is turned round into a list of reports for each control, so a failure names the
// control and shows which reports gained or lost it. A new catalog report that shows one of the
// listed controls has to be added to the table below.
TEST(ReportSettingsOptions, EachCatalogReportShowsTheControlsItUses)
{
    std::map<C, QStringList> shownBy;
    QStringList needDates;
    for (const ReportSpec& spec : ReportCatalog::all()) {
        for (C control : M::controls(spec, ReportsPageModel::optionGroups(spec)))
            shownBy[control] << spec.id;
        // The reports with dates are collected from the catalog's own flag and compared at the end
        // with those that show the date control, so they need no list by hand.
        if (spec.needsDates)
            needDates << spec.id;
    }
    // The list is taken by value, so sorting leaves the original alone. With both sides sorted,
    // the order of the catalog doesn't matter.
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    const std::map<C, QStringList> expected{
        {C::course, {"topTimesName", "topTimesEvent", "topTimesSheet", "seasonSheet", "powerPoints", "goals",
                     "zp.bestTimesAthlete", "zp.cutsAchieved"}},
        {C::topN, {"topTimesEvent"}},
        {C::event, {"seasonSheet"}},
        {C::pointsTable, {"powerPoints"}},
        {C::standards, {"topTimesName", "topTimesEvent", "standards", "zp.bestTimesAthlete", "zp.cutsAchieved",
                        "md.standardsAtMeet"}},
        {C::cut, {"zp.cutsAchieved"}},
        {C::recordSet, {"recordMatch", "records"}},
        {C::opponent, {"predict"}},
        {C::scoring, {"zp.resultsScored"}},
        {C::distance, {"zp.distanceSplits"}},
        {C::convertCourses, {"topTimesName", "topTimesEvent", "topTimesSheet"}},
    };
    // Indexing the map creates an empty list for a control that no report shows, so a missing
    // control appears as a plain mismatch. The control is printed as a number to identify it in
    // the message.
    for (const auto& [control, ids] : expected)
        EXPECT_EQ(sorted(shownBy[control]), sorted(ids)) << int(control);
    // Every report that can show splits has a "Splits" column, so the choice
    // never sits here.
    EXPECT_TRUE(shownBy[C::splits].isEmpty()) << shownBy[C::splits].join(", ").toStdString();
    // The date control must appear for exactly the reports that need dates, neither more nor
    // fewer.
    EXPECT_EQ(sorted(shownBy[C::dates]), sorted(needDates));
}

TEST(ReportSettingsOptions, FixedRows)
{
    EXPECT_EQ(labels(M::courseRows()), (QStringList{"SCY", "SCM", "LCM"}));
    EXPECT_EQ(labels(M::topRows()), (QStringList{"3", "5", "8", "10", "16", "25", "50", "100", "All"}));
    EXPECT_EQ(M::topRows().back().value, 0); // "All" stores 0
    // Yards offer one event more than metres, 23 against 22, and the two metric courses share the
    // same labels. The positions checked below pin the order of the list as well as its length.
    EXPECT_EQ(M::eventRows(Course::scy).size(), 23u);
    EXPECT_EQ(M::eventRows(Course::scm).size(), 22u);
    EXPECT_EQ(labels(M::eventRows(Course::lcm)), labels(M::eventRows(Course::scm)));
    EXPECT_EQ(M::eventRows(Course::scy)[5].label, QStringLiteral("1650 Freestyle"));
    EXPECT_EQ(M::eventRows(Course::scy).back().label, QStringLiteral("400 Medley Relay"));
    EXPECT_EQ(M::eventRows(Course::scm)[18].label, QStringLiteral("400 Freestyle Relay"));
    EXPECT_EQ(labels(M::pointsTableRows()),
              (QStringList{"Ambrel Points", "FINA / World Aquatics Points", "NISCA Power Points"}));
    // The meet's own points come first and the custom format last, with nine formats between them.
    // The last row is checked by its value, because that is what gets stored.
    const auto scoring = M::scoringRows();
    ASSERT_EQ(scoring.size(), 11u);
    EXPECT_EQ(scoring[0].label, QStringLiteral("Meet's own / stored points"));
    EXPECT_EQ(scoring[1].label, QStringLiteral("NCAA Championship \u2013 16 Place"));
    EXPECT_EQ(scoring[10].value, ScoringFormat::custom);
    // The labels carry the unit because the list mixes yard and metre distances.
    EXPECT_EQ(labels(M::distanceRows()), (QStringList{"500 yards", "1000 yards", "1650 yards", "400 meters",
                                                      "800 meters", "1500 meters"}));
}

// Each picker begins with a row for no choice, which is there even when the database has nothing
// to offer. The wording differs from picker to picker.
TEST(ReportSettingsOptions, EmptyDatabaseOffersOnlyTheNoneRows)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    M options(*model);
    EXPECT_EQ(labels(options.standardRows()), QStringList{"None"});
    EXPECT_EQ(labels(options.cutRows()), QStringList{"Any (best achieved)"});
    EXPECT_EQ(labels(options.recordSetRows()), QStringList{"Choose\u2026"});
    EXPECT_EQ(labels(options.opponentRows()), QStringList{"\u2014"});
}

// The database is filled and handed to the store before the model is made. The copy kept here lets
// the tests look up the ids of the sets, which aren't known beforehand.
struct StandardsPage {
    test::ReportsPageFixture page;
    std::unique_ptr<ReportsPageModel> model;
    TeamDatabase db;

    StandardsPage()
    {
        TimeStandardSet first;
        first.name = QStringLiteral("Motivational");
        // The three designators cover the ways a cut can be labelled: by its own text, by its
        // description when that text is empty, and with neither.
        first.designators = {{QUuid::createUuid(), QStringLiteral("AAAA"), QStringLiteral("Quad A")},
                             {QUuid::createUuid(), QString(), QStringLiteral("Described only")},
                             {QUuid::createUuid(), QString(), QString()}};
        TimeStandardSet second;
        second.name = QStringLiteral("Sectionals");
        db.standards = {first, second};
        RecordSet relays;
        relays.name = QStringLiteral("Relays");
        // The copy takes the id along with the name, so it gets a new id on the next line.
        // Otherwise the two sets couldn't be told apart by value.
        RecordSet again = relays;
        again.id = QUuid::createUuid();
        RecordSet long_;
        long_.name = QStringLiteral("Pool");
        // Only this set is given a course, and it shows as "Pool (L)". The other two keep the
        // default course and show "(Y)".
        long_.course = Course::lcm;
        db.recordSets = {relays, again, long_};
        page.store.setDatabaseForTest(db);
        model = page.makeModel();
    }

    // Both fields are written straight to the filters, past the setters of the options model. That
    // lets a test store pairs that don't fit together, such as position 5 for a set with three
    // designators.
    void setCut(std::optional<qint64> index, std::optional<QUuid> standard)
    {
        ReportFilterSet f = model->filters();
        f.standardID = standard;
        f.designatorIndex = index;
        model->setFilters(f);
    }
};

TEST(ReportSettingsOptions, StandardCutAndRecordRows)
{
    StandardsPage p;
    M options(*p.model);
    EXPECT_EQ(labels(options.standardRows()), (QStringList{"None", "Motivational", "Sectionals"}));
    // The cut rows depend on the set stored in the filters, so the set is chosen before they are
    // read.
    p.setCut(std::nullopt, p.db.standards[0].id);
    const auto cuts = options.cutRows();
    EXPECT_EQ(labels(cuts), (QStringList{"Any (best achieved)", "AAAA", "Described only", ""}));
    // The row for any cut comes first, so the third designator is row 3 but has value 2, its
    // position counted from zero within the set.
    EXPECT_EQ(cuts[3].value, 2); // chosen by position even without a text
    // A stored id that the database doesn't know gives the same single row as no set at all.
    p.setCut(std::nullopt, QUuid::createUuid()); // a set that is gone
    EXPECT_EQ(labels(options.cutRows()), QStringList{"Any (best achieved)"});
    EXPECT_EQ(labels(options.recordSetRows()), (QStringList{"Choose\u2026", "Relays (Y)", "Relays (Y)", "Pool (L)"}));
    // Two record sets with the same name and course have the same label, so the value has to tell
    // them apart.
    EXPECT_NE(options.recordSetRows()[1].value, options.recordSetRows()[2].value);
}

// Setting the standard and dropping the cut are separate steps. setStandardID changes the set
// alone; followStandard compares it with the one the watch holds and clears the position when they
// differ, so it must be called after a change.
TEST(ReportSettingsOptions, CutFallsBackOnlyWhenTheSetChangesWhileShown)
{
    StandardsPage p;
    M options(*p.model);
    const QUuid first = p.db.standards[0].id;
    const QUuid second = p.db.standards[1].id;

    // Not shown: a change of set leaves a stale position stored.
    p.setCut(5, first);
    // The new set has no designators at all, yet position 5 stays stored because followStandard
    // isn't called here.
    options.setStandardID(second);
    EXPECT_EQ(p.model->filters().designatorIndex, 5);

    // Shown from here on.
    ReportCutWatch watch(p.model->filters().standardID);
    // The watch was made with the second set, which is also the stored one, so there is no
    // difference to act on and even a position that doesn't fit is left alone.
    options.followStandard(watch);
    EXPECT_EQ(p.model->filters().designatorIndex, 5) << "showing the picker changes nothing";
    options.setStandardID(second);
    options.followStandard(watch);
    EXPECT_EQ(p.model->filters().designatorIndex, 5) << "the same set again";
    options.setStandardID(first);
    // The set went from the second to the first, so the position is dropped and the choice is back
    // to any cut.
    options.followStandard(watch);
    EXPECT_EQ(p.model->filters().designatorIndex, std::nullopt);
    // A new position is stored so that the next step has something to clear: choosing no set is a
    // change as well and drops it.
    options.setDesignatorIndex(1);
    options.setStandardID(std::nullopt);
    options.followStandard(watch);
    EXPECT_EQ(p.model->filters().designatorIndex, std::nullopt);
}

// The course decides which events are offered, but changing it doesn't touch the event already
// stored. The model can therefore hold an event that the picker has no row for.
TEST(ReportSettingsOptions, CourseChangeKeepsTheStoredEvent)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    M options(*model);
    const EventKey mile{Stroke::free, 1650, false};
    options.setEventKey(mile);
    options.setCourse(Course::lcm);
    EXPECT_EQ(model->filters().eventKey, mile);
    // The 1650 is a yard event and has no row on a long course, so the stored key differs from
    // each value offered.
    const auto rows = M::eventRows(model->filters().course);
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [&](const auto& r) { return r.value == mile; }));
}

// ----- splits and dates ------------------------------------------------------------

TEST(ReportSettingsSplits, DefaultStyleAndPerReportStyles)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsDatesModel dates(*model);
    // These are conditions for the test: the steps below rely on the three reports having a Splits
    // column of their own.
    ASSERT_TRUE(ReportSettingsDatesModel::hasSplitsColumn(QStringLiteral("zp.resultsScored")));
    ASSERT_TRUE(ReportSettingsDatesModel::hasSplitsColumn(QStringLiteral("resultsEvent")));
    ASSERT_TRUE(ReportSettingsDatesModel::hasSplitsColumn(QStringLiteral("resultsName")));

    EXPECT_EQ(dates.splitsChoice(QStringLiteral("zp.resultsScored")), ReportSplitsChoice::off);
    // Turning splits on shows each report's default style.
    ReportFilterSet f = model->filters();
    f.includeSplits = true;
    model->setFilters(f);
    // With the switch on and no style stored, each report falls back to its own default: both
    // kinds of times for zp.resultsScored, cumulative for resultsEvent.
    EXPECT_EQ(dates.splitsChoice(QStringLiteral("zp.resultsScored")), ReportSplitsChoice::both);
    EXPECT_EQ(dates.splitsChoice(QStringLiteral("resultsEvent")), ReportSplitsChoice::cumulative);

    dates.setSplitsChoice(QStringLiteral("resultsName"), ReportSplitsChoice::both);
    // Going to off and then to a new style must leave the new style stored, and the style of
    // resultsName must not change along with it.
    dates.setSplitsChoice(QStringLiteral("resultsEvent"), ReportSplitsChoice::off);
    dates.setSplitsChoice(QStringLiteral("resultsEvent"), ReportSplitsChoice::subtractive);
    EXPECT_EQ(model->filters().splitStyles.at(QStringLiteral("resultsEvent")), ReportSplitStyle::subtractive);
    EXPECT_EQ(model->filters().splitStyles.at(QStringLiteral("resultsName")), ReportSplitStyle::both);
    // A report whose style was never chosen gets no entry, so it goes on using its default.
    EXPECT_EQ(model->filters().splitStyles.count(QStringLiteral("zp.resultsScored")), 0u);
}

// For a report with a Splits column the choice is stored as that column's own entry, so the shared
// switch stays off and another such report, resultsName, still shows no splits.
TEST(ReportSettingsSplits, ReportsWithAColumnSwitchOnlyTheirOwnColumn)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsDatesModel dates(*model);
    dates.setSplitsChoice(QStringLiteral("resultsEvent"), ReportSplitsChoice::subtractive);
    EXPECT_FALSE(model->filters().includeSplits);
    EXPECT_EQ(model->filters().columns.at(QStringLiteral("resultsEvent")).at(QStringLiteral("Splits")), true);
    EXPECT_EQ(dates.splitsChoice(QStringLiteral("resultsEvent")), ReportSplitsChoice::subtractive);
    EXPECT_EQ(dates.splitsChoice(QStringLiteral("resultsName")), ReportSplitsChoice::off);

    // Off keeps the style for when splits come back.
    dates.setSplitsChoice(QStringLiteral("resultsEvent"), ReportSplitsChoice::off);
    // The column's entry is kept with the value false and not erased, so switching off is itself a
    // stored choice.
    EXPECT_EQ(model->filters().columns.at(QStringLiteral("resultsEvent")).at(QStringLiteral("Splits")), false);
    EXPECT_EQ(model->filters().splitStyles.at(QStringLiteral("resultsEvent")), ReportSplitStyle::subtractive);
}

// Reports without the column have no place of their own for on and off, so the choice goes to
// includeSplits and works for them together. The style is still stored for each report.
TEST(ReportSettingsSplits, ReportsWithoutAColumnShareOneSwitch)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsDatesModel dates(*model);
    const QString a = QStringLiteral("codes");
    const QString b = QStringLiteral("meets");
    ASSERT_FALSE(ReportSettingsDatesModel::hasSplitsColumn(a));
    ASSERT_FALSE(ReportSettingsDatesModel::hasSplitsColumn(b));
    dates.setSplitsChoice(a, ReportSplitsChoice::both);
    EXPECT_TRUE(model->filters().includeSplits);
    // Choosing both kinds of times for the first report turns the second one on as well, but in
    // its default style and not the one just chosen.
    EXPECT_EQ(dates.splitsChoice(b), ReportSplitsChoice::cumulative) << "on for both, each with its own style";
    EXPECT_TRUE(model->filters().columns.empty());
    // Switching off at the second report reaches the first one too, because they read the same
    // switch.
    dates.setSplitsChoice(b, ReportSplitsChoice::off);
    EXPECT_EQ(dates.splitsChoice(a), ReportSplitsChoice::off);
}

// The fixture's data window is changed while the same dates object stays in use, so the ranges and
// the footer have to be worked out anew on each call.
TEST(ReportSettingsDates, QuickRangesAndTheDataWindow)
{
    test::ReportsPageFixture page;
    page.setWindowKind(DataWindowKind::all);
    const auto model = page.makeModel();
    ReportSettingsDatesModel dates(*model);
    const ReportOptionGroups withDates{ReportOptionGroups::dateRange};
    // A window that covers all dates sets no limit, so it isn't offered as a range of its own and
    // the footer stays empty.
    EXPECT_EQ(dates.quickRanges(),
              (std::vector<ReportQuickRange>{ReportQuickRange::past30Days, ReportQuickRange::pastYear,
                                             ReportQuickRange::allTime}));
    EXPECT_EQ(ReportSettingsDatesModel::footer(withDates, page.dataWindow), QString());

    page.setWindowKind(DataWindowKind::pastYear);
    // A limited window adds its range, and puts it first.
    EXPECT_EQ(dates.quickRanges().front(), ReportQuickRange::dataWindow);
    EXPECT_EQ(ReportSettingsDatesModel::footer(withDates, page.dataWindow),
              QStringLiteral("Dates start as the data window (Showing: Past year); change them for this report."));
    // The footer needs both a limited window and a report with the date range group; without the
    // group it is empty even now.
    EXPECT_EQ(ReportSettingsDatesModel::footer(ReportOptionGroups{}, page.dataWindow), QString());
    const std::vector<ReportSettingsSection> sections =
        model->sections(*ReportCatalog::spec(QStringLiteral("meets")),
                        ReportsPageModel::optionGroups(*ReportCatalog::spec(QStringLiteral("meets"))));
    // The section is found by its kind, so the test doesn't depend on its position. The check for
    // end() has to come before the iterator is used.
    const auto options = std::find_if(sections.begin(), sections.end(), [](const ReportSettingsSection& s) {
        return s.kind == ReportSettingsSectionKind::reportOptions;
    });
    ASSERT_NE(options, sections.end());
    EXPECT_TRUE(options->footer.contains(QStringLiteral("Past year")));

    // An end date is set first so that the test can see the quick range clear it; a leftover end
    // would cut the range short.
    model->setUntil(test::at(2025, 1, 1));
    dates.applyQuickRange(ReportQuickRange::past30Days);
    // The range starts at midnight and not at the current time of day. The 30 days are counted as
    // days: 10 April plus 30 is 10 May, and the year below goes back to 10 May 2024.
    EXPECT_EQ(model->since(), QDateTime(QDate(2025, 4, 10), QTime(0, 0)));
    EXPECT_EQ(model->until(), std::nullopt);
    dates.applyQuickRange(ReportQuickRange::pastYear);
    EXPECT_EQ(model->since(), QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
    dates.applyQuickRange(ReportQuickRange::dataWindow);
    // This range takes both its start and its end from the data window, unlike the ones before it,
    // which leave the end open.
    EXPECT_EQ(model->since(), page.dataWindow.currentInterval()->start);
    EXPECT_EQ(model->until(), page.dataWindow.windowEndDate());
    // The end date is set again because the range for all time must remove both limits, not just
    // the start.
    model->setUntil(test::at(2025, 1, 1));
    dates.applyQuickRange(ReportQuickRange::allTime);
    EXPECT_EQ(model->since(), std::nullopt);
    EXPECT_EQ(model->until(), std::nullopt);
}

// Checking the box stores the current moment, time of day included. Choosing a day changes the
// date and keeps that time.
TEST(ReportSettingsDates, CheckingADateStartsAtTheCurrentMoment)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsDatesModel dates(*model);
    dates.setSinceChecked(true);
    EXPECT_EQ(model->since(), page.now);
    dates.setSinceDay(QDate(2025, 2, 3));
    // The time comes from the moment when the box was checked, so the day alone moves to 3
    // February.
    EXPECT_EQ(model->since(), QDateTime(QDate(2025, 2, 3), page.now.time()));
    dates.setSinceChecked(true); // already on: keeps the date
    EXPECT_EQ(model->since()->date(), QDate(2025, 2, 3));
    dates.setSinceChecked(false);
    EXPECT_EQ(model->since(), std::nullopt);
    // The clock moves on before the box is checked again. The new value can then be told apart
    // from the earlier moment and from 3 February, neither of which may come back.
    page.now = test::at(2025, 6, 1, 9);
    dates.setSinceChecked(true);
    EXPECT_EQ(model->since(), page.now);
    dates.setUntilChecked(true);
    // The end date follows the same rule as the start and takes the current moment when it is
    // checked.
    EXPECT_EQ(model->until(), page.now);
}

} // namespace
} // namespace qvl
