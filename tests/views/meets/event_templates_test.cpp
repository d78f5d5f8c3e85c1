/*
 * Checks the functions that add ready-made event lists to a meet, first directly on the database
 * and then through the Templates menu of the events editor. A fixture loads one meet, the tests
 * change it through the store, and the results are read back from the store rather than from a
 * local copy. Steps within a test build on each other: numbering continues from events already
 * there, and the undo name is that of the latest step. The last two tests build the real widgets
 * and take pictures of them in a light and a dark palette.
 */
#include "meets_fixture.h"

#include "common/gui_test_support.h"
#include "ui/appearance.h"
#include "ui/symbol_icon.h"
#include "ui/widget_test_support.h"
#include "ui/windowed_meet_picker.h"

#include "analysis/eligibility_engine.h"
#include "views/meets/event_templates_edits.h"
#include "views/meets/event_templates_menu.h"
#include "views/meets/meet_events_editor.h"
#include "views/meets/copy_events_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace {

using test::eventOf;
using test::meetOn;

// Compares the fields that tell one template event from another; number, ages and kind are left to
// the caller. These are EXPECT checks, so a loop goes on after a mismatch. A failure is reported
// at a line in here, which is why loops add a SCOPED_TRACE. With `dives` left at 0 the check also
// proves that a swimming event carries no dives.
void expectShape(const MeetEvent& e, Gender gender, Stroke stroke, qint64 distance, bool relay, qint64 dives = 0)
{
    EXPECT_EQ(e.gender, gender);
    EXPECT_EQ(e.stroke, stroke);
    EXPECT_EQ(e.distance, distance);
    EXPECT_EQ(e.isRelay, relay);
    EXPECT_EQ(e.numDives, dives);
}

// Entry and result events share one list in the meet, so a count per kind has to filter it. The
// result holds copies in meet order, which stay valid when the store changes.
std::vector<MeetEvent> ofKind(const Meet& meet, EventKind kind)
{
    std::vector<MeetEvent> out;
    for (const MeetEvent& e : meet.events) {
        if (e.kind == kind)
            out.push_back(e);
    }
    return out;
}

// Puts one meet without template events in the store for each test. `meet` keeps the id to look it
// up by, while `current()` gives its state after the edits.
class EventTemplatesTest : public test::MeetsFixture {
protected:
    void SetUp() override
    {
        MeetsFixture::SetUp();
        // The age tests further down count on this meet starting on 10 June 2025, so moving it
        // also moves the ages and days they expect.
        meet = meetOn(QStringLiteral("Home Dual"), -5, -5);
        TeamDatabase db;
        db.meets = {meet};
        load(db);
    }

    // Dereferences the lookup without a check, so the meet must still be in the store. Fetch it
    // again after an edit; tests that compare across edits copy the events first.
    const Meet& current() const { return *stored(meet.id); }

    // Runs the body as a named, undoable step. A true result does not mean that something changed:
    // the missing-meet test expects it for a body that leaves the meets as they were.
    void edit(const std::function<void(TeamDatabase&)>& body) { EXPECT_TRUE(store.mutate(QStringLiteral("Test"), body)); }

    // Replaces the whole event list of the first meet, the one SetUp loaded. It leaves no undo
    // step, as this is preparation and not the action under test.
    void setEvents(const std::vector<MeetEvent>& events)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets[0].events = events; }));
    }

    // The meet as it was loaded; edits do not show up here.
    Meet meet;
};

