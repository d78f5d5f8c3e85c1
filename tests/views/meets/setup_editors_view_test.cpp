#include "meets_fixture.h"

#include "common/gui_test_support.h"
#include "model/athlete.h"
#include "ui/appearance.h"
#include "ui/zoom_environment.h"
#include "views/meets/age_band_popover.h"
#include "views/meets/age_groups_tab.h"
#include "views/meets/check_cuts_sheet.h"
#include "views/meets/lane_bonus_tab.h"
#include "views/meets/meet_editor.h"
#include "views/meets/meet_form_controls.h"
#include "views/meets/meets_view.h"
#include "views/meets/scoring_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// The winter meet: yards, 8 lanes, two events with 60-second cuts and a
// relay, a bonus rule with one tier, and entries that give every kind of
// bonus problem: Ann missed the cut in two events unflagged, Bo is flagged
// but made it, Cy is flagged in a swim with no bonus swims allowed.
class SetupEditorsViewTest : public test::MeetsFixture {
protected:
    void SetUp() override
    {
        MeetsFixture::SetUp();
        setMeetEditorTabFactory(4, &makeAgeGroupsTab);
        setMeetEditorTabFactory(5, &makeScoringTab);
        setMeetEditorTabFactory(6, &makeLaneBonusTab);
        winter = test::meetOn(QStringLiteral("Winter Open"), -3, -3);
        winter.lanes = 8;
        const struct {
            qint64 number;
            Stroke stroke;
            qint64 distance;
            bool relay;
            qint64 low, high;
        } events[] = {{1, Stroke::free, 100, false, 11, 12}, {2, Stroke::back, 100, false, 0, 109},
            {3, Stroke::free, 200, true, 0, 10}, {4, Stroke::breast, 50, false, 0, 8}};
        for (const auto& e : events) {
            MeetEvent event = test::eventOf(EventKind::entry, e.number);
            event.stroke = e.stroke;
            event.distance = e.distance;
            event.isRelay = e.relay;
            event.lowAge = e.low;
            event.highAge = e.high;
            event.qualifying.fasterY = 60;
            winter.events.push_back(event);
        }
        winter.events.push_back(test::eventOf(EventKind::result, 1));
        BonusEntryRule rule;
        rule.isOn = true;
        rule.tiers = {BonusTier{QUuid::createUuid(), 2, 1}};
        winter.bonusRule = rule;
        Team team;
        team.code = QStringLiteral("AQB");
        team.name = QStringLiteral("Aqua Bears");
        TeamDatabase db;
        db.preferences.defaultTeamType = TeamType::ageGroup;
        db.teams = {team};
        const auto athlete = [&](const char* first, const char* last) {
            Athlete a;
            a.firstName = QString::fromLatin1(first);
            a.lastName = QString::fromLatin1(last);
            a.gender = Gender::female;
            a.teamID = team.id;
            db.athletes.append(a);
            return a;
        };
        const Athlete ann = athlete("Ann", "Avery");
        const Athlete bo = athlete("Bo", "Brook");
        const Athlete cy = athlete("Cy", "Cole");
        db.entries
            = {entry(ann, 0, 65, false), entry(ann, 1, 66, false), entry(bo, 0, 55, true), entry(cy, 1, 70, true)};
        for (int i = 0; i < 4; ++i)
            db.results.append(test::resultAt(winter.id));
        db.meets = {winter};
        load(db);
        nav.setMeetID(winter.id);
    }

    void TearDown() override
    {
        view.reset();
        setMeetEditorTabFactory(4, {});
        setMeetEditorTabFactory(5, {});
        setMeetEditorTabFactory(6, {});
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
        MeetsFixture::TearDown();
    }

    MeetEntry entry(const Athlete& athlete, int event, double time, bool bonus) const
    {
        MeetEntry e;
        e.meetID = winter.id;
        e.eventID = winter.events[size_t(event)].id;
        e.athleteID = athlete.id;
        e.customTime = time;
        e.customCourse = Course::scy;
        e.isBonus = bonus;
        return e;
    }

