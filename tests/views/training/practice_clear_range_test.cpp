// The clear-range sheet: its opening span, the matching rule and count, the
// count line, Clear with its toast and undo, and a picture of the sheet.

#include "views/training/practice/practice_clear_range_model.h"
#include "views/training/practice/practice_clear_range_sheet.h"

#include "common/gui_test_support.h"
#include "model/dates.h"
#include "common/test_store.h"
#include "ui/appearance.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qvl {
namespace practice_clear_range_test {
namespace {

// With h and min left out this gives local midnight, the form in which the tests below expect the
// model's start and end.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Seeds one store with one team and six entries that straddle March 2026. The team flags and
// sources are mixed so that each filter in the tests gives a count that can be worked out from the
// table.
class PracticeClearRangeTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    // Bound to ownedStore, so it must stay declared after it: members are initialised in
    // declaration order.
    qvl::StoreFace& store = ownedStore.face();
    Team team;
    // Kept in the order of the seeded rows, because the tests name survivors by index and compare
    // whole lists with the database.
    QList<PracticeCalendarEntry> entries;

    void SetUp() override
    {
        // The default locale is process-wide. Setting it keeps locale-dependent text the same on
        // every machine, and TearDown puts the C locale back for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        team.code = QStringLiteral("T");
        using S = PracticeCalendarEntry::Source;
        // Four of the six rows fall in March. The outer two sit just past each edge, 28 February
        // at 23:30 and 1 April at midnight, so a span that is off by one day changes the counts.
        const struct {
            QDateTime date;
            bool withTeam;
            S source;
        } rows[] = {
            {local(2026, 2, 28, 23, 30), true, S::manual},    // before March
            {local(2026, 3, 1), true, S::season},              // first day
            {local(2026, 3, 10, 12), false, S::generated},
            {local(2026, 3, 20), false, S::season},
            {local(2026, 3, 31, 23, 30), true, S::imported},  // last day, late
            {local(2026, 4, 1), false, S::manual},             // next day
        };
        for (const auto& r : rows) {
            PracticeCalendarEntry e;
            e.date = r.date;
            // Rows without the flag keep an unset teamID, which is what the unassigned scope
            // matches.
            if (r.withTeam)
                e.teamID = team.id;
            e.source = r.source;
            entries.append(e);
        }
        TeamDatabase db;
        db.teams = {team};
        db.practiceEntries = entries;
        // Seeding this way leaves no undo step behind, so a test that undoes its own edit can then
        // expect no undo name at all.
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; }));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(PracticeClearRangeTest, OpensOnTheShownMonth)
{
    PracticeClearRangeModel march(store, local(2026, 3, 1), PracticeTeamScope::all());
    EXPECT_EQ(march.start, local(2026, 3, 1));
    // The end is midnight at the start of the last day, not its last minute. Matching therefore
    // has to go by calendar day, or the entry on 31 March at 23:30 would be missed.
    EXPECT_EQ(march.end, local(2026, 3, 31));
    PracticeClearRangeModel leap(store, local(2028, 2, 1), PracticeTeamScope::unassigned());
    // 2028 is a leap year, so the month's real length is used: February ends on the 29th.
    EXPECT_EQ(leap.end, local(2028, 2, 29));
    EXPECT_EQ(leap.scope, PracticeTeamScope::unassigned());
    // An empty source means every kind of entry matches.
    EXPECT_FALSE(leap.source.has_value());
}

