/*
 * Tests the pane that lists a diving event's results, from reading rows to adding, placing,
 * marking and deleting divers. A test loads the fixture, appends results or entries without an
 * undo step, then acts through a model and checks both what it shows and what the store holds.
 * Because the setup records no undo steps, the depth of the undo stack counts the model's own
 * edits. Many cases turn on the result twin, a second event of kind result that stands for the
 * same event as the entry one.
 */
#include "views/diving/diving_results_pane_model.h"

#include "analysis/diving/dive_info.h"
#include "diving_fixture.h"
#include "model/dd_column.h"
#include "common/test_store.h"

#include <QKeySequence>

#include <gtest/gtest.h>

using namespace qvl;

namespace diving_results_pane_model_test {
namespace {

// The awards are taken by value and moved in, so a braced list can be passed directly. A failed
// dive keeps its awards, which lets a test see that they are ignored.
DiveScore dive(const char* code, double dd, std::vector<double> awards, bool failed = false)
{
    DiveScore d;
    d.code = QString::fromLatin1(code);
    d.dd = dd;
    d.awards = std::move(awards);
    d.isFailed = failed;
    return d;
}

class DivingResultsPaneModelTest : public ::testing::Test {
protected:
    void SetUp() override { load(); }
    // Replaces the whole database with the fixture's, which holds no results. Calling it again
    // therefore wipes what a test has added and brings in any change made to f.db since.
    void load() { EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) { db = f.db; })); }

    // A final-round diving result of the athlete filed under the 6-dive event.
    SwimResult result(const Athlete& athlete, double total = 0, qint64 place = 0)
    {
        // Matches the 6-dive event in all the fields the list looks at, so a test can spoil one of
        // them and see the effect. The team is the athlete's primary one, which for Ortiz is the
        // Rays.
        SwimResult r;
        r.meetID = f.meet.id;
        r.eventID = f.six.id;
        r.eventNumber = f.six.number;
        r.athleteID = athlete.id;
        r.teamID = athlete.teamID;
        r.gender = f.six.gender;
        r.stroke = Stroke::diving;
        r.round = Round::final;
        r.divePointsTotal = total;
        r.place = place;
        return r;
    }
    void addResults(const QList<SwimResult>& results)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.results.append(results); }));
    }
    void addEntries(const QList<MeetEntry>& entries)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.entries.append(entries); }));
    }
    DivingResultsPaneModel model(const MeetEvent& event)
    {
        // The callback adds three separate strings to asked for one question: message, detail and
        // button. It reads answer at the time of asking, so a test may change it between calls.
        DivingResultsPaneModel m(store, f.meet.id, event.id);
        m.setConfirm([this](const QString& message, const QString& detail, const QString& button) {
            asked << message << detail << button;
            return answer;
        });
        return m;
    }
    QStringList names(const DivingResultsPaneModel& m) const
    {
        QStringList out;
        for (const SwimResult& r : m.results())
            out << m.nameText(r);
        return out;
    }
    // Returns a pointer into the store's result list, or null when the ID is gone. Call it again
    // after an edit, as the tests do, because the list may have moved.
    const SwimResult* stored(const QUuid& id) const
    {
        for (const SwimResult& r : store.db().results) {
            if (r.id == id)
                return &r;
        }
        return nullptr;
    }

    test::DivingFixture f = test::makeDivingFixture();
    qvl::test::OwnedStore ownedStore;
    // Refers into ownedStore and must stay declared below it, since members are initialized in
    // declaration order.
    qvl::StoreFace& store = ownedStore.face();
    QStringList asked;
    bool answer = true;
};

// ----- the event's results -----

