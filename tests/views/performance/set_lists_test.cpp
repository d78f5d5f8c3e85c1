// The time standards and records pages' lists: new, duplicate, delete, the
// detail area, the context-menu targets and duplicate removal.

#include "performance_fixture.h"

#include "views/performance/records_page_model.h"
#include "views/performance/standards_page_model.h"
#include "store/edits/store_edits.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::PerformanceStore;

// Checks the list pages behind time standards and records: adding, copying, deleting, selecting
// and removing duplicate rows. A test fills a TeamDatabase, with standardSet() or in a fixture, or
// starts from an empty one, then builds a store and a page model on that store. Calls go to the
// page; the outcome is read from the store's sets, its undo names and the page's selection, which
// the actions update themselves. Whether a set opens for editing or an empty state shows follows
// from that selection.
TimeStandardSet standardSet(const char* name, int designators, int rows)
{
    TimeStandardSet set;
    set.name = QString::fromUtf8(name);
    for (int i = 0; i < designators; ++i)
        set.designators.push_back({QUuid::createUuid(), QStringLiteral("D%1").arg(i + 1), QStringLiteral("d")});
    // Distance and time differ from row to row (50 at 30.0, 100 at 31.0, and so on), so rows
    // swapped by a copy would be noticed.
    for (int i = 0; i < rows; ++i) {
        StandardRow row = test::standardRow(Gender::female, Stroke::free, 50 * (i + 1));
        row.setFaster(30.0 + i, Course::scy, 0);
        set.rows.push_back(row);
    }
    // A fixed past date: a copy stamped with the current time would not compare equal.
    set.createdAt = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5));
    return set;
}

TEST(StandardsPage, EmptyDatabaseShowsTheEmptyStateAndNothingToActOn)
{
    PerformanceStore store;
    StandardsPageModel page(store);
    EXPECT_TRUE(page.rows().isEmpty());
    ASSERT_TRUE(page.emptyState());
    EXPECT_EQ(page.emptyState()->title, QStringLiteral("Time Standards"));
    EXPECT_EQ(page.emptyState()->icon, QStringLiteral("flag.checkered"));
    EXPECT_FALSE(page.editedSetID());
    // Nothing selected: the menu and the buttons have no target.
    EXPECT_TRUE(page.menuTargets(std::nullopt).isEmpty());
    EXPECT_FALSE(page.deleteSets(page.selection()));
    EXPECT_TRUE(store.undoNames().isEmpty());
}

TEST(StandardsPage, CaptionsSelectionAndDetail)
{
    TeamDatabase db;
    db.standards = {standardSet("Plain", 0, 4), standardSet("Motivational", 3, 2)};
    PerformanceStore store(db);
    StandardsPageModel page(store);

    const QList<SetListRow> rows = page.rows();
    ASSERT_EQ(rows.size(), 2);
    // The caption is the designator codes, a separator and the row count. Without designators the
    // part before the separator is empty, so the text starts with a space.
    EXPECT_EQ(rows[0].caption, QStringLiteral(" · 4 events"));
    EXPECT_EQ(rows[1].caption, QStringLiteral("D1 D2 D3 · 2 events"));

    page.setSelection({db.standards[1].id});
    // Exactly one selected set opens for editing; several sets or an unknown id give an empty
    // state instead, as the next steps show.
    EXPECT_EQ(page.editedSetID(), db.standards[1].id);
    EXPECT_FALSE(page.emptyState());

    page.setSelection({db.standards[0].id, db.standards[1].id});
    ASSERT_TRUE(page.emptyState());
    EXPECT_EQ(page.emptyState()->title, QStringLiteral("2 standard sets selected"));

    // A selected ID whose set is gone (undo, sync) shows the first empty state.
    page.setSelection({QUuid::createUuid()});
    ASSERT_TRUE(page.emptyState());
    EXPECT_EQ(page.emptyState()->title, QStringLiteral("Time Standards"));
}