TEST_F(PracticeClearRangeTest, CountsByDaysScopeAndKind)
{
    using S = PracticeCalendarEntry::Source;
    PracticeClearRangeModel m(store, local(2026, 3, 1), PracticeTeamScope::all());
    struct Case {
        PracticeTeamScope scope;
        std::optional<S> source;
        qsizetype count;
    };
    // In March the team has the entries of the 1st and 31st, and the 10th and 20th have none: 2 +
    // 2 = 4. The season entries are those of the 1st and 20th, one with the team and one without.
    // The one generated entry has no team, so team plus generated gives 0.
    const Case cases[] = {
        {PracticeTeamScope::all(), std::nullopt, 4},
        {PracticeTeamScope::unassigned(), std::nullopt, 2},
        {PracticeTeamScope::team(team.id), std::nullopt, 2},
        {PracticeTeamScope::all(), S::season, 2},
        {PracticeTeamScope::team(team.id), S::generated, 0},
    };
    for (const Case& c : cases) {
        m.scope = c.scope;
        m.source = c.source;
        EXPECT_EQ(m.matchingCount(), c.count);
        // The user can pick the two dates in any order, so a start after the end must cover the
        // same days.
        std::swap(m.start, m.end); // either order
        EXPECT_EQ(m.matchingCount(), c.count);
        std::swap(m.start, m.end);
    }
    // The singular is for exactly 1; zero takes the plural, and the pronoun in the second sentence
    // changes with it.
    EXPECT_EQ(PracticeClearRangeModel::countLine(1), QStringLiteral("1 entry will be removed. Undo restores it."));
    EXPECT_EQ(PracticeClearRangeModel::countLine(0), QStringLiteral("0 entries will be removed. Undo restores them."));
    EXPECT_EQ(PracticeClearRangeModel::removedDetail(1), QStringLiteral("1 practice entry removed."));
    EXPECT_EQ(PracticeClearRangeModel::removedDetail(12), QStringLiteral("12 practice entries removed."));

    const auto scopes = m.scopeChoices();
    ASSERT_EQ(scopes.size(), 3u);
    // The seeded team comes third, and with no name set it is listed by its code.
    EXPECT_EQ(scopes[2].first, QStringLiteral("T"));
}

TEST_F(PracticeClearRangeTest, ClearRemovesOneEditAndUndoRestoresPlaces)
{
    PracticeClearRangeModel m(store, local(2026, 3, 1), PracticeTeamScope::all());
    m.source = PracticeCalendarEntry::Source::season;
    ASSERT_TRUE(m.clear());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Practices"));
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Calendar cleared"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("2 practice entries removed."));
    // Season matches entries 1 and 3. The other four stay in their old order.
    EXPECT_EQ(store.db().practiceEntries, (QList<PracticeCalendarEntry>{entries[0], entries[2], entries[4], entries[5]}));
    store.undo();
    // List equality depends on order, so the undo must put both entries back in their former
    // places and not just append them.
    EXPECT_EQ(store.db().practiceEntries, entries);
    m.source = PracticeCalendarEntry::Source::generated;
    m.scope = PracticeTeamScope::team(team.id);
    EXPECT_FALSE(m.clear()); // nothing matches: no edit
    // The undo above took back the one recorded edit, so a name here would mean that the failed
    // clear had recorded an empty step.
    EXPECT_EQ(store.undoActionName(), std::nullopt);
}

TEST_F(PracticeClearRangeTest, SheetFollowsItsChoices)
{
    for (const bool dark : {false, true}) {
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        PracticeClearRangeSheet sheet(
            std::make_unique<PracticeClearRangeModel>(store, local(2026, 3, 1), PracticeTeamScope::all()), 1.0);
        sheet.setPalette(scheme);
        sheet.show();
        test::settle(30);
        EXPECT_EQ(sheet.fromPicker()->date(), QDate(2026, 3, 1));
        EXPECT_EQ(sheet.throughPicker()->date(), QDate(2026, 3, 31));
        EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("4 entries will be removed. Undo restores them."));
        EXPECT_TRUE(sheet.clearButton()->isEnabled());
        test::checkScreenshot(sheet, QStringLiteral("practice/clear-") + (dark ? "dark" : "light"), &scheme);
        // The span is now 1 February to 1 March. It holds the entries of 28 February and 1 March,
        // hence 2.
        sheet.throughPicker()->setDate(QDate(2026, 2, 1)); // before From: the span still counts
        EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("2 entries will be removed. Undo restores them."));
        // QComboBox emits activated only for a user's choice, so the test emits it by hand. The
        // generated entry of 10 March lies outside the span, which gives 0 and turns the button
        // off.
        Q_EMIT sheet.sourcePicker()->activated(2); // generated
        EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("0 entries will be removed. Undo restores them."));
        EXPECT_FALSE(sheet.clearButton()->isEnabled());
    }
    // The scheme and palette belong to the whole application, so the light ones are put back for
    // the tests that follow.
    applyAppearanceScheme(QStringLiteral("light"));
    QApplication::setPalette(lightPalette());
}

} // namespace
} // namespace practice_clear_range_test
} // namespace qvl
