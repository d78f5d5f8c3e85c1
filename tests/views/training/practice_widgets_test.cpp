// The practice page's widgets off screen: the shared pickers and toggles,
// the painted month calendar, the day panel's list, preview, keys and menus,
// and pictures of the page in both appearances.

#include "views/training/common/practice_pickers.h"
#include "views/training/practice/practice_day_panel.h"
#include "views/training/practice/practice_manager_view.h"
#include "views/training/practice/practice_month_calendar.h"

#include "analysis/practice/practice_text.h"
#include "common/gui_test_support.h"
#include "platform/user_defaults.h"
#include "reports/output/html_report.h"
#include "common/test_store.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "ui/ui_scale.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace practice_widgets_test {
namespace {

// These tests run the practice page's widgets with a real store behind them and act on them by
// clicks, keys and signals. Pickers and toggles hold a pair of functions, one to read the bound
// value and one to write it, so the tests can see exactly when a widget writes. The page tests go
// from a selection in the day list through the model to the buttons, preview, menus and editor.
// Changes to the store come back as redraws, which need the event loop to run. Style, locale,
// palette and the sheet maker are shared by the whole process and are set up and reset by the
// fixture.
QDateTime local(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

class PracticeWidgetsTest : public ::testing::Test {
protected:
    // The declaration order matters, because members are destroyed in reverse. The defaults file
    // lies in this directory, and the scale and window stores are built on the defaults object, so
    // both go before it and the directory goes last.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<DataWindowStore> window;
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    Team alpha;
    QList<PracticeCalendarEntry> today;

    void SetUp() override
    {
        // A fixed style keeps sizes and pictures from following the desktop the tests run on.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        scale = std::make_unique<UIScale>(*defaults, nullptr);
        window = std::make_unique<DataWindowStore>(*defaults);
        alpha.code = QStringLiteral("A");
        alpha.name = QStringLiteral("Alpha");
        TeamDatabase db;
        db.teams = {alpha};
        // The practices are put on today's date because the page tests open the page without
        // choosing a day and expect to find them there.
        const QDateTime day = sharedGregorianCalendar().startOfDay(QDateTime::currentDateTime());
        // The second title holds an ampersand and a tag, characters that menus, labels and rich
        // text can treat specially. The delete question is later expected to show them unchanged.
        for (const char* title : {"Aerobic base", "Sprint & turns <b>"}) {
            PracticeCalendarEntry e;
            e.date = day;
            e.title = QString::fromUtf8(title);
            e.body = QStringLiteral("Warm-up\n4x100 free\n8x50 kick on 1:00");
            e.teamID = alpha.id;
            e.teamNameSnapshot = alpha.name;
            e.session = DaySession::am;
            // The list is empty for the first entry and holds one for the second, so they are
            // created one second apart. Date and session are equal, and the tests count on row n
            // showing today[n].
            e.createdAt = day.addSecs(today.size());
            today.append(e);
            db.practiceEntries.append(e);
        }
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; }));
    }

    void TearDown() override
    {
        // Takes away an editor a test may have registered. That function refers to a local
        // counter, which is gone once the test body ends.
        setPracticeSheetMaker(PracticeSheet::editor, {});
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
        QLocale::setDefault(QLocale::c());
    }
};

TEST_F(PracticeWidgetsTest, TeamPickerWritesOnlyOnTheUsersChoice)
{
    // The picker is bound to an ID the store does not know, and must neither show a wrong row nor
    // overwrite the value.
    std::optional<QUuid> bound = QUuid::createUuid(); // a team that is gone
    int writes = 0;
    PracticeTeamPicker picker(store, QStringLiteral("Team"),
                              {[&] { return bound; },
                               [&](const std::optional<QUuid>& v) {
                                   bound = v;
                                   ++writes;
                               }},
                              QStringLiteral("No team"));
    QComboBox* combo = picker.comboBox();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("No team"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("A — Alpha"));
    // Index -1 keeps "unknown team" apart from row 0, which means that no team was chosen.
    EXPECT_EQ(combo->currentIndex(), -1); // not offered: no selection, still bound

    // A redraw after a change elsewhere keeps the unknown value.
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) { d.teams.append(Team{}); }));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(writes, 0);

    // Setting the index from code changes the display without sending activated. The picker writes
    // on activated, so its own redraws cannot change the bound value.
    combo->setCurrentIndex(0); // not the user's choice
    EXPECT_EQ(writes, 0);
    // Stands in for the user picking row 2, which is Alpha.
    Q_EMIT combo->activated(2);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(bound, std::optional<QUuid>(alpha.id));
    Q_EMIT combo->activated(0);
    // Row 0 writes an empty optional, not a null ID.
    EXPECT_EQ(bound, std::nullopt);
}