TEST_F(DivingResultsPaneModelTest, ListsResultsOfTheEventOrItsTwinInTheRoundOnly)
{
    // A copy of the event with its own ID and kind. It goes into f.db before load, so the reload
    // for each case brings it along.
    MeetEvent twin = f.six;
    twin.id = QUuid::createUuid();
    twin.kind = EventKind::result;
    f.db.meets[0].events.push_back(twin);
    load();

    struct Case {
        const char* what;
        std::function<void(SwimResult&)> change;
        bool listed;
    };
    // A result that carries an event ID is judged by that ID, so an ID of another event keeps it
    // out even when the number fits. Number and gender decide when there is no ID, and a number of
    // 0 counts as not known rather than as a mismatch.
    const std::vector<Case> cases{
        {"filed under the event", [](SwimResult&) {}, true},
        {"filed under its result twin", [&](SwimResult& r) { r.eventID = twin.id; }, true},
        {"no event, the number and gender", [](SwimResult& r) { r.eventID.reset(); }, true},
        {"no event and no number", [](SwimResult& r) { r.eventID.reset(), r.eventNumber = 0; }, true},
        {"no event, another number", [](SwimResult& r) { r.eventID.reset(), r.eventNumber = 9; }, false},
        {"another event's ID with this number",
         [&](SwimResult& r) { r.eventID = f.eleven.id; }, false},
        {"an unknown event's ID", [](SwimResult& r) { r.eventID = QUuid::createUuid(); }, false},
        {"another gender", [](SwimResult& r) { r.eventID.reset(), r.gender = Gender::female; }, false},
        {"another round", [](SwimResult& r) { r.round = Round::prelim; }, false},
        {"a relay", [](SwimResult& r) { r.isRelay = true; }, false},
        {"a swim", [](SwimResult& r) { r.stroke = Stroke::free; }, false},
        {"another meet", [&](SwimResult& r) { r.meetID = f.earlier.id; }, false},
    };
    for (const Case& c : cases) {
        // Drops the result of the case before, so that the list can hold at most the one added
        // below.
        load();
        SwimResult r = result(f.smith);
        c.change(r);
        addResults({r});
        const std::vector<SwimResult> listed = model(f.six).results();
        EXPECT_EQ(listed.size() == 1 && listed.front().id == r.id, c.listed) << c.what;
    }
}

TEST_F(DivingResultsPaneModelTest, PlacedDiversComeFirstThenScoredByTotalThenTheRest)
{
    // A DQ with no place and a total of 0, so it ties with the two Tie divers in the last group.
    SwimResult dq = result(f.ray);
    dq.status = ResultStatus::dq;
    Athlete twinA = test::makeDiver("Tie", "A", Gender::female, f.sharks, true);
    Athlete twinB = test::makeDiver("Tie", "B", Gender::female, f.sharks, true);
    f.db.athletes.append(twinA);
    f.db.athletes.append(twinB);
    load();
    // Added out of order on purpose of the sort: places 1 and 2 come first although their totals
    // are 0, then 160 before 150, then the three zeros as they were added.
    addResults({result(twinA, 0), result(f.smith, 0, 2), result(f.smithson, 150), dq, result(f.ortiz, 0, 1),
                result(f.inactive, 160), result(twinB, 0)});

    DivingResultsPaneModel m = model(f.six);
    EXPECT_EQ(names(m), (QStringList{"Ortiz, Cal", "Smith, Ann", "Quill, Dee", "Smithson, Bea", "Tie, A", "Ray, Eve",
                                     "Tie, B"}))
        << "equal unplaced totals (the DQ among them) keep database order";

    // Placing goes by the totals; the list follows the new places.
    m.placeAndScore();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Place Divers"));
    const std::vector<SwimResult> placed = m.results();
    ASSERT_EQ(placed.size(), 7u);
    // Ortiz and Smith lose their old places because their totals are 0. Quill's 160 takes first
    // and Smithson's 150 second, and the third row has no place to show.
    EXPECT_EQ(m.nameText(placed[0]), QStringLiteral("Quill, Dee"));
    EXPECT_EQ(placed[0].place, 1);
    EXPECT_EQ(placed[1].place, 2);
    EXPECT_EQ(DivingResultsPaneModel::placeText(placed[2]), QStringLiteral("\u2014"));
}