// The list is 12 events for each gender, all female ones first, so index 11 is the last female
// event and index 12 the first male one.
TEST_F(EventTemplatesTest, HighSchoolDualAddsFemaleThenMaleAndNeverDeduplicates)
{
    edit([&](TeamDatabase& db) {
        addQuickTemplateEvents(db, QuickEventTemplate::highSchoolDual, EventKind::entry, meet.id);
    });
    std::vector<MeetEvent> events = current().events;
    // An ASSERT, because the fixed indexes below would run past the end of a shorter list.
    ASSERT_EQ(events.size(), 24u);
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        const MeetEvent& e = events[i];
        // Index 0 has number 1 and index 23 has number 24, so the male half continues the
        // numbering instead of starting again.
        EXPECT_EQ(e.number, qint64(i) + 1);
        EXPECT_EQ(e.kind, EventKind::entry);
        EXPECT_EQ(e.gender, i < 12 ? Gender::female : Gender::male);
        EXPECT_EQ(e.lowAge, 0);
        EXPECT_EQ(e.highAge, 109);
        EXPECT_EQ(e.rounds, QStringLiteral("F"));
        EXPECT_EQ(e.session, 0);
        EXPECT_TRUE(e.letter.isEmpty());
        EXPECT_EQ(e.qualifying, QualifyingTimes{});
        EXPECT_FALSE(e.diveBoard.has_value());
    }
    expectShape(events[0], Gender::female, Stroke::im, 200, true);
    // Diving has no distance; the number of dives takes its place in telling the event apart.
    expectShape(events[4], Gender::female, Stroke::diving, 0, false, 6);
    expectShape(events[11], Gender::female, Stroke::free, 400, true);
    expectShape(events[12], Gender::male, Stroke::im, 200, true);
    expectShape(events[23], Gender::male, Stroke::free, 400, true);

    // The same list again: a second full set after the first.
    edit([&](TeamDatabase& db) {
        addQuickTemplateEvents(db, QuickEventTemplate::highSchoolDual, EventKind::entry, meet.id);
    });
    events = current().events;
    ASSERT_EQ(events.size(), 48u);
    // The highest number so far is 24, so the second set runs from 25 to 48.
    EXPECT_EQ(events[24].number, 25);
    EXPECT_EQ(events[47].number, 48);
    expectShape(events[24], Gender::female, Stroke::im, 200, true);
    // Equal events still need ids of their own, or the two sets could not be told apart.
    EXPECT_NE(events[24].id, events[0].id);
}

// Each gender has 16 events, so the male half starts at index 16. Within a half, diving comes
// twice, at index 8 with 6 dives and at index 14 with 11. The result kind is used here to show
// that the requested kind reaches the events.
TEST_F(EventTemplatesTest, CollegeDualHasThirtyTwoEventsWithBothDives)
{
    edit([&](TeamDatabase& db) {
        addQuickTemplateEvents(db, QuickEventTemplate::collegeDual, EventKind::result, meet.id);
    });
    const std::vector<MeetEvent> events = current().events;
    ASSERT_EQ(events.size(), 32u);
    expectShape(events[0], Gender::female, Stroke::im, 400, true);
    expectShape(events[8], Gender::female, Stroke::diving, 0, false, 6);
    expectShape(events[14], Gender::female, Stroke::diving, 0, false, 11);
    expectShape(events[15], Gender::female, Stroke::free, 400, true);
    expectShape(events[16], Gender::male, Stroke::im, 400, true);
    EXPECT_EQ(events[31].number, 32);
    EXPECT_EQ(events[31].kind, EventKind::result);
}

// The 120 events are 4 age groups times 2 genders times 15. Those 15 are 4 strokes at 3 distances
// each, one individual medley and two relays.
TEST_F(EventTemplatesTest, AgeGroupListUsesYouthDistancesOnlyForTenAndUnder)
{
    edit([&](TeamDatabase& db) { addQuickTemplateEvents(db, QuickEventTemplate::ageGroup, EventKind::entry, meet.id); });
    const std::vector<MeetEvent> events = current().events;
    ASSERT_EQ(events.size(), 120u);
    // Both ages are inclusive. d1 to d3 apply to each of the four strokes and `im` to the
    // individual medley; the relays are 200 in every group, so they have no field.
    struct Group {
        qint64 low, high;
        qint64 d1, d2, d3, im;
    };
    // The first row alone has the shorter distances. The other three differ just in their ages.
    const Group groups[] = {{0, 10, 25, 50, 100, 100}, {11, 12, 50, 100, 200, 200}, {13, 14, 50, 100, 200, 200},
                            {15, 109, 50, 100, 200, 200}};
    // Runs on through all groups and is never reset, so the nesting of the loops is itself the
    // expected order: group, gender, stroke, distance.
    size_t at = 0;
    for (const Group& g : groups) {
        for (Gender gender : {Gender::female, Gender::male}) {
            SCOPED_TRACE(testing::Message() << g.low << "-" << g.high << " gender " << int(gender));
            for (Stroke stroke : {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly}) {
                for (qint64 distance : {g.d1, g.d2, g.d3})
                    expectShape(events[at++], gender, stroke, distance, false);
            }
            expectShape(events[at++], gender, Stroke::im, g.im, false);
            expectShape(events[at++], gender, Stroke::im, 200, true);
            expectShape(events[at++], gender, Stroke::free, 200, true);
            // `at` already points past the block of 15. In the first block it is 15, so indexes 0
            // to 14 must have numbers 1 to 15; in the last it is 120, giving numbers 106 to 120.
            for (size_t i = at - 15; i < at; ++i) {
                EXPECT_EQ(events[i].lowAge, g.low);
                EXPECT_EQ(events[i].highAge, g.high);
                EXPECT_EQ(events[i].number, qint64(i) + 1);
            }
        }
    }
}

