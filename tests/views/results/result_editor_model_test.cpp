/*
 * Drives the result editor's model and its swim binding against a real store, with no widgets
 * involved. A model is made for one swim id; a test feeds it actions or row texts, calls one of
 * the commits, then reads the swim back from the store and looks at the undo and redo stacks.
 * Splits, laps and stroke rates wait in the model as text until a commit, so tests load the stored
 * rows first and type over them. Cell actions such as a status step reach the store at once. The
 * binding test at the end works on a store of its own and moves its swim about.
 */
#include "results_fixture.h"

#include "store/database_store.h"
#include "store/edits/store_edits.h"
#include "views/results/result_editor_binding.h"
#include "views/results/result_editor_model.h"

#include <functional>

#include <gtest/gtest.h>

namespace qvl {
namespace {

std::vector<qint64> columnsOf(const FlowGrid& grid)
{
    // Column ids are kept in cell order, so the comparisons below check the order of the cells as
    // well as which are there. The grid must have a row, as the first one is read unasked.
    std::vector<qint64> columns;
    for (const FlowCell& cell : grid.rows.at(0).cells)
        columns.push_back(cell.column);
    return columns;
}

// The models made by editor() call back into this object for their questions, so they must not
// outlive it; tests keep them in locals, which are gone before the fixture is.
class ResultEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = test::makeResultsFixture();
        // The fixture's own swims are dropped so that the three made here are the whole list and
        // undo or size checks can count on it.
        f.db.results.clear();
        SwimResult dq = test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 64.10);
        dq.status = ResultStatus::dq;
        dq.dqCode = QStringLiteral("4L");
        dq.judgesDecision = QStringLiteral("Flutter kick");
        // Splits are cumulative: 30.0 and 64.1 are laps of 30.00 and 34.10, and the last one
        // equals the swim's time of 64.10.
        dq.splits = {30.0, 64.1};
        individual = dq.id;
        // A relay has no athlete of its own; team and letter identify it instead.
        SwimResult relay = test::resultsSwim(f.meet, f.girlsFreeRelay, std::nullopt, 110.5);
        relay.teamID = f.abc.id;
        relay.relayLetter = QStringLiteral("B");
        relayID = relay.id;
        SwimResult other = test::resultsSwim(f.meet, f.girls100Free, f.girls[1].id, 65.0);
        otherID = other.id;
        // The order matters: several tests reach the disqualified swim as results[0].
        f.db.results = {dq, relay, other};
        test::loadInto(store, f.db);
    }

    std::unique_ptr<ResultEditorModel> editor(const QUuid& id, bool comma = false)
    {
        // Questions are answered from the fixture: each is noted as "message|confirm title" and
        // gets the current value of answer. That starts as false, so a test that sets nothing
        // behaves like a user who cancels.
        return std::make_unique<ResultEditorModel>(
            store, id,
            [this](const QString& message, const QString& info, const QString& confirmTitle) {
                asked.append(message + QLatin1Char('|') + confirmTitle);
                Q_UNUSED(info);
                return answer;
            },
            [comma] { return comma; });
    }

    SwimResult stored(const QUuid& id) const
    {
        // The lookup goes by id and returns a copy, so it holds after deletions and undos, but a
        // copy taken before a write must be fetched again. A missing swim fails the test, and the
        // default swim returned lets the remaining checks run.
        for (const SwimResult& r : store.db().results) {
            if (r.id == id)
                return r;
        }
        ADD_FAILURE() << "no such swim";
        return {};
    }

    void setStrokeRates(bool on)
    {
        // Set without an undo step, so that tests counting steps see just the editor's own.
        EXPECT_TRUE(store.mutateWithoutUndo([on](TeamDatabase& db) { db.preferences.enableStrokeRate = on; }));
    }

    test::ResultsFixture f;
    DatabaseStore store;
    QUuid individual, relayID, otherID;
    QStringList asked;
    bool answer = false;
};

