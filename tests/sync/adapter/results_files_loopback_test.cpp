// Real results and entries files imported on one computer, then synced once
// through the real adapters into an empty database: the second computer
// holds what the first does, collection by collection, and a second diff on
// either side has nothing to send.

#include "adapter_test_support.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"

#include "bench/synthetic_database.h"

#include "io/hy3_import.h"
#include "io/import/lenex_import_run.h"
#include "sync/adapter/adapter_support.h"
#include "sync/mappings/sync_counts.h"
#include "io/sdif_import.h"
#include "store/document/text_decoding.h"
#include "sync/engine/coach_item_record.h"
#include "sync/wire/payload_packing.h"

#include "common/test_support.h"
#include "support/database_comparison.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QLocale>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <type_traits>
#include <cmath>
#include <cstdio>

namespace qvl {
namespace results_files_loopback_test {

using namespace qvl::test;

// A name `imported` reads as a generated database: the benchmarks'
// generator at a small size, with this seed.
const QString generatedPrefix = QStringLiteral("generated-seed-");

TeamDatabase imported(const QString& fixture)
{
    if (fixture.startsWith(generatedPrefix)) {
        bench::SyntheticSizes sizes;
        sizes.athletes = 120;
        sizes.meets = 6;
        sizes.results = 600;
        sizes.seed = fixture.mid(generatedPrefix.size()).toULongLong();
        TeamDatabase db = bench::syntheticDatabase(sizes);
        qvl::upgradeSchemaIfNeeded(db);
        return db;
    }
    TeamDatabase db = DatabaseStore::newDatabase();
    const QString text = decodeTextFile(readFixture(fixture));
    const QString name = fixture.section(QLatin1Char('/'), -1);
    const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
    if (suffix == QLatin1String("rurozu")) {
        // A database of our own, opened as the program opens its file.
        db = qvl::decodeDatabase(readFixture(fixture));
        qvl::upgradeSchemaIfNeeded(db);
    } else if (suffix == QLatin1String("lef") || suffix == QLatin1String("lxf") || suffix.startsWith(QLatin1String("dsv")))
        prepareLenexImport(name, readFixture(fixture), ImportRunSettings{}, db).apply(db);
    else if (suffix == QLatin1String("cl2"))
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

// Where two payloads first differ, as a path and the two values.
std::string firstDifference(const QJsonValue& was, const QJsonValue& now, const std::string& path = "")
{
    const auto text = [](const QJsonValue& v) {
        return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).left(300).toStdString();
    };
    if (was.isObject() && now.isObject()) {
        const QJsonObject x = was.toObject(), y = now.toObject();
        QStringList keys = x.keys() + y.keys();
        keys.removeDuplicates();
        keys.sort();
        for (const QString& key : keys) {
            if (x.value(key) != y.value(key))
                return firstDifference(x.value(key), y.value(key), path + "." + key.toStdString());
        }
        return {};
    }
    if (was.isArray() && now.isArray()) {
        const QJsonArray x = was.toArray(), y = now.toArray();
        // Lists of records are told apart by their IDs, in any order.
        const auto byID = [](const QJsonArray& list) {
            std::map<QString, QJsonValue> out;
            for (const QJsonValue& v : list) {
                if (!v.isObject() || !v.toObject().value(QStringLiteral("id")).isString())
                    return std::map<QString, QJsonValue>();
                out.emplace(v.toObject().value(QStringLiteral("id")).toString(), v);
            }
            return out;
        };
        const auto xs = byID(x), ys = byID(y);
        if (!xs.empty() && xs.size() == size_t(x.size()) && ys.size() == size_t(y.size())) {
            for (const auto& [id, v] : xs) {
                const auto other = ys.find(id);
                if (other == ys.end())
                    return path + "[" + id.toStdString() + "]: gone";
                if (v != other->second)
                    return firstDifference(v, other->second, path + "[" + id.toStdString() + "]");
            }
            if (xs.size() != ys.size())
                return path + ": " + std::to_string(xs.size()) + " vs " + std::to_string(ys.size()) + " records";
            if (x != y)
                return path + ": the same records in another order";
            return {};
        }
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
            if (x.at(i) != y.at(i))
                return firstDifference(x.at(i), y.at(i), path + "[" + std::to_string(i) + "]");
        }
        if (x.size() != y.size())
            return path + ": " + std::to_string(x.size()) + " vs " + std::to_string(y.size()) + " elements";
        return {};
    }
    return path + ": " + text(was) + " vs " + text(now);
}

// Equal values, numbers equal but for the last bits of a double: a time
// read from a file as 115.00999999999999 is the 115.01 the other side reads
// back from its text.
bool sameValue(const QJsonValue& x, const QJsonValue& y)
{
    if (x.isDouble() && y.isDouble())
        return std::abs(x.toDouble() - y.toDouble()) <= 1e-9 * std::max(1.0, std::abs(x.toDouble()));
    if (x.isArray() && y.isArray()) {
        const QJsonArray a = x.toArray(), b = y.toArray();
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!sameValue(a.at(i), b.at(i)))
                return false;
        }
        return true;
    }
    if (x.isObject() && y.isObject()) {
        const QJsonObject a = x.toObject(), b = y.toObject();
        if (a.keys() != b.keys())
            return false;
        for (const QString& key : a.keys()) {
            if (!sameValue(a.value(key), b.value(key)))
                return false;
        }
        return true;
    }
    return x == y;
}

// Every difference of two collections, one line per record and member; the
// listed members are compared only against what the receiving side holds
// of them without its own value (the record's default, with what the
// phone's record carries of them), and the card words of those whose value
// stays behind are gathered in `staying`.
std::vector<std::string> differences(const char* collection, const std::map<QString, QJsonObject>& sent,
                                     const std::map<QString, QJsonObject>& got, std::set<std::string>& staying)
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
            if (isOwnStamp(collection, key))
                continue;
            // With a birth date the age is worked out on each side from its
            // own age-up day; the phone's record has the birth date alone.
            if (std::string(collection) == "athlete" && key == QLatin1String("age")
                && record.contains(QStringLiteral("birthDate")))
                continue;
            const QJsonValue expected = stayingField(collection, key)
                ? heldWithoutOwnValue(collection, key, record.value(key))
                : record.value(key);
            if (stayingField(collection, key) && record.value(key) != expected)
                staying.insert(stayingField(collection, key)->cardWords);
            if (sameValue(expected, it->second.value(key)))
                continue;
            if (std::string(collection) == "entry" && key == QLatin1String("isScratched") && !expected.toBool()
                && !it->second.value(key).toBool())
                continue;
            const auto text = [](const QJsonValue& v) {
                return QJsonDocument(QJsonObject{{QStringLiteral("v"), v}}).toJson(QJsonDocument::Compact).toStdString();
            };
            out.push_back(std::string(collection) + " " + id.toStdString() + " ." + key.toStdString() + ": "
                          + text(expected) + " vs " + text(it->second.value(key)));
        }
    }
    for (const auto& [id, record] : got) {
        if (!sent.contains(id))
            out.push_back(std::string(collection) + " " + id.toStdString() + ": made on arrival");
    }
    return out;
}

std::map<QString, QJsonObject> eventsOf(const TeamDatabase& db)
{
    std::map<QString, QJsonObject> out;
    for (const Meet& meet : db.meets) {
        for (const MeetEvent& event : meet.events) {
            QJsonObject o = event.toJson().toObject();
            o.insert(QStringLiteral("meetID"), uuidText(meet.id));
            out.emplace(uuidText(event.id), o);
        }
    }
    return out;
}

