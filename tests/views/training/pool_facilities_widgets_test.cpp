// The Pool & Groups and Facilities widgets: steppers that show stored values
// outside their range without writing them back, the lane rows, the group
// editor's athlete rows, the facilities bar, context menu and editor fields,
// the apply sheet's keys, and pictures of both pages light and dark at the
// smallest window and at zoom 1.5.

#include "views/training/facilities/facilities_view.h"
#include "views/training/pool/facility_group_setup_view.h"

#include "common/gui_test_support.h"
#include "model/team_database.h"
#include "common/test_store.h"
#include "store/edits/store_edits.h"
#include "ui/appearance.h"
#include "ui/field_problem.h"
#include "ui/inactive_tag.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace pool_facilities_widgets_test {
namespace {

// Drives real widgets against a small seeded store and checks both what they show and what they
// write back. SetUp puts one team, two athletes, one group, one facility, one meet and one code in
// the store without an undo step. A test then builds a page on that store, works its controls or
// its model, and reads the result from store.db() and store.undoActionName(). The members keep the
// seeded values, so tests use them for ids, while current data has to be read from the store.
// TearDown puts back the process-wide appearance, palette and locale.
class PoolFacilitiesWidgetsTest : public ::testing::Test {
protected:
    // Declared before the reference below, which is bound to it during construction; members are
    // initialised in declaration order.
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    Team lions;
    Facility main;
    PracticeGroup senior;
    Athlete active, inactive;
    Meet meet;

    void SetUp() override
    {
        // The expected texts are in US form, such as 3/7/2026 and the typed 5,280, so the default
        // locale is pinned before a page is built.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        installKitSymbols();
        lions.code = QStringLiteral("LIO");
        lions.name = QStringLiteral("Lions & Co");
        main.name = QStringLiteral("Main Pool");
        main.location = QStringLiteral("Aquatic Center");
        main.city = QStringLiteral("Dayton");
        main.lanes = 8;
        main.course = Course::lcm;
        active.lastName = QStringLiteral("Adams");
        active.firstName = QStringLiteral("Al");
        active.teamID = lions.id;
        // The roster code does not make this athlete a member of the practice group: only
        // athleteIDs below does, so the group starts with one athlete.
        active.groupCode = QStringLiteral("SR");
        active.age = 15;
        inactive.lastName = QStringLiteral("Baker");
        inactive.firstName = QStringLiteral("Bo");
        inactive.teamID = lions.id;
        inactive.isInactive = true;
        senior.name = QStringLiteral("Senior 1");
        senior.teamID = lions.id;
        // The inactive athlete is the stored member, so the group editor has to list someone
        // inactive and show the box as checked.
        senior.athleteIDs = {inactive.id};
        meet.name = QStringLiteral("Spring Open");
        meet.startDate = QDateTime(QDate(2026, 3, 7), QTime(9, 0));
        // This link feeds the used-by card's unlink button and the meet count in the delete
        // question.
        meet.facilityID = main.id;
        Code sr;
        sr.type = CodeType::group;
        sr.code = QStringLiteral("SR");
        // Seeding takes no undo step, so an undo name read later in a test comes from that test's
        // own action. A failed ASSERT here makes GoogleTest skip the test body.
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.teams = {lions};
            db.athletes = QList<Athlete>{active, inactive};
            db.practiceGroups = {senior};
            db.facilities = {main};
            db.meets = QList<Meet>{meet};
            db.codes = {sr};
        }));
    }
    void TearDown() override
    {
        // Scheme, palette and locale belong to the process, not to the fixture. The picture test
        // ends on the dark scheme, which would otherwise carry over into the next test.
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
        QLocale::setDefault(QLocale::c());
    }
};

