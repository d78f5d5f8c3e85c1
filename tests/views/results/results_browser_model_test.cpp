/*
 * Checks the texts, order, search and selection of the swim browser's rows, and the undo steps
 * left by actions on single swims and on batches. The tests begin with the fixture's teams,
 * athletes and meet in the store but no swims. Swims are built with swim(), adjusted in place and
 * stored with add(), which records no undo step, so the undo stack holds just what the actions
 * under test push. Models and actions work on that same store, and results are read back through
 * names() or the store's database.
 */
#include "results_fixture.h"

#include "model/database_index.h"
#include "common/test_store.h"
#include "views/results/results_browser_model.h"
#include "views/results/swim_batch_actions.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

class ResultsBrowsing : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = test::makeResultsFixture();
        // The fixture brings one boys' swim along. It has to go before loading, because the tests
        // compare complete row lists and result counts.
        f.db.results.clear();
        test::loadInto(store, f.db);
    }

    // Returns the ID of the stored swim so that a caller can address it later. A refused mutation
    // fails the test without stopping it.
    QUuid add(SwimResult swim)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.results.append(swim); }));
        return swim.id;
    }
    // A place of 0 means unplaced and prints as nothing, so such a final ends in plain "F".
    SwimResult swim(const MeetEvent& event, const std::optional<QUuid>& athlete, double time, qint64 place = 0,
                    Round round = Round::final)
    {
        SwimResult r = test::resultsSwim(f.meet, event, athlete, time, round);
        r.place = place;
        return r;
    }
    // Joins name, round letter and place into one string per row, in model order: Kim's prelim at
    // place 2 becomes "Kim, Mia/P2". One list comparison thus checks content and order together.
    QStringList names(const ResultsBrowserModel& model) const
    {
        QStringList out;
        for (const ResultsBrowserRow& row : model.rows())
            out.append(row.name + QLatin1Char('/') + row.round + row.place);
        return out;
    }

    test::ResultsFixture f;
    qvl::test::OwnedStore ownedStore;
    // Refers into ownedStore and must stay declared after it, since members are initialized in
    // declaration order.
    qvl::StoreFace& store = ownedStore.face();
};

TEST_F(ResultsBrowsing, RowTextsOfSwims)
{
    // The swims below are not put in the store. They go straight to resultsBrowserRow(), and the
    // index supplies what they refer to, such as athlete names and team codes.
    const DatabaseIndex index(store.db());
    struct Case {
        std::function<void(SwimResult&)> change;
        bool comma;
        const char* column;
        const char* text;
    };
    // The base swim is 60 seconds in the meet's yards, so 65.43 reads "1:05.43Y", and with the
    // comma setting and a long course "1:05,43L". A dive shows its points total even when
    // disqualified. Heat and lane hinge on the heat: 2 with lane 0 is shown, 0 with lane 4 is
    // blank. An unknown athlete shows as a dash.
    const std::vector<Case> cases{
        {[](SwimResult& r) { r.time = 65.43; r.course = Course::lcm; }, true, "time", "1:05,43L"},
        {[](SwimResult& r) { r.time = 65.43; }, false, "time", "1:05.43Y"},
        {[](SwimResult& r) { r.time = 0; }, false, "time", "NT"},
        {[](SwimResult& r) { r.status = ResultStatus::dq; }, false, "time", "DQ"},
        {[](SwimResult& r) { r.stroke = Stroke::diving; r.status = ResultStatus::dq; r.divePointsTotal = 12.5; },
         false, "time", "12.50 pts"},
        {[](SwimResult& r) { r.points = 16; }, false, "points", "16"},
        {[](SwimResult& r) { r.points = 6.5; }, false, "points", "6.5"},
        {[](SwimResult& r) { r.points = 0; }, false, "points", ""},
        {[](SwimResult& r) { r.heat = 2; r.lane = 0; }, false, "hl", "2/0"},
        {[](SwimResult& r) { r.heat = 0; r.lane = 4; }, false, "hl", ""},
        {[](SwimResult& r) { r.isExhibition = true; r.legType = LegType::leadOff; }, false, "flags", "XL"},
        {[](SwimResult& r) { r.legType = LegType::nonLeadOff; }, false, "flags", "N"},
        {[](SwimResult& r) { r.round = Round::prelim; }, false, "round", "P"},
        {[](SwimResult& r) { r.eventNumber = 12; }, false, "event", "#12 100 Free"},
        {[](SwimResult&) {}, false, "team", "ABC"},
        {[](SwimResult& r) { r.athleteID = QUuid::createUuid(); }, false, "name", "\u2014"},
    };
    for (const Case& c : cases) {
        // A fresh swim per case keeps one case's change from leaking into the next.
        SwimResult r = swim(f.girls100Free, f.girls[0].id, 60);
        c.change(r);
        const ResultsBrowserRow row = resultsBrowserRow(r, index, c.comma);
        const std::map<std::string, QString> columns{{"time", row.time},   {"points", row.points}, {"hl", row.hl},
                                                     {"flags", row.flags}, {"round", row.round},   {"event", row.event},
                                                     {"team", row.team},   {"name", row.name}};
        // at() throws for a key the map lacks, so a mistyped column name fails instead of being
        // compared with an empty text.
        EXPECT_EQ(columns.at(c.column), QString::fromUtf8(c.text)) << c.column << " " << c.text;
    }

    // With no athlete, the name is made from the team code and the relay letter.
    SwimResult relay = swim(f.girlsFreeRelay, std::nullopt, 110);
    relay.teamID = f.rays.id;
    relay.relayLetter = QStringLiteral("A");
    EXPECT_EQ(resultsBrowserRow(relay, index, false).name, QStringLiteral("RAYS 'A'"));
    relay.teamID = QUuid::createUuid();
    EXPECT_EQ(resultsBrowserRow(relay, index, false).team, QString()) << "no fallback for an unknown team";
}

