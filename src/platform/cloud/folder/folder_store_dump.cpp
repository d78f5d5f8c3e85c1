/*
 * Builds one text from two sources: the files as they lie in the folder, and the index, which says
 * which of them is a record's current version. The folder's lock is taken first, then the index's
 * mutex, and both are held until the text is done. Zones are refreshed before they are walked, and
 * each zone's records before its files are compared with the index. A zone that fails with a
 * CloudError gets that error as its text, and the walk goes on with the next.
 */
#include "platform/cloud/folder/folder_store_dump.h"

#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_log.h"
#include "platform/cloud/folder/folder_record_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <deque>
#include <mutex>

namespace qvl {

namespace folder_store_dump {
namespace {

using folder_cloud_store::LogFile;
using folder_cloud_store::ScanCounts;
using folder_cloud_store::ScannedLine;

// Bytes, assets and strings are shown by size only, so their content stays out of the text; dates
// and numbers are shown in full. An asset's size is taken from its file at this moment. 17 digits
// are enough to tell any two doubles apart, so 0.1 shows as 0.10000000000000001. For a string the
// count is of UTF-16 units: an emoji may count as 2.
QString describeValue(const CloudValue& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QByteArray>)
                return QStringLiteral("%1 bytes").arg(v.size());
            else if constexpr (std::is_same_v<V, CloudAsset>)
                return QStringLiteral("%1 bytes").arg(QFileInfo(v.filePath).size());
            else if constexpr (std::is_same_v<V, QDateTime>)
                return v.toString(Qt::ISODateWithMs);
            else if constexpr (std::is_same_v<V, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<V, double>)
                return QString::number(v, 'g', 17);
            else
                return QStringLiteral("%1 chars").arg(v.size());
        },
        value);
}

QString describeLine(const FolderLogEntry* line)
{
    // The scan hands over a null entry for a line it could not make sense of; it still gets its
    // place and number in the tail.
    if (!line)
        return QStringLiteral("(unreadable line)");
    switch (line->op) {
    case FolderLogEntry::Op::saveRecord:
        return QStringLiteral("save %1 tag %2").arg(line->name, line->tag);
    case FolderLogEntry::Op::deleteRecord:
        return QStringLiteral("delete %1").arg(line->name);
    case FolderLogEntry::Op::saveZone:
        return QStringLiteral("saveZone %1 epoch %2").arg(line->name, line->epoch);
    case FolderLogEntry::Op::deleteZone:
        return QStringLiteral("deleteZone %1 epoch %2").arg(line->name, line->epoch);
    case FolderLogEntry::Op::joinAccount:
        return QStringLiteral("account %1").arg(line->name);
    }
    return {};
}

// The last `tailLines` lines of a log, keeping no more of it than those.
void appendTail(QString& out, const QString& path, int tailLines, const QString& indent, const QString& label)
{
    const LogFile log(path);
    const qsizetype keep = std::max(tailLines, 0);
    std::deque<std::pair<qint64, QString>> tail;
    // Counts from 1 over the whole log, so the lines shown carry their place in it: with
    // `tailLines` 2 and five lines, those numbered 4 and 5 remain.
    qint64 number = 0;
    const ScanCounts counts = log.scan(0, [&](const ScannedLine& line) {
        ++number;
        // Must come before the size check: with nothing to keep, the empty queue would match
        // `keep` and pop_front would run on it.
        if (keep == 0)
            return true;
        if (qsizetype(tail.size()) == keep)
            tail.pop_front();
        tail.emplace_back(number, describeLine(line.entry));
        return true;
    });
    // arg() works on the literal alone and the label is joined on afterwards, so a "%1" in a file
    // name is left as it is. The same holds for the line texts below.
    out += indent + label + QStringLiteral(": %1 lines, last %2:\n").arg(counts.lines).arg(tail.size());
    for (const auto& [n, text] : tail)
        out += indent + QStringLiteral("  %1 ").arg(n) + text + QLatin1Char('\n');
    if (counts.skipped > 0)
        out += indent + QStringLiteral("  %1 blank or unreadable lines skipped\n").arg(counts.skipped);
}


} // namespace
} // namespace folder_store_dump