TEST_F(ResultEditor, CellsFollowTheSwim)
{
    auto dq = editor(individual);
    // The gap from 10 to 15 is where a relay has its four leg cells. Cells 2 and 10 are here
    // because the swim is disqualified; the next test sees them go.
    EXPECT_EQ(columnsOf(dq->flowGrid()), (std::vector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16}));
    EXPECT_FALSE(dq->flowGrid().wrapsInRow);
    EXPECT_EQ(dq->flowGrid().rows.at(0).id, individual);

    auto relay = editor(relayID);
    // Relay cells jump from 7 to 11, so a focus asked for at the absent 8 lands on 7, one column
    // away rather than three.
    const FlowGrid relayGrid = relay->flowGrid();
    EXPECT_EQ(columnsOf(relayGrid), (std::vector<qint64>{0, 1, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(relayGrid.cellKind({relayID, 12}), FlowCellKind::choice);
    EXPECT_EQ(relayGrid.cellKind({relayID, 7}), FlowCellKind::toggle);
    // Entering a relay where an individual swim's reaction cell would be.
    EXPECT_EQ(relayGrid.nearestCell(relayID, 8), (FlowFocus{relayID, 7}));

    // The same two models gain column 17 without being rebuilt: the grid is worked out from the
    // store's preferences at the time of the call.
    setStrokeRates(true);
    EXPECT_EQ(columnsOf(relay->flowGrid()).back(), 17);
    EXPECT_EQ(columnsOf(dq->flowGrid()).back(), 17);
}

TEST_F(ResultEditor, FieldWritesTakeNoUndoStepAndKeepHiddenDQTexts)
{
    EXPECT_TRUE(store.mutate(QStringLiteral("Earlier"), [](TeamDatabase&) {}));
    auto model = editor(individual);
    model->act(ResultEditorColumn::status, FlowAction::makeClear());
    EXPECT_EQ(stored(individual).status, ResultStatus::ok);
    // With the status back to ok, cells 2 and 10 leave the grid, yet the code and the judge's
    // decision stay in the swim. Stepping forward to dq again finds both unchanged.
    EXPECT_EQ(columnsOf(model->flowGrid()), (std::vector<qint64>{0, 1, 3, 4, 5, 6, 7, 8, 9, 15, 16}));
    model->act(ResultEditorColumn::status, FlowAction::makeStep(1));
    EXPECT_EQ(stored(individual).status, ResultStatus::dq);
    EXPECT_EQ(stored(individual).dqCode, QStringLiteral("4L"));
    EXPECT_EQ(stored(individual).judgesDecision, QStringLiteral("Flutter kick"));
    model->binding().edit([](SwimResult& r) { r.dqCode = QStringLiteral("6B"); });
    // The write through the binding is on top of the undo stack under the name of the field it
    // changed, so the undo below turns 6B back into 4L.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Result DQ Code"));

    // An undo of the earlier edit takes the field writes back with it.
    store.undo();
    EXPECT_EQ(stored(individual).dqCode, QStringLiteral("4L"));
}

TEST_F(ResultEditor, TitlesNameTheSwim)
{
    EXPECT_EQ(editor(individual)->swimTitle(), QStringLiteral("Roe, Ann"));
    EXPECT_EQ(editor(individual)->swimSubtitle(), QStringLiteral("100 Freestyle \u00B7 Finals"));
    EXPECT_EQ(editor(relayID)->swimTitle(), QStringLiteral("ABC 'B' relay"));
    // Without its team the relay keeps its title, with nothing before the space where the team's
    // abbreviation stood.
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) { db.teams.clear(); }));
    EXPECT_EQ(editor(relayID)->swimTitle(), QStringLiteral(" 'B' relay"));
}