std::map<QString, QJsonObject> meetsOf(const TeamDatabase& db)
{
    std::map<QString, QJsonObject> out;
    for (const Meet& meet : db.meets) {
        QJsonObject o = meet.toJson().toObject();
        o.remove(QStringLiteral("events"));
        // The bonus rule's cut standard by its set's name and level: each
        // computer names a set by an ID of its own.
        if (meet.bonusRule && meet.bonusRule->cutStandardID) {
            QJsonObject rule = o.value(QStringLiteral("bonusRule")).toObject();
            rule.insert(QStringLiteral("cutStandardID"), cutStandardText(*meet.bonusRule->cutStandardID, db));
            o.insert(QStringLiteral("bonusRule"), rule);
        }
        out.emplace(uuidText(meet.id), o);
    }
    return out;
}

std::string fileCaseName(const ::testing::TestParamInfo<const char*>& info)
{
    static const char* const names[] = {"Mm4Ymca",        "Mm2MultiTeam",   "Mm5RelayAlternates", "Sec2019",
                                        "PgSoudertonHy3", "TennEntriesHy3", "PgSoudertonCl2",     "TennEntriesCl2",
                                        "SampleRoster",   "LenexMasters",   "LenexResults",       "DsvMarienberg",
                                        "DsvDresden",     "LetteredSharedNumbersHy3", "LetteredSharedNumbersCl2",
                                        "SwimOffsLetteredHy3", "ClubDatabase"};
    return names[info.index];
}

// Each meet's payload as the computer builds it from its own records alone
// (no payload last synced to take the phone's results from, as when its
// swims were changed there), by key, in comparison form.
std::map<QString, QJsonObject> ownMeetPayloads(const SyncSide& side)
{
    std::map<QString, QJsonObject> out;
    const MeetsSyncMapping mapping;
    SyncContext context(side.store.db(), side.shadows->ids(), {}, std::nullopt);
    for (const QString& key : MeetsSyncMapping::localKeys(context)) {
        const std::optional<MeetSyncItem> item = MeetsSyncMapping::item(key, context);
        if (!item)
            continue;
        const std::optional<QByteArray> bytes
            = canonicalBytes(mapping, mapping.encode(*item, key, nullptr, false, context));
        if (bytes)
            out.emplace(key, QJsonDocument::fromJson(*bytes).object());
    }
    return out;
}

class ResultsFileLoopback : public ::testing::TestWithParam<const char*> {};

void checkOneSyncIntoAnEmptyDatabase(const QString& fixture)
{
    ManualScheduler scheduler;
    SyncSide a(imported(fixture));
    SyncSide b(DatabaseStore::newDatabase());
    ASSERT_FALSE(a.store.db().results.isEmpty() && a.store.db().athletes.isEmpty() && a.store.db().teams.isEmpty());
    const QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);

    std::pair<double, qsizetype> largestRatio{0, 0};
    for (const auto& c : EnumTraits<SyncDataset>::cases) {
        withMapping(c.value, now, [&](const auto& mapping) {
            SCOPED_TRACE(rawValue(c.value).toStdString());
            auto from = a.adapter(c.value, mapping);
            auto to = b.adapter(c.value, mapping);
            const LoopbackStep step = sendOnce(scheduler, *from, a.ledgers[c.value], *to, b.ledgers[c.value], now);
            ASSERT_TRUE(step.diff);
            EXPECT_TRUE(step.outcome.unapplied.empty());
            // Every payload of a real file unpacks within what a peer's
            // payload of its packed size may: the bound refuses blow-ups,
            // never our own items.
            for (const auto& [key, payload] : step.diff->changed) {
                const qsizetype packed = packSyncPayload(payload).size();
                EXPECT_LE(payload.size(), coachItemUnpackedLimit(packed)) << key.toStdString();
                if (double(payload.size()) / double(packed) > largestRatio.first)
                    largestRatio = {double(payload.size()) / double(packed), payload.size()};
            }
        });
    }
    std::printf("[ packing  ] tightest payload of this file packs 1:%.1f (%lld bytes unpacked)\n", largestRatio.first,
                qlonglong(largestRatio.second));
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
                    if (++shown > 3)
                        break;
                    const auto held = side->ledgers[c.value].entries.find(key);
                    const auto last = held == side->ledgers[c.value].entries.end()
                        ? std::nullopt
                        : ledgerPayloadBytes(held->second);
                    std::string apart = last ? firstDifference(QJsonDocument::fromJson(*last).object(),
                                                               QJsonDocument::fromJson(payload).object())
                                             : "nothing held: " + payload.left(600).toStdString();
                    // The same JSON in other bytes: both, where they part.
                    if (apart.empty()) {
                        qsizetype at = 0;
                        while (at < last->size() && at < payload.size() && last->at(at) == payload.at(at))
                            ++at;
                        apart = "the same JSON in other bytes, from byte " + std::to_string(at) + ": "
                            + last->mid(std::max<qsizetype>(0, at - 80), 240).toStdString() + " | "
                            + payload.mid(std::max<qsizetype>(0, at - 80), 240).toStdString();
                    }
                    ADD_FAILURE() << "still sends " << key.toStdString() << ": " << apart;
                }
                EXPECT_EQ(again->changed.size(), 0u);
                EXPECT_TRUE(again->deleted.empty());
            }
        });
    }

    // Records the phone's records have no place for stay whole on A, and
    // A's card names them: athletes go inside their teams, entries inside
    // their events.
    TeamDatabase sent = a.store.db();
    const TeamDatabase& got = b.store.db();
    const QString card = computerOnlyDataSummary(sent, a.shadows->ids()).join(QLatin1Char('\n'));
    {
        std::map<QUuid, std::set<QUuid>> eventsOfMeets;
        for (const Meet& meet : sent.meets) {
            if (!MeetsSyncMapping::takesPart(meet, a.shadows->ids()))
                continue;
            for (const MeetEvent& event : meet.events)
                eventsOfMeets[meet.id].insert(event.id);
        }
        const auto staysWhole = [&](const auto& list, const QUuid& id, const char* words) {
            EXPECT_TRUE(std::none_of(list.begin(), list.end(), [&id](const auto& r) { return r.id == id; }))
                << uuidText(id).toStdString() << " arrived";
            EXPECT_TRUE(card.contains(QLatin1String(words))) << words << " is not in the card: " << card.toStdString();
        };
        sent.athletes.removeIf([&](const Athlete& athlete) {
            if (athlete.teamID)
                return false;
            staysWhole(got.athletes, athlete.id, "athlete not on a team");
            return true;
        });
        sent.entries.removeIf([&](const MeetEntry& entry) {
            if (!entry.eventID)
                staysWhole(got.entries, entry.id, "relay-only swimmer declaration");
            else if (!eventsOfMeets[entry.meetID].contains(*entry.eventID))
                staysWhole(got.entries, entry.id, "left without its event");
            else
                return false;
            return true;
        });
    }
    std::vector<std::string> all;
    const auto add = [&all](std::vector<std::string> lines) { all.insert(all.end(), lines.begin(), lines.end()); };
    std::set<std::string> staying;
    const auto compare = [&](const char* collection, const auto& of) {
        add(differences(collection, of(sent), of(got), staying));
    };
    compare("team", [](const TeamDatabase& db) { return byID(db.teams); });
    compare("athlete", [](const TeamDatabase& db) { return byID(db.athletes); });
    compare("meet", meetsOf);
    compare("event", eventsOf);
    compare("entry", [](const TeamDatabase& db) { return byID(db.entries); });
    compare("swim", [](const TeamDatabase& db) { return byID(db.results); });
    compare("practice entry", [](const TeamDatabase& db) { return byID(db.practiceEntries); });
    compare("practice group", [](const TeamDatabase& db) { return byID(db.practiceGroups); });
    compare("attendance code", [](const TeamDatabase& db) { return byID(db.attendanceCodes); });
    compare("facility", [](const TeamDatabase& db) { return byID(db.facilities); });
    // What stays on A is what A's card shows.
    for (const std::string& words : staying)
        EXPECT_TRUE(card.contains(QString::fromStdString(words))) << words << " is not in the card: " << card.toStdString();
    for (size_t i = 0; i < all.size() && i < 40; ++i)
        ADD_FAILURE() << all[i];
    EXPECT_EQ(all.size(), 0u);
    // The whole comparison too: every swim and entry in the same meet and
    // event, and each meet's events one list in one order (events of one
    // number and several age groups neither folded nor reordered on the
    // way).
    const auto holders = [](const SyncSide& side) {
        return std::set<QString>(side.shadows->ids().containerMeets.begin(), side.shadows->ids().containerMeets.end());
    };
    EXPECT_EQ(joinedLines(databaseDifferences(sent, holders(a), got, holders(b))), "");

    // Either computer builds the phone's meet the same from what it holds:
    // a diver's 1 m and 3 m dives in one phone event stay where they are,
    // whatever order the swims arrived in.
    const std::map<QString, QJsonObject> fromA = ownMeetPayloads(a), fromB = ownMeetPayloads(b);
    EXPECT_EQ(fromA.size(), fromB.size());
    for (const auto& [key, payload] : fromA) {
        const auto other = fromB.find(key);
        if (other == fromB.end()) {
            ADD_FAILURE() << "B builds no meet " << key.toStdString();
            continue;
        }
        EXPECT_EQ(firstDifference(payload, other->second), "") << "meet " << key.toStdString();
    }
}

