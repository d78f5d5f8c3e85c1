/*
 * Checks a results pane from three sides: the order and texts of its swim list, the placing and
 * scoring of its swims, and the ways swims are added to it. The tests prepare a fixture database
 * and, for the pane itself, load it into a DatabaseStore and drive an EventResultsModel over that
 * store. Outcomes are read back from the store's results, undo stack and last message. The
 * selection and the round live in a KeyByEventState that test and model share, so edits to the
 * fixture must come before the load and selection changes show up in the state.
 */
#include "results_fixture.h"

#include "model/database_index.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "views/results/event_results_model.h"
#include "views/results/results_event_list_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Returns a pointer into the store's own results, so use it at once, before the store changes
// again. An unknown id gives null; the callers here dereference without a check because they pass
// ids they loaded themselves.
const SwimResult* findSwim(const DatabaseStore& store, const QUuid& id)
{
    for (const SwimResult& r : store.db().results) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

// ----- list order and rows --------------------------------------------------

TEST(EventResultsList, PlacedFirstThenValidTimesFastestFirstThenTheRestByStoredTime)
{
    // The list order is read straight from an index over the fixture database; no store or pane is
    // involved.
    test::ResultsFixture f = test::makeResultsFixture();
    const MeetEvent& event = f.boys100Result;
    const auto swim = [&](double time, qint64 place, ResultStatus status = ResultStatus::ok) {
        SwimResult r = test::resultsSwim(f.meet, event, QUuid::createUuid(), time);
        r.place = place;
        r.status = status;
        return r;
    };
    // The disqualified swim has the fastest time of the final, so sorting by time alone would put
    // it first instead of last.
    const SwimResult dqFast = swim(50.0, 0, ResultStatus::dq);
    const SwimResult unplacedSlow = swim(58.0, 0);
    const SwimResult fourth = swim(56.0, 4);
    const SwimResult noTime = swim(0, 0);
    const SwimResult first = swim(52.0, 1);
    const SwimResult secondA = swim(54.0, 2);
    const SwimResult unplacedFast = swim(57.0, 0);
    const SwimResult secondB = swim(54.0, 2);
    // At 51.0 this would sort among the best finals; it must be missing from the list because the
    // final round is asked for.
    const SwimResult prelim = test::resultsSwim(f.meet, event, QUuid::createUuid(), 51.0, Round::prelim);
    // The database order is shuffled on purpose. The two swims tied on place 2 and 54.0 are
    // expected in the order they have here, secondA before secondB.
    f.db.results = {dqFast, unplacedSlow, fourth, noTime, first, secondA, unplacedFast, secondB, prelim};

    // Builds a new index on each call, so that the edit to the results further down is seen.
    const auto order = [&] {
        QList<QUuid> ids;
        for (const SwimResult& r : eventSwims(f.meet.id, f.meet, event, Round::final, DatabaseIndex(f.db)))
            ids << r.id;
        return ids;
    };
    // Places 1, 2, 2, 4 lead, then the unplaced 57.0 and 58.0. The rest go by stored time whatever
    // their status, so no time (0) comes before the DQ (50.0).
    EXPECT_EQ(order(), (QList<QUuid>{first.id, secondA.id, secondB.id, fourth.id, unplacedFast.id, unplacedSlow.id,
                                     noTime.id, dqFast.id}));
    // A faster time keyed into an unplaced swim moves it up at once.
    f.db.results[1].time = 56.5;
    // Index 4 is the first slot after the four placed swims: 56.5 now beats the other unplaced
    // swim's 57.0.
    EXPECT_EQ(order().indexOf(unplacedSlow.id), 4);
}

TEST(EventResultsList, RowTextsOfPlacesNamesAndMarks)
{
    test::ResultsFixture f = test::makeResultsFixture();
    SwimResult relay = test::resultsSwim(f.meet, f.girlsFreeRelay, std::nullopt, 110.0);
    relay.teamID = f.abc.id;
    relay.relayLetter = QStringLiteral("A");
    // A copy of the relay whose team id matches no team, to show what is left of the name when the
    // lookup fails.
    SwimResult orphan = relay;
    orphan.teamID = QUuid::createUuid();
    SwimResult unknownAthlete = test::resultsSwim(f.meet, f.girls100Free, QUuid::createUuid(), 62.34);
    SwimResult roe = test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 62.34);
    roe.place = 3;
    // The swim of the unknown athlete need not be in the results: the name text comes from the
    // swim passed in and from looking up its athlete.
    f.db.results = {relay, orphan, roe};
    const DatabaseIndex index(f.db);

    EXPECT_EQ(swimNameText(relay, index), QStringLiteral("ABC 'A'"));
    // Without a team the name part is empty, but the space and the quoted letter stay.
    EXPECT_EQ(swimNameText(orphan, index), QStringLiteral(" 'A'"));
    EXPECT_EQ(swimNameText(roe, index), f.girls[0].displayName());
    EXPECT_EQ(swimNameText(unknownAthlete, index), QStringLiteral("—"));
    EXPECT_EQ(swimPlaceText(roe), QStringLiteral("3"));
    EXPECT_EQ(swimPlaceText(relay), QStringLiteral("—"));

    // The copy keeps its time of 62.34, so the mark shows that the status wins over a valid time.
    SwimResult dq = roe;
    dq.status = ResultStatus::dq;
    SwimResult none = roe;
    // A time of 0 with status ok means no time was swum, and the place of 3 does not change that.
    none.time = 0;
    EXPECT_EQ(swimMarkText(dq), QStringLiteral("DQ"));
    EXPECT_EQ(swimMarkText(none), QStringLiteral("NT"));
    const QString mark = swimMarkText(roe);
    // 62.34 seconds is one minute and 2.34 seconds. Either separator passes because the test has
    // not chosen one yet.
    EXPECT_TRUE(mark == QStringLiteral("1:02.34") || mark == QStringLiteral("1:02,34")) << mark.toStdString();
    // The separator is looked up on each call, so the same swim changes its text without being
    // rebuilt.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_EQ(swimMarkText(roe), QStringLiteral("1:02,34"));
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    EXPECT_EQ(swimMarkText(roe), QStringLiteral("1:02.34"));
}

