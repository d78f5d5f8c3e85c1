/*
 * Checks the edits made to a TeamDatabase on two levels: functions that change a database handed
 * to them, and functions in the edits namespace that work through a store and name an undo step
 * there. Tests of the first kind build a database, call the function and compare what is left.
 * Tests of the second kind wrap the database in a TestStore and also look at undo name, undo
 * depth, dirty flag or revision. Records are told apart by id, so the tests depend on
 * default-built records having distinct ids. Lists of ids are compared in order, which makes such
 * a check cover position as well as membership.
 */
#include "store/edits/attendance_engine.h"
#include "store/edits/database_operations.h"
#include "store/edits/record_edits.h"
#include "store/edits/training_edits.h"
#include "store_test_support.h"
#include "common/database_store_test_access.h"
#include "store/edits/store_edits.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qvl;
using namespace qvl::test::records;

namespace page_edits_test {
namespace {

using Ids = std::vector<QUuid>;

// A fixed moment far in the past, used as an old time stamp. A stamp that compares greater
// afterwards must have been renewed by the edit, with no need to know the exact time of the call.
QDateTime longAgo()
{
    return QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
}

// What an edit that was not made leaves as it was.
struct StoreState {
    qint64 undoDepth;
    std::optional<QString> undoName;
    bool dirty;
    quint64 revision;