TEST(StandardsPage, NewSetsAreAppendedWithACutColumnEachOneStep)
{
    PerformanceStore store;
    StandardsPageModel page(store);
    page.newSet();
    page.newSet();
    ASSERT_EQ(store.db().standards.size(), 2);
    for (const TimeStandardSet& set : store.db().standards) {
        EXPECT_EQ(set.name, QStringLiteral("New Standards"));
        ASSERT_EQ(set.designators.size(), 1u);
        EXPECT_EQ(set.designators[0].code, QStringLiteral("CUT"));
        EXPECT_TRUE(set.rows.empty());
    }
    // Equal names are allowed: the second call makes a second set instead of reusing the first,
    // and the newer set replaces the older one as the selection.
    EXPECT_EQ(page.selection(), QSet<QUuid>{store.db().standards[1].id});
    EXPECT_EQ(store.undoNames(), (QStringList{"Add Time Standard", "Add Time Standard"}));
}

TEST(StandardsPage, DuplicatesCopyInListOrderWithFreshIDsAtEveryLevel)
{
    TeamDatabase db;
    db.standards = {standardSet("A", 2, 2), standardSet("B", 1, 3), standardSet("Relays Copy", 1, 1),
                    standardSet("Untouched", 1, 1)};
    PerformanceStore store(db);
    StandardsPageModel page(store);

    // Selected in another order than the list's.
    page.duplicate({db.standards[2].id, db.standards[0].id, db.standards[1].id});

    const QList<TimeStandardSet>& sets = store.db().standards;
    // Four sets plus three copies. The copies follow at indices 4 to 6 in the list order A, B,
    // Relays Copy, whatever the order of the ids passed in.
    ASSERT_EQ(sets.size(), 7);
    EXPECT_EQ(store.undoNames(), QStringList{"Duplicate Time Standards"});
    // Gathers set, designator and row ids together, so a copy that reused an id from another level
    // or another set would be caught.
    QSet<QUuid> sourceIDs;
    for (const TimeStandardSet& s : db.standards) {
        sourceIDs << s.id;
        for (const Designator& d : s.designators)
            sourceIDs << d.id;
        for (const StandardRow& r : s.rows)
            sourceIDs << r.id;
    }
    QSet<QUuid> copyIDs;
    for (int i = 0; i < 3; ++i) {
        const TimeStandardSet& source = db.standards[i];
        const TimeStandardSet& copy = sets[4 + i];
        SCOPED_TRACE(copy.name.toStdString());
        EXPECT_EQ(copy.name, source.name + QStringLiteral(" Copy"));
        EXPECT_EQ(copy.createdAt, source.createdAt);
        ASSERT_EQ(copy.designators.size(), source.designators.size());
        ASSERT_EQ(copy.rows.size(), source.rows.size());
        // Everything but the IDs is kept.
        TimeStandardSet sameIDs = copy;
        // Putting the source's name and ids back into a second copy lets one comparison cover the
        // other fields, including those not named here. The sizes are asserted first, since these
        // loops index the source by the copy's length.
        sameIDs.id = source.id;
        sameIDs.name = source.name;
        for (size_t d = 0; d < copy.designators.size(); ++d)
            sameIDs.designators[d].id = source.designators[d].id;
        for (size_t r = 0; r < copy.rows.size(); ++r)
            sameIDs.rows[r].id = source.rows[r].id;
        EXPECT_EQ(sameIDs, source);
        copyIDs << copy.id;
        for (const Designator& d : copy.designators)
            EXPECT_FALSE(sourceIDs.contains(d.id));
        for (const StandardRow& r : copy.rows)
            EXPECT_FALSE(sourceIDs.contains(r.id));
    }
    // The suffix is added even when the name already ends in it.
    EXPECT_EQ(sets[6].name, QStringLiteral("Relays Copy Copy"));
    EXPECT_FALSE(copyIDs.intersects(sourceIDs));
    EXPECT_EQ(page.selection(), copyIDs);
    ASSERT_TRUE(page.emptyState());
    EXPECT_EQ(page.emptyState()->title, QStringLiteral("3 standard sets selected"));

    // One copy: the singular step name; IDs that name no set: no step.
    page.duplicate({db.standards[3].id});
    EXPECT_EQ(store.undoNames().last(), QStringLiteral("Duplicate Time Standard"));
    const QSet<QUuid> before = page.selection();
    page.duplicate({QUuid::createUuid()});
    // Still two steps, the plural and the singular one: the unknown id added none and left the
    // selection alone.
    EXPECT_EQ(store.undoNames().size(), 2);
    EXPECT_EQ(page.selection(), before);
}

