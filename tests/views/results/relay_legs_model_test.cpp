/*
 * Checks how the four legs of a relay are named, linked to athletes, stepped through by key and
 * turned into a lead-off swim. A fixture loads a database with one relay, and a ResultSwimBinding
 * ties a RelayLegsModel to it by id. Tests act through that model or a ResultEditorModel on the
 * same store, then read the relay back through the binding. Setup changes go in without undo, so
 * that they leave no steps of their own.
 */
#include "results_fixture.h"

#include "store/database_store.h"
#include "views/results/relay_legs_model.h"
#include "views/results/result_editor_model.h"

#include "common/store_busy.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// The order of the members matters: legs uses binding and binding uses store, so they are declared
// after what they depend on and destroyed before it.
class RelayLegsCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = test::makeResultsFixture();
        f.db.results.clear();
        mary = test::resultsAthlete("Smith", "Mary", Gender::female, 2010, f.rays);
        // Inactive and on RAYS, so Mary is no candidate for an ABC relay and can appear on a leg
        // only by being linked or set directly.
        mary.isInactive = true;
        mary.middleName = QStringLiteral("Jo");
        f.db.athletes.append(mary);
        SwimResult relay = test::resultsSwim(f.meet, f.girlsFreeRelay, std::nullopt, 110.5);
        relay.teamID = f.abc.id;
        relay.relayLetter = QStringLiteral("A");
        relayID = relay.id;
        f.db.results = {relay};
        test::loadInto(store, f.db);
        // Made after the load, as the binding finds the relay in the store by its id.
        binding = std::make_unique<ResultSwimBinding>(store, relayID);
        legs = std::make_unique<RelayLegsModel>(*binding);
    }

    SwimResult relay() const { return binding->read(); }
    // Changes the first stored result, which is the relay as long as tests append other swims
    // after it. The expectation catches a change the store refuses.
    void editRelay(const std::function<void(SwimResult&)>& change)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { change(db.results[0]); }));
    }
    static QStringList texts(const std::vector<RelayLegsModel::Option>& options)
    {
        QStringList out;
        for (const auto& option : options)
            out.append(option.text);
        return out;
    }

    test::ResultsFixture f;
    Athlete mary;
    DatabaseStore store;
    QUuid relayID;
    std::unique_ptr<ResultSwimBinding> binding;
    std::unique_ptr<RelayLegsModel> legs;
};

TEST_F(RelayLegsCard, CandidatesAreActiveTeamAthletesOfTheRelaysGender)
{
    // ABC girls by last name; Alvarez is on RAYS, Mary is inactive, boys left out.
    EXPECT_EQ(texts(legs->pickerOptions(0)),
              (QStringList{"Not named", "Doe, Jane", "Kim, Mia", "Roe, Ann"}));
    editRelay([](SwimResult& r) { r.gender = Gender::mixed; });
    // A mixed relay takes the boys in too, sorted among the girls by last name.
    EXPECT_EQ(texts(legs->pickerOptions(0)),
              (QStringList{"Not named", "Doe, Jane", "Kim, Mia", "Lind, Erik", "Roe, Ann", "Tan, Ren"}));
}