// ----- place and score ----------------------------------------------------------

struct Swim {
    // The later members have defaults, so a test can write {56.10} for an ordinary swim and name a
    // status or exhibition flag just where it matters.
    double time;
    ResultStatus status = ResultStatus::ok;
    bool exhibition = false;
};
struct Outcome {
    qint64 place;
    double points;
    // Points are compared exactly, which works because the shared points in these tests come out
    // as whole numbers.
    bool operator==(const Outcome&) const = default;
};

// Lets GoogleTest print a readable place and points when a comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "place " << o.place << ", points " << o.points;
}

// Places and scores the swims as one pane's swims (in this database order)
// and returns what each got.
std::vector<Outcome> placeAndScore(const std::vector<Swim>& swims, Round round = Round::final, bool relay = false,
                                   TeamType firstTeam = TeamType::ageGroup,
                                   std::optional<MeetScoringSettings> scoring = std::nullopt)
{
    test::ResultsFixture f = test::makeResultsFixture();
    // Team type and scoring settings are changed inside f.db because the pane gets just the meet
    // id and reads the rest from the loaded store.
    f.db.teams[0].teamType = firstTeam;
    f.db.meets[0].scoring = scoring;
    const MeetEvent event = relay ? f.girlsFreeRelay : f.girls100Free;
    f.db.results.clear();
    for (const Swim& s : swims) {
        // A relay swim has no athlete and gets a team of its own; an individual swim gets a new
        // athlete but shares the ABC team, so several swims in one call score for the same team.
        SwimResult r = test::resultsSwim(f.meet, event, relay ? std::nullopt : std::optional<QUuid>(QUuid::createUuid()),
                                         s.time, round);
        r.teamID = relay ? std::optional<QUuid>(QUuid::createUuid()) : f.abc.id;
        r.relayLetter = QStringLiteral("A");
        r.status = s.status;
        r.isExhibition = s.exhibition;
        // A place and points of 99 stand for stale values. An expected 0 therefore proves that the
        // pass cleared the swim and did not just skip it.
        r.place = 99;
        r.points = 99;
        f.db.results.append(r);
    }
    DatabaseStore store;
    test::loadInto(store, f.db);
    KeyByEventState state;
    state.round = round;
    EventResultsModel pane(store, f.meet.id, event, state);
    pane.placeAndScore();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Place & Score"));
    // Places and points must land in one undo step, however many swims change.
    EXPECT_EQ(store.undoStack().size(), 1);
    std::vector<Outcome> outcomes;
    // Outcomes are matched to the input by position, so this relies on the pass leaving the order
    // of the stored results alone.
    for (const SwimResult& r : store.db().results)
        outcomes.push_back({r.place, r.points});
    return outcomes;
}

