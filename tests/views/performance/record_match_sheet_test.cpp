// The record match sheet: what a search lists and ticks, the row texts, the
// meet choices, and the update of the ticked rows.

#include "performance_fixture.h"

#include "common/gui_test_support.h"

#include "views/performance/record_match_sheet_model.h"
#include "store/edits/store_edits.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::PerformanceStore;

// Drives a RecordMatchSheetModel over a small database: a female 100 free record at 58.00, an
// empty 100 back record and five swims around them. SetUp prepares f.db, a test may extend it, and
// the store and then the sheet are built from the result. A search must have ended before its
// matches are read; rowLines() then turns the listed matches and their ticks into comparable text.
// Updates are checked in the store's database and its undo names.
struct MatchSheet : ::testing::Test {
    void SetUp() override
    {
        f = test::makeSwimFixture();
        free100 = test::recordRow(Gender::female, Stroke::free, 100, 58.00, QStringLiteral("Old Holder"));
        // Time 0 means the record is empty. The 66.25 swim below is listed as beating it, with a
        // dash where the record's time would stand.
        back100 = test::recordRow(Gender::female, Stroke::back, 100, 0);
        set.rows = {free100, back100};
        f.db.results = {
            test::swimOf(f.spring, f.ada, Stroke::free, 100, 57.998), // ties (within 0.005)
            test::swimOf(f.summer, f.eve, Stroke::free, 100, 57.20),  // beats
            test::swimOf(f.summer, f.ada, Stroke::free, 100, 57.50),  // beats
            test::swimOf(f.summer, f.eve, Stroke::free, 100, 58.30),  // slower: absent
            test::swimOf(f.spring, f.eve, Stroke::back, 100, 66.25),  // fills an empty record
        };
        f.db.recordSets = {set};
    }
    QStringList rowLines(const RecordMatchSheetModel& sheet) const
    {
        QStringList out;
        for (const ListedMatch& m : sheet.listedMatches()) {
            const RecordMatchRowTexts t = sheet.rowTexts(m.match);
            out << QStringList{t.event, t.swim, t.verdict, t.record, t.swimmer, t.meet,
                               sheet.isChecked(m.index) ? "ticked" : "-"}
                       .join(QLatin1Char('|'));
        }
        return out;
    }
    // Runs a search to its end.
    static void search(RecordMatchSheetModel& sheet)
    {
        sheet.search();
        // The search ends later than the call that starts it, so reading matches without this wait
        // could see an old list. A timeout fails the test but leaves just this helper, and the
        // caller runs on.
        ASSERT_TRUE(test::waitUntil([&] { return !sheet.isSearching(); }));
    }
    test::SwimFixture f;
    RecordSet set;
    RecordRow free100, back100;
};

TEST_F(MatchSheet, ListsBeatsTickedAndTiesUnticked)
{
    PerformanceStore store(f.db);
    RecordMatchSheetModel sheet(store, set.id);
    search(sheet);
    // The three free swims stay in the order of the results, not fastest first. 57.998 is shown as
    // 58.00 and lies 0.002 from the record, hence a tie; 58.30 is slower and has no line.
    EXPECT_EQ(rowLines(sheet),
              (QStringList{
                  "F Open 100 Free|58.00|ties|58.00|Lindqvist, Ada|Spring Invite|-",
                  "F Open 100 Free|57.20|beats|58.00|Moreau, Eve|Summer Champs|ticked",
                  "F Open 100 Free|57.50|beats|58.00|Lindqvist, Ada|Summer Champs|ticked",
                  "F Open 100 Back|1:06.25|beats|—|Moreau, Eve|Spring Invite|ticked",
              }));
    EXPECT_EQ(sheet.footerText(), QStringLiteral("4 matches"));
    EXPECT_TRUE(sheet.canUpdate());

    // Ticks changed by hand come back to their defaults with a new search.
    for (qsizetype i = 0; i < qsizetype(sheet.matches().size()); ++i)
        sheet.setChecked(i, !sheet.isChecked(i));
    // Flipping four ticks turns three set and one clear into one set, that of the tie.
    EXPECT_EQ(sheet.checkedCount(), 1);
    search(sheet);
    EXPECT_EQ(sheet.checkedCount(), 3);

    // Two ticks on one row: the better swim is written; the back record is
    // filled; one step; the sheet asks to close.
    bool finished = false;
    QObject::connect(&sheet, &RecordMatchSheetModel::finished, [&] { finished = true; });
    sheet.updateCheckedRecords();
    EXPECT_TRUE(finished);
    EXPECT_EQ(store.undoNames(), QStringList{"Record Match"});
    const RecordSet& updated = store.db().recordSets[0];
    EXPECT_DOUBLE_EQ(updated.rows[0].time, 57.20);
    EXPECT_EQ(updated.rows[0].holder, QStringLiteral("Moreau, Eve"));
    EXPECT_DOUBLE_EQ(updated.rows[1].time, 66.25);
}