// Building the page must be a pure read. A spin box normally clamps a value to its range and
// signals the change, and a page that wrote on that signal would replace the stored 40 lanes
// merely by being opened.
TEST_F(PoolFacilitiesWidgetsTest, SteppersShowStoredValuesOutsideTheirRangeWithoutWritingThem)
{
    FacilitySetup setup;
    setup.totalLanes = 40;
    LaneAssignment crowded;
    crowded.swimmerCount = 300;
    setup.laneAssignments = {crowded};
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilitySetup = setup; }));
    // Taken after seeding and before the page exists, so even a write that leaves the setup equal
    // would show as a newer stamp.
    const QDateTime stamped = store.db().updatedAt;
    FacilityGroupSetupView page(store, {});
    EXPECT_EQ(page.poolCard()->lanesStepper()->value(), 40);
    EXPECT_EQ(page.poolCard()->lanesStepper()->text(), QStringLiteral("Lanes: 40"));
    ASSERT_EQ(page.lanesCard()->rowCount(), 1);
    EXPECT_EQ(store.db().facilitySetup, setup);
    EXPECT_EQ(store.db().updatedAt, stamped);
    EXPECT_TRUE(page.lanesCard()->evenOutButton()->isEnabled());
    // The title depends on whether lane assignments exist; the one crowded lane is enough to turn
    // it from assigning into resetting.
    EXPECT_EQ(page.lanesCard()->assignButton()->text(), QStringLiteral("Reset to every lane"));

    // The user's own step is written, as a step of its own.
    ASSERT_TRUE(store.mutate(QStringLiteral("Marker"), [](TeamDatabase&) { }));
    // An empty change named Marker is on top of the undo stack, so the new name proves that this
    // step was recorded by itself. The default count goes from 24 to 25.
    page.poolCard()->swimmersStepper()->stepUp();
    EXPECT_EQ(store.db().facilitySetup->defaultSwimmerCount, 25);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Pool Setup"));
    // Clearing the assignments takes away the lane rows and leaves nothing to even out. The text
    // falls back to the setup's own numbers, the 25 swimmers just stepped to and the 40 lanes that
    // were never corrected.
    page.lanesCard()->singleGroupButton()->click();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Lane Groups"));
    EXPECT_EQ(page.lanesCard()->rowCount(), 0);
    EXPECT_FALSE(page.lanesCard()->evenOutButton()->isEnabled());
    EXPECT_EQ(page.lanesCard()->singleGroupLabel()->text(), QStringLiteral("Single group: 25 swimmers spread over 40 lanes."));
}

// Follows one group through its editor: membership boxes, the name as it is typed, and the menu
// that adds athletes by roster code.
TEST_F(PoolFacilitiesWidgetsTest, GroupEditorRowsAndRosterMenu)
{
    FacilityGroupSetupView page(store, {});
    // The editor is reached through the panel's selection, so the group must be selected before
    // editor() is asked for.
    page.groupsPanel()->model().setSelection({senior.id});
    PracticeGroupEditor* editor = page.groupsPanel()->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->athletesHeader()->text(), QStringLiteral("Athletes (1)"));
    const QList<QCheckBox*> boxes = editor->athleteBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[1]->isChecked());
    // findChild searches the whole subtree, so this pair of checks also needs each box to have a
    // parent of its own. With one shared parent, the tag for Baker would be found from Adams' box
    // too.
    EXPECT_NE(boxes[1]->parentWidget()->findChild<InactiveTag*>(), nullptr);
    EXPECT_EQ(boxes[0]->parentWidget()->findChild<InactiveTag*>(), nullptr);

    boxes[0]->click();
    // A newly checked athlete goes to the end of the stored ids; the order is not that of the
    // rows, where Adams stands before Baker.
    EXPECT_EQ(store.db().practiceGroups[0].athleteIDs, (std::vector<QUuid>{inactive.id, active.id}));
    EXPECT_EQ(editor->athletesHeader()->text(), QStringLiteral("Athletes (2)"));

    editor->nameField()->setFocus();
    // One key is enough to change both the store and the list row, with no Return or loss of focus
    // in between.
    QTest::keyClicks(editor->nameField(), QStringLiteral("!"));
    EXPECT_EQ(store.db().practiceGroups[0].name, QStringLiteral("Senior 1!"));
    EXPECT_EQ(page.groupsPanel()->list()->item(0)->text(), QStringLiteral("Senior 1!"));

    // The roster-group menu names the code; "&" in a code stays visible.
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.codes[0].code = QStringLiteral("A&B"); }));
    QMenu* menu = editor->rosterGroupMenuButton()->menu();
    // Emits the signal without opening a popup, so that the menu takes its entries from the code
    // as it was just changed. The action is read only afterwards.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    ASSERT_EQ(menu->actions().size(), 1);
    // In Qt action text a single ampersand marks a shortcut letter and is not drawn; doubled, it
    // shows as one.
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Add roster group A&&B"));
    EXPECT_TRUE(editor->clearButton()->isEnabled());
    editor->clearButton()->click();
    EXPECT_FALSE(editor->clearButton()->isEnabled());
}

