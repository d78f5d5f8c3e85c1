/*
 * Checks how an incoming swim is matched with the stored ones and then added, skipped as a
 * duplicate or merged into a stored swim as a correction. The fixture stores a meet with events 5
 * and 25, makes swims and relays, and runs imports: importSwims() builds a new index and passes
 * the swims one by one to addImportedSwim, which works on the database, the report and the index
 * together. Matching rests on two keys, one with the time or score in it and one for the slot,
 * which leaves them out. The report lives as long as the case, so its counts add up over imports
 * unless it is reset. The last case checks the HY3 status codes on their own.
 */
#include "io/swim_import.h"

#include "io_fixture.h"
#include "model/json_coding.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localDay;

// db and meet hold the same meet with the same event ids, so a case can link a swim through
// meet.events without searching db. athleteID and teamID are bare ids; no athlete or team is
// stored for them unless a case does so.
class SwimImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        Meet m;
        m.name = QStringLiteral("Dual");
        MeetEvent e5;
        e5.number = 5;
        e5.kind = EventKind::result;
        MeetEvent e25 = e5;
        // The copy still carries e5's id. Without a new one both events would share an id, and the
        // swims of events 5 and 25 could not be told apart by it.
        e25.id = QUuid::createUuid();
        e25.number = 25;
        m.events = {e5, e25};
        meet = m;
        db.meets.append(m);
    }

    // A women's 100 free in yards. The event number is 5 whatever eventID is passed, so a case
    // that links the swim to event 25 must set the number itself where it matters.
    SwimResult swim(double time, const std::optional<QUuid>& eventID = std::nullopt) const
    {
        SwimResult r;
        r.meetID = meet.id;
        r.athleteID = athleteID;
        r.eventID = eventID;
        r.eventNumber = 5;
        r.gender = Gender::female;
        r.stroke = Stroke::free;
        r.distance = 100;
        r.course = Course::scy;
        r.time = time;
        return r;
    }

    // Turns the individual swim into a relay: the athlete goes and the team becomes the owner. The
    // high age is a parameter because 99 and 109 both mean a band open at the top.
    SwimResult relay(const QString& letter, qint64 highAge, double time) const
    {
        SwimResult r = swim(time);
        r.athleteID.reset();
        r.isRelay = true;
        r.teamID = teamID;
        r.relayLetter = letter;
        r.lowAge = 15;
        r.highAge = highAge;
        r.distance = 200;
        return r;
    }

    // One import of the swims, each a fresh record as a reader makes it.
    std::vector<SwimImportOutcome> importSwims(std::vector<SwimResult> swims, const ImportOptions& options = {},
                                               const ImportedSwimFields& carried = {})
    {
        // The index is built once per call, so a swim can meet those added earlier in the same
        // call, while the next call starts afresh like a new import.
        SwimImportIndex index = buildSwimImportIndex(db);
        std::vector<SwimImportOutcome> outcomes;
        for (SwimResult& s : swims) {
            // With a new id each time, a match can only come from what the swim says, not from its
            // id.
            s.id = QUuid::createUuid();
            outcomes.push_back(addImportedSwim(s, db, options, report, index, carried));
        }
        return outcomes;
    }

    TeamDatabase db;
    Meet meet;
    QUuid athleteID = QUuid::createUuid();
    QUuid teamID = QUuid::createUuid();
    ImportReport report;
};

using O = SwimImportOutcome;