TEST_F(ResultEditor, AGoneSwimReadsAsTheDefaultAndTakesNoWriteOrCommit)
{
    auto model = editor(individual);
    // Rows are loaded and laps typed before the deletion, so the commits further down have a
    // pending edit they could wrongly store.
    model->loadSplitsTexts(model->swim().splits);
    model->setLapsText(QStringLiteral(":31.00, :34.10"));
    EXPECT_TRUE(edits::deleteResults(store, QStringLiteral("Delete Swim"), {individual}));
    EXPECT_TRUE(store.mutate(QStringLiteral("Later"), [](TeamDatabase&) {}));
    // Undoing "Later" leaves one redo step. A new undoable edit would drop it, so the redo count
    // shows even a commit that changed nothing, and the unchanged revision rules out silent
    // writes.
    store.undo(); // a redo step that must survive
    const quint64 revision = store.revision();

    EXPECT_EQ(model->swimTitle(), QStringLiteral("\u2014"));
    EXPECT_EQ(model->swimSubtitle(), QStringLiteral("100 Freestyle \u00B7 Finals"));
    // Each way of writing is tried in turn on the missing swim: a cell action, the binding, both
    // split commits and a second deletion.
    model->act(ResultEditorColumn::status, FlowAction::makeStep(1));
    model->binding().edit([](SwimResult& r) { r.dqCode = QStringLiteral("X"); });
    model->commitPendingTexts();
    model->applySplits();
    model->deleteSwim();
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(store.redoStack().size(), 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swim"));
}

TEST_F(ResultEditor, StatusKeysStepTypeAndClear)
{
    // Starting from ok rather than the fixture's dq lets the three steps below be followed from
    // the first choice.
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) { db.results[0].status = ResultStatus::ok; }));
    auto model = editor(individual);
    const qint64 status = ResultEditorColumn::status;
    std::vector<ResultStatus> seen;
    for (int i = 0; i < 3; ++i) {
        model->act(status, FlowAction::makeStep(1));
        seen.push_back(stored(individual).status);
    }
    EXPECT_EQ(seen, (std::vector<ResultStatus>{ResultStatus::dq, ResultStatus::ns, ResultStatus::scratch}));
    model->act(status, FlowAction::makeClear());
    // Stepping back from ok stays at ok: the choices end there and do not wrap round to the last.
    model->act(status, FlowAction::makeStep(-1));
    EXPECT_EQ(stored(individual).status, ResultStatus::ok);
    model->act(status, FlowAction::makeType(QStringLiteral("d")));
    EXPECT_EQ(stored(individual).status, ResultStatus::dq);
    // The action carries the text typed so far: "d" settles on dq, and "dn" moves on to dnf.
    model->act(status, FlowAction::makeType(QStringLiteral("dn")));
    EXPECT_EQ(stored(individual).status, ResultStatus::dnf);
    // A toggle means nothing to a choice cell and "zz" matches no status, so both leave dnf in
    // place.
    model->act(status, FlowAction::makeToggle());
    model->act(status, FlowAction::makeType(QStringLiteral("zz")));
    EXPECT_EQ(stored(individual).status, ResultStatus::dnf);

    model->act(ResultEditorColumn::exhibition, FlowAction::makeToggle());
    EXPECT_TRUE(stored(individual).isExhibition);
    // Clear does not switch a toggle off; toggling again is the way back.
    model->act(ResultEditorColumn::exhibition, FlowAction::makeClear());
    EXPECT_TRUE(stored(individual).isExhibition);
    // Leg cells of an individual swim do nothing.
    model->act(ResultEditorColumn::firstLeg, FlowAction::makeStep(1));
    EXPECT_TRUE(stored(individual).relayLegs.empty());
    EXPECT_TRUE(!store.undoActionName() || store.undoActionName()->startsWith(QLatin1String("Edit Result"))) << "field writes are \"Edit Result\" steps";
}