// Covers what one, several or no selected facilities enable, then the number fields and the two
// links a facility can have, to the practice pool and to a meet.
TEST_F(PoolFacilitiesWidgetsTest, FacilitiesBarMenuAndEditorFields)
{
    FacilitiesView page(store);
    EXPECT_FALSE(page.duplicateButton()->isEnabled());
    EXPECT_FALSE(page.deleteButton()->isEnabled());
    ASSERT_EQ(page.list()->count(), 1);

    {
        QMenu menu;
        // Two ids are passed, and the second matches no facility. Edit and Apply to Meet stay off
        // for such a pair, while Duplicate stays on.
        page.fillMenuForTest(menu, {main.id, QUuid::createUuid()});
        ASSERT_EQ(menu.actions().size(), 3);
        EXPECT_FALSE(menu.actions()[0]->isEnabled()); // Edit
        EXPECT_TRUE(menu.actions()[1]->isEnabled());  // Duplicate
        EXPECT_EQ(menu.actions()[2]->text(), QStringLiteral("Apply to Meet…"));
        EXPECT_FALSE(menu.actions()[2]->isEnabled());
    }

    page.model().setSelection({main.id});
    FacilityEditor* editor = page.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(page.duplicateButton()->isEnabled());
    EXPECT_EQ(editor->lanesField()->text(), QStringLiteral("8"));
    EXPECT_TRUE(editor->applyButton()->isEnabled());
    EXPECT_TRUE(editor->practicePoolButton()->isEnabled());

    // Whole numbers: 100 lanes is refused and the stored value shows again;
    // 0 stores none and shows 0; thousands separators are read.
    for (const auto& [typed, stored, shown] : {std::tuple{"100", std::optional<qint64>(8), "8"},
                                               std::tuple{"0", std::optional<qint64>(), "0"},
                                               std::tuple{"12", std::optional<qint64>(12), "12"}}) {
        // The cases share one field and one facility, so their order counts: the refused 100
        // expects the seeded 8, which the accepted 0 then clears before 12 is stored.
        editor->lanesField()->setText(QString::fromLatin1(typed));
        // setText does not emit editingFinished, which Qt sends on Return or when focus is lost,
        // so the commit is triggered by hand.
        Q_EMIT editor->lanesField()->editingFinished();
        EXPECT_EQ(store.db().facilities[0].lanes, stored) << typed;
        EXPECT_EQ(editor->lanesField()->text(), QString::fromLatin1(shown)) << typed;
    }
    editor->altitudeField()->setText(QStringLiteral("5,280"));
    Q_EMIT editor->altitudeField()->editingFinished();
    EXPECT_EQ(store.db().facilities[0].altitude, 5280);

    editor->practicePoolButton()->click();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Set Practice Pool"));
    // The button goes off once this facility is the practice pool, as there is nothing further to
    // set.
    EXPECT_FALSE(editor->practicePoolButton()->isEnabled());
    // Looked up by object name inside the used-by card. It exists because the seeded meet points
    // at this facility.
    QPushButton* unlink = editor->usedByCard()->findChild<QPushButton*>(QStringLiteral("unlinkMeetButton"));
    ASSERT_NE(unlink, nullptr);
    unlink->click();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Unlink Facility"));
    EXPECT_FALSE(store.db().meets[0].facilityID.has_value());
}