// ----- rows and detail -----

TEST_F(DivingResultsPaneModelTest, RowsAndDetailShowTheSheet)
{
    SwimResult bare = result(f.smith);
    SwimResult scored = result(f.ortiz, 45.5);
    // Without a team on the result the caption starts with an empty code. The athlete's own team
    // is not used in its place.
    scored.teamID.reset();
    scored.diveSheet = std::vector<DiveScore>{dive("105B", 2.0, {6, 6.5, 7}), dive("203b", 1.6, {5, 5, 5}, true)};
    SwimResult absent = result(f.smithson);
    absent.status = ResultStatus::ns;
    addResults({bare, scored, absent});
    DivingResultsPaneModel m = model(f.six);

    EXPECT_EQ(m.captionText(bare), QStringLiteral("SHK \u00B7 0 dives"));
    EXPECT_EQ(m.captionText(scored), QStringLiteral(" \u00B7 2 dives"));
    // The total comes from the result's stored points. It is not added up from the sheet, whose
    // dives come to 39.00.
    EXPECT_EQ(DivingResultsPaneModel::totalText(scored), QStringLiteral("45.50"));
    EXPECT_EQ(DivingResultsPaneModel::totalText(absent), QStringLiteral("NS"));
    EXPECT_EQ(DivingResultsPaneModel::placeText(bare), QStringLiteral("\u2014"));

    EXPECT_EQ(m.detailKind(), DivingDetailKind::none);
    m.setSelection({bare.id});
    ASSERT_EQ(m.detailKind(), DivingDetailKind::one);
    // A result without a sheet still has a detail view, just one with no lines, which is where the
    // text checked next belongs.
    EXPECT_TRUE(DivingResultsPaneModel::detailLines(*m.selectedResult()).empty());
    EXPECT_EQ(DivingResultsPaneModel::noDivesText(), QStringLiteral("No dives keyed yet."));

    m.setSelection({scored.id});
    EXPECT_EQ(m.detailSubtitle(scored), QStringLiteral(" \u00B7 total 45.50"));
    const std::vector<DivingDetailLine> lines = DivingResultsPaneModel::detailLines(scored);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, QStringLiteral("1"));
    EXPECT_EQ(lines[0].dd, QStringLiteral("2.0"));
    EXPECT_EQ(lines[0].awards, QStringLiteral("6 6.5 7"));
    // The awards add up to 6 + 6.5 + 7 = 19.5, and times the DD of 2.0 that makes 39.00.
    EXPECT_EQ(lines[0].points, QStringLiteral("39.00"));
    // The code is shown as it was keyed, in lower case.
    EXPECT_EQ(lines[1].code, QStringLiteral("203b"));
    EXPECT_EQ(lines[1].awards, QStringLiteral("failed"));
    EXPECT_TRUE(lines[1].failed);
    // The awards of 5, 5 and 5 at DD 1.6 would give 24.00, but a failed dive scores nothing.
    EXPECT_EQ(lines[1].points, QStringLiteral("0.00"));

    m.setSelection({bare.id, scored.id, absent.id});
    EXPECT_EQ(m.detailKind(), DivingDetailKind::several);
    EXPECT_EQ(m.severalTitle(), QStringLiteral("3 divers selected"));
    EXPECT_FALSE(m.returnTarget()) << "Return opens a sheet only for one diver";
    // A set has no fixed order, so the smallest ID is taken to give the same sheet each time.
    EXPECT_EQ(DivingResultsPaneModel::sheetTarget(m.selection()),
              std::min({bare.id, scored.id, absent.id}));

    m.setSelection({QUuid::createUuid()});
    EXPECT_EQ(m.detailKind(), DivingDetailKind::none) << "a selected result that is gone";
}

