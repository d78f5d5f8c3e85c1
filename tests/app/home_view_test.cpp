/*
 * Drives a real HomeView and reads what its user would see: label texts, button names, tile
 * heights and the page a click selects. The test class holds the store, navigation state and data
 * window that the view is built on. A typical test loads a database, opens the view, changes the
 * store or clicks, and calls settle() before looking again, because the page refreshes through
 * queued work. The data window's clock is fixed at kNow, so that the fixture's relative dates give
 * the same lists on any day.
 */
#include "app/brand_views.h"
#include "app/home_view.h"
#include "app/navigation_state.h"
#include "common/gui_test_support.h"
#include "home_fixture.h"
#include "platform/user_defaults.h"
#include "scripted_presenter.h"
#include "store/database_store.h"
#include "store/document/recent_databases.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/form_card.h"
#include "ui/page_buttons.h"
#include "ui/stat_tile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace home_view_test {
namespace {

using S = SidebarItem;

const QDateTime kNow(QDate(2025, 6, 15), QTime(14, 30));

// The page's layouts and queued refreshes, done.
void settle()
{
    test::settle(50);
}

// Collects labels at any depth below the widget. contains() on the result compares whole strings,
// so an expected text must be a label's complete text; looking for part of one takes a search
// through each string.
QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

// Members are destroyed in reverse order of declaration, so the order here matters: the view goes
// before the objects it was given, the store before its presenter, and the temporary folder last,
// after the defaults whose file lies in it.
class HomeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Recent databases are kept in the shared defaults and not in this test's own file, so
        // they are cleared before and after. A leftover entry could bring up the card that the
        // empty page is expected to lack.
        UserDefaults::standard().remove(QStringLiteral("qvl.recentDatabases"));
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        dataWindow->setClock([] { return kNow; });
        store.setPresenter(&presenter);
    }

    void TearDown() override
    {
        home.reset();
        UserDefaults::standard().remove(QStringLiteral("qvl.recentDatabases"));
    }

    // Builds the page from what the store holds and gives it a set size, so that layouts have real
    // widths to work with. The test object keeps ownership: a second call destroys the first view,
    // and references to it no longer hold.
    HomeView& open()
    {
        home = std::make_unique<HomeView>(store, nav, *dataWindow);
        home->resize(1000, 900);
        home->show();
        settle();
        return *home;
    }

    void load(const TeamDatabase& db)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; }));
    }

    // Matches either the accessible name or the text, and gives nullptr when neither fits. The
    // view must be open, and the clicks below use the result directly, so the card and button
    // names have to match exactly.
    QAbstractButton* button(const QString& card, const QString& name)
    {
        for (QAbstractButton* b : home->buttonsOf(card)) {
            if (b->accessibleName() == name || b->text() == name)
                return b;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    test::ScriptedPresenter presenter;
    DatabaseStore store;
    NavigationState nav;
    std::unique_ptr<HomeView> home;
};

TEST_F(HomeViewTest, ANewEmptyNeverSavedDatabase)
{
    HomeView& view = open();
    EXPECT_EQ(view.titleLabel()->text(), store.db().name);
    EXPECT_EQ(view.fileLabel()->text(), QStringLiteral("Not saved yet — use File ▸ Save to choose a location."));
    EXPECT_EQ(view.backupButton(), nullptr);
    ASSERT_EQ(view.statTiles().size(), 6u);
    const QStringList tileTexts = labelTexts(view.statTiles()[4]);
    EXPECT_TRUE(tileTexts.contains(QStringLiteral("0 / 0"))) << tileTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(view.checklistProgress()->value(), 0);
    EXPECT_EQ(view.checklistProgress()->maximum(), 9);
    EXPECT_TRUE(labelTexts(view.card(QStringLiteral("Setup checklist"))).contains(QStringLiteral("0 of 9 complete")));
    EXPECT_TRUE(labelTexts(view.card(QStringLiteral("Upcoming meets")))
                    .contains(QStringLiteral("No upcoming meets. Create one under Meets.")));
    EXPECT_TRUE(labelTexts(view.card(QStringLiteral("Recent results")))
                    .contains(QStringLiteral("No results yet. Import a results file or key results under Results.")));
    EXPECT_TRUE(labelTexts(view.card(QStringLiteral("Today's practice")))
                    .contains(QStringLiteral("Nothing on the practice calendar for today.")));
    // With nothing to list, this card is left out altogether, while the cards above stay and show
    // a sentence instead.
    EXPECT_EQ(view.card(QStringLiteral("Recent databases")), nullptr);
    EXPECT_EQ(view.undoButton()->text(), QStringLiteral("Nothing to undo"));
    EXPECT_FALSE(view.undoButton()->isEnabled());
    EXPECT_FALSE(view.redoButton()->isEnabled());
    EXPECT_TRUE(labelTexts(view.dataWindowLine()).contains(QStringLiteral("· everything in the database")));
}

TEST_F(HomeViewTest, StatTilesKeepOneHeightWhenATitleWraps)
{
    HomeView& view = open();
    // Narrow enough that the longer titles take two lines.
    for (const int width : {1000, 700}) {
        SCOPED_TRACE(width);
        view.resize(width, 900);
        settle();
        // Equal heights alone could still cut a wrapped title short, so each tile is also held
        // against the height its layout needs at the current width.
        const int first = view.statTiles().front()->height();
        for (StatTile* tile : view.statTiles()) {
            EXPECT_EQ(tile->height(), first) << tile->accessibleName().toStdString();
            // And none is shorter than its texts need at its width.
            EXPECT_GE(tile->height(), tile->layout()->totalHeightForWidth(tile->width()))
                << tile->accessibleName().toStdString();
        }
    }
}

TEST_F(HomeViewTest, RowsAndQuickActionsOnlySelectPages)
{
    const test::HomeFixture f = test::makeHomeFixture(kNow);
    load(f.db);
    open();
    // Taken after loading, so that the comparison at the end covers the clicks alone: moving
    // between pages must add no undo step.
    const int undoDepth = int(store.undoStack().size());

    button(QStringLiteral("Setup checklist"), QStringLiteral("Make a backup"))->click();
    EXPECT_EQ(nav.selection(), S::database);
    // A done item still leads to its page.
    button(QStringLiteral("Setup checklist"), QStringLiteral("Add your team"))->click();
    EXPECT_EQ(nav.selection(), S::teams);
    button(QStringLiteral("Quick actions"), QStringLiteral("Score the meet"))->click();
    EXPECT_EQ(nav.selection(), S::scoring);
    button(QStringLiteral("Quick actions"), QStringLiteral("Build relays (in Entries)"))->click();
    EXPECT_EQ(nav.selection(), S::entries);
    button(QStringLiteral("Today's practice"), QStringLiteral("Dryland"))->click();
    EXPECT_EQ(nav.selection(), S::practice);
    // None of the clicks so far picks a meet, so the changes seen below come from the meet rows.
    EXPECT_FALSE(nav.meetID().has_value());

    // A meet row sets the meet first, then the page.
    QStringList order;
    // The order matters to whatever reacts to the page change: with the meet set first, it finds
    // the new meet and not the previous one.
    QObject::connect(&nav, &NavigationState::meetIDChanged, [&] { order.append(QStringLiteral("meet")); });
    QObject::connect(&nav, &NavigationState::selectionChanged, [&] { order.append(QStringLiteral("page")); });
    button(QStringLiteral("Upcoming meets"), QStringLiteral("Spring Invitational"))->click();
    EXPECT_EQ(nav.meetID(), f.spring);
    EXPECT_EQ(nav.selection(), S::entries);
    EXPECT_EQ(order, (QStringList{QStringLiteral("meet"), QStringLiteral("page")}));
    button(QStringLiteral("Recent results"), QStringLiteral("Holiday Open"))->click();
    EXPECT_EQ(nav.meetID(), f.holiday);
    EXPECT_EQ(nav.selection(), S::results);

    EXPECT_EQ(int(store.undoStack().size()), undoDepth);
}

TEST_F(HomeViewTest, ShowsTheListsOfTheDatabase)
{
    const test::HomeFixture f = test::makeHomeFixture(kNow);
    load(f.db);
    HomeView& view = open();
    QStringList upcoming;
    for (QAbstractButton* b : view.buttonsOf(QStringLiteral("Upcoming meets")))
        upcoming.append(b->accessibleName());
    // Sorted by start, on days 0, 5 and 30; the three past meets are absent.
    EXPECT_EQ(upcoming, (QStringList{QStringLiteral("Dual Meet vs Lakeside"), QStringLiteral("Spring Invitational"),
                                     QStringLiteral("Summer Championships")}));
    const QStringList recent = labelTexts(view.card(QStringLiteral("Recent results")));
    EXPECT_TRUE(recent.contains(QStringLiteral("2 lifetime bests")));
    EXPECT_TRUE(recent.contains(QStringLiteral("1 lifetime best")));
    EXPECT_FALSE(recent.contains(QStringLiteral("Snowed-Out Relays")));
    EXPECT_TRUE(labelTexts(view.card(QStringLiteral("Upcoming meets"))).contains(QStringLiteral("8 ind · 2 relays")));
    // The backup is the item still open. The fixture sets no last backup, and setting one brings
    // the count to 9 in the rebuild test below.
    EXPECT_EQ(view.checklistProgress()->value(), 8);
}

TEST_F(HomeViewTest, FollowsTheDataWindow)
{
    load(test::makeHomeFixture(kNow).db);
    HomeView& view = open();
    EXPECT_TRUE(labelTexts(view.statTiles()[2]).contains(QStringLiteral("Meets")));

    DataWindow window = dataWindow->window();
    window.kind = DataWindowKind::pastYear;
    dataWindow->setWindow(window);
    settle();
    EXPECT_TRUE(labelTexts(view.statTiles()[2]).contains(QStringLiteral("Meets (in window)")));
    // These totals ignore the window: six meets, two of them still to come, and three holiday plus
    // four winter swims.
    EXPECT_TRUE(labelTexts(view.dataWindowLine()).contains(QStringLiteral("· 6 meets and 7 swims in the database")));
}

TEST_F(HomeViewTest, AChangeRebuildsOnlyTheSectionsThatShowIt)
{
    const test::HomeFixture f = test::makeHomeFixture(kNow);
    load(f.db);
    HomeView& view = open();
    ASSERT_EQ(view.statTiles().size(), 6u);
    // A QPointer turns null when its widget is deleted, which tells a rebuilt section from a kept
    // one. A plain pointer would dangle, and comparing addresses alone could mislead, since a new
    // widget may be placed where the old one was.
    const QPointer<StatTile> resultsTile = view.statTiles()[3];
    const QPointer<FormCard> recent = view.card(QStringLiteral("Recent results"));
    const QPointer<FormCard> practice = view.card(QStringLiteral("Today's practice"));
    const QPointer<QProgressBar> progress = view.checklistProgress();
    ASSERT_TRUE(recent && practice && progress);
    EXPECT_EQ(progress->value(), 8);
    const qsizetype practiceRows = view.buttonsOf(QStringLiteral("Today's practice")).size();

    // A backup dates the preferences: the checklist follows, the counts
    // over the results stand as they were.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) { d.preferences.lastBackup = kNow; }));
    // The refresh is queued, so the old progress bar is replaced only while this runs.
    settle();
    EXPECT_TRUE(progress.isNull());
    EXPECT_EQ(view.checklistProgress()->value(), 9);
    EXPECT_FALSE(resultsTile.isNull());
    EXPECT_EQ(view.statTiles()[3], resultsTile.data());
    EXPECT_EQ(view.card(QStringLiteral("Recent results")), recent.data());
    EXPECT_FALSE(practice.isNull());

    // A new swim: the counts and the recent results are built again, with it.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) {
        const auto meet = std::find_if(d.meets.begin(), d.meets.end(), [&](const Meet& m) { return m.id == f.winter; });
        // An ASSERT macro returns from the function it stands in, here the lambda and not the
        // test, and it compiles because the lambda returns nothing.
        ASSERT_NE(meet, d.meets.end());
        d.results.append(test::swim(*meet, d.athletes[0], Stroke::back, 50, 40.0));
    }));
    settle();
    EXPECT_TRUE(resultsTile.isNull());
    EXPECT_TRUE(recent.isNull());
    // The fixture's seven swims and the new one make 8, while the winter meet goes from 4 to 5.
    EXPECT_TRUE(labelTexts(view.statTiles()[3]).contains(QStringLiteral("8")));
    const QStringList recentTexts = labelTexts(view.card(QStringLiteral("Recent results")));
    EXPECT_TRUE(std::any_of(recentTexts.begin(), recentTexts.end(),
                            [](const QString& text) { return text.contains(QStringLiteral("5 swims")); }))
        << recentTexts.join(QStringLiteral(" | ")).toStdString();
    // Neither the backup date nor the new swim appears in the practice card, so it is still the
    // widget built when the page opened.
    EXPECT_FALSE(practice.isNull());
    EXPECT_EQ(view.buttonsOf(QStringLiteral("Today's practice")).size(), practiceRows);
}