TEST_F(ResultsBrowsing, OrderInterleavesRoundsByPlace)
{
    // Added out of order on purpose. Event 1 comes before event 2, then place decides, and at
    // equal place the prelim goes before the final, even with a slower time (64 before 63). The
    // unplaced swim sorts behind place 2 but ahead of place 1000.
    add(swim(f.girls100Free, f.girls[0].id, 61, 1000));
    add(swim(f.girls100Free, f.girls[1].id, 62, 0));
    add(swim(f.girls100Free, f.girls[2].id, 63, 2, Round::prelim));
    add(swim(f.boys100Free, f.boys[0].id, 55, 1));
    add(swim(f.girls100Free, f.girls[3].id, 60, 2));
    add(swim(f.girls100Free, f.girls[0].id, 64, 1, Round::prelim));
    add(swim(f.girls100Free, f.girls[1].id, 63, 1));
    ResultsBrowserModel model(store, f.meet.id);
    model.setDecimalComma([] { return false; });
    EXPECT_EQ(names(model), (QStringList{"Roe, Ann/P1", "Doe, Jane/F1", "Kim, Mia/P2", "Alvarez, Sofia/F2",
                                         "Doe, Jane/F", "Roe, Ann/F1000", "Lind, Erik/F1"}));
    EXPECT_EQ(ResultsBrowserModel::countText(1), QStringLiteral("1 swims"));
}

TEST_F(ResultsBrowsing, SearchMatchesNameOrEventOnly)
{
    add(swim(f.girls100Free, f.girls[0].id, 61, 1));
    SwimResult relay = swim(f.girlsFreeRelay, std::nullopt, 110);
    relay.teamID = f.abc.id;
    relay.relayLetter = QStringLiteral("A");
    add(relay);
    ResultsBrowserModel model(store, f.meet.id);
    model.setDecimalComma([] { return false; });
    // Roe also swims for ABC, but neither her name nor her event contains "ab". Her row would
    // appear if the team column were searched. The match ignores case.
    model.setSearch(QStringLiteral("ab"));
    EXPECT_EQ(names(model), QStringList{"ABC 'A'/F"}) << "the team column is not searched";
    // Neither name contains this text, so both rows are found through their events.
    model.setSearch(QStringLiteral("FREE"));
    EXPECT_EQ(model.rows().size(), 2u);
    model.setSearch(QStringLiteral(" "));
    EXPECT_EQ(model.rows().size(), 2u);

    // Assigning through the accessor changes the model's own set, as the next check shows.
    model.selection() = {relay.id};
    EXPECT_EQ(model.selectedText(), QStringLiteral("1 selected"));
    model.setMeetID(f.meet.id);
    EXPECT_EQ(model.selection().size(), 1) << "the same meet keeps them";
    // A different meet ID drops the selection and the search text. No swim belongs to this new ID,
    // hence no rows.
    model.setMeetID(QUuid::createUuid());
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_TRUE(model.search().isEmpty());
    EXPECT_TRUE(model.rows().empty());
}

