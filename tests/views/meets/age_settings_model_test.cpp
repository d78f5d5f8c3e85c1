/*
 * Checks how a meet's age settings are read, defaulted and written back through the store, and how
 * the age band popover turns its inputs into a range. The fixture loads one meet and creates the
 * model from the store and the meet's ID; tests change things through the model and then read the
 * stored meet again, because the fixture's own copy keeps its initial state. Undo names and step
 * counts show which edits were recorded. The popover tests work on an age-group system alone and
 * need no store.
 */
#include "meets_fixture.h"

#include "model/zephane_setup.h"
#include "views/meets/age_band_popover_model.h"
#include "views/meets/age_settings_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// As stored, a low age of 0 and a high age of 0 or 109 mean no limit on that side, so 0 to 0 and 0
// to 109 are both labelled Open.
MeetEvent eventAged(qint64 number, qint64 low, qint64 high, bool relay = false, EventKind kind = EventKind::entry)
{
    MeetEvent event = test::eventOf(kind, number);
    event.lowAge = low;
    event.highAge = high;
    event.isRelay = relay;
    return event;
}

// Noon leaves room on both sides, so the day does not slip when storedDay converts the time to
// local.
QDateTime localNoon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0));
}

class AgeSettingsModelTest : public test::MeetsFixture {
protected:
    void SetUp() override
    {
        // This override replaces the base class's set-up, so it has to be called by hand.
        MeetsFixture::SetUp();
        meet.name = QStringLiteral("Spring Open");
        meet.startDate = localNoon(2025, 3, 8);
        meet.endDate = localNoon(2025, 3, 9);
        // Tests refer to these by position: index 2 is 11 & Over, index 4 the 9-10 relay, index 5
        // an open relay. The last one is a result event and stays out of the list until the kind
        // is switched.
        meet.events = {eventAged(1, 0, 0), eventAged(2, 0, 109), eventAged(3, 11, 109), eventAged(4, 0, 8),
            eventAged(5, 9, 10, true), eventAged(6, 0, 109, true), eventAged(1, 0, 109, false, EventKind::result)};
        TeamDatabase db;
        // An age-group team: the database's default system is USA Swimming.
        db.preferences.defaultTeamType = TeamType::ageGroup;
        db.meets = {meet};
        load(db);
        model = std::make_unique<MeetAgeSettingsModel>(store, meet.id);
    }

    // Changes the stored meet without an undo step, so that undo names and counts reflect the
    // model's own edits.
    void edit(const std::function<void(Meet&)>& change)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { change(db.meets[0]); }));
    }

    // Reads the meet afresh from the store on each call. The result of stored() is dereferenced
    // unchecked, so the meet has to be there.
    Meet current() const { return *stored(meet.id); }
    // Returns an invalid date when none is stored, which equals no expected day.
    QDate storedDay() const
    {
        const Meet m = current();
        return m.ageUpDate ? m.ageUpDate->toLocalTime().date() : QDate();
    }

    Meet meet;
    std::unique_ptr<MeetAgeSettingsModel> model;
};

TEST_F(AgeSettingsModelTest, UnsetMeetShowsDatabaseDefaultUntilASwitchStoresAllFields)
{
    const AgeGroupSystem& fallback = store.db().preferences.ageGroupSystem();
    EXPECT_FALSE(model->hasStoredSettings());
    EXPECT_EQ(model->settings().systemID, fallback.id);
    EXPECT_EQ(model->settings().ageUpRule, fallback.ageUpRule);
    EXPECT_EQ(model->settings().filterEntries, fallback.usesAgeGroups);
    EXPECT_FALSE(model->showsDatePicker());
    EXPECT_EQ(model->systemNote(),
        QStringLiteral("Not set on this meet yet — showing the database default. Any change saves it."));
    // No date is stored, so the line shows the first day of the meet.
    EXPECT_EQ(model->ageUpDateLine(), QStringLiteral("Age-up date: 3/8/2025"));

    // Changing one switch must store the complete settings, with the fields not touched taken from
    // the default shown so far.
    model->setSwimUpIndividual(true);
    // Guards the dereference of the optional further down.
    ASSERT_TRUE(current().ageSettings);
    MeetAgeSettings expected;
    expected.systemID = fallback.id;
    expected.ageUpRule = fallback.ageUpRule;
    expected.filterEntries = fallback.usesAgeGroups;
    expected.swimUpIndividual = true;
    expected.swimUpRelays = fallback.swimUpRelays;
    EXPECT_EQ(*current().ageSettings, expected);
    EXPECT_EQ(model->systemNote(), QString());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Age Groups"));
}