TEST_P(ResultsFileLoopback, OneSyncIntoAnEmptyDatabaseHoldsTheSameRecordsAndSettles)
{
    checkOneSyncIntoAnEmptyDatabase(QString::fromUtf8(GetParam()));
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
                      "hytek/Sample Roster.HY3", "formats/lenex/sem2004-results.lef",
                      "formats/lenex/lenex-java_example-results.lxf",
                      "formats/dsv/gh-dsvparser-2023-05-14-Marienbe-Pr.DSV6",
                      "formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7",
                      // The youth dual meet and the championship above with
                      // the shapes real meets often have: events 1A-1H of the
                      // relay's number, 40 and 40A of one swim and ages, one
                      // number for the 8 & under, 9-10 and 11-12 races,
                      // swim-offs lettered after their event (prelims,
                      // finals, diving), and athletes whose files give an age
                      // without birth date.
                      "sync/pg-souderton-lettered-shared-numbers.hy3",
                      "sync/pg-souderton-lettered-shared-numbers.cl2", "sync/sec-2019-swim-offs-lettered.hy3",
                      // A coach's own database: teams without a code, a
                      // meet with entry limits, prelims and finals rounds,
                      // relay-only entries, and records left without their
                      // event or team.
                      "reports/club.rurozu"),
    fileCaseName);