// A typo in Lanes or Altitude, Return or Tab: the field shows the stored
// value at once, focused or not, and says why; left, the window says it too.
TEST_F(PoolFacilitiesWidgetsTest, ANumberTypoShowsTheStoredValueAndIsTold)
{
    QObject owner;
    QStringList announced;
    // The lambda writes to a local list. The page is declared after that list and so destroyed
    // first, while the list still exists.
    setFieldProblemAnnouncer(&owner, [&announced](const QString& why) { announced << why; });
    FacilitiesView page(store);
    page.resize(900, 700);
    page.show();
    page.activateWindow();
    // Focus is given only within an active window; without this the hasFocus checks and the
    // focus-out commit could not work.
    QApplication::setActiveWindow(&page);
    page.model().setSelection({main.id});
    test::settle(30);
    FacilityEditor* editor = page.editor();
    ASSERT_TRUE(editor);
    for (QLineEdit* field : {editor->lanesField(), editor->altitudeField()}) {
        SCOPED_TRACE(field->objectName().toStdString());
        announced.clear();
        // The text before the typo serves as the expected value, so the same steps fit both
        // fields, although the fixture gives the facility no altitude.
        const QString shown = field->text();
        field->setFocus(Qt::TabFocusReason);
        // Selecting all makes the typed keys replace the old text instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("8x"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->text(), shown) << "the stored value, not the typo";
        EXPECT_EQ(fieldProblem(field), QStringLiteral("Not a number: \u201c8x\u201d. It stays %1.").arg(shown));
        // While the field keeps focus, its own mark carries the reason and the announcer is not
        // called. Only the Tab below passes the same text on.
        EXPECT_TRUE(announced.isEmpty());

        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("8x"));
        EXPECT_TRUE(fieldProblem(field).isEmpty()) << "typing takes the mark away";
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_FALSE(field->hasFocus());
        EXPECT_EQ(field->text(), shown);
        EXPECT_EQ(fieldProblem(field), QStringLiteral("Not a number: \u201c8x\u201d. It stays %1.").arg(shown));
        // Comparing the whole list also shows that leaving the field announced the problem once,
        // not twice.
        EXPECT_EQ(announced, QStringList{fieldProblem(field)});
    }
    EXPECT_EQ(store.db().facilities[0].lanes, 8);
    // Too many lanes says so.
    editor->lanesField()->setFocus(Qt::TabFocusReason);
    editor->lanesField()->selectAll();
    // A valid number this time, so the refusal gives the limit as its reason instead of calling
    // the text no number: 100 is above 99, and 8 stays.
    QTest::keyClicks(editor->lanesField(), QStringLiteral("100"));
    QTest::keyClick(editor->lanesField(), Qt::Key_Return);
    EXPECT_EQ(editor->lanesField()->text(), QStringLiteral("8"));
    EXPECT_EQ(fieldProblem(editor->lanesField()),
              QStringLiteral("A facility has at most 99 lanes: \u201c100\u201d is not taken. It stays 8."));
}