TEST(PlaceAndScore, PlacesByTimeWithTiesAndChainedTies)
{
    // Two swims share first, so the next one is third and second place is left out. Prelims keep
    // the points at 0, which leaves the places as the thing under test.
    EXPECT_EQ(placeAndScore({{56.10}, {55.00}, {55.00}}, Round::prelim),
              (std::vector<Outcome>{{3, 0}, {1, 0}, {1, 0}}));
    // Sorted, the times are 0.004 apart: 55.000 ties with 55.004 and that with 55.008, so the
    // three share first place.
    EXPECT_EQ(placeAndScore({{55.008}, {55.000}, {55.004}}, Round::prelim),
              (std::vector<Outcome>{{1, 0}, {1, 0}, {1, 0}}));
    // A full hundredth apart is no longer a tie.
    EXPECT_EQ(placeAndScore({{55.01}, {55.00}}, Round::prelim), (std::vector<Outcome>{{2, 0}, {1, 0}}));
    // A DQ with a time, no time and a scratch are neither placed nor scored,
    // and take no place from the others.
    EXPECT_EQ(placeAndScore({{54.0, ResultStatus::dq}, {0}, {53.0, ResultStatus::scratch}, {58.0}}),
              (std::vector<Outcome>{{0, 0}, {0, 0}, {0, 0}, {1, 6}}));
}

TEST(PlaceAndScore, DualMeetPointsOfFinals)
{
    const std::vector<Swim> seven = {{50}, {51}, {52}, {53}, {54}, {55}, {56}};
    // Individual places score 6, 4, 3, 2, 1; the sixth and seventh swims are still placed but get
    // nothing.
    EXPECT_EQ(placeAndScore(seven),
              (std::vector<Outcome>{{1, 6}, {2, 4}, {3, 3}, {4, 2}, {5, 1}, {6, 0}, {7, 0}}));
    // With a college team first in the database, a win is worth 9 instead of 6 and the other
    // places stay the same.
    EXPECT_EQ(placeAndScore(seven, Round::final, false, TeamType::college),
              (std::vector<Outcome>{{1, 9}, {2, 4}, {3, 3}, {4, 2}, {5, 1}, {6, 0}, {7, 0}}));
    // Tied swims split the points of the places they cover: (6 + 4) / 2 = 5 each, and the next
    // swim scores as third.
    EXPECT_EQ(placeAndScore({{50}, {50}, {52}}), (std::vector<Outcome>{{1, 5}, {1, 5}, {3, 3}}));
    // Three swims cover places 2 to 4, so each gets (4 + 3 + 2) / 3 = 3.
    EXPECT_EQ(placeAndScore({{50}, {51}, {51}, {51}}), (std::vector<Outcome>{{1, 6}, {2, 3}, {2, 3}, {2, 3}}));
    const std::vector<Swim> relays = {{100}, {101}, {102}, {103}};
    // Relays have their own shorter table of 8, 4, 2, and a college win raises the first value to
    // 11 below.
    EXPECT_EQ(placeAndScore(relays, Round::final, true),
              (std::vector<Outcome>{{1, 8}, {2, 4}, {3, 2}, {4, 0}}));
    EXPECT_EQ(placeAndScore(relays, Round::final, true, TeamType::college),
              (std::vector<Outcome>{{1, 11}, {2, 4}, {3, 2}, {4, 0}}));
}

