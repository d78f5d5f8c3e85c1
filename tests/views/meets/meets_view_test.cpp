/*
 * Drives a real MeetsView against a seeded store and compares three things after each action: what
 * the widgets show, what the store holds and what is kept in defaults. The fixture seeds three
 * meets and selects one of them; a test then calls open() to build the page, acts through its
 * child widgets and reads the result back with current() or stored(). State has to be in place
 * before the page is built, so data, navigation, the chosen tab and import hooks are set ahead of
 * open(). The screenshot tests at the end reuse the same data and differ in tab, colour scheme,
 * list state and zoom.
 */
#include "meets_fixture.h"

#include "common/gui_test_support.h"
#include "ui/appearance.h"
#include "ui/data_window_showing_line.h"
#include "ui/select_all_fields.h"
#include "ui/zoom_environment.h"
#include "views/meets/eligibility_fees_tab.h"
#include "views/meets/events_file_reading_row.h"
#include "views/meets/meet_editor.h"
#include "views/meets/meet_form_controls.h"
#include "views/meets/meet_setup_tab.h"
#include "views/meets/meets_view.h"
#include "views/meets/sessions_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qvl {
namespace {

using test::eventOf;
using test::meetOn;
using test::resultAt;

class MeetsViewTest : public test::MeetsFixture {
protected:
    // The base SetUp runs first because load() and nav work on what the base fixture provides.
    void SetUp() override
    {
        MeetsFixture::SetUp();
        winter = meetOn(QStringLiteral("Winter Open"), -10, -9, QStringLiteral("Aqua Center"));
        // Three entry events and one result event give the "3E/1R" badge that the first test
        // expects.
        winter.events = {eventOf(EventKind::entry, 1, 1), eventOf(EventKind::entry, 2, 1),
                         eventOf(EventKind::entry, 3, 2), eventOf(EventKind::result, 1, 1)};
        Session morning;
        morning.number = 1;
        morning.name = QStringLiteral("Prelims");
        morning.warmupTime = QStringLiteral("7:30");
        morning.startTime = QStringLiteral("8:30");
        morning.maxIndividual = 3;
        // The copy keeps the warm-up and start times and the limit of 3, but it would also share
        // the morning's id, so it gets a new one.
        Session evening = morning;
        evening.id = QUuid::createUuid();
        evening.number = 2;
        evening.name = QStringLiteral("Finals");
        evening.day = 2;
        evening.date = test::day(-9);
        winter.sessions = {morning, evening};
        winter.fees.individualEvent = 6.5;
        winter.fees.relayEvent = 12;
        winter.fees.athleteSurcharge = 2.25;
        // Custom fees start switched on, so the custom row is visible until a test clicks the
        // switch.
        winter.fees.useCustomFees = true;
        winter.fees.customIndividual = 7;
        winter.fees.customRelay = 14;
        winter.fees.customSurcharge = 3;
        winter.city = QStringLiteral("Worcester");
        winter.state = QStringLiteral("MA");
        TeamDatabase db;
        // Stored oldest first, at days -60, -10 and 30, while the list shows the newest first.
        // Winter Open is therefore row 1 wherever a test indexes the list.
        db.meets = {meetOn(QStringLiteral("Autumn Dual"), -60, -60, QStringLiteral("High School Pool")), winter,
                    meetOn(QStringLiteral("Spring Invitational"), 30, 32, QStringLiteral("Aquatics Complex"))};
        for (int i = 0; i < 12; ++i)
            db.results.append(resultAt(winter.id));
        load(db);
        // Selecting the meet before any page exists is what makes open() start with an editor on
        // it.
        nav.setMeetID(winter.id);
    }

    void TearDown() override
    {
        // The page was built on the store, navigation and defaults of the base fixture, so it is
        // destroyed before the base tears them down.
        view.reset();
        // Scheme and palette belong to the whole application; a dark screenshot would otherwise
        // colour the tests that run after it.
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
        MeetsFixture::TearDown();
    }

