/*
 * Sends records from one sync side to another, empty one and checks that they arrive and that
 * neither side then has anything left to send. Each test fills the sender, runs its datasets one
 * after another through a pair of adapters with sendOnce, and then asks localDiff again with the
 * ledgers that sending left behind. An empty second diff is the sign that a dataset has settled.
 * Stores and ledgers belong to the sides and carry over from one dataset to the next, so the order
 * of the rounds matters wherever a record refers to another.
 */
#include "adapter_test_support.h"
#include "store/document/document_coding.h"

#include "common/qstring_printer.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace qvl {
namespace loopback_test {

using namespace qvl::test;

// Builds the sender's data for the plain datasets. Records of one list differ in their optional
// parts, so that a mapping which drops a value, or fills in one that was absent, makes the
// comparisons in the tests fail.
TeamDatabase smallClub()
{
    TeamDatabase db;
    db.facilities = {facility(F1, QStringLiteral("Aquatic Center"), QStringLiteral("50 m")),
                     facility(F2, QStringLiteral("Annex"))};
    // The sessions, the group, the practices and the Team added further down all share this one
    // ID, so every team reference here leads to a team of the same database. fullClub reads it
    // back from that Team.
    const QUuid team = QUuid::createUuid();
    for (int day = 0; day < 3; ++day) {
        AttendanceSessionEntry s;
        s.teamID = team;
        s.teamNameSnapshot = QStringLiteral("Sharks");
        s.date = QDateTime(QDate(2026, 1, 5 + day), QTime(6, 0), Qt::UTC);
        // Gives 5 January am, 6 January pm and 7 January am, so both the date and the half of the
        // day vary between the sessions.
        s.session = day == 1 ? AttendanceSession::pm : AttendanceSession::am;
        // The timestamps follow the fixed date and not the current time, so these values are the
        // same on every run.
        s.createdAt = s.date;
        s.updatedAt = s.date;
        for (int i = 0; i < 2; ++i) {
            AttendanceMark m;
            m.athleteID = QUuid::createUuid();
            m.codeToken = i == 0 ? QStringLiteral("P") : QStringLiteral("AE");
            // The first mark is P with 4200 yards, the second AE with no yardage at all. The test
            // compares whole sessions, so an absent number has to stay absent and may not come
            // back as 0.
            m.yardage = i == 0 ? std::optional<qint64>(4200) : std::nullopt;
            s.records.push_back(m);
        }
        db.attendanceSessions.append(s);
    }
    // The default codes are copied into a list of the database's own, so the new label below
    // changes this database alone.
    const auto& codes = AttendanceCode::factoryDefaults();
    db.attendanceCodes = QList<AttendanceCode>(codes.begin(), codes.end());
    // One label is set by hand, so a receiver that only showed its default codes would not pass
    // for one that took in the sender's.
    db.attendanceCodes[0].label = QStringLiteral("Here");

    PracticeGroup group;
    group.name = QStringLiteral("Seniors");
    group.athleteIDs = {QUuid::createUuid(), QUuid::createUuid()};
    group.splitDays = {DayOfWeek::saturday, DayOfWeek::monday};
    group.teamID = team;
    db.practiceGroups = {group};
    for (int i = 0; i < 2; ++i) {
        PracticeCalendarEntry practice;
        practice.date = QDateTime(QDate(2026, 1, 12 + i), QTime(0, 0), Qt::UTC);
        practice.teamID = team;
        practice.title = QStringLiteral("Aerobic %1").arg(i);
        practice.createdAt = practice.date;
        practice.updatedAt = practice.date;
        // Practice 0 has a group and no structured practice; practice 1 has a structured practice
        // and no group. Between them each optional part is sent once set and once unset.
        practice.groupID = i == 0 ? std::optional(group.id) : std::nullopt;
        if (i == 1) {
            Practice structured;
            structured.date = practice.date;
            structured.requiredEquipment = {EquipmentItem::snorkel, EquipmentItem::fins};
            practice.structuredPractice = structured;
        }
        db.practiceEntries.append(practice);
    }

    // The relay row further down names its team by this code, as text, while the records above
    // refer to the team by its ID.
    Team sharks;
    sharks.id = team;
    sharks.code = QStringLiteral("SHRK");
    db.teams = {sharks};
    RecordSet records;
    records.name = QStringLiteral("Pool");
    records.description = QStringLiteral("Pool Records \u2014 Aquatic Center");
    // The two rows have little in common: the relay has names and a team text but gets no holder,
    // while the dive has a holder, a distance of 0 and its 312.46 in the time field.
    RecordRow relay;
    relay.stroke = Stroke::im;
    relay.distance = 200;
    relay.isRelay = true;
    relay.time = 118.42;
    relay.relayNames = QStringLiteral("Ames, Baker, Cole, Diaz");
    relay.team = QStringLiteral("SHRK");
    RecordRow dive;
    dive.stroke = Stroke::diving;
    dive.distance = 0;
    dive.time = 312.46;
    dive.holder = QStringLiteral("Evans");
    records.rows = {relay, dive};
    db.recordSets = {records};
    return db;
}

// Where each swim sits: its meet and its event's number, shape and ages
// (the receiving side makes its result events anew, under IDs of its own).
std::map<QUuid, QString> placements(const TeamDatabase& db)
{
    // Keyed by the swim's ID, so the maps of two databases can be compared although their results
    // may be stored in a different order.
    std::map<QUuid, QString> out;
    for (const SwimResult& swim : db.results) {
        // The text begins with the meet's ID alone and stays that way if the swim has no event or
        // the meet does not hold that event. A swim that lost its event on the way therefore gets
        // a shorter text than the sender's.
        QString where = uuidText(swim.meetID);
        for (const Meet& meet : db.meets) {
            if (meet.id != swim.meetID)
                continue;
            for (const MeetEvent& e : meet.events) {
                // Each arg call fills the lowest place still open, and the call with two strings
                // fills %2 and %3 together, so the order of the calls must follow the order of the
                // places. Event 4 over 100 for ages 9 to 10 gives " #4", gender, stroke, then "100
                // 9-10 "; the last place is empty unless it is a relay.
                if (swim.eventID && e.id == *swim.eventID)
                    where += QStringLiteral(" #%1 %2 %3 %4 %5-%6 %7")
                                 .arg(e.number)
                                 .arg(rawValue(e.gender), rawValue(e.stroke))
                                 .arg(e.distance)
                                 .arg(e.lowAge)
                                 .arg(e.highAge)
                                 .arg(e.isRelay ? QStringLiteral("relay") : QString());
            }
        }
        out[swim.id] = where;
    }
    return out;
}

// Runs six datasets and then compares the two stores by value. No team is sent here, so the
// receiver takes in sessions, groups and practices whose team it does not have, and they must
// arrive unchanged all the same.
TEST(LoopbackTest, ASmallDatabaseReachesAnEmptyOneAndThenNothingIsLeftToSend)
{
    ManualScheduler scheduler;
    SyncSide a(smallClub());
    SyncSide b;
    const QDateTime when = QDateTime(QDate(2026, 1, 9), QTime(9, 0), Qt::UTC);

    // Carries one dataset across and checks it at once. The mapping is a generic parameter, so
    // each call can pass another mapping type, and both adapters are made from the same one. A
    // failed ASSERT leaves only this lambda; the rounds after it still run.
    const auto round = [&](SyncDataset dataset, auto mapping) {
        SCOPED_TRACE(rawValue(dataset).toStdString());
        auto from = a.adapter(dataset, mapping);
        auto to = b.adapter(dataset, mapping);
        // These are references into the sides and not copies: what sendOnce writes to them is what
        // the second localDiff below compares the stores with.
        SyncLedger& fromLedger = a.ledgers[dataset];
        SyncLedger& toLedger = b.ledgers[dataset];
        const LoopbackStep step = sendOnce(scheduler, *from, fromLedger, *to, toLedger, when);
        ASSERT_TRUE(step.diff);
        // With an empty diff the checks that follow would hold without a single record having been
        // sent, so at least one is required.
        EXPECT_FALSE(step.diff->changed.empty());
        EXPECT_TRUE(step.outcome.unapplied.empty());
        // The receiver had nothing of this dataset before, so each record sent has to count as a
        // new one.
        EXPECT_EQ(step.outcome.added, qint64(step.diff->changed.size()));

        // The receiver is asked as well as the sender. If its store gave back a record in any
        // other form than the one noted in its ledger, it would send that record straight back,
        // and the two sides would never come to rest.
        for (auto [adapter, ledger] : {std::pair{from, &fromLedger}, std::pair{to, &toLedger}}) {
            const auto again = runTask(scheduler, adapter->localDiff(ledger->entries));
            ASSERT_TRUE(again);
            EXPECT_TRUE(again->changed.empty());
            EXPECT_TRUE(again->deleted.empty());
            // An empty diff alone could also come from a side that finds no records. The equal
            // count shows that both sides still see as many as were there at the first diff.
            EXPECT_EQ(again->localCount, step.diff->localCount);
        }
    };
    round(SyncDataset::facilities, FacilitiesSyncMapping());
    round(SyncDataset::attendanceSessions, AttendanceDaysSyncMapping());
    round(SyncDataset::attendanceCodes, AttendanceCodesSyncMapping());
    round(SyncDataset::practiceGroups, PracticeGroupsSyncMapping());
    round(SyncDataset::practiceEntries, PracticeEntriesSyncMapping());
    round(SyncDataset::teamRecords, RecordsSyncMapping());

    const TeamDatabase& got = b.store.db();
    ASSERT_EQ(got.facilities.size(), 2);
    // Lanes stay on the computer that has them.
    Facility expected = a.store.db().facilities.at(0);
    // The one field that does not travel is cleared in a copy of the sender's facility, so the
    // comparison can still cover the whole value and not a list of chosen fields.
    expected.lanes.reset();
    EXPECT_EQ(got.facilities.at(0), expected);
    EXPECT_EQ(got.attendanceSessions.size(), 3);
    // Sessions are compared place by place, so they are expected in the sender's order, unlike the
    // practices below.
    for (qsizetype i = 0; i < got.attendanceSessions.size(); ++i)
        EXPECT_EQ(got.attendanceSessions.at(i), a.store.db().attendanceSessions.at(i));
    EXPECT_EQ(got.attendanceCodes, a.store.db().attendanceCodes);
    EXPECT_EQ(got.practiceGroups, a.store.db().practiceGroups);
    // Records arrive in key order, not in the sender's order.
    const auto byID = [](QList<PracticeCalendarEntry> list) {
        // The list is passed by value, so the sorting works on a copy and leaves both stores as
        // they are. Ordered by the text of their IDs, the two lists can be compared directly.
        std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return uuidText(x.id) < uuidText(y.id); });
        return list;
    };
    EXPECT_EQ(byID(got.practiceEntries), byID(a.store.db().practiceEntries));
    // The set is made on the receiving side with its label, course and
    // category; the rows keep their IDs (the team text needs the team there).
    ASSERT_EQ(got.recordSets.size(), 1);
    EXPECT_EQ(got.recordSets.at(0).name, QStringLiteral("Pool"));
    // The description contains a dash from outside ASCII, so this also shows that such text
    // survives being written and read again.
    EXPECT_EQ(got.recordSets.at(0).description, a.store.db().recordSets.at(0).description);
    // Sets leave the order of the rows out of the comparison, so only a missing or an additional
    // ID makes it fail.
    std::set<QUuid> sent;
    std::set<QUuid> received;
    for (const RecordRow& row : a.store.db().recordSets.at(0).rows)
        sent.insert(row.id);
    for (const RecordRow& row : got.recordSets.at(0).rows)
        received.insert(row.id);
    EXPECT_EQ(received, sent);
}