TEST_F(DivingResultsPaneModelTest, TheSelectionSurvivesARoundSwitch)
{
    const SwimResult final = result(f.smith);
    SwimResult prelim = result(f.ortiz);
    prelim.round = Round::prelim;
    addResults({final, prelim});
    DivingResultsPaneModel m = model(f.six);
    m.setSelection({final.id});
    m.setRound(Round::prelim);
    ASSERT_EQ(m.results().size(), 1u);
    EXPECT_EQ(m.results().front().id, prelim.id);
    EXPECT_EQ(m.selection(), QSet<QUuid>{final.id});
    // The selected result is looked up by ID and not in the visible list, so it is still found
    // while the prelim round shows another diver.
    ASSERT_TRUE(m.selectedResult());
    EXPECT_EQ(m.selectedResult()->id, final.id);

    // The result twin of the shown event keeps the state; another event
    // starts afresh.
    MeetEvent twin = f.six;
    twin.id = QUuid::createUuid();
    twin.kind = EventKind::result;
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets[0].events.push_back(twin); }));
    // False means that the model treats the new ID as the same event, so the round stays on
    // prelim. A real change returns true, goes back to the final round and clears the selection.
    EXPECT_FALSE(m.setEventID(twin.id));
    EXPECT_EQ(m.round(), Round::prelim);
    EXPECT_TRUE(m.setEventID(f.eleven.id));
    EXPECT_EQ(m.round(), Round::final);
    EXPECT_TRUE(m.selection().isEmpty());
}

// ----- adding divers -----

TEST_F(DivingResultsPaneModelTest, OnlyUnscratchedSoloEntriesOfTheNumberAndGenderAreOffered)
{
    // Same number as the 6-dive event and a different gender, so an entry in it shows that the
    // number alone is not enough.
    MeetEvent female = f.six;
    female.id = QUuid::createUuid();
    female.gender = Gender::female;
    f.db.meets[0].events.push_back(female);
    // From here on each unwanted entry fails for one reason: scratched, a relay, no athlete, no
    // event, another gender's event or a swim.
    MeetEntry scratched = test::makeDiveEntry(f.meet, f.six, f.smith, {});
    scratched.isScratched = true;
    MeetEntry relay = test::makeDiveEntry(f.meet, f.six, f.smithson, {});
    relay.isRelay = true;
    MeetEntry noAthlete = test::makeDiveEntry(f.meet, f.six, f.smithson, {});
    noAthlete.athleteID.reset();
    MeetEntry noEvent = test::makeDiveEntry(f.meet, f.six, f.smithson, {});
    noEvent.eventID.reset();
    MeetEntry otherGender = test::makeDiveEntry(f.meet, female, f.smithson, {});
    MeetEntry swim = test::makeDiveEntry(f.meet, f.swim, f.smithson, {});
    MeetEntry unscratched = test::makeDiveEntry(f.meet, f.six, f.ortiz, {});
    // Sets the flag outright, since an explicit false must be offered just like an entry that was
    // never marked.
    unscratched.isScratched = false;
    f.db.entries.append(QList<MeetEntry>{scratched, relay, noAthlete, noEvent, otherGender, swim, unscratched});
    load();

    DivingResultsPaneModel m = model(f.six);
    QStringList offered;
    for (const MeetEntry& e : m.offeredEntries())
        offered << m.entryMenuTitle(e);
    // Quill and Ray come from the fixture's entries and Ortiz from the one added here, in database
    // order. Smith's entry in the earlier meet does not count.
    EXPECT_EQ(offered, (QStringList{"Quill, Dee", "Ray, Eve", "Ortiz, Cal"}));
    EXPECT_EQ(m.fromEntriesLabel(), QStringLiteral("From entries (3)"));

    // A diver with a result is no longer offered.
    addResults({result(f.ray)});
    EXPECT_EQ(m.fromEntriesLabel(), QStringLiteral("From entries (2)"));
}

