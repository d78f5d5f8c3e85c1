// Real results and entries files imported on one computer, then synced once
// through the real adapters into an empty database: the second computer
// holds what the first does, collection by collection, and a second diff on
// either side has nothing to send.

#include "adapter_test_support.h"

#include "io/hy3_import.h"
#include "sync/adapter/sync_counts.h"
#include "io/sdif_import.h"
#include "store/text_decoding.h"

#include "common/test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <cmath>

namespace qvl {
namespace results_files_loopback_test {

using namespace qvl::test;

TeamDatabase imported(const QString& fixture)
{
    TeamDatabase db = DatabaseStore::newDatabase();
    const QString text = decodeTextFile(readFixture(fixture));
    const QString name = fixture.section(QLatin1Char('/'), -1);
    if (fixture.endsWith(QLatin1String(".cl2"), Qt::CaseInsensitive))
        importSDIFFile(SDIFFile::parse(text), name, db, ImportOptions());
    else
        importHY3File(HY3File::parse(text), name, db, ImportOptions());
    return db;
}

// The mapping of each dataset, with the one moment of the sync for the
// mappings that stamp records.
template <typename Visit>
void withMapping(SyncDataset dataset, const QDateTime& now, Visit&& visit)
{
    const auto stamped = [&now](auto mapping) {
        mapping.clock = fixedSyncClock(now);
        return mapping;
    };
    switch (dataset) {
    case SyncDataset::teams:
        return visit(stamped(TeamsSyncMapping()));
    case SyncDataset::meets:
        return visit(MeetsSyncMapping());
    case SyncDataset::teamRecords:
        return visit(RecordsSyncMapping());
    case SyncDataset::timeStandards:
        return visit(stamped(StandardsSyncMapping()));
    case SyncDataset::facilities:
        return visit(FacilitiesSyncMapping());
    case SyncDataset::swimResults:
        return visit(stamped(SwimsSyncMapping()));
    case SyncDataset::practiceEntries:
        return visit(PracticeEntriesSyncMapping());
    case SyncDataset::practiceGroups:
        return visit(PracticeGroupsSyncMapping());
    case SyncDataset::attendanceSessions:
        return visit(AttendanceDaysSyncMapping());
    case SyncDataset::attendanceCodes:
        return visit(AttendanceCodesSyncMapping());
    }
}

// The records of one collection by ID, as stored.
template <typename List>
std::map<QString, QJsonObject> byID(const List& list)
{
    std::map<QString, QJsonObject> out;
    for (const auto& record : list)
        out.emplace(uuidText(record.id), record.toJson().toObject());
    return out;
}

// What a record is on the receiving side at best: the members the phone's
// records have no place for stay on the computer that has them (the sync
// pane lists them), local stamps are the receiving side's own, and texts
// and times are compared as the wire carries them.
using Normalize = void (*)(QJsonObject&);

void athleteAsSynced(QJsonObject& o)
{
    o.remove(QStringLiteral("preferredName"));
    o.remove(QStringLiteral("lastUpdated"));
    // With a birth date the age is worked out on each side from its own
    // age-up day.
    if (o.contains(QStringLiteral("birthDate")))
        o.remove(QStringLiteral("age"));
    // The phone writes "FR" for a school year of none.
    QString year = o.value(QStringLiteral("schoolYear")).toString().trimmed();
    if (year == QLatin1String("FR"))
        year.clear();
    o.insert(QStringLiteral("schoolYear"), year);
}

void teamAsSynced(QJsonObject& o)
{
    o.remove(QStringLiteral("teamType"));
}

void meetAsSynced(QJsonObject& o)
{
    // The phone knows the course, not the course mode ("LO").
    QJsonObject mode = o.value(QStringLiteral("courseMode")).toObject();
    mode.insert(QStringLiteral("raw"), mode.value(QStringLiteral("raw")).toString().left(1));
    o.insert(QStringLiteral("courseMode"), mode);
}

void eventAsSynced(QJsonObject& o)
{
    o.remove(QStringLiteral("diveBoard"));
    o.remove(QStringLiteral("numDives"));
}

void entryAsSynced(QJsonObject& o)
{
    o.remove(QStringLiteral("createdAt"));
    if (o.contains(QStringLiteral("customTime")))
        o.insert(QStringLiteral("customTime"), std::round(o.value(QStringLiteral("customTime")).toDouble() * 100) / 100);
}

void swimAsSynced(QJsonObject& o)
{
    o.remove(QStringLiteral("diveBoard"));
}

std::map<QString, QJsonObject> normalized(std::map<QString, QJsonObject> records, Normalize normalize)
{
    for (auto& [id, record] : records)
        normalize(record);
    return records;
}

// Every difference of two collections, one line per record and member.
std::vector<std::string> differences(const char* collection, const std::map<QString, QJsonObject>& sent,
                                     const std::map<QString, QJsonObject>& got)
{
    std::vector<std::string> out;
    for (const auto& [id, record] : sent) {
        const auto it = got.find(id);
        if (it == got.end()) {
            out.push_back(std::string(collection) + " " + id.toStdString() + ": missing");
            continue;
        }
        QStringList keys = record.keys() + it->second.keys();
        keys.removeDuplicates();
        for (const QString& key : keys) {
            if (record.value(key) == it->second.value(key))
                continue;
            const auto text = [](const QJsonValue& v) {
                return QJsonDocument(QJsonObject{{QStringLiteral("v"), v}}).toJson(QJsonDocument::Compact).toStdString();
            };
            out.push_back(std::string(collection) + " " + id.toStdString() + " ." + key.toStdString() + ": "
                          + text(record.value(key)) + " vs " + text(it->second.value(key)));
        }
    }
    for (const auto& [id, record] : got) {
        if (!sent.contains(id))
            out.push_back(std::string(collection) + " " + id.toStdString() + ": made on arrival");
    }
    return out;
}

// An event by what it is rather than by its ID: result events that the
// phone sees as one event cross as one, and are made again on arrival with
// IDs of their own.
QString eventKey(const Meet& meet, const MeetEvent& event)
{
    return uuidText(meet.id) + QLatin1Char('|') + rawValue(event.kind) + QLatin1Char('|')
        + QString::number(event.number) + event.letter + QLatin1Char('|') + rawValue(event.gender)
        + rawValue(event.stroke) + QString::number(event.distance) + QLatin1Char('|')
        + QString::number(event.lowAge) + QLatin1Char('-') + QString::number(event.highAge)
        + (event.isRelay ? QStringLiteral("R") : QString());
}

std::map<QString, QJsonObject> eventsOf(const TeamDatabase& db)
{
    std::map<QString, QJsonObject> out;
    for (const Meet& meet : db.meets) {
        for (const MeetEvent& event : meet.events) {
            QJsonObject o = event.toJson().toObject();
            if (event.kind == EventKind::result)
                o.remove(QStringLiteral("id"));
            out.emplace(eventKey(meet, event), o);
        }
    }
    return out;
}

// The swims, each naming its event by what the event is.
std::map<QString, QJsonObject> swimsOf(const TeamDatabase& db)
{
    QHash<QUuid, QString> keys;
    for (const Meet& meet : db.meets) {
        for (const MeetEvent& event : meet.events)
            keys.insert(event.id, eventKey(meet, event));
    }
    std::map<QString, QJsonObject> out;
    for (const SwimResult& swim : db.results) {
        QJsonObject o = swim.toJson().toObject();
        if (swim.eventID)
            o.insert(QStringLiteral("eventID"), keys.value(*swim.eventID, QStringLiteral("no such event")));
        out.emplace(uuidText(swim.id), o);
    }
    return out;
}

std::map<QString, QJsonObject> meetsOf(const TeamDatabase& db)
{
    std::map<QString, QJsonObject> out;
    for (const Meet& meet : db.meets) {
        QJsonObject o = meet.toJson().toObject();
        o.remove(QStringLiteral("events"));
        out.emplace(uuidText(meet.id), o);
    }
    return out;
}

std::string fileCaseName(const ::testing::TestParamInfo<const char*>& info)
{
    static const char* const names[] = {"Mm4Ymca",        "Mm2MultiTeam",   "Mm5RelayAlternates", "Sec2019",
                                        "PgSoudertonHy3", "TennEntriesHy3", "PgSoudertonCl2",     "TennEntriesCl2",
                                        "SampleRoster"};
    return names[info.index];
}

class ResultsFileLoopback : public ::testing::TestWithParam<const char*> {};

TEST_P(ResultsFileLoopback, OneSyncIntoAnEmptyDatabaseHoldsTheSameRecordsAndSettles)
{
    ManualScheduler scheduler;
    SyncSide a(imported(QString::fromUtf8(GetParam())));
    SyncSide b(DatabaseStore::newDatabase());
    ASSERT_FALSE(a.store.db().results.isEmpty() && a.store.db().athletes.isEmpty());
    const QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);

