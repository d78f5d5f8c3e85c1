// Two computers working on one imported results file for a while: seeded
// random edits on both, synced in rounds, leave both with the same data,
// conflict copies only where both changed the same member, and nothing left
// to send.

#include "sync/engine/two_computers_support.h"
#include "store/document/document_files.h"

#include "io/hy3_import.h"
#include "store/edits/database_operations.h"
#include "store/document/text_decoding.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <random>

namespace engine_random_edits_test {

using namespace two_computers_support;

class RandomEditsTest : public TwoComputers {
protected:
    // Both computers on imported files: A imports them and goes up, B
    // joins with an empty database.
    void joinOverImportedFiles(const QStringList& fixtures)
    {
        TeamDatabase db = DatabaseStore::newDatabase();
        for (const QString& fixture : fixtures)
            importHY3File(HY3File::parse(decodeTextFile(readFixture(fixture))), fixture.section(QLatin1Char('/'), -1),
                          db, ImportOptions());
        a->store.files().openDatabase(writeDatabase(db, QStringLiteral("A.rurozu")));
        startEngine(*a);
        turnOn(*a);
        syncBoth();
        b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
        startEngine(*b);
        turnOn(*b);
        syncBoth();
    }

    static void edit(Computer& c, const std::function<void(TeamDatabase&)>& change)
    {
        ASSERT_TRUE(c.store.mutate(QStringLiteral("Edit"), change)) << c.name.toStdString();
    }

    // Deletes a meet with everything in it and puts it back through the
    // held deletion's question, as the user would; false when nothing was
    // held (today only its swims' removal waits for the answer).
    bool deleteMeetAndPutItBack(Computer& c, const QUuid& meet)
    {
        edit(c, [&meet](TeamDatabase& db) { removeMeets(db, {meet}); });
        for (int i = 0; i < 20 && !c.sync->heldDeletion(); ++i)
            run(1000ms);
        if (!c.sync->heldDeletion())
            return false;
        c.sync->keeping().keepHeldDeletion();
        return true;
    }