    // Builds and shows a page on the given tab. The tab travels through defaults, where the new
    // page picks it up, so it is written first. A second call replaces the page, and widget
    // pointers taken from the earlier one are then dangling.
    MeetsView& open(int tab = 0, QSize size = QSize(1180, 760))
    {
        defaults->setValue(MeetEditorModel::tabKey(), tab);
        view = std::make_unique<MeetsView>(store, nav, *dataWindow, *defaults);
        // Each confirmation is answered yes without a dialog, and its message is kept in asked for
        // the test to compare.
        view->model().setConfirm([this](const QString& message, const QString&) {
            asked.append(message);
            return true;
        });
        view->resize(size);
        view->show();
        test::settle(100);
        return *view;
    }

    template <typename T>
    T* find(const char* name) const
    {
        return view->findChild<T*>(QString::fromLatin1(name));
    }

    // Returns a copy of the stored meet, fresh at each call. It dereferences the lookup, so it
    // needs the meet to exist; after a deletion use stored() instead.
    Meet current() const { return *stored(winter.id); }

    // Changes the winter meet directly in the store, past the page and the undo stack, to set up
    // values that the form would not produce itself.
    void edit(const std::function<void(Meet&)>& change)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            for (Meet& m : db.meets) {
                if (m.id == winter.id)
                    change(m);
            }
        }));
    }

    Meet winter;
    std::unique_ptr<MeetsView> view;
    QStringList asked;
};

TEST_F(MeetsViewTest, OpensOnTheNavigationsMeetWithItsRows)
{
    MeetsView& page = open();
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->model().meetID(), winter.id);
    EXPECT_EQ(page.list()->count(), 3);
    EXPECT_EQ(page.list()->item(0)->text(), QStringLiteral("Spring Invitational"));
    EXPECT_TRUE(page.list()->item(1)->isSelected());
    EXPECT_EQ(page.editor()->tabBadge(1), QStringLiteral("3E/1R"));
    EXPECT_EQ(page.editor()->tabBadge(2), QStringLiteral("2"));
    // No import hooks are installed here, and the page then has no button at all, rather than a
    // hidden one.
    EXPECT_FALSE(page.eventsFromFileButton()) << "no import until the events reader is there";
    EXPECT_FALSE(page.showEarlierBox()->isVisibleTo(&page)) << "all time";
}

TEST_F(MeetsViewTest, ShowingStoredValuesNeverWrites)
{
    // These values lie outside what the controls offer. A control that clamped its value or fell
    // back to a first choice while loading, and then wrote that back, would damage the stored
    // meet.
    edit([](Meet& m) {
        m.lanes = 20;
        m.courseMode.raw = QStringLiteral("LY");
        m.meetTypeCode = QStringLiteral("ZZ");
        m.hostLSC = QStringLiteral("QQ");
        m.eligibility.maxIndividualEntries = 35;
        m.sessions[1].number = 41;
    });
    // Taken after the edit, so that any later change of the revision comes from merely opening
    // pages.
    const quint64 revision = store.revision();
    for (int tab : {0, 2, 3}) {
        MeetsView& page = open(tab);
        EXPECT_EQ(page.editor()->shownTab(), tab);
        test::settle(50);
    }
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(current().lanes, 20);
    EXPECT_EQ(current().courseMode.raw, QStringLiteral("LY"));
    EXPECT_EQ(current().sessions[1].number, 41);

    open(0);
    auto* setup = view->findChild<MeetSetupTab*>();
    ASSERT_TRUE(setup);
    // Index -1 is Qt's "no current item": a code missing from the choices is shown as no
    // selection, not as the nearest entry.
    EXPECT_EQ(setup->courseBox()->currentIndex(), -1);
    EXPECT_EQ(setup->meetTypeBox()->currentIndex(), -1);
    EXPECT_EQ(setup->lscBox()->currentIndex(), -1);
    EXPECT_EQ(setup->lanesStepper()->label()->text(), QStringLiteral("Lanes: 20"));
    // The label shows 20 unclamped, yet the value is already at or beyond the top of the range, so
    // stepping up is disabled.
    EXPECT_FALSE(setup->lanesStepper()->upButton()->isEnabled());
    // section(" · ", 1) drops the text before the first separator and keeps the rest, so the check
    // covers just the course part.
    EXPECT_EQ(view->editor()->subtitleLabel()->text().section(QStringLiteral(" · "), 1),
              QStringLiteral("LY — multi-course cuts"));
    open(2);
    auto* sessions = view->findChild<SessionsTab*>();
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->rows().size(), 2u);
    EXPECT_EQ(sessions->rows()[1].number->label()->text(), QStringLiteral("#41"));
    EXPECT_EQ(store.revision(), revision);
}