TEST_F(AgeSettingsModelTest, StoredDateWithoutSettingsReadsAsSpecificDateAndSurvivesASystemSwitch)
{
    // Sets the date but no settings; the model then reads the rule as specificDate instead of
    // using the default system's rule.
    edit([](Meet& m) { m.ageUpDate = localNoon(2025, 2, 1); });
    EXPECT_EQ(model->settings().ageUpRule, AgeUpRule::specificDate);
    EXPECT_TRUE(model->showsDatePicker());
    EXPECT_EQ(model->shownAgeUpDate().date(), QDate(2025, 2, 1));

    // This first switch is also the first time settings are stored, and it must not overwrite the
    // date already on the meet.
    model->setSystem(QStringLiteral("ymca"));
    EXPECT_EQ(current().ageSettings->systemID, QStringLiteral("ymca"));
    EXPECT_EQ(current().ageSettings->ageUpRule, AgeUpRule::specificDate);
    EXPECT_EQ(storedDay(), QDate(2025, 2, 1));

    // Once settings are stored a switch takes the system's own rule.
    model->setSystem(QStringLiteral("summer-league"));
    EXPECT_EQ(current().ageSettings->ageUpRule, AgeUpRule::june1);
    EXPECT_EQ(storedDay(), QDate(2025, 6, 1));
}

TEST_F(AgeSettingsModelTest, RulesStoreTheirDateInMeetAndSiblingSetup)
{
    edit([](Meet& m) {
        m.ageUpDate = localNoon(2025, 1, 5);
        m.ambrelSetup = ZephaneSetup{};
        // The setup holds a second copy of the age-up date, and each rule change has to update or
        // clear both.
        m.ambrelSetup->ageUpDate = localNoon(2025, 1, 5);
    });
    model->setRule(AgeUpRule::meetStart);
    // meetStart follows the meet's own date, so nothing is stored and the old 5 January is
    // cleared.
    EXPECT_FALSE(current().ageUpDate);
    EXPECT_FALSE(current().ambrelSetup->ageUpDate);
    EXPECT_EQ(model->ageUpDateLine(), QStringLiteral("Age-up date: 3/8/2025"));

    model->setRule(AgeUpRule::specificDate);
    // With no date left to keep, specificDate starts from the meet's first day.
    EXPECT_EQ(storedDay(), QDate(2025, 3, 8));
    EXPECT_EQ(current().ambrelSetup->ageUpDate, current().ageUpDate);

    // For ymcaDecember1 the year depends on the start: a meet on 8 March 2025 gets 1 December
    // 2024, one on 1 August 2025 gets 1 December 2025. That rule stands twice in a row, so setting
    // the same rule again must recompute the date once the start has moved.
    const struct {
        AgeUpRule rule;
        QDate start;
        QDate expected;
    } cases[] = {
        {AgeUpRule::june1, QDate(2025, 3, 8), QDate(2025, 6, 1)},
        {AgeUpRule::ymcaDecember1, QDate(2025, 3, 8), QDate(2024, 12, 1)},
        {AgeUpRule::ymcaDecember1, QDate(2025, 8, 1), QDate(2025, 12, 1)},
        {AgeUpRule::december31, QDate(2025, 3, 8), QDate(2025, 12, 31)},
    };
    for (const auto& c : cases) {
        edit([&](Meet& m) {
            m.startDate = QDateTime(c.start, QTime(12, 0));
            // Moves along with the start; otherwise the August case would end before it begins.
            m.endDate = m.startDate;
        });
        model->setRule(c.rule);
        EXPECT_EQ(storedDay(), c.expected) << int(c.rule) << " " << c.start.toString().toStdString();
    }
}

TEST_F(AgeSettingsModelTest, PickedDateStoresSettingsFirstAndReachesSiblingSetup)
{
    edit([](Meet& m) { m.ambrelSetup = ZephaneSetup{}; });
    // Picking a date on a meet without settings stores the settings too, and the name on top of
    // the undo stack is that of the date edit.
    model->setAgeUpDate(localNoon(2025, 4, 1));
    EXPECT_TRUE(current().ageSettings);
    EXPECT_EQ(storedDay(), QDate(2025, 4, 1));
    EXPECT_EQ(current().ambrelSetup->ageUpDate, current().ageUpDate);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Age-Up Date"));
}

TEST_F(AgeSettingsModelTest, SystemWithoutAgeGroupsTurnsFilteringOffAndSameSystemIsNoEdit)
{
    // Switched on first, so that the false expected after the change to "school" is the system's
    // doing. It also stores the settings, which makes the next switch a real comparison with a
    // stored system.
    model->setFilterEntries(true);
    const qsizetype steps = store.undoStack().size();
    model->setSystem(model->settings().systemID);
    EXPECT_EQ(store.undoStack().size(), steps);

    model->setSystem(QStringLiteral("school"));
    EXPECT_FALSE(current().ageSettings->filterEntries);
    EXPECT_FALSE(model->showsSwimUp());
    EXPECT_EQ(model->bandsLine(), QString());
}