    for (const auto& c : EnumTraits<SyncDataset>::cases) {
        withMapping(c.value, now, [&](const auto& mapping) {
            SCOPED_TRACE(rawValue(c.value).toStdString());
            auto from = a.adapter(c.value, mapping);
            auto to = b.adapter(c.value, mapping);
            const LoopbackStep step = sendOnce(scheduler, *from, a.ledgers[c.value], *to, b.ledgers[c.value], now);
            ASSERT_TRUE(step.diff);
            EXPECT_TRUE(step.outcome.unapplied.empty());
        });
    }
    // The next Sync Now on either side, once every dataset has arrived.
    for (const auto& c : EnumTraits<SyncDataset>::cases) {
        withMapping(c.value, now, [&](const auto& mapping) {
            for (SyncSide* side : {&a, &b}) {
                SCOPED_TRACE(rawValue(c.value).toStdString() + (side == &a ? " on A" : " on B"));
                auto adapter = side->adapter(c.value, mapping);
                const auto again = runTask(scheduler, adapter->localDiff(side->ledgers[c.value].entries));
                ASSERT_TRUE(again);
                int shown = 0;
                for (const auto& [key, payload] : again->changed) {
                    if (++shown <= 3)
                        ADD_FAILURE() << "still sends " << key.toStdString() << ": " << payload.left(600).toStdString();
                }
                EXPECT_EQ(again->changed.size(), 0u);
                EXPECT_TRUE(again->deleted.empty());
            }
        });
    }