// New events are numbered from the highest number of the kind they are added to, plus one, and
// numbering stops at the largest 64-bit value instead of overflowing.
TEST_F(EventTemplatesTest, NumbersContinueFromTheShownKindsHighest)
{
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    // `events` is what the meet holds beforehand, `kind` the kind the list is added to, and
    // `first` and `last` the numbers its 24 events must begin and end with.
    struct Case {
        const char* name;
        std::vector<MeetEvent> events;
        EventKind kind;
        qint64 first;
        qint64 last; // of the 24 high school dual events
    };
    // Thirty events of the result kind, so that numbering an entry list from 31 would show that
    // the kinds were mixed up.
    std::vector<MeetEvent> results;
    for (qint64 n = 1; n <= 30; ++n)
        results.push_back(eventOf(EventKind::result, n));
    // With 50 as the highest, the list runs from 51 to 51 + 23 = 74, though 3 to 49 are free. From
    // top - 2, the first new event gets top - 1, the second gets top, and the other 22 repeat top.
    const Case cases[] = {
        {"other kind does not count", results, EventKind::entry, 1, 24},
        {"gaps are not filled", {eventOf(EventKind::entry, 1), eventOf(EventKind::entry, 2), eventOf(EventKind::entry, 50)},
         EventKind::entry, 51, 74},
        {"stops at the 64-bit limit", {eventOf(EventKind::entry, top - 2)}, EventKind::entry, top - 1, top},
        {"at the limit already", {eventOf(EventKind::result, top)}, EventKind::result, top, top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setEvents(c.events);
        edit([&](TeamDatabase& db) {
            addQuickTemplateEvents(db, QuickEventTemplate::highSchoolDual, c.kind, meet.id);
        });
        const std::vector<MeetEvent> events = current().events;
        ASSERT_EQ(events.size(), c.events.size() + 24);
        // New events go behind the existing ones, so the old size is the index of the first new
        // event.
        EXPECT_EQ(events[c.events.size()].number, c.first);
        EXPECT_EQ(events.back().number, c.last);
        // Starts at the second new event, so each comparison stays within the added list. Equal
        // neighbours are allowed because numbers repeat once the limit is reached.
        for (size_t i = c.events.size() + 1; i < events.size(); ++i)
            EXPECT_GE(events[i].number, events[i - 1].number); // never wraps to a negative number
    }
}

// Here the genders take turns event by event, unlike the quick dual list, which puts one gender
// after the other. A preset also records its name on the meet and gives it scoring settings.
TEST_F(EventTemplatesTest, NfhsPresetAlternatesAndTurnsOnScoringOnlyForAnUnscoredMeet)
{
    edit([&](TeamDatabase& db) { addPresetEvents(db, PresetMeetTemplate::nfhsDual, EventKind::entry, meet.id); });
    // This reference is read before the next edit only; the checks after the second preset call
    // `current()` again.
    const Meet& after = current();
    ASSERT_EQ(after.events.size(), 24u);
    expectShape(after.events[0], Gender::female, Stroke::im, 200, true);
    expectShape(after.events[1], Gender::male, Stroke::im, 200, true);
    expectShape(after.events[2], Gender::female, Stroke::free, 200, false);
    EXPECT_EQ(after.events[0].number, 1);
    EXPECT_EQ(after.events[2].number, 3);
    EXPECT_EQ(after.templateName, QStringLiteral("NFHS Dual Meet"));
    ASSERT_TRUE(after.scoring.has_value());
    EXPECT_EQ(after.scoring->format, ScoringFormat::nfhsDual);
    // Sixteen places are filled in even though the format is a named one. Each relay value is
    // twice the individual value for the same place, such as 17 and 34 for second.
    EXPECT_EQ(after.scoring->customIndividual,
              (std::vector<double>{20, 17, 16, 15, 14, 13, 12, 11, 9, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(after.scoring->customRelay,
              (std::vector<double>{40, 34, 32, 30, 28, 26, 24, 22, 18, 14, 12, 10, 8, 6, 4, 2}));
    EXPECT_EQ(after.scoring->customMaxIndividualScorers, 0);
    EXPECT_EQ(after.scoring->customMaxRelayScorers, 0);
    EXPECT_TRUE(after.scoring->scoreDiving);
    EXPECT_FALSE(after.scoring->scoreExhibition);
    EXPECT_FALSE(after.scoring->combineGenders);
    EXPECT_TRUE(after.scoring->teamIDs.empty());

    // A second preset replaces the name but keeps the settings the meet has.
    edit([&](TeamDatabase& db) {
        addPresetEvents(db, PresetMeetTemplate::ncaaDualLong, EventKind::entry, meet.id);
    });
    EXPECT_EQ(current().templateName, QStringLiteral("NCAA Dual Meet (Long Order)"));
    // The format of the first preset stays, because the meet already had scoring when the second
    // was added.
    EXPECT_EQ(current().scoring->format, ScoringFormat::nfhsDual);
    // The long order has 17 events for each gender, hence 34 more. The first of them sits at index
    // 24 and continues the numbering at 25.
    EXPECT_EQ(current().events.size(), 24u + 34u);
    EXPECT_EQ(current().events[24].number, 25);
}

// Presets without a format of their own must leave the meet unscored, which an empty `format`
// stands for in the table.
TEST_F(EventTemplatesTest, PresetScoringFormats)
{
    struct Case {
        PresetMeetTemplate preset;
        std::optional<ScoringFormat> format;
        size_t events;
    };
    const Case cases[] = {
        {PresetMeetTemplate::nfhsChampionship, ScoringFormat::nfhsChampionship16, 24},
        {PresetMeetTemplate::ncaaDualShort, ScoringFormat::ncaaDual, 32},
        {PresetMeetTemplate::ncaaChampionship, ScoringFormat::ncaaChampionship16, 42},
        {PresetMeetTemplate::usaSwimmingAgeGroup, ScoringFormat::usaSwimming16, 120},
        {PresetMeetTemplate::summerLeague, std::nullopt, 88},
        {PresetMeetTemplate::masters, std::nullopt, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.preset).toStdString());
        // Scoring has to be cleared for each case, since a preset keeps settings that are already
        // there. Without this the second case would still show the format of the first.
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.meets[0].events.clear();
            db.meets[0].scoring.reset();
            db.meets[0].templateName.reset();
        }));
        edit([&](TeamDatabase& db) { addPresetEvents(db, c.preset, EventKind::result, meet.id); });
        EXPECT_EQ(current().events.size(), c.events);
        EXPECT_EQ(current().templateName, rawValue(c.preset));
        EXPECT_EQ(current().scoring.has_value(), c.format.has_value());
        // The line above reports a mismatch without ending the test, so both optionals are checked
        // again before they are dereferenced.
        if (c.format && current().scoring) {
            EXPECT_EQ(current().scoring->format, *c.format);
        }
    }
}

