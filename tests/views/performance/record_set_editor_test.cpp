// The record set editor: standard rows, order, typed values, Find Record,
// clearing and removing rows.

#include "performance_fixture.h"

#include "common/gui_test_support.h"

#include "views/performance/record_set_editor.h"
#include "views/performance/record_set_editor_model.h"
#include "views/performance/records_page_model.h"
#include "views/performance/typed_values.h"

#include "common/store_busy.h"
#include "store/edits/store_edits.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::PerformanceStore;

// Tests RecordSetEditorModel together with the records page that selects its set and supplies the
// gender shown. A test calls start() first; it builds the store, page and editor in that order
// over a database whose sole record set is the one passed in. Edits then go through the editor,
// and results are read back with stored(), from the undo names or from the last message. Find
// Record runs in the background, so its end must be waited for before its results are read.
class RecordEditor : public ::testing::Test {
protected:
    void start(RecordSet set, TeamDatabase db = {})
    {
        // Replaces whatever sets db had, so the edited set is at index 0, which stored() and many
        // expectations rely on.
        db.recordSets = {set};
        setID = set.id;
        store = std::make_unique<PerformanceStore>(db);
        page = std::make_unique<RecordsPageModel>(*store);
        page->selectOnly(setID);
        editor = std::make_unique<RecordSetEditorModel>(*store, *page, setID);
    }
    // Gives a reference into the store's rows in stored order, not in the sorted order of
    // visibleRows(). Read it again after an edit; at() throws for an index past the end.
    const RecordRow& stored(size_t i) const { return store->db().recordSets[0].rows.at(i); }
    // Runs Find Record to its end; the rows it rewrote, -1 when it did not end.
    int find()
    {
        editor->findRecords();
        if (!test::waitUntil([&] { return !editor->finding().isRunning(); }))
            return -1;
        // A find that ended without a count, as a refused one does, also gives -1, so it cannot be
        // taken for a find that rewrote 0 rows.
        return editor->lastFindCount().value_or(-1);
    }
    QUuid setID;
    // Members are destroyed in reverse order: the editor goes before the page and the store it was
    // built on.
    std::unique_ptr<PerformanceStore> store;
    std::unique_ptr<RecordsPageModel> page;
    std::unique_ptr<RecordSetEditorModel> editor;
};

TEST_F(RecordEditor, AddStandardEventsByGenderAndCourseOnce)
{
    start(RecordSet{});
    editor->addStandardEvents();
    ASSERT_EQ(editor->visibleRows().size(), 23u);
    for (const RecordRow* row : editor->visibleRows()) {
        EXPECT_EQ(row->lowAge, 0);
        EXPECT_EQ(row->highAge, 109);
        EXPECT_EQ(row->time, 0);
    }
    // The female events are there already, so this adds no row. Switching to male then gives 23
    // more, 46 in total, because a female row does not block the male one.
    editor->addStandardEvents();
    EXPECT_EQ(store->db().recordSets[0].rows.size(), 23u);
    page->setGender(Gender::male);
    editor->addStandardEvents();
    EXPECT_EQ(editor->visibleRows().size(), 23u);
    EXPECT_EQ(store->db().recordSets[0].rows.size(), 46u);
    // The course change has no undo step and converts nothing.
    editor->setCourse(Course::lcm);
    page->setGender(Gender::female);
    editor->addStandardEvents();
    QStringList added;
    for (size_t i = 46; i < store->db().recordSets[0].rows.size(); ++i)
        added << EventKey{stored(i).stroke, stored(i).distance, stored(i).isRelay}.id();
    EXPECT_EQ(added, (QStringList{"A400I", "A800I", "A1500I"}));
    // Four calls give four steps, the second one included although it added nothing.
    EXPECT_EQ(store->undoNames().count(QStringLiteral("Add Record Rows")), 4);
}

TEST_F(RecordEditor, ARowOfAnyAgesBlocksItsEvent)
{
    RecordSet set;
    set.rows = {test::recordRow(Gender::female, Stroke::free, 100, 0, {}, 11, 12)};
    start(set);
    editor->addStandardEvents();
    // The 11-12 row takes the place of the open 100 free: 1 existing row plus 22 new ones make 23.
    // The loop starts at 1 to skip that row and checks that no second 100 free was added.
    EXPECT_EQ(store->db().recordSets[0].rows.size(), 23u);
    for (size_t i = 1; i < 23; ++i)
        EXPECT_FALSE(stored(i).stroke == Stroke::free && stored(i).distance == 100 && !stored(i).isRelay);
}