TEST_F(DivingResultsPaneModelTest, FromEntriesAddsOneResultPerAthleteFromTheFirstEntryInOneStep)
{
    f.db.entries.clear();
    MeetEntry first = test::makeDiveEntry(f.meet, f.six, f.smith, {QStringLiteral("101A")});
    first.heat = 2;
    MeetEntry second = test::makeDiveEntry(f.meet, f.eleven, f.smith, {});
    // Built for the 11-dive event and then pointed at the 6-dive one, which gives Smith two
    // entries in the same event.
    second.eventID = f.six.id;
    second.heat = 5;
    f.db.entries.append(QList<MeetEntry>{first, second});
    // "&" in a name is doubled in its menu item.
    f.db.athletes[0].firstName = QStringLiteral("Ann & Co");
    load();

    DivingResultsPaneModel m = model(f.six);
    // The label counts entries, not divers, so it says 2 although one diver stands behind both.
    EXPECT_EQ(m.fromEntriesLabel(), QStringLiteral("From entries (2)"));
    EXPECT_EQ(m.entryMenuTitle(m.offeredEntries().front()), QStringLiteral("Smith, Ann && Co"));
    const qsizetype depth = store.undoStack().size();
    ASSERT_TRUE(m.addDiversFromEntries());
    EXPECT_EQ(store.undoStack().size(), depth + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Divers"));
    const std::vector<SwimResult> listed = m.results();
    ASSERT_EQ(listed.size(), 1u);
    // Heat 2 is the first entry's. The second entry, with heat 5, adds nothing.
    EXPECT_EQ(listed.front().heat, 2);
    EXPECT_EQ(m.selection(), QSet<QUuid>{listed.front().id});
    // Both entries go at once, because an athlete who has a result is no longer offered by any
    // entry.
    EXPECT_EQ(m.fromEntriesLabel(), QStringLiteral("From entries (0)"));

    // Nothing left to add: no step recorded.
    EXPECT_FALSE(m.addDiversFromEntries());
    EXPECT_EQ(store.undoStack().size(), depth + 1);
}

TEST_F(DivingResultsPaneModelTest, ANewDiverCarriesTheEntryTheEventAndTheDeclaredDives)
{
    f.db.meets[0].ageUpDate = QDateTime(QDate(2025, 12, 31), QTime(12, 0));
    // The fifteenth birthday falls on the age-up date itself: 2025 - 2010 = 15, so the day of the
    // birthday already counts.
    f.db.athletes[0].birthDate = QDateTime(QDate(2010, 12, 31), QTime(12, 0));
    load();
    MeetEntry entry = test::makeDiveEntry(f.meet, f.threeMeter, f.smith,
                                          {QStringLiteral(" 101a\t"), QStringLiteral("  "), QStringLiteral("201BV")});
    entry.teamID.reset();
    entry.isExhibition = true;
    entry.heat = 3;
    entry.lane = 4;

    DivingResultsPaneModel m = model(f.threeMeter);
    // The entry was never put in the store. The result is built from what is passed in, with the
    // athlete and the meet looked up.
    const SwimResult r = m.newDiverResult(entry);
    EXPECT_EQ(r.meetID, f.meet.id);
    EXPECT_EQ(r.eventNumber, f.threeMeter.number);
    EXPECT_EQ(r.teamID, f.sharks.id) << "the athlete's team when the entry has none";
    EXPECT_EQ(r.stroke, Stroke::diving);
    EXPECT_EQ(r.round, Round::final);
    EXPECT_EQ(r.swimDate, f.meet.startDate);
    EXPECT_TRUE(r.isExhibition);
    EXPECT_EQ(r.heat, 3);
    EXPECT_EQ(r.lane, 4);
    EXPECT_EQ(r.ageAtMeet, 15) << "counted on the age-up date";
    EXPECT_EQ(r.diveBoard, 3);
    ASSERT_TRUE(r.diveSheet);
    // Three codes were declared, but the one made of two spaces is dropped. " 101a" with its tab
    // becomes 101A, and the V of 201BV is kept in the code and marks the dive voluntary.
    ASSERT_EQ(r.diveSheet->size(), 2u);
    const std::optional<DiveInfo> front = DiveInfo::lookup(QStringLiteral("101A"));
    const std::optional<DiveInfo> back = DiveInfo::lookup(QStringLiteral("201B"));
    ASSERT_TRUE(front && back);
    EXPECT_EQ(r.diveSheet->at(0).code, QStringLiteral("101A"));
    EXPECT_FALSE(r.diveSheet->at(0).isVoluntary);
    // The fallback of -1 is no real DD, so a dive missing from the 3 meter column would not slip
    // through as a plain 0.
    EXPECT_EQ(r.diveSheet->at(0).dd, front->dd(DDColumn::threeMeter).value_or(-1));
    EXPECT_EQ(r.diveSheet->at(1).code, QStringLiteral("201BV"));
    EXPECT_TRUE(r.diveSheet->at(1).isVoluntary);
    // The table is looked up by 201B, without the V, so a voluntary dive gets the DD of its plain
    // number.
    EXPECT_EQ(r.diveSheet->at(1).dd, back->dd(DDColumn::threeMeter).value_or(-1));
    // A declared dive starts with five awards of 0, ready to be keyed.
    for (const DiveScore& d : *r.diveSheet)
        EXPECT_EQ(d.awards, std::vector<double>(5, 0.0));

    // No list: a present, empty sheet. An athlete who is gone: no team, age 0.
    MeetEntry bare = test::makeDiveEntry(f.meet, f.threeMeter, f.smith, {});
    bare.diveList.reset();
    ASSERT_TRUE(m.newDiverResult(bare).diveSheet);
    EXPECT_TRUE(m.newDiverResult(bare).diveSheet->empty());
    MeetEntry stranger = bare;
    // An ID that no athlete has. With the entry's team cleared as well, there is nowhere left to
    // take a team, a birth date or a name from.
    stranger.athleteID = QUuid::createUuid();
    stranger.teamID.reset();
    EXPECT_FALSE(m.newDiverResult(stranger).teamID);
    EXPECT_EQ(m.newDiverResult(stranger).ageAtMeet, 0);
    EXPECT_EQ(m.nameText(m.newDiverResult(stranger)), QStringLiteral("\u2014"));

    // Only spaces and tabs are trimmed: a code holding a line break stays a
    // dive of its own.
    MeetEntry broken = test::makeDiveEntry(f.meet, f.threeMeter, f.smith, {QStringLiteral("\n")});
    EXPECT_EQ(m.newDiverResult(broken).diveSheet->size(), 1u);
}

TEST_F(DivingResultsPaneModelTest, AddingToAnEntryEventMakesItsResultTwinAndOneUndoTakesItAllBack)
{
    const SwimResult earlier = result(f.ortiz, 100);
    addResults({earlier});
    const qsizetype depth = store.undoStack().size();
    // A full copy, since the store's own database changes underneath and the undo has to be
    // compared with the state before it.
    const TeamDatabase before = store.db();
    const size_t events = before.meets[0].events.size();

    DivingResultsPaneModel m = model(f.six);
    const std::vector<MeetEntry> offered = m.offeredEntries();
    ASSERT_FALSE(offered.empty());
    m.addDiver(offered.front());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Diver"));
    EXPECT_EQ(store.undoStack().size(), depth + 1);

    // This reference, like twin and added below, leads into the store's data and is not used after
    // the undo.
    const Meet& meet = store.db().meets[0];
    ASSERT_EQ(meet.events.size(), events + 1);
    const MeetEvent& twin = meet.events.back();
    EXPECT_EQ(twin.kind, EventKind::result);
    EXPECT_EQ(twin.number, f.six.number);
    ASSERT_EQ(m.selection().size(), 1);
    // Adding selects the new result, which is how the test learns its ID.
    const SwimResult* added = stored(*m.selection().cbegin());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->eventID, twin.id);
    EXPECT_EQ(stored(earlier.id)->eventID, twin.id) << "the entry event's results move to the twin";
    EXPECT_EQ(m.results().size(), 2u) << "the twin's results still show under the entry event";

    store.undo();
    // Comparing whole lists shows that the undo removes the twin and the new result and also
    // points the earlier result back at the entry event.
    EXPECT_EQ(store.db().meets, before.meets);
    EXPECT_EQ(store.db().results, before.results);
}