// Copying goes by number and letter together, and running it again must add nothing.
TEST_F(EventTemplatesTest, EntryEventsCopiedToResultsOnceBesideOtherLetters)
{
    MeetEvent five = eventOf(EventKind::entry, 5, 2);
    // The letter and the fields after it are given values of their own so that a copy which drops
    // one of them fails the comparison.
    five.letter = QStringLiteral("A");
    five.qualifying.fasterY = 61.2;
    five.fee = 4.5;
    five.division = QStringLiteral("JV");
    five.diveBoard = 3;
    // Shares number 5 with the event above but is given no letter here, so it must not keep 5A
    // from being copied.
    const MeetEvent plainFive = eventOf(EventKind::result, 5);
    const MeetEvent one = eventOf(EventKind::entry, 1);
    setEvents({one, five, plainFive});

    edit([&](TeamDatabase& db) { copyEntryEventsToResultEvents(db, meet.id); });
    std::vector<MeetEvent> events = current().events;
    // Three events were there and two are copied. The copies go to the end in the order of their
    // sources, at indexes 3 and 4.
    ASSERT_EQ(events.size(), 5u);
    // The expected copy is the source with two changes: the kind, and the id, which is new and so
    // has to be taken from the result. Comparing whole events then covers the remaining fields
    // together.
    MeetEvent expected = one;
    expected.id = events[3].id;
    expected.kind = EventKind::result;
    EXPECT_EQ(events[3], expected);
    expected = five;
    expected.id = events[4].id;
    expected.kind = EventKind::result;
    EXPECT_EQ(events[4], expected);
    EXPECT_NE(events[4].id, five.id);

    // Result events 1 and 5A now exist, so the list must come out the same, ids included.
    edit([&](TeamDatabase& db) { copyEntryEventsToResultEvents(db, meet.id); });
    EXPECT_EQ(current().events, events);
}

// A meet as "Add Meet" makes it in a database whose default system is
// High School / College: every event open, nothing filtered.
MeetAgeSettings schoolSettings()
{
    MeetAgeSettings settings;
    settings.systemID = QStringLiteral("school");
    settings.ageUpRule = AgeUpRule::meetStart;
    // Starts out off, so the test can see a template with age bands turn it on.
    settings.filterEntries = false;
    settings.swimUpIndividual = false;
    settings.swimUpRelays = false;
    return settings;
}