TEST_F(ResultEditor, ReturnOnAnEmptiedRowAsksBeforeClearing)
{
    auto model = editor(individual);
    // Fills both rows from the stored splits: 30.0 and 64.1 read as they are in one, and as 30.00
    // and 64.1 - 30.0 = 34.10 in the other.
    model->syncStoredSplits();
    EXPECT_EQ(model->splitsText(), QStringLiteral(":30.00, 1:04.10"));
    EXPECT_EQ(model->lapsText(), QStringLiteral(":30.00, :34.10"));
    EXPECT_FALSE(model->lapsEdited());

    // Leaving the emptied row stores nothing and asks nothing.
    model->setSplitsText(QString());
    // The cell passed in is the one being left, so this is the commit made on moving away, not on
    // Return.
    model->focusedCellChanged(FlowFocus{individual, ResultEditorColumn::splits});
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(model->splitsText(), QStringLiteral(":30.00, 1:04.10"));

    // Return on a row of no times asks; Cancel restores the row.
    model->setSplitsText(QStringLiteral("NT"));
    // "NT" holds no time, so it counts as an emptied row and would clear the splits. With answer
    // still false the row is put back and no undo step is made.
    model->commitCumulativeRow();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Remove all splits?|Remove")});
    EXPECT_EQ(model->splitsText(), QStringLiteral(":30.00, 1:04.10"));
    EXPECT_EQ(store.undoStack().size(), 0);

    answer = true;
    model->setSplitsText(QString());
    model->commitCumulativeRow();
    EXPECT_TRUE(stored(individual).splits.empty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Splits"));
    EXPECT_EQ(model->splitsText(), QString());
    store.undo();
    EXPECT_EQ(stored(individual).splits, (std::vector<double>{30.0, 64.1}));
    // The undo changed the stored splits behind the model, so the rows are loaded again before
    // they are read.
    model->syncStoredSplits();
    EXPECT_EQ(model->lapsText(), QStringLiteral(":30.00, :34.10"));
}

TEST_F(ResultEditor, RowCommitsStoreOnlyChangesAndRewriteTheRows)
{
    auto model = editor(individual);
    model->syncStoredSplits();
    // These are the stored times with other separators. The text counts as changed, but the times
    // read from it do not, so leaving the cell makes no undo step and just writes the row in its
    // usual form.
    model->setSplitsText(QStringLiteral("30.00 1:04.10"));
    EXPECT_TRUE(model->splitsTextChanged());
    model->focusedCellChanged(FlowFocus{individual, ResultEditorColumn::splits});
    EXPECT_EQ(store.undoStack().size(), 0);
    EXPECT_EQ(model->splitsText(), QStringLiteral(":30.00, 1:04.10"));

    // Both rows typed: Apply takes the laps.
    model->setSplitsText(QStringLiteral("29.00 1:00.00"));
    model->setLapsText(QStringLiteral(":31.00, :34.10"));
    EXPECT_TRUE(model->lapsEdited());
    model->applySplits();
    // The laps add up: 31.00, then 31.00 + 34.10 = 65.10. Had the cumulative row won, 29.0 and
    // 60.0 would be stored.
    EXPECT_EQ(stored(individual).splits, (std::vector<double>{31.0, 65.1}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Splits"));
    EXPECT_EQ(model->splitsText(), QStringLiteral(":31.00, 1:05.10"));
    EXPECT_FALSE(model->lapsEdited());

    // Escape out of the editor with edited laps stores them first.
    model->setLapsText(QStringLiteral(":30.00 :34.00"));
    model->commitPendingTexts();
    EXPECT_EQ(stored(individual).splits, (std::vector<double>{30.0, 64.0}));
    // One step from Apply and one from closing; the row that was merely rewritten added none.
    EXPECT_EQ(store.undoStack().size(), 2);
}

// A typo in a row of splits ("1:02.4x") keeps the stored splits whole:
// dropped alone, it would move every later split up a distance.
TEST_F(ResultEditor, ATypoInARowOfSplitsKeepsTheStoredSplitsAndIsTold)
{
    auto model = editor(individual);
    model->syncStoredSplits();
    model->setSplitsText(QStringLiteral("30.00 1:04.10"));
    model->applySplits();
    ASSERT_EQ(stored(individual).splits, (std::vector<double>{30.0, 64.1}));
    // Applying the same times made no change, so this is the count each failed commit below must
    // leave.
    const qsizetype steps = store.undoStack().size();

    // Four ways to commit a row, each with a typo in it. They run in turn on one model, so each
    // also relies on the one before having put the rows back.
    const struct {
        const char* name;
        std::function<void()> commit;
    } paths[] = {
        {"Apply, cumulative", [&] { model->setSplitsText(QStringLiteral("29.00 1:02.4x 1:35.20")); model->applySplits(); }},
        {"Apply, laps", [&] { model->setLapsText(QStringLiteral(":29.00 :33.1x")); model->applySplits(); }},
        {"leaving the cell", [&] {
             model->setSplitsText(QStringLiteral("29.9q 1:03.00"));
             model->focusedCellChanged(FlowFocus{individual, ResultEditorColumn::splits});
         }},
        {"closing the editor", [&] { model->setSplitsText(QStringLiteral("1:01.1x")); model->commitPendingTexts(); }},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        p.commit();
        EXPECT_EQ(stored(individual).splits, (std::vector<double>{30.0, 64.1}));
        EXPECT_EQ(store.undoStack().size(), steps);
        EXPECT_EQ(model->splitsText(), QStringLiteral(":30.00, 1:04.10")) << "the stored splits are shown";
        // The message quotes the text that could not be read and also names the splits that were
        // kept.
        EXPECT_TRUE(model->splitsProblem().startsWith(QStringLiteral("Not a time: \u201c")))
            << model->splitsProblem().toStdString();
        EXPECT_TRUE(model->splitsProblem().contains(QStringLiteral(":30.00, 1:04.10")));
    }
    model->setSplitsText(QStringLiteral("30.00 1:04.20"));
    model->applySplits();
    EXPECT_EQ(stored(individual).splits, (std::vector<double>{30.0, 64.2}));
    // A row that can be read takes the message away again.
    EXPECT_TRUE(model->splitsProblem().isEmpty());
}

TEST_F(ResultEditor, PendingLapsGoToTheSwimThatWasEdited)
{
    auto first = editor(individual);
    first->syncStoredSplits();
    first->setLapsText(QStringLiteral(":29.00, :33.00"));
    auto second = editor(otherID);
    second->syncStoredSplits();
    // The old editor leaves the screen after the new one was made.
    first->commitPendingTexts();
    // The second editor has nothing typed, so its commit is no edit. The first still holds its own
    // swim's id, and its laps become 29.0 and 29.0 + 33.0 = 62.0 there, in a single undo step.
    second->commitPendingTexts();
    EXPECT_EQ(stored(individual).splits, (std::vector<double>{29.0, 62.0}));
    EXPECT_TRUE(stored(otherID).splits.empty());
    EXPECT_EQ(store.undoStack().size(), 1);
}

TEST_F(ResultEditor, CommaModeRowsAndTheSeparatorWarning)
{
    auto model = editor(individual, true);
    model->syncStoredSplits();
    EXPECT_EQ(model->splitsText(), QStringLiteral(":30,00; 1:04,10"));
    EXPECT_FALSE(model->showsSeparatorWarning());
    // With a decimal comma, "29,31,30" reads as 29,31 followed by ,30, that is 29.31 and 0.3
    // rather than three times. The warning is shown before the commit, which still stores what was
    // read.
    model->setSplitsText(QStringLiteral("29,31,30"));
    EXPECT_TRUE(model->showsSeparatorWarning());
    model->commitCumulativeRow();
    EXPECT_EQ(stored(individual).splits, (std::vector<double>{29.31, 0.3}));

    auto point = editor(individual, false);
    point->syncStoredSplits();
    // Here the comma parts the times, so the same text is unambiguous and gives no warning.
    point->setSplitsText(QStringLiteral("29,31,30"));
    EXPECT_FALSE(point->showsSeparatorWarning());
}

TEST_F(ResultEditor, MismatchNoticeComparesTheLastSplitWithTheTime)
{
    auto model = editor(individual);
    // Changes the swim straight in the store, then asks the model, which must compare current
    // values and not those it was made with.
    const auto withLast = [&](double last, double time) {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.results[0].splits = {30.0, last};
            db.results[0].time = time;
        }));
        return model->mismatchNotice();
    };
    // The comparison is to the hundredth: 64.116 reads as 1:04.12 against 1:04.11 and is reported,
    // while 64.114 reads as 1:04.11 and is not. A time of 0 stands for no time and leaves nothing
    // to compare.
    EXPECT_EQ(withLast(64.116, 64.11), QStringLiteral("Last cumulative split 1:04.12 \u2260 final time 1:04.11"));
    EXPECT_EQ(withLast(64.114, 64.11), std::nullopt);
    EXPECT_EQ(withLast(64.5, 0), std::nullopt);
}