    const TeamDatabase& sent = a.store.db();
    const TeamDatabase& got = b.store.db();
    std::vector<std::string> all;
    const auto add = [&all](std::vector<std::string> lines) { all.insert(all.end(), lines.begin(), lines.end()); };
    const auto compare = [&](const char* collection, const auto& of, Normalize normalize) {
        add(differences(collection, normalized(of(sent), normalize), normalized(of(got), normalize)));
    };
    compare("team", [](const TeamDatabase& db) { return byID(db.teams); }, teamAsSynced);
    compare("athlete", [](const TeamDatabase& db) { return byID(db.athletes); }, athleteAsSynced);
    compare("meet", meetsOf, meetAsSynced);
    compare("event", eventsOf, eventAsSynced);
    compare("entry", [](const TeamDatabase& db) { return byID(db.entries); }, entryAsSynced);
    compare("swim", swimsOf, swimAsSynced);
    for (size_t i = 0; i < all.size() && i < 40; ++i)
        ADD_FAILURE() << all[i];
    EXPECT_EQ(all.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, ResultsFileLoopback,
    ::testing::Values("hytek/mm4_ymca_col92_division_citizenship.hy3", "hytek/mm2_2_0fg_relay_multi_team.hy3",
                      "hytek/mm5_8_0fd_relay_alternates.hy3",
                      "hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University "
                      "of  Knox-SE-001.hy3",
                      "hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3",
                      "hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3",
                      "sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2",
                      "sdif/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.CL2",
                      "hytek/Sample Roster.HY3"),
    fileCaseName);

// ---- Each field of a team and of its athletes ------------------------------

// How a field fares: it travels (what one computer sets, the other gets), or
// it stays on this computer (an arriving record leaves the local value; the
// sync pane's computer-only card names it where the card has a line for
// it), or it is no field of its own (keys, stamps, values each side works
// out).
enum class Fare { travels, staysHere, notSent };

template <typename Record>
struct FieldRow {
    const char* field;
    Fare fare;
    std::function<void(Record&)> set;
    const char* cardWords = nullptr;
};

TEST(FieldTable, EachFieldOfATeamAndItsAthletesTravelsOrStaysHere)
{
    const Fare T = Fare::travels, S = Fare::staysHere, N = Fare::notSent;
    const QDateTime day(QDate(2011, 5, 6), QTime(0, 0), Qt::UTC);
    const QUuid otherTeam = QUuid::fromString(QStringLiteral("{7E000000-0000-4000-8000-00000000000F}"));
    using A = Athlete;
    const std::vector<FieldRow<A>> athleteRows = {
        {"id", N, nullptr}, {"teamID", N, nullptr}, {"age", N, nullptr}, {"lastUpdated", N, nullptr},
        {"lastName", T, [](A& a) { a.lastName = QStringLiteral("Acker"); }},
        {"firstName", T, [](A& a) { a.firstName = QStringLiteral("Randolph"); }},
        {"middleName", T, [](A& a) { a.middleName = QStringLiteral("Q"); }},
        {"gender", T, [](A& a) { a.gender = a.gender == Gender::female ? Gender::male : Gender::female; }},
        {"birthDate", T, [&day](A& a) { a.birthDate = day; }},
        {"registrationID", T, [](A& a) { a.registrationID = QStringLiteral("050611RANQACKE"); }},
        {"schoolYear", T, [](A& a) { a.schoolYear = QStringLiteral("SO"); }},
        {"hsGradYear", T, [](A& a) { a.hsGradYear = 2029; }},
        {"yearOfGraduation", T, [](A& a) { a.yearOfGraduation = 2030; }},
        {"isInactive", T, [](A& a) { a.isInactive = !a.isInactive; }},
        {"federationID", T, [](A& a) { a.federationID = QStringLiteral("F-77"); }},
        {"nameKana", T, [](A& a) { a.nameKana = QStringLiteral("\u30A2\u30C3\u30AB\u30FC"); }},
        {"manualAge", T, [](A& a) { a.manualAge = 14; }},
        {"preferredName", S, [](A& a) { a.preferredName = QStringLiteral("Leo"); }, "preferred name"},
        {"primary", S, [](A& a) { a.primary.city = QStringLiteral("Knoxville"); }, "contact details"},
        {"secondary", S, [](A& a) { a.secondary.city = QStringLiteral("Nashville"); }, "contact details"},
        {"medical", S, [](A& a) { a.medical.condition = QStringLiteral("Asthma"); }, "medical details"},
        {"goals", S, [](A& a) { a.goals = {GoalTime{QUuid::createUuid(), Course::scy, Stroke::free, 100, 55.5, {}}}; },
         "goal times"},
        {"team2ID", S, [&otherTeam](A& a) { a.team2ID = otherTeam; }},
        {"team3ID", S, [&otherTeam](A& a) { a.team3ID = otherTeam; }},
        {"groupCode", S, [](A& a) { a.groupCode = QStringLiteral("SR"); }},
        {"subgroupCode", S, [](A& a) { a.subgroupCode = QStringLiteral("D1"); }},
        {"wmGroupCode", S, [](A& a) { a.wmGroupCode = QStringLiteral("WM"); }},
        {"wmSubgroupCode", S, [](A& a) { a.wmSubgroupCode = QStringLiteral("W2"); }},
        {"isForeign", S, [](A& a) { a.isForeign = !a.isForeign; }},
        {"isDiveCertified", S, [](A& a) { a.isDiveCertified = !a.isDiveCertified; }},
        {"isHidden", S, [](A& a) { a.isHidden = !a.isHidden; }},
        {"joinedDate", S, [&day](A& a) { a.joinedDate = day.addYears(10); }},
        {"athleteCell", S, [](A& a) { a.athleteCell = QStringLiteral("865-555-0100"); }},
        {"athleteEmail", S, [](A& a) { a.athleteEmail = QStringLiteral("leo@example.org"); }},
        {"includeAthleteEmail", S, [](A& a) { a.includeAthleteEmail = !a.includeAthleteEmail; }},
        {"registration", S, [](A& a) { a.registration.year = 2026; }},
        {"recruiting", S, [](A& a) { a.recruiting.gpa = QStringLiteral("3.9"); }},
        {"customValues", S, [](A& a) { a.customValues[0] = QStringLiteral("Left-handed"); }},
        {"notes", S, [](A& a) { a.notes = QStringLiteral("Moves up in May"); }},
        {"disabilityCode", S, [](A& a) { a.disabilityCode = QStringLiteral("S9"); }},
        {"paraClasses", S, [](A& a) { a.paraClasses = QStringLiteral("S9 SB8"); }},
        {"trainingGroup", S, [](A& a) { a.trainingGroup = QStringLiteral("Gold"); }},
        {"dsvGenderD", S, [](A& a) { a.dsvGenderD = true; }},
    };
    const std::vector<FieldRow<Team>> teamRows = {
        {"id", N, nullptr},
        {"name", T, [](Team& t) { t.name = QStringLiteral("Foothill Aquatics"); }},
        {"code", T, [](Team& t) { t.code = QStringLiteral("FHIL"); }},
        {"shortName", T, [](Team& t) { t.shortName = QStringLiteral("Foothill"); }},
        {"lsc", T, [](Team& t) { t.lsc = QStringLiteral("PC"); }},
        {"practiceNotes", T, [](Team& t) { t.practiceNotes = QStringLiteral("Pool closed Fridays"); }},
        {"seasonStart", T, [&day](Team& t) { t.seasonStart = day.addYears(15); }},
        {"seasonEnd", T, [&day](Team& t) { t.seasonEnd = day.addYears(16); }},
        {"teamType", S, [](Team& t) { t.teamType = TeamType::masters; }},
        {"registration", S, [](Team& t) { t.registration = RegistrationType::uss; }},
        {"divisionCode", S, [](Team& t) { t.divisionCode = QStringLiteral("D2"); }},
        {"mailTo", S, [](Team& t) { t.mailTo = QStringLiteral("Coach"); }},
        {"address", S, [](Team& t) { t.address = QStringLiteral("1 Pool Rd"); }},
        {"city", S, [](Team& t) { t.city = QStringLiteral("Los Altos"); }},
        {"state", S, [](Team& t) { t.state = QStringLiteral("CA"); }},
        {"zip", S, [](Team& t) { t.zip = QStringLiteral("94022"); }},
        {"country", S, [](Team& t) { t.country = QStringLiteral("CAN"); }},
        {"dayPhone", S, [](Team& t) { t.dayPhone = QStringLiteral("650-555-0101"); }},
        {"evePhone", S, [](Team& t) { t.evePhone = QStringLiteral("650-555-0102"); }},
        {"fax", S, [](Team& t) { t.fax = QStringLiteral("650-555-0103"); }},
        {"email", S, [](Team& t) { t.email = QStringLiteral("team@example.org"); }},
        {"minAge", S, [](Team& t) { t.minAge = 9; }},
        {"notes", S, [](Team& t) { t.notes = QStringLiteral("Two pools"); }},
        {"facilityID", S, [](Team& t) { t.facilityID = QUuid::createUuid(); }},
        {"defaultScoringFormat", S, [](Team& t) { t.defaultScoringFormat = ScoringFormat(); }},
        {"defaultLaneConfig", S, [](Team& t) { t.defaultLaneConfig = LaneConfig(); }},
    };

    // Every field the records write has a row.
    {
        Athlete all;
        Team team;
        for (const auto& row : athleteRows) {
            if (row.set)
                row.set(all);
        }
        for (const auto& row : teamRows) {
            if (row.set)
                row.set(team);
        }
        const auto covered = [](const QJsonObject& o, const auto& rows) {
            QStringList missing;
            for (const QString& key : o.keys()) {
                if (std::none_of(rows.begin(), rows.end(), [&key](const auto& r) { return key == QLatin1String(r.field); }))
                    missing << key;
            }
            return missing;
        };
        EXPECT_EQ(covered(all.toJson().toObject(), athleteRows), QStringList());
        EXPECT_EQ(covered(team.toJson().toObject(), teamRows), QStringList());
    }

    ManualScheduler scheduler;
    SyncSide a(imported(QStringLiteral("hytek/Sample Roster.HY3")));
    SyncSide b(DatabaseStore::newDatabase());
    ASSERT_FALSE(a.store.db().athletes.isEmpty());
    const QUuid athleteID = a.store.db().athletes.first().id;
    const QUuid teamID = *a.store.db().athletes.first().teamID;
    QDateTime now(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    TeamsSyncMapping mapping;
    mapping.clock = fixedSyncClock(now);
    auto fromA = a.adapter(SyncDataset::teams, mapping);
    auto toB = b.adapter(SyncDataset::teams, mapping);
    const auto sync = [&] {
        now = now.addSecs(60);
        const LoopbackStep step = sendOnce(scheduler, *fromA, a.ledgers[SyncDataset::teams], *toB,
                                           b.ledgers[SyncDataset::teams], now);
        ASSERT_TRUE(step.diff);
        EXPECT_TRUE(step.outcome.unapplied.empty());
    };
    sync();
    const auto member = [](SyncSide& side, bool athlete, const QUuid& id, const char* field) -> QJsonValue {
        if (athlete) {
            for (const Athlete& x : side.store.db().athletes) {
                if (x.id == id)
                    return x.toJson().toObject().value(QLatin1String(field));
            }
        } else {
            for (const Team& x : side.store.db().teams) {
                if (x.id == id)
                    return x.toJson().toObject().value(QLatin1String(field));
            }
        }
        return QJsonValue(QStringLiteral("(no such record)"));
    };
    const auto editOn = [](SyncSide& side, const std::function<void(TeamDatabase&)>& change) {
        TeamDatabase db = side.store.db();
        change(db);
        side.store.put(std::move(db));
    };
    const auto check = [&](const auto& rows, bool athlete, const QUuid& id) {
        using Record = std::conditional_t<std::is_same_v<std::decay_t<decltype(rows)>, std::vector<FieldRow<A>>>, A, Team>;
        const auto onRecord = [&](SyncSide& side, const std::function<void(Record&)>& change) {
            editOn(side, [&](TeamDatabase& db) {
                if constexpr (std::is_same_v<Record, A>) {
                    for (Athlete& x : db.athletes) {
                        if (x.id == id)
                            change(x);
                    }
                } else {
                    for (Team& x : db.teams) {
                        if (x.id == id)
                            change(x);
                    }
                }
            });
        };
        for (const auto& row : rows) {
            if (row.fare == Fare::notSent)
                continue;
            SCOPED_TRACE(row.field);
            if (row.fare == Fare::travels) {
                onRecord(a, row.set);
                sync();
                EXPECT_EQ(member(b, athlete, id, row.field), member(a, athlete, id, row.field));
                continue;
            }
            // Set here on B; A sends the record again with another change.
            onRecord(b, row.set);
            const QJsonValue kept = member(b, athlete, id, row.field);
            if constexpr (std::is_same_v<Record, A>)
                onRecord(a, [](A& x) { x.middleName += QLatin1Char('m'); });
            else
                onRecord(a, [](Team& x) { x.shortName += QLatin1Char('s'); });
            sync();
            EXPECT_EQ(member(b, athlete, id, row.field), kept) << "an arriving record blanked it";
            if (row.cardWords) {
                const QStringList card = computerOnlyDataSummary(b.store.db(), b.shadows->ids());
                EXPECT_TRUE(card.join(QLatin1Char('\n')).contains(QLatin1String(row.cardWords))) << card.join(u'|').toStdString();
            }
        }
    };
    check(athleteRows, true, athleteID);
    check(teamRows, false, teamID);
}

} // namespace results_files_loopback_test
} // namespace qvl