// The last name is the birth year, so two girls born in 2016 share a full name. Tell athletes
// apart by id.
Athlete girlBorn(const QDate& birth)
{
    Athlete athlete;
    athlete.firstName = QStringLiteral("Ava");
    athlete.lastName = QString::number(birth.year());
    athlete.gender = Gender::female;
    athlete.birthDate = QDateTime(birth, QTime(0, 0));
    return athlete;
}

// The first female individual event of the meet with exactly this band.
const MeetEvent* femaleEventBanded(const Meet& meet, qint64 low, qint64 high)
{
    // Both ends of the band must match: an event for 0-10 is not found when 9-10 is asked for. The
    // returned pointer leads into the meet's own list, so use it before that list changes.
    for (const MeetEvent& event : meet.events) {
        if (event.gender == Gender::female && !event.isRelay && event.lowAge == low && event.highAge == high)
            return &event;
    }
    // Null lets the caller try another band.
    return nullptr;
}

// Each template is added to a meet that starts on the school system. Lists without age bands must
// leave it there, and the others must move it to their own system, age rule and date. For lists
// with a young band, the athletes offered then show that the settings take effect.
TEST_F(EventTemplatesTest, EveryTemplateLeavesTheMeetOnTheSystemItsBandsComeFrom)
{
    // The meet starts on 10 June 2025. A girl of 17 and one of 9 on that day
    // (and on 1 June), and one who turns 9 between 1 June and 10 June.
    const Athlete seventeen = girlBorn(QDate(2008, 1, 5));
    const Athlete nine = girlBorn(QDate(2016, 3, 1));
    const Athlete turnsNineJune5 = girlBorn(QDate(2016, 6, 5));
    // Exactly one of `preset` and `quick` is set in a row; the loop dereferences `quick` whenever
    // `preset` is empty.
    struct Case {
        std::optional<PresetMeetTemplate> preset;
        std::optional<QuickEventTemplate> quick;
        QString system;     // after the template
        AgeUpRule rule;
        // Empty for the rows that count ages on the meet's start, where no separate date is
        // stored.
        std::optional<QDate> ageUpDay;
        bool bandOfNineToTen; // the list has a 9-10 (or 0-10) event
    };
    const Case cases[] = {
        {PresetMeetTemplate::nfhsDual, {}, QStringLiteral("school"), AgeUpRule::meetStart, {}, false},
        {PresetMeetTemplate::nfhsChampionship, {}, QStringLiteral("school"), AgeUpRule::meetStart, {}, false},
        {PresetMeetTemplate::ncaaDualShort, {}, QStringLiteral("school"), AgeUpRule::meetStart, {}, false},
        {PresetMeetTemplate::ncaaDualLong, {}, QStringLiteral("school"), AgeUpRule::meetStart, {}, false},
        {PresetMeetTemplate::ncaaChampionship, {}, QStringLiteral("school"), AgeUpRule::meetStart, {}, false},
        {PresetMeetTemplate::usaSwimmingAgeGroup, {}, QStringLiteral("usa-swimming"), AgeUpRule::meetStart, {},
         true},
        {PresetMeetTemplate::summerLeague, {}, QStringLiteral("summer-league"), AgeUpRule::june1, QDate(2025, 6, 1),
         true},
        {PresetMeetTemplate::masters, {}, QStringLiteral("us-masters"), AgeUpRule::mastersByCourse,
         QDate(2025, 6, 10), false},
        {{}, QuickEventTemplate::highSchoolDual, QStringLiteral("school"), AgeUpRule::meetStart, {}, false},
        {{}, QuickEventTemplate::collegeDual, QStringLiteral("school"), AgeUpRule::meetStart, {}, false},
        {{}, QuickEventTemplate::ageGroup, QStringLiteral("usa-swimming"), AgeUpRule::meetStart, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset ? rawValue(*c.preset).toStdString()
                              : quickEventTemplateTitle(*c.quick).toStdString());
        // Each case needs a clean start. Banded events or an age date left by the case before
        // would count as the meet's own setup, which a template keeps.
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.meets[0].events.clear();
            db.meets[0].ageSettings = schoolSettings();
            db.meets[0].ageUpDate.reset();
            db.athletes = {seventeen, nine, turnsNineJune5};
        }));
        edit([&](TeamDatabase& db) {
            if (c.preset)
                addPresetEvents(db, *c.preset, EventKind::entry, meet.id);
            else
                addQuickTemplateEvents(db, *c.quick, EventKind::entry, meet.id);
        });
        const Meet& after = current();
        ASSERT_TRUE(after.ageSettings.has_value());
        EXPECT_EQ(after.ageSettings->systemID, c.system);
        EXPECT_EQ(after.ageSettings->ageUpRule, c.rule);
        // Filtering goes on with each banded system, since bands mean little while every athlete
        // is offered for every event.
        EXPECT_EQ(after.ageSettings->filterEntries, c.system != QStringLiteral("school"));
        // Compares the local calendar day and ignores the time of day. Two empty values also count
        // as equal.
        EXPECT_EQ(after.ageUpDate ? std::optional<QDate>(after.ageUpDate->toLocalTime().date()) : std::nullopt,
                  c.ageUpDay);
        if (!c.bandOfNineToTen)
            continue;
        // Lists differ in how they write the youngest band: some start it at 9, others at 0, as
        // the quick age group list does.
        const MeetEvent* young = femaleEventBanded(after, 9, 10);
        if (!young)
            young = femaleEventBanded(after, 0, 10);
        ASSERT_NE(young, nullptr);
        // Asks the engine with the meet as the template left it, so a wrong system or date shows
        // up as a wrong list of athletes.
        const QList<Athlete> offered
            = EligibilityEngine::eligibleAthletes(*young, after, std::nullopt, store.db(), false, false, {});
        QSet<QUuid> ids;
        for (const Athlete& athlete : offered)
            ids.insert(athlete.id);
        EXPECT_FALSE(ids.contains(seventeen.id));
        EXPECT_TRUE(ids.contains(nine.id));
        // Summer League counts on 1 June, before her birthday: she is 8 there
        // and swims up only where the meet lets her.
        EXPECT_EQ(ids.contains(turnsNineJune5.id), c.rule != AgeUpRule::june1);
        // Also checks the reason: the girl of 17 must be refused for her age and not missing from
        // the list for some other cause.
        EXPECT_EQ(EligibilityEngine::ageGroupCheck(seventeen, *young, after, false), AgeGroupCheck::tooOld);
    }
}