// Every database of the program's own among the fixtures, and databases
// the benchmarks' generator makes from several seeds: what the program
// itself writes arrives as it is, each swim and entry in the event it is
// kept in, each event of its kind and rounds, with no event made for them.
std::vector<std::string> ownDatabases()
{
    std::vector<std::string> out;
    QDirIterator files(fixturePath(QString()), {QStringLiteral("*.rurozu")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        out.push_back(QDir(fixturePath(QString())).relativeFilePath(files.next()).toStdString());
    std::sort(out.begin(), out.end());
    for (int seed = 1; seed <= 3; ++seed)
        out.push_back((generatedPrefix + QString::number(seed)).toStdString());
    return out;
}

class OwnDatabaseLoopback : public ::testing::TestWithParam<std::string> {};

TEST_P(OwnDatabaseLoopback, OneSyncIntoAnEmptyDatabaseHoldsTheSameRecordsAndSettles)
{
    checkOneSyncIntoAnEmptyDatabase(QString::fromStdString(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Own, OwnDatabaseLoopback, ::testing::ValuesIn(ownDatabases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (const char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The value without any "diveBoard" member, at any depth.
QJsonValue withoutBoards(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject o = value.toObject();
        o.remove(QStringLiteral("diveBoard"));
        for (auto it = o.begin(); it != o.end(); ++it)
            *it = withoutBoards(*it);
        return o;
    }
    if (value.isArray()) {
        QJsonArray a = value.toArray();
        for (auto it = a.begin(); it != a.end(); ++it)
            *it = withoutBoards(*it);
        return a;
    }
    return value;
}

// ---- Each field of a team and of its athletes ------------------------------

// How a field fares: it travels (what one computer sets, the other gets), or
// it stays on this computer (an arriving record leaves the local value, and
// the sync pane's computer-only card has a line that names it), or it is no
// field of its own (keys, stamps, values each side works out).
enum class Fare { travels, staysHere, notSent };

template <typename Record>
struct FieldRow {
    const char* field;
    Fare fare;
    std::function<void(Record&)> set;
    const char* cardWords = nullptr;
    // Why a travelling field cleared on one computer leaves the other's
    // value (none: the cleared value arrives as well).
    const char* keptWhenCleared = nullptr;
};

// Whether a record of the kind is made with the field empty (no value, "",
// 0, false, an empty list or object), so that setting it as a new record
// has it clears it; a field made with a live value (a date of today) has
// no cleared form.
template <typename Record>
bool clears(const char* field)
{
    const QJsonValue blank = Record().toJson().toObject().value(QLatin1String(field));
    return blank.isUndefined() || blank.isNull() || blank == QJsonValue(QString()) || blank == QJsonValue(0)
        || blank == QJsonValue(false) || blank == QJsonValue(QJsonArray()) || blank == QJsonValue(QJsonObject());
}

// The record with one member as a record of its kind has it when new: the
// field cleared.
template <typename Record>
void clearField(Record& record, const char* field)
{
    QJsonObject o = record.toJson().toObject();
    const QJsonObject blank = Record().toJson().toObject();
    const QString name = QLatin1String(field);
    if (blank.contains(name))
        o.insert(name, blank.value(name));
    else
        o.remove(name);
    record = Record::fromJson(o);
}

// The table's fields that stay here are the one list the loopback test
// leaves out of its comparison, with the same words of the card.
template <typename Rows>
std::string stayingFieldsNotListed(const char* record, const Rows& rows)
{
    QStringList wrong;
    for (const auto& row : rows) {
        const StaysOnAComputer* listed = stayingField(record, QLatin1String(row.field));
        const bool stays = row.fare == Fare::staysHere;
        if (stays != (listed != nullptr) || (stays && QLatin1String(row.cardWords) != QLatin1String(listed->cardWords)))
            wrong << QLatin1String(row.field);
    }
    for (const StaysOnAComputer& listed : fieldsThatStayOnAComputer()) {
        if (std::string(listed.record) == record
            && std::none_of(rows.begin(), rows.end(), [&](const auto& row) { return std::string(row.field) == listed.field; }))
            wrong << QLatin1String(listed.field);
    }
    return wrong.join(u' ').toStdString();
}

TEST(FieldTable, EachFieldOfATeamAndItsAthletesTravelsOrStaysOnAComputer)
{
    const Fare T = Fare::travels, S = Fare::staysHere, N = Fare::notSent;
    const QDateTime day(QDate(2011, 5, 6), QTime(0, 0), Qt::UTC);
    const QUuid otherTeam = QUuid::fromString(QStringLiteral("{7E000000-0000-4000-8000-00000000000F}"));
    using A = Athlete;
    const char* const school = "school, registration and para details";
    const std::vector<FieldRow<A>> athleteRows = {
        {"id", N, nullptr}, {"teamID", N, nullptr}, {"age", N, nullptr}, {"lastUpdated", N, nullptr},
        {"lastName", T, [](A& a) { a.lastName = QStringLiteral("Acker"); }},
        {"firstName", T, [](A& a) { a.firstName = QStringLiteral("Randolph"); }},
        {"middleName", T, [](A& a) { a.middleName = QStringLiteral("Q"); }},
        {"gender", T, [](A& a) { a.gender = a.gender == Gender::female ? Gender::male : Gender::female; }},
        {"birthDate", T, [&day](A& a) { a.birthDate = day; }},
        {"registrationID", T, [](A& a) { a.registrationID = QStringLiteral("050611RANQACKE"); }},
        {"schoolYear", T, [](A& a) { a.schoolYear = QStringLiteral("SO"); }},
        // The phone's stand-in for none, here a real one; and one with a
        // blank kept from a fixed-width file.
        {"schoolYear", T, [](A& a) { a.schoolYear = QStringLiteral("FR"); }},
        {"schoolYear", T, [](A& a) { a.schoolYear = QStringLiteral("JR "); }},
        {"hsGradYear", T, [](A& a) { a.hsGradYear = 2029; }},
        {"yearOfGraduation", T, [](A& a) { a.yearOfGraduation = 2030; }},
        {"isInactive", T, [](A& a) { a.isInactive = !a.isInactive; }},
        {"federationID", T, [](A& a) { a.federationID = QStringLiteral("F-77"); }},
        {"nameKana", T, [](A& a) { a.nameKana = QStringLiteral("\u30A2\u30C3\u30AB\u30FC"); }},
        {"manualAge", T, [](A& a) { a.manualAge = 14; }},
        {"preferredName", S, [](A& a) { a.preferredName = QStringLiteral("Leo"); }, "preferred name"},
        {"primary", S, [](A& a) { a.primary.city = QStringLiteral("Knoxville"); }, "contact details"},
        {"secondary", S, [](A& a) { a.secondary.edit().city = QStringLiteral("Nashville"); }, "contact details"},
        {"medical", S, [](A& a) { a.medical.condition = QStringLiteral("Asthma"); }, "medical details"},
        {"goals", S, [](A& a) { a.goals = {GoalTime{QUuid::createUuid(), Course::scy, Stroke::free, 100, 55.5, {}}}; },
         "goal times"},
        {"team2ID", S, [&otherTeam](A& a) { a.team2ID = otherTeam; }, "third team"},
        {"team3ID", S, [&otherTeam](A& a) { a.team3ID = otherTeam; }, "third team"},
        {"groupCode", S, [](A& a) { a.groupCode = QStringLiteral("SR"); }, "notes and groups"},
        {"subgroupCode", S, [](A& a) { a.subgroupCode = QStringLiteral("D1"); }, "notes and groups"},
        {"wmGroupCode", S, [](A& a) { a.wmGroupCode = QStringLiteral("WM"); }, "notes and groups"},
        {"wmSubgroupCode", S, [](A& a) { a.wmSubgroupCode = QStringLiteral("W2"); }, "notes and groups"},
        {"isForeign", S, [](A& a) { a.isForeign = !a.isForeign; }, school},
        {"isDiveCertified", S, [](A& a) { a.isDiveCertified = !a.isDiveCertified; }, school},
        {"isHidden", S, [](A& a) { a.isHidden = !a.isHidden; }, school},
        {"joinedDate", S, [&day](A& a) { a.joinedDate = day.addYears(10); }, school},
        {"athleteCell", S, [](A& a) { a.athleteCell = QStringLiteral("865-555-0100"); }, "contact details"},
        {"athleteEmail", S, [](A& a) { a.athleteEmail = QStringLiteral("leo@example.org"); }, "contact details"},
        {"includeAthleteEmail", S, [](A& a) { a.includeAthleteEmail = !a.includeAthleteEmail; }, "contact details"},
        {"registration", S, [](A& a) { a.registration.year = 2026; }, school},
        {"recruiting", S, [](A& a) { a.recruiting.edit().gpa = QStringLiteral("3.9"); }, school},
        {"customValues", S, [](A& a) { a.customValues[0] = QStringLiteral("Left-handed"); }, "custom values"},
        {"notes", S, [](A& a) { a.notes = QStringLiteral("Moves up in May"); }, "notes and groups"},
        {"disabilityCode", S, [](A& a) { a.disabilityCode = QStringLiteral("S9"); }, school},
        {"paraClasses", S, [](A& a) { a.paraClasses = QStringLiteral("S9 SB8"); }, school},
        {"trainingGroup", S, [](A& a) { a.trainingGroup = QStringLiteral("Gold"); }, "notes and groups"},
        {"dsvGenderD", S, [](A& a) { a.dsvGenderD = true; }, school},
    };
    const std::vector<FieldRow<Team>> teamRows = {
        {"id", N, nullptr},
        {"name", T, [](Team& t) { t.name = QStringLiteral("Foothill Aquatics"); }},
        {"code", T, [](Team& t) { t.code = QStringLiteral("FHIL"); }, nullptr,
         "a team always has a code: a blank one arriving keeps the one here"},
        {"shortName", T, [](Team& t) { t.shortName = QStringLiteral("Foothill"); }},
        {"lsc", T, [](Team& t) { t.lsc = QStringLiteral("PC"); }, nullptr,
         "a blank LSC is sent as the phone's own rather than wiping it"},
        {"practiceNotes", T, [](Team& t) { t.practiceNotes = QStringLiteral("Pool closed Fridays"); }},
        {"seasonStart", T, [&day](Team& t) { t.seasonStart = day.addYears(15); }},
        {"seasonEnd", T, [&day](Team& t) { t.seasonEnd = day.addYears(16); }},
        {"teamType", S, [](Team& t) { t.teamType = TeamType::masters; }, "and notes"},
        {"registration", S, [](Team& t) { t.registration = RegistrationType::uss; }, "and notes"},
        {"divisionCode", S, [](Team& t) { t.divisionCode = QStringLiteral("D2"); }, "and notes"},
        {"mailTo", S, [](Team& t) { t.mailTo = QStringLiteral("Coach"); }, "and phones"},
        {"address", S, [](Team& t) { t.address = QStringLiteral("1 Pool Rd"); }, "and phones"},
        {"city", S, [](Team& t) { t.city = QStringLiteral("Los Altos"); }, "and phones"},
        {"state", S, [](Team& t) { t.state = QStringLiteral("CA"); }, "and phones"},
        {"zip", S, [](Team& t) { t.zip = QStringLiteral("94022"); }, "and phones"},
        {"country", S, [](Team& t) { t.country = QStringLiteral("CAN"); }, "and phones"},
        {"dayPhone", S, [](Team& t) { t.dayPhone = QStringLiteral("650-555-0101"); }, "and phones"},
        {"evePhone", S, [](Team& t) { t.evePhone = QStringLiteral("650-555-0102"); }, "and phones"},
        {"fax", S, [](Team& t) { t.fax = QStringLiteral("650-555-0103"); }, "and phones"},
        {"email", S, [](Team& t) { t.email = QStringLiteral("team@example.org"); }, "and phones"},
        {"minAge", S, [](Team& t) { t.minAge = 9; }, "and notes"},
        {"notes", S, [](Team& t) { t.notes = QStringLiteral("Two pools"); }, "and notes"},
        {"facilityID", S, [](Team& t) { t.facilityID = QUuid::createUuid(); }, "and notes"},
        {"defaultScoringFormat", S, [](Team& t) { t.defaultScoringFormat = ScoringFormat(); }, "and notes"},
        {"defaultLaneConfig", S, [](Team& t) { t.defaultLaneConfig = LaneConfig(); }, "and notes"},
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
        EXPECT_EQ(stayingFieldsNotListed("athlete", athleteRows), "");
        EXPECT_EQ(stayingFieldsNotListed("team", teamRows), "");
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
                // Set (a change from what the file gave), then cleared.
                onRecord(a, row.set);
                sync();
                EXPECT_EQ(member(b, athlete, id, row.field), member(a, athlete, id, row.field));
                if (row.keptWhenCleared || !clears<Record>(row.field))
                    continue;
                onRecord(a, [&row](Record& x) { clearField(x, row.field); });
                sync();
                EXPECT_EQ(member(b, athlete, id, row.field), member(a, athlete, id, row.field)) << "cleared";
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
            {
                const QStringList card = computerOnlyDataSummary(b.store.db(), b.shadows->ids());
                ASSERT_NE(row.cardWords, nullptr) << "a field that stays here has no line in the computer-only card";
                EXPECT_TRUE(card.join(QLatin1Char('\n')).contains(QLatin1String(row.cardWords))) << card.join(u'|').toStdString();
            }
        }
    };
    check(athleteRows, true, athleteID);
    check(teamRows, false, teamID);
}


// ---- Each field of a meet, its events, entries and swims -----------------

// Every dataset once from A to B, at `now`; after the first time, only the
// meets and swims.
void syncAll(ManualScheduler& scheduler, SyncSide& a, SyncSide& b, const QDateTime& now, bool all = false)
{
    for (const auto& c : EnumTraits<SyncDataset>::cases) {
        if (!all && c.value != SyncDataset::meets && c.value != SyncDataset::swimResults)
            continue;
        withMapping(c.value, now, [&](const auto& mapping) {
            SCOPED_TRACE(rawValue(c.value).toStdString());
            auto from = a.adapter(c.value, mapping);
            auto to = b.adapter(c.value, mapping);
            const LoopbackStep step = sendOnce(scheduler, *from, a.ledgers[c.value], *to, b.ledgers[c.value], now);
            ASSERT_TRUE(step.diff);
            EXPECT_TRUE(step.outcome.unapplied.empty());
        });
    }
}

template <typename Record>
std::string fieldsWithoutRow(const std::vector<FieldRow<Record>>& rows, Record all)
{
    for (const auto& row : rows) {
        if (row.set)
            row.set(all);
    }
    QStringList missing;
    for (const QString& key : all.toJson().toObject().keys()) {
        if (std::none_of(rows.begin(), rows.end(), [&key](const auto& r) { return key == QLatin1String(r.field); }))
            missing << key;
    }
    return missing.join(u' ').toStdString();
}

// One record on both sides: `find` returns it in a database, or null.
template <typename Record>
using FindRecord = std::function<Record*(TeamDatabase&)>;

// Runs a table over one record: a travelling field set on A arrives on B; a
// field that stays here, set on B, outlives A sending the record again
// (`resend` changes a travelling field on A) and has a line in B's
// computer-only card.
template <typename Record>
void checkFares(ManualScheduler& scheduler, SyncSide& a, SyncSide& b, QDateTime& now,
                const std::vector<FieldRow<Record>>& rows, const FindRecord<Record>& find,
                const std::function<void(Record&)>& resend)
{
    const auto edit = [&find](SyncSide& side, const std::function<void(Record&)>& change) {
        TeamDatabase db = side.store.db();
        Record* record = find(db);
        ASSERT_NE(record, nullptr);
        change(*record);
        side.store.put(std::move(db));
    };
    const auto value = [&find](SyncSide& side, const char* field) -> std::string {
        TeamDatabase db = side.store.db();
        const Record* record = find(db);
        if (!record)
            return "(no such record)";
        const QJsonArray wrapped{record->toJson().toObject().value(QLatin1String(field))};
        return QJsonDocument(wrapped).toJson(QJsonDocument::Compact).toStdString();
    };
    for (const auto& row : rows) {
        if (row.fare == Fare::notSent)
            continue;
        SCOPED_TRACE(row.field);
        now = now.addSecs(60);
        if (row.fare == Fare::travels) {
            // Set (a change from what the file gave), then cleared.
            edit(a, row.set);
            syncAll(scheduler, a, b, now);
            EXPECT_EQ(value(b, row.field), value(a, row.field)) << row.field << " did not arrive";
            if (row.keptWhenCleared || !clears<Record>(row.field))
                continue;
            now = now.addSecs(60);
            edit(a, [&row](Record& r) { clearField(r, row.field); });
            syncAll(scheduler, a, b, now);
            EXPECT_EQ(value(b, row.field), value(a, row.field)) << row.field << " cleared did not arrive";
            continue;
        }
        edit(b, row.set);
        const std::string kept = value(b, row.field);
        EXPECT_NE(kept, value(a, row.field)) << "the row's change changes nothing";
        edit(a, resend);
        syncAll(scheduler, a, b, now);
        EXPECT_EQ(value(b, row.field), kept) << "an arriving record blanked " << row.field;
        const QStringList card = computerOnlyDataSummary(b.store.db(), b.shadows->ids());
        ASSERT_NE(row.cardWords, nullptr) << "a field that stays here has no line in the computer-only card";
        EXPECT_TRUE(card.join(QLatin1Char('\n')).contains(QLatin1String(row.cardWords)))
            << card.join(u'|').toStdString();
    }
}

TEST(FieldTable, EachFieldOfAMeetItsEventsEntriesAndSwimsTravelsOrStaysOnAComputer)
{
    const Fare T = Fare::travels, S = Fare::staysHere, N = Fare::notSent;
    const QDateTime day(QDate(2026, 6, 27), QTime(0, 0), Qt::UTC);
    const QUuid someID = QUuid::fromString(QStringLiteral("{7E000000-0000-4000-8000-0000000000AA}"));
    using M = Meet;
    const std::vector<FieldRow<M>> meetRows = {
        {"id", N, nullptr}, {"events", N, nullptr}, {"createdAt", N, nullptr},
        {"name", T, [](M& m) { m.name += QStringLiteral(" Invitational"); }},
        {"startDate", T, [](M& m) { m.startDate = m.startDate.addDays(-1); }},
        {"endDate", T, [](M& m) { m.endDate = m.endDate.addDays(1); }},
        {"ageUpDate", T, [](M& m) { m.ageUpDate = m.startDate.addDays(-30); }},
        {"entryDeadline", T, [](M& m) { m.entryDeadline = m.startDate.addDays(-7); }},
        {"courseMode", T, [](M& m) { m.courseMode = MeetCourseMode{QStringLiteral("L")}; }},
        {"location", T, [](M& m) { m.location = QStringLiteral("Aquatic Center"); }},
        {"remarks", T, [](M& m) { m.remarks = QStringLiteral("Bring caps"); }},
        {"address", S, [](M& m) { m.address = QStringLiteral("1 Pool Rd"); }, "entry rules"},
        {"city", S, [](M& m) { m.city = QStringLiteral("Souderton"); }, "entry rules"},
        {"state", S, [](M& m) { m.state = QStringLiteral("PA"); }, "entry rules"},
        {"zip", S, [](M& m) { m.zip = QStringLiteral("18964"); }, "entry rules"},
        {"country", S, [](M& m) { m.country = QStringLiteral("CAN"); }, "entry rules"},
        {"meetTypeCode", S, [](M& m) { m.meetTypeCode = QStringLiteral("DUAL"); }, "entry rules"},
        {"sanction", S, [](M& m) { m.sanction = QStringLiteral("MA-26-001"); }, "entry rules"},
        {"isMasters", S, [](M& m) { m.isMasters = !m.isMasters; }, "entry rules"},
        {"altitude", S, [](M& m) { m.altitude = 1200; }, "entry rules"},
        {"nonConformingFactor", S, [](M& m) { m.nonConformingFactor = 1.1; }, "entry rules"},
        {"seedFastToSlow", S, [](M& m) { m.seedFastToSlow = !m.seedFastToSlow; }, "entry rules"},
        {"fees", S, [](M& m) { m.fees.individualEvent = 5; }, "qualifying times"},
        {"eligibility", S, [](M& m) { m.eligibility.fudgeFactorPercent = 2; }, "entry rules"},
        {"sessions", S, [](M& m) { m.sessions = {Session()}; }, "qualifying times"},
        {"preEnteredAthleteIDs", S, [&someID](M& m) { m.preEnteredAthleteIDs = {someID}; }, "entry rules"},
        {"hostTeamCode", S, [](M& m) { m.hostTeamCode = QStringLiteral("SDD"); }, "entry rules"},
        {"hostLSC", S, [](M& m) { m.hostLSC = QStringLiteral("MA"); }, "entry rules"},
        {"notes", S, [](M& m) { m.notes = QStringLiteral("Parking at the back"); }, "entry rules"},
        {"bonusRule", T, [](M& m) { m.bonusRule = BonusEntryRule(); }},
        {"scoring", T, [](M& m) { m.scoring = MeetScoringSettings(); }},
        {"laneConfig", T, [](M& m) { m.laneConfig = LaneConfig(); }},
        {"ageSettings", T, [](M& m) { m.ageSettings = MeetAgeSettings(); }},
        {"ambrelSetup", T, [](M& m) { m.ambrelSetup = ZephaneSetup(); }},
        {"facilityID", S, [&someID](M& m) { m.facilityID = someID; }, "entry rules"},
        {"templateName", S, [](M& m) { m.templateName = QStringLiteral("Dual meet"); }, "entry rules"},
        // Another computer would otherwise work them out from the lane
        // setup; they travel beside it.
        {"lanes", T, [](M& m) { m.lanes = 10; }},
        {"evenOrOdd", T, [](M& m) { m.evenOrOdd = 1; }},
        {"preEnteredSessions", S, [&someID](M& m) { m.preEnteredSessions[uuidText(someID)] = {1}; }, "entry rules"},
    };
    Meet meet;
    meet.ageUpDate = day;
    meet.entryDeadline = day;
    EXPECT_EQ(fieldsWithoutRow(meetRows, meet), "");
    EXPECT_EQ(stayingFieldsNotListed("meet", meetRows), "");

    ManualScheduler scheduler;
    SyncSide a(imported(QStringLiteral("hytek/mm2_2_0fg_relay_multi_team.hy3")));
    SyncSide b(DatabaseStore::newDatabase());
    ASSERT_FALSE(a.store.db().meets.isEmpty());
    QDateTime now(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    syncAll(scheduler, a, b, now, true);
    const QUuid meetID = a.store.db().meets.first().id;
    const FindRecord<Meet> findMeet = [meetID](TeamDatabase& db) -> Meet* {
        for (Meet& m : db.meets) {
            if (m.id == meetID)
                return &m;
        }
        return nullptr;
    };
    checkFares<Meet>(scheduler, a, b, now, meetRows, findMeet, [](M& m) { m.remarks += QLatin1Char('r'); });

    // A relay swim with splits and legs, and its event.
    const auto relay = std::find_if(a.store.db().results.begin(), a.store.db().results.end(), [](const SwimResult& r) {
        return r.isRelay && r.eventID;
    });
    ASSERT_NE(relay, a.store.db().results.end());
    const QUuid swimID = relay->id;
    const FindRecord<SwimResult> findSwim = [swimID](TeamDatabase& db) -> SwimResult* {
        for (SwimResult& r : db.results) {
            if (r.id == swimID)
                return &r;
        }
        return nullptr;
    };
    const FindRecord<MeetEvent> findEvent = [findSwim](TeamDatabase& db) -> MeetEvent* {
        const SwimResult* swim = findSwim(db);
        if (!swim || !swim->eventID)
            return nullptr;
        for (Meet& m : db.meets) {
            for (MeetEvent& e : m.events) {
                if (e.id == *swim->eventID)
                    return &e;
            }
        }
        return nullptr;
    };
    using E = MeetEvent;
    const std::vector<FieldRow<E>> eventRows = {
        {"id", N, nullptr}, {"kind", N, nullptr},
        {"number", N, nullptr}, {"gender", N, nullptr}, {"isRelay", N, nullptr},
        {"stroke", N, nullptr}, {"distance", N, nullptr}, {"lowAge", N, nullptr},
        // The phone's event has no letter, and reads an upper age of 99 back
        // as open.
        {"letter", T, [](E& e) { e.letter = QStringLiteral("B"); }},
        {"highAge", T, [](E& e) { e.highAge = 99; }},
        {"session", T, [](E& e) { e.session = 2; }},
        {"maxEntriesPerTeam", T, [](E& e) { e.maxEntriesPerTeam = 3; }},
        {"division", S, [](E& e) { e.division = QStringLiteral("Open"); }, "and fee"},
        {"fee", S, [](E& e) { e.fee = 6.5; }, "and fee"},
        {"numDives", T, [](E& e) { e.numDives = 5; }},
        // As stored, not only as the phone's finals or prelims.
        {"rounds", T, [](E& e) { e.rounds = QStringLiteral("pf"); }},
        {"qualifying", S, [](E& e) { e.qualifying.slowerY = 99; }, "qualifying times"},
        // Sent where a board is held; a computer without one says nothing,
        // or one that got the meet from the phone would clear the boards
        // of the computer that has them.
        {"diveBoard", T, [](E& e) { e.diveBoard = 3; }, nullptr, "an event without a board says nothing of one"},
    };
    E event;
    event.diveBoard = 1;
    EXPECT_EQ(fieldsWithoutRow(eventRows, event), "");
    EXPECT_EQ(stayingFieldsNotListed("event", eventRows), "");
    checkFares<MeetEvent>(scheduler, a, b, now, eventRows, findEvent,
                          [](E& e) { e.maxEntriesPerTeam += 1; });

    using R = SwimResult;
    const std::vector<FieldRow<R>> swimRows = {
        {"id", N, nullptr}, {"meetID", N, nullptr}, {"eventID", N, nullptr}, {"athleteID", N, nullptr},
        {"teamID", N, nullptr}, {"isRelay", N, nullptr}, {"eventNumber", N, nullptr}, {"gender", N, nullptr},
        {"stroke", N, nullptr}, {"distance", N, nullptr}, {"lowAge", N, nullptr}, {"highAge", N, nullptr},
        {"round", N, nullptr}, {"course", N, nullptr}, {"ageAtMeet", N, nullptr},
        {"relayLetter", T, [](R& r) { r.relayLetter = QStringLiteral("C"); }},
        {"relayLegs", T, [](R& r) { std::reverse(r.relayLegs.begin(), r.relayLegs.end()); }},
        {"relayLegNames", T, [](R& r) { r.relayLegNames = {QStringLiteral("Acker, Leo")}; }},
        {"time", T, [](R& r) { r.time += 1.25; }},
        {"status", T, [](R& r) { r.status = ResultStatus::dq; }},
        {"dqCode", T, [](R& r) { r.dqCode = QStringLiteral("1R"); }},
        {"isExhibition", T, [](R& r) { r.isExhibition = !r.isExhibition; }},
        {"place", T, [](R& r) { r.place = 7; }},
        {"points", T, [](R& r) { r.points = 4; }},
        {"heat", T, [](R& r) { r.heat = 3; }},
        {"lane", T, [](R& r) { r.lane = 6; }},
        {"reactionTime", T, [](R& r) { r.reactionTime = 0.71; }},
        {"reactionTimes", T, [](R& r) { r.reactionTimes = {0.7, 0.3, 0.25, 0.2}; }},
        {"splits", T, [](R& r) { r.splits = {30.5, 62.25, 95.0, 127.5}; }},
        {"strokeRates", T, [](R& r) { r.strokeRates = {40, 41, 42, 43}; }},
        {"legType", T, [](R& r) { r.legType = LegType::leadOff; }},
        {"isConverted", T, [](R& r) { r.isConverted = !r.isConverted; }},
        {"swimDate", T, [&day](R& r) { r.swimDate = day; }},
        {"judgesDecision", T, [](R& r) { r.judgesDecision = QStringLiteral("J"); }},
        {"divePointsTotal", T, [](R& r) { r.divePointsTotal = 250.5; }},
        {"diveSheet", T,
         [](R& r) {
             r.diveSheet = std::vector<DiveScore>{
                 DiveScore{QUuid::createUuid(), QStringLiteral("101A"), 1.4, {6, 6.5, 7}, false, false}};
         }},
        {"isBonus", T, [](R& r) { r.isBonus = true; }},
        {"placeInHeat", T, [](R& r) { r.placeInHeat = 2; }},
        {"seedTime", T, [](R& r) { r.seedTime = 210.5; }},
        {"relayLegSplits", T, [](R& r) { r.relayLegSplits = std::vector<double>{50.1, 51.2, 52.3, 53.4}; }},
        {"diveBoard", T, [](R& r) { r.diveBoard = 3; }, nullptr, "a swim without a board says nothing of one"},
    };
    R swim;
    swim.splits = {30};
    EXPECT_EQ(fieldsWithoutRow(swimRows, swim), "");
    EXPECT_EQ(stayingFieldsNotListed("swim", swimRows), "");
    checkFares<SwimResult>(scheduler, a, b, now, swimRows, findSwim, [](R& r) { r.heat += 1; });
}

TEST(FieldTable, EachFieldOfAnEntryTravelsOrStaysOnAComputer)
{
    const Fare T = Fare::travels, S = Fare::staysHere, N = Fare::notSent;
    using En = MeetEntry;
    const std::vector<FieldRow<En>> entryRows = {
        {"id", N, nullptr}, {"meetID", N, nullptr}, {"eventID", N, nullptr}, {"athleteID", N, nullptr},
        {"teamID", N, nullptr}, {"isRelay", N, nullptr}, {"createdAt", N, nullptr},
        // The phone's members show a relay's letter upper-cased, the legs of
        // its swims over its own and the seed in the meet's course; the
        // entry's own values travel beside them to another computer.
        {"relayLetter", T, [](En& e) { e.relayLetter = QStringLiteral("c"); }},
        {"relayLegs", T, [](En& e) { e.relayLegs = {std::nullopt, QUuid::createUuid()}; }},
        {"customTime", T, [](En& e) { e.customTime = 61.25; }},
        {"customCourse", T, [](En& e) {
             e.customTime = 61.25;
             e.customCourse = Course::lcm;
         }},
        {"isExhibition", T, [](En& e) { e.isExhibition = !e.isExhibition; }},
        {"isAlternate", S, [](En& e) { e.isAlternate = !e.isAlternate; }, "alternate mark"},
        {"isBonus", T, [](En& e) { e.isBonus = !e.isBonus; }},
        // A relay-only mark without an event stays whole on its computer;
        // on an entry with an event it travels beside the phone's members.
        {"isRelayOnly", T, [](En& e) { e.isRelayOnly = true; }},
        {"heat", T, [](En& e) { e.heat = 4; }},
        {"lane", T, [](En& e) { e.lane = 5; }},
        {"prelimHeat", T, [](En& e) { e.prelimHeat = 2; }},
        {"prelimLane", T, [](En& e) { e.prelimLane = 3; }},
        {"notes", T, [](En& e) { e.notes = QStringLiteral("Swap with B relay"); }},
        {"diveList", T, [](En& e) { e.diveList = QStringList{QStringLiteral("101A")}; }},
        {"prelimRelayLegs", T, [](En& e) { e.prelimRelayLegs = RelayLegs{QUuid::createUuid()}; }},
        {"relayLegSplits", T, [](En& e) { e.relayLegSplits = std::vector<double>{30.5, 31.25}; }},
        {"manualAthleteName", T, [](En& e) { e.manualAthleteName = QStringLiteral("Acker, Leo"); }},
        {"isScratched", T, [](En& e) { e.isScratched = true; }},
    };
    En entry;
    EXPECT_EQ(fieldsWithoutRow(entryRows, entry), "");
    EXPECT_EQ(stayingFieldsNotListed("entry", entryRows), "");

    ManualScheduler scheduler;
    SyncSide a(imported(QStringLiteral("hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3")));
    SyncSide b(DatabaseStore::newDatabase());
    ASSERT_FALSE(a.store.db().entries.isEmpty());
    QDateTime now(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    syncAll(scheduler, a, b, now, true);
    const auto individual = std::find_if(a.store.db().entries.begin(), a.store.db().entries.end(),
                                         [](const MeetEntry& e) { return !e.isRelay && e.eventID; });
    ASSERT_NE(individual, a.store.db().entries.end());
    const QUuid entryID = individual->id;
    const FindRecord<MeetEntry> findEntry = [entryID](TeamDatabase& db) -> MeetEntry* {
        for (MeetEntry& e : db.entries) {
            if (e.id == entryID)
                return &e;
        }
        return nullptr;
    };
    checkFares<MeetEntry>(scheduler, a, b, now, entryRows, findEntry, [](En& e) { e.lane = e.lane % 8 + 1; });
}

// ---- Diving boards ----------------------------------------------------------

// B holds a diving meet without its boards, as a computer does that got it
// from the phone or before boards were sent, and its swims in another
// order; B edits the meet and one dive. What the phone then reads of the
// meet is what A builds from its own records: no diver's 3 m score moved
// under the 1 m event or the other way round, and A keeps every board.
TEST(DivingBoards, AnEditOnAComputerWithoutTheBoardsMovesNoScoreAndClearsNoBoard)
{
    ManualScheduler scheduler;
    SyncSide a(imported(QStringLiteral(
        "hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  Knox-SE-001.hy3")));
    SyncSide b(DatabaseStore::newDatabase());
    QDateTime now(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    syncAll(scheduler, a, b, now, true);
    const TeamDatabase before = a.store.db();

    // The dive B rescores: A's first of a diver who dived from another board
    // in the same round too. On B it comes after the diver's other dives.
    QUuid edited;
    for (const SwimResult& swim : before.results) {
        const auto another = [&swim](const SwimResult& other) {
            return other.id != swim.id && other.stroke == Stroke::diving && other.athleteID == swim.athleteID
                && other.round == swim.round && other.eventID != swim.eventID;
        };
        if (swim.stroke == Stroke::diving && swim.divePointsTotal > 0
            && std::any_of(before.results.begin(), before.results.end(), another)) {
            edited = swim.id;
            break;
        }
    }
    ASSERT_FALSE(edited.isNull());
    TeamDatabase db = b.store.db();
    for (Meet& meet : db.meets) {
        for (MeetEvent& event : meet.events)
            event.diveBoard.reset();
    }
    for (qsizetype i = 0; i < db.results.size(); ++i) {
        db.results[i].diveBoard.reset();
        if (db.results.at(i).id == edited) {
            SwimResult swim = db.results.at(i);
            swim.divePointsTotal += 1.5;
            db.results.removeAt(i);
            db.results.append(swim);
            break;
        }
    }
    for (SwimResult& swim : db.results)
        swim.diveBoard.reset();
    db.meets[0].remarks += QStringLiteral(" (rescored)");
    b.store.put(std::move(db));
    now = now.addSecs(60);
    for (SyncSide* from : {&b, &a}) {
        SyncSide* to = from == &b ? &a : &b;
        // In the engine's order: the meet's diff sees the rescored dive as
        // changed here, and takes that diver's results from B's swims.
        for (const SyncDataset dataset : {SyncDataset::meets, SyncDataset::swimResults}) {
            withMapping(dataset, now, [&](const auto& mapping) {
                auto f = from->adapter(dataset, mapping);
                auto t = to->adapter(dataset, mapping);
                sendOnce(scheduler, *f, from->ledgers[dataset], *t, to->ledgers[dataset], now);
            });
        }
    }

    // A's boards and scores as they were, but the one dive rescored.
    for (const Meet& meet : a.store.db().meets) {
        for (const MeetEvent& event : meet.events) {
            const auto was = std::find_if(before.meets.first().events.begin(), before.meets.first().events.end(),
                                          [&event](const MeetEvent& e) { return e.id == event.id; });
            ASSERT_NE(was, before.meets.first().events.end());
            EXPECT_EQ(event.diveBoard, was->diveBoard) << uuidText(event.id).toStdString();
        }
    }
    for (const SwimResult& swim : a.store.db().results) {
        const auto was = std::find_if(before.results.begin(), before.results.end(),
                                      [&swim](const SwimResult& r) { return r.id == swim.id; });
        ASSERT_NE(was, before.results.end());
        EXPECT_EQ(swim.diveBoard, was->diveBoard) << uuidText(swim.id).toStdString();
        EXPECT_EQ(swim.eventID, was->eventID);
        if (swim.id != edited) {
            EXPECT_EQ(swim.divePointsTotal, was->divePointsTotal);
        }
    }
    // What the phone reads is what A would send.
    const std::map<QString, QJsonObject> own = ownMeetPayloads(a);
    ASSERT_FALSE(own.empty());
    for (const auto& [key, payload] : own) {
        const auto held = a.ledgers[SyncDataset::meets].entries.find(key);
        ASSERT_NE(held, a.ledgers[SyncDataset::meets].entries.end());
        const std::optional<QByteArray> bytes = ledgerPayloadBytes(held->second);
        ASSERT_TRUE(bytes);
        const std::optional<QByteArray> cloud
            = canonicalBytes(MeetsSyncMapping(), WireJSON::tryRead(*bytes).value_or(WireJSON()));
        ASSERT_TRUE(cloud);
        EXPECT_EQ(firstDifference(withoutBoards(QJsonDocument::fromJson(*cloud).object()), withoutBoards(payload)), "")
            << "meet " << key.toStdString();
    }
}

// ---- Payloads of an older computer -----------------------------------------

// The meets a computer synced before entries carried their relay-only mark
// (the version in the cloud without it) are not sent again for it: read
// back, an entry's mark is what it was here.
TEST(OlderPayloads, MeetsWithoutTheRelayOnlyMarkAreNotSentAgain)
{
    ManualScheduler scheduler;
    SyncSide a(imported(QStringLiteral("reports/club.rurozu")));
    SyncSide b(DatabaseStore::newDatabase());
    QDateTime now(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    syncAll(scheduler, a, b, now, true);
    ASSERT_TRUE(std::any_of(a.store.db().entries.begin(), a.store.db().entries.end(),
                            [](const MeetEntry& e) { return e.isRelayOnly && e.eventID; }));
    const std::function<void(WireJSON&)> strip = [&strip](WireJSON& value) {
        if (WireJSON::Object* o = value.ifObject()) {
            if (const auto stored = o->find(QStringLiteral("storedFields")); stored != o->end()) {
                if (WireJSON::Object* fields = stored->second.ifObject())
                    fields->erase(QStringLiteral("isRelayOnly"));
            }
            for (auto& [key, member] : *o)
                strip(member);
        } else if (WireJSON::Array* list = value.ifArray()) {
            for (WireJSON& element : *list)
                strip(element);
        }
    };
    std::map<QString, QByteArray> older;
    for (const auto& [key, entry] : a.ledgers[SyncDataset::meets].entries) {
        const std::optional<QByteArray> bytes = ledgerPayloadBytes(entry);
        ASSERT_TRUE(bytes);
        WireJSON payload = WireJSON::read(*bytes);
        strip(payload);
        if (payload.write() != *bytes)
            older.emplace(key, payload.write());
    }
    ASSERT_FALSE(older.empty());
    for (const auto& [key, payload] : older)
        a.ledgers[SyncDataset::meets].entries[key] = ledgerEntry(payload, now);
    MeetsSyncMapping mapping;
    const auto again = runTask(scheduler, a.adapter(SyncDataset::meets, mapping)->localDiff(a.ledgers[SyncDataset::meets].entries));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->changed.size(), 0u);
}

// ---- A meet removed on the other computer ---------------------------------

// (The engine keeps the meet whole and tells the coach; its two-computer
// tests show that.)
TEST(MeetRemoval, AMeetRemovedOnOneComputerGoesFromTheOther)
{
    ManualScheduler scheduler;
    SyncSide a(imported(QStringLiteral("hytek/mm2_2_0fg_relay_multi_team.hy3")));
    SyncSide b(DatabaseStore::newDatabase());
    QDateTime now(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    syncAll(scheduler, a, b, now, true);
    ASSERT_EQ(b.store.db().meets.size(), a.store.db().meets.size());
    ASSERT_FALSE(a.store.db().meets.isEmpty());
    const Meet gone = a.store.db().meets.first();

    TeamDatabase db = a.store.db();
    db.meets.removeFirst();
    a.store.put(std::move(db));
    now = now.addSecs(60);
    MeetsSyncMapping meets;
    const LoopbackStep step = sendOnce(scheduler, *a.adapter(SyncDataset::meets, meets), a.ledgers[SyncDataset::meets],
                                       *b.adapter(SyncDataset::meets, meets), b.ledgers[SyncDataset::meets], now);
    ASSERT_TRUE(step.diff);
    EXPECT_EQ(step.diff->deleted.size(), 1u);
    const auto& left = b.store.db().meets;
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [&gone](const Meet& m) { return m.id == gone.id; }));
}

} // namespace results_files_loopback_test
} // namespace qvl