TEST_F(RelayLegsCard, TypedNamesAreStoredAsTypedAndLinkToOneRosterMatch)
{
    legs->setLegName(1, QStringLiteral(" Mary Smith "));
    // The name keeps its outer spaces, and the list is filled up to four so that the position in
    // it is the leg. The athlete links stay empty.
    EXPECT_EQ(relay().relayLegNames, (QStringList{"", " Mary Smith ", "", ""}));
    EXPECT_TRUE(relay().relayLegs.empty());
    // The picker shows the typed name trimmed, in place of the usual first choice.
    EXPECT_EQ(legs->pickerOptions(1).front().text, QStringLiteral("Mary Smith \u2014 not on roster"));
    // Inactive and on another team, she is still the one match.
    ASSERT_TRUE(legs->linkSuggestion(1).has_value());
    EXPECT_EQ(legs->linkSuggestion(1)->id, mary.id);

    // Case, the order of first and last name, and a suffix such as jr. make no difference, but a
    // first name alone does not match.
    for (const char* typed : {"Smith, Mary", "SMITH mary jr.", "mary smith"})
        EXPECT_TRUE(legs->rosterMatch(QString::fromUtf8(typed)).has_value()) << typed;
    EXPECT_FALSE(legs->rosterMatch(QStringLiteral("Mary")).has_value());
    EXPECT_FALSE(legs->rosterMatch(QString()).has_value());

    // Linking an athlete replaces the typed name on that leg, so a leg does not carry both.
    legs->setLegAthlete(1, legs->linkSuggestion(1)->id);
    EXPECT_EQ(relay().relayLegs, (RelayLegs{std::nullopt, mary.id, std::nullopt, std::nullopt}));
    EXPECT_EQ(relay().relayLegNames.at(1), QString());
    EXPECT_TRUE(!store.undoActionName() || store.undoActionName()->startsWith(QLatin1String("Edit Result"))) << "field writes are \"Edit Result\" steps";
    // Her own option comes last, marked inactive.
    EXPECT_EQ(legs->pickerOptions(1).back().text, QStringLiteral("Smith, Mary J (inactive)"));

    // A second Mary Smith makes the name ambiguous.
    Athlete twin = test::resultsAthlete("Smith", "Mary", Gender::female, 2012, f.abc);
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.athletes.append(twin); }));
    EXPECT_FALSE(legs->rosterMatch(QStringLiteral("Mary Smith")).has_value());
}

TEST_F(RelayLegsCard, EditsLeaveLegsBeyondTheFourthAlone)
{
    const QUuid five = QUuid::createUuid(), six = QUuid::createUuid();
    editRelay([&](SwimResult& r) {
        r.relayLegs = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, five, six};
        r.relayLegNames = {"a", "b", "c", "d", "e", "f"};
    });
    // Index 3 is the fourth leg. Its typed name goes, while the fifth and sixth legs keep both
    // athlete and name.
    legs->setLegAthlete(3, f.girls[0].id);
    EXPECT_EQ(relay().relayLegs, (RelayLegs{std::nullopt, std::nullopt, std::nullopt, f.girls[0].id, five, six}));
    EXPECT_EQ(relay().relayLegNames, (QStringList{"a", "b", "c", "", "e", "f"}));
}

TEST_F(RelayLegsCard, KeysStepThroughCandidatesNotOnOtherLegs)
{
    // Works on the same store as legs, so what the keys change is visible to the picker at once.
    ResultEditorModel editor(store, relayID, {}, [] { return false; });
    const qint64 leg1 = ResultEditorColumn::firstLeg, leg2 = leg1 + 1;
    legs->setLegName(0, QStringLiteral("Guest Swimmer"));
    // A step forward from a leg without an athlete lands on the first candidate and clears the
    // guest's typed name.
    editor.act(leg1, FlowAction::makeStep(1));
    EXPECT_EQ(relay().relayLegs.at(0), f.girls[1].id); // Doe, Jane
    EXPECT_EQ(relay().relayLegNames.at(0), QString());
    // Leg 2 skips Doe, who swims leg 1; the picker still offers her.
    editor.act(leg2, FlowAction::makeStep(1));
    EXPECT_EQ(relay().relayLegs.at(1), f.girls[2].id); // Kim, Mia
    // Not named, Doe, Kim and Roe: the picker does not skip athletes of other legs as the keys do.
    EXPECT_EQ(legs->pickerOptions(1).size(), 4u);
    // With Doe skipped, the choice before Kim is the unnamed leg.
    editor.act(leg2, FlowAction::makeStep(-1));
    EXPECT_EQ(relay().relayLegs.at(1), std::nullopt);
    editor.act(leg2, FlowAction::makeType(QStringLiteral("r")));
    EXPECT_EQ(relay().relayLegs.at(1), f.girls[0].id); // Roe, Ann
    editor.act(leg2, FlowAction::makeClear());
    EXPECT_EQ(relay().relayLegs.at(1), std::nullopt);

    // An inactive leg athlete stays offered only while she holds the leg.
    editRelay([&](SwimResult& r) { r.relayLegs[2] = mary.id; });
    EXPECT_EQ(legs->keyOptions(2).back().athlete, mary.id);
    editor.act(leg1 + 2, FlowAction::makeStep(-1));
    EXPECT_NE(relay().relayLegs.at(2), mary.id);
    for (const auto& option : legs->keyOptions(2))
        EXPECT_NE(option.athlete, mary.id);
    EXPECT_TRUE(!store.undoActionName() || store.undoActionName()->startsWith(QLatin1String("Edit Result"))) << "field writes are \"Edit Result\" steps";
}