// A template may replace the meet's age system, but not one that already bands events, and not a
// date that was given on purpose. Each case adds the same Summer League preset, so a system or
// rule that differs from that preset's own must have come from the meet.
TEST_F(EventTemplatesTest, TemplateKeepsTheMeetsOwnBandedSystemAndAPickedDate)
{
    MeetAgeSettings ymca;
    ymca.systemID = QStringLiteral("ymca");
    ymca.ageUpRule = AgeUpRule::ymcaDecember1;
    MeetEvent banded = eventOf(EventKind::entry, 1);
    banded.lowAge = 11;
    banded.highAge = 12;
    // Neither the meet's start, 10 June, nor 1 June, so a date that was worked out anew cannot
    // pass for this one.
    const QDateTime picked(QDate(2025, 5, 20), QTime(12, 0));
    struct Case {
        const char* name;
        std::optional<MeetAgeSettings> settings;
        std::optional<QDateTime> ageUpDate;
        std::vector<MeetEvent> events;
        QString system;
        AgeUpRule rule;
        // Compared as a full date and time: a worked-out date has to be at noon, not just on the
        // right day.
        std::optional<QDateTime> ageUpAfter;
    };
    // The school system with a chosen date: the preset must replace the system and yet keep the
    // rule that goes with the date.
    MeetAgeSettings picking = schoolSettings();
    picking.ageUpRule = AgeUpRule::specificDate;
    const Case cases[] = {
        // A banded system that already bands events stays, date and all.
        {"ymca with banded events", ymca, picked, {banded}, QStringLiteral("ymca"), AgeUpRule::ymcaDecember1,
         picked},
        // With no banded event yet the meet was never set up by age.
        {"ymca without events", ymca, std::nullopt, {}, QStringLiteral("summer-league"), AgeUpRule::june1,
         QDateTime(QDate(2025, 6, 1), QTime(12, 0))},
        // "Every event is open" never stands beside banded events.
        {"school with banded events", schoolSettings(), std::nullopt, {banded}, QStringLiteral("summer-league"),
         AgeUpRule::june1, QDateTime(QDate(2025, 6, 1), QTime(12, 0))},
        // A date given on purpose stays the day ages count on.
        {"no settings, a date", std::nullopt, picked, {}, QStringLiteral("summer-league"), AgeUpRule::specificDate,
         picked},
        {"a specific date", picking, picked, {}, QStringLiteral("summer-league"), AgeUpRule::specificDate, picked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings and date may be empty here, which stands for a meet that has none yet.
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.meets[0].events = c.events;
            db.meets[0].ageSettings = c.settings;
            db.meets[0].ageUpDate = c.ageUpDate;
        }));
        edit([&](TeamDatabase& db) {
            addPresetEvents(db, PresetMeetTemplate::summerLeague, EventKind::entry, meet.id);
        });
        ASSERT_TRUE(current().ageSettings.has_value());
        EXPECT_EQ(current().ageSettings->systemID, c.system);
        EXPECT_EQ(current().ageSettings->ageUpRule, c.rule);
        EXPECT_EQ(current().ageUpDate, c.ageUpAfter);
    }
}