TEST_F(MeetsViewTest, TypingWritesEachKeystrokeAndKeepsTheField)
{
    MeetsView& page = open(0);
    auto* setup = page.findChild<MeetSetupTab*>();
    QLineEdit* name = setup->nameField();
    name->setFocus();
    // With the old name selected, the first key replaces it: "W", "Wi", "Win". The next keys then
    // append, which works only if the write and refresh leave the cursor and focus in place.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Win"));
    // Read without settling in between, so the write has to happen during the key press and not on
    // a timer.
    EXPECT_EQ(current().name, QStringLiteral("Win"));
    QTest::keyClicks(name, QStringLiteral(" 2"));
    EXPECT_EQ(current().name, QStringLiteral("Win 2"));
    EXPECT_EQ(name->text(), QStringLiteral("Win 2"));
    EXPECT_EQ(page.editor()->titleLabel()->text(), QStringLiteral("Win 2"));
    EXPECT_EQ(page.list()->item(1)->text(), QStringLiteral("Win 2"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Meet"));

    // The pool factor takes only numbers, when the field is committed.
    SelectAllDoubleField* factor = setup->poolFactorField();
    factor->setFocus();
    factor->selectAll();
    QTest::keyClicks(factor, QStringLiteral("abc"));
    QTest::keyClick(factor, Qt::Key_Return);
    EXPECT_EQ(current().nonConformingFactor, 0);
    factor->selectAll();
    QTest::keyClicks(factor, QStringLiteral("0.75"));
    QTest::keyClick(factor, Qt::Key_Return);
    // 0.75 is 1/2 + 1/4 and has an exact binary form, so comparing doubles with == is sound here.
    EXPECT_EQ(current().nonConformingFactor, 0.75);
}

namespace meets_view_test {
// The region of each paint of a widget, as it arrives.
class PaintRegions : public QObject {
public:
    // Union of the regions from all paint events seen so far; it is not reset between keys.
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The cast is valid only once the type is known to be Paint.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on, so the watched widget still paints normally.
        return false;
    }
};
} // namespace meets_view_test

TEST_F(MeetsViewTest, AKeyInTheNameRepaintsTheMeetsRowNotTheList)
{
    MeetsView& page = open(0);
    QLineEdit* name = page.findChild<MeetSetupTab*>()->nameField();
    name->setFocus();
    name->end(false);
    // Lets the repaints caused by focus and cursor movement finish before the filter starts
    // recording.
    test::settle(50);
    QListWidget* list = page.list();
    // The rectangle is in viewport coordinates, the same as the paint regions, because an item
    // view paints on its viewport and not on the list widget itself.
    const QRect row = list->visualItemRect(list->item(1));
    // A row partly scrolled out would have its paints clipped, and the comparison below would mean
    // little.
    ASSERT_TRUE(list->viewport()->rect().contains(row));
    meets_view_test::PaintRegions regions;
    list->viewport()->installEventFilter(&regions);
    // Key_A without Shift types "a", the backspace removes it and Key_B leaves "b", hence "Winter
    // Openb".
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Backspace, Qt::Key_B}) {
        QTest::keyClick(name, key);
        // The repaints (and whatever the list queued for later) run.
        test::settle(30);
    }
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Winter Openb"));
    EXPECT_FALSE(regions.painted.isEmpty()) << "the meet's row shows its new name";
    // The bounding rectangle is stricter than the region: two small paints above and below the row
    // would fail even with nothing between them.
    EXPECT_TRUE(QRegion(row).contains(regions.painted.boundingRect()))
        << "painted " << regions.painted.boundingRect().height() << " px of the list; the row is " << row.height();
}