TEST(PlaceAndScore, ExhibitionSwimsWithAndWithoutScoringSettings)
{
    // Without scoring settings the fastest swim, an exhibition, gets no place, and the 53 moves up
    // to first with full points.
    EXPECT_EQ(placeAndScore({{52, ResultStatus::ok, true}, {53}, {54}}),
              (std::vector<Outcome>{{0, 0}, {1, 6}, {2, 4}}));
    MeetScoringSettings settings;
    settings.format = ScoringFormat::custom;
    settings.customIndividual = {10, 5, 1};
    // The three swims below belong to one team and all score, so 0 here does not mean that nobody
    // may score.
    settings.customMaxIndividualScorers = 0;
    settings.scoreExhibition = true;
    const std::vector<Outcome> scored = placeAndScore({{52, ResultStatus::ok, true}, {53}, {54}}, Round::final,
                                                      false, TeamType::ageGroup, settings);
    // With scoreExhibition on, the exhibition swim takes first and its 10 points, pushing the
    // others down to 5 and 1.
    EXPECT_EQ(scored, (std::vector<Outcome>{{1, 10}, {2, 5}, {3, 1}}));
    settings.scoreExhibition = false;
    EXPECT_EQ(placeAndScore({{52, ResultStatus::ok, true}, {53}}, Round::final, false, TeamType::ageGroup, settings),
              (std::vector<Outcome>{{0, 0}, {1, 10}}));
}

TEST(PlaceAndScore, OtherRoundsArePlacedWithoutPointsAndSaySo)
{
    for (const auto& [round, notice] :
         {std::pair{Round::prelim, "Prelims swims are placed but never score; only finals earn team points."},
          std::pair{Round::timeTrial, "Time Trial swims are placed but never score; only finals earn team points."}}) {
        // A new fixture and store for each round, so the notice checked below cannot be left over
        // from the round before.
        test::ResultsFixture f = test::makeResultsFixture();
        SwimResult swim = test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 60.0, round);
        // Points from an earlier scoring must be reset to 0, since these rounds do not score.
        swim.points = 7;
        f.db.results = {swim};
        DatabaseStore store;
        test::loadInto(store, f.db);
        KeyByEventState state;
        state.round = round;
        EventResultsModel pane(store, f.meet.id, f.girls100Free, state);
        pane.placeAndScore();
        EXPECT_EQ(findSwim(store, swim.id)->place, 1);
        EXPECT_EQ(findSwim(store, swim.id)->points, 0);
        // Asserted, not expected, because the next lines dereference the message.
        ASSERT_TRUE(store.lastMessage());
        EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Placed"));
        EXPECT_EQ(store.lastMessage()->detail, QString::fromUtf8(notice));
    }
}

TEST(PlaceAndScore, TouchesOnlyTheListedSwimsAndAnEmptyPaneIsStillOneStep)
{
    test::ResultsFixture f = test::makeResultsFixture();
    SwimResult other = test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 60.0, Round::prelim);
    other.place = 5;
    other.points = 2;
    f.db.results = {other};
    DatabaseStore store;
    test::loadInto(store, f.db);
    // The state keeps its default round, the final, so the stored prelim swim is not in the pane's
    // list.
    KeyByEventState state;
    EventResultsModel pane(store, f.meet.id, f.girls100Free, state);
    pane.placeAndScore();
    // No swim is listed, yet the step is still recorded under its name, while the prelim keeps its
    // place of 5 and points of 2.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Place & Score"));
    EXPECT_EQ(findSwim(store, other.id)->place, 5);
    EXPECT_EQ(findSwim(store, other.id)->points, 2);
    EXPECT_FALSE(store.lastMessage()) << "no notice after a final";
}

// ----- adding swims ---------------------------------------------------------------

class AddingSwims : public ::testing::Test {
protected:
    void SetUp() override { f = test::makeResultsFixture(); }