// The club with a roster, swims this computer keeps in a holder meet and a
// standard set with yards and long-course cuts.
TeamDatabase fullClub()
{
    TeamDatabase db = smallClub();
    // The added coach, athlete and relay time all take the small club's team ID, so they belong to
    // the team that is already there and no second one is needed.
    const QUuid team = db.teams.at(0).id;
    db.teams[0].name = QStringLiteral("Sharks");
    Coach coach;
    coach.teamID = team;
    coach.firstName = QStringLiteral("Pat");
    coach.lastName = QStringLiteral("Head");
    coach.isHead = true;
    db.coaches = {coach};
    Athlete ann;
    ann.teamID = team;
    ann.firstName = QStringLiteral("Ann");
    ann.lastName = QStringLiteral("Lee");
    // At noon UTC the day is still 1 May in a zone eleven hours ahead or behind, so a conversion
    // to local time there does not move the birthday.
    ann.birthDate = QDateTime(QDate(2010, 5, 1), QTime(12, 0), Qt::UTC);
    ann.gender = Gender::female;
    db.athletes.append(ann);
    RelayBestTime relay;
    relay.teamID = team;
    relay.stroke = Stroke::im;
    relay.distance = 200;
    relay.time = 118.42;
    db.relayBestTimes = {relay};

    // The test that uses this database does not send the meets dataset. The swims below therefore
    // arrive without their meet, and the receiver has to make a holder of its own for them.
    Meet holder;
    holder.name = QStringLiteral("Imported Best Times");
    holder.startDate = QDateTime(QDate(2026, 1, 10), QTime(0, 0), Qt::LocalTime);
    holder.endDate = holder.startDate;
    MeetEvent event;
    event.kind = EventKind::result;
    event.distance = 100;
    event.highAge = 109;
    event.gender = Gender::female;
    // The event is copied into the meet together with its ID, so the swims below can refer to the
    // meet's copy through the local variable.
    holder.events = {event};
    db.meets.append(holder);
    for (int i = 0; i < 2; ++i) {
        SwimResult swim;
        swim.meetID = holder.id;
        swim.eventID = event.id;
        swim.athleteID = ann.id;
        swim.gender = Gender::female;
        swim.distance = 100;
        swim.highAge = 109;
        // Gives 61.5 and 60.5. Athlete, event and day are the same for both swims, and the
        // receiver must still keep them as two results.
        swim.time = 61.5 - i;
        swim.swimDate = QDateTime(QDate(2026, 1, 10), QTime(10, 0), Qt::UTC);
        db.results.append(swim);
    }

    TimeStandardSet set;
    set.name = QStringLiteral("Junior");
    set.designators = {Designator{QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("Cut A")},
                       Designator{QUuid::createUuid(), QStringLiteral("B"), QString()}};
    StandardRow row;
    // The first course has two cuts, the second none and the third only one, although the set has
    // two designators. The test expects exactly this shape back, with the empty course and the
    // short list.
    row.faster = {{29.99, 31.0}, {}, {33.5}};
    set.rows = {row};
    db.standards = {set};
    return db;
}

