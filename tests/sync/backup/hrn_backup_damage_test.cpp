// A good backup written by the backup writer, patched byte by byte: each
// patch trips one check of the reader's damage report, and the import of a
// damaged backup adds what it can and replaces nothing stored.

#include "sync/backup/hrn_backup_writer.h"
#include "sync/backup/hrn_import.h"

#include "backup_test_support.h"

#include "common/test_support.h"
#include "formats/sibling/hrn_backup.h"
#include "store/backups/zip_writer.h"

namespace qvl {
namespace hrn_backup_damage_test {

using namespace backup_test;

// These numbers match the ones sample() passes to team() and athlete(), so the constants name the
// stored records.
const QUuid TEAM = uuid(1);
const QUuid ANN = uuid(10);
const QUuid MEET = uuid(100);

// Holds one team, one athlete, one meet with one event, one result and one standard set. The
// expected report texts depend on these counts: the single team is why a raised manifest count
// reads as 2 against 1.
TeamDatabase sample()
{
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("BHS"))};
    Athlete ann = athlete(10, QStringLiteral("Ann"), QStringLiteral("Lee"), TEAM);
    ann.gender = Gender::female;
    ann.hsGradYear = 2026;
    db.athletes = {ann};
    Meet meet;
    meet.id = MEET;
    meet.name = QStringLiteral("Winter Open");
    meet.startDate = utc(2025, 3, 1);
    meet.endDate = utc(2025, 3, 1);
    MeetEvent free100;
    free100.id = uuid(20);
    free100.number = 1;
    free100.kind = EventKind::result;
    free100.distance = 100;
    meet.events = {free100};
    db.meets = {meet};
    SwimResult r;
    r.id = uuid(40);
    r.meetID = MEET;
    r.eventID = free100.id;
    r.eventNumber = 1;
    r.athleteID = ANN;
    r.teamID = TEAM;
    r.gender = Gender::female;
    r.distance = 100;
    r.time = 61.23;
    db.results = {r};
    TimeStandardSet cuts;
    cuts.name = QStringLiteral("Winter Cuts");
    cuts.designators = {Designator{uuid(60), QStringLiteral("CUT"), QStringLiteral("Winter Cuts")}};
    StandardRow row;
    row.distance = 100;
    row.setFaster(65.0, Course::scy, 0);
    cuts.rows = {row};
    db.standards = {cuts};
    return db;
}

// The rig and its temporary folder are gone when this returns; the archive is held in memory as
// bytes and outlives them.
QByteArray goodArchive()
{
    Rig rig;
    return rig.run(sample(), {TEAM}).archive;
}

// The archive again with one member's content replaced (or the manifest's
// object changed), every other member as it was.
QByteArray rewritten(const QByteArray& archive, const QString& name, const QByteArray& content)
{
    // The zip is written anew, so the replaced member gets a checksum that fits its new content.
    // Only the content can then trip the reader, not the container. A name that matches no member
    // leaves all the content as it was.
    ZipWriter zip;
    for (const ZipArchiveReader::Entry& entry : ZipArchiveReader::entries(archive))
        zip.add(entry.name, entry.name == name ? content : entry.data);
    return zip.archiveData(utc(2025, 3, 9));
}

// Gives the directory record of a member, with the offset of its local header, where member()
// gives the content. The byte patches need that offset.
ZipArchiveReader::Member memberInfo(const QByteArray& archive, const QString& name)
{
    for (const ZipArchiveReader::Member& m : ZipArchiveReader::members(archive))
        if (m.name == name)
            return m;
    ADD_FAILURE() << "no member " << name.toStdString();
    return {};
}