TEST_F(SwimImport, KeysNameTheSwim)
{
    SwimResult r = swim(59.99);
    const QString m = uuidText(meet.id), a = uuidText(athleteID), t = uuidText(teamID);
    // The time goes in as hundredths, 59.99 as 5999, after the stroke, distance, round and course.
    // The slot key below has neither course nor time, so a swim corrected in either still finds
    // its slot.
    EXPECT_EQ(importDuplicateKey(r), m + "|" + a + "||A|100|F|Y|5999|false");
    EXPECT_EQ(importSlotKey(r), m + "|I|" + a + "|A|100|F|");
    // The L at the end keeps a lead-off out of the slot of the same swimmer's own 100 free in that
    // round.
    r.legType = LegType::leadOff;
    r.round = Round::prelim;
    EXPECT_EQ(importSlotKey(r), m + "|I|" + a + "|A|100|P|L");

    SwimResult dive = swim(0);
    dive.stroke = Stroke::diving;
    dive.eventNumber = 12;
    dive.diveBoard = 3;
    dive.divePointsTotal = 245.555;
    // Diving has no time, so the score takes its place, 245.555 as 24556, and the event number D12
    // stands where the distance was. The slot key writes the distance as 0 although the swim says
    // 100.
    EXPECT_EQ(importDuplicateKey(dive), m + "|" + a + "||F|D12|3|F|Y|24556|false");
    EXPECT_EQ(importSlotKey(dive), m + "|I|" + a + "|F|0|D12|F|");

    const SwimResult team = relay(QStringLiteral("a"), 99, 101.5);
    // The slot key writes the letter as a capital and the ages 15-99 as 15-109. The duplicate key
    // keeps the letter as it was given.
    EXPECT_EQ(importSlotKey(team), m + "|R|" + t + "|A|F|15-109|A|200|F|");
    EXPECT_EQ(importDuplicateKey(team), m + "|" + t + "|a|A|200|F|Y|10150|true");

    SwimResult nobody = swim(30);
    nobody.athleteID.reset();
    // Without an athlete the owner part of the slot key is empty and would join strangers' swims,
    // so swimImportKey falls back on the duplicate key, marked "exact".
    EXPECT_FALSE(hasImportOwner(nobody));
    EXPECT_EQ(swimImportKey(nobody), "exact|" + m + "|||A|100|F|Y|3000|false");
    EXPECT_EQ(importSlotKey(nobody), m + "|I||A|100|F|");
}

TEST_F(SwimImport, ReimportingAFileChangesNothing)
{
    const QUuid e5 = meet.events[0].id, e25 = meet.events[1].id;
    SwimResult fifty = swim(27.31, e5);
    fifty.distance = 50;
    SwimResult again = fifty;
    again.eventID = e25;
    again.eventNumber = 25;
    again.time = 26.90;
    // A no-show has time 0. Its round, the prelim, sets it apart from the 50 free final above.
    SwimResult noSwim = swim(0, e5);
    noSwim.distance = 50;
    noSwim.status = ResultStatus::ns;
    noSwim.round = Round::prelim;
    const std::vector<SwimResult> file{fifty, again, swim(61.2, e5), relay(QStringLiteral("A"), 109, 110.0), noSwim};

    EXPECT_EQ(importSwims(file), (std::vector<O>{O::added, O::added, O::added, O::added, O::added}));
    const auto once = db.results;
    // Reset so that the counts below belong to the second import alone.
    report = {};
    EXPECT_EQ(importSwims(file), (std::vector<O>{O::skipped, O::skipped, O::skipped, O::skipped, O::skipped}));
    EXPECT_EQ(db.results, once);
    EXPECT_EQ(report.duplicatesSkipped, 5);
    EXPECT_EQ(report.resultsUpdated, 0);

    // The same 50 free in events 5 and 25: neither overwrites the other.
    EXPECT_EQ(db.results[0].time, 27.31);
    EXPECT_EQ(db.results[1].time, 26.90);
}

// An exact copy must win over a correction. Otherwise, on the second import, 60.00 would be
// written over 60.50, the later swim of the slot.
TEST_F(SwimImport, TwoSwimsOfOneSlotAndEventEachFindTheirOwnCopy)
{
    // A file holding the slot twice (0.5 s apart), imported twice: each swim
    // meets its own stored copy instead of overwriting the other.
    const std::vector<SwimResult> file{swim(60.00, meet.events[0].id), swim(60.50, meet.events[0].id)};
    EXPECT_EQ(importSwims(file), (std::vector<O>{O::added, O::added}));
    const auto once = db.results;
    EXPECT_EQ(importSwims(file), (std::vector<O>{O::skipped, O::skipped}));
    EXPECT_EQ(db.results, once);
    // A third time that differs from both corrects the later one.
    EXPECT_EQ(importSwims({swim(61.00, meet.events[0].id)}), std::vector<O>{O::updated});
    EXPECT_EQ(db.results[0].time, 60.00);
    EXPECT_EQ(db.results[1].time, 61.00);
}

// The option applies to the import being run: two imports with skipping off leave two equal swims,
// and the third, run with the defaults, meets one of them.
TEST_F(SwimImport, WithoutSkippingEverySwimIsAppended)
{
    ImportOptions keepAll;
    keepAll.skipDuplicates = false;
    importSwims({swim(60.0)}, keepAll);
    importSwims({swim(60.0)}, keepAll);
    EXPECT_EQ(db.results.size(), 2);
    // They still enter the index: a later import with skipping finds one.
    EXPECT_EQ(importSwims({swim(60.0)}), std::vector<O>{O::skipped});
}