TEST_F(ResultEditor, StrokeRatesAreWrittenOnlyOnceShownAndEnabled)
{
    auto model = editor(individual);
    model->syncStoredSplits();
    model->setRatesText(QStringLiteral("42.5 40 38.25"));
    model->commitRatesText();
    EXPECT_TRUE(stored(individual).strokeRates.empty()) << "never shown";

    setStrokeRates(true);
    // Loading replaces the text typed while the row was hidden with the stored rates, of which
    // there are none. From here on a commit may write.
    model->loadRatesText();
    EXPECT_EQ(model->ratesText(), QString());
    // Rates that cannot be read are left out one by one, here "42,5" and "nan", and the other
    // three are stored. A row of splits is instead refused whole.
    model->setRatesText(QStringLiteral("42.5 40 38.25 42,5 nan"));
    model->focusedCellChanged(FlowFocus{individual, ResultEditorColumn::rates});
    EXPECT_EQ(stored(individual).strokeRates, (std::vector<double>{42.5, 40, 38.25}));
    EXPECT_TRUE(!store.undoActionName() || store.undoActionName()->startsWith(QLatin1String("Edit Result"))) << "field writes are \"Edit Result\" steps";
    model->loadRatesText();
    EXPECT_EQ(model->ratesText(), QStringLiteral("42.5 40 38.25"));

    // Switching the preference off after the row was loaded also holds back its text, so "1 2"
    // does not replace the stored rates.
    setStrokeRates(false);
    model->setRatesText(QStringLiteral("1 2"));
    model->commitPendingTexts();
    EXPECT_EQ(stored(individual).strokeRates, (std::vector<double>{42.5, 40, 38.25}));
}