TEST_F(PoolFacilitiesWidgetsTest, DeleteKeyAsksAboutTheSelectionThenDeletes)
{
    FacilitiesView page(store);
    QStringList asked;
    // Takes the place of the confirmation question: it records both texts and answers yes, so that
    // the deletion goes ahead.
    page.model().setConfirm([&](const QString& message, const QString& detail) {
        asked << message << detail;
        return true;
    });
    QTest::keyClick(page.list(), Qt::Key_Delete);
    EXPECT_TRUE(asked.isEmpty()); // nothing selected
    page.model().setSelection({main.id});
    QTest::keyClick(page.list(), Qt::Key_Delete);
    // The second text counts the meets linked to the facility, here the one seeded meet.
    EXPECT_EQ(asked, (QStringList{"Delete facility?",
                                  "\"Main Pool\" will be removed; 1 meet keep their location text but lose the link."}));
    EXPECT_TRUE(store.db().facilities.isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Facility"));
    EXPECT_EQ(page.list()->count(), 0);
}

TEST_F(PoolFacilitiesWidgetsTest, ApplySheetReturnAppliesAndEscapeCancels)
{
    FacilitiesView page(store);
    page.show();
    page.model().applyToMeet({main.id});
    FacilityApplyToMeetSheet* sheet = page.applySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->width(), 500);
    // No meet is picked when the sheet opens, so there is nothing to apply to and no current
    // location to show.
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    EXPECT_FALSE(sheet->nowLabel()->isVisible());
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Lets pending events run, so that the closing is complete before the model is asked whether
    // the sheet is still wanted.
    test::settle(20);
    EXPECT_FALSE(page.model().showApply());
    EXPECT_EQ(store.db().meets[0].location, QString());

    page.model().applyToMeet({main.id});
    // Fetched again for the second opening instead of reusing the pointer to the cancelled sheet.
    sheet = page.applySheet();
    ASSERT_NE(sheet, nullptr);
    // The seeded meet is entry 1; entry 0 is not a meet, hence two entries for one meet.
    ASSERT_EQ(sheet->meetPicker()->count(), 2);
    EXPECT_EQ(sheet->meetPicker()->itemText(1), QStringLiteral("3/7/2026  Spring Open"));
    sheet->meetPicker()->setCurrentIndex(1);
    // Changing the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so it is sent by hand.
    Q_EMIT sheet->meetPicker()->activated(1);
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
    EXPECT_EQ(sheet->nowLabel()->text(), QStringLiteral("Now: no location · 6 lanes"));
    QTest::keyClick(sheet, Qt::Key_Return);
    test::settle(20);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Apply Facility to Meet"));
    // The meet's location takes the facility's name, Main Pool, not its location text, Aquatic
    // Center.
    EXPECT_EQ(store.db().meets[0].location, QStringLiteral("Main Pool"));
    EXPECT_FALSE(page.model().showApply());
}

TEST_F(PoolFacilitiesWidgetsTest, Pictures)
{
    // Assigned once before the loops, so the setup is the same in all the pictures of the groups
    // page.
    ASSERT_TRUE(edits::assignLanes(store));
    for (const double zoom : {1.0, 1.5}) {
        for (const bool dark : {false, true}) {
            applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const QPalette scheme = dark ? darkPalette() : lightPalette();
            // Keeps the pictures of the four combinations apart, for example -z1-light and
            // -z1.5-dark.
            const QString suffix = QStringLiteral("-z%1-%2").arg(zoom).arg(dark ? "dark" : "light");
            {
                QWidget host;
                // Set on the host before the page is created inside it, so the page is built at
                // this zoom.
                ZoomEnvironment::setZoom(&host, zoom);
                auto* page = new FacilityGroupSetupView(store, {}, &host);
                host.setPalette(scheme);
                page->groupsPanel()->model().setSelection({senior.id});
                host.show();
                test::settle(50);
                // The page at the smallest window's page area, or its own
                // minimum (known once shown) when that is wider.
                const QSize least = page->minimumSizeHint().expandedTo(QSize(860, 640) * zoom);
                // The host has no layout, so the page does not follow its size and both are
                // resized. At zoom 1.5 the lower bound is 1290 by 960.
                host.resize(least);
                page->resize(least);
                test::settle(50);
                // The widths are given for zoom 1 and scaled, so the same check holds at both
                // zooms.
                EXPECT_GE(page->groupsPanel()->width(), kit::zoomedPixels(520, zoom));
                EXPECT_GE(page->poolCard()->width(), kit::zoomedPixels(400, zoom));
                test::checkScreenshot(host, QStringLiteral("pool/groups") + suffix, &scheme);
            }
            {
                QWidget host;
                ZoomEnvironment::setZoom(&host, zoom);
                auto* page = new FacilitiesView(store, &host);
                host.setPalette(scheme);
                host.resize(int(860 * zoom), int(640 * zoom));
                page->resize(host.size());
                page->model().setSelection({main.id});
                host.show();
                test::settle(50);
                test::checkScreenshot(host, QStringLiteral("facilities/editor") + suffix, &scheme);
                page->model().applyToMeet({main.id});
                test::settle(50);
                ASSERT_NE(page->applySheet(), nullptr);
                test::checkScreenshot(*page->applySheet(), QStringLiteral("facilities/apply") + suffix, &scheme);
                // Closes the sheet before the host, which owns the page, is destroyed at the end
                // of this block.
                page->applySheet()->reject();
            }
        }
    }
}

} // namespace
} // namespace pool_facilities_widgets_test
} // namespace qvl
