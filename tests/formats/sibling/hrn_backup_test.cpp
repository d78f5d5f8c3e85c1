/*
 * Builds small zip and JSON inputs in memory and checks what HRNBackup::read makes of them: a
 * backup holding teams, meets, results, attendance or facility setup, or an empty optional when it
 * finds nothing usable. The helpers wrap items in a JSON envelope and pack named members into a
 * zip, whose bytes go to the reader together with a file name. Two tests cover archives, one
 * covers loose JSON files, and the last reads from disk through the overload that takes a path.
 */
#include "formats/sibling/hrn_backup.h"
#include "store/backups/zip_writer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace qvl {
namespace {

QByteArray teamsFile(const QStringList& codes)
{
    QJsonArray items;
    for (const QString& code : codes)
        items.append(QJsonObject{{QStringLiteral("abbreviation"), code}, {QStringLiteral("athletes"), QJsonArray{}}});
    return QJsonDocument(QJsonObject{{QStringLiteral("schemaVersion"), 2}, {QStringLiteral("items"), items}}).toJson();
}

// Leaves out the schemaVersion that teamsFile writes; the sessions, swims and codes wrapped here
// are read without it.
QByteArray storeFile(const QJsonArray& items)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson();
}

// Takes a vector of pairs, not a map, because member order matters: a later readable teams file
// replaces an earlier one.
QByteArray archive(const std::vector<std::pair<QString, QByteArray>>& members)
{
    ZipWriter zip;
    for (const auto& [name, data] : members)
        zip.add(name, data);
    return zip.archiveData();
}

// A team without an abbreviation adds an empty string, so the list keeps one entry per team.
QStringList codes(const std::vector<HRNTeam>& teams)
{
    QStringList out;
    for (const HRNTeam& t : teams)
        out << t.abbreviation.value_or(QString());
    return out;
}

TEST(HRNBackup, ArchiveMembersByFileAndFolder)
{
    AttendanceSessionEntry session;
    session.title = QStringLiteral("Morning");
    AttendanceCode code;
    code.code = QStringLiteral("P");
    const QByteArray sessions = storeFile(QJsonArray{session.toJson()});
    const QByteArray swims = storeFile(QJsonArray{QJsonObject{{QStringLiteral("stroke"), QStringLiteral("A")}}});
    // Three of these twelve members are passed over for their folder: those under ImportedMeets,
    // Backups and MyBackups. The singular Backup folder of the second member does not shut it out.
    const QByteArray bytes = archive({
        {QStringLiteral("TIDEWELL\\Teams.json"), teamsFile({"ONE"})},
        {QStringLiteral("Backup/Tidewell/RESULTS.json"), swims},
        {QStringLiteral("Attendance/results.json"), storeFile(QJsonArray{QJsonObject{}, QJsonObject{}})},
        {QStringLiteral("ImportedMeets/x/teams.json"), teamsFile({"IMP"})},
        {QStringLiteral("Backups/teams.json"), teamsFile({"BAK"})},
        {QStringLiteral("MyBackups/teams.json"), teamsFile({"MY"})},
        {QStringLiteral("sessions.json"), sessions},
        {QStringLiteral("Old/attendance/sessions.json"), sessions},
        {QStringLiteral("Attendance/codes.json"), storeFile(QJsonArray{code.toJson()})},
        {QStringLiteral("B/teams.json"), teamsFile({"TWO", "THREE"})},
        {QStringLiteral("C/teams.json"), QByteArray("not json")},
        {QStringLiteral("manifest.json"), QByteArray("{}")},
    });
    const std::optional<HRNBackup> backup = HRNBackup::read(bytes, QStringLiteral("x.zivuravero"));
    ASSERT_TRUE(backup);
    // ONE is replaced by the two teams from B, not joined with them, and the unreadable
    // C/teams.json that follows does not clear them.
    EXPECT_EQ(codes(backup->teams), (QStringList{"TWO", "THREE"})); // the last readable member wins
    // The one swim comes from RESULTS.json, so upper case in the name does no harm, and the two
    // objects in Attendance/results.json are not counted.
    EXPECT_EQ(backup->results.size(), 1u);
    EXPECT_EQ(backup->attendanceSessions.size(), 1u);
    EXPECT_EQ(backup->attendanceSessions.front().title, QStringLiteral("Morning"));
    EXPECT_EQ(backup->attendanceCodes.size(), 1u);
    // Names stay as stored, backslash and case included, in archive order. Members that gave no
    // data, such as C/teams.json and manifest.json, are listed too; those in the passed-over
    // folders are not.
    EXPECT_EQ(backup->fileNames,
              (QStringList{"TIDEWELL\\Teams.json", "Backup/Tidewell/RESULTS.json", "Attendance/results.json",
                           "sessions.json", "Old/attendance/sessions.json", "Attendance/codes.json", "B/teams.json",
                           "C/teams.json", "manifest.json"}));
}