// Covers records that do not map one to one onto stored values: swims whose meet is not sent, and
// a standard set that crosses as one record for each course with cuts and must become a single set
// again.
TEST(LoopbackTest, TeamsSwimsAndStandardsReachAnEmptyDatabaseAndSettle)
{
    ManualScheduler scheduler;
    SyncSide a(fullClub());
    SyncSide b;
    const QDateTime when = QDateTime(QDate(2026, 1, 11), QTime(9, 0), Qt::UTC);
    const QDateTime now = QDateTime(QDate(2026, 1, 11), QTime(9, 0), Qt::UTC);
    TeamsSyncMapping teams;
    // The clock is set before the rounds because round takes its mapping by value: a change made
    // to this object afterwards would not reach adapters that already exist. A fixed time also
    // makes the outcome independent of the day of the run.
    teams.clock = fixedSyncClock(now);
    SwimsSyncMapping swims;
    swims.clock = fixedSyncClock(now);
    StandardsSyncMapping standards;
    standards.clock = fixedSyncClock(now);

    // Unlike the round in the test above, this one does not compare the number of added records
    // with the number sent, since one standard set here is sent as two records. The demand that
    // both sides settle is the same.
    const auto round = [&](SyncDataset dataset, auto mapping) {
        SCOPED_TRACE(rawValue(dataset).toStdString());
        auto from = a.adapter(dataset, mapping);
        auto to = b.adapter(dataset, mapping);
        SyncLedger& fromLedger = a.ledgers[dataset];
        SyncLedger& toLedger = b.ledgers[dataset];
        const LoopbackStep step = sendOnce(scheduler, *from, fromLedger, *to, toLedger, when);
        ASSERT_TRUE(step.diff);
        EXPECT_FALSE(step.diff->changed.empty());
        EXPECT_TRUE(step.outcome.unapplied.empty());
        for (auto [adapter, ledger] : {std::pair{from, &fromLedger}, std::pair{to, &toLedger}}) {
            const auto again = runTask(scheduler, adapter->localDiff(ledger->entries));
            ASSERT_TRUE(again);
            EXPECT_TRUE(again->changed.empty());
            EXPECT_TRUE(again->deleted.empty());
        }
    };
    // Teams go first, since the swims, the records, the groups and the practices sent after them
    // refer to the team or its athlete.
    round(SyncDataset::teams, teams);
    round(SyncDataset::swimResults, swims);
    round(SyncDataset::timeStandards, standards);
    round(SyncDataset::teamRecords, RecordsSyncMapping());
    round(SyncDataset::practiceGroups, PracticeGroupsSyncMapping());
    round(SyncDataset::practiceEntries, PracticeEntriesSyncMapping());

    const TeamDatabase& sent = a.store.db();
    const TeamDatabase& got = b.store.db();
    ASSERT_EQ(got.teams.size(), 1);
    EXPECT_EQ(got.teams.at(0).id, sent.teams.at(0).id);
    ASSERT_EQ(got.athletes.size(), 1);
    EXPECT_EQ(got.athletes.at(0).id, sent.athletes.at(0).id);
    EXPECT_EQ(got.athletes.at(0).birthDate, sent.athletes.at(0).birthDate);
    ASSERT_EQ(got.coaches.size(), 1);
    EXPECT_EQ(got.coaches.at(0).lastName, QStringLiteral("Head"));
    ASSERT_EQ(got.relayBestTimes.size(), 1);
    // The time is compared without a tolerance, so 118.42 has to come back as exactly the same
    // number.
    EXPECT_EQ(got.relayBestTimes.at(0).time, 118.42);
    // Both swims land in the receiving side's holder meet of their day.
    ASSERT_EQ(got.results.size(), 2);
    ASSERT_EQ(got.meets.size(), 1);
    EXPECT_EQ(got.results.at(0).meetID, got.meets.at(0).id);
    EXPECT_EQ(got.results.at(1).meetID, got.meets.at(0).id);
    // The two course records of the set join one set again.
    ASSERT_EQ(got.standards.size(), 1);
    EXPECT_EQ(got.standards.at(0).name, QStringLiteral("Junior"));
    ASSERT_EQ(got.standards.at(0).rows.size(), 1u);
    EXPECT_EQ(got.standards.at(0).rows[0].faster, sent.standards.at(0).rows[0].faster);
}