    MeetsView& open(int tab, QSize size = QSize(1180, 780))
    {
        defaults->setValue(MeetEditorModel::tabKey(), tab);
        view = std::make_unique<MeetsView>(store, nav, *dataWindow, *defaults);
        view->resize(size);
        view->show();
        test::settle(100);
        return *view;
    }

    // The cards redraw into a fresh face; the old one goes once events run.
    template <typename T> T* find(const char* name) const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view->findChild<T*>(QString::fromLatin1(name));
    }

    Meet current() const { return *stored(winter.id); }

    Meet winter;
    std::unique_ptr<MeetsView> view;
};

TEST_F(SetupEditorsViewTest, TabsShowTheEditors)
{
    open(4);
    auto* ages = find<AgeGroupsTab>("ageGroupsTab");
    ASSERT_TRUE(ages);
    EXPECT_EQ(ages->countLabel()->text(), QStringLiteral("3 of 4 events have an age group"));
    EXPECT_FALSE(ages->setButton()->isEnabled());
    open(5);
    EXPECT_TRUE(find<ScoringTab>("scoringTab"));
    open(6);
    EXPECT_TRUE(find<LaneBonusTab>("laneBonusTab"));
}

TEST_F(SetupEditorsViewTest, PopoverPicksForTheSelectedRows)
{
    open(4);
    auto* ages = find<AgeGroupsTab>("ageGroupsTab");
    ages->table()->selectRow(1);
    EXPECT_TRUE(ages->setButton()->isEnabled());
    AgeBandPopover* popover = ages->openPopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->preview()->text(), QStringLiteral("9-10"));
    popover->highestSwitch()->setChecked(false);
    EXPECT_EQ(popover->preview()->text(), QStringLiteral("9 & Over"));
    popover->applyButton()->click();
    test::settle(50);
    EXPECT_EQ(current().events[1].lowAge, 9);
    EXPECT_EQ(current().events[1].highAge, 109);
    EXPECT_FALSE(ages->setButton()->isEnabled());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Set Age Group"));
}

TEST_F(SetupEditorsViewTest, LaneReassignAsksAndCancelRecordsNothing)
{
    open(6);
    auto* card = find<LaneConfigCard>("laneConfigCard");
    ASSERT_TRUE(card);
    QStringList asked;
    bool answer = false;
    card->setConfirm([&](const QString& message, const QString&, const QString& button) {
        asked << message + QStringLiteral("|") + button;
        return answer;
    });
    EXPECT_FALSE(find<QPushButton>("reassignLanes")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("clearLaneSetup"));
    find<QPushButton>("laneMode_odds")->click();
    test::settle(20);
    EXPECT_EQ(find<QLabel>("fillOrder")->text(), QStringLiteral("5 → 3 → 7 → 1"));
    const qsizetype steps = store.undoStack().size();
    find<QPushButton>("reassignLanes")->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Re-assign heats & lanes?|Re-assign")});
    EXPECT_EQ(store.undoStack().size(), steps);
    answer = true;
    find<QPushButton>("reassignLanes")->click();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Re-assign Lanes"));
    EXPECT_TRUE(find<QPushButton>("clearLaneSetup"));
}

TEST_F(SetupEditorsViewTest, SheetFixesRowsAndReturnCloses)
{
    QWidget host;
    host.show();
    CheckCutsSheet* sheet = openCheckCutsSheet(store, winter.id, 1.0, &host);
    QPointer<CheckCutsSheet> alive(sheet);
    test::settle(50);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Check Cuts — Winter Open"));
    EXPECT_EQ(sheet->subtitleLabel()->text(), QStringLiteral("2+ cuts → 1 bonus · Cut: Event qualifying times"));
    EXPECT_EQ(sheet->shownBody(), 2);
    const int rows = sheet->table()->rowCount();
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("%1 problems").arg(rows));
    // The first row is Ann's: "Mark bonus" flags her entry and the row goes.
    auto* mark = qobject_cast<QPushButton*>(sheet->table()->cellWidget(0, 6));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->text(), QStringLiteral("Mark bonus"));
    mark->click();
    test::settle(20);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Bonus"));
    EXPECT_TRUE(store.db().entries[0].isBonus);
    store.undo();
    EXPECT_EQ(sheet->table()->rowCount(), rows);

    QTest::keyClick(sheet, Qt::Key_Return);
    test::settle(50);
    EXPECT_FALSE(alive);
}