TEST_F(SwimImport, CorrectionMergesIntoTheStoredSwim)
{
    SwimResult stored = swim(61.00, meet.events[0].id);
    stored.heat = 3;
    stored.lane = 5;
    stored.splits = {29.5, 61.0};
    stored.reactionTime = 0.7;
    stored.ageAtMeet = 12;
    stored.strokeRates = {40.0};
    stored.eventNumber = 0;
    db.results.append(stored);

    // Time and course both differ from the stored swim, but neither is in the slot key, so the two
    // still meet. The correction has no event id, splits, reaction time, age or stroke rates.
    SwimResult correction = swim(60.55);
    correction.status = ResultStatus::dq;
    correction.course = Course::scm;
    correction.dqCode = QStringLiteral("5A");
    correction.place = 4;
    correction.points = 3.5;
    // Heat and lane are taken as a pair. A lane alone sets the stored heat 3 to 0, because the old
    // heat need not belong to the new lane.
    correction.lane = 4; // heat 0
    correction.isExhibition = true;
    correction.swimDate = localDay(2025, 2, 1);
    correction.eventNumber = 7;
    EXPECT_EQ(importSwims({correction}), std::vector<O>{O::updated});
    ASSERT_EQ(db.results.size(), 1);
    const SwimResult& r = db.results.front();
    // The merged swim keeps its stored id, not the incoming one, so whatever refers to it still
    // finds it.
    EXPECT_EQ(r.id, stored.id);
    EXPECT_EQ(r.time, 60.55);
    EXPECT_EQ(r.status, ResultStatus::dq);
    EXPECT_EQ(r.course, Course::scm);
    EXPECT_EQ(r.dqCode, QStringLiteral("5A"));
    EXPECT_EQ(r.place, 4);
    EXPECT_EQ(r.points, 3.5);
    EXPECT_EQ(r.heat, 0);
    EXPECT_EQ(r.lane, 4);
    EXPECT_TRUE(r.isExhibition);
    EXPECT_EQ(r.swimDate, correction.swimDate);
    // What the correction does not give is kept.
    EXPECT_EQ(r.splits, stored.splits);
    EXPECT_EQ(r.reactionTime, 0.7);
    EXPECT_EQ(r.ageAtMeet, 12);
    EXPECT_EQ(r.strokeRates, stored.strokeRates);
    EXPECT_EQ(r.eventID, stored.eventID); // the correction has none
    EXPECT_EQ(r.eventNumber, 7);          // the stored one was 0
    EXPECT_EQ(report.resultsUpdated, 1);
}

TEST_F(SwimImport, FieldsAFileHasNoPlaceForKeepTheStoredValues)
{
    // The correction message names the swimmer, so an athlete with this id has to be stored.
    Athlete jo;
    jo.id = athleteID;
    jo.lastName = QStringLiteral("Hill");
    jo.firstName = QStringLiteral("Jo");
    db.athletes.append(jo);
    SwimResult stored = swim(61.00, meet.events[0].id);
    stored.status = ResultStatus::dq;
    stored.dqCode = QStringLiteral("5A");
    stored.points = 4;
    stored.isExhibition = true;
    stored.ageAtMeet = 12;
    stored.place = 2;
    db.results.append(stored);

    // Read back from a file that writes a disqualification as a word: no
    // time, no code, no points, no exhibition mark, the athlete's age.
    SwimResult read = swim(0);
    read.status = ResultStatus::dq;
    read.ageAtMeet = 13;
    read.place = 3;
    // Says what the file can express. With a flag off, an empty value means "not known" and the
    // stored one stays; with it on, the same empty value would count as a change.
    ImportedSwimFields carried;
    carried.points = false;
    carried.exhibition = false;
    carried.dqCode = false;
    // The age in the file is the athlete's and not the age at the meet, so 13 does not replace the
    // stored 12.
    carried.ageIsAthletes = true;
    EXPECT_EQ(importSwims({read}, {}, carried), std::vector<O>{O::updated});
    const SwimResult& r = db.results.front();
    EXPECT_EQ(r.time, 61.00);
    EXPECT_EQ(r.dqCode, QStringLiteral("5A"));
    EXPECT_EQ(r.points, 4);
    EXPECT_TRUE(r.isExhibition);
    EXPECT_EQ(r.ageAtMeet, 12);
    EXPECT_EQ(r.place, 3);
    // Each correction is listed with who, which event and what changed.
    ASSERT_EQ(report.exceptions.size(), 1);
    EXPECT_EQ(report.exceptions.front().toStdString(),
              QStringLiteral("Corrected: Hill, Jo \u00b7 event 5, 100 Freestyle, final \u00b7 place 2 \u2192 3").toStdString());

    // A time read back a binary fraction off is the stored time.
    report = {};
    SwimResult again = swim(61.00 + 1e-9, meet.events[0].id);
    // This import uses the default flags, so every stored value is repeated here; a value left out
    // could be taken for a correction.
    again.status = ResultStatus::dq;
    again.dqCode = QStringLiteral("5A");
    again.points = 4;
    again.isExhibition = true;
    again.ageAtMeet = 12;
    again.place = 3;
    EXPECT_EQ(importSwims({again}), std::vector<O>{O::skipped});
    EXPECT_EQ(db.results.front().time, 61.00);
}