TEST(HRNBackup, EmptyAndSingleKindArchives)
{
    AttendanceCode code;
    // A codes file alone does not make a backup, although a member of that path is read when it
    // comes with other kinds.
    EXPECT_FALSE(HRNBackup::read(archive({{QStringLiteral("Attendance/codes.json"), storeFile(QJsonArray{code.toJson()})}}),
                                 QStringLiteral("a.zivuravero")));
    const std::optional<HRNBackup> setup = HRNBackup::read(
        archive({{QStringLiteral("facility_setup.json"), QJsonDocument(FacilitySetup{}.toJson().toObject()).toJson()}}),
        QStringLiteral("a.zivuravero"));
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->facilitySetup);
    EXPECT_TRUE(setup->teams.empty());
    EXPECT_FALSE(HRNBackup::read(QByteArray("not a zip"), QStringLiteral("a.zivuravero")));
    // Valid zip bytes under a .json name are refused: the contents do not override the extension.
    EXPECT_FALSE(HRNBackup::read(archive({{QStringLiteral("teams.json"), teamsFile({"A"})}}), QStringLiteral("zip.json")));
}

TEST(HRNBackup, SingleFilesAreGuessedByNameAndContent)
{
    const QByteArray teams = teamsFile({"ABC"});
    const QByteArray meetsThatAreTeams = storeFile(QJsonArray{QJsonObject{{QStringLiteral("abbreviation"), QStringLiteral("T")}}});
    const QByteArray meets = storeFile(QJsonArray{QJsonObject{{QStringLiteral("startDate"), QStringLiteral("03/07/2025")},
                                                              {QStringLiteral("name"), QStringLiteral("M")}}});
    // This is a top-level array without the items wrapper, a form the reader accepts as well.
    const QByteArray swims = QJsonDocument(QJsonArray{QJsonObject{
        {QStringLiteral("stroke"), QStringLiteral("B")}, {QStringLiteral("athleteID"), QStringLiteral("00000000-0000-4000-8000-000000000001")}}}).toJson();
    struct Case {
        const char* name;
        QByteArray bytes;
        size_t teams;
        size_t meets;
        size_t results;
    };
    // Checking all three counts per row proves that a file lands in one kind and leaves the other
    // two empty. For export.json the name gives no hint, so the content has to decide.
    const Case cases[] = {
        {"teams.json", teams, 1, 0, 0},
        {"results.json", teams, 1, 0, 0}, // teams read as swims have no stroke: still teams
        {"meets.json", meetsThatAreTeams, 1, 0, 0},
        {"Meets.JSON", meets, 0, 1, 0},
        {"export.json", meets, 0, 1, 0},
        {"my_results.json", swims, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const std::optional<HRNBackup> backup = HRNBackup::read(c.bytes, QString::fromLatin1(c.name));
        ASSERT_TRUE(backup) << c.name;
        EXPECT_EQ(backup->teams.size(), c.teams) << c.name;
        EXPECT_EQ(backup->meets.size(), c.meets) << c.name;
        EXPECT_EQ(backup->results.size(), c.results) << c.name;
        EXPECT_EQ(backup->fileNames, QStringList{QString::fromLatin1(c.name)});
    }
    EXPECT_FALSE(HRNBackup::read(QByteArray("[]"), QStringLiteral("teams.json")));
    EXPECT_FALSE(HRNBackup::read(QByteArray("{\"items\":[{\"name\":\"x\"}]}"), QStringLiteral("records.json")));
}

TEST(HRNBackup, ReadsFilesAndRefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ZivuRavero-1.zivuravero"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive({{QStringLiteral("Tidewell/teams.json"), teamsFile({"ABC"})}}));
    // QFile buffers its writes, so the file must be closed before read opens the same path, or the
    // archive could be cut short.
    file.close();
    const std::optional<HRNBackup> backup = HRNBackup::read(path);
    ASSERT_TRUE(backup);
    EXPECT_EQ(codes(backup->teams), QStringList{"ABC"});
    EXPECT_FALSE(HRNBackup::read(dir.filePath(QStringLiteral("missing.zivuravero"))));
    EXPECT_FALSE(HRNBackup::read(dir.path())); // a folder is no file
}

} // namespace
} // namespace qvl
