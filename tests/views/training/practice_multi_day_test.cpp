// The add-to-several-days sheet: its defaults, the matching days counted
// without walking the span, the 400-day limit, adding as one edit, and a
// picture of the sheet.

#include "views/training/practice/practice_multi_day_model.h"
#include "views/training/practice/practice_multi_day_sheet.h"

#include "common/gui_test_support.h"
#include "model/dates.h"
#include "model/practice_calendar.h"
#include "common/test_store.h"
#include "ui/appearance.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qvl {
namespace practice_multi_day_test {
namespace {

// These tests drive the sheet that copies one practice onto several days, first through its model
// and then through its widgets. The model takes a day, the page's team and an optional template,
// and offers a date span and weekdays. From those it derives the count, the preview text and
// whether adding is allowed. Adding writes the copies to the store as one undoable edit. The sheet
// tests change the end date in its picker and read the result from the labels and the button.
QDateTime local(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

class PracticeMultiDayTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    // A reference into ownedStore, which therefore has to be declared first.
    qvl::StoreFace& store = ownedStore.face();
    Team team;
    PracticeCalendarEntry existing;
    PracticeCalendarEntry prototype;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        team.name = QStringLiteral("Sharks");
        // This entry sits on the second of the four Wednesdays the sheet will offer, so adding has
        // to work beside a practice that is already there.
        existing.date = local(2026, 3, 11);
        prototype.date = local(2026, 3, 4); // a Wednesday
        prototype.title = QStringLiteral("Aerobic");
        prototype.body = QStringLiteral("10x100");
        prototype.notes = QStringLiteral("bring fins");
        prototype.session = DaySession::am;
        // The source, the structured practice and the leave times are filled in so that a later
        // test can tell whether copies carry them over.
        prototype.source = PracticeCalendarEntry::Source::generated;
        Practice practice;
        practice.totalYards = 1000;
        prototype.structuredPractice = practice;
        prototype.leaveTimeBlocks = {QStringLiteral("0:00 0:05")};
        prototype.teamID = team.id;
        TeamDatabase db;
        db.teams = {team};
        db.practiceEntries = {prototype, existing};
        // Loaded without an undo step, so that the undo name and the single undo checked later
        // belong to the edit being tested.
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; }));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(PracticeMultiDayTest, OpensOnFourWeeksOfTheDaysWeekday)
{
    PracticeMultiDayModel m(store, local(2026, 3, 4, 9), std::nullopt, prototype);
    // The nine o'clock hour is dropped, as the span is kept in plain dates.
    EXPECT_EQ(m.start, QDate(2026, 3, 4));
    // Four weeks with both ends counted: 4 March plus 27 days is 31 March, which holds the
    // Wednesdays 4, 11, 18 and 25.
    EXPECT_EQ(m.end, QDate(2026, 3, 31));
    EXPECT_EQ(m.weekdays, std::set<DayOfWeek>{DayOfWeek::wednesday});
    EXPECT_EQ(m.previewText(), QStringLiteral("4 days: 3/4/2026 \u2013 3/25/2026"));
    EXPECT_EQ(m.addButtonTitle(), QStringLiteral("Add 4"));
    EXPECT_EQ(m.subtitle(), QStringLiteral("Copies the selected practice onto every matching day."));
    EXPECT_EQ(m.title, QStringLiteral("Aerobic"));
    // The page gave no team here, so the template's team is taken.
    EXPECT_EQ(m.teamID, std::optional<QUuid>(team.id));
    EXPECT_EQ(m.session, DaySession::am);

    const QUuid pageTeam = QUuid::createUuid();
    // Without a template the fields start empty and the team comes from the page, even though the
    // store knows no team with that ID.
    PracticeMultiDayModel blank(store, local(2026, 3, 4), pageTeam, std::nullopt);
    EXPECT_TRUE(blank.subtitle().isEmpty());
    EXPECT_TRUE(blank.title.isEmpty() && blank.bodyText.isEmpty() && blank.notes.isEmpty());
    EXPECT_EQ(blank.session, DaySession::single);
    EXPECT_FALSE(blank.groupID.has_value());
    EXPECT_EQ(blank.teamID, std::optional<QUuid>(pageTeam));
    EXPECT_EQ(blank.yardsText(), QStringLiteral("0 yd"));
}