// Changes the stored checksum and leaves the member's data alone. Both copies of the checksum get
// the same change, so they still agree with each other but no longer with the data.
QByteArray brokenCRC(const QByteArray& archive, const QString& name)
{
    const ZipArchiveReader::Member m = memberInfo(archive, name);
    QByteArray patched = archive;
    // The CRC-32 field of the local header, and of the central header that
    // the reader checks against.
    const qsizetype at = m.localOffset + 14;
    // XOR with a nonzero value changes the byte whatever it held, so the patch can't leave the
    // checksum as it was by chance.
    patched[at] = char(patched[at] ^ 0x5A);
    qsizetype c = 0;
    // A central header starts with this signature, has its CRC at offset 16 and its name at offset
    // 46. The signature alone doesn't tell which member it belongs to, so the name is compared
    // before anything is patched.
    while ((c = patched.indexOf(QByteArray("PK\x01\x02", 4), c)) >= 0) {
        const QByteArray stored = patched.mid(c + 46, name.toUtf8().size());
        if (stored == name.toUtf8()) {
            patched[c + 16] = char(patched[c + 16] ^ 0x5A);
            break;
        }
        // Steps past the signature just looked at; without this indexOf would find the same place
        // again and the loop wouldn't end.
        c += 4;
    }
    return patched;
}

// Shifts the count in the manifest and leaves the teams file alone. With delta 1 the manifest says
// 2 while one team is still read.
QByteArray manifestWithTeamCount(const QByteArray& archive, int delta)
{
    QJsonObject manifest = memberJson(archive, QStringLiteral("manifest.json")).object();
    manifest.insert(QStringLiteral("teamCount"), manifest.value(QStringLiteral("teamCount")).toInt() + delta);
    return rewritten(archive, QStringLiteral("manifest.json"), QJsonDocument(manifest).toJson());
}

// Puts a bare number in front of the real records. It isn't an object, so it is left out, while
// the team behind it is still read and the manifest's count of 1 still holds. That keeps the
// report to one line.
QByteArray itemsWithANumber(const QByteArray& archive, const QString& name)
{
    QJsonObject envelope = memberJson(archive, name).object();
    QJsonArray list = envelope.value(QStringLiteral("items")).toArray();
    list.prepend(1);
    envelope.insert(QStringLiteral("items"), list);
    return rewritten(archive, name, QJsonDocument(envelope).toJson());
}

QByteArray cutInLastMember(const QByteArray& archive)
{
    const std::vector<ZipArchiveReader::Member> all = ZipArchiveReader::members(archive);
    const ZipArchiveReader::Member& last = all.back();
    // A local header has 30 fixed bytes before the name, so 40 bytes end the archive before the
    // last member's data is complete. The central directory, which a zip keeps at its end, is lost
    // too, and the reader has to find the earlier members without it.
    return archive.left(last.localOffset + 40);
}