    // A imports, both sync, then a hundred seeded edits on both sides in
    // rounds, and the checks; `withAMeetDeletion`: A also deletes a meet in
    // one round and puts it back.
    void hundredEdits(bool withAMeetDeletion);
};

std::optional<QUuid> athleteTeam(const TeamDatabase& db, const QUuid& athlete)
{
    for (const Athlete& x : db.athletes) {
        if (x.id == athlete)
            return x.teamID;
    }
    return std::nullopt;
}

template <typename List>
std::map<QUuid, QJsonObject> byID(const List& list)
{
    std::map<QUuid, QJsonObject> out;
    for (const auto& record : list)
        out.emplace(record.id, record.toJson().toObject());
    return out;
}

void RandomEditsTest::hundredEdits(bool withAMeetDeletion)
{
    // A meet's entries and another meet's results.
    joinOverImportedFiles({QStringLiteral("hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3"),
                           QStringLiteral("hytek/mm4_ymca_col92_division_citizenship.hy3")});
    ASSERT_FALSE(b->store.db().athletes.isEmpty());
    ASSERT_FALSE(b->store.db().entries.isEmpty());
    ASSERT_FALSE(b->store.db().results.isEmpty());

    // The team with the most athletes: A edits the even ones, B the odd.
    std::vector<QUuid> team;
    {
        std::map<QUuid, std::vector<QUuid>> byTeam;
        for (const Athlete& x : a->store.db().athletes) {
            if (x.teamID)
                byTeam[*x.teamID].push_back(x.id);
        }
        for (const auto& [teamID, athletes] : byTeam) {
            if (athletes.size() > team.size())
                team = athletes;
        }
    }
    ASSERT_GE(team.size(), 6u);
    const QUuid teamID = *athleteTeam(a->store.db(), team[0]);
    std::vector<QUuid> swims;
    for (const SwimResult& swim : a->store.db().results)
        swims.push_back(swim.id);
    const QUuid swimsMeet = a->store.db().results.first().meetID;

    std::mt19937 random(126);
    const auto pick = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    int collisions = 0;
    int edits = 0;
    int heldMeets = 0;
    for (int round = 0; edits < 100; ++round) {
        a->sync->reporting().setNotice(std::nullopt);
        b->sync->reporting().setNotice(std::nullopt);
        for (int side = 0; side < 2; ++side) {
            Computer& c = side == 0 ? *a : *b;
            for (int n = 0; n < 5 && edits < 100; ++n, ++edits) {
                const QString tag = QStringLiteral("%1%2-%3").arg(c.name).arg(round).arg(n);
                // Athletes and swims of this side only: edits that do not
                // collide, however the rounds interleave.
                const QUuid athlete = team[(pick(team.size() / 2) * 2 + size_t(side)) % team.size()];
                switch (pick(5)) {
                case 0:
                    edit(c, [&](TeamDatabase& db) {
                        for (Athlete& x : db.athletes) {
                            if (x.id == athlete)
                                x.firstName = QStringLiteral("First ") + tag;
                        }
                    });
                    break;
                case 1: {
                    if (swims.empty())
                        break;
                    const QUuid swim = swims[(pick(swims.size() / 2 + 1) * 2 + size_t(side)) % swims.size()];
                    edit(c, [&](TeamDatabase& db) {
                        for (SwimResult& s : db.results) {
                            if (s.id == swim && s.time > 0)
                                s.time = std::round((s.time + 0.01 * double(1 + pick(90))) * 100) / 100;
                        }
                    });
                    break;
                }
                case 2:
                    edit(c, [&](TeamDatabase& db) {
                        PracticeCalendarEntry practice;
                        practice.date = QDateTime(QDate(2026, 1, 5).addDays(round * 2 + side), QTime(0, 0));
                        practice.teamID = teamID;
                        practice.title = QStringLiteral("Practice ") + tag;
                        practice.body = QStringLiteral("10x100 on 1:30");
                        db.practiceEntries.append(practice);
                    });
                    break;
                case 3:
                    edit(c, [&](TeamDatabase& db) {
                        AttendanceSessionEntry day;
                        day.date = QDateTime(QDate(2026, 2, 2).addDays(edits), QTime(0, 0));
                        day.session = side == 0 ? AttendanceSession::am : AttendanceSession::pm;
                        day.teamID = teamID;
                        for (const QUuid& id : {athlete, team[0]}) {
                            AttendanceMark mark;
                            mark.athleteID = id;
                            mark.codeToken = pick(2) ? QStringLiteral("P") : QStringLiteral("AE");
                            day.records.push_back(mark);
                        }
                        db.attendanceSessions.append(day);
                    });
                    break;
                case 4:
                    edit(c, [&](TeamDatabase& db) {
                        for (Athlete& x : db.athletes) {
                            if (x.id == athlete)
                                x.middleName = QStringLiteral("M") + tag;
                        }
                    });
                    break;
                }
            }
            run(1000ms);
        }
        // Now and then both change the same member: the later wins and the
        // other is kept as a copy.
        if (round % 4 == 1) {
            for (Computer* each : {a.get(), b.get()}) {
                edit(*each, [&](TeamDatabase& db) {
                    for (Athlete& x : db.athletes) {
                        if (x.id == team[0])
                            x.lastName = QStringLiteral("Last %1%2").arg(each->name).arg(round);
                    }
                });
                ++edits;
            }
            ++collisions;
        }
        // Once: A deletes the meet of the swims, and puts it back.
        if (round == 4 && withAMeetDeletion) {
            heldMeets += deleteMeetAndPutItBack(*a, swimsMeet) ? 1 : 0;
            ++edits;
        }
        syncBoth();
    }
    syncBoth();
    if (withAMeetDeletion) {
        EXPECT_EQ(heldMeets, 1) << "the meet's deletion waited for the answer";
    }

    // The same data on both, collection by collection.
    const TeamDatabase& x = a->store.db();
    const TeamDatabase& y = b->store.db();
    // (A team's type is this computer's own; the phone has no place for it.)
    const auto teams = [](const TeamDatabase& db) {
        auto kept = byID(db.teams);
        for (auto& [id, o] : kept)
            o.remove(QStringLiteral("teamType"));
        return kept;
    };
    EXPECT_TRUE(teams(x) == teams(y));
    const auto athletes = [](const TeamDatabase& db) {
        std::map<QUuid, QString> names;
        for (const Athlete& one : db.athletes)
            names[one.id] = one.firstName + QLatin1Char('|') + one.middleName + QLatin1Char('|') + one.lastName;
        return names;
    };
    EXPECT_TRUE(athletes(x) == athletes(y));
    EXPECT_EQ(x.meets.size(), y.meets.size());
    EXPECT_EQ(x.entries.size(), y.entries.size());
    EXPECT_EQ(x.results.size(), y.results.size());
    EXPECT_EQ(x.practiceEntries.size(), y.practiceEntries.size());
    EXPECT_EQ(x.attendanceSessions.size(), y.attendanceSessions.size());
    // Every swim and entry in the same meet and event on both, each meet's
    // events one list, and no holder meet.
    EXPECT_EQ(differences(), "");
    EXPECT_TRUE(holdersOf(*a).empty() && holdersOf(*b).empty()) << "no holder meet";
    EXPECT_TRUE(currentPayloads(*a->sync) == currentPayloads(*b->sync));
    EXPECT_TRUE(ledgerPayloads(*a->sync) == ledgerPayloads(*b->sync));

    // Copies only where both changed one member: for each such pair the
    // computer whose edit lost keeps its own version, and the one whose
    // edit won may keep the other's too when it settled the conflict.
    int lost = 0;
    int won = 0;
    for (Computer* c : {a.get(), b.get()}) {
        for (const ConflictCopy& copy : c->sync->conflictCopies()) {
            if (!copy.justInCase)
                ++(copy.fromOtherDevice ? won : lost);
        }
    }
    EXPECT_EQ(lost, collisions);
    EXPECT_LE(won, collisions);

    // A last Sync Now on each sends nothing.
    EXPECT_EQ(changesLeftToSend(*a), 0);
    EXPECT_EQ(changesLeftToSend(*b), 0);
}

TEST_F(RandomEditsTest, AHundredEditsOnBothComputersEndTheSameOnBoth)
{
    hundredEdits(false);
}

// The same with a meet deleted on A and put back through the held
// deletion's question: the meet waits with its swims, and putting them back
// restores the meet itself, so both computers end with the same meets and
// nothing is copied or left to send.
TEST_F(RandomEditsTest, AHundredEditsWithAMeetDeletedAndPutBackEndTheSameOnBoth)
{
    hundredEdits(true);
}

} // namespace engine_random_edits_test
