/*
 * Drives a score sheet model against a store holding one final-round diving result. The tests seed
 * the dive sheet through setSheet, which leaves no undo step, build a model with model(), edit
 * through the model and read the outcome back with stored(). Undo names and stack depths are
 * checked beside the data, since edits through the model are meant to be undoable. A model keeps
 * its own judge count, so the order of seeding and building matters.
 */
#include "views/diving/score_sheet_model.h"

#include "diving_fixture.h"
#include "common/test_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qvl;

namespace score_sheet_model_test {
namespace {

// The DD is taken as given and not looked up from the code, so a test can start with one the table
// would not give, such as 9.9 for an empty code, and see whether an edit replaces it.
DiveScore dive(const char* code, double dd, std::vector<double> awards, bool failed = false)
{
    DiveScore d;
    d.code = QString::fromLatin1(code);
    d.dd = dd;
    d.awards = std::move(awards);
    d.isFailed = failed;
    return d;
}

class ScoreSheetModelTest : public ::testing::Test {
protected:
    // The result must be in f.db before the copy, as the whole database goes into the store at the
    // end. Later changes to f.db or result do not reach the store. The result starts without a
    // dive sheet.
    void SetUp() override
    {
        result.meetID = f.meet.id;
        result.eventID = f.threeMeter.id;
        result.eventNumber = f.threeMeter.number;
        result.athleteID = f.smith.id;
        result.teamID = f.sharks.id;
        result.gender = Gender::female;
        result.stroke = Stroke::diving;
        result.round = Round::final;
        f.db.results.append(result);
        EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) { db = f.db; }));
    }
    // Replaces the awards and codes but leaves divePointsTotal as it was. A test that checks the
    // total therefore makes an edit through the model first, which recomputes it.
    void setSheet(std::vector<DiveScore> sheet)
    {
        const QUuid id = result.id;
        EXPECT_TRUE(store.mutateWithoutUndo([id, sheet](TeamDatabase& db) {
            for (SwimResult& r : db.results) {
                if (r.id == id)
                    r.diveSheet = sheet;
            }
        }));
    }
    ScoreSheetModel model()
    {
        ScoreSheetModel m(store, result.id);
        // The callback reads answer when the question comes, so a test can change it after the
        // model was built. It captures the fixture and not m, so it stays valid when m is returned
        // by value.
        m.setConfirm([this](const QString& message, const QString&, const QString&) {
            asked << message;
            return answer;
        });
        // Takes the judge count from the sheet stored at this moment. A later setSheet does not
        // change it, so a test wanting a new panel builds another model or calls setJudges.
        m.syncJudgesFromSheet();
        return m;
    }
    // Looks the result up by id on each call and returns a copy, so a value held in a local goes
    // stale with the next edit. If the id is gone, the result is a default one with no sheet.
    SwimResult stored() const
    {
        for (const SwimResult& r : store.db().results) {
            if (r.id == result.id)
                return r;
        }
        return {};
    }
    void addEntry(const MeetEvent& event, QStringList dives)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.entries.append(test::makeDiveEntry(f.meet, event, f.smith, dives)); }));
    }

    // Declaration order is initialisation order: ownedStore has to exist before the store
    // reference can bind to its face.
    test::DivingFixture f = test::makeDivingFixture();
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    SwimResult result;
    QStringList asked;
    bool answer = true;
};