TEST_F(PracticeWidgetsTest, GroupPickerFollowsItsTeam)
{
    PracticeGroup mine;
    mine.name = QStringLiteral("Mine");
    mine.teamID = alpha.id;
    PracticeGroup other;
    other.name = QStringLiteral("Other");
    other.teamID = QUuid::createUuid();
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.practiceGroups = {mine, other}; }));
    std::optional<QUuid> bound = other.id;
    // With no team the rows are the whole-team row, "Mine" and "Other", so the bound group is
    // found at index 2.
    PracticeGroupPicker picker(store, QStringLiteral("Group"),
                               {[&] { return bound; }, [&](const std::optional<QUuid>& v) { bound = v; }},
                               std::nullopt);
    EXPECT_EQ(picker.comboBox()->count(), 3);
    EXPECT_EQ(picker.comboBox()->currentIndex(), 2);
    // "Other" belongs to a different team and leaves the list, so two rows remain and the bound
    // group has none to select.
    picker.setTeamID(alpha.id);
    EXPECT_EQ(picker.comboBox()->count(), 2);
    EXPECT_EQ(picker.comboBox()->currentIndex(), -1);
    EXPECT_EQ(bound, std::optional<QUuid>(other.id)); // the caller clears it, not the picker
}

TEST_F(PracticeWidgetsTest, TogglesKeepTheirOrderAndEditTheBoundSet)
{
    // Given out of order on purpose: the boxes must follow the fixed equipment order, whatever is
    // in the set.
    std::set<EquipmentItem> items = {EquipmentItem::sticks, EquipmentItem::fins, EquipmentItem::cords};
    PracticeEquipmentToggles equipment({[&] { return items; }, [&](const std::set<EquipmentItem>& v) { items = v; }});
    equipment.resize(600, 200);
    ASSERT_EQ(equipment.checkBoxes().size(), 13);
    EXPECT_EQ(equipment.checkBoxes().first()->text(), QStringLiteral("Fins"));
    EXPECT_EQ(equipment.checkBoxes().last()->text(), QStringLiteral("Sticks"));
    EXPECT_TRUE(equipment.checkBoxes()[0]->isChecked());
    EXPECT_FALSE(equipment.checkBoxes()[1]->isChecked());
    // Box 9 is the one for cords, the third item in the bound set.
    EXPECT_TRUE(equipment.checkBoxes()[9]->isChecked());
    // Four columns take 560 points and a fifth would need 700.
    EXPECT_EQ(equipment.columnCount(), 4); // 140-point columns in 600
    // A click adds the missing item through the setter, and the next click removes one that was
    // set. The checks read the bound set itself, not the boxes.
    equipment.checkBoxes()[1]->click();
    EXPECT_EQ(items.count(EquipmentItem::paddles), 1u);
    equipment.checkBoxes()[0]->click();
    EXPECT_EQ(items.count(EquipmentItem::fins), 0u);

    std::set<DayOfWeek> days;
    PracticeWeekdayToggles week({[&] { return days; }, [&](const std::set<DayOfWeek>& v) { days = v; }});
    ASSERT_EQ(week.buttons().size(), 7);
    EXPECT_EQ(week.buttons().first()->text(), QStringLiteral("Mon"));
    EXPECT_EQ(week.buttons().last()->text(), QStringLiteral("Sun"));
    // The last button is Sunday, whose raw value is 1, so a button must write its own day and not
    // its position.
    week.buttons().last()->click();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(dayOfWeekRawValue(*days.begin()), 1);
    EXPECT_TRUE(week.buttons().last()->isChecked());

    // The setter writes to a different variable from the one the getter reads, so the value sent
    // by the picker can be told apart from the value it started with.
    std::optional<DaySession> chosen;
    DaySession session = DaySession::pm;
    PracticeSessionPicker sessions({[&] { return session; }, [&](const DaySession& v) { chosen = v; }});
    EXPECT_EQ(sessions.comboBox()->currentIndex(), 2);
    // Row 1 is AM, after "Single session".
    Q_EMIT sessions.comboBox()->activated(1);
    EXPECT_EQ(chosen, DaySession::am);
}