namespace folder_cloud_store {

QString dumpFolder(const FolderPlace& place, const LockWaitObserver& lockWait, int tailLines)
{
    // A folder no computer has synced through yet holds nothing to show;
    // the dump says so instead of failing like a sync would.
    if (QFileInfo(place.folder).isDir() && !QFileInfo::exists(place.inRoot(accountFileName))
        && !QFileInfo::exists(place.inRoot(legacyAccountFileName)))
        return QStringLiteral("folder %1\naccount (none)\n").arg(place.root);
    // Held in a variable so that it lasts until the function returns, past the release of the
    // mutex taken after it.
    auto session = lockStore(place, lockWait);
    QString out = QStringLiteral("folder %1\n").arg(place.root);
    // "(none)" stands for a file that could not be read; one read without the member gives an
    // empty name.
    const auto account = readBounded(place.inRoot(accountFileName), 4096);
    out += QStringLiteral("account %1\n")
               .arg(account ? QJsonDocument::fromJson(*account).object().value(QStringLiteral("userRecordName")).toString()
                            : QStringLiteral("(none)"));
    out += QStringLiteral("layout %1\n").arg(layoutOf(place).value_or(1));
    const auto index = indexOf(place.root);
    const std::lock_guard lock(index->mutex);
    refreshZones(*index, place.root);
    for (const auto& [name, state] : index->zones) {
        // The index keeps deleted zones as entries, so they have to be passed over here.
        if (state.deleted)
            continue;
        const QString folder = place.zoneFolder(name);
        out += QStringLiteral("zone %1 epoch %2\n").arg(name, state.epoch);
        try {
            requireZoneFolders(place, folder);
            refreshRecords(*index, name, folder);
        } catch (const CloudError& e) {
            out += QStringLiteral("  ") + e.description() + QLatin1Char('\n');
            continue;
        }
        QStringList lines;
        // The directory is listed, not the index, so files that no current version uses show up
        // too.
        const QStringList files = QDir(folder + QStringLiteral("/records")).entryList({QStringLiteral("*.rec")}, QDir::Files);
        for (const QString& file : files) {
            const auto bytes = readBounded(folder + QStringLiteral("/records/") + file, folderRecordMaxBytes);
            const auto record = bytes ? parseFolderRecord(*bytes, folder + QStringLiteral("/assets")) : std::nullopt;
            if (!record) {
                // Tried only once the bytes have failed as a record; what is neither is listed by
                // its file name.
                const auto deleted = bytes ? parseFolderDeletionMark(*bytes) : std::nullopt;
                lines << (deleted ? QStringLiteral("  deletion of %1 (%2)").arg(deleted->recordName, file)
                                  : QStringLiteral("  unreadable record file %1").arg(file));
                continue;
            }
            QStringList fields;
            for (const auto& f : record->fields())
                fields << QStringLiteral("%1 %2 %3")
                              .arg(f.name, cloudValueKind(f.value), folder_store_dump::describeValue(f.value));
            // The file's own content says which record it is, and the index says which file is
            // current for that record. Of two files for one record, the one at the path recordPath
            // gives is listed plainly and the other as "(replaced)". Both paths are compared as
            // text, so they must be built from the same `folder`.
            const auto* current = visibleRecord(*index, name, record->recordID().recordName);
            const bool replaced = !current || current->deleted
                                  || recordPath(folder, record->recordID().recordName, *current)
                                         != folder + QStringLiteral("/records/") + file;
            // One arg() call with all the texts fills the places in a single pass, so a "%2"
            // inside a record's name is not filled in by a later value.
            lines << QStringLiteral("  record %1 type %2 tag %3%4: %5")
                         .arg(record->recordID().recordName, record->recordType(), record->changeTag(),
                              replaced ? QStringLiteral(" (replaced)") : QString(), fields.join(QStringLiteral(", ")));
        }
        // Sorting the finished lines groups them by their first word: deletions, then records,
        // then unreadable files, and records by name within their group.
        std::sort(lines.begin(), lines.end());
        // Counts each listed file, deletion marks and unreadable ones included, so it equals the
        // number of lines that follow.
        out += QStringLiteral("  %1 record files\n").arg(files.size());
        for (const QString& line : lines)
            out += line + QLatin1Char('\n');
        for (const QString& log : logsIn(folder, legacyChangesLog, changesLogPrefix))
            folder_store_dump::appendTail(out, folder + QLatin1Char('/') + log, tailLines, QStringLiteral("  "), log);
    }
    // These logs lie in the root and belong to no zone, so they come last and without indent.
    for (const QString& log : logsIn(place.root, legacyDatabaseLog, databaseLogPrefix))
        folder_store_dump::appendTail(out, place.root + QLatin1Char('/') + log, tailLines, {},
                                       QStringLiteral("database ") + log);
    return out;
}

} // namespace folder_cloud_store

} // namespace qvl