// Uses a stored database with a complete meet, so that entries, entry events, result events and
// swims depend on each other across datasets. The meets are checked for rest only after the swims
// have arrived.
TEST(LoopbackTest, AMeetWithEntriesAndResultsCrossesWithEveryDatasetAndSettles)
{
    ManualScheduler scheduler;
    TeamDatabase sending = qvl::decodeDatabase(readFixture(QStringLiteral("sync/meet.rurozu")));
    // Events named for boys and girls or for men and women by the file they
    // came from, and some that say nothing: each crosses as it is, a result
    // event's even where it differs from its phone event's.
    ASSERT_FALSE(sending.meets.isEmpty());
    // The three values are dealt out by position: events 0, 3 and 6 get boysGirls, 1, 4 and 7
    // menWomen, and 2, 5 and 8 none.
    for (size_t i = 0; i < sending.meets[0].events.size(); ++i) {
        static constexpr std::array<std::optional<GenderDesignation>, 3> designations{
            GenderDesignation::boysGirls, GenderDesignation::menWomen, std::nullopt};
        sending.meets[0].events[i].genderDesignation = designations[i % 3];
    }
    // The database is moved into the side, so the checks below read the sender's data from a.store
    // and no longer from this variable.
    SyncSide a(std::move(sending));
    SyncSide b;
    const QDateTime when = QDateTime(QDate(2026, 3, 9), QTime(9, 0), Qt::UTC);
    TeamsSyncMapping teams;
    teams.clock = fixedSyncClock(when);
    SwimsSyncMapping swims;
    swims.clock = fixedSyncClock(when);
    StandardsSyncMapping standards;
    standards.clock = fixedSyncClock(when);

    // Every dataset in the order the engine runs them, so that the meet is
    // there before its swims.
    const auto round = [&](SyncDataset dataset, auto mapping) {
        SCOPED_TRACE(rawValue(dataset).toStdString());
        auto from = a.adapter(dataset, mapping);
        auto to = b.adapter(dataset, mapping);
        SyncLedger& fromLedger = a.ledgers[dataset];
        SyncLedger& toLedger = b.ledgers[dataset];
        const LoopbackStep step = sendOnce(scheduler, *from, fromLedger, *to, toLedger, when);
        ASSERT_TRUE(step.diff);
        EXPECT_TRUE(step.outcome.unapplied.empty());
        // The receiving side's meet holds its results once the swims are
        // there: the meets settle in the pass after them.
        if (dataset == SyncDataset::meets)
            return;
        for (auto [adapter, ledger] : {std::pair{from, &fromLedger}, std::pair{to, &toLedger}}) {
            const auto again = runTask(scheduler, adapter->localDiff(ledger->entries));
            ASSERT_TRUE(again);
            // Each record left over is reported with its key and payload, so a failure shows which
            // record differs and how, and not merely that the diff was not empty.
            for (const auto& [key, payload] : again->changed)
                ADD_FAILURE() << "still sends " << key.toStdString() << ": " << payload.toStdString();
            EXPECT_TRUE(again->deleted.empty());
        }
    };
    round(SyncDataset::teams, teams);
    round(SyncDataset::meets, MeetsSyncMapping());
    round(SyncDataset::teamRecords, RecordsSyncMapping());
    round(SyncDataset::timeStandards, standards);
    round(SyncDataset::facilities, FacilitiesSyncMapping());
    round(SyncDataset::swimResults, swims);
    round(SyncDataset::practiceEntries, PracticeEntriesSyncMapping());
    round(SyncDataset::practiceGroups, PracticeGroupsSyncMapping());
    round(SyncDataset::attendanceSessions, AttendanceDaysSyncMapping());
    round(SyncDataset::attendanceCodes, AttendanceCodesSyncMapping());

    // A second pass of the meets, after the swims arrived, has nothing left.
    {
        SCOPED_TRACE("meets again");
        auto meetsA = a.adapter(SyncDataset::meets, MeetsSyncMapping());
        auto meetsB = b.adapter(SyncDataset::meets, MeetsSyncMapping());
        // Only localDiff runs here and nothing is sent again. The ledgers from the first meets
        // round must already agree with the meets as they stand now that the swims have joined
        // them.
        for (auto [adapter, ledger] : {std::pair{meetsA, &a.ledgers[SyncDataset::meets]},
                                       std::pair{meetsB, &b.ledgers[SyncDataset::meets]}}) {
            const auto again = runTask(scheduler, adapter->localDiff(ledger->entries));
            ASSERT_TRUE(again);
            for (const auto& [key, payload] : again->changed)
                ADD_FAILURE() << "still sends " << key.toStdString() << ": " << payload.toStdString();
        }
    }

    const TeamDatabase& sent = a.store.db();
    const TeamDatabase& got = b.store.db();
    ASSERT_EQ(got.meets.size(), sent.meets.size());
    // Index 0 exists on both sides: the sender's list was found not to be empty at the start, and
    // the sizes have just been found equal.
    const Meet& meet = got.meets.at(0);
    EXPECT_EQ(meet.id, sent.meets.at(0).id);
    EXPECT_EQ(meet.name, sent.meets.at(0).name);
    EXPECT_EQ(meet.startDate, sent.meets.at(0).startDate) << "the start's time of day as sent";
    EXPECT_EQ(meet.endDate, sent.meets.at(0).endDate);
    EXPECT_EQ(meet.entryEvents().size(), sent.meets.at(0).entryEvents().size());
    // The entries as sent: the ones the payload made for the swims of a
    // swimmer and of a relay that have no entry stay results alone.
    std::set<QUuid> received;
    for (const MeetEntry& entry : got.entries) {
        EXPECT_EQ(entry.meetID, meet.id);
        received.insert(entry.id);
    }
    for (const MeetEntry& entry : sent.entries)
        EXPECT_TRUE(received.contains(entry.id));
    // Together with the loop above this makes the match exact: every sent ID was found, and an
    // equal count leaves no room for an additional entry.
    EXPECT_EQ(got.entries.size(), sent.entries.size());
    // The result events the swims joined are made again, one each, under
    // the sender's IDs and with its values (not the phone event's).
    EXPECT_EQ(meet.resultEvents().size(), sent.meets.at(0).resultEvents().size());
    // Writes each result event as a line of text under its ID, so that comparing two maps checks
    // IDs and values together, and a failure prints readable text. The call with three strings
    // fills %2 to %4, and %10 and %11 are read as two-digit places. A missing designation becomes
    // a dash, which keeps it apart from a named one.
    const auto resultEventTexts = [](const Meet& m) {
        std::map<QUuid, QString> out;
        for (const MeetEvent& e : m.events) {
            if (e.kind == EventKind::result)
                out[e.id] = QStringLiteral("#%1%2 %3 %4 %5 %6-%7 session %8 limit %9 dives %10 %11")
                                .arg(e.number)
                                .arg(e.letter, rawValue(e.gender), rawValue(e.stroke))
                                .arg(e.distance)
                                .arg(e.lowAge)
                                .arg(e.highAge)
                                .arg(e.session)
                                .arg(e.maxEntriesPerTeam)
                                .arg(e.numDives)
                                .arg(e.genderDesignation ? rawValue(*e.genderDesignation) : QStringLiteral("-"));
        }
        return out;
    };
    EXPECT_EQ(resultEventTexts(meet), resultEventTexts(sent.meets.at(0)));
    // IDs are left out here, and a multiset ignores order but still counts equal texts. Event 12
    // with letter B and no designation becomes "12B -".
    const auto entryEventWords = [](const Meet& m) {
        std::multiset<QString> out;
        for (const MeetEvent& e : m.entryEvents())
            out.insert(QString::number(e.number) + e.letter + QLatin1Char(' ')
                       + (e.genderDesignation ? rawValue(*e.genderDesignation) : QStringLiteral("-")));
        return out;
    };
    EXPECT_EQ(entryEventWords(meet), entryEventWords(sent.meets.at(0)));
    EXPECT_EQ(got.results.size(), sent.results.size());
    for (const SwimResult& swim : got.results)
        EXPECT_EQ(swim.meetID, meet.id) << "every swim in the meet, none in a holder meet";
    EXPECT_EQ(placements(got), placements(sent)) << "each swim in an event like the sender's";
    EXPECT_EQ(got.athletes.size(), sent.athletes.size());
}