TEST_F(PracticeWidgetsTest, CalendarCardsAreClickableAndBlanksInert)
{
    PracticeMonthCalendar calendar;
    // August needs 6 + 31 + 5 = 42 cells, so six rows of cards have to share this height.
    calendar.resize(600, 500);
    // August 2026 with Sunday first: six blanks before the 1st.
    const auto cells = PracticeMonthGrid::cells(local(2026, 8, 1), local(2026, 8, 3), {}, local(2026, 8, 3),
                                                Qt::Sunday);
    // The header and the cells are made with the same first weekday. Setting them from different
    // ones would put dates under the wrong names.
    calendar.setMonth(PracticeMonthGrid::weekdaySymbols(Qt::Sunday), cells);
    QSignalSpy picked(&calendar, &PracticeMonthCalendar::daySelected);
    // Cell 2 is one of the leading blanks, so a click there must send no signal.
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.cellRect(2).center().toPoint());
    EXPECT_EQ(picked.count(), 0);
    // An empty corner of the 1st's card.
    const QRectF first = calendar.cellRect(6);
    // Three points in from the corner there is no text to hit, so this shows that the whole card
    // takes the click and not just the number.
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, (first.bottomRight() - QPointF(3, 3)).toPoint());
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.first().first().toDateTime(), local(2026, 8, 1));
    EXPECT_GE(calendar.cellRect(6).height(), 58);
}

TEST_F(PracticeWidgetsTest, DayPanelListPreviewKeysAndMenus)
{
    PracticeManagerView page(store, *window, scale.get(), [](const HTMLReport&, const TeamDatabase&) {});
    page.resize(1000, 700);
    page.show();
    QStringList asked;
    // Records the question and answers no. The Delete key can then be tested while both practices
    // stay in the list for the steps that follow.
    page.model().setConfirm([&](const QString& message, const QString& detail, const QString&) {
        asked << message << detail;
        return false;
    });
    PracticeDayPanel* panel = page.dayPanel();
    QListView* list = panel->list();
    ASSERT_EQ(panel->rows()->rowCount(), 2);
    EXPECT_FALSE(panel->preview()->isVisible());
    // With nothing selected there is nothing to edit, while printing below is still offered for
    // the day.
    EXPECT_FALSE(panel->editButton()->isEnabled());
    // Nothing selected on the shown day: nothing to duplicate or delete.
    EXPECT_FALSE(panel->duplicateButton()->isEnabled());
    EXPECT_FALSE(panel->deleteButton()->isEnabled());
    EXPECT_TRUE(panel->printButton()->isEnabled());
    // No editor registered yet: nothing offers to open one.
    EXPECT_FALSE(panel->newButton()->isEnabled());

    // Selects the row as a click would, replacing the old selection. The model's set of IDs must
    // follow at once.
    list->selectionModel()->select(panel->rows()->index(1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(page.model().selectedEntries(), QSet<QUuid>{today[1].id});
    EXPECT_TRUE(panel->preview()->isVisible());
    EXPECT_EQ(panel->preview()->toPlainText(), practiceCalendarEntryFullText(today[1]));
    EXPECT_TRUE(panel->copyButton()->isEnabled());
    EXPECT_TRUE(panel->duplicateButton()->isEnabled());
    EXPECT_TRUE(panel->deleteButton()->isEnabled());

    // The selection survives a redraw from the store.
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) { d.name = QStringLiteral("Renamed"); }));
    test::settle(50);
    EXPECT_TRUE(list->selectionModel()->isSelected(panel->rows()->index(1)));

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    // The title appears with its ampersand and tag as typed, and the date is written in the same
    // slash format as elsewhere.
    EXPECT_EQ(asked, (QStringList{"Delete practice?", "\"Sprint & turns <b>\" on "
                                                          + sharedSlashDateFormatter().string(today[1].date)
                                                          + " will be removed."}));

    // Over empty space every item is off; on two rows only Duplicate and
    // Delete… are on.
    QMenu empty;
    // Two short rows leave the bottom of the list free, so a point 3 pixels above its lower edge
    // hits no practice and gives no targets.
    panel->fillContextMenu(empty, panel->contextTargets(QPoint(5, list->viewport()->height() - 3)));
    for (QAction* action : empty.actions())
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << action->text().toStdString();
    QMenu two;
    // The targets are passed in directly, so the menu is tested for two practices while one row is
    // selected.
    panel->fillContextMenu(two, {today[0].id, today[1].id});
    QStringList enabled;
    for (QAction* action : two.actions()) {
        // Separators are left out, since they count as actions of the menu too.
        if (action->isEnabled() && !action->isSeparator())
            enabled << action->text();
    }
    EXPECT_EQ(enabled, (QStringList{"Duplicate", "Delete…"}));

    // Two selected: "Delete 2"; Return opens nothing.
    list->selectAll();
    EXPECT_EQ(panel->deleteButton()->text(), QStringLiteral("Delete 2"));
    int opened = 0;
    // The maker counts the request and calls closed at once, like an editor that is opened and
    // shut straight away.
    setPracticeSheetMaker(PracticeSheet::editor,
                          [&](QWidget*, StoreFace&, const PracticeSheetRequest&, std::function<void()> closed) {
                              ++opened;
                              closed();
                          });
    // The maker was registered while the page was already open, so the page is refreshed to take
    // notice of it.
    page.refresh();
    // Two rows are still selected and the editor takes one practice, so Return must do nothing.
    // The wait gives a late opening time to show up.
    QTest::keyClick(list, Qt::Key_Return);
    test::settle(50);
    EXPECT_EQ(opened, 0);
    list->selectionModel()->select(panel->rows()->index(0), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(list, Qt::Key_Return);
    // Waits for up to two seconds, because the editor need not open within the key press itself.
    EXPECT_TRUE(test::waitUntil([&] { return opened == 1; }, 2000));
    // Calling closed has to clear the entry being edited, otherwise the page would go on as if the
    // editor were open.
    EXPECT_FALSE(page.model().editingEntry().has_value()); // closed again
}