TEST_F(HomeViewTest, UndoAndRedoFollowTheStacks)
{
    HomeView& view = open();
    // The name given to mutate is what the button shows after "Undo". A new database has no teams,
    // so undo must lead back to none and redo to one.
    EXPECT_TRUE(store.mutate(QStringLiteral("Add Team"), [](TeamDatabase& db) { db.teams.append(Team{}); }));
    settle();
    EXPECT_EQ(view.undoButton()->text(), QStringLiteral("Undo Add Team"));
    EXPECT_TRUE(view.undoButton()->isEnabled());
    EXPECT_FALSE(view.redoButton()->isEnabled());

    view.undoButton()->click();
    settle();
    EXPECT_TRUE(store.db().teams.isEmpty());
    EXPECT_EQ(view.undoButton()->text(), QStringLiteral("Nothing to undo"));
    EXPECT_TRUE(view.redoButton()->isEnabled());
    view.redoButton()->click();
    settle();
    EXPECT_EQ(store.db().teams.size(), 1);
}

TEST_F(HomeViewTest, TheBackupButtonShowsWhileABackupIsDueAndBacksUp)
{
    TeamDatabase db = test::makeHomeFixture(kNow).db;
    db.preferences.backupReminderDays = 0;
    // Made a month ago: a fresh database is not yet due.
    db.createdAt = QDateTime::currentDateTimeUtc().addDays(-30);
    load(db);
    HomeView& view = open();
    EXPECT_EQ(view.backupButton(), nullptr) << "reminders are off";

    // With a reminder after one day, a database about thirty days old is due at once; the 0 set
    // earlier turned reminders off.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) { d.preferences.backupReminderDays = 1; }));
    settle();
    ASSERT_NE(view.backupButton(), nullptr) << "athletes and no backup yet";
    EXPECT_EQ(view.backupButton()->text(), QStringLiteral("Backup is due"));
    EXPECT_FALSE(view.backupButton()->icon().isNull());

    view.backupButton()->click();
    settle();
    EXPECT_TRUE(store.db().preferences.lastBackup.has_value());
    // The new backup date ends the reminder, so the button goes away without the database being
    // loaded again.
    EXPECT_EQ(view.backupButton(), nullptr);
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Backup saved"));
}