// With an id that no meet has, the three functions must return quietly instead of falling back to
// another meet.
TEST_F(EventTemplatesTest, MissingMeetChangesNothing)
{
    // A full copy taken before the edit, as the comparison at the end needs the old state.
    const TeamDatabase before = store.db();
    const QUuid gone = QUuid::createUuid();
    edit([&](TeamDatabase& db) {
        addQuickTemplateEvents(db, QuickEventTemplate::ageGroup, EventKind::entry, gone);
        addPresetEvents(db, PresetMeetTemplate::nfhsDual, EventKind::entry, gone);
        copyEntryEventsToResultEvents(db, gone);
    });
    EXPECT_EQ(store.db().meets, before.meets);
}

// ----- the menu -----

class EventTemplatesMenuTest : public EventTemplatesTest {
protected:
    void SetUp() override
    {
        // The base class must run first: the editor is built for a meet that has to be in the
        // store by then.
        EventTemplatesTest::SetUp();
        editor = std::make_unique<MeetEventsEditor>(store, *defaults, meet.id, 1.0);
        // The menu works on the editor's own model, so the kind set on that model decides which
        // kind the items add to.
        button = makeEventTemplatesMenu(editor->model(), *editor, *dataWindow, 1.0);
        editor->toolbarSlot()->addWidget(button);
    }

    // Matches the full text. A missing label is named in the failure, because a null pointer alone
    // would not tell which item was asked for.
    QAction* item(const QString& text) const
    {
        for (QAction* action : button->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }

    std::unique_ptr<MeetEventsEditor> editor;
    // Points to the button made in SetUp, which sits in the editor's toolbar; use it while the
    // editor exists.
    QToolButton* button = nullptr;
};

TEST_F(EventTemplatesMenuTest, ListsTheItemsInOrderAllEnabled)
{
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Templates"));
    // `indexOf` gives -1 for a widget that is not in the layout.
    EXPECT_GE(editor->toolbarSlot()->indexOf(button), 0);
    // Texts are compared as the actions store them. A literal ampersand is doubled there, as in
    // 10&&U, because Qt reads a single one as a shortcut mark.
    QStringList texts;
    for (QAction* action : button->menu()->actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
        EXPECT_TRUE(action->isEnabled());
    }
    // Separators carry the section heading's text.
    const QStringList expected{QStringLiteral("High school dual (12 events)"),
                               QStringLiteral("College dual (16 events)"),
                               QStringLiteral("Age group (10&&U\u219215-O, per age group)"),
                               QStringLiteral("--"),
                               QStringLiteral("--"),
                               QStringLiteral("NFHS Dual Meet"),
                               QStringLiteral("NFHS Championship"),
                               QStringLiteral("NCAA Dual Meet (Short Order)"),
                               QStringLiteral("NCAA Dual Meet (Long Order)"),
                               QStringLiteral("NCAA Championship"),
                               QStringLiteral("USA Swimming Age Group"),
                               QStringLiteral("Summer League"),
                               QStringLiteral("Masters"),
                               QStringLiteral("--"),
                               QStringLiteral("Copy events from another meet\u2026"),
                               QStringLiteral("Copy Entry events to Result events")};
    EXPECT_EQ(texts, expected);
    // The second of the two separators in a row is the section heading. Qt keeps a heading as a
    // separator action with a text, so the loop above shows it as a plain "--".
    EXPECT_EQ(button->menu()->actions()[4]->text(), QStringLiteral("Harnel templates"));
    EXPECT_EQ(item(QStringLiteral("NCAA Dual Meet (Long Order)"))->toolTip(),
              QStringLiteral("NCAA 17-event dual meet \u2014 long order (includes 1650 Free)"));
}

// Each item must make one undoable step with a name of its own, and act on the kind shown when it
// is triggered.
TEST_F(EventTemplatesMenuTest, ItemsAddToTheShownKindAsNamedSteps)
{
    editor->model().setKind(EventKind::result);
    item(QStringLiteral("High school dual (12 events)"))->trigger();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Event Template"));
    EXPECT_EQ(ofKind(current(), EventKind::result).size(), 24u);

    editor->model().setKind(EventKind::entry);
    item(QStringLiteral("NFHS Dual Meet"))->trigger();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add NFHS Dual Meet Events"));
    EXPECT_EQ(ofKind(current(), EventKind::entry).size(), 24u);
    // The 24 result events added before do not push the entry numbers up.
    EXPECT_EQ(ofKind(current(), EventKind::entry).front().number, 1);

    item(QStringLiteral("Copy Entry events to Result events"))->trigger();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Copy Events"));
    // Numbers 1 to 24 of the result kind exist already: nothing to copy.
    EXPECT_EQ(ofKind(current(), EventKind::result).size(), 24u);

    // A copy that adds nothing still makes a step, so the first undo takes back the copy and the
    // second the preset.
    store.undo();
    store.undo();
    EXPECT_TRUE(ofKind(current(), EventKind::entry).empty());
    // Name and scoring go together with the events, which shows that the preset sets them within
    // one step.
    EXPECT_FALSE(current().templateName.has_value());
    EXPECT_FALSE(current().scoring.has_value());
}

TEST_F(EventTemplatesMenuTest, CopyItemOpensTheSheetForTheShownKind)
{
    editor->model().setKind(EventKind::result);
    item(QStringLiteral("Copy events from another meet\u2026"))->trigger();
    // The sheet is looked up as a child of the editor right after the trigger, so the item has to
    // open it without waiting for it to close.
    auto* sheet = editor->findChild<CopyEventsSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->model().kind(), EventKind::result);
    EXPECT_EQ(sheet->model().targetMeetID(), meet.id);
    // Opening the sheet is not an edit: no undo name may appear before something is copied.
    EXPECT_EQ(store.undoActionName(), std::nullopt);
    sheet->reject();
}

