/*
 * Checks copying events and sessions from one meet to another at three levels: copyEvents() on a
 * database value, the sheet's model with the store and its undo steps, and the sheet itself driven
 * by its controls and the Return key. Copied events take the editor's kind and new ids, events the
 * target already has are skipped, and sessions it lacks come along. Tests that call copyEvents()
 * directly work on a copy of the store's database, so the loaded meets stay untouched. They find
 * the target at index 1, with its own event first and copied ones after it.
 */
#include "meets_fixture.h"

#include "ui/windowed_meet_picker.h"
#include "views/meets/copy_events_sheet.h"
#include "views/meets/event_templates_edits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qvl {
namespace copy_events_sheet_test {
namespace {

using test::eventOf;
using test::meetOn;

// The limit of 3 gives a copied session something to carry besides number and name, so comparing
// whole sessions would show a dropped field.
Session sessionNumbered(qint64 number, const QString& name)
{
    Session session;
    session.number = number;
    session.name = name;
    session.maxIndividual = 3;
    return session;
}

// The seven qualifying times are all different and none is 0, so a value that is lost, swapped or
// cleared during copying shows up in a comparison.
MeetEvent cutEvent(EventKind kind, qint64 number, const QString& letter = {})
{
    MeetEvent event = eventOf(kind, number, 2);
    event.letter = letter;
    event.qualifying = {61.1, 70.2, 55.3, 66.4, 57.5, 68.6, 180.5};
    event.fee = 6;
    event.division = QStringLiteral("V");
    event.maxEntriesPerTeam = 4;
    return event;
}

class CopyEventsTest : public test::MeetsFixture {
protected:
    // The meets overlap on purpose: both have a session 1 and an event 5, but the source's 5
    // carries the letter A and is a result event. Session 2 exists in the source alone. The
    // members keep the loaded state for later comparison.
    void SetUp() override
    {
        MeetsFixture::SetUp();
        source = meetOn(QStringLiteral("Invitational"), -40, -39);
        source.events = {cutEvent(EventKind::result, 1), cutEvent(EventKind::result, 5, QStringLiteral("A")),
                         cutEvent(EventKind::entry, 9)};
        source.sessions = {sessionNumbered(1, QStringLiteral("Morning")), sessionNumbered(2, QStringLiteral("Finals"))};
        target = meetOn(QStringLiteral("Home Dual"), -5, -5);
        target.events = {eventOf(EventKind::entry, 5)};
        target.sessions = {sessionNumbered(1, QStringLiteral("Only session"))};
        other = meetOn(QStringLiteral("Relay Carnival"), -20, -20);
        TeamDatabase db;
        db.meets = {source, target, other};
        load(db);
    }

    // The lookup is dereferenced unchecked, so the target must still be in the store. The
    // vanished-target case uses a different, unknown id instead of deleting this meet.
    const Meet& currentTarget() const { return *stored(target.id); }