TEST_F(AgeSettingsModelTest, UseForNewMeetsShowsWhileUnsetAndLeavesMeetAlone)
{
    // No default system is chosen, so USA Swimming comes from the team type set in SetUp. The
    // button writes that choice into the preferences and leaves the meet without settings.
    EXPECT_FALSE(store.db().preferences.defaultAgeGroupSystemID);
    EXPECT_TRUE(model->showsUseForNewMeets());
    EXPECT_EQ(model->useForNewMeetsTitle(), QStringLiteral("Use USA Swimming for new meets"));
    model->useForNewMeets();
    EXPECT_EQ(store.db().preferences.defaultAgeGroupSystemID, QStringLiteral("usa-swimming"));
    EXPECT_FALSE(model->showsUseForNewMeets());
    EXPECT_FALSE(current().ageSettings);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Default Age-Group System"));
}

TEST_F(AgeSettingsModelTest, EventLabelsCountAndMenus)
{
    const std::vector<MeetEvent> listed = model->events();
    ASSERT_EQ(listed.size(), 6u);
    const QStringList labels{QStringLiteral("Open"), QStringLiteral("Open"), QStringLiteral("11 & Over"),
        QStringLiteral("8 & Under"), QStringLiteral("9-10"), QStringLiteral("Open")};
    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(MeetAgeSettingsModel::ageGroupLabel(listed[i]), labels[qsizetype(i)]) << i;
    // The three are events 3, 4 and 5; the open ones do not count as having an age group.
    EXPECT_EQ(model->countText(), QStringLiteral("3 of 6 events have an age group"));
    model->setKind(EventKind::result);
    EXPECT_EQ(model->countText(), QStringLiteral("0 of 1 events have an age group"));
    model->setKind(EventKind::entry);

    // The menu ticks the band the event holds and lists relay bands for a
    // relay only when the system has them.
    const auto menu = model->ageGroupMenu(listed[2]);
    // Event 3 holds 11 & Over, so the open item has no tick, while the menu of event 1 does tick
    // it.
    EXPECT_EQ(menu.front().title, QStringLiteral("Open (no age limit)"));
    EXPECT_EQ(model->ageGroupMenu(listed[0]).front().title, QStringLiteral("✓ Open (no age limit)"));
    const auto relayMenu = model->ageGroupMenu(listed[4]);
    EXPECT_TRUE(std::any_of(
        relayMenu.begin(), relayMenu.end(), [](const auto& item) { return item.title == QStringLiteral("✓ 9-10"); }));
    // This system has no relay bands of its own, so relays get the individual ones; us-masters
    // below has a separate set.
    EXPECT_EQ(model->bandsFor(true), AgeGroupSystem::system(QStringLiteral("usa-swimming")).bands);
    model->setSystem(QStringLiteral("us-masters"));
    EXPECT_EQ(model->bandsFor(true), AgeGroupSystem::system(QStringLiteral("us-masters")).relayBands);

    // An empty range means open and is stored as the numbers 0 and 109, not as missing values.
    model->setAgeGroup(AgeRange{}, listed[2].id);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Set Age Group"));
    // Copied on purpose: current() returns a temporary, and a pointer into its events would not
    // outlive the statement.
    const MeetEvent written = current().events[2];
    EXPECT_EQ(written.lowAge, 0);
    EXPECT_EQ(written.highAge, 109);
}

TEST_F(AgeSettingsModelTest, SelectionSurvivesKindSwitchAndAppliesToHiddenEvents)
{
    const std::vector<MeetEvent> listed = model->events();
    EXPECT_FALSE(model->canSetForSelection());
    model->setSelection({listed[4].id, listed[5].id});
    EXPECT_TRUE(model->selectionIsAllRelays());
    model->setSelection({listed[4].id, listed[5].id, listed[0].id});
    EXPECT_FALSE(model->selectionIsAllRelays());
    // An ID that matches no event must not pass as "all relays".
    model->setSelection({QUuid::createUuid()});
    EXPECT_FALSE(model->selectionIsAllRelays());

    // Selected under one kind and applied under the other: the two entry events change although
    // the list now shows results, and the selection is then emptied.
    model->setSelection({listed[0].id, listed[1].id});
    model->setKind(EventKind::result);
    EXPECT_TRUE(model->canSetForSelection());
    model->applyToSelection(AgeRange{11, 12});
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_EQ(current().events[0].lowAge, 11);
    EXPECT_EQ(current().events[1].highAge, 12);
    store.undo();
    EXPECT_EQ(current().events[0].lowAge, 0);

    // Nothing selected: no edit, the selection stays empty.
    const qsizetype steps = store.undoStack().size();
    model->applyToSelection(AgeRange{});
    EXPECT_EQ(store.undoStack().size(), steps);
}