TEST(StandardsPage, DeleteAsksWithTheCountAndKeepsTheRestOfTheSelection)
{
    TeamDatabase db;
    db.standards = {standardSet("A", 1, 1), standardSet("B", 1, 1), standardSet("C", 1, 1), standardSet("D", 1, 1)};
    PerformanceStore store(db);
    StandardsPageModel page(store);
    std::vector<std::pair<qint64, QString>> asked;
    bool answer = false;
    page.setConfirm([&](qint64 count, const QString& singular) {
        asked.emplace_back(count, singular);
        return answer;
    });
    const QSet<QUuid> three{db.standards[0].id, db.standards[1].id, db.standards[2].id};
    page.setSelection(three);

    // Cancel changes nothing.
    EXPECT_FALSE(page.deleteSets(three));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(qint64(3), QStringLiteral("standard set")));
    EXPECT_EQ(store.db().standards.size(), 4);
    EXPECT_EQ(page.selection(), three);
    EXPECT_TRUE(store.undoNames().isEmpty());

    answer = true;
    // One set, as its own row's menu would: the other selected sets stay selected.
    EXPECT_TRUE(page.deleteSets({db.standards[0].id}));
    EXPECT_EQ(store.undoNames(), QStringList{"Delete Time Standard"});
    // The selection loses just the deleted id: A goes, B and C stay. The next call also deletes D,
    // which was not selected at all.
    EXPECT_EQ(page.selection(), (QSet<QUuid>{db.standards[1].id, db.standards[2].id}));
    EXPECT_TRUE(page.deleteSets({db.standards[1].id, db.standards[3].id}));
    EXPECT_EQ(store.undoNames().last(), QStringLiteral("Delete Time Standards"));
    EXPECT_EQ(page.selection(), QSet<QUuid>{db.standards[2].id});
    // The one set left selected now opens in the editor.
    EXPECT_EQ(page.editedSetID(), db.standards[2].id);
    ASSERT_EQ(store.db().standards.size(), 1);
}

TEST(StandardsPage, ContextMenuTargetsAndEditActions)
{
    TeamDatabase db;
    db.standards = {standardSet("A", 1, 1), standardSet("B", 1, 1), standardSet("C", 1, 1)};
    PerformanceStore store(db);
    StandardsPageModel page(store);
    const QUuid a = db.standards[0].id, b = db.standards[1].id, c = db.standards[2].id;
    page.setSelection({a, b});
    EXPECT_EQ(page.menuTargets(b), (QSet<QUuid>{a, b})); // a selected row: the selection
    EXPECT_EQ(page.menuTargets(c), QSet<QUuid>{c});      // another row: that row alone
    EXPECT_TRUE(page.menuTargets(std::nullopt).isEmpty()); // empty space: nothing
    // Editing several ids narrows the selection to one. Which one is not pinned down, as a QSet
    // has no defined order.
    page.edit({c, b});
    EXPECT_EQ(page.selection().size(), 1);
    page.selectOnly(a);
    EXPECT_EQ(page.selection(), QSet<QUuid>{a});
}

TEST(StandardsPage, CourseAndGenderStayFromSetToSetAndStoreNothing)
{
    TeamDatabase db;
    db.standards = {standardSet("A", 1, 1), standardSet("B", 1, 1)};
    PerformanceStore store(db);
    StandardsPageModel page(store);
    EXPECT_EQ(page.course(), Course::scy);
    EXPECT_EQ(page.gender(), Gender::female);
    page.selectOnly(db.standards[0].id);
    // Course and gender belong to the page, not to a set: they are changed with A selected and
    // read back with B selected, and isDirty() stays false because the store is not written.
    page.setCourse(Course::lcm);
    page.setGender(Gender::male);
    page.selectOnly(db.standards[1].id);
    EXPECT_EQ(page.course(), Course::lcm);
    EXPECT_EQ(page.gender(), Gender::male);
    EXPECT_FALSE(store.isDirty());
}