    // Loads f.db into the store and replaces the previous model. Change f.db before calling this,
    // and drop references from an earlier call, since the model behind them is destroyed.
    EventResultsModel& pane(const MeetEvent& event)
    {
        test::loadInto(store, f.db);
        model = std::make_unique<EventResultsModel>(store, f.meet.id, event, state);
        return *model;
    }

    // Finds new swims by comparing ids with f.db, which the model does not touch. A test that
    // edits f.db.results after calling pane() would get a wrong answer. The swims come in store
    // order.
    std::vector<SwimResult> added() const
    {
        QSet<QUuid> old;
        for (const SwimResult& r : f.db.results)
            old.insert(r.id);
        std::vector<SwimResult> swims;
        for (const SwimResult& r : store.db().results) {
            if (!old.contains(r.id))
                swims.push_back(r);
        }
        return swims;
    }

    test::ResultsFixture f;
    DatabaseStore store;
    KeyByEventState state;
    // Declared last so that it is destroyed first, while the store and state it works on still
    // exist.
    std::unique_ptr<EventResultsModel> model;
};

TEST_F(AddingSwims, FromEntriesAddsOneSwimPerAthleteWithoutOneInOneStep)
{
    // Roe already has a swim in the round; Doe has two entries (another age
    // group's event of the same stroke and distance); Kim is scratched.
    MeetEvent olderGirls = test::resultsEvent(11, Gender::female, Stroke::free, 100);
    olderGirls.lowAge = 15;
    // The second event has to be in the database's meet, as one of Doe's entries points to it.
    f.db.meets[0].events.push_back(olderGirls);
    MeetEntry second = test::resultsEntry(f.meet.id, olderGirls, f.girls[1].id);
    MeetEntry scratched = test::resultsEntry(f.meet.id, f.girls100Free, f.girls[2].id);
    scratched.isScratched = true;
    f.db.entries[1].customTime = 65.4;
    f.db.entries[1].heat = 2;
    f.db.entries[1].lane = 5;
    f.db.entries[2].customTime = 0;
    f.db.entries[2].isBonus = true;
    f.db.entries[2].isExhibition = true;
    f.db.entries << second << scratched;
    // A swim without a time is enough for Roe to count as present, so her entry must not add
    // another.
    const SwimResult roe = test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 0);
    f.db.results.append(roe);

    EventResultsModel& p = pane(f.girls100Free);
    // The label counts entries, not the swims that will be added: it says 4 although two swims
    // follow.
    EXPECT_EQ(p.fromEntriesLabel(), QStringLiteral("From entries (4)"));
    p.addSwimsFromEntries();

    const std::vector<SwimResult> swims = added();
    ASSERT_EQ(swims.size(), 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Swims from Entries"));
    EXPECT_EQ(store.undoStack().size(), 1);
    // Two swims are added but just the first is selected.
    EXPECT_EQ(state.selection, QSet<QUuid>{swims[0].id});

    // Doe's first entry supplies seed time, heat and lane; her second one adds no further swim.
    const SwimResult& doe = swims[0];
    EXPECT_EQ(doe.athleteID, f.girls[1].id);
    EXPECT_EQ(doe.teamID, f.abc.id) << "the athlete's team when the entry has none";
    EXPECT_EQ(doe.seedTime, 65.4);
    EXPECT_EQ(doe.heat, 2);
    EXPECT_EQ(doe.lane, 5);
    // The bonus flag is optional and stays unset when the entry is no bonus, instead of becoming
    // false.
    EXPECT_FALSE(doe.isBonus.has_value());
    EXPECT_EQ(doe.ageAtMeet, 15);
    EXPECT_EQ(doe.course, Course::scy);
    EXPECT_EQ(doe.swimDate, f.meet.startDate);
    EXPECT_EQ(doe.round, Round::final);
    EXPECT_EQ(doe.time, 0);

    const SwimResult& alvarez = swims[1];
    EXPECT_EQ(alvarez.athleteID, f.girls[3].id);
    EXPECT_EQ(alvarez.teamID, f.rays.id);
    EXPECT_FALSE(alvarez.seedTime.has_value()) << "custom time 0 gives no seed";
    EXPECT_EQ(alvarez.isBonus, true);
    EXPECT_TRUE(alvarez.isExhibition);

    // Nothing left to add: no step, the selection stays.
    p.addSwimsFromEntries();
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(state.selection, QSet<QUuid>{swims[0].id});
}

