#include "formats/sibling/hrn_backup.h"

#include "formats/sibling/hrn_store_file.h"
#include "platform/error.h"
#include "store/files/backup_file_io.h"
#include "store/backups/zip_archive_reader.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace qvl {

namespace hrn_backup {
namespace {

// Backups are read whole; a file beyond this is refused.
constexpr qint64 maxBackupBytes = qint64(256) * 1024 * 1024;

template <typename T>
std::optional<T> modelRecord(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    try {
        return T::fromJson(v);
    } catch (const Error&) {
        return std::nullopt;
    }
}

template <typename T>
std::optional<std::vector<T>> hrnItems(const QByteArray& bytes, qsizetype* dropped = nullptr)
{
    return HRNStoreFile::decodeItems<T>(
        bytes, [](const QJsonValue& v) { return T::fromJson(v); }, dropped);
}

template <typename T>
std::optional<std::vector<T>> modelItems(const QByteArray& bytes, qsizetype* dropped = nullptr)
{
    return HRNStoreFile::decodeItems<T>(bytes, modelRecord<T>, dropped);
}

// What reading the members of one archive met, for the damage lines.
struct MemberNotes {
    QStringList damage;
    // The member whose records a kind holds (the last readable one).
    QString teamsMember;
    QString meetsMember;
    QString resultsMember;
    // File names (lower case, no folder) already named in a line: a count
    // that differs for them says nothing new.
    QSet<QString> explained;
};

QString fileNameOf(const QString& member)
{
    QString path = member.toLower();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString recordsLeftOutLine(const QString& member, qsizetype count)
{
    return count == 1 ? member + QStringLiteral(": 1 record couldn't be read and was left out.")
                      : member + QStringLiteral(": %1 records couldn't be read and were left out.").arg(count);
}

// A later readable member of a kind replaces the earlier one's records. A
// member that is no store file, or whose items could not all be read, is
// noted. `dropped` is a reference: the same call's items argument fills it.
template <typename T>
bool take(std::vector<T>& field, std::optional<std::vector<T>> items, const qsizetype& dropped, const QString& member,
          MemberNotes& notes)
{
    if (!items) {
        notes.damage.append(member + QStringLiteral(" couldn't be read: it isn't a store file."));
        notes.explained.insert(fileNameOf(member));
        return false;
    }
    if (dropped > 0) {
        notes.damage.append(recordsLeftOutLine(member, dropped));
        notes.explained.insert(fileNameOf(member));
    }
    field = std::move(*items);
    return true;
}

void readMember(HRNBackup& backup, const QString& file, const QString& folder, const ZipArchiveReader::Entry& entry,
                MemberNotes& notes)
{
    const QByteArray& bytes = entry.data;
    const QString& member = entry.name;
    qsizetype dropped = 0;
    if (file == QLatin1String("teams.json")) {
        if (take(backup.teams, hrnItems<HRNTeam>(bytes, &dropped), dropped, member, notes))
            notes.teamsMember = member;
    } else if (file == QLatin1String("meets.json")) {
        if (take(backup.meets, hrnItems<HRNMeet>(bytes, &dropped), dropped, member, notes))
            notes.meetsMember = member;
    } else if (file == QLatin1String("records.json"))
        take(backup.records, hrnItems<HRNRecord>(bytes, &dropped), dropped, member, notes);
    else if (file == QLatin1String("standards.json"))
        take(backup.standards, hrnItems<HRNStandardSet>(bytes, &dropped), dropped, member, notes);
    else if (file == QLatin1String("facilities.json"))
        take(backup.facilities, hrnItems<HRNFacility>(bytes, &dropped), dropped, member, notes);
    else if (file == QLatin1String("results.json") && (folder == QLatin1String("tidewell") || folder.isEmpty())) {
        if (take(backup.results, hrnItems<HRNSwimRecord>(bytes, &dropped), dropped, member, notes))
            notes.resultsMember = member;
    } else if (file == QLatin1String("sessions.json") && folder == QLatin1String("attendance"))
        take(backup.attendanceSessions, modelItems<AttendanceSessionEntry>(bytes, &dropped), dropped, member, notes);
    else if (file == QLatin1String("codes.json") && folder == QLatin1String("attendance"))
        take(backup.attendanceCodes, modelItems<AttendanceCode>(bytes, &dropped), dropped, member, notes);
    else if (file == QLatin1String("entries.json") && folder == QLatin1String("practicemanager"))
        take(backup.practiceEntries, modelItems<PracticeCalendarEntry>(bytes, &dropped), dropped, member, notes);
    else if (file == QLatin1String("practice_groups.json"))
        take(backup.practiceGroups, modelItems<PracticeGroup>(bytes, &dropped), dropped, member, notes);
    else if (file == QLatin1String("facility_setup.json")) {
        std::optional<FacilitySetup> setup;
        if (const std::optional<QJsonDocument> document = HRNStoreFile::parse(bytes); document && document->isObject())
            setup = modelRecord<FacilitySetup>(document->object());
        if (setup)
            backup.facilitySetup = std::move(*setup);
        else
            notes.damage.append(member + QStringLiteral(" couldn't be read: it isn't a facility setup."));
    }
}

// The manifest's object when the member is a readable JSON object.
std::optional<QJsonObject> manifestObject(const QByteArray& data)
{
    try {
        if (const std::optional<QJsonDocument> document = HRNStoreFile::parse(data); document && document->isObject())
            return document->object();
    } catch (const Error&) {
    }
    return std::nullopt;
}

// The lines a readable manifest adds: members it lists that are missing or
// could not be read, and counts that differ from the records read.
void checkManifest(const QJsonObject& manifest, const QSet<QString>& present, const HRNBackup& backup,
                   MemberNotes& notes)
{
    QJsonValue listed = manifest.value(QStringLiteral("files"));
    if (!listed.isArray())
        listed = manifest.value(QStringLiteral("entries"));
    if (listed.isArray()) {
        for (const QJsonValue& name : listed.toArray())
            if (name.isString() && !name.toString().isEmpty() && !present.contains(name.toString())) {
                notes.damage.append(name.toString() + QStringLiteral(" couldn't be read."));
                notes.explained.insert(fileNameOf(name.toString()));
            }
    }
    const struct {
        const char* key;
        const char* file;
        const char* noun;
        qsizetype read;
        const QString& member;
    } counts[] = {
        {"teamCount", "teams.json", "teams", qsizetype(backup.teams.size()), notes.teamsMember},
        {"meetCount", "meets.json", "meets", qsizetype(backup.meets.size()), notes.meetsMember},
        {"resultCount", "results.json", "results", qsizetype(backup.results.size()), notes.resultsMember},
    };
    for (const auto& count : counts) {
        const std::optional<qint64> expected = lenientInt(manifest, QLatin1String(count.key));
        if (!expected || *expected == count.read || notes.explained.contains(QLatin1String(count.file)))
            continue;
        const QString where = count.member.isEmpty() ? QStringLiteral("the backup") : count.member;
        notes.damage.append(QStringLiteral("manifest.json counts %1 %2, but %3 were read from %4.")
                                .arg(*expected)
                                .arg(QLatin1String(count.noun))
                                .arg(count.read)
                                .arg(where));
    }
}

// The members are inflated one at a time, each within the document budget,
// so that only the one being read is held. A member that holds more than
// the budget refuses the backup without being kept in memory; a damaged one
// is passed over as if the archive did not hold it.
std::optional<HRNBackup> readArchive(const QByteArray& bytes)
{
    const std::vector<ZipArchiveReader::Member> members = ZipArchiveReader::members(bytes);
    if (members.empty())
        return std::nullopt;
    HRNBackup backup;
    MemberNotes notes;
    // The members that are there for the manifest: those read, and those
    // passed over unread because of the folder they are in.
    QSet<QString> present;
    std::optional<QJsonObject> manifest;
    bool manifestSeen = false;
    qint64 inflatedLeft = ZipArchiveReader::maxTotalBytes;
    for (const ZipArchiveReader::Member& member : members) {
        QString path = member.name;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        path = path.toLower();
        // Plain substring tests: a folder named "mybackups" is skipped too.
        if (path.contains(QLatin1String("__macosx/")) || path.contains(QLatin1String("importedmeets/"))
            || path.contains(QLatin1String("backups/"))) {
            present.insert(member.name);
            continue;
        }
        // A size that large is believed only when the member really holds
        // that much; a damaged size is passed over like other damage.
        if (member.size > HRNStoreFile::maxDocumentBytes
            && ZipArchiveReader::holdsMoreThan(bytes, member, HRNStoreFile::maxDocumentBytes))
            HRNStoreFile::throwTooLarge();
        if (member.size > inflatedLeft)
            continue;
        std::optional<QByteArray> data = ZipArchiveReader::read(bytes, member, inflatedLeft);
        if (!data)
            continue;
        inflatedLeft -= data->size();
        present.insert(member.name);
        if (!manifestSeen && member.name.compare(QLatin1String("manifest.json"), Qt::CaseInsensitive) == 0) {
            manifestSeen = true;
            manifest = manifestObject(*data);
        }
        backup.fileNames.append(member.name);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString file = path.mid(slash + 1);
        const QString parent = slash < 0 ? QString() : path.left(slash);
        const QString folder = parent.mid(parent.lastIndexOf(QLatin1Char('/')) + 1);
        readMember(backup, file, folder, ZipArchiveReader::Entry{member.name, std::move(*data)}, notes);
    }
    if (backup.isEmpty())
        return std::nullopt;
    if (manifest)
        checkManifest(*manifest, present, backup, notes);
    backup.damage = notes.damage;
    return backup;
}

std::optional<HRNBackup> readSingleFile(const QByteArray& bytes, const QString& fileName)
{
    const QString name = fileName.toLower();
    HRNBackup backup;
    const std::vector<HRNTeam> teams = hrnItems<HRNTeam>(bytes).value_or(std::vector<HRNTeam>{});
    const std::vector<HRNMeet> meets = hrnItems<HRNMeet>(bytes).value_or(std::vector<HRNMeet>{});
    const bool teamsReal = std::any_of(teams.begin(), teams.end(),
                                       [](const HRNTeam& t) { return t.athletes || t.abbreviation; });
    const bool meetsReal =
        std::any_of(meets.begin(), meets.end(), [](const HRNMeet& m) { return m.events || m.startDate; });
    bool done = false;
    if (name.contains(QLatin1String("result"))) {
        std::vector<HRNSwimRecord> results = hrnItems<HRNSwimRecord>(bytes).value_or(std::vector<HRNSwimRecord>{});
        if (std::any_of(results.begin(), results.end(),
                        [](const HRNSwimRecord& r) { return r.stroke && (r.athleteID || r.teamID); })) {
            backup.results = std::move(results);
            done = true;
        }
    }
    if (!done) {
        if (name.contains(QLatin1String("meet")) && meetsReal)
            backup.meets = meets;
        else if (teamsReal)
            backup.teams = teams;
        else if (meetsReal)
            backup.meets = meets;
    }
    backup.fileNames = QStringList{fileName};
    if (backup.isEmpty())
        return std::nullopt;
    return backup;
}

} // namespace
} // namespace hrn_backup

bool HRNBackup::isEmpty() const
{
    return teams.empty() && meets.empty() && records.empty() && standards.empty() && facilities.empty()
        && results.empty() && attendanceSessions.empty() && practiceEntries.empty() && practiceGroups.empty()
        && !facilitySetup;
}

std::optional<HRNBackup> HRNBackup::read(const QByteArray& bytes, const QString& fileName)
{
    if (QFileInfo(fileName).suffix().toLower() == QLatin1String("json"))
        return hrn_backup::readSingleFile(bytes, fileName);
    return hrn_backup::readArchive(bytes);
}

std::optional<HRNBackup> HRNBackup::read(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = readFileBounded(path, hrn_backup::maxBackupBytes);
    } catch (const Error&) {
        return std::nullopt;
    }
    return read(bytes, QFileInfo(path).fileName());
}

} // namespace qvl