TEST(HRNBackupDamage, EachPatchGivesOneLineNamingItsMember)
{
    const QByteArray good = goodArchive();
    const QString lastName = ZipArchiveReader::members(good).back().name;
    // Each row pairs a patched archive with the one line it must cause. The whole damage list is
    // compared, so a patch that trips a second check fails as well.
    const struct {
        const char* check;
        QByteArray bytes;
        QString line;
    } cases[] = {
        {"crc of a listed member", brokenCRC(good, QStringLiteral("Tidewell/results.json")),
         QStringLiteral("Tidewell/results.json couldn't be read.")},
        {"archive cut short", cutInLastMember(good), lastName + QStringLiteral(" couldn't be read.")},
        {"store file not JSON", rewritten(good, QStringLiteral("Tidewell/meets.json"), "{"),
         QStringLiteral("Tidewell/meets.json couldn't be read: it isn't a store file.")},
        {"records left out", itemsWithANumber(good, QStringLiteral("Tidewell/teams.json")),
         QStringLiteral("Tidewell/teams.json: 1 record couldn't be read and was left out.")},
        {"manifest count off by one", manifestWithTeamCount(good, 1),
         QStringLiteral("manifest.json counts 2 teams, but 1 were read from Tidewell/teams.json.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        const std::optional<HRNBackup> backup = HRNBackup::read(c.bytes, QStringLiteral("Team.zivuravero"));
        // Damage doesn't make the read fail: a backup still comes back, with the report inside it.
        ASSERT_TRUE(backup.has_value());
        EXPECT_EQ(backup->damage, QStringList{c.line});
    }
}

TEST(HRNBackupDamage, SoundBackupsHaveNone)
{
    const QByteArray good = goodArchive();
    const std::optional<HRNBackup> backup = HRNBackup::read(good, QStringLiteral("Team.zivuravero"));
    ASSERT_TRUE(backup.has_value());
    EXPECT_TRUE(backup->damage.isEmpty());

    // Without a manifest, files that all parse are no damage.
    ZipWriter zip;
    // Leaves the manifest out, so there are no counts to hold the files against.
    for (const ZipArchiveReader::Entry& entry : ZipArchiveReader::entries(good))
        if (entry.name != QLatin1String("manifest.json"))
            zip.add(entry.name, entry.data);
    const std::optional<HRNBackup> bare = HRNBackup::read(zip.archiveData(utc(2025, 3, 9)), QStringLiteral("b.zip"));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->teams.size(), 1u);
    EXPECT_TRUE(bare->damage.isEmpty());
}

TEST(HRNBackupDamage, DamagedBackupImportsAddOnly)
{
    const QByteArray good = goodArchive();
    std::optional<HRNBackup> backup =
        HRNBackup::read(brokenCRC(good, QStringLiteral("Tidewell/results.json")), QStringLiteral("Team.zivuravero"));
    ASSERT_TRUE(backup.has_value());
    ASSERT_FALSE(backup->damage.isEmpty());
    // The backup's set and athlete differ from what this database holds.
    HRNStandardSet set;
    set.name = QStringLiteral("Winter Cuts");
    HRNStandardEntry entry;
    entry.eventName = QStringLiteral("50 Free");
    entry.standardTime = QStringLiteral("30.00");
    set.entries = std::vector<HRNStandardEntry>{entry};
    // Two sets go in under the name of the stored one, one without levels and one with a level.
    // Both are turned away, which is where the 2 in the expected report comes from.
    HRNStandardSet levelled = set;
    HRNStandardLevel level;
    level.code = QStringLiteral("A");
    levelled.levels = std::vector<HRNStandardLevel>{level};
    backup->standards = {set, levelled};
    ASSERT_FALSE(backup->teams.empty());
    // Guards the two changes below, which dereference the optional list and take its first
    // element.
    ASSERT_TRUE(backup->teams[0].athletes && !backup->teams[0].athletes->empty());
    (*backup->teams[0].athletes)[0].yearOfGraduation = 2030;
    (*backup->teams[0].athletes)[0].isInactive = true;

    TeamDatabase db = sample();
    // The import changes db in place, so the comparison needs a copy taken beforehand.
    const TeamDatabase before = db;
    const QDateTime now = utc(2025, 3, 9);
    const ImportReport report = importHRNBackup(*backup, QStringLiteral("Team.zivuravero"), db, ImportOptions{},
                                                SyncIDMap(), [now] { return now; });
    EXPECT_EQ(db.standards, before.standards);
    EXPECT_EQ(db.athletes.at(0).hsGradYear, 2026);
    EXPECT_FALSE(db.athletes.at(0).isInactive);
    EXPECT_EQ(report.standardsAdded, 0);
    EXPECT_EQ(report.exceptions,
              (QStringList{QStringLiteral("Damaged backup: Tidewell/results.json couldn't be read."),
                           QStringLiteral("Damaged backup: 2 standard sets kept as they were."),
                           QStringLiteral("Damaged backup: 1 athlete kept as it was.")}));

    // The same backup sound replaces both.
    backup->damage.clear();
    // Starts from a fresh sample and imports the same changed backup. Only the cleared damage list
    // differs between the two imports, so it alone decides whether stored records are replaced:
    // the graduation year goes from 2026 to 2030 and the standard's distance from 100 to 50.
    TeamDatabase sound = sample();
    importHRNBackup(*backup, QStringLiteral("Team.zivuravero"), sound, ImportOptions{}, SyncIDMap(),
                    [now] { return now; });
    EXPECT_EQ(sound.athletes.at(0).hsGradYear, 2030);
    EXPECT_TRUE(sound.athletes.at(0).isInactive);
    EXPECT_EQ(sound.standards.at(0).rows.at(0).distance, 50);
}

} // namespace hrn_backup_damage_test
} // namespace qvl