TEST_F(HomeViewTest, RecentDatabasesOpenFromTheirCard)
{
    const QString path = dir.filePath(QStringLiteral("Lakeside Masters.rurozu"));
    {
        // A second store writes the file and ends with this block, so the store under test knows
        // nothing of its content and has to read it from disk.
        DatabaseStore other;
        EXPECT_TRUE(other.mutateWithoutUndo([](TeamDatabase& db) { db.name = QStringLiteral("Lakeside Masters"); }));
        ASSERT_TRUE(other.save(path, true));
    }
    RecentDatabases::record(path);
    RecentDatabases::record(dir.filePath(QStringLiteral("Gone.rurozu"))); // no such file
    HomeView& view = open();
    ASSERT_NE(view.card(QStringLiteral("Recent databases")), nullptr);
    const auto links = view.buttonsOf(QStringLiteral("Recent databases"));
    // Two paths were recorded before the page opened, but the one without a file gets no link.
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(qobject_cast<LinkButton*>(links.front())->linkText(), QStringLiteral("Lakeside Masters"));

    links.front()->click();
    // The store opens the file on its own thread; the page shows it after.
    test::waitUntil([&] { return view.titleLabel()->text() == QStringLiteral("Lakeside Masters"); }, 20000,
                    "the home page showing the database opened from its card");
    // The wait watches the title alone. The path and the file label show that the store has also
    // taken the opened file as its current one.
    EXPECT_EQ(store.currentPath(), path);
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Lakeside Masters"));
    EXPECT_EQ(view.fileLabel()->text(), path);
}

} // namespace
} // namespace home_view_test
} // namespace qvl