TEST_F(PracticeWidgetsTest, BadgeTakesTheAccentOfTheAppearance)
{
    for (const bool dark : {false, true}) {
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        PracticeManagerView page(store, *window, scale.get(), {});
        // The palette is set on the page alone and the application's scheme is left as it is, so
        // the badge colour has to come from the widget's palette.
        page.setPalette(scheme);
        page.resize(1000, 700);
        page.show();
        test::settle(50);
        QListView* list = page.dayPanel()->list();
        // Takes a picture of just the first row, so accent colour elsewhere on the page cannot
        // make the test pass.
        const QImage row = list->viewport()->grab(list->visualRect(page.dayPanel()->rows()->index(0))).toImage();
        const QColor accent = kit::accent(scheme);
        int near = 0;
        for (int y = 0; y < row.height(); ++y) {
            for (int x = 0; x < row.width(); ++x) {
                const QColor c = row.pixelColor(x, y);
                // The three channel differences are added up, which lets slightly blended pixels
                // count: 10 + 10 + 10 = 30 is near enough, 15 + 15 + 15 = 45 is not.
                if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green())
                        + std::abs(c.blue() - accent.blue())
                    < 40)
                    ++near;
            }
        }
        // More than ten pixels are asked for, so a few stray matches do not pass as a badge.
        EXPECT_GT(near, 10) << (dark ? "dark" : "light");
    }
}

TEST_F(PracticeWidgetsTest, PicturesInBothAppearances)
{
    // A second practice day and an empty day, at the page size of the
    // smallest window and at zoom 1.5.
    PracticeCalendarEntry other = today[0];
    // The entry is a copy of today's first one and needs its own ID, as selection and editing find
    // practices by ID.
    other.id = QUuid::createUuid();
    // Two days back leaves tomorrow without a practice, and tomorrow is the empty day shown
    // further down.
    other.date = today[0].date.addDays(-2);
    other.title = QStringLiteral("Recovery");
    other.body = QStringLiteral("10x200 easy");
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.practiceEntries.append(other); }));
    installKitSymbols();
    // Two zooms and two appearances make four pages, with two pictures each.
    for (const double zoom : {1.0, 1.5}) {
        for (const bool dark : {false, true}) {
            applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const QPalette scheme = dark ? darkPalette() : lightPalette();
            // Set before the page is built, so that it is laid out at this zoom from the start.
            scale->setContentFactor(zoom);
            PracticeManagerView page(store, *window, scale.get(), [](const HTMLReport&, const TeamDatabase&) {});
            page.setPalette(scheme);
            // The size grows with the zoom: 860 x 640 at 1.0 and 1290 x 960 at 1.5.
            page.resize(int(860 * zoom), int(640 * zoom));
            page.show();
            test::settle(50);
            page.dayPanel()->list()->selectionModel()->select(page.dayPanel()->rows()->index(0),
                                                              QItemSelectionModel::ClearAndSelect);
            test::settle(50);
            // Gives names such as "-z1-light" and "-z1.5-dark", so the pictures do not overwrite
            // each other.
            const QString suffix = QStringLiteral("-z%1-%2").arg(zoom).arg(dark ? "dark" : "light");
            test::checkScreenshot(page, QStringLiteral("practice/day") + suffix, &scheme);
            EXPECT_GE(page.dayPanel()->width(), kit::zoomedPixels(340, zoom));
            // The calendar's least width is the same 440 at both zooms, unlike the day panel's,
            // which is scaled in the line above.
            EXPECT_GE(page.calendar()->width(), 440);

            // The day is changed through the model, so the page is refreshed by hand before the
            // empty state is checked.
            page.model().selectDay(today[0].date.addDays(1));
            page.refresh();
            test::settle(50);
            EXPECT_TRUE(page.dayPanel()->emptyState()->isVisible());
            EXPECT_EQ(page.dayPanel()->summaryLabel()->text(), QStringLiteral("0 practices"));
            test::checkScreenshot(page, QStringLiteral("practice/empty") + suffix, &scheme);
        }
    }
    scale->setContentFactor(1.0);
}

} // namespace
} // namespace practice_widgets_test
} // namespace qvl
