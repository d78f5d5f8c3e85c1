#include "meets_fixture.h"

#include "views/meets/scoring_editor_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

class ScoringModelTest : public test::MeetsFixture {
protected:
    void SetUp() override
    {
        MeetsFixture::SetUp();
        meet = test::meetOn(QStringLiteral("Dual"), -3, -3);
        TeamDatabase db;
        db.meets = {meet};
        for (int i = 0; i < 3; ++i) {
            SwimResult result = test::resultAt(meet.id);
            result.points = 5;
            db.results.push_back(result);
        }
        load(db);
        model = std::make_unique<MeetScoringModel>(store, meet.id);
    }

    void edit(const std::function<void(Meet&)>& change)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { change(db.meets[0]); }));
    }
    Meet current() const { return *stored(meet.id); }

    Meet meet;
    std::unique_ptr<MeetScoringModel> model;
};

TEST(ScoringTableParseTest, SeparatorsJunkAndUnwritableValues)
{
    const struct {
        QString text;
        std::vector<double> table;
    } cases[] = {
        {QStringLiteral("20, 17,16"), {20, 17, 16}},
        {QStringLiteral("20-17-16"), {20, 17, 16}},
        {QStringLiteral("20;17;16"), {20, 17, 16}},
        {QStringLiteral("20,,x,17"), {20, 17}},
        {QStringLiteral("1.5,1"), {1.5, 1}},
        {QStringLiteral("2,5"), {2, 5}},
        {QStringLiteral("1e400,3"), {3}},
        {QStringLiteral("1e2"), {100}},
        {QStringLiteral("9223372036854775808,4"), {4}},
        {QStringLiteral("nan,inf,7"), {7}},
        {QStringLiteral(""), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetScoringModel::parseTable(c.text), c.table) << c.text.toStdString();
}

TEST_F(ScoringModelTest, TablesApplyInNormalFormAndEmptyTableIsRefused)
{
    model->setScored(true);
    model->setFormat(ScoringFormat::custom);
    model->indText = QStringLiteral("1.5 , 1");
    model->relText = QStringLiteral("20-17-16");
    ASSERT_TRUE(model->applyTables());
    EXPECT_EQ(current().scoring->customIndividual, (std::vector<double>{1.5, 1}));
    EXPECT_EQ(model->indText, QStringLiteral("1.5,1"));
    EXPECT_EQ(model->relText, QStringLiteral("20,17,16"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Custom Scoring Tables"));
    EXPECT_EQ(model->summaryLine(), QStringLiteral("Individual: 1.5-1   •   Relay: 20-17-16"));

    const qsizetype steps = store.undoStack().size();
    model->indText = QStringLiteral("x");
    EXPECT_FALSE(model->applyTables());
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_EQ(model->indText, QStringLiteral("x"));
    EXPECT_EQ(current().scoring->customIndividual, (std::vector<double>{1.5, 1}));
    ASSERT_TRUE(store.lastMessage());
    EXPECT_TRUE(store.lastMessage()->isError);
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Custom tables"));
}

TEST_F(ScoringModelTest, TurningOnFollowsTheTemplateAndOffZeroesPointsInOneStep)
{
    const struct {
        std::optional<QString> templateName;
        std::optional<ScoringFormat> preference;
        ScoringFormat expected;
    } cases[] = {
        {QStringLiteral("NCAA Championship"), std::nullopt, ScoringFormat::ncaaChampionship16},
        {QStringLiteral("NCAA Dual Meet (Long Order)"), std::nullopt, ScoringFormat::ncaaDual},
        {QStringLiteral("Masters"), ScoringFormat::usaSwimming8, ScoringFormat::usaSwimming8},
        {QStringLiteral("Masters"), std::nullopt, ScoringFormat::nfhsDual},
        {QStringLiteral("ncaa championship"), std::nullopt, ScoringFormat::nfhsDual},
        {std::nullopt, std::nullopt, ScoringFormat::nfhsDual},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.preferences.defaultScoringFormat = c.preference;
            db.meets[0].templateName = c.templateName;
            MeetScoringSettings old;
            old.format = ScoringFormat::custom;
            old.customIndividual = {3};
            db.meets[0].scoring = old;
        }));
        model->setScored(false);
        model->setScored(true);
        ASSERT_TRUE(current().scoring);
        EXPECT_EQ(current().scoring->format, c.expected) << c.templateName.value_or("-").toStdString();
        EXPECT_EQ(current().scoring->customIndividual, MeetScoringModel::defaultSettings(store.db()).customIndividual);
        EXPECT_EQ(store.undoActionName(), QStringLiteral("Score Meet"));
    }

    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        for (SwimResult& r : db.results)
            r.points = 5;
    }));
    model->setScored(false);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Stop Scoring Meet"));
    for (const SwimResult& r : store.db().results)
        EXPECT_EQ(r.points, 0);
    store.undo();
    EXPECT_TRUE(current().scoring);
    for (const SwimResult& r : store.db().results)
        EXPECT_EQ(r.points, 5);
}