// ----- records page -----------------------------------------------------------------

TEST(RecordsPage, NewSetCaptionDuplicateAndDelete)
{
    PerformanceStore store;
    RecordsPageModel page(store);
    // Agrees only when asked about a record set, so another noun would make the deletion at the
    // end fail.
    page.setConfirm([](qint64, const QString& singular) { return singular == QStringLiteral("record set"); });
    ASSERT_TRUE(page.emptyState());
    EXPECT_EQ(page.emptyState()->title, QStringLiteral("Records"));
    EXPECT_EQ(page.emptyState()->icon, QStringLiteral("trophy"));

    page.newSet();
    ASSERT_EQ(store.db().recordSets.size(), 1);
    // Copied by value, because the save, the duplicate and the delete below change the store's
    // list.
    const RecordSet set = store.db().recordSets[0];
    EXPECT_EQ(set.name, QStringLiteral("Team Records"));
    EXPECT_EQ(set.course, Course::scy);
    EXPECT_EQ(set.flag, QStringLiteral("*"));
    EXPECT_EQ(page.rows()[0].caption, QStringLiteral("SCY · 0 records"));
    EXPECT_EQ(page.editedSetID(), set.id);

    RecordSet lcm = set;
    // The new id makes this a second set; saving it is recorded as Add Record Set, as the undo
    // names below show.
    lcm.id = QUuid::createUuid();
    lcm.course = Course::lcm;
    lcm.rows = {test::recordRow(Gender::male, Stroke::back, 100, 55.5, QStringLiteral("X"))};
    EXPECT_TRUE(edits::saveRecordSet(store, lcm));
    page.duplicate({lcm.id});
    ASSERT_EQ(store.db().recordSets.size(), 3);
    // Refers into the store's list, so it may be read until the delete below and not after it.
    const RecordSet& copy = store.db().recordSets[2];
    EXPECT_EQ(copy.name, QStringLiteral("Team Records Copy"));
    EXPECT_EQ(copy.course, Course::lcm);
    ASSERT_EQ(copy.rows.size(), 1u);
    EXPECT_NE(copy.rows[0].id, lcm.rows[0].id);
    EXPECT_EQ(copy.rows[0].holder, QStringLiteral("X"));
    EXPECT_EQ(page.rows()[2].caption, QStringLiteral("LCM · 1 records"));
    EXPECT_EQ(page.selection(), QSet<QUuid>{copy.id});

    page.setSelection({set.id, copy.id});
    EXPECT_EQ(page.emptyState()->title, QStringLiteral("2 record sets selected"));
    EXPECT_TRUE(page.deleteSets({set.id, copy.id}));
    EXPECT_EQ(store.undoNames(), (QStringList{"Add Record Set", "Add Record Set", "Duplicate Record Set",
                                              "Delete Record Sets"}));
    EXPECT_TRUE(page.selection().isEmpty());
}

TEST(RecordsPage, RecordMatchOnAnUnselectedRowSelectsItAloneAndOpensTheSheet)
{
    TeamDatabase db;
    db.recordSets = {RecordSet{}, RecordSet{}};
    PerformanceStore store(db);
    RecordsPageModel page(store);
    page.setSelection({db.recordSets[0].id});
    // The context menu on an unselected row yields that row alone, and openRecordMatch() makes its
    // targets the selection as well as showing the sheet.
    page.openRecordMatch(page.menuTargets(db.recordSets[1].id));
    EXPECT_EQ(page.selection(), QSet<QUuid>{db.recordSets[1].id});
    EXPECT_TRUE(page.showMatch());
    EXPECT_FALSE(store.isDirty());
}