TEST_F(AddingSwims, AnAthleteFromTheSheetTakesTheirOwnTeamOrIsSelectedWhenAlreadyThere)
{
    // The entry names another team than the athlete's own, so the test can tell which of the two
    // the added swim takes.
    f.db.entries[2].teamID = f.abc.id; // Alvarez (RAYS) entered for ABC
    f.db.entries[2].heat = 3;
    EventResultsModel& p = pane(f.girls100Free);
    EXPECT_EQ(p.pickerGender(), Gender::female);
    p.addSwim(f.girls[3].id);
    ASSERT_EQ(added().size(), 1);
    const SwimResult swim = added()[0];
    EXPECT_EQ(swim.teamID, f.rays.id);
    EXPECT_EQ(swim.heat, 3) << "the entry is still taken over";
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Swim"));

    // Cleared so that the repeated call has to select the existing swim itself. The undo stack
    // staying at 1 shows that nothing was added.
    state.selection.clear();
    p.addSwim(f.girls[3].id);
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(state.selection, QSet<QUuid>{swim.id});

    MeetEvent mixed = f.girls100Free;
    mixed.gender = Gender::mixed;
    // This reloads the store and replaces the model, so p must not be used from here on. A mixed
    // event leaves the picker without a gender filter.
    EXPECT_FALSE(pane(mixed).pickerGender());
}