TEST_F(RecordEditor, RowsShowByLowerAgeThenEvent)
{
    RecordSet set;
    set.rows = {
        test::recordRow(Gender::female, Stroke::free, 200, 0, {}, 0, 109, true),
        test::recordRow(Gender::female, Stroke::free, 100, 0, {}, 13, 14),
        test::recordRow(Gender::female, Stroke::free, 50, 0, {}, 13, 14),
        test::recordRow(Gender::female, Stroke::im, 400, 0),
        test::recordRow(Gender::female, Stroke::diving, 3, 0),
        test::recordRow(Gender::mixed, Stroke::free, 200, 0, {}, 0, 109, true),
    };
    start(set);
    // Lower age decides first, so the open relay comes before the 13-14 sprints. Within one age
    // the individual events precede the relay, although its id has the lower letter, and 50 comes
    // before 100 despite being stored after it. The sixth row is mixed and stays hidden while the
    // page shows female.
    EXPECT_EQ(test::eventsOf(editor->visibleRows()),
              (QStringList{"E400I 0-109", "F3I 0-109", "A200R 0-109", "A50I 13-14", "A100I 13-14"}));
    page->setGender(Gender::mixed);
    EXPECT_EQ(test::eventsOf(editor->visibleRows()), QStringList{"A200R 0-109"});
}