TEST_F(PracticeMultiDayTest, MatchingDaysWithoutAWalk)
{
    PracticeMultiDayModel m(store, local(2026, 3, 4), std::nullopt, std::nullopt);
    m.weekdays.clear();
    EXPECT_EQ(m.previewText(), QStringLiteral("No matching days"));
    EXPECT_FALSE(m.canAdd());
    m.weekdays = {DayOfWeek::monday, DayOfWeek::wednesday, DayOfWeek::friday};
    // An end before the start is an empty span, not an error, and reads the same as having no
    // weekday chosen.
    m.end = m.start.addDays(-1);
    EXPECT_EQ(m.previewText(), QStringLiteral("No matching days"));

    // The count agrees with the calendar's own walk over odd spans.
    for (const int span : {0, 1, 6, 7, 8, 20, 27, 100}) {
        m.end = m.start.addDays(span);
        std::set<int> numbers;
        // The calendar's walk takes raw weekday numbers, so the enum values are converted first.
        for (const DayOfWeek d : m.weekdays)
            numbers.insert(int(dayOfWeekRawValue(d)));
        const auto walked = matchingPracticeDays(local(2026, 3, 4), local(2026, 3, 4).addDays(span), numbers);
        EXPECT_EQ(m.matchingCount(), walked.size()) << span;
        EXPECT_EQ(m.matchingDays(), walked) << span;
    }

    // 400 days can be added, 401 cannot and turn the preview red.
    m.weekdays = {DayOfWeek::wednesday};
    // The start is itself a Wednesday, so 399 weeks later makes 400 matches with both ends
    // counted.
    m.end = m.start.addDays(399 * 7);
    EXPECT_EQ(m.matchingCount(), 400);
    EXPECT_TRUE(m.canAdd());
    EXPECT_FALSE(m.previewIsWarning());
    m.end = m.start.addDays(400 * 7);
    EXPECT_EQ(m.matchingCount(), 401);
    EXPECT_FALSE(m.canAdd());
    EXPECT_TRUE(m.previewIsWarning());
    // Over the limit the list of days stays empty although the count is still exact. Code that
    // needs the number must use matchingCount and not the size of this list.
    EXPECT_TRUE(m.matchingDays().isEmpty());

    // A mistyped year is counted, not walked: the weekends of ten thousand
    // years (1 January of year 1 is a Monday, and 3,652,059 days are 521,722
    // weeks and five weekdays).
    m.start = QDate(1, 1, 1);
    m.end = QDate(9999, 12, 31);
    m.weekdays = {DayOfWeek::sunday, DayOfWeek::saturday};
    // The five days left over run from Monday to Friday, so they add no weekend day to the two in
    // each full week.
    EXPECT_EQ(m.matchingCount(), 2 * 521722);
    EXPECT_FALSE(m.previewText().isEmpty());
    EXPECT_TRUE(m.matchingDays().isEmpty());
}

TEST_F(PracticeMultiDayTest, AddingCopiesBesideExistingPractices)
{
    PracticeMultiDayModel m(store, local(2026, 3, 4), std::nullopt, prototype);
    // The new title marks the copies, since the template in the store keeps "Aerobic".
    m.title = QStringLiteral("Edited title");
    ASSERT_TRUE(m.addPractices());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Practices to 4 Days"));
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Practices added"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("4 days now have this practice."));
    const QList<PracticeCalendarEntry>& all = store.db().practiceEntries;
    // The two entries from the setup plus four copies. The 4th and the 11th now hold two practices
    // each, because nothing is replaced.
    ASSERT_EQ(all.size(), 6);
    QSet<QUuid> ids;
    int copies = 0;
    for (const PracticeCalendarEntry& e : all) {
        ids.insert(e.id);
        // Passes over the template and the existing entry, so the checks below apply to the
        // copies.
        if (e.title != QStringLiteral("Edited title"))
            continue;
        ++copies;
        EXPECT_EQ(e.source, PracticeCalendarEntry::Source::generated);
        EXPECT_EQ(e.structuredPractice, prototype.structuredPractice);
        EXPECT_EQ(e.leaveTimeBlocks, prototype.leaveTimeBlocks);
        // The template's own snapshot was not filled in by the setup, so this name has to be
        // looked up from the team when adding.
        EXPECT_EQ(e.teamNameSnapshot, QStringLiteral("Sharks"));
        EXPECT_EQ(e.session, DaySession::am);
    }
    EXPECT_EQ(copies, 4);
    // Six different IDs for six entries: a copy that kept the template's ID would make this
    // smaller.
    EXPECT_EQ(ids.size(), 6);
    EXPECT_TRUE(ids.contains(existing.id) && ids.contains(prototype.id));
    store.undo();
    // One undo removes the four copies together.
    EXPECT_EQ(store.db().practiceEntries.size(), 2);
}