TEST_F(MatchSheet, MeetChoicesAndAMeetWithoutSwims)
{
    Meet later;
    later.name = QStringLiteral("Autumn Open");
    later.startDate = QDateTime(QDate(2025, 10, 1), QTime(9, 0));
    Meet sameDay = later;
    sameDay.id = QUuid::createUuid();
    sameDay.name = QStringLiteral("Autumn B");
    f.db.meets.append(later);
    f.db.meets.append(sameDay);
    PerformanceStore store(f.db);
    RecordMatchSheetModel sheet(store, set.id);
    QStringList names;
    for (const MeetChoice& c : sheet.meetChoices())
        names << c.name;
    // Autumn Open and Autumn B start at the same moment and come in the order they were appended;
    // sorted by name they would be the other way round.
    EXPECT_EQ(names, (QStringList{"All meets", "Autumn Open", "Autumn B", "Summer Champs", "Spring Invite"}));
    EXPECT_FALSE(sheet.meetChoices()[0].id);

    sheet.setMeetID(later.id);
    EXPECT_TRUE(sheet.matches().empty()); // choosing does not search
    search(sheet);
    EXPECT_TRUE(sheet.matches().empty());
    EXPECT_EQ(sheet.footerText(), QStringLiteral("0 matches"));
    EXPECT_FALSE(sheet.canUpdate());

    sheet.setMeetID(f.spring.id);
    search(sheet);
    // Spring holds Ada's tie at 57.998 and Eve's 66.25 for the empty back record; the two Summer
    // matches are filtered out.
    EXPECT_EQ(sheet.matches().size(), 2u);
}

TEST_F(MatchSheet, DivesShowPointsWithTwoDecimals)
{
    RecordRow dive = test::recordRow(Gender::male, Stroke::diving, 1, 250.5);
    // f.db already holds its own copy of set, so the row is added there; changing set now would
    // not reach the store.
    f.db.recordSets[0].rows.push_back(dive);
    SwimResult d = test::swimOf(f.summer, f.max, Stroke::diving, 1, 0);
    // A dive is judged by divePointsTotal while its time stays 0, and more points win: 301.456
    // beats 250.5.
    d.divePointsTotal = 301.456;
    d.diveBoard = 1;
    f.db.results.append(d);
    PerformanceStore store(f.db);
    RecordMatchSheetModel sheet(store, set.id);
    search(sheet);
    ASSERT_FALSE(sheet.matches().empty());
    const RecordMatchRowTexts t = sheet.rowTexts(sheet.listedMatches().back().match);
    EXPECT_EQ(t.event, QStringLiteral("M Open 1 m Diving"));
    EXPECT_EQ(t.swim, QStringLiteral("301.46"));
    EXPECT_EQ(t.record, QStringLiteral("250.50"));
    EXPECT_EQ(t.verdict, QStringLiteral("beats"));
}

TEST_F(MatchSheet, AVanishedSetKeepsTheListAndUpdatesAnEmptyStep)
{
    PerformanceStore store(f.db);
    RecordMatchSheetModel sheet(store, set.id);
    search(sheet);
    const size_t found = sheet.matches().size();
    EXPECT_TRUE(edits::deleteRecordSets(store, {set.id}));
    search(sheet);
    EXPECT_EQ(sheet.matches().size(), found);
    // Taken after the deletion, so the comparison shows that the update neither restores the set
    // nor adds one, though it still records a step.
    const QList<RecordSet> before = store.db().recordSets;
    sheet.updateCheckedRecords();
    EXPECT_EQ(store.db().recordSets, before);
    EXPECT_EQ(store.undoNames().last(), QStringLiteral("Record Match"));
}

} // namespace
} // namespace qvl