// Three sets with planted repeats: one holds a row and its variant, two holds three times around
// 30.00, and three repeats a row of the first set. The expected removals are one row in one, one
// in two and none in three.
class RemoveDuplicates : public ::testing::Test {
protected:
    // Set 1: A, B, A' (A with the holder in other case and another date),
    // then a 30.004 and a 30.00 (same hundredths) and a 30.006 (not).
    // Set 2: A again (kept: sets are never compared).
    void SetUp() override
    {
        RecordRow a = test::recordRow(Gender::female, Stroke::free, 100, 55.12, QStringLiteral("Ada Lind"));
        a.date = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
        RecordRow b = test::recordRow(Gender::female, Stroke::back, 100, 60.0, QStringLiteral("Ada Lind"));
        // Starts as a copy and then differs in id, holder case and date; it is still expected to
        // count as a duplicate, so those three do not decide.
        RecordRow a2 = a;
        a2.id = QUuid::createUuid();
        a2.holder = QStringLiteral("ADA lind");
        a2.date = QDateTime(QDate(2023, 1, 1), QTime(10, 0));
        RecordRow t1 = test::recordRow(Gender::male, Stroke::free, 50, 30.004, QStringLiteral("Max"));
        RecordRow t2 = test::recordRow(Gender::male, Stroke::free, 50, 30.00, QStringLiteral("Max"));
        RecordRow t3 = test::recordRow(Gender::male, Stroke::free, 50, 30.006, QStringLiteral("Max"));
        one.rows = {a, b, a2};
        two.rows = {t1, t2, t3};
        RecordRow aAgain = a;
        aAgain.id = QUuid::createUuid();
        three.rows = {aAgain};
        // The list takes copies, so it is filled last. The members stay untouched and serve as
        // expected values in the tests.
        db.recordSets = {one, two, three};
    }
    RecordSet one, two, three;
    TeamDatabase db;
};

TEST_F(RemoveDuplicates, FromTheChosenSetsWithAMessageAndOneStepThatUndoes)
{
    PerformanceStore store(db);
    RecordsPageModel page(store);
    page.setSelection({one.id});
    // Returns the number of removed rows. The first and third rows match, while the second differs
    // in stroke and time, so it is 1.
    EXPECT_EQ(page.removeDuplicates(page.selection()), 1);
    // The first of two equal rows survives, with its own holder spelling and date, and the
    // remaining rows keep their order.
    EXPECT_EQ(store.db().recordSets[0].rows, (std::vector<RecordRow>{one.rows[0], one.rows[1]}));
    EXPECT_EQ(store.db().recordSets[1], two);
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Duplicate records"));
    EXPECT_EQ(store.lastMessage()->detail,
              QStringLiteral("1 duplicate record removed. Edit ▸ Undo (%1) puts it back.").arg(undoShortcutText()));
    EXPECT_FALSE(store.lastMessage()->isError);
    EXPECT_EQ(page.selection(), QSet<QUuid>{one.id});
    store.undo();
    // Whole sets are compared, so undo has to bring the row back in its old place with its old id.
    EXPECT_EQ(store.db().recordSets, db.recordSets);
}

TEST_F(RemoveDuplicates, AnEmptySelectionCleansEverySetAndHundredthsDecide)
{
    PerformanceStore store(db);
    RecordsPageModel page(store);
    // An empty set of ids means the whole list here, unlike deleteSets(), where it means nothing
    // to do. One row goes from the first set and one from the second.
    EXPECT_EQ(page.removeDuplicates({}), 2);
    EXPECT_EQ(store.db().recordSets[0].rows.size(), 2u);
    // 30.004 and 30.00 are the same hundredths; 30.006 is 3001.
    EXPECT_EQ(store.db().recordSets[1].rows, (std::vector<RecordRow>{two.rows[0], two.rows[2]}));
    EXPECT_EQ(store.db().recordSets[2], three);

    // Nothing left: still one step, and the other message.
    EXPECT_EQ(page.removeDuplicates({}), 0);
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("No duplicates found."));
    EXPECT_EQ(store.undoNames(), (QStringList{"Remove Duplicate Records", "Remove Duplicate Records"}));
    // Two undos are needed: the newest step removed nothing, so the first undo just takes that one
    // off.
    store.undo();
    store.undo();
    EXPECT_EQ(store.db().recordSets, db.recordSets);
}

} // namespace
} // namespace qvl
