// Real results and entries files imported on one computer, then synced once
// through the real adapters into an empty database: the second computer
// holds what the first does, collection by collection, and a second diff on
// either side has nothing to send.

#include "adapter_test_support.h"

#include "io/hy3_import.h"
#include "io/sdif_import.h"
#include "store/text_decoding.h"

#include "common/test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace results_files_loopback_test
} // namespace qvl