// The swims of a meet reach the other computer before the meet does. Held
// for it, or filed in holders and taken out of them when it comes, each
// ends in the sender's meet and an event like the sender's, no holder meet
// stays, and nothing is left to send on either side.
TEST(LoopbackTest, SwimsThatComeBeforeTheirMeetEndInItAsTheSenderPlacedThem)
{
    // The flag is passed to sendOnce as its last argument. With true, swims whose meet is absent
    // are held back; with false they are filed in holder meets at once.
    struct Row {
        const char* name;
        bool hold;
    };
    for (const Row& row : {Row{"the swims wait for their meet", true},
                           Row{"swims filed in holders go into their meet when it arrives", false}}) {
        SCOPED_TRACE(row.name);
        // Scheduler and sides are made anew for each row, so the second case does not find meets
        // or ledgers left by the first.
        ManualScheduler scheduler;
        SyncSide a(qvl::decodeDatabase(readFixture(QStringLiteral("sync/meet.rurozu"))));
        SyncSide b;
        const QDateTime when = QDateTime(QDate(2026, 3, 9), QTime(9, 0), Qt::UTC);
        TeamsSyncMapping teams;
        teams.clock = fixedSyncClock(when);
        SwimsSyncMapping swims;
        swims.clock = fixedSyncClock(when);
        // Without any swims the comparisons of counts below would hold with nothing sent.
        ASSERT_FALSE(a.store.db().results.isEmpty());

        auto teamsA = a.adapter(SyncDataset::teams, teams);
        auto teamsB = b.adapter(SyncDataset::teams, teams);
        // The teams cross before the swims, so that the meet is the one thing the swims still
        // lack. The held case relies on this when it expects each swim to wait for the meet's
        // record.
        sendOnce(scheduler, *teamsA, a.ledgers[SyncDataset::teams], *teamsB, b.ledgers[SyncDataset::teams], when);

        // Both adapters stay in use to the end of the row: the one that receives the swims early
        // is also the one that places them once the meet is there.
        auto swimsA = a.adapter(SyncDataset::swimResults, swims);
        auto swimsB = b.adapter(SyncDataset::swimResults, swims);
        SyncLedger& swimLedgerB = b.ledgers[SyncDataset::swimResults];
        const LoopbackStep early =
            sendOnce(scheduler, *swimsA, a.ledgers[SyncDataset::swimResults], *swimsB, swimLedgerB, when, row.hold);
        ASSERT_TRUE(early.diff);
        // Each swim is a record of its own, which is why the number of waiting records can be
        // compared with the number of results below.
        ASSERT_EQ(qsizetype(early.diff->changed.size()), a.store.db().results.size());
        if (row.hold) {
            EXPECT_EQ(qsizetype(early.outcome.awaiting.size()), a.store.db().results.size());
            for (const auto& [key, awaited] : early.outcome.awaiting)
                EXPECT_EQ(awaited, syncRecordName(SyncDataset::meets, uuidText(a.store.db().meets.at(0).id)));
            EXPECT_TRUE(b.store.db().results.isEmpty()) << "nothing placed meanwhile";
            EXPECT_TRUE(b.store.db().meets.isEmpty()) << "no holder meet";
            EXPECT_TRUE(swimLedgerB.entries.empty()) << "nothing taken as synced";
        } else {
            EXPECT_TRUE(early.outcome.awaiting.empty());
            EXPECT_FALSE(b.shadows->ids().containerMeets.empty()) << "filed in holders";
        }

        auto meetsA = a.adapter(SyncDataset::meets, MeetsSyncMapping());
        auto meetsB = b.adapter(SyncDataset::meets, MeetsSyncMapping());
        sendOnce(scheduler, *meetsA, a.ledgers[SyncDataset::meets], *meetsB, b.ledgers[SyncDataset::meets], when);

        if (row.hold) {
            // What waited is tried again once the meet is here.
            std::vector<IncomingRecord> waiting;
            // The waiting records are built again from the payloads of the first send, found under
            // the same keys in its diff. Nothing new is read from the sender.
            for (const auto& [key, awaited] : early.outcome.awaiting)
                waiting.push_back(incomingRecord(key, early.diff->changed.at(key), when));
            SyncApplyOptions options;
            // Holding stays on for the second try, so a swim that still did not find its meet
            // would show up in awaiting and not disappear into a holder.
            options.holdForAwaited = true;
            // The ledger passed in replaces the one of side b, so the last localDiff compares with
            // the state after the swims were placed.
            options.commitLedger = [&swimLedgerB](const SyncLedger& ledger) {
                swimLedgerB = ledger;
                return true;
            };
            const ApplyOutcome placed = runTask(scheduler, swimsB->apply(std::move(waiting), {}, swimLedgerB, options));
            EXPECT_TRUE(placed.awaiting.empty());
            EXPECT_TRUE(placed.unapplied.empty());
        } else {
            // The number returned has to equal the number of swims sent, so all of them leave
            // their holders in this one call.
            EXPECT_EQ(swimsB->placeKeptApart(swimLedgerB), a.store.db().results.size());
        }

        // From here on both rows must have reached the same end, whichever way the swims took.
        EXPECT_EQ(placements(b.store.db()), placements(a.store.db()));
        EXPECT_TRUE(b.shadows->ids().containerMeets.empty()) << "no holder meet is left";
        EXPECT_EQ(b.store.db().meets.size(), a.store.db().meets.size());
        for (auto [adapter, ledger] : {std::pair{swimsA, &a.ledgers[SyncDataset::swimResults]},
                                       std::pair{swimsB, &swimLedgerB}}) {
            const auto again = runTask(scheduler, adapter->localDiff(ledger->entries));
            ASSERT_TRUE(again);
            for (const auto& [key, payload] : again->changed)
                ADD_FAILURE() << "still sends " << key.toStdString() << ": " << payload.toStdString();
        }
        for (auto [adapter, ledger] : {std::pair{meetsA, &a.ledgers[SyncDataset::meets]},
                                       std::pair{meetsB, &b.ledgers[SyncDataset::meets]}}) {
            const auto again = runTask(scheduler, adapter->localDiff(ledger->entries));
            ASSERT_TRUE(again);
            for (const auto& [key, payload] : again->changed)
                ADD_FAILURE() << "still sends meet " << key.toStdString();
        }
    }
}

} // namespace loopback_test
} // namespace qvl