// No place is no place however a file writes it (-1 in LENEX, 0 or blank in
// HY3), and a relay's four legs read back from a file that holds no more
// leave the stored lineup with its alternate: neither is a correction.
TEST_F(SwimImport, NoPlaceAndTheFirstLegsOfTheStoredLineupChangeNothing)
{
    SwimResult stored = swim(61.00, meet.events[0].id);
    stored.place = -1;
    db.results.append(stored);
    SwimResult read = swim(61.00, meet.events[0].id);
    read.place = 0;
    EXPECT_EQ(importSwims({read}), std::vector<O>{O::skipped});
    EXPECT_EQ(db.results.front().place, -1);

    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), d = QUuid::createUuid(),
                alternate = QUuid::createUuid();
    SwimResult lineup = relay(QStringLiteral("A"), 18, 100.0);
    lineup.relayLegs = {a, b, c, d, alternate};
    db.results.append(lineup);
    SwimResult four = relay(QStringLiteral("A"), 18, 100.0);
    four.relayLegs = {a, b, c, d};
    SwimResult threeAndAGap = four;
    // An empty leg does not say that nobody swam it, so this lineup still agrees with the stored
    // one.
    threeAndAGap.relayLegs = {a, b, c, std::nullopt};
    EXPECT_EQ(importSwims({four, threeAndAGap}), (std::vector<O>{O::skipped, O::skipped}));
    EXPECT_EQ(db.results.back().relayLegs, lineup.relayLegs);
    // Another swimmer on a leg is a correction.
    SwimResult swapped = four;
    swapped.relayLegs = {b, a, c, d};
    EXPECT_EQ(importSwims({swapped}), std::vector<O>{O::updated});
    // The new lineup replaces the old one whole: four legs are stored and the alternate is gone.
    EXPECT_EQ(db.results.back().relayLegs, swapped.relayLegs);
}

// The counterpart of the lane given without a heat in CorrectionMergesIntoTheStoredSwim: here the
// incoming swim has both at 0, so the stored pair stays.
TEST_F(SwimImport, HeatAndLaneAreKeptOnlyWhenTheFileGivesNeither)
{
    SwimResult stored = swim(61.00);
    stored.heat = 3;
    stored.lane = 5;
    db.results.append(stored);
    importSwims({swim(60.00)});
    EXPECT_EQ(db.results.front().heat, 3);
    EXPECT_EQ(db.results.front().lane, 5);
}

// A stored event id normally stays when the correction has none. Here it names no event of the
// meet, so the file's id takes over; otherwise the swim would stay linked to nothing.
TEST_F(SwimImport, DeletedEventIsReplacedByTheFilesEvent)
{
    SwimResult stored = swim(61.00, QUuid::createUuid()); // an event the meet no longer holds
    db.results.append(stored);
    EXPECT_EQ(importSwims({swim(60.00, meet.events[1].id)}), std::vector<O>{O::updated});
    EXPECT_EQ(db.results.front().eventID, std::optional<QUuid>(meet.events[1].id));
}