TEST_F(AgeSettingsModelTest, MissingMeetChangesNoMeetButStillSetsTheDefault)
{
    // The ID belongs to no meet in the store. Both setters must leave the stored list equal to the
    // fixture's meet, though the undo name is still set.
    MeetAgeSettingsModel gone(store, QUuid::createUuid());
    EXPECT_TRUE(gone.events().empty());
    gone.setRule(AgeUpRule::june1);
    gone.setAgeUpDate(localNoon(2025, 1, 1));
    EXPECT_EQ(store.db().meets, QList<Meet>{meet});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Age-Up Date"));
    gone.useForNewMeets();
    EXPECT_TRUE(store.db().preferences.defaultAgeGroupSystemID);
}

TEST(AgeBandPopoverModelTest, CustomRangePreviewAndPick)
{
    // The bounds are put in order when read: a minimum of 12 and a maximum of 10 give 10-12. A
    // side that is switched off ignores its number, so 12 with hasMin false and a maximum of 8
    // gives 8 & Under.
    const struct {
        bool hasMin, hasMax;
        qint64 low, high;
        QString preview;
        AgeRange picked;
    } cases[] = {
        {true, true, 12, 10, QStringLiteral("10-12"), AgeRange{10, 12}},
        {false, true, 12, 8, QStringLiteral("8 & Under"), AgeRange{std::nullopt, 8}},
        {true, false, 15, 10, QStringLiteral("15 & Over"), AgeRange{15, std::nullopt}},
        {false, false, 15, 10, QStringLiteral("Open"), AgeRange{}},
        {true, true, 11, 11, QStringLiteral("11"), AgeRange{11, 11}},
    };
    for (const auto& c : cases) {
        AgeBandPopoverModel popover(AgeGroupSystem::system(QStringLiteral("usa-swimming")), false);
        popover.setHasMin(c.hasMin);
        popover.setHasMax(c.hasMax);
        popover.setMinAge(c.low);
        popover.setMaxAge(c.high);
        EXPECT_EQ(popover.preview(), c.preview);
        EXPECT_EQ(popover.customRange(), c.picked) << c.preview.toStdString();
    }
}

// 109 is the stored marker for "no upper limit", so a chosen maximum must not land on it: stepping
// goes from 108 to 110 and back, and 109 set directly becomes 110. The maximum stops at 359 and
// the minimum at 1.
TEST(AgeBandPopoverModelTest, HighestSkipsTheOpenMarkerAndStartsAtNineTen)
{
    AgeBandPopoverModel popover(AgeGroupSystem::system(QStringLiteral("usa-swimming")), false);
    EXPECT_EQ(popover.preview(), QStringLiteral("9-10"));
    popover.setMaxAge(108);
    popover.stepMax(true);
    EXPECT_EQ(popover.maxAge(), 110);
    popover.stepMax(false);
    EXPECT_EQ(popover.maxAge(), 108);
    popover.setMaxAge(109);
    EXPECT_EQ(popover.maxAge(), 110);
    popover.setMaxAge(359);
    popover.stepMax(true);
    EXPECT_EQ(popover.maxAge(), 359);
    popover.setMinAge(1);
    popover.stepMin(false);
    EXPECT_EQ(popover.minAge(), 1);
}

TEST(AgeBandPopoverModelTest, BandListAndCheckMark)
{
    const AgeGroupSystem& usa = AgeGroupSystem::system(QStringLiteral("usa-swimming"));
    // The second argument asks for relay bands, which for this system are the individual ones.
    AgeBandPopoverModel relays(usa, true);
    EXPECT_EQ(relays.bands(), usa.bands);
    for (const AgeRange& band : relays.bands())
        EXPECT_FALSE(relays.bandButtonTitle(band).startsWith(QStringLiteral("✓")));
    AgeBandPopoverModel school(AgeGroupSystem::system(QStringLiteral("school")), false);
    EXPECT_TRUE(school.bands().empty());
    // front() on an empty list is undefined, so this has to hold first.
    ASSERT_FALSE(usa.bands.empty());
    // The third argument is the band in use; without it, as in the loop above, no title gets a
    // tick.
    AgeBandPopoverModel marked(usa, false, usa.bands.front());
    EXPECT_TRUE(marked.bandButtonTitle(usa.bands.front()).startsWith(QStringLiteral("✓ ")));
}

} // namespace
} // namespace qvl
