#include "formats/sibling/hrn_backup.h"

#include "formats/sibling/hrn_store_file.h"
#include "platform/error.h"
#include "store/backup_file_io.h"
#include "store/zip_archive_reader.h"

#include <QFileInfo>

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
std::optional<std::vector<T>> hrnItems(const QByteArray& bytes)
{
    return HRNStoreFile::decodeItems<T>(bytes, [](const QJsonValue& v) { return T::fromJson(v); });
}

template <typename T>
std::optional<std::vector<T>> modelItems(const QByteArray& bytes)
{
    return HRNStoreFile::decodeItems<T>(bytes, modelRecord<T>);
}

// A later readable member of a kind replaces the earlier one's records.
template <typename T>
void take(std::vector<T>& field, std::optional<std::vector<T>> items)
{
    if (items)
        field = std::move(*items);
}

void readMember(HRNBackup& backup, const QString& file, const QString& folder, const QByteArray& bytes)
{
    if (file == QLatin1String("teams.json"))
        take(backup.teams, hrnItems<HRNTeam>(bytes));
    else if (file == QLatin1String("meets.json"))
        take(backup.meets, hrnItems<HRNMeet>(bytes));
    else if (file == QLatin1String("records.json"))
        take(backup.records, hrnItems<HRNRecord>(bytes));
    else if (file == QLatin1String("standards.json"))
        take(backup.standards, hrnItems<HRNStandardSet>(bytes));
    else if (file == QLatin1String("facilities.json"))
        take(backup.facilities, hrnItems<HRNFacility>(bytes));
    else if (file == QLatin1String("results.json") && (folder == QLatin1String("tidewell") || folder.isEmpty()))
        take(backup.results, hrnItems<HRNSwimRecord>(bytes));
    else if (file == QLatin1String("sessions.json") && folder == QLatin1String("attendance"))
        take(backup.attendanceSessions, modelItems<AttendanceSessionEntry>(bytes));
    else if (file == QLatin1String("codes.json") && folder == QLatin1String("attendance"))
        take(backup.attendanceCodes, modelItems<AttendanceCode>(bytes));
    else if (file == QLatin1String("entries.json") && folder == QLatin1String("practicemanager"))
        take(backup.practiceEntries, modelItems<PracticeCalendarEntry>(bytes));
    else if (file == QLatin1String("practice_groups.json"))
        take(backup.practiceGroups, modelItems<PracticeGroup>(bytes));
    else if (file == QLatin1String("facility_setup.json")) {
        if (const std::optional<QJsonDocument> document = HRNStoreFile::parse(bytes))
            if (std::optional<FacilitySetup> setup = modelRecord<FacilitySetup>(document->object()))
                backup.facilitySetup = std::move(*setup);
    }
}

std::optional<HRNBackup> readArchive(const QByteArray& bytes)
{
    const std::vector<ZipArchiveReader::Entry> members = ZipArchiveReader::entries(bytes);
    if (members.empty())
        return std::nullopt;
    HRNBackup backup;
    for (const ZipArchiveReader::Entry& member : members) {
        QString path = member.name;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        path = path.toLower();
        // Plain substring tests: a folder named "mybackups" is skipped too.
        if (path.contains(QLatin1String("__macosx/")) || path.contains(QLatin1String("importedmeets/"))
            || path.contains(QLatin1String("backups/")))
            continue;
        backup.fileNames.append(member.name);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString file = path.mid(slash + 1);
        const QString parent = slash < 0 ? QString() : path.left(slash);
        const QString folder = parent.mid(parent.lastIndexOf(QLatin1Char('/')) + 1);
        readMember(backup, file, folder, member.data);
    }
    if (backup.isEmpty())
        return std::nullopt;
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