namespace meets_view_test {
// What the list shows: each row's record, title, line and selection, in order.
std::vector<std::string> shownRows(QListWidget* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        // UserRole + 2 holds the line under the title and UserRole + 1 the id of the record. With
        // the id included, two rows of equal text but different records do not compare equal.
        QString row = item->text() + QStringLiteral(" | ") + item->data(Qt::UserRole + 2).toString()
            + QStringLiteral(" | ") + item->data(Qt::UserRole + 1).toUuid().toString()
            + (item->isSelected() ? QStringLiteral(" selected") : QString());
        rows.push_back(row.toStdString());
    }
    return rows;
}
} // namespace meets_view_test

// Keys typed into the name refresh the meet's row alone, a rename that takes
// it out of the search and its undo the whole list: after each, the list
// shows what a page opened afresh on the same search shows.
TEST_F(MeetsViewTest, TypedNameShowsTheRowsAFreshPageShows)
{
    MeetsView& page = open(0);
    // "in" matches "Winter Open" and "Spring Invitational" but not "Autumn Dual", so the search
    // starts with 2 rows.
    page.model().setSearch(QStringLiteral("in"));
    QLineEdit* name = page.findChild<MeetSetupTab*>()->nameField();
    name->setFocus();
    name->end(false);
    // Builds a second page on the same store, with the search and selection copied from the live
    // one. The selection has to match because shownRows() marks selected rows.
    const auto freshRows = [this] {
        MeetsView fresh(store, nav, *dataWindow, *defaults);
        fresh.model().setSearch(view->model().search());
        fresh.model().setSelection(view->model().selection());
        return meets_view_test::shownRows(fresh.list());
    };
    const struct {
        const char* step;
        std::function<void()> act;
        int rows;
    } steps[] = {
        {"a letter", [&] { QTest::keyClick(name, Qt::Key_S); }, 2},
        {"a backspace", [&] { QTest::keyClick(name, Qt::Key_Backspace); }, 2},
        {"a name that leaves the search",
         [&] {
             // The row leaves the list while the typing goes on, so the editor and its name field
             // must outlive the row. One row remains, Spring Invitational.
             name->selectAll();
             QTest::keyClicks(name, QStringLiteral("Summer Cup"));
         },
         1},
        {"the typing undone", [&] { store.undo(); }, 2},
    };
    // The steps build on each other, so their order matters: each starts from the name the
    // previous one left.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        EXPECT_EQ(meets_view_test::shownRows(page.list()), freshRows());
        EXPECT_EQ(page.list()->count(), step.rows);
    }
    EXPECT_EQ(current().name, QStringLiteral("Winter Open"));
}

TEST_F(MeetsViewTest, SessionsTabAddsAndEditsRows)
{
    MeetsView& page = open(2);
    auto* sessions = page.findChild<SessionsTab*>();
    sessions->addButton()->click();
    test::settle(50);
    ASSERT_EQ(sessions->rows().size(), 3u);
    EXPECT_EQ(sessions->rows()[2].name->text(), QStringLiteral("Session 3"));
    EXPECT_EQ(page.editor()->tabBadge(2), QStringLiteral("3"));
    sessions->rows()[0].number->upButton()->click();
    test::settle(50);
    // Numbered 2 now, it stays before the other 2 only by stored order.
    EXPECT_EQ(current().sessions[0].number, 2);
    // Row 0 is still Prelims although its number now equals that of Finals. rows() is asked again
    // after each change, not kept.
    sessions->rows()[0].remove->click();
    test::settle(50);
    EXPECT_EQ(current().sessions.size(), 2u);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Session"));
}