// Times are compared in hundredths: 60.00 and 60.004 both give 6000, while 60.01 gives 6001. A
// swim that differs from one added by the same import is added beside it and does not correct it.
TEST_F(SwimImport, OneFileHoldingASlotTwice)
{
    // 0.004 s apart is the same swim; 0.01 s is another.
    EXPECT_EQ(importSwims({swim(60.00), swim(60.004), swim(60.01)}), (std::vector<O>{O::added, O::skipped, O::added}));
    EXPECT_EQ(db.results.size(), 2);
    EXPECT_EQ(report.duplicatesSkipped, 1);

    // Place and points alone do not make another swim within one import.
    db.results.clear();
    SwimResult placed = swim(58.0);
    placed.place = 2;
    placed.points = 5;
    EXPECT_EQ(importSwims({swim(58.0), placed}), (std::vector<O>{O::added, O::skipped}));

    // Another status does.
    db.results.clear();
    SwimResult dq = swim(58.0);
    // The status is not part of the duplicate key, so two swims with equal keys must also be
    // compared by status before one is skipped.
    dq.status = ResultStatus::dq;
    EXPECT_EQ(importSwims({swim(58.0), dq}), (std::vector<O>{O::added, O::added}));
}

// Here the exact key alone decides. It holds no status, so the disqualified copy is skipped,
// unlike a swim with an owner. 30.0 and 30.5 give 3000 and 3050, and the second is added, not
// merged, since nothing says that both are one person's.
TEST_F(SwimImport, SwimsWithoutOwnerMeetOnlyByExactKey)
{
    SwimResult nobody = swim(30.0);
    nobody.athleteID.reset();
    SwimResult otherStatus = nobody;
    otherStatus.status = ResultStatus::dq;
    SwimResult otherTime = nobody;
    otherTime.time = 30.5;
    EXPECT_EQ(importSwims({nobody, otherStatus, otherTime}), (std::vector<O>{O::added, O::skipped, O::added}));
    EXPECT_EQ(db.results.size(), 2);
}

TEST_F(SwimImport, RelaySlotsJoinOpenBandsAndLetterCase)
{
    EXPECT_EQ(importSlotKey(relay(QStringLiteral("A"), 99, 1)), importSlotKey(relay(QStringLiteral("a"), 109, 2)));
    // Both relays have the high age 109, so the letter case alone makes these keys differ. A band
    // up to 18 is closed and has a slot of its own.
    EXPECT_NE(importDuplicateKey(relay(QStringLiteral("A"), 109, 1)),
              importDuplicateKey(relay(QStringLiteral("a"), 109, 1)));
    EXPECT_NE(importSlotKey(relay(QStringLiteral("A"), 18, 1)), importSlotKey(relay(QStringLiteral("A"), 109, 1)));

    db.results.append(relay(QStringLiteral("A"), 99, 100.0));
    SwimResult corrected = relay(QStringLiteral("a"), 109, 99.0);
    const QUuid leg = QUuid::createUuid();
    // The stored relay has no legs, so even a lineup with one known swimmer adds something and is
    // taken over, gaps included.
    corrected.relayLegs = {std::nullopt, leg, std::nullopt, std::nullopt};
    corrected.relayLegNames = {QStringLiteral("x")};
    EXPECT_EQ(importSwims({corrected}), std::vector<O>{O::updated});
    // The stored letter stays a capital; the incoming small one only served to find the slot.
    EXPECT_EQ(db.results.front().relayLetter, QStringLiteral("A"));
    EXPECT_EQ(db.results.front().time, 99.0);
    EXPECT_EQ(db.results.front().relayLegs, corrected.relayLegs);
    EXPECT_EQ(db.results.front().relayLegNames, corrected.relayLegNames);
}

// Both dives have time 0, so only the score can show a change. 201.5 against 200.0 in event 9 is a
// correction, while the same score in event 10 is another slot and is added.
TEST_F(SwimImport, DivingSwimsAreToldApartByEventAndScore)
{
    SwimResult dive = swim(0);
    dive.stroke = Stroke::diving;
    dive.eventNumber = 9;
    dive.divePointsTotal = 200.0;
    SwimResult otherEvent = dive;
    otherEvent.eventNumber = 10;
    EXPECT_NE(importSlotKey(dive), importSlotKey(otherEvent));
    db.results.append(dive);
    SwimResult rescored = dive;
    rescored.divePointsTotal = 201.5;
    EXPECT_EQ(importSwims({rescored, otherEvent}), (std::vector<O>{O::updated, O::added}));
    EXPECT_EQ(db.results.front().divePointsTotal, 201.5);
}