// ----- exhibition and removal -----

TEST_F(DivingResultsPaneModelTest, ExhibitionEditsAreOneNamedStepEach)
{
    const SwimResult a = result(f.smith);
    const SwimResult b = result(f.ortiz);
    addResults({a, b});
    DivingResultsPaneModel m = model(f.six);
    const qsizetype depth = store.undoStack().size();

    m.toggleExhibition(a.id);
    // The step is named after the direction of the change, so the same call gives a different name
    // the second time.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Exhibition"));
    EXPECT_TRUE(stored(a.id)->isExhibition);
    m.toggleExhibition(a.id);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Exhibition"));
    EXPECT_FALSE(stored(a.id)->isExhibition);

    m.markExhibition({a.id, b.id});
    EXPECT_TRUE(stored(a.id)->isExhibition && stored(b.id)->isExhibition);
    m.clearExhibition({a.id, b.id});
    EXPECT_FALSE(stored(a.id)->isExhibition || stored(b.id)->isExhibition);
    // Two toggles, one mark and one clear make four steps. Marking two results at once counts as
    // one.
    EXPECT_EQ(store.undoStack().size(), depth + 4);
    m.markExhibition({});
    EXPECT_EQ(store.undoStack().size(), depth + 4) << "nothing asked, nothing recorded";
}