TEST_F(RelayLegsCard, LeadOffBecomesTheSwimmersOwnSwim)
{
    // Eight running splits over 200 make two per leg, so the lead-off time is the second one,
    // 27.41. The first leg of this medley is 50 of backstroke.
    editRelay([&](SwimResult& r) {
        r.stroke = Stroke::im;
        r.distance = 200;
        r.splits = {13.1, 27.41, 43.0, 58.9, 72.0, 88.3, 101.0, 115.2};
        r.swimDate = QDateTime(QDate(2026, 2, 15), QTime(10, 0));
    });
    // Saving needs both an athlete on the first leg and a lead-off time; here the splits alone are
    // not enough.
    EXPECT_FALSE(legs->canSaveLeadOff()) << "no leg-1 athlete";
    legs->setLegAthlete(0, mary.id);
    EXPECT_TRUE(legs->canSaveLeadOff());
    EXPECT_EQ(legs->leadOffButtonTitle(), QStringLiteral("Save lead-off split as Smith, Mary J's time"));

    // Mary's ordinary swim of the same stroke and distance. Saving the lead-off must neither
    // overwrite it nor take it for an earlier lead-off.
    SwimResult actual = test::resultsSwim(f.meet, f.girls100Free, mary.id, 27.0);
    actual.stroke = Stroke::back;
    actual.distance = 50;
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.results.append(actual); }));

    legs->saveLeadOff();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Save Lead-Off"));
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Lead-off saved"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Smith, Mary J \u2014 27.41 50 Back"));
    ASSERT_EQ(store.db().results.size(), 3);
    const SwimResult leadOff = store.db().results.at(2);
    EXPECT_EQ(leadOff.legType, LegType::leadOff);
    // The lead-off belongs to no event of its own and is told apart by its leg type.
    EXPECT_EQ(leadOff.eventID, std::nullopt);
    EXPECT_EQ(leadOff.stroke, Stroke::back);
    EXPECT_EQ(leadOff.distance, 50);
    EXPECT_DOUBLE_EQ(leadOff.time, 27.41);
    EXPECT_EQ(leadOff.ageAtMeet, 15);
    EXPECT_EQ(leadOff.swimDate, relay().swimDate);
    EXPECT_EQ(store.db().results.at(1), actual);

    // Saving again after a corrected split updates the stored lead-off, so the count stays at 3
    // and the time becomes 27.2.
    editRelay([](SwimResult& r) { r.splits[1] = 27.2; });
    legs->saveLeadOff();
    ASSERT_EQ(store.db().results.size(), 3);
    EXPECT_DOUBLE_EQ(store.db().results.at(2).time, 27.2);
    EXPECT_GE(store.undoStack().size(), 2);

    editRelay([](SwimResult& r) { r.splits.clear(); });
    EXPECT_FALSE(legs->canSaveLeadOff()) << "no lead-off time";
}

TEST_F(RelayLegsCard, ALeadOffRefusedWhileAnotherDatabaseOpensIsNotReportedSaved)
{
    editRelay([&](SwimResult& r) {
        r.relayLegs = {mary.id, std::nullopt, std::nullopt, std::nullopt};
        r.splits = {13.1, 27.41, 43.0, 58.9};
    });
    // Makes sure the lead-off could be saved, so the refusal below comes from the store being busy
    // and not from missing data.
    ASSERT_TRUE(legs->canSaveLeadOff());
    const test::ActionWhileOpening seen = test::runWhileOpeningAnotherDatabase(store, [&] { legs->saveLeadOff(); });
    EXPECT_TRUE(seen.ranWhileOpening);
    EXPECT_TRUE(seen.changedNothing());
    EXPECT_TRUE(seen.refusalShown());
    // Just the relay is left, so no lead-off swim slipped in.
    EXPECT_EQ(store.db().results.size(), 1);
}

} // namespace
} // namespace qvl
