/*
 * Checks which practice and attendance files practiceFiles produces for a chosen team, and what
 * their JSON holds. Each test fills a TeamDatabase, wraps it with the chosen team ids (and in some
 * tests an id map) in Built, passes the resulting context to practiceFiles, then parses the
 * returned bytes back into JSON. A file that isn't produced is an empty optional, which the tests
 * tell apart from a file with content. Records that can't be written are reported through the
 * context's leftOut list, not through the files.
 */
#include "sync/backup/hrn_backup_practice.h"

#include "backup_test_support.h"

#include <limits>

namespace qvl {
namespace hrn_backup_practice_test {

using namespace backup_test;
using namespace HRNInterop;

// TEAM is the team chosen for the backup in every test here, while OTHER owns the records that
// must be filtered out.
const QUuid TEAM = uuid(1);
const QUuid OTHER = uuid(2);
const QUuid ANN = uuid(10);

// Builds a session with one mark for ANN. The mark's id is n + 1000, so session 61 holds mark 1061
// and a test can tell which session a mark came from.
AttendanceSessionEntry session(int n, const QUuid& teamID, const QDateTime& date)
{
    AttendanceSessionEntry s;
    s.id = uuid(n);
    s.teamID = teamID;
    s.date = date;
    s.createdAt = date;
    s.updatedAt = date;
    AttendanceMark mark;
    mark.id = uuid(n + 1000);
    mark.athleteID = ANN;
    mark.codeToken = QStringLiteral("P");
    s.records = {mark};
    return s;
}

AttendanceCode code(int n, const QString& text)
{
    AttendanceCode c;
    c.id = uuid(n);
    c.code = text;
    c.label = text;
    c.points = 1;
    return c;
}

// Returns the record ids in file order, so comparing the result checks both selection and sorting.
// An absent file gives an empty list, the same as an empty array would.
QStringList ids(const std::optional<QByteArray>& file)
{
    QStringList out;
    if (!file)
        return out;
    for (const QJsonValue& v : QJsonDocument::fromJson(*file).array())
        out.append(v.toObject().value(QStringLiteral("id")).toString());
    return out;
}

TEST(HRNBackupPractice, AttendanceFilesByWhatTheDatabaseHolds)
{
    struct Case {
        const char* name;
        QList<AttendanceSessionEntry> sessions;
        QList<AttendanceCode> codes;
        bool sessionsFile;
        bool codesFile;
        bool factoryCodes;
    };
    // Another team's session counts as no session: the third case expects no sessions file, yet
    // the codes are still written. In the fourth, a session of the chosen team with no stored
    // codes brings in the factory codes.
    const std::vector<Case> cases{
        {"nothing", {}, {}, false, false, false},
        {"codes only", {}, {code(50, QStringLiteral("P"))}, false, true, false},
        {"sessions of another team, codes", {session(60, OTHER, utc(2025, 3, 2))}, {code(50, QStringLiteral("P"))},
         false, true, false},
        {"sessions and no codes: factory codes", {session(60, TEAM, utc(2025, 3, 2))}, {}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase db;
        db.attendanceSessions = c.sessions;
        db.attendanceCodes = c.codes;
        Built built(db, {TEAM});
        const PracticeFiles files = practiceFiles(built.context, {TEAM});
        EXPECT_EQ(files.sessions.has_value(), c.sessionsFile);
        EXPECT_EQ(files.codes.has_value(), c.codesFile);
        if (!files.codes)
            continue;
        QStringList expected;
        if (c.factoryCodes)
            for (const AttendanceCode& f : AttendanceCode::factoryDefaults())
                expected.append(idText(f.id));
        else
            for (const AttendanceCode& f : c.codes)
                expected.append(idText(f.id));
        EXPECT_EQ(ids(files.codes), expected);
    }
}

TEST(HRNBackupPractice, SessionsSortByDateStablyAndCarryPhoneIDs)
{
    TeamDatabase db;
    // Session 62 has the earliest date but belongs to OTHER, so it drops out. 61 and 63 share 2
    // March and must keep their database order, ahead of 60 on 10 March: 61, 63, 60.
    db.attendanceSessions = {session(60, TEAM, utc(2025, 3, 10)), session(61, TEAM, utc(2025, 3, 2)),
                             session(62, OTHER, utc(2025, 3, 1)), session(63, TEAM, utc(2025, 3, 2))};
    SyncIDMap map;
    // A link pairs the phone's id with the local one, so TEAM is written as 501 and ANN as 510.
    // Mark 1061 has no link and keeps its own id.
    map.teams.link(uuid(501), TEAM);
    map.athletes.link(uuid(510), ANN);
    Built built(db, {TEAM}, map);
    const PracticeFiles files = practiceFiles(built.context, {TEAM});
    EXPECT_EQ(ids(files.sessions), (QStringList{idText(uuid(61)), idText(uuid(63)), idText(uuid(60))}));
    const QJsonObject first = QJsonDocument::fromJson(*files.sessions).array().at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("teamID")).toString(), idText(uuid(501)));
    const QJsonObject mark = first.value(QStringLiteral("records")).toArray().at(0).toObject();
    EXPECT_EQ(mark.value(QStringLiteral("athleteID")).toString(), idText(uuid(510)));
    EXPECT_EQ(mark.value(QStringLiteral("id")).toString(), idText(uuid(1061)));
    EXPECT_EQ(first.value(QStringLiteral("date")).toString(), QStringLiteral("2025-03-02T12:00:00Z"));
}

TEST(HRNBackupPractice, PracticeEntriesAndGroupsOfChosenTeamsOrNone)
{
    const auto practice = [](int n, std::optional<QUuid> teamID, const QDateTime& date) {
        PracticeCalendarEntry e;
        e.id = uuid(n);
        e.teamID = teamID;
        e.date = date;
        e.createdAt = date;
        e.updatedAt = date;
        e.groupID = uuid(80);
        return e;
    };
    const auto group = [](int n, std::optional<QUuid> teamID, std::vector<QUuid> athletes) {
        PracticeGroup g;
        g.id = uuid(n);
        g.teamID = teamID;
        g.athleteIDs = std::move(athletes);
        return g;
    };
    TeamDatabase db;
    // Entry 71 has no team and is kept, while 72 belongs to OTHER and is dropped. Date order then
    // puts 71 before 70, the reverse of the database.
    db.practiceEntries = {practice(70, TEAM, utc(2025, 4, 2)), practice(71, std::nullopt, utc(2025, 4, 1)),
                          practice(72, OTHER, utc(2025, 3, 1))};
    db.practiceGroups = {group(80, TEAM, {ANN, uuid(11)}), group(81, OTHER, {}), group(82, std::nullopt, {})};
    SyncIDMap map;
    map.teams.link(uuid(501), TEAM);
    // Athlete 11 gets no link, so group 80 must list 510 followed by the unchanged 11.
    map.athletes.link(uuid(510), ANN);
    Built built(db, {TEAM}, map);
    const PracticeFiles files = practiceFiles(built.context, {TEAM});
    EXPECT_EQ(ids(files.entries), (QStringList{idText(uuid(71)), idText(uuid(70))}));
    const QJsonArray entries = QJsonDocument::fromJson(*files.entries).array();
    // An unset optional leaves its key out of the object altogether; it isn't written as null.
    EXPECT_FALSE(entries.at(0).toObject().contains(QStringLiteral("teamID")));
    EXPECT_FALSE(entries.at(0).toObject().contains(QStringLiteral("structuredPractice")));
    EXPECT_EQ(entries.at(1).toObject().value(QStringLiteral("teamID")).toString(), idText(uuid(501)));
    EXPECT_EQ(entries.at(1).toObject().value(QStringLiteral("groupID")).toString(), idText(uuid(80)));

    EXPECT_EQ(ids(files.groups), (QStringList{idText(uuid(80)), idText(uuid(82))}));
    const QJsonArray groups = QJsonDocument::fromJson(*files.groups).array();
    EXPECT_EQ(groups.at(0).toObject().value(QStringLiteral("athleteIDs")).toArray(),
              (QJsonArray{idText(uuid(510)), idText(uuid(11))}));
    EXPECT_EQ(groups.at(0).toObject().value(QStringLiteral("teamID")).toString(), idText(uuid(501)));
    EXPECT_EQ(groups.at(1).toObject().value(QStringLiteral("athleteIDs")).toArray(), QJsonArray());

    SCOPED_TRACE("without a map each file is the records themselves, re-encoded");
    Built plain(db, {TEAM});
    const PracticeFiles same = practiceFiles(plain.context, {TEAM});
    EXPECT_EQ(QJsonDocument::fromJson(*same.groups).array().at(0), db.practiceGroups.at(0).toJson());
    // Index 1 in the file matches index 0 in the database because the date sort moved entry 71
    // ahead of entry 70.
    EXPECT_EQ(QJsonDocument::fromJson(*same.entries).array().at(1), db.practiceEntries.at(0).toJson());
}

TEST(HRNBackupPractice, ACodeThatCannotBeWrittenIsLeftOutAloneAndNamed)
{
    TeamDatabase db;
    AttendanceCode bad = code(51, QStringLiteral("T"));
    bad.label = QStringLiteral("Tardy");
    // JSON has no way to write infinity as a number, so this value alone makes the code
    // unwritable.
    bad.points = std::numeric_limits<double>::infinity();
    db.attendanceCodes = {code(50, QStringLiteral("P")), bad, code(52, QStringLiteral("A"))};
    Built built(db, {TEAM});
    const PracticeFiles files = practiceFiles(built.context, {TEAM});
    EXPECT_EQ(ids(files.codes), (QStringList{idText(uuid(50)), idText(uuid(52))}));
    // Comparing the whole list means codes 50 and 52 must add no message of their own. The text
    // names the code by both its token and its label, which is why the label differs from the
    // token here.
    EXPECT_EQ(built.context.leftOut, QStringList{QStringLiteral("Attendance code T (Tardy): its points are not a number.")});
}

} // namespace hrn_backup_practice_test
} // namespace qvl