    // Copies the values out of the store instead of keeping a reference, so a snapshot taken
    // before an edit still holds the old state afterwards.
    explicit StoreState(const DatabaseStore& s)
        : undoDepth(s.undoStack().size()), undoName(s.undoActionName()), dirty(s.isDirty()), revision(s.revision())
    {
    }
    // The defaulted comparison covers all four fields, so an edit that restores the data but still
    // raises the revision or adds an undo step counts as a difference.
    bool operator==(const StoreState&) const = default;
};

} // namespace

// ----- the shared store operations ---------------------------------------------------------

TEST(SharedOperations, EmptySetsMakeNoEdit)
{
    TeamDatabase db;
    db.entries = {MeetEntry{}};
    TestStore store(db);
    // Gives the store a named step to start from, although the lambda changes nothing. An empty
    // edit that wrongly made a step would then replace this name as well as change the depth.
    EXPECT_TRUE(store.mutate(QStringLiteral("Earlier"), [](TeamDatabase&) {}));
    const StoreState before(store);

    // An empty selection is reported as success, not as failure: there was nothing to do, and the
    // caller has no error to show.
    EXPECT_TRUE(edits::deleteEntries(store, {}));
    EXPECT_TRUE(edits::updateEntries(store, {}, QStringLiteral("Scratch Entries"), scratchEntry));
    EXPECT_TRUE(edits::updateResults(store, {}, QStringLiteral("Mark Exhibition"), [](SwimResult& r) { r.isExhibition = true; }));
    EXPECT_TRUE(edits::deleteStandards(store, {}));
    EXPECT_TRUE(edits::deleteRecordSets(store, {}));
    EXPECT_TRUE(edits::deleteFacilities(store, {}));

    EXPECT_EQ(StoreState(store), before);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Earlier"));
}

// The store operation picks the singular or plural step name from the number of ids passed in: one
// id gives "Delete Entry", two give "Delete Entries". The local db is not touched by the store's
// edits, so its ids can still be used after the store has dropped the records.
TEST(SharedOperations, DeleteNamesFollowTheCount)
{
    TeamDatabase db;
    db.entries = {MeetEntry{}, MeetEntry{}, MeetEntry{}};
    db.standards = {TimeStandardSet{}, TimeStandardSet{}, TimeStandardSet{}};
    db.recordSets = {RecordSet{}, RecordSet{}, RecordSet{}};
    TestStore store(db);

    EXPECT_TRUE(edits::deleteEntries(store, {db.entries[0].id}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entry"));
    EXPECT_TRUE(edits::deleteEntries(store, {db.entries[1].id, db.entries[2].id}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entries"));
    EXPECT_TRUE(store.db().entries.isEmpty());

    EXPECT_TRUE(edits::deleteStandards(store, {db.standards[0].id}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Time Standard"));
    EXPECT_TRUE(edits::deleteStandards(store, {db.standards[1].id, db.standards[2].id}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Time Standards"));

    // Takes the middle one of three, so the check below also shows that the remaining sets keep
    // their order.
    EXPECT_TRUE(edits::deleteRecordSets(store, {db.recordSets[1].id}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Record Set"));
    EXPECT_EQ(idsOf(store.db().recordSets), (Ids{db.recordSets[0].id, db.recordSets[2].id}));
    EXPECT_TRUE(edits::deleteRecordSets(store, {db.recordSets[0].id, db.recordSets[2].id}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Record Sets"));
}

// ----- entries and results -------------------------------------------------------------------

TEST(EntryEdits, ScratchAndUnscratch)
{
    TeamDatabase db;
    MeetEntry scratched;
    // The flag is an optional with three states: true, false and no value. Starting from an
    // explicit false makes sure that the final check for no value is not met by a value that was
    // simply left alone.
    scratched.isScratched = false;
    MeetEntry other;
    db.entries = {scratched, other};
    TestStore store(db);

    // Unlike the delete operations, updateEntries takes its step name from the caller, so the
    // caller has to choose between "Entry" and "Entries". The change itself is a function applied
    // to the entries whose ids are given; the second entry must stay equal in every field.
    EXPECT_TRUE(edits::updateEntries(store, {scratched.id}, QStringLiteral("Scratch Entry"), scratchEntry));
    EXPECT_EQ(store.db().entries[0].isScratched, std::optional<bool>(true));
    EXPECT_EQ(store.db().entries[1], other);

    EXPECT_TRUE(edits::updateEntries(store, {scratched.id, other.id}, QStringLiteral("Unscratch Entries"), unscratchEntry));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Unscratch Entries"));
    // No value at all, not false.
    EXPECT_EQ(store.db().entries[0].isScratched, std::nullopt);
    EXPECT_EQ(store.db().entries[1].isScratched, std::nullopt);
}

TEST(EntryEdits, FlagsMarkClearAndToggle)
{
    struct Case {
        EntryFlag flag;
        const char* label;
        // A pointer to member ties a flag to the one field it must change, so a single loop body
        // can check the three flags without a switch.
        bool MeetEntry::*field;
    };
    const Case cases[] = {
        {EntryFlag::exhibition, "Exhibition", &MeetEntry::isExhibition},
        {EntryFlag::alternate, "Alternate", &MeetEntry::isAlternate},
        {EntryFlag::bonus, "Bonus", &MeetEntry::isBonus},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const QString label = QString::fromUtf8(k.label);
        EXPECT_EQ(markFlagActionName(k.flag, true), QStringLiteral("Mark ") + label);
        EXPECT_EQ(markFlagActionName(k.flag, false), QStringLiteral("Clear ") + label);
        EXPECT_EQ(toggleFlagActionName(k.flag), QStringLiteral("Toggle ") + label);

        MeetEntry e;
        const MeetEntry untouched = e;
        setEntryFlag(e, k.flag, true);
        EXPECT_TRUE(e.*k.field);
        // The expected entry is the untouched one with just this field set. Comparing whole
        // entries catches a flag that is wired to a second field too, which a look at the field
        // alone would miss.
        MeetEntry onlyThat = untouched;
        onlyThat.*k.field = true;
        EXPECT_EQ(e, onlyThat);
        toggleEntryFlag(e, k.flag);
        EXPECT_EQ(e, untouched);
        // Sets the flag again first, so that the clearing call below starts from true and has
        // something to clear.
        toggleEntryFlag(e, k.flag);
        setEntryFlag(e, k.flag, false);
        EXPECT_EQ(e, untouched);
    }
}

// The toggle is worked out from the result as it is now: an unmarked one yields "Mark Exhibition"
// with true, a marked one "Clear Exhibition" with false. Name and new value come back together, so
// the undo name cannot contradict the change. The function only proposes the change; the test sets
// the field on r itself.
TEST(ResultEdits, ExhibitionToggleAndStatusNames)
{
    SwimResult r;
    ExhibitionToggle t = exhibitionToggle(r);
    EXPECT_EQ(t.actionName, QStringLiteral("Mark Exhibition"));
    EXPECT_TRUE(t.isExhibition);
    r.isExhibition = true;
    t = exhibitionToggle(r);
    EXPECT_EQ(t.actionName, QStringLiteral("Clear Exhibition"));
    EXPECT_FALSE(t.isExhibition);

    const std::pair<ResultStatus, const char*> statuses[] = {
        {ResultStatus::ok, "Set Status OK"},   {ResultStatus::dq, "Set Status DQ"},
        {ResultStatus::ns, "Set Status NS"},   {ResultStatus::scratch, "Set Status SCR"},
        {ResultStatus::dnf, "Set Status DNF"}, {ResultStatus::dfs, "Set Status DFS"},
    };
    // Status names are compared as literal text because they are not the enumerator names in
    // capitals: scratch, for instance, becomes "SCR".
    for (const auto& [status, name] : statuses)
        EXPECT_EQ(setStatusActionName(status), QString::fromUtf8(name));
}

// ----- athletes and coaches --------------------------------------------------------------------

TEST(AthleteEdits, MarkInactiveTouchesOnlyAthletesWhoseFlagChanges)
{
    Athlete active;
    active.lastUpdated = longAgo();
    Athlete inactive;
    inactive.isInactive = true;
    inactive.lastUpdated = longAgo();
    Athlete unselected;
    unselected.lastUpdated = longAgo();
    TeamDatabase db;
    db.athletes = {active, inactive, unselected};
    TestStore store(db);
    // The selection holds one athlete whose flag will change and one who is inactive already. The
    // third athlete is left out to show that the edit respects the selection.
    const QSet<QUuid> selected{active.id, inactive.id};

    EXPECT_TRUE(store.mutate(markInactiveActionName(true), [&](TeamDatabase& d) { setAthletesInactive(d, selected, true); }));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Inactive"));
    EXPECT_TRUE(store.db().athletes[0].isInactive);
    EXPECT_GT(store.db().athletes[0].lastUpdated, longAgo());
    // Whole-athlete equality includes lastUpdated, so an athlete who was already inactive must
    // keep the old stamp. Renewing it for every selected athlete would make unchanged records look
    // newly edited.
    EXPECT_EQ(store.db().athletes[1], inactive);
    EXPECT_EQ(store.db().athletes[2], unselected);

    // Both selected athletes are inactive by now, so this time the second one really changes and
    // its stamp must move.
    EXPECT_TRUE(store.mutate(markInactiveActionName(false), [&](TeamDatabase& d) { setAthletesInactive(d, selected, false); }));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Active"));
    EXPECT_FALSE(store.db().athletes[1].isInactive);
    EXPECT_GT(store.db().athletes[1].lastUpdated, longAgo());
}

TEST(AthleteEdits, SetGroupAndRemoveCoaches)
{
    Athlete a;
    a.groupCode = QStringLiteral("JR");
    Athlete b;
    b.groupCode = QStringLiteral("JR");
    Coach c1;
    Coach c2;
    Coach c3;
    TeamDatabase db;
    db.athletes = {a, b};
    db.coaches = {c1, c2, c3};

    // Works on the database directly, without a store, so no undo step is involved. The group code
    // is replaced for the ids in the set, and the athlete outside it keeps "JR".
    setAthletesGroup(db, {a.id}, QStringLiteral("SR"));
    EXPECT_EQ(db.athletes[0].groupCode, QStringLiteral("SR"));
    EXPECT_EQ(db.athletes[1].groupCode, QStringLiteral("JR"));
    // An empty code is stored as given for both athletes; it is not taken as a request to leave
    // the group alone.
    setAthletesGroup(db, {a.id, b.id}, QString());
    EXPECT_EQ(db.athletes[0].groupCode, QString());
    EXPECT_EQ(db.athletes[1].groupCode, QString());

    removeCoaches(db, {c2.id});
    EXPECT_EQ(idsOf(db.coaches), (Ids{c1.id, c3.id}));
}

// ----- duplicate records --------------------------------------------------------------------------

namespace {

// Builds a row whose event is always the same, so that rows differ in just the parts a test passes
// in: time, holder and relay names. The id is left at its default, which lets the duplicate test
// tell apart rows with equal content.
RecordRow row(double time, const char* holder, const char* relayNames = "")
{
    RecordRow r;
    r.gender = Gender::female;
    r.stroke = Stroke::free;
    r.distance = 100;
    r.lowAge = 0;
    r.highAge = 109;
    r.time = time;
    r.holder = QString::fromUtf8(holder);
    r.relayNames = QString::fromUtf8(relayNames);
    return r;
}

} // namespace

TEST(RemoveDuplicateRecords, KeyParts)
{
    // The key joins gender, stroke, distance, relay flag, age range, time in hundredths, holder
    // and relay names with bars. Here 61.25 seconds become 6125, and both name fields are put in
    // lower case, so spelling in capitals does not separate two records.
    EXPECT_EQ(recordRowDuplicateKey(row(61.25, "Jane DOE", "A, B")),
              QStringLiteral("F|A|100|false|0|109|6125|jane doe|a, b"));

    // The time -0.125 is exact in binary, so times 100 it is exactly -12.5, a true half. It must
    // give -13, where rounding half up would give -12. The positive 0.125 gives 12.5 and then 13.
    RecordRow relay = row(-0.125, "");
    relay.gender = Gender::mixed;
    relay.stroke = Stroke::im;
    relay.isRelay = true;
    relay.distance = 200;
    relay.lowAge = 13;
    relay.highAge = 14;
    // Halves round away from zero, also below zero.
    EXPECT_EQ(recordRowDuplicateKey(relay), QStringLiteral("X|E|200|true|13|14|-13||"));
    EXPECT_EQ(recordRowDuplicateKey(row(0.125, "")), QStringLiteral("F|A|100|false|0|109|13||"));

    // Times whose hundredths cannot be held share one fixed key.
    const QString outOfRange = QStringLiteral("F|A|100|false|0|109|?|x|");
    // Infinity and NaN have no whole number of hundredths. 1e17 seconds would be 1e19 hundredths,
    // above the 64-bit limit of about 9.22e18, so it gets the question mark too. 1e16 seconds are
    // 1e18 hundredths, which still fit and are written out in full.
    EXPECT_EQ(recordRowDuplicateKey(row(std::numeric_limits<double>::infinity(), "x")), outOfRange);
    EXPECT_EQ(recordRowDuplicateKey(row(std::numeric_limits<double>::quiet_NaN(), "x")), outOfRange);
    EXPECT_EQ(recordRowDuplicateKey(row(1e17, "x")), outOfRange);
    EXPECT_EQ(recordRowDuplicateKey(row(1e16, "x")), QStringLiteral("F|A|100|false|0|109|1000000000000000000|x|"));
}

TEST(RemoveDuplicateRecords, KeepsTheFirstOfEachKeyPerChosenSet)
{
    // The first, second and last rows all round to 6125 hundredths (61.2501 gives 6125.01, 61.249
    // gives 6124.9) and differ only in the case of the holder, so the first one stays. NaN and
    // infinity share the question mark key, so the first of those stays as well. That makes three
    // removals out of seven rows.
    RecordSet chosen;
    chosen.rows = {
        row(61.25, "Jane Doe"),
        row(61.2501, "JANE DOE"),  // same hundredth, other case: dropped
        row(61.26, "Jane Doe"),    // another time: kept
        row(61.25, "Jane Doe", "x"), // other relay names: kept
        row(std::numeric_limits<double>::quiet_NaN(), "Nan"),
        row(std::numeric_limits<double>::infinity(), "Nan"), // the same fixed key: dropped
        row(61.249, "jane doe"),    // dropped
    };
    RecordSet alsoChosen;
    alsoChosen.rows = {row(61.25, "Jane Doe")}; // equal to a row of another set: kept
    RecordSet notChosen;
    // These two rows are duplicates of each other, since the holders differ only in case. They
    // must survive because their set is not among the chosen ids.
    notChosen.rows = {row(50, "A"), row(50, "a")};
    TeamDatabase db;
    db.recordSets = {chosen, alsoChosen, notChosen};
    TestStore store(db);

    // The count is carried out of the lambda by reference, since mutate itself reports success and
    // not a number.
    qint64 removed = 0;
    EXPECT_TRUE(store.mutate(QStringLiteral("Remove Duplicate Records"), [&](TeamDatabase& d) {
        removed += removeDuplicateRecords(d, {chosen.id, alsoChosen.id});
    }));

    EXPECT_EQ(removed, 3);
    const std::vector<RecordRow>& rows = store.db().recordSets[0].rows;
    // Rows 0, 2, 3 and 4 remain in their old order. Ids are compared and not contents, because the
    // dropped rows could otherwise be mistaken for the kept ones.
    EXPECT_EQ(idsOf(rows), (Ids{chosen.rows[0].id, chosen.rows[2].id, chosen.rows[3].id, chosen.rows[4].id}));
    EXPECT_EQ(store.db().recordSets[1], alsoChosen);
    EXPECT_EQ(store.db().recordSets[2], notChosen);
}

// ----- training edits -----------------------------------------------------------------------------

TEST(TrainingEdits, DeletingAPracticeGroupLeavesItsPracticesForTheWholeTeam)
{
    // Covers the three relations a practice can have to a group: it belongs to the deleted one, to
    // another one, or to none.
    PracticeGroup gone;
    PracticeGroup kept;
    PracticeCalendarEntry ofGone;
    ofGone.groupID = gone.id;
    PracticeCalendarEntry ofKept;
    ofKept.groupID = kept.id;
    PracticeCalendarEntry whole;
    TeamDatabase db;
    db.practiceGroups = {gone, kept};
    db.practiceEntries = {ofGone, ofKept, whole};

    removePracticeGroups(db, {gone.id});

    EXPECT_EQ(idsOf(db.practiceGroups), (Ids{kept.id}));
    // The expected entry is the original with nothing but the group link removed. Removing the
    // group must not take its practices along, nor leave them pointing at a group that no longer
    // exists.
    PracticeCalendarEntry expected = ofGone;
    expected.groupID.reset();
    EXPECT_EQ(db.practiceEntries, (QList<PracticeCalendarEntry>{expected, ofKept, whole}));
}

TEST(TrainingEdits, DuplicatedPracticesGoIntoTheCalendarInDateOrder)
{
    // Times are built in local time and then converted to UTC. The day a practice falls on is
    // therefore decided by the local calendar, and a date handed over in UTC must still land on
    // the start of its local day.
    const auto at = [](int day, int hour) {
        return QDateTime(QDate(2024, 3, day), QTime(hour, 30), Qt::LocalTime).toUTC();
    };
    const auto dayStart = [](int day) { return QDateTime(QDate(2024, 3, day), QTime(0, 0), Qt::LocalTime).toUTC(); };
    PracticeCalendarEntry existing;
    existing.date = dayStart(11);
    TeamDatabase db;
    db.practiceEntries = {existing};

    PracticeCalendarEntry later;
    later.date = at(13, 15);
    later.updatedAt = longAgo();
    PracticeCalendarEntry earlier;
    earlier.date = at(4, 6);
    PracticeCalendarEntry sameDay; // the same day as `existing`: after it
    sameDay.date = at(11, 9);
    // The entries are passed out of date order on purpose. They go in with the ids they carry, so
    // the caller has to supply entries whose ids are not yet in use.
    duplicatePractices(db, {later, earlier, sameDay});

    // The days run 4, 11, 11, 13. The entry that was already on the 11th stays ahead of the new
    // one on that day.
    EXPECT_EQ(idsOf(db.practiceEntries), (Ids{earlier.id, existing.id, sameDay.id, later.id}));
    // The time of day is dropped: 15:30 on the 13th is stored as the start of the 13th. updatedAt,
    // in contrast, is renewed and must no longer show the old stamp.
    EXPECT_EQ(db.practiceEntries[3].date, dayStart(13));
    EXPECT_EQ(db.practiceEntries[2].date, dayStart(11));
    EXPECT_GT(db.practiceEntries[3].updatedAt, longAgo());
}

TEST(TrainingEdits, SavingTheSameEntryTwiceKeepsOneCopy)
{
    const auto at = [](int day, int hour) { return QDateTime(QDate(2024, 3, day), QTime(hour, 0), Qt::LocalTime); };
    PracticeCalendarEntry first;
    first.date = at(5, 0);
    PracticeCalendarEntry edited;
    edited.date = at(5, 14);
    edited.title = QStringLiteral("Before");
    TeamDatabase db;
    db.practiceEntries = {first};
    savePracticeEntry(db, edited);
    edited.title = QStringLiteral("After");
    // The second save carries the same id, so it replaces the stored copy instead of adding one.
    // With the entry already there from the start the list has two entries, and the title is the
    // later one.
    savePracticeEntry(db, edited);
    ASSERT_EQ(db.practiceEntries.size(), 2);
    EXPECT_EQ(idsOf(db.practiceEntries), (Ids{first.id, edited.id})); // equal days keep their order
    EXPECT_EQ(db.practiceEntries[1].title, QStringLiteral("After"));
    // The time 14:00 is cut back to midnight. This is also why both entries count as equal in date
    // and the order they were saved in decides.
    EXPECT_EQ(db.practiceEntries[1].date, QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime));

    // Two generated practices are two entries, each with its own ID.
    PracticeCalendarEntry generated;
    generated.source = PracticeCalendarEntry::Source::generated;
    savePracticeEntry(db, generated);
    // The same object is saved again under a fresh id and so counts as another entry, which brings
    // the list from two to four after both saves.
    generated.id = QUuid::createUuid();
    savePracticeEntry(db, generated);
    EXPECT_EQ(db.practiceEntries.size(), 4);
}

TEST(TrainingEdits, CopiesGoBesideTheDaysEntries)
{
    const auto day = [](int d) { return QDateTime(QDate(2024, 3, d), QTime(0, 0), Qt::LocalTime); };
    PracticeCalendarEntry existing;
    existing.date = day(6);
    TeamDatabase db;
    db.practiceEntries = {existing};
    PracticeCalendarEntry prototype;
    prototype.title = QStringLiteral("Tuesday base");
    prototype.body = QStringLiteral("10x100");
    // Makes one copy of the prototype for each day in the list, so one existing entry plus three
    // copies gives four. The order becomes 5th, existing 6th, copy on the 6th, 12th.
    addPracticeCopies(db, prototype, {day(5), day(6), day(12)});
    ASSERT_EQ(db.practiceEntries.size(), 4);
    QSet<QUuid> ids;
    for (const PracticeCalendarEntry& e : db.practiceEntries) {
        ids.insert(e.id);
        if (e.id != existing.id) {
            EXPECT_EQ(e.title, prototype.title);
            EXPECT_EQ(e.body, prototype.body);
        }
    }
    // A set drops equal values, so four members prove that no two entries share an id. The
    // prototype's own id must not appear, because later edits find entries by id and would confuse
    // it with its copies.
    EXPECT_EQ(ids.size(), 4);
    EXPECT_FALSE(ids.contains(prototype.id));
    EXPECT_EQ(db.practiceEntries[1].id, existing.id); // the copy on the 6th comes after it
    // An empty list of days is allowed and adds nothing.
    addPracticeCopies(db, prototype, {});
    EXPECT_EQ(db.practiceEntries.size(), 4);
}

TEST(TrainingEdits, ClearingASpanByScopeAndSource)
{
    using Source = PracticeCalendarEntry::Source;
    const auto at = [](int d, int hour = 0) { return QDateTime(QDate(2024, 3, d), QTime(hour, 0), Qt::LocalTime); };
    const QUuid team = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    struct Row {
        int day;
        int hour;
        std::optional<QUuid> team;
        Source source;
    };
    // The rows lie on and just beyond both ends of the span and mix team, other team and no team
    // with different sources. A row is named by its index in the table of cases below.
    const Row rows[] = {
        {9, 23, team, Source::manual},   // before the span
        {10, 0, team, Source::season},   // first day
        {10, 18, std::nullopt, Source::manual},
        {15, 12, other, Source::season},
        {20, 23, team, Source::generated}, // last day, late
        {21, 0, std::nullopt, Source::season}, // after the span
    };
    QList<PracticeCalendarEntry> calendar;
    for (const Row& r : rows) {
        PracticeCalendarEntry e;
        e.date = at(r.day, r.hour);
        e.teamID = r.team;
        e.source = r.source;
        calendar.append(e);
    }
    struct Case {
        PracticeTeamScope scope;
        std::optional<Source> source;
        std::vector<int> kept; // indexes into rows
    };
    // An entry is removed when day, scope and source all match. For the whole calendar with source
    // season, rows 1 and 3 match; row 5 is a season entry too but lies on the 21st. The unassigned
    // scope matches entries without a team, which is not the same as any team, so with no source
    // given it removes just row 2. A team that owns no entry removes nothing.
    const Case cases[] = {
        {PracticeTeamScope::all(), std::nullopt, {0, 5}},
        {PracticeTeamScope::team(team), std::nullopt, {0, 2, 3, 5}},
        {PracticeTeamScope::unassigned(), std::nullopt, {0, 1, 3, 4, 5}},
        {PracticeTeamScope::all(), Source::season, {0, 2, 4, 5}},
        {PracticeTeamScope::team(team), Source::season, {0, 2, 3, 4, 5}},
        {PracticeTeamScope::unassigned(), Source::season, {0, 1, 2, 3, 4, 5}},
        {PracticeTeamScope::team(QUuid::createUuid()), std::nullopt, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        for (const bool swapped : {false, true}) {
            TeamDatabase db;
            db.practiceEntries = calendar;
            // The times of day are chosen to mislead. The entry at 00:00 on the 10th is before
            // 15:00, and the one at 23:00 on the 20th is after 01:00, yet both must go: the span
            // covers whole days and includes both end days.
            const QDateTime from = at(10, 15);
            const QDateTime to = at(20, 1);
            // The ends are accepted in either order, so both calls must give the same list and the
            // same count.
            const qsizetype removed =
                swapped ? clearPracticeSpan(db, to, from, c.scope, c.source) : clearPracticeSpan(db, from, to, c.scope, c.source);
            Ids expected;
            for (int k : c.kept)
                expected.push_back(calendar[k].id);
            EXPECT_EQ(idsOf(db.practiceEntries), expected) << int(c.scope.kind) << (c.source ? 1 : 0) << swapped;
            EXPECT_EQ(removed, qsizetype(std::size(rows) - c.kept.size()));
        }
    }
}

// With no source filter a team or every team is cleared by the calendar's own
// range removal; with a source, by the scope, the day and the source. Run
// once per source, the second path must remove what the first removes at
// once, on the same entries and spans (the end days, the spring-forward
// day, swapped ends, one day, an entry without a date).
TEST(TrainingEdits, BothClearPathsRemoveTheSameEntries)
{
    using Source = PracticeCalendarEntry::Source;
    const auto at = [](int d, int hour = 0, int minute = 0) {
        return QDateTime(QDate(2024, 3, d), QTime(hour, minute), Qt::LocalTime);
    };
    const QUuid team = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const Source sources[] = {Source::manual, Source::generated, Source::season, Source::imported};
    QList<PracticeCalendarEntry> calendar;
    const struct {
        QDateTime date;
        std::optional<QUuid> team;
    } rows[] = {
        {at(9, 23, 59), team},   {at(10, 0), team},       {at(10, 3, 30), other}, {at(10, 12), std::nullopt},
        {at(15, 12), other},     {at(20, 23, 59), team},  {at(21, 0), team},      {at(21, 0), std::nullopt},
        {QDateTime(), team},     {at(31, 23), other},
    };
    // Ten rows times four sources give 40 entries, so every date and team combination exists once
    // with each source.
    for (const auto& r : rows) {
        for (const Source source : sources) {
            PracticeCalendarEntry e;
            e.date = r.date;
            e.teamID = r.team;
            e.source = source;
            calendar.append(e);
        }
    }
    // The last scope is a team that owns no entry, so both paths must also agree on removing
    // nothing.
    const PracticeTeamScope scopes[] = {PracticeTeamScope::all(), PracticeTeamScope::team(team),
                                        PracticeTeamScope::team(other), PracticeTeamScope::team(QUuid::createUuid())};
    const std::pair<QDateTime, QDateTime> spans[] = {
        {at(10, 15), at(20, 1)}, {at(20, 1), at(10, 15)}, {at(10), at(10)}, {at(21, 0), at(21, 23, 59)},
        {at(1), at(31, 23, 59)},
    };
    for (const PracticeTeamScope& scope : scopes) {
        for (const auto& [start, end] : spans) {
            TeamDatabase atOnce;
            // Both databases start from the same calendar with the same ids, which is what allows
            // the two results to be compared by id.
            atOnce.practiceEntries = calendar;
            const qsizetype removedAtOnce = clearPracticeSpan(atOnce, start, end, scope, std::nullopt);
            TeamDatabase bySource;
            bySource.practiceEntries = calendar;
            qsizetype removedBySource = 0;
            // The runs build on each other in one database. Their counts add up to the full
            // removal because the entries were made from this same list of sources.
            for (const Source source : sources)
                removedBySource += clearPracticeSpan(bySource, start, end, scope, source);
            const std::string where = std::to_string(int(scope.kind)) + " " + start.toString(Qt::ISODate).toStdString()
                + " " + end.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(idsOf(bySource.practiceEntries), idsOf(atOnce.practiceEntries)) << where;
            EXPECT_EQ(removedBySource, removedAtOnce) << where;
            // Two paths that both removed nothing would agree as well, so one case is pinned to a
            // number. Five rows fall on the 10th to the 20th, each with four sources, which makes
            // 20. Of the spans, just the first starts at this moment, so the swapped one is not
            // checked here.
            if (scope.kind == PracticeTeamScope::Kind::all && start == spans[0].first)
                EXPECT_EQ(removedAtOnce, 5 * 4); // the 10th to the 20th, every source
        }
    }
}

TEST(TrainingEdits, RemovalsByID)
{
    TeamDatabase db;
    db.pastSwims = {StopwatchSwim{}, StopwatchSwim{}};
    db.seasonPlans = {SeasonPlanRecord{}, SeasonPlanRecord{}};
    db.practiceEntries = {PracticeCalendarEntry{}, PracticeCalendarEntry{}};
    db.setTemplates = {SetTemplateRecord{}, SetTemplateRecord{}};
    // Keeps a copy, because db loses the records while their ids are still needed for the calls
    // and the expected lists. First, last and all entries are removed in turn across the four
    // kinds of record.
    const TeamDatabase before = db;
    removeStopwatchSwims(db, {before.pastSwims[0].id});
    removeSeasonPlans(db, {before.seasonPlans[1].id});
    removePracticeEntries(db, {before.practiceEntries[0].id});
    removeSetTemplates(db, {before.setTemplates[0].id, before.setTemplates[1].id});
    EXPECT_EQ(idsOf(db.pastSwims), (Ids{before.pastSwims[1].id}));
    EXPECT_EQ(idsOf(db.seasonPlans), (Ids{before.seasonPlans[0].id}));
    EXPECT_EQ(idsOf(db.practiceEntries), (Ids{before.practiceEntries[1].id}));
    EXPECT_TRUE(db.setTemplates.isEmpty());
}

// ----- lanes -----------------------------------------------------------------------------------

namespace {

std::vector<qint64> laneNumbers(const FacilitySetup& s)
{
    std::vector<qint64> out;
    for (const LaneAssignment& a : s.laneAssignments)
        out.push_back(a.laneNumber);
    return out;
}

std::vector<qint64> swimmerCounts(const FacilitySetup& s)
{
    std::vector<qint64> out;
    for (const LaneAssignment& a : s.laneAssignments)
        out.push_back(a.swimmerCount);
    return out;
}

// Builds a setup with the lanes in the given order. The second argument is the total number of
// swimmers to spread, not a number per lane. Group sprint and a count of 0 are markers: a test can
// see whether an edit kept or replaced them.
FacilitySetup withLanes(std::vector<qint64> numbers, qint64 swimmers)
{
    FacilitySetup s;
    s.defaultSwimmerCount = swimmers;
    for (qint64 n : numbers) {
        LaneAssignment a;
        a.laneNumber = n;
        a.group = TrainingGroup::sprint;
        a.swimmerCount = 0;
        s.laneAssignments.push_back(a);
    }
    return s;
}

} // namespace

TEST(LaneEdits, AddLaneWithoutASetupMakesTheDefaultSetupWithOneLane)
{
    TestStore store(TeamDatabase{});
    EXPECT_TRUE(edits::addLane(store));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Lane"));
    // Must stop the test when it fails, since the lines below read through this optional.
    ASSERT_TRUE(store.db().facilitySetup);
    FacilitySetup expected;
    ASSERT_EQ(store.db().facilitySetup->laneAssignments.size(), 1u);
    const LaneAssignment& lane = store.db().facilitySetup->laneAssignments[0];
    // The new lane's id cannot be known beforehand, so the lane is taken from the result to
    // compare the rest of the setup with the defaults. Its own values are then checked one by one.
    expected.laneAssignments = {lane};
    EXPECT_EQ(*store.db().facilitySetup, expected);
    EXPECT_EQ(lane.laneNumber, 1);
    EXPECT_EQ(lane.group, TrainingGroup::mixed);
    EXPECT_EQ(lane.swimmerCount, 4);

    // Undo has to take away the whole setup and not just the lane, because there was no setup
    // before the edit.
    store.undo();
    EXPECT_FALSE(store.db().facilitySetup);
}

TEST(LaneEdits, AddLaneNumbersOneAboveTheHighestButNeverAbove12)
{
    struct Case {
        std::vector<qint64> lanes;
        qint64 added;
    };
    // The number comes from the highest lane, not from the last one or the first gap: 3, 7, 5
    // gives 8, not 6 or 4. With twelve lanes the result stays at 12 even though that number is
    // taken. There is no lower limit, so -4 gives -3. For the largest 64-bit value, adding one
    // would overflow, so the limit of 12 must take effect without that sum.
    const Case cases[] = {
        {{3, 7, 5}, 8},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12},
        {{0}, 1},
        {{-4}, -3},
        {{std::numeric_limits<qint64>::max()}, 12},
    };
    for (const Case& k : cases) {
        FacilitySetup s = withLanes(k.lanes, 24);
        addLane(s);
        ASSERT_EQ(s.laneAssignments.size(), k.lanes.size() + 1);
        EXPECT_EQ(s.laneAssignments.back().laneNumber, k.added);
    }
}

TEST(LaneEdits, AssignLanes)
{
    // The old lanes 4 and 9 are thrown away and lanes 1 to 6 are made anew with group mixed. The
    // share is rounded up: 25 swimmers on 6 lanes are a little over 4, so every lane gets 5, and
    // the sum of 30 may exceed the total.
    FacilitySetup six = withLanes({4, 9}, 25);
    six.totalLanes = 6;
    assignLanes(six);
    EXPECT_EQ(laneNumbers(six), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(swimmerCounts(six), (std::vector<qint64>{5, 5, 5, 5, 5, 5}));
    for (const LaneAssignment& a : six.laneAssignments)
        EXPECT_EQ(a.group, TrainingGroup::mixed);

    // A lane count of 0 is treated as one lane, which takes all 25 swimmers and avoids a division
    // by zero.
    FacilitySetup none = withLanes({}, 25);
    none.totalLanes = 0;
    assignLanes(none);
    EXPECT_EQ(laneNumbers(none), (std::vector<qint64>{1}));
    EXPECT_EQ(swimmerCounts(none), (std::vector<qint64>{25}));

    // With no swimmers at all a lane still gets 1, the lowest count that is assigned.
    FacilitySetup empty = withLanes({}, 0);
    empty.totalLanes = 4;
    assignLanes(empty);
    EXPECT_EQ(swimmerCounts(empty), (std::vector<qint64>{1, 1, 1, 1}));

    // A stored lane count no pool has does not make the edit exhaust memory.
    FacilitySetup absurd = withLanes({}, std::numeric_limits<qint64>::max());
    absurd.totalLanes = std::numeric_limits<qint64>::max();
    assignLanes(absurd);
    // The number of lanes made stops at 1000, but the share is still in proportion to the stored
    // lane count: equal totals of swimmers and lanes give 1. Dividing by 1000 instead would give a
    // count in the quadrillions.
    EXPECT_EQ(absurd.laneAssignments.size(), 1000u);
    EXPECT_EQ(absurd.laneAssignments[0].swimmerCount, 1);
}

TEST(LaneEdits, EvenOutLanesKeepsTheArrayOrder)
{
    FacilitySetup s = withLanes({5, 3, 4}, 24);
    evenOutLanes(s);
    EXPECT_EQ(swimmerCounts(s), (std::vector<qint64>{8, 8, 8}));

    // 25 swimmers on three lanes are 8 each with one left over. The spare one goes to the lowest
    // lane number, which is lane 3 in the middle of the array, so the counts read 8, 9, 8. With 26
    // the second spare goes to lane 4. Unlike assignLanes, the sum matches the total, and lane
    // order and groups stay as they were.
    s.defaultSwimmerCount = 25;
    evenOutLanes(s);
    EXPECT_EQ(laneNumbers(s), (std::vector<qint64>{5, 3, 4}));
    EXPECT_EQ(swimmerCounts(s), (std::vector<qint64>{8, 9, 8}));

    s.defaultSwimmerCount = 26;
    evenOutLanes(s);
    EXPECT_EQ(swimmerCounts(s), (std::vector<qint64>{8, 9, 9}));
    for (const LaneAssignment& a : s.laneAssignments)
        EXPECT_EQ(a.group, TrainingGroup::sprint);

    // Without lanes there is nothing to divide by, and the edit must leave the empty list alone
    // instead of making a lane.
    FacilitySetup none = withLanes({}, 24);
    evenOutLanes(none);
    EXPECT_TRUE(none.laneAssignments.empty());
}

TEST(LaneEdits, StoreOperationsNameTheirSteps)
{
    FacilitySetup setup = withLanes({1, 2}, 24);
    TeamDatabase db;
    db.facilitySetup = setup;
    TestStore store(db);

    EXPECT_TRUE(edits::removeLane(store, setup.laneAssignments[0].id));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Lane"));
    EXPECT_EQ(laneNumbers(*store.db().facilitySetup), (std::vector<qint64>{2}));
    EXPECT_TRUE(edits::assignLanes(store));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Assign Lanes"));
    // The setup never had its lane count set, so the six lanes come from the default value and not
    // from the single lane that was left.
    EXPECT_EQ(laneNumbers(*store.db().facilitySetup), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(edits::evenOutLanes(store));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Even Out Lanes"));
    EXPECT_TRUE(edits::clearLaneGroups(store));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Lane Groups"));
    // Clearing the groups removes the lane assignments altogether; it does not keep the lanes with
    // a blank group.
    EXPECT_TRUE(store.db().facilitySetup->laneAssignments.empty());

    TestStore bare(TeamDatabase{});
    EXPECT_TRUE(edits::clearLaneGroups(bare));
    // On a store without a setup the edit creates a default one. An empty optional does not equal
    // a setup, so this check also proves that a setup now exists.
    EXPECT_EQ(bare.db().facilitySetup, FacilitySetup{});
}

// ----- attendance codes ---------------------------------------------------------------------------

namespace {

AttendanceCode code(const char* token, bool absence, bool hidden = false)
{
    AttendanceCode c;
    c.code = QString::fromUtf8(token);
    c.countsAsAbsence = absence;
    c.isHidden = hidden;
    return c;
}

} // namespace

TEST(AttendanceCodes, DeletingTheLastVisibleCodeOfAKindIsRefused)
{
    // There are two visible codes for presence, P and T, but just one visible code for absence, A.
    // HA counts as an absence too but is hidden.
    const AttendanceCode present = code("P", false);
    const AttendanceCode absent = code("A", true);
    const AttendanceCode hiddenAbsent = code("HA", true, true);
    const AttendanceCode tardy = code("T", false);
    TeamDatabase db;
    db.attendanceCodes = {present, absent, hiddenAbsent, tardy};
    TestStore store(db);
    const StoreState before(store);

    // The hidden absence code does not count as a remaining one.
    EXPECT_EQ(edits::deleteAttendanceCodes(store, {absent}), AttendanceCodeMutationResult::wouldRemoveLastAbsent);
    // Each may go alone, but not both.
    EXPECT_EQ(edits::deleteAttendanceCodes(store, {tardy, present}), AttendanceCodeMutationResult::wouldRemoveLastPresent);
    // A refusal must be complete: neither tardy nor present is gone, although deleting one of them
    // would have been allowed, and no undo step was made.
    EXPECT_EQ(StoreState(store), before);
    EXPECT_EQ(store.db().attendanceCodes, db.attendanceCodes);

    EXPECT_EQ(edits::deleteAttendanceCodes(store, {}), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(StoreState(store), before);

    // A hidden code is never refused.
    EXPECT_EQ(edits::deleteAttendanceCodes(store, {hiddenAbsent}), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Attendance Code"));
    EXPECT_EQ(idsOf(store.db().attendanceCodes), (Ids{present.id, absent.id, tardy.id}));

    // Allowed on its own because P remains as a visible code for presence. After this, P is the
    // last one.
    EXPECT_EQ(edits::deleteAttendanceCodes(store, {tardy}), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(idsOf(store.db().attendanceCodes), (Ids{present.id, absent.id}));

    // A visible code passed in as hidden is judged as the page passed it.
    AttendanceCode presentAsHidden = present;
    presentAsHidden.isHidden = true;
    // Works on a copy, since the engine changes the database it is given directly and the store
    // should not see this. P is the last visible code for presence here, so a check against the
    // stored code would have refused it.
    TeamDatabase scratch = store.db();
    EXPECT_EQ(AttendanceEngine::deleteCode(presentAsHidden, scratch), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(idsOf(scratch.attendanceCodes), (Ids{absent.id}));
}

TEST(AttendanceCodes, TheFactoryListStandsInForAnEmptyList)
{
    const std::vector<AttendanceCode>& factory = AttendanceCode::factoryDefaults();
    // Keeps begin() + 2 below within range and leaves at least one code after the deletion. An
    // empty stored list would again stand for the factory list.
    ASSERT_GE(factory.size(), 3u);
    TestStore store(TeamDatabase{});

    // The stored list is empty, so the deletion starts from the factory list and writes down what
    // remains of it. From then on the store has a list of its own.
    EXPECT_EQ(edits::deleteAttendanceCodes(store, {factory[0], factory[1]}), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Attendance Codes"));
    std::vector<AttendanceCode> expected(factory.begin() + 2, factory.end());
    EXPECT_EQ(store.db().attendanceCodes, QList<AttendanceCode>(expected.begin(), expected.end()));

    // A code that is in no list changes nothing but is still allowed.
    EXPECT_EQ(edits::deleteAttendanceCodes(store, {code("ZZ", false)}), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(store.db().attendanceCodes.size(), qsizetype(expected.size()));

    EXPECT_TRUE(edits::resetAttendanceCodes(store));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Reset Attendance Codes"));
    // The reset stores the factory codes explicitly instead of emptying the list, and undo brings
    // back the shortened one.
    EXPECT_EQ(store.db().attendanceCodes, QList<AttendanceCode>(factory.begin(), factory.end()));
    store.undo();
    EXPECT_EQ(store.db().attendanceCodes.size(), qsizetype(expected.size()));
}

TEST(AttendanceCodes, TheOnlyVisibleCodesOfTheFactoryListAreProtectedToo)
{
    // With every absence code but one hidden, the last one cannot go.
    QList<AttendanceCode> codes;
    for (AttendanceCode c : AttendanceCode::factoryDefaults()) {
        // Hides the codes for absence other than AE and makes the codes for presence visible. The
        // loop variable is a copy, so the shared factory list is not altered.
        c.isHidden = c.countsAsAbsence && c.code != QStringLiteral("AE");
        codes.append(c);
    }
    TeamDatabase db;
    db.attendanceCodes = codes;
    // The iterator points into codes, not into the list in db, so it stays valid whatever
    // deleteCode does to the database.
    const auto ae = std::find_if(codes.cbegin(), codes.cend(),
                                 [](const AttendanceCode& c) { return c.code == QStringLiteral("AE"); });
    ASSERT_NE(ae, codes.cend());
    EXPECT_EQ(AttendanceEngine::deleteCode(*ae, db), AttendanceCodeMutationResult::wouldRemoveLastAbsent);
    EXPECT_EQ(db.attendanceCodes, codes);
}

TEST(AttendanceMigration, MovesTheDailyRowsAsOneStepAndMakesNoStepWithoutThem)
{
    TestStore empty(TeamDatabase{});
    const StoreState before(empty);
    EXPECT_EQ(edits::migrateLegacyAttendance(empty), 0);
    EXPECT_EQ(StoreState(empty), before);

    Team team;
    Athlete a;
    a.teamID = team.id;
    Athlete b;
    b.teamID = team.id;
    // Both rows have the same moment and their athletes the same team, so they belong in one
    // session: two rows moved, one session, two records.
    const QDateTime day = QDateTime(QDate(2024, 3, 5), QTime(17, 0), Qt::UTC);
    TeamDatabase db;
    db.teams = {team};
    db.athletes = {a, b};
    db.attendance = {AttendanceRecord(QUuid::createUuid(), day, a.id, true, 0, std::nullopt, QString()),
                     AttendanceRecord(QUuid::createUuid(), day, b.id, false, 0, std::nullopt, QString())};
    TestStore store(db);
    EXPECT_EQ(edits::migrateLegacyAttendance(store), 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Migrate Attendance"));
    // The return value counts rows, but the undo stack must grow by a single step, so that one
    // undo brings back both rows and takes the session away again.
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_TRUE(store.db().attendance.isEmpty());
    ASSERT_EQ(store.db().attendanceSessions.size(), 1);
    EXPECT_EQ(store.db().attendanceSessions[0].records.size(), 2u);
    store.undo();
    EXPECT_EQ(store.db().attendance, db.attendance);
    EXPECT_TRUE(store.db().attendanceSessions.isEmpty());
}

// ----- settings ----------------------------------------------------------------------------------

TEST(SettingsEdits, DivisionAgeGroupSystemAndImportLog)
{
    TeamDatabase db;
    db.importLog = {ImportLogEntry{}};
    TestStore store(db);

    // The division is stored as text and not as the enumerator, so these strings are part of the
    // saved preferences.
    const std::pair<NCAADivision, const char*> divisions[] = {
        {NCAADivision::d1, "D1"}, {NCAADivision::d2, "D2"}, {NCAADivision::d3, "D3"}};
    for (const auto& [division, text] : divisions) {
        EXPECT_TRUE(edits::setDefaultNCAADivision(store, division));
        EXPECT_EQ(store.undoActionName(), QStringLiteral("Set Default NCAA Division"));
        EXPECT_EQ(store.db().preferences.defaultNCAADivision, QString::fromUtf8(text));
    }

    EXPECT_TRUE(edits::setDefaultAgeGroupSystem(store, QStringLiteral("usaSwimming")));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Default Age-Group System"));
    EXPECT_EQ(store.db().preferences.defaultAgeGroupSystemID, QStringLiteral("usaSwimming"));
    // No value is a valid choice of its own and must be stored as such, not as an empty id.
    EXPECT_TRUE(edits::setDefaultAgeGroupSystem(store, std::nullopt));
    EXPECT_EQ(store.db().preferences.defaultAgeGroupSystemID, std::nullopt);

    EXPECT_TRUE(edits::clearImportLog(store));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Import Log"));
    EXPECT_TRUE(store.db().importLog.isEmpty());
    // An empty log still makes the step.
    const qsizetype steps = store.undoStack().size();
    EXPECT_TRUE(edits::clearImportLog(store));
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    // Two undos are needed because the clearing of the already empty log made a step too. The
    // first takes back that one, the second brings the entry back.
    store.undo();
    store.undo();
    EXPECT_EQ(store.db().importLog, db.importLog);
}
TEST(SettingsEdits, StopwatchKeepSwimsIsStoredWithoutAnUndoStep)
{
    TestStore store(TeamDatabase{});
    // Counts the store's change signals, which must come once per call even though no undo step is
    // made.
    int localChanges = 0;
    QObject::connect(&store, &DatabaseStore::localChange, [&localChanges] { ++localChanges; });
    ASSERT_FALSE(store.isDirty());
    for (const bool keep : {true, false}) {
        EXPECT_TRUE(edits::setStopwatchKeepSwims(store, keep));
        EXPECT_EQ(store.db().preferences.stopwatchKeepSwims, keep);
    }
    // This preference bypasses the undo stack, so undoing an edit cannot flip it. It must still
    // mark the store as dirty and schedule an autosave, or the choice could be lost when the
    // program ends.
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(DatabaseStoreTestAccess::isAutosaveScheduled(store));
    EXPECT_EQ(localChanges, 2);
}
} // namespace page_edits_test