TEST_F(MeetsViewTest, CustomFeeRowFollowsTheSwitch)
{
    MeetsView& page = open(3);
    auto* tab = page.findChild<EligibilityFeesTab*>();
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->customRow()->isVisibleTo(tab));
    tab->customSwitch()->click();
    EXPECT_FALSE(current().fees.useCustomFees);
    EXPECT_FALSE(tab->customRow()->isVisibleTo(tab));
    // Switching custom fees off hides the row but keeps its amounts, so the 14 from SetUp is there
    // when it is switched on again.
    EXPECT_EQ(current().fees.customRelay, 14);
    EXPECT_EQ(tab->limitStepper(EligibilityFeesModel::Limit::maxRelay)->label()->text(),
              QStringLiteral("Max relay: no limit"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Meet"));
}

TEST_F(MeetsViewTest, FrameButtonsAndTheHiddenList)
{
    MeetsView& page = open(0);
    page.editor()->tabButton(5)->click();
    // This is the key open() writes, so a clicked tab is also the one the next page starts on.
    EXPECT_EQ(defaults->integerValue(MeetEditorModel::tabKey()), 5);
    EXPECT_EQ(page.editor()->shownTab(), 5);
    page.editor()->resultsButton()->click();
    EXPECT_EQ(nav.selection(), SidebarItem::results);

    ASSERT_TRUE(page.editor()->hideButton());
    EXPECT_EQ(page.editor()->hideButton()->accessibleName(), QStringLiteral("Hide Meets"));
    page.editor()->hideButton()->click();
    test::settle(50);
    EXPECT_FALSE(page.listColumn()->isVisible());
    EXPECT_EQ(page.editor()->hideButton()->accessibleName(), QStringLiteral("Show Meets"));
    // The button that shows the list again sits in the editor, so clearing the selection has to
    // bring the column back by itself.
    page.model().setSelection({});
    EXPECT_TRUE(page.listColumn()->isVisible());
}

TEST_F(MeetsViewTest, DeleteKeyAndDataWindowLine)
{
    setWindow(DataWindowKind::pastYear);
    MeetsView& page = open(0);
    EXPECT_TRUE(page.showEarlierBox()->isVisibleTo(&page));
    page.showEarlierBox()->click();
    EXPECT_TRUE(page.model().showEarlier());
    // Changing the data window while the page is open clears the "show earlier" choice made for
    // the former window.
    setWindow(DataWindowKind::past3Years);
    EXPECT_FALSE(page.showEarlierBox()->isChecked());

    page.list()->setFocus();
    QTest::keyClick(page.list(), Qt::Key_Delete);
    // Comparing the whole list also proves that the question was asked exactly once.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete Winter Open?")});
    EXPECT_FALSE(stored(winter.id));
    // The editor is checked after the event loop has run, since the page may drop it later than
    // the store drops the meet.
    test::settle(50);
    EXPECT_FALSE(page.editor());
}

TEST_F(MeetsViewTest, EventsFromFileButtonOpensTheSheet)
{
    int sheets = 0;
    MeetEventsImportHooks hooks;
    // Opens no file; it wraps the path and target in a request, so the test can check that the
    // target arrives at the sheet.
    hooks.readRequest = [](const QString& path, const std::optional<QUuid>& target) {
        return MeetEventsImportRequest{path, target, {}};
    };
    hooks.presentSheet = [&](QWidget*, const MeetEventsImportRequest& request, std::function<void()> done,
                             std::function<void()> dismissed) {
        ++sheets;
        EXPECT_EQ(request.targetMeetID, winter.id);
        // The sheet reports done and then dismissed at once, which ends the request; the button
        // returns and eventsRequest() is empty again.
        done();
        dismissed();
    };
    setMeetEventsImportHooks(hooks);
    // Stands in for the dialogs: choosing a file gives a fixed path at once, so the click goes
    // straight on to the reading step.
    struct Presenter : StorePresenter {
        void showWarning(const QString&, const QString&) override {}
        int ask(const QString&, const QString&, const QStringList&) override { return 0; }
        std::optional<QString> chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
        std::optional<QString> chooseOpenFile(const QString&, const QStringList&, const QString&) override
        {
            return QStringLiteral("/tmp/meet.ev3");
        }
    } presenter;
    store.setPresenter(&presenter);
    MeetsView& page = open(0);
    ASSERT_TRUE(page.eventsFromFileButton());
    ASSERT_TRUE(page.eventsFileReadingRow());
    EXPECT_TRUE(page.eventsFileReadingRow()->isHidden());
    page.eventsFromFileButton()->click();
    // The file is read on a worker first; the row stands in for the button.
    EXPECT_TRUE(page.eventsFromFileButton()->isHidden());
    EXPECT_FALSE(page.eventsFileReadingRow()->isHidden());
    ASSERT_TRUE(test::waitUntil([&] { return sheets == 1; }, 10000));
    EXPECT_FALSE(page.eventsFromFileButton()->isHidden());
    EXPECT_TRUE(page.eventsFileReadingRow()->isHidden());
    EXPECT_FALSE(page.model().eventsRequest());
    // The hooks outlive the test and hold a reference to the local counter, and the presenter is a
    // local too, so both are detached before the scope ends.
    setMeetEventsImportHooks({});
    store.setPresenter(nullptr);
}

// ----- pictures ------------------------------------------------------------------------------------

class MeetsShotsTest : public MeetsViewTest {
protected:
    // Takes one picture of the page. Locale, scheme and list state are set before open() so that
    // the page is built with them; the name gets "-dark" or "-light" appended, as in
    // "meets/list-setup-dark".
    void shoot(const QString& name, int tab, bool hidden, bool dark, double zoom = 1.0)
    {
        // Remembers the current default locale. It applies to the whole process and TearDown does
        // not restore it, so it is put back after the picture.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        defaults->setValue(MeetsPageModel::listHiddenKey(), hidden);
        // The window grows with the zoom: 1.25 gives 1475 x 975, so the zoomed page has the same
        // room in its own units as at 1.0.
        MeetsView& page = open(tab, QSize(int(1180 * zoom), int(780 * zoom)));
        page.setPalette(scheme);
        if (zoom != 1.0) {
            ZoomEnvironment::setZoom(&page, zoom);
            ZoomEnvironment::notifyChanged(&page);
        }
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("meets/") + name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                              &scheme);
        QLocale::setDefault(saved);
    }
};

TEST_F(MeetsShotsTest, ListAndSetup)
{
    // The second round replaces the page of the first, so each scheme gets a newly built page.
    for (bool dark : {false, true})
        shoot(QStringLiteral("list-setup"), 0, false, dark);
}

TEST_F(MeetsShotsTest, ListHidden)
{
    for (bool dark : {false, true})
        shoot(QStringLiteral("list-hidden"), 0, true, dark);
}

TEST_F(MeetsShotsTest, Sessions)
{
    for (bool dark : {false, true})
        shoot(QStringLiteral("sessions"), 2, false, dark);
}

TEST_F(MeetsShotsTest, EligibilityAndCustomFees)
{
    for (bool dark : {false, true})
        shoot(QStringLiteral("eligibility-fees"), 3, false, dark);
}

TEST_F(MeetsShotsTest, ZoomedSetup)
{
    // Taken in the light scheme only, with the name ending in "zoom125-light".
    shoot(QStringLiteral("list-setup-zoom125"), 0, false, false, 1.25);
}

} // namespace
} // namespace qvl