TEST_F(ResultEditor, DeleteSwimUnlinksTheStopwatchAndUndoRelinks)
{
    StopwatchSwim watch;
    watch.savedResultID = individual;
    // Linked without an undo step, so the deletion below is the first on the stack.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.pastSwims = {watch}; }));
    auto model = editor(individual);
    model->syncStoredSplits();
    model->deleteSwim();
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swim"));
    EXPECT_EQ(store.db().results.size(), 2);
    // Deleting the swim and clearing the stopwatch's link are one step; a single undo therefore
    // brings back both.
    EXPECT_EQ(store.db().pastSwims.at(0).savedResultID, std::nullopt);
    // Leaving the screen afterwards commits nothing.
    model->commitPendingTexts();
    EXPECT_EQ(store.undoStack().size(), 1);
    store.undo();
    EXPECT_EQ(store.db().pastSwims.at(0).savedResultID, individual);
    EXPECT_EQ(store.redoStack().size(), 1);
    EXPECT_EQ(store.redoActionName(), QStringLiteral("Delete Swim"));
}

// The binding remembers where its swim stands; a swim moved by another edit
// (one before it deleted, an undo putting it back) is still the one read and
// written, and no other swim is touched.
TEST(ResultSwimBindingTest, AMovedSwimIsStillTheOneReadAndWritten)
{
    test::ResultsFixture f = test::makeResultsFixture();
    const SwimResult first = test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 64.10);
    const SwimResult second = test::resultsSwim(f.meet, f.girls100Free, f.girls[1].id, 65.20);
    const SwimResult third = test::resultsSwim(f.meet, f.girls100Free, f.girls[2].id, 66.30);
    f.db.results = {first, second, third};
    DatabaseStore store;
    test::loadInto(store, f.db);
    // The binding is made while its swim stands third, at index 2.
    const ResultSwimBinding binding(store, third.id);
    EXPECT_EQ(binding.read().id, third.id);

    // The swim moves to index 1 and the remembered index 2 is now past the end of the list, so the
    // binding has to find it again by id.
    ASSERT_TRUE(store.mutate(QStringLiteral("Delete"), [&](TeamDatabase& db) { db.results.removeAt(0); }));
    EXPECT_EQ(binding.read().id, third.id);
    binding.edit([](SwimResult& s) { s.dqCode = QStringLiteral("4L"); });
    ASSERT_EQ(store.db().results.size(), 2);
    EXPECT_EQ(store.db().results.at(0), second);
    EXPECT_EQ(store.db().results.at(1).dqCode, QStringLiteral("4L"));

    store.undo(); // the code
    store.undo(); // the deletion: the swim is third again
    ASSERT_EQ(store.db().results.size(), 3);
    // Back at index 2. A binding still holding to index 1 would now read and write the second
    // swim, which the checks below compare whole.
    EXPECT_EQ(binding.read(), third);
    binding.edit([](SwimResult& s) { s.dqCode = QStringLiteral("2S"); });
    EXPECT_EQ(store.db().results.at(0), first);
    EXPECT_EQ(store.db().results.at(1), second);
    EXPECT_EQ(store.db().results.at(2).dqCode, QStringLiteral("2S"));

    // This time the binding's own swim goes, and index 2 with it.
    ASSERT_TRUE(store.mutate(QStringLiteral("Delete"), [&](TeamDatabase& db) { db.results.removeAt(2); }));
    EXPECT_FALSE(binding.exists());
    binding.edit([](SwimResult& s) { s.dqCode = QStringLiteral("X"); });
    EXPECT_EQ(store.db().results.size(), 2) << "a swim that is gone takes no write";
}

} // namespace
} // namespace qvl