// Pictures of the open Templates menu and of the copy sheet with a meet
// chosen, in both schemes at zoom 1.25 (written under
// $QVL_SHOTS_DIR/meets/ when that is set).
class EventTemplatesShots : public EventTemplatesTest {
protected:
    // The application palette is shared by the whole process, so a dark one would carry over into
    // later tests.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    void shoot(const QPalette& palette, const QString& scheme)
    {
        // Set before any widget is made, so that the editor, menu and sheet start out in the
        // scheme being pictured.
        QApplication::setPalette(palette);
        installKitSymbols();
        // The source meet lies far before the home meet, -60 against -5, and must be on offer in
        // the sheet's picker whatever the data window was.
        setWindow(DataWindowKind::all);
        EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
            Meet source = test::meetOn(QStringLiteral("Fall Invitational & Relays"), -60, -59);
            source.events = {test::eventOf(EventKind::entry, 1), test::eventOf(EventKind::entry, 2)};
            db.meets.append(source);
        }));
        MeetEventsEditor editor(store, *defaults, meet.id, 1.25);
        QToolButton* button = makeEventTemplatesMenu(editor.model(), editor, *dataWindow, 1.25);
        editor.toolbarSlot()->addWidget(button);
        editor.setPalette(palette);
        editor.resize(1100, 420);
        ASSERT_TRUE(test::showAndActivate(&editor));
        test::settle(200);
        test::checkScreenshot(editor, QStringLiteral("meets/templates-editor-") + scheme, &palette);
        QMenu* menu = button->menu();
        // `popup` returns at once, where `exec` would wait for a choice and no picture could be
        // taken. The position is the lower left corner of the button in screen coordinates.
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        test::settle(200);
        test::checkScreenshot(*menu, QStringLiteral("meets/templates-menu-") + scheme, &palette);
        menu->hide();

        auto* sheet = openCopyEventsSheet(store, *dataWindow, meet.id, EventKind::entry, 1.25, &editor);
        sheet->setPalette(palette);
        QComboBox* meets = sheet->meetPicker()->comboBox();
        // Searches by the start of the text, so anything the picker shows after these words does
        // not matter.
        const int index = meets->findText(QStringLiteral("Fall Invitational"), Qt::MatchStartsWith);
        ASSERT_GE(index, 0);
        meets->setCurrentIndex(index);
        // Setting the index from code does not emit `activated`, which Qt sends for a choice by
        // the user, so it is sent by hand.
        Q_EMIT meets->activated(index);
        test::settle(200);
        test::checkScreenshot(*sheet, QStringLiteral("meets/copy-events-sheet-") + scheme, &palette);
        sheet->reject();
    }
};

// Each scheme has a test of its own because `shoot` adds the source meet every time; a second run
// on the same store would leave two meets of that name.
TEST_F(EventTemplatesShots, MenuAndCopySheetInTheLightScheme)
{
    shoot(lightPalette(), QStringLiteral("light"));
}

TEST_F(EventTemplatesShots, MenuAndCopySheetInTheDarkScheme)
{
    shoot(darkPalette(), QStringLiteral("dark"));
}

} // namespace
} // namespace qvl