TEST_F(AddingSwims, RelaySwimsTakeTheTeamsNextFreeEntryOrTheNextLetter)
{
    const MeetEvent& relay = f.girlsFreeRelay;
    const auto relaySwim = [&](const QString& letter, const Team& team) {
        SwimResult r = test::resultsSwim(f.meet, relay, std::nullopt, 0);
        r.teamID = team.id;
        r.relayLetter = letter;
        return r;
    };
    // ABC already swims A and C. Of its entries A, B and D, the first without a swim is B.
    f.db.results = {relaySwim(QStringLiteral("A"), f.abc), relaySwim(QStringLiteral("C"), f.abc),
                    relaySwim(QStringLiteral("B"), f.rays)};
    const auto relayEntry = [&](const QString& letter, qint64 legs) {
        MeetEntry e = test::resultsEntry(f.meet.id, relay, std::nullopt, f.abc.id);
        e.relayLetter = letter;
        // The index wraps around, so six legs can be filled even if the roster is shorter.
        for (qint64 i = 0; i < legs; ++i)
            e.relayLegs.push_back(f.db.athletes[i % f.db.athletes.size()].id);
        return e;
    };
    // Six legs are more than a relay swims, which makes the cut to four visible.
    MeetEntry b = relayEntry(QStringLiteral("B"), 6);
    b.customTime = 110.5;
    f.db.entries = {relayEntry(QStringLiteral("A"), 4), b, relayEntry(QStringLiteral("D"), 4)};

    EventResultsModel& p = pane(relay);
    ASSERT_EQ(p.relayMenuItems().size(), 2);
    EXPECT_EQ(p.relayMenuItems()[0].label, QStringLiteral("ABC relay"));
    p.addRelaySwim(f.abc.id);
    ASSERT_EQ(added().size(), 1);
    SwimResult swim = added()[0];
    EXPECT_EQ(swim.relayLetter, QStringLiteral("B"));
    EXPECT_EQ(swim.relayLegs, RelayLegs(b.relayLegs.begin(), b.relayLegs.begin() + 4)) << "only the first four legs";
    EXPECT_EQ(swim.seedTime, 110.5);
    EXPECT_FALSE(swim.athleteID);
    EXPECT_TRUE(swim.relayLegNames.isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Relay Swim"));
    EXPECT_EQ(state.selection, QSet<QUuid>{swim.id});

    // RAYS has no relay entry: the next letter after its B, four empty legs.
    const qsizetype before = store.db().results.size();
    p.addRelaySwim(f.rays.id);
    swim = store.db().results.back();
    ASSERT_EQ(store.db().results.size(), before + 1);
    // RAYS uses just B here, so it is given A, the first letter it has not used.
    EXPECT_EQ(swim.relayLetter, QStringLiteral("A"));
    EXPECT_EQ(swim.relayLegs, RelayLegs(4, std::nullopt));
}

TEST_F(AddingSwims, ANinthRelayOfATeamIsAAgain)
{
    // Without swims or entries the letters depend solely on the relays added below. After A to H
    // are used up, the ninth starts over at A.
    f.db.results.clear();
    f.db.entries.clear();
    EventResultsModel& p = pane(f.girlsFreeRelay);
    for (int i = 0; i < 9; ++i)
        p.addRelaySwim(f.abc.id);
    QStringList letters;
    for (const SwimResult& r : store.db().results)
        letters << r.relayLetter;
    EXPECT_EQ(letters.join(QString()), QStringLiteral("ABCDEFGHA"));
}

TEST_F(AddingSwims, TheFirstAdditionToAnEntryEventCreatesItsResultTwinOnceAndUndoRemovesBoth)
{
    // An older swim hangs on the entry event itself.
    const SwimResult older = test::resultsSwim(f.meet, f.girls100Free, f.girls[2].id, 0, Round::prelim);
    f.db.results.append(older);
    EventResultsModel& p = pane(f.girls100Free);
    p.addSwim(f.girls[0].id);

    // Reads the store anew on each call, since the number of result events changes with adding and
    // undoing.
    const auto resultTwins = [&] {
        std::vector<MeetEvent> twins;
        for (const MeetEvent& e : store.db().meets[0].events) {
            if (e.kind == EventKind::result && isSameEvent(e, f.girls100Free))
                twins.push_back(e);
        }
        return twins;
    };
    ASSERT_EQ(resultTwins().size(), 1);
    const MeetEvent twin = resultTwins()[0];
    EXPECT_NE(twin.id, f.girls100Free.id);
    EXPECT_EQ(twin.distance, f.girls100Free.distance);
    // The new swim hangs on the result event, although the pane was opened on the entry event.
    EXPECT_EQ(added()[0].eventID, twin.id);
    EXPECT_EQ(findSwim(store, older.id)->eventID, twin.id) << "old swims move to the result event";

    // The second addition finds the existing result event and uses it again.
    p.addSwim(f.girls[1].id);
    EXPECT_EQ(resultTwins().size(), 1);
    EXPECT_EQ(added().back().eventID, twin.id);

    // One undo for each addition. The second one takes back the new swim, the result event and the
    // move of the older swim together.
    store.undo();
    store.undo();
    EXPECT_TRUE(resultTwins().empty());
    EXPECT_EQ(findSwim(store, older.id)->eventID, f.girls100Free.id);
    EXPECT_TRUE(added().empty());
}

TEST_F(AddingSwims, APaneOfAMeetThatIsGoneKeepsItsEventID)
{
    TeamDatabase db = f.db;
    db.meets.clear();
    // Loads a database without meets by hand, because pane() would load f.db with its meet.
    test::loadInto(store, db);
    EventResultsModel p(store, f.meet.id, f.girls100Free, state);
    p.addSwim(f.girls[0].id);
    // The fixture's one swim plus the new one. With no meet to hold a result event, the swim stays
    // on the event the pane was given.
    ASSERT_EQ(store.db().results.size(), 2);
    EXPECT_EQ(store.db().results.back().eventID, f.girls100Free.id);
    EXPECT_EQ(store.db().results.back().course, Course::scy);
}

TEST_F(AddingSwims, TheSelectionIsPrunedWhenThePaneIsFirstShown)
{
    // A selection left over from another meet names swims this pane does
    // not list.
    state.selection = {QUuid::createUuid(), f.db.results[0].id};
    // Building the pane is enough to drop the unknown id; the swim it does list stays selected.
    pane(f.boys100Free);
    EXPECT_EQ(state.selection, QSet<QUuid>{f.db.results[0].id});
}

} // namespace
} // namespace qvl