// One day keeps the plural forms as written ("Add Practices to 1 Days",
// "1 day"). A template whose team was deleted shows no team chosen, and
// its copies keep that team's ID with an empty team name.
TEST_F(PracticeMultiDayTest, OneDayAndATemplateWhoseTeamIsGone)
{
    // The store loses the team, but the template still holds its ID.
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) { d.teams.clear(); }));
    PracticeMultiDaySheet sheet(std::make_unique<PracticeMultiDayModel>(store, local(2026, 3, 4), std::nullopt, prototype),
                                1.0);
    sheet.show();
    test::settle(30);
    auto* teams = sheet.findChild<QComboBox*>(QStringLiteral("practiceTeamPicker"));
    ASSERT_NE(teams, nullptr);
    // No row carries the missing ID, so the picker shows no selection. Falling back to row 0 would
    // look as if the user had chosen "Unassigned".
    EXPECT_EQ(teams->currentIndex(), -1);
    EXPECT_EQ(teams->count(), 1); // "Unassigned" only

    // The end is moved onto the start date, which leaves a span of one day with one match.
    sheet.throughPicker()->setDate(QDate(2026, 3, 4));
    test::settle(10);
    EXPECT_EQ(sheet.previewLabel()->text(), QStringLiteral("1 day: 3/4/2026 \u2013 3/4/2026"));
    EXPECT_EQ(sheet.addButton()->text(), QStringLiteral("Add 1"));
    sheet.addButton()->click();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Practices to 1 Days"));
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("1 day now has this practice."));
    const QList<PracticeCalendarEntry>& all = store.db().practiceEntries;
    ASSERT_EQ(all.size(), 3);
    int copies = 0;
    for (const PracticeCalendarEntry& e : all) {
        // The title was not edited this time, so the copy is found by being neither of the two
        // known IDs.
        if (e.id == prototype.id || e.id == existing.id)
            continue;
        ++copies;
        EXPECT_EQ(e.date, local(2026, 3, 4));
        // The ID is kept although it leads to no team, while the name snapshot stays empty because
        // there is no name to look up.
        EXPECT_EQ(e.teamID, std::optional<QUuid>(team.id));
        EXPECT_TRUE(e.teamNameSnapshot.isEmpty()) << e.teamNameSnapshot.toStdString();
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(PracticeMultiDayTest, SheetPreviewAndPicture)
{
    for (const bool dark : {false, true}) {
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // The same palette goes to the sheet and to the picture check, so both follow the scheme
        // of this round.
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        PracticeMultiDaySheet sheet(std::make_unique<PracticeMultiDayModel>(store, local(2026, 3, 4), std::nullopt, prototype),
                                    1.0);
        sheet.setPalette(scheme);
        sheet.show();
        test::settle(30);
        EXPECT_EQ(sheet.addButton()->text(), QStringLiteral("Add 4"));
        EXPECT_EQ(sheet.yardsLabel()->text(), QStringLiteral("1000 yd"));
        test::checkScreenshot(sheet, QStringLiteral("practice/multiday-") + (dark ? "dark" : "light"), &scheme);
        // 1 March is before the start on the 4th, so nothing matches and the button must go off at
        // once, with no wait for events.
        sheet.throughPicker()->setDate(QDate(2026, 3, 1));
        EXPECT_EQ(sheet.previewLabel()->text(), QStringLiteral("No matching days"));
        EXPECT_FALSE(sheet.addButton()->isEnabled());
    }
    // The appearance belongs to the whole application and the fixture's TearDown resets just the
    // locale, so the test puts the light scheme back itself.
    applyAppearanceScheme(QStringLiteral("light"));
    QApplication::setPalette(lightPalette());
}

} // namespace
} // namespace practice_multi_day_test
} // namespace qvl