TEST_F(RecordEditor, TypedTimesAndScoresKeepTheStoredValueWhenUnreadable)
{
    RecordSet set;
    set.rows = {test::recordRow(Gender::female, Stroke::back, 100, 61.5),
                test::recordRow(Gender::female, Stroke::diving, 3, 245.5)};
    start(set);
    const QUuid swim = set.rows[0].id, dive = set.rows[1].id;
    EXPECT_EQ(scoreText(245.5, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("245.50"));
    EXPECT_EQ(scoreText(245.5, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("245,50"));

    // A refused text returns false, leaves the record alone and sets typedProblem(), which quotes
    // both the text and the stored value: 61.5 seconds reads 1:01.50.
    EXPECT_FALSE(editor->setTimeText(swim, QStringLiteral("abc")));
    EXPECT_EQ(stored(0).time, 61.5);
    EXPECT_EQ(editor->typedProblem(),
              QStringLiteral("Not a time: \u201cabc\u201d. The record stays 1:01.50; type it as 1:02.34."));
    EXPECT_TRUE(editor->setTimeText(swim, QStringLiteral("1:00.99")));
    // A readable text clears the earlier problem. 1:00.99 is 60 + 0.99 = 60.99 seconds.
    EXPECT_TRUE(editor->typedProblem().isEmpty());
    EXPECT_DOUBLE_EQ(stored(0).time, 60.99);
    EXPECT_TRUE(editor->setTimeText(swim, QString()));
    EXPECT_EQ(stored(0).time, 0);

    // A number parser may accept nan and inf, and 1e999 is too large for a double, so being parsed
    // is not enough: a score must be finite.
    for (const char* bad : {"nan", "inf", "-inf", "abc", "1e999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(editor->setScoreText(dive, QString::fromUtf8(bad)));
        EXPECT_EQ(stored(1).time, 245.5);
        EXPECT_TRUE(editor->typedProblem().startsWith(QStringLiteral("Not a score: \u201c") + QString::fromUtf8(bad)));
    }
    EXPECT_EQ(readTypedScore(QStringLiteral("310,25"), QLocale(QLocale::German, QLocale::Germany)), 310.25);
    EXPECT_EQ(readTypedScore(QStringLiteral("310.25"), QLocale(QLocale::English, QLocale::UnitedStates)), 310.25);
    EXPECT_TRUE(editor->setScoreText(dive, QString()));
    EXPECT_EQ(stored(1).time, 0);
    EXPECT_FALSE(store->undoNames().isEmpty());
    EXPECT_EQ(store->undoNames().last(), QStringLiteral("Edit Record Set"));
}

TEST_F(RecordEditor, TwelveLettersAreTwelveWritesInOneStep)
{
    start(RecordSet{});
    int changes = 0;
    QObject::connect(store.get(), &DatabaseStore::databaseChanged, [&] { ++changes; });
    QString typed;
    for (QChar c : QStringLiteral("Team Records")) {
        typed += c;
        editor->setName(typed);
    }
    EXPECT_EQ(changes, 12);
    // Twelve characters, the space included, give twelve writes, yet these consecutive name edits
    // share one undo step. The page's list already shows the final name.
    EXPECT_EQ(store->undoNames(), QStringList{QStringLiteral("Edit Record Set")});
    EXPECT_EQ(page->rows()[0].name, QStringLiteral("Team Records"));

    // An unknown id gives a default row instead of failing, so a caller still holding the id of a
    // removed row gets usable values.
    RecordRow row = editor->row(QUuid::createUuid()); // gone: the placeholder
    EXPECT_EQ(row.stroke, Stroke::free);
    EXPECT_EQ(row.distance, 50);
    EXPECT_EQ(row.gender, Gender::female);
}

TEST_F(RecordEditor, ClearRemoveAndConfirmedRemoval)
{
    RecordSet set;
    for (qint64 d : {50, 100, 200, 500}) {
        RecordRow r = test::recordRow(Gender::female, Stroke::free, d, 20.0 + d, QStringLiteral("Ada"));
        r.team = QStringLiteral("RVA");
        r.meetName = QStringLiteral("Spring");
        r.date = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
        r.lsc = QStringLiteral("NE");
        r.relayNames = QStringLiteral("x");
        set.rows.push_back(r);
    }
    set.rows[0].isTie = true;
    start(set);
    std::vector<qint64> asked;
    bool answer = false;
    editor->setConfirm([&](qint64 count, const QString& singular) {
        EXPECT_EQ(singular, QStringLiteral("record row"));
        asked.push_back(count);
        return answer;
    });

    // The date column shows the screen's one date style, not the locale's
    // short "1/1/24".
    {
        RecordRowsModel rows(*editor);
        EXPECT_EQ(rows.data(rows.index(0, RecordRowsModel::date), Qt::DisplayRole).toString(), QStringLiteral("1/1/2024"));
    }

    editor->clearRows({set.rows[0].id});
    const RecordRow& cleared = stored(0);
    EXPECT_EQ(cleared.time, 0);
    EXPECT_TRUE(cleared.holder.isEmpty() && cleared.team.isEmpty() && cleared.meetName.isEmpty());
    EXPECT_FALSE(cleared.date);
    EXPECT_TRUE(cleared.isTie); // "TIE" stays
    EXPECT_EQ(cleared.lsc, QStringLiteral("NE"));
    EXPECT_EQ(cleared.relayNames, QStringLiteral("x"));
    // Two ids give the plural step name Clear Records; the empty call after it leaves no step, as
    // the undo names below show.
    editor->clearRows({set.rows[1].id, set.rows[2].id});
    editor->clearRows({});

    const QSet<QUuid> three{set.rows[1].id, set.rows[2].id, set.rows[3].id};
    editor->setRowSelection(three);
    // A menu on a selected row targets the whole selection, one on an unselected row that row
    // alone, and no row gives no target.
    EXPECT_EQ(editor->menuTargets(set.rows[2].id), three);
    EXPECT_EQ(editor->menuTargets(set.rows[0].id), QSet<QUuid>{set.rows[0].id});
    EXPECT_TRUE(editor->menuTargets(std::nullopt).isEmpty());
    EXPECT_FALSE(editor->deleteSelectedRows()); // cancelled
    answer = true;
    EXPECT_TRUE(editor->deleteSelectedRows());
    EXPECT_EQ(asked, (std::vector<qint64>{3, 3}));
    EXPECT_TRUE(editor->rowSelection().isEmpty());
    EXPECT_EQ(store->db().recordSets[0].rows.size(), 1u);
    // The minus button: unasked.
    editor->removeRows({set.rows[0].id});
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(store->undoNames(), (QStringList{"Clear Record", "Clear Records", "Remove Record Rows",
                                               "Remove Record Row"}));
    // Undoes the two removals, newest first: 0 rows become 1, then 4. The clears stay in force,
    // and the selection does not come back with the rows.
    store->undo();
    store->undo();
    EXPECT_EQ(store->db().recordSets[0].rows.size(), 4u);
    EXPECT_FALSE(editor->deleteSelectedRows()); // nothing selected: nothing asked
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(RecordEditor, FindRecordFillsCountsAndThenTies)
{
    test::SwimFixture f = test::makeSwimFixture();
    f.db.results = {
        test::swimOf(f.spring, f.ada, Stroke::free, 100, 58.40),
        test::swimOf(f.summer, f.eve, Stroke::free, 100, 57.90),
        test::swimOf(f.summer, f.ada, Stroke::back, 100, 65.00),
        test::swimOf(f.summer, f.max, Stroke::back, 100, 59.00),
    };
    RecordSet set;
    set.rows = {test::recordRow(Gender::female, Stroke::free, 100, 0),
                test::recordRow(Gender::female, Stroke::back, 100, 0),
                test::recordRow(Gender::female, Stroke::fly, 100, 0)};
    start(set, f.db);

    // Row 0 takes Eve's 57.90 over Ada's 58.40. Row 1 takes Ada's 65.00, since Max's faster 59.00
    // is no female swim. Nobody swam fly, so row 2 stays empty and the count is 2.
    EXPECT_EQ(find(), 2);
    EXPECT_EQ(store->lastMessage()->title, QStringLiteral("Find Record"));
    EXPECT_EQ(store->lastMessage()->detail, QStringLiteral("2 records updated from the results database."));
    EXPECT_DOUBLE_EQ(stored(0).time, 57.90);
    EXPECT_EQ(stored(0).holder, QStringLiteral("Moreau, Eve"));
    EXPECT_EQ(stored(0).team, QStringLiteral("RVA"));
    EXPECT_EQ(stored(0).meetName, QStringLiteral("Summer Champs"));
    EXPECT_DOUBLE_EQ(stored(1).time, 65.00);
    EXPECT_EQ(stored(2).time, 0);
    EXPECT_FALSE(stored(0).isTie);

    // Again: every record now ties the swim it came from.
    EXPECT_EQ(find(), 0);
    EXPECT_EQ(store->lastMessage()->detail, QStringLiteral("No record was updated from the results database; records "
                                                           "that a swim ties are marked as ties."));
    EXPECT_TRUE(store->lastMessage()->isNotice) << "no success mark for no update";
    EXPECT_TRUE(stored(0).isTie);
    EXPECT_TRUE(stored(1).isTie);
    EXPECT_FALSE(stored(2).isTie);
    EXPECT_EQ(store->undoNames(), (QStringList{"Find Record", "Find Record"}));
    // Once more: nothing changes at all, so nothing is an edit and nothing is
    // said to be updated.
    EXPECT_EQ(find(), 0);
    EXPECT_EQ(store->lastMessage()->detail, QStringLiteral("No swim in the results database beats or ties a record of "
                                                           "this set: nothing was updated."));
    EXPECT_TRUE(store->lastMessage()->isNotice);
    EXPECT_EQ(store->undoNames(), (QStringList{"Find Record", "Find Record"}));

    // A beaten tie loses its mark.
    EXPECT_TRUE(store->mutate(QStringLiteral("Add Swim"), [&](TeamDatabase& db) {
        db.results.append(test::swimOf(f.summer, f.ada, Stroke::free, 100, 57.10));
    }));
    // 57.10 beats the tied 57.90, so the row is rewritten and its tie mark goes; the back record
    // still ties at 65.00 and is not counted.
    EXPECT_EQ(find(), 1);
    EXPECT_DOUBLE_EQ(stored(0).time, 57.10);
    EXPECT_FALSE(stored(0).isTie);

    // A gone set: a step, no change, the count 0.
    EXPECT_TRUE(edits::deleteRecordSets(*store, {setID}));
    // Unlike the unchanged run above, a find on a deleted set does leave a step.
    EXPECT_EQ(find(), 0);
    EXPECT_EQ(store->undoNames().last(), QStringLiteral("Find Record"));
}

// Find Record refused while another database opens: no record filled, the
// count 0 and no "records updated" message over the store's refusal.
TEST_F(RecordEditor, FindRecordRefusedWhileAnotherDatabaseOpensReportsNoUpdate)
{
    test::SwimFixture f = test::makeSwimFixture();
    f.db.results = {test::swimOf(f.spring, f.ada, Stroke::free, 100, 58.40)};
    RecordSet set;
    // Without the refusal the 58.40 swim would fill this empty record, so a time of 0 at the end
    // shows that the edit was turned away.
    set.rows = {test::recordRow(Gender::female, Stroke::free, 100, 0)};
    start(set, f.db);

    // The find runs on a worker; it is waited for while the other database
    // is still opening, so its edit is the one refused.
    bool finished = false;
    const test::ActionWhileOpening seen = test::runWhileOpeningAnotherDatabase(*store, [&] {
        editor->findRecords();
        finished = test::waitUntil([&] { return !editor->finding().isRunning(); });
    });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(seen.ranWhileOpening);
    EXPECT_TRUE(seen.changedNothing());
    EXPECT_TRUE(seen.refusalShown());
    // A refused find leaves no count at all, in contrast to the 0 of a find that changed nothing.
    EXPECT_FALSE(editor->lastFindCount().has_value());
    EXPECT_EQ(stored(0).time, 0);
}

} // namespace
} // namespace qvl