TEST_F(SetupEditorsViewTest, SheetForMissingMeetIsOff)
{
    CheckCutsSheet sheet(store, QUuid::createUuid(), 1.0);
    EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Check Cuts — "));
    EXPECT_EQ(sheet.subtitleLabel()->text(), QStringLiteral("Off · Cut: Off"));
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("0 problems"));
    EXPECT_EQ(sheet.shownBody(), 0);
    EXPECT_FALSE(sheet.autoMarkButton()->isEnabled());
}

// ----- pictures ------------------------------------------------------------------------------------

class SetupEditorsShotsTest : public SetupEditorsViewTest {
protected:
    void scheme(bool dark)
    {
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        m_scheme = dark ? darkPalette() : lightPalette();
    }

    void shootTab(const QString& name, int tab, bool dark, double zoom = 1.0)
    {
        scheme(dark);
        MeetsView& page = open(tab, QSize(int(1180 * zoom), int(820 * zoom)));
        page.setPalette(m_scheme);
        if (zoom != 1.0) {
            ZoomEnvironment::setZoom(&page, zoom);
            ZoomEnvironment::notifyChanged(&page);
        }
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("setupeds/") + name + suffix(dark, zoom), &m_scheme);
    }

    static QString suffix(bool dark, double zoom)
    {
        return (dark ? QStringLiteral("-dark") : QStringLiteral("-light"))
            + (zoom != 1.0 ? QStringLiteral("-zoom") : QString());
    }

    QPalette m_scheme;
};

TEST_F(SetupEditorsShotsTest, Tabs)
{
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        MeetScoringSettings scoring;
        scoring.format = ScoringFormat::custom;
        scoring.customMaxRelayScorers = 2;
        db.meets[0].scoring = scoring;
        db.meets[0].laneConfig = LaneConfig{LaneAssignmentMode::odds, 8, 4};
    }));
    for (bool dark : {false, true}) {
        shootTab(QStringLiteral("age-groups"), 4, dark);
        shootTab(QStringLiteral("scoring"), 5, dark);
        shootTab(QStringLiteral("lanes-bonus"), 6, dark);
    }
    shootTab(QStringLiteral("age-groups"), 4, false, 1.25);
    shootTab(QStringLiteral("scoring"), 5, true, 1.25);
    shootTab(QStringLiteral("lanes-bonus"), 6, false, 1.25);
}

TEST_F(SetupEditorsShotsTest, SheetAndPopover)
{
    for (bool dark : {false, true}) {
        for (double zoom : {1.0, 1.25}) {
            scheme(dark);
            CheckCutsSheet sheet(store, winter.id, zoom);
            sheet.setPalette(m_scheme);
            sheet.refresh();
            sheet.show();
            test::settle(100);
            test::checkScreenshot(sheet, QStringLiteral("setupeds/check-cuts") + suffix(dark, zoom), &m_scheme);
        }
        AgeBandPopover popover(
            AgeBandPopoverModel(AgeGroupSystem::system(QStringLiteral("usa-swimming")), false), [](const AgeRange&) {},
            1.0);
        popover.setPalette(m_scheme);
        popover.show();
        test::settle(100);
        test::checkScreenshot(popover, QStringLiteral("setupeds/age-band-popover") + suffix(dark, 1.0), &m_scheme);
    }
}

} // namespace
} // namespace qvl