TEST_F(DivingResultsPaneModelTest, DeletingAsksForSeveralButTheQuickDeleteDoesNot)
{
    const SwimResult a = result(f.smith);
    const SwimResult b = result(f.ortiz);
    const SwimResult c = result(f.ray);
    const SwimResult d = result(f.smithson);
    addResults({a, b, c, d});
    DivingResultsPaneModel m = model(f.six);
    const qsizetype depth = store.undoStack().size();
    m.setSelection({a.id, b.id, c.id});

    answer = false;
    // Refusing returns false and leaves the results and the undo stack as they were.
    EXPECT_FALSE(m.confirmAndDelete(m.selection()));
    EXPECT_EQ(store.db().results.size(), 4);
    EXPECT_EQ(store.undoStack().size(), depth);

    answer = true;
    // The refused call has already logged its question, so the log is emptied before the next one
    // is compared.
    asked.clear();
    EXPECT_TRUE(m.confirmAndDelete(m.selection()));
    // The shortcut is asked from Qt because its native text differs between platforms.
    EXPECT_EQ(asked, (QStringList{"Delete 3 divers?",
                                  "The divers' score sheets are removed from this event. This can be undone with "
                                      + QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText) + ".",
                                  "Delete"}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swims"));
    EXPECT_EQ(store.db().results.size(), 1);
    // Deleted results leave the selection too, so no ID of a missing result stays behind.
    EXPECT_TRUE(m.selection().isEmpty());
    // The 44 characters cover the singular wording up to "this", enough to tell it from the plural
    // text above.
    EXPECT_EQ(DivingResultsPaneModel::deleteDetail(1).left(44),
              QStringLiteral("The diver's score sheet is removed from this"));

    asked.clear();
    m.setSelection({d.id});
    // Deletes without a question, yet is still a named undo step, with the singular name for one
    // result.
    m.deleteDiver(d.id);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swim"));
    EXPECT_TRUE(store.db().results.isEmpty());
    EXPECT_TRUE(m.selection().isEmpty());

    EXPECT_FALSE(m.confirmAndDelete({}));
    EXPECT_TRUE(asked.isEmpty()) << "an empty set asks nothing";
}

} // namespace
} // namespace diving_results_pane_model_test