    Meet source, target, other;
};

// Choosing result events takes 1 and 5A and leaves entry event 9 behind. With the target's own
// event that makes three, so the copy at index i comes from source index i - 1.
TEST_F(CopyEventsTest, CopiesTakeTheEditorsKindAndKeepTheirNumbers)
{
    CopyEventsSheetModel model(store, target.id, EventKind::entry);
    model.setSourceID(source.id);
    model.setSourceKind(EventKind::result);
    ASSERT_TRUE(model.copy());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Copy Events"));

    const Meet& after = currentTarget();
    ASSERT_EQ(after.events.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        // Starting from the source event and replacing just id and kind means any other field
        // changed by the copy fails the comparison.
        MeetEvent expected = source.events[i - 1];
        expected.id = after.events[i].id;
        expected.kind = EventKind::entry;
        EXPECT_EQ(after.events[i], expected);
        EXPECT_NE(after.events[i].id, source.events[i - 1].id);
    }
    // 5A goes in beside the target's plain 5.
    EXPECT_EQ(after.events[2].number, 5);
    EXPECT_EQ(after.events[2].letter, QStringLiteral("A"));
    // Session 2 was missing; session 1 stays the target's own.
    ASSERT_EQ(after.sessions.size(), 2u);
    EXPECT_EQ(after.sessions[0].name, QStringLiteral("Only session"));
    Session copied = source.sessions[1];
    copied.id = after.sessions[1].id;
    EXPECT_EQ(after.sessions[1], copied);
    EXPECT_NE(after.sessions[1].id, source.sessions[1].id);

    // The same copy again adds nothing.
    ASSERT_TRUE(model.copy());
    EXPECT_EQ(currentTarget().events, after.events);
    EXPECT_EQ(currentTarget().sessions, after.sessions);

    // One undo for each copy() call brings the target back to the state it was loaded in, ids
    // included.
    store.undo();
    store.undo();
    EXPECT_EQ(currentTarget(), target);
}

TEST_F(CopyEventsTest, WithoutCutsEveryQualifyingValueIsZero)
{
    TeamDatabase db = store.db();
    copyEvents(db, {source.events[0]}, EventKind::result, false, source, target.id);
    ASSERT_EQ(db.meets[1].events.size(), 2u);
    EXPECT_EQ(db.meets[1].events[1].qualifying, QualifyingTimes{});
    EXPECT_EQ(db.meets[1].events[1].fee, 6); // everything else is kept

    // Starts again from the stored data. The event copied above would otherwise count as a
    // duplicate and be skipped, leaving its zeroed times at index 1.
    db = store.db();
    copyEvents(db, {source.events[0]}, EventKind::result, true, source, target.id);
    EXPECT_EQ(db.meets[1].events[1].qualifying, source.events[0].qualifying);
}

// Copying an event with an age band turns entry filtering on in the target. The age group system
// changes only when the source brings a different one: a source set to "school", or with no
// settings, leaves "school" in place. An event without a band changes neither.
TEST_F(CopyEventsTest, BandedEventsBringTheSourcesAgeGroupSystemToAnOpenMeet)
{
    MeetAgeSettings league;
    league.systemID = QStringLiteral("summer-league");
    league.ageUpRule = AgeUpRule::june1;
    MeetAgeSettings open;
    open.systemID = QStringLiteral("school");
    open.ageUpRule = AgeUpRule::meetStart;
    open.filterEntries = false;
    MeetEvent nineTen = cutEvent(EventKind::result, 3);
    nineTen.lowAge = 9;
    nineTen.highAge = 10;
    struct Case {
        const char* name;
        std::optional<MeetAgeSettings> sourceSettings;
        MeetEvent copied;
        QString targetSystem;
        bool filters;
    };
    // Bands that come without a system are the open meet's age groups all
    // the same.
    const Case cases[] = {
        {"banded from a league meet", league, nineTen, QStringLiteral("summer-league"), true},
        {"open events change nothing", league, source.events[0], QStringLiteral("school"), false},
        {"banded from a source without age groups", open, nineTen, QStringLiteral("school"), true},
        {"banded from a source without settings", std::nullopt, nineTen, QStringLiteral("school"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase db = store.db();
        // The settings go on this separate copy and not on the source inside db, so the result
        // shows that copyEvents() reads them from the meet it is given.
        Meet from = source;
        from.ageSettings = c.sourceSettings;
        db.meets[1].ageSettings = open;
        copyEvents(db, {c.copied}, EventKind::entry, true, from, target.id);
        ASSERT_TRUE(db.meets[1].ageSettings.has_value());
        EXPECT_EQ(db.meets[1].ageSettings->systemID, c.targetSystem);
        EXPECT_EQ(db.meets[1].ageSettings->filterEntries, c.filters);
    }
}

// Sessions are added independently of events. In both cases the target's events stay as they were,
// yet session 2 arrives; the second case offers an event with the same kind, number and lack of
// letter as the target's own.
TEST_F(CopyEventsTest, MissingSessionsArriveEvenWhenNoEventIsCopied)
{
    struct Case {
        const char* name;
        std::vector<MeetEvent> events;
    };
    const Case cases[] = {
        {"no events of the kind", {}},
        {"every event a duplicate", {eventOf(EventKind::entry, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase db = store.db();
        copyEvents(db, c.events, EventKind::entry, true, source, target.id);
        EXPECT_EQ(db.meets[1].events, target.events);
        ASSERT_EQ(db.meets[1].sessions.size(), 2u);
        EXPECT_EQ(db.meets[1].sessions[1].number, 2);
    }
}

// The return value tells the sheet whether to close. With no source chosen, or one deleted after
// being chosen, copy() returns false and records no undo step.
TEST_F(CopyEventsTest, VanishedSourceKeepsTheSheetOpenVanishedTargetRecordsAnEmptyStep)
{
    CopyEventsSheetModel model(store, target.id, EventKind::entry);
    EXPECT_FALSE(model.canCopy());
    EXPECT_FALSE(model.copy());

    model.setSourceID(source.id);
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets.removeFirst(); }));
    EXPECT_FALSE(model.copy());
    EXPECT_EQ(store.undoActionName(), std::nullopt);

    // An unknown target id still counts as a finished copy: it returns true and records a step,
    // while the meets stay equal to the snapshot.
    CopyEventsSheetModel orphan(store, QUuid::createUuid(), EventKind::entry);
    orphan.setSourceID(other.id);
    const TeamDatabase before = store.db();
    EXPECT_TRUE(orphan.copy());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Copy Events"));
    EXPECT_EQ(store.db().meets, before.meets);
}

TEST_F(CopyEventsTest, OffersEveryMeetButTheTarget)
{
    CopyEventsSheetModel model(store, target.id, EventKind::entry);
    const QList<Meet> offered = model.offeredMeets();
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0].id, source.id);
    EXPECT_EQ(offered[1].id, other.id);
}

TEST_F(CopyEventsTest, SheetCopiesOnReturnOnceAMeetIsChosen)
{
    // Set to show all data before the sheet is built, because findText() below needs the older
    // meet to be in the picker.
    setWindow(DataWindowKind::all);
    auto* sheet = new CopyEventsSheet(store, *dataWindow, target.id, EventKind::entry, 1.0);
    // The sheet is created without a parent and deletes itself when closed, so the raw pointer
    // must not be used after a successful copy.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    EXPECT_FALSE(sheet->copyButton()->isEnabled());
    EXPECT_TRUE(sheet->copyButton()->isDefault());
    EXPECT_TRUE(sheet->cutsToggle()->isChecked());
    EXPECT_EQ(sheet->kindPicker()->currentText(), QStringLiteral("Entry Events"));
    QComboBox* meets = sheet->meetPicker()->comboBox();
    for (int i = 0; i < meets->count(); ++i)
        EXPECT_FALSE(meets->itemText(i).startsWith(QStringLiteral("Home Dual")));

    // Return does nothing while "Copy" is disabled.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());

    const int index = meets->findText(QStringLiteral("Invitational"), Qt::MatchStartsWith);
    ASSERT_GE(index, 0);
    meets->setCurrentIndex(index);
    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the test emits it
    // by hand to act as a user picking the meet.
    Q_EMIT meets->activated(index);
    EXPECT_TRUE(sheet->copyButton()->isEnabled());
    // Switches from entry to result events. That is why the target ends with three events, its own
    // plus 1 and 5A; entry events would have added just number 9.
    sheet->kindPicker()->setCurrentIndex(1);
    sheet->cutsToggle()->setChecked(false);

    // The guard is taken before Return closes the sheet. Deletion on close is deferred, and with
    // no event loop running the posted delete has to be sent explicitly before the guard can turn
    // null.
    QPointer<CopyEventsSheet> guard(sheet);
    QTest::keyClick(sheet, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    ASSERT_EQ(currentTarget().events.size(), 3u);
    EXPECT_EQ(currentTarget().events[1].kind, EventKind::entry);
    EXPECT_EQ(currentTarget().events[1].qualifying, QualifyingTimes{});
}

} // namespace
} // namespace copy_events_sheet_test
} // namespace qvl