TEST_F(ScoreSheetModelTest, JudgePanelFollowsTheSheetAndResizesEveryDive)
{
    setSheet({dive("101B", 1.5, {}), dive("201B", 2.0, {6, 7, 7, 8}), dive("301B", 2.0, {5, 5, 5, 5})});
    ScoreSheetModel m = model();
    // The first dive has no awards yet, and that does not make the panel empty: the 4 comes from
    // the dives that hold awards.
    EXPECT_EQ(m.judges(), 4);
    EXPECT_EQ(m.judgeChoices(), (std::vector<int>{3, 4, 5, 7}));
    const FlowGrid grid = m.grid();
    // Award columns start at 3, so four judges fill 3 to 6 and column 7 has no cell. Column 40 is
    // the failed box whatever the panel size.
    EXPECT_EQ(grid.cellKind({ScoreSheetModel::diveRowID(1), 6}), FlowCellKind::text);
    EXPECT_FALSE(grid.cellKind({ScoreSheetModel::diveRowID(1), 7}));
    EXPECT_EQ(grid.cellKind({ScoreSheetModel::diveRowID(1), 40}), FlowCellKind::toggle);

    // 4 judges 6, 7, 7, 8 at DD 2.0: (7 + 7) × 3 / 2 = 21.00, times 2 = 42.00.
    const DiveScore second = m.sheet()[1];
    EXPECT_EQ(ScoreSheetModel::netText(second), QStringLiteral("21.00"));
    EXPECT_EQ(ScoreSheetModel::pointsText(second), QStringLiteral("42.00"));

    setSheet({dive("201B", 2.0, {6, 7, 7, 8, 9}), dive("301B", 2.0, {5, 6, 7, 8, 9})});
    ScoreSheetModel five = model();
    EXPECT_EQ(five.judges(), 5);
    five.setJudges(3);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Judge Panel"));
    // Shrinking cuts awards from the end, here 8 and 9. Three judges all count: (6 + 7 + 7) × 2 =
    // 40 and (5 + 6 + 7) × 2 = 36.
    EXPECT_EQ(stored().diveSheet->at(0).awards, (std::vector<double>{6, 7, 7}));
    EXPECT_DOUBLE_EQ(stored().divePointsTotal, 40.0 + 36.0);
    five.setJudges(7);
    // Growing pads with zeros; the awards cut before do not come back. Of 5, 6, 7 and four zeros,
    // dropping two high and two low leaves 0, 0, 5, times 2 = 10. The other dive keeps 0, 0, 6 and
    // gives 12.
    EXPECT_EQ(stored().diveSheet->at(1).awards, (std::vector<double>{5, 6, 7, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(stored().divePointsTotal, 12.0 + 10.0) << "7 judges drop two each way";

    // A sheet with an absurd panel: the columns stop before the failed box,
    // the stored awards stay.
    std::vector<double> many(60, 5.0);
    setSheet({dive("101B", 1.5, many)});
    ScoreSheetModel wide = model();
    // 37 columns starting at 3 end at 39, right before the failed box at 40.
    EXPECT_EQ(wide.judges(), 37);
    EXPECT_EQ(stored().diveSheet->at(0).awards.size(), 60u);
    EXPECT_EQ(wide.grid().cellKind({ScoreSheetModel::diveRowID(0), 39}), FlowCellKind::text);
    EXPECT_EQ(wide.grid().cellKind({ScoreSheetModel::diveRowID(0), 40}), FlowCellKind::toggle);
}

TEST_F(ScoreSheetModelTest, HeaderTextsAndStatusKeys)
{
    ScoreSheetModel m = model();
    EXPECT_EQ(m.subtitle(), QStringLiteral("SHK \u00B7 Finals \u00B7 3 Meter DDs"));
    // The model already exists when the result changes, so the next subtitle shows that the texts
    // are read from the store and not kept from construction. A missing team leaves its part blank
    // but keeps the separator.
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) {
        db.results[0].teamID.reset();
        db.results[0].eventID = f.platform.id;
    }));
    EXPECT_EQ(m.subtitle(), QStringLiteral(" \u00B7 Finals \u00B7 7.5 Meter Platform DDs"));
    EXPECT_EQ(m.tableDDsToolTip(), QStringLiteral("Re-read every DD from the 7.5 Meter Platform column"));

    const FlowFocus status{ScoreSheetModel::headerRowID(), ScoreSheetColumn::status};
    struct Step {
        FlowAction action;
        ResultStatus expected;
    };
    // The steps build on one another. Stepping stops at both ends of the status list (-1 stays at
    // ok, 9 ends at dfs and one more stays there), a letter picks a status directly, toggle does
    // nothing on this cell and clear goes back to ok.
    const Step steps[] = {
        {FlowAction::makeStep(-1), ResultStatus::ok},         {FlowAction::makeStep(9), ResultStatus::dfs},
        {FlowAction::makeStep(1), ResultStatus::dfs},         {FlowAction::makeType("s"), ResultStatus::scratch},
        {FlowAction::makeType("n"), ResultStatus::ns},        {FlowAction::makeToggle(), ResultStatus::ns},
        {FlowAction::makeClear(), ResultStatus::ok},
    };
    const auto depth = store.undoStack().size();
    for (const Step& s : steps) {
        m.act(status, s.action);
        EXPECT_EQ(stored().status, s.expected);
    }
    m.act({ScoreSheetModel::headerRowID(), ScoreSheetColumn::exhibition}, FlowAction::makeToggle());
    EXPECT_TRUE(stored().isExhibition);
    // The status keys one after another are one step, the toggle another.
    EXPECT_EQ(store.undoStack().size(), depth + 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Score Sheet"));
    EXPECT_EQ(m.totalText(), QStringLiteral("Total 0.00"));
}

// Edits made through the model land on the undo stack as "Edit Score Sheet", which the depth
// comparison further down relies on; the setSheet calls in between add nothing to it.
TEST_F(ScoreSheetModelTest, CellsNormaliseAwardsAndCodesWithoutUndo)
{
    setSheet({dive("101B", 1.5, {5, 5, 5}), dive("", 0, {0, 0, 0, 0, 0})});
    ScoreSheetModel m = model();
    // The second dive holds five awards, all zero, yet the panel is 3: the longest row does not
    // decide it.
    EXPECT_EQ(m.judges(), 3);
    m.setJudges(5);
    const auto depth = store.undoStack().size();

    struct Award {
        double keyed;
        double stored;
    };
    // Awards go to the nearest half, with ties up, within 0 to 10. 7.25 doubles to 14.5, rounds to
    // 15 and gives 7.5, while 7.24 gives 14.48, 14 and 7. 10.3 would round to 10.5, so the upper
    // bound makes it 10. NaN becomes 0.
    const Award awards[] = {{-2, 0},    {10.2, 10}, {10.3, 10}, {7.25, 7.5},
                            {7.24, 7},  {7.75, 8},  {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Award& a : awards) {
        m.setAward(1, 0, a.keyed);
        EXPECT_EQ(stored().diveSheet->at(1).awards.at(0), a.stored) << a.keyed;
    }

    // Judge 4 of 5 on a dive holding three awards: the old three, 0, 6.5.
    setSheet({dive("101B", 1.5, {5, 6, 7})});
    // The panel is still 5 from setJudges although the new sheet holds three awards, so the row is
    // filled up to five. 6.3 doubles to 12.6, rounds to 13 and is stored as 6.5.
    m.setAward(0, 3, 6.3);
    EXPECT_EQ(stored().diveSheet->at(0).awards, (std::vector<double>{5, 6, 7, 6.5, 0}));

    // Codes: parsed ones set V and the board's DD; others keep both.
    setSheet({dive("", 9.9, {})});
    // The code is trimmed and put in capitals, and the trailing V is left out of the table lookup,
    // so 401BV gets the DD of 401B.
    m.setCode(0, QStringLiteral("401bv "));
    DiveScore d = stored().diveSheet->at(0);
    EXPECT_EQ(d.code, QStringLiteral("401BV"));
    EXPECT_TRUE(d.isVoluntary);
    EXPECT_DOUBLE_EQ(d.dd, 1.4) << "401B on the 3 m board";
    m.setCode(0, QStringLiteral("40"));
    d = stored().diveSheet->at(0);
    EXPECT_EQ(d.code, QStringLiteral("40"));
    EXPECT_TRUE(d.isVoluntary);
    EXPECT_DOUBLE_EQ(d.dd, 1.4);
    // A code that parses without V clears the flag, so the flag follows the last code that parsed.
    m.setCode(0, QStringLiteral("401B"));
    EXPECT_FALSE(stored().diveSheet->at(0).isVoluntary);
    EXPECT_EQ(ScoreSheetModel::diveName(QStringLiteral("401B")), QStringLiteral("Inward Dive, Pike"));
    EXPECT_GT(store.undoStack().size(), depth) << "cell edits are steps";
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Score Sheet"));

    // Failed: "—" and 0.00; Space on the failed box of the second dive flips
    // only that one and the total drops by its points.
    setSheet({dive("101B", 2.0, {6, 6, 6}), dive("201B", 2.0, {7, 7, 7})});
    m.setFailed(0, false); // rewrites the total
    // Three judges all count: 18 × 2 = 36 and 21 × 2 = 42. Failing the second dive below takes
    // away its 42.
    EXPECT_DOUBLE_EQ(stored().divePointsTotal, 36.0 + 42.0);
    m.act({ScoreSheetModel::diveRowID(1), ScoreSheetColumn::failed}, FlowAction::makeToggle());
    EXPECT_TRUE(stored().diveSheet->at(1).isFailed);
    EXPECT_FALSE(stored().diveSheet->at(0).isFailed);
    EXPECT_EQ(ScoreSheetModel::netText(stored().diveSheet->at(1)), QStringLiteral("\u2014"));
    EXPECT_EQ(ScoreSheetModel::pointsText(stored().diveSheet->at(1)), QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(stored().divePointsTotal, 36.0);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Score Sheet"));
}

TEST_F(ScoreSheetModelTest, AddRemoveAndTotals)
{
    ScoreSheetModel m = model();
    EXPECT_FALSE(m.canRemoveLast());
    EXPECT_FALSE(m.canApplyTableDDs());
    EXPECT_EQ(m.grid().rows.size(), 1u);
    // false asks for the first cell and true for the last. Without dives both lie in the header
    // row; after addDive the last one moves to the failed box of the new dive.
    EXPECT_EQ(m.wrapTarget(false), (FlowFocus{ScoreSheetModel::headerRowID(), ScoreSheetColumn::status}));
    EXPECT_EQ(m.wrapTarget(true), (FlowFocus{ScoreSheetModel::headerRowID(), ScoreSheetColumn::exhibition}));
    m.addDive();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Dive"));
    // With no sheet to read a panel from, the count is 5, and the new dive gets that many awards.
    EXPECT_EQ(stored().diveSheet->at(0).awards.size(), 5u);
    EXPECT_EQ(m.wrapTarget(true), (FlowFocus{ScoreSheetModel::diveRowID(0), ScoreSheetColumn::failed}));
    m.removeLast();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Dive"));
    // Removing the last dive leaves an empty sheet, which is not the same as a result that has no
    // sheet.
    ASSERT_TRUE(stored().diveSheet);
    EXPECT_TRUE(stored().diveSheet->empty());

    // 45.5 shows with two decimals.
    setSheet({dive("101B", 1.3, {5, 5, 5}), dive("201B", 1.0, {8, 9, 9})});
    m.setFailed(0, false); // rewrites the total
    EXPECT_EQ(m.totalText(), QStringLiteral("Total 45.50"));
}

TEST_F(ScoreSheetModelTest, FillingFromTheEntryAndTheTable)
{
    ScoreSheetModel m = model();
    EXPECT_FALSE(m.diverEntry());
    EXPECT_EQ(m.loadToolTip(), QStringLiteral("No entry with a dive list for this diver in this event"));

    // An entry of the result's event beats an earlier one of the same number.
    MeetEvent sameNumber = test::makeDivingEvent(f.threeMeter.number, 6, 1);
    // A copy of the swimming event with the diving event's number and an id of its own, so that
    // the number alone could match it. The entries are then added from the worst match to the
    // best, and the result's own event wins though its entry comes last.
    MeetEvent swimSameNumber = f.swim;
    swimSameNumber.number = f.threeMeter.number;
    swimSameNumber.id = QUuid::createUuid();
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.meets[0].events.push_back(sameNumber);
        db.meets[0].events.push_back(swimSameNumber);
    }));
    addEntry(swimSameNumber, {"999A"});
    EXPECT_FALSE(m.diverEntry()) << "a swimming event of the number does not count";
    addEntry(sameNumber, {"101A"});
    ASSERT_TRUE(m.diverEntry());
    EXPECT_EQ(m.diverEntry()->eventID, std::optional<QUuid>(sameNumber.id)) << "mixed event, same number";
    addEntry(f.threeMeter, {" 105bv", "", "203B", " ", "12a", "999A", "401B"});
    ASSERT_TRUE(m.diverEntry());
    EXPECT_EQ(m.diverEntry()->eventID, std::optional<QUuid>(f.threeMeter.id));

    // A sheet with an award of 0.5 asks; Cancel changes nothing.
    setSheet({dive("101B", 1.5, {0, 0.5, 0})});
    answer = false;
    const auto depth = store.undoStack().size();
    m.loadDiveListFromEntry();
    EXPECT_EQ(asked, QStringList{"Replace the score sheet?"});
    EXPECT_EQ(stored().diveSheet->size(), 1u);
    EXPECT_EQ(store.undoStack().size(), depth);
    answer = true;
    // This adds an undo step of its own, so it has to follow the depth check. It also sets the
    // length of the loaded rows to 7 awards.
    m.setJudges(7);
    m.loadDiveListFromEntry();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Load Dive List"));
    const std::vector<DiveScore> sheet = stored().diveSheet.value();
    // Seven lines less the empty one and the one with a space leave five, which puts 999A at index
    // 3.
    ASSERT_EQ(sheet.size(), 5u) << "blank lines are skipped";
    EXPECT_EQ(sheet[0].code, QStringLiteral("105BV"));
    EXPECT_TRUE(sheet[0].isVoluntary);
    EXPECT_DOUBLE_EQ(sheet[0].dd, 2.4);
    EXPECT_EQ(sheet[0].awards, std::vector<double>(7, 0.0));
    EXPECT_DOUBLE_EQ(sheet[3].dd, 0.0) << "not in the table";
    EXPECT_DOUBLE_EQ(stored().divePointsTotal, 0.0);

    // All-zero awards replace without a question.
    asked.clear();
    m.loadDiveListFromEntry();
    EXPECT_TRUE(asked.isEmpty());

    // DDs from the table keep an unknown code's DD.
    setSheet({dive("999A", 3.3, {}), dive("105B", 1.0, {}), dive("12a", 1.2, {})});
    EXPECT_TRUE(m.canApplyTableDDs());
    m.applyTableDDs();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("DDs from Table"));
    EXPECT_DOUBLE_EQ(stored().diveSheet->at(0).dd, 3.3);
    EXPECT_DOUBLE_EQ(stored().diveSheet->at(1).dd, 2.4);
    EXPECT_DOUBLE_EQ(stored().diveSheet->at(2).dd, 1.2);
}

} // namespace
} // namespace score_sheet_model_test