TEST_F(ScoringModelTest, SummaryAndCapsLines)
{
    const struct {
        ScoringFormat format;
        QString summary;
        bool caps;
    } cases[] = {
        {ScoringFormat::nfhsDual, QStringLiteral("Individual: 6-4-3-2-1-0   •   Relay: 8-4-2-0"), true},
        {ScoringFormat::ncaaChampionship16,
            QStringLiteral("Individual: 20-17-16-15-14-13-12-11…   •   Relay: 40-34-32-30-28-26-24-22…"), false},
    };
    model->setScored(true);
    for (const auto& c : cases) {
        model->setFormat(c.format);
        EXPECT_EQ(model->summaryLine(), c.summary);
        EXPECT_EQ(model->capsLine().isEmpty(), !c.caps);
    }
    model->setFormat(ScoringFormat::ncaaDual);
    EXPECT_EQ(model->capsLine(),
        QStringLiteral("Top 3 individuals & 2 relays per team score; the swims behind a "
                       "capped-out swim move up."));
    model->setFormat(ScoringFormat::usaSwimming8);
    EXPECT_FALSE(model->summaryLine().contains(QStringLiteral("…")));

    model->setFormat(ScoringFormat::custom);
    EXPECT_EQ(model->capsLine(), QString());
    EXPECT_EQ(model->individualCapLabel(), QStringLiteral("Max individual scorers per team: no cap"));
    model->stepRelayCap(true);
    model->stepRelayCap(true);
    EXPECT_EQ(model->capsLine(),
        QStringLiteral("Top 0 individuals & 2 relays per team score; the swims behind a "
                       "capped-out swim move up."));
    for (int i = 0; i < 25; ++i) {
        model->stepIndividualCap(true);
        model->stepRelayCap(true);
    }
    EXPECT_EQ(current().scoring->customMaxIndividualScorers, 20);
    EXPECT_EQ(current().scoring->customMaxRelayScorers, 10);
    EXPECT_EQ(model->relayCapLabel(), QStringLiteral("Max relays per team: 10"));
}

TEST_F(ScoringModelTest, OnlyCombineGendersLeavesPointsAlone)
{
    model->setScored(true);
    auto setPoints = [&] {
        EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
            for (SwimResult& r : db.results)
                r.points = 5;
        }));
    };
    // A result without a place earns nothing, so a re-score writes 0.
    const std::vector<std::pair<const char*, std::function<void()>>> rescoring{
        {"diving", [&] { model->setScoreDiving(false); }},
        {"exhibition", [&] { model->setScoreExhibition(true); }},
        {"format", [&] { model->setFormat(ScoringFormat::usaSwimming16); }},
        {"team", [&] { model->setTeam(QUuid::createUuid(), true); }},
    };
    for (const auto& [name, action] : rescoring) {
        setPoints();
        action();
        EXPECT_EQ(store.db().results[0].points, 0) << name;
    }
    setPoints();
    model->setCombineGenders(true);
    EXPECT_TRUE(current().scoring->combineGenders);
    EXPECT_EQ(store.db().results[0].points, 5);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Scoring"));
}

TEST_F(ScoringModelTest, TeamsListSortsByCodeAndTicksWithoutDuplicates)
{
    Team b;
    b.code = QStringLiteral("b");
    b.name = QStringLiteral("Lower");
    Team abc;
    abc.code = QStringLiteral("ABC");
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.teams = {b, abc}; }));
    model->setScored(true);
    model->setTeam(abc.id, true);
    model->setTeam(abc.id, true);
    const auto rows = model->teams();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, QStringLiteral("ABC — ABC"));
    EXPECT_TRUE(rows[0].ticked);
    EXPECT_EQ(rows[1].label, QStringLiteral("b — Lower"));
    EXPECT_EQ(current().scoring->teamIDs, std::vector<QUuid>{abc.id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Scoring Teams"));
    model->setTeam(abc.id, false);
    EXPECT_TRUE(current().scoring->teamIDs.empty());
}

TEST_F(ScoringModelTest, RecalculatePostsCountAndFormat)
{
    model->setScored(true);
    EXPECT_EQ(model->resultsCountText(), QStringLiteral("3 results in this meet"));
    model->recalculate();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Recalculate Points"));
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Points recalculated"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("3 results · NFHS Dual Meet"));
}

TEST_F(ScoringModelTest, MissingMeetShowsUnscoredAndChangesNothing)
{
    MeetScoringModel gone(store, QUuid::createUuid());
    EXPECT_FALSE(gone.isScored());
    const TeamDatabase before = store.db();
    gone.setScored(true);
    gone.setFormat(ScoringFormat::custom);
    EXPECT_EQ(store.db().meets, before.meets);
    EXPECT_EQ(store.db().results, before.results);
}

TEST_F(ScoringModelTest, BonusNoteFollowsTheRule)
{
    EXPECT_FALSE(model->showsBonusNote());
    edit([](Meet& m) {
        m.bonusRule = BonusEntryRule{};
        m.bonusRule->isOn = true;
        m.bonusRule->bonusCanScore = false;
    });
    EXPECT_TRUE(model->showsBonusNote());
}

} // namespace
} // namespace qvl