TEST_F(ResultsBrowsing, BatchEditsAreOneNamedStepEach)
{
    SwimResult a = swim(f.girls100Free, f.girls[0].id, 61, 1);
    // Both swims are exhibition swims already, so marking them changes no field but still records
    // a step. That also lets the comparison with a and b below hold after the status goes to DQ
    // and back: points and the DQ code must survive both changes.
    a.isExhibition = true;
    a.points = 6;
    a.dqCode = QStringLiteral("4L");
    SwimResult b = swim(f.girls100Free, f.girls[1].id, 62, 2);
    b.isExhibition = true;
    add(a);
    add(b);
    int asked = 0;
    bool answer = false;
    // Captures by reference, so changing answer later changes the reply of this same object, and
    // asked counts the questions.
    SwimBatchActions actions(store, [&](const QString& message, const QString& info, const QString& confirm) {
        ++asked;
        EXPECT_EQ(message, QStringLiteral("Delete 2 swims?"));
        EXPECT_EQ(info, QStringLiteral("This can be undone with Ctrl+Z."));
        EXPECT_EQ(confirm, QStringLiteral("Delete"));
        return answer;
    });
    const QSet<QUuid> both{a.id, b.id};
    actions.markExhibition(both);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Exhibition"));
    EXPECT_EQ(store.undoStack().size(), 1);

    actions.setStatus(ResultStatus::dq, both);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Set Status DQ"));
    actions.setStatus(ResultStatus::ok, both);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Set Status OK"));
    EXPECT_EQ(store.db().results.at(0), a);
    EXPECT_EQ(store.db().results.at(1), b);

    // Empty sets do nothing: the stack stays at the three steps so far, and the empty deletion
    // does not ask either, which the final count of two questions confirms.
    actions.clearExhibition({});
    actions.setStatus(ResultStatus::ns, {});
    // The third ID belongs to no swim. A deletion takes just the deleted IDs out of the selection,
    // so this one remains at the end.
    QSet<QUuid> selection{a.id, b.id, QUuid::createUuid()};
    EXPECT_FALSE(actions.confirmAndDelete({}, selection));
    EXPECT_EQ(store.undoStack().size(), 3);

    EXPECT_FALSE(actions.confirmAndDelete(both, selection));
    EXPECT_EQ(store.db().results.size(), 2);
    answer = true;
    EXPECT_TRUE(actions.confirmAndDelete(both, selection));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(store.db().results.isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swims"));
    EXPECT_EQ(selection.size(), 1);
}

TEST_F(ResultsBrowsing, PaneRowActions)
{
    const QUuid a = add(swim(f.girls100Free, f.girls[0].id, 61, 1));
    const QUuid b = add(swim(f.girls100Free, f.girls[1].id, 62, 2));
    // Single-swim actions go ahead without a question; being asked fails the test.
    SwimBatchActions actions(store, [](const QString&, const QString&, const QString&) {
        ADD_FAILURE() << "asked";
        return false;
    });
    QSet<QUuid> selection{b};
    actions.deleteSwim(a, selection);
    EXPECT_EQ(selection, QSet<QUuid>{b});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swim"));
    // The second argument is the state before the toggle: false marks, true clears.
    actions.toggleExhibition(b, false);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Exhibition"));
    actions.toggleExhibition(b, true);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Exhibition"));
    actions.deleteSwim(b, selection);
    EXPECT_TRUE(selection.isEmpty());

    // The swim with this ID is already deleted. selectOnly() replaces the selection without
    // looking at the store.
    SwimBatchActions::selectOnly(a, selection);
    EXPECT_EQ(selection, QSet<QUuid>{a});
    // An empty first argument leaves the selection as it was.
    SwimBatchActions::editSwim({}, selection);
    EXPECT_EQ(selection, QSet<QUuid>{a});

    // Editing is offered for one swim but not for two or none; batch actions need a non-empty
    // selection.
    EXPECT_FALSE(swimMenuState({a, b}).edit);
    EXPECT_TRUE(swimMenuState({a, b}).batch);
    EXPECT_TRUE(swimMenuState({a}).edit);
    EXPECT_FALSE(swimMenuState({}).batch);
    EXPECT_FALSE(swimMenuState({}).edit);
}

} // namespace
} // namespace qvl