TEST_F(SwimImport, StoredSwimGoneFromTheListIsNotMet)
{
    db.results.append(swim(60.0));
    // Both stored swims share one slot, whatever event they are linked to. The incoming swim names
    // no event id, so it may meet either of them.
    db.results.append(swim(70.0, meet.events[1].id));
    SwimImportIndex index = buildSwimImportIndex(db);
    // After this the 70.0 swim is at position 0, where the 60.0 one was. A match with the removed
    // swim would give "skipped" and leave no swim of 60.0 in the list.
    db.results.removeFirst(); // behind the index's back
    SwimResult incoming = swim(60.0);
    EXPECT_EQ(addImportedSwim(incoming, db, {}, report, index), O::updated); // meets the 70.0 one, now first
    EXPECT_EQ(db.results.size(), 1);
    EXPECT_EQ(db.results.front().time, 60.0);
}

// The index holds only the meets the import lands in; a stored swim of
// another meet is never met, and lists changed between two swims (a swim
// removed, swims added behind the index's back) are read again.
TEST_F(SwimImport, OnlyTheMeetsAnImportLandsInAreIndexed)
{
    Meet other;
    other.name = QStringLiteral("Invitational");
    db.meets.append(other);
    // Same swimmer, stroke, distance and round as the swim imported first, and only the meet
    // differs, so a search across meets would find it.
    SwimResult elsewhere = swim(60.0);
    elsewhere.meetID = other.id;
    db.results.append(elsewhere);
    db.results.append(swim(61.0));
    db.results.append(elsewhere);
    db.results.back().id = QUuid::createUuid();
    db.results.back().athleteID = QUuid::createUuid();

    // The index is kept by hand over several swims; importSwims() would build a new one for each
    // call and hide what happens when the list changes in between.
    SwimImportIndex index = buildSwimImportIndex(db);
    EXPECT_TRUE(index.swimIDsByKey.isEmpty()) << "nothing is keyed before the import's first swim";
    EXPECT_EQ(addImportedSwim(swim(60.5), db, {}, report, index), O::updated);
    EXPECT_EQ(index.indexedMeets, QSet<QUuid>{meet.id});
    EXPECT_EQ(index.swimIDsByKey.size(), 1);
    EXPECT_EQ(db.results.at(0).time, 60.0) << "the other meet's swim of the same swimmer is not met";
    EXPECT_EQ(db.results.at(1).time, 60.5);

    // Behind the index's back: the first swim goes, one of the other meet
    // comes at the end; the other meet is then indexed from what is there.
    db.results.removeFirst();
    // Takes the slot of the swim just removed, with another id and time. The next swim, 58.0, must
    // correct this one at the end of the list and not look for the one that is gone.
    SwimResult late = elsewhere;
    late.id = QUuid::createUuid();
    late.time = 59.0;
    db.results.append(late);
    SwimResult again = elsewhere;
    again.id = QUuid::createUuid();
    again.time = 58.0;
    EXPECT_EQ(addImportedSwim(again, db, {}, report, index), O::updated);
    EXPECT_EQ(db.results.size(), 3);
    EXPECT_EQ(db.results.at(2).time, 58.0) << "the swim added last is the latest of its slot";
    EXPECT_EQ(addImportedSwim(swim(60.5), db, {}, report, index), O::skipped) << "the first meet's swim moved up";
}

// Each row gives a code, whether the swim has a time, and the status expected. A known code wins
// even over a time: Q with a time is a disqualification, R with one a no-show. "q" and "Q " are
// not Q, and codes not known leave it to the time: ok with one, no-show without.
TEST(Hy3ResultStatus, CodesAreComparedWhole)
{
    const std::vector<std::tuple<QString, bool, ResultStatus>> cases{
        {QStringLiteral("Q"), true, ResultStatus::dq},      {QStringLiteral("R"), true, ResultStatus::ns},
        {QStringLiteral("S"), false, ResultStatus::scratch}, {QStringLiteral("D"), true, ResultStatus::dnf},
        {QStringLiteral("X"), true, ResultStatus::dfs},     {QStringLiteral("q"), true, ResultStatus::ok},
        {QStringLiteral("q"), false, ResultStatus::ns},     {QStringLiteral("Q "), true, ResultStatus::ok},
        {QString(), true, ResultStatus::ok},                {QStringLiteral("F"), false, ResultStatus::ns},
    };
    for (const auto& [code, hasTime, status] : cases)
        EXPECT_EQ(hy3ResultStatus(code, hasTime), status) << code.toStdString() << hasTime;
}

} // namespace
} // namespace qvl
