/*
 * Turns log entries into one-line JSON and back, joins and splits version tags, and keeps opened
 * logs for reuse within an operation. An entry holds a record's version as one string; encoding
 * splits it into tag and digest members, and parsing joins them again, with digestStart deciding
 * on both sides where the split lies. A line that does not parse gives none instead of throwing,
 * so the whole-log readers go on to the next one. Kept logs sit in a per-thread map that lives as
 * long as the outermost LogsOfOperation; keepForOperation fills it and takeKeptLog empties it
 * entry by entry.
 */
#include "platform/cloud/folder/folder_log.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

#include <map>

namespace qvl {

namespace folder_log {
namespace {

constexpr int maxTextBytes = 255;

// Upper-case hex is refused: recordFileDigest writes lower case, and sameVersion compares digests
// as plain strings, so a digest may have one spelling only.
bool isDigest(QStringView text)
{
    return text.size() == folder_cloud_store::recordDigestChars
           && std::all_of(text.begin(), text.end(), [](QChar c) {
                  return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                         || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
              });
}

// Where the digest of a version tag begins (at its '~'), or -1.
qsizetype digestStart(const QString& version)
{
    // Counted from the end, so a '~' inside the tag itself does no harm. A 36-character version
    // gives 36 - 32 - 1 = 3: three characters of tag, the '~' at index 3, then the digest.
    const qsizetype at = version.size() - folder_cloud_store::recordDigestChars - 1;
    // The bound comes first because a short text makes `at` negative, and at() must not be called
    // with that. Index 0 is refused too, since it would leave an empty tag.
    if (at < 1 || version.at(at) != QLatin1Char('~') || !isDigest(QStringView(version).sliced(at + 1)))
        return -1;
    return at;
}

// The tag and digest members of a line as one version tag; none when the
// digest does not read, or the tag already looks like a version tag (it
// would be read as one with another digest).
std::optional<QString> versionOfMembers(const QString& tag, const QJsonValue& digest)
{
    if (digestStart(tag) >= 0)
        return std::nullopt;
    // Undefined means the member is absent. A null or a number under that name is not undefined
    // and falls to the check below, which refuses the line.
    if (digest.isUndefined())
        return tag;
    if (!digest.isString() || !isDigest(digest.toString()))
        return std::nullopt;
    return folder_cloud_store::versionTag(tag, digest.toString());
}

} // namespace
} // namespace folder_log

namespace folder_cloud_store {

// `reason` and `base` keep their defaults (deleted, and none), so a caller that needs others sets
// them on the result.
FolderLogEntry logEntry(FolderLogEntry::Op op, const QString& name, const QString& tag, const QString& epoch,
                        qint64 counter)
{
    FolderLogEntry entry;
    entry.op = op;
    entry.name = name;
    entry.tag = tag;
    entry.epoch = epoch;
    entry.counter = counter;
    return entry;
}

// Accepts one spelling of a UUID, so that epochs can be compared as text. fromString also reads
// braces and capitals; printing the value again and comparing refuses those, and the null UUID is
// refused as well.
bool isPlainUuid(const QString& text)
{
    if (text.size() != 36)
        return false;
    const QUuid uuid = QUuid::fromString(text);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == text;
}

// The bound counts UTF-8 bytes, not characters: 128 two-byte letters make 256 bytes and are
// refused. Validity is checked on the UTF-16 text because toUtf8 would replace a lone surrogate
// without telling.
bool shortText(const QString& s)
{
    return !s.isEmpty() && s.isValidUtf16() && s.toUtf8().size() <= folder_log::maxTextBytes;
}

// Keeps the first 32 of SHA-256's 64 hex digits, in the lower case that isDigest expects.
QString recordFileDigest(QByteArrayView bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(recordDigestChars));
}

// plainTagOf and digestOfTag undo this only for a tag that is not empty and a digest isDigest
// accepts; with anything else after the '~' the whole text reads as a plain tag.
QString versionTag(const QString& tag, const QString& digest)
{
    return digest.isEmpty() ? tag : tag + QLatin1Char('~') + digest;
}

QString plainTagOf(const QString& version)
{
    const qsizetype at = folder_log::digestStart(version);
    return at < 0 ? version : version.left(at);
}

QString digestOfTag(const QString& version)
{
    const qsizetype at = folder_log::digestStart(version);
    return at < 0 ? QString() : version.mid(at + 1);
}

// Not transitive, so unfit as a key or for grouping: "t" matches both "t~A" and "t~B" (A and B
// standing for full digests), yet those two do not match each other.
bool sameVersion(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (plainTagOf(a) != plainTagOf(b))
        return false;
    return digestOfTag(a).isEmpty() || digestOfTag(b).isEmpty();
}

} // namespace folder_cloud_store

QByteArray encodeFolderLogLine(const FolderLogEntry& entry)
{
    QJsonObject o;
    switch (entry.op) {
    case FolderLogEntry::Op::saveRecord:
        // The tag and the base as earlier builds read them; the digests in
        // members of their own, which those builds pass over.
        o.insert(QStringLiteral("op"), QStringLiteral("save"));
        o.insert(QStringLiteral("tag"), folder_cloud_store::plainTagOf(entry.tag));
        if (const QString digest = folder_cloud_store::digestOfTag(entry.tag); !digest.isEmpty())
            o.insert(QStringLiteral("d"), digest);
        // No base and an empty base are different: none writes no member, while an empty one (a
        // record made new) writes "base":"" and so survives the round trip.
        if (entry.base) {
            o.insert(QStringLiteral("base"), folder_cloud_store::plainTagOf(*entry.base));
            if (const QString digest = folder_cloud_store::digestOfTag(*entry.base); !digest.isEmpty())
                o.insert(QStringLiteral("bd"), digest);
        }
        break;
    case FolderLogEntry::Op::deleteRecord:
        o.insert(QStringLiteral("op"), QStringLiteral("delete"));
        break;
    case FolderLogEntry::Op::saveZone:
        o.insert(QStringLiteral("op"), QStringLiteral("saveZone"));
        o.insert(QStringLiteral("epoch"), entry.epoch);
        break;
    case FolderLogEntry::Op::deleteZone: {
        o.insert(QStringLiteral("op"), QStringLiteral("deleteZone"));
        o.insert(QStringLiteral("epoch"), entry.epoch);
        // Indexed by the enum's numeric value, so the words must stay in the order of
        // CloudZoneDeletionReason's enumerators, and a new enumerator needs its word here and in
        // parseFolderLogLine.
        static const char* const reasons[] = {"deleted", "purged", "encryptedDataReset"};
        o.insert(QStringLiteral("reason"), QString::fromLatin1(reasons[int(entry.reason)]));
        break;
    }
    case FolderLogEntry::Op::joinAccount:
        o.insert(QStringLiteral("op"), QStringLiteral("account"));
        break;
    }
    o.insert(QStringLiteral("name"), entry.name);
    // Written as a string, the only form the parser takes. The -1 of a line without a counter
    // leaves the member out, which reads back as -1.
    if (entry.counter >= 0)
        o.insert(QStringLiteral("n"), QString::number(entry.counter));
    // Compact form has no line breaks, and JSON escapes any newline inside a name, so the result
    // stays one line.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<FolderLogEntry> parseFolderLogLine(QByteArrayView line)
{
    if (line.size() > folderLogLineMaxBytes || line.contains('\n'))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    FolderLogEntry entry;
    // A member that is missing or not a string reads as empty text here. An empty op matches no
    // branch and ends in the final refusal.
    const QString op = o.value(QStringLiteral("op")).toString();
    entry.name = o.value(QStringLiteral("name")).toString();
    // The change's counter, in the logs of the current layout: a line with
    // one that does not read is no line.
    if (o.contains(QStringLiteral("n"))) {
        const QJsonValue n = o.value(QStringLiteral("n"));
        bool ok = false;
        const qlonglong counter = n.isString() ? n.toString().toLongLong(&ok) : 0;
        // The number must print back exactly as it was written: "007" and "+7" both convert to 7
        // but are refused, so each counter has one spelling.
        if (!ok || counter < 0 || counter > folder_cloud_store::maxChangeCounter
            || QString::number(counter) != n.toString())
            return std::nullopt;
        entry.counter = counter;
    }
    if (op == QLatin1String("save") || op == QLatin1String("delete")) {
        if (!isValidCloudRecordName(entry.name))
            return std::nullopt;
        if (op == QLatin1String("save")) {
            entry.op = FolderLogEntry::Op::saveRecord;
            const QString tag = o.value(QStringLiteral("tag")).toString();
            if (!folder_cloud_store::shortText(tag))
                return std::nullopt;
            const auto version = folder_log::versionOfMembers(tag, o.value(QStringLiteral("d")));
            if (!version)
                return std::nullopt;
            entry.tag = *version;
            if (o.contains(QStringLiteral("base"))) {
                const QJsonValue base = o.value(QStringLiteral("base"));
                if (!base.isString()
                    || (!base.toString().isEmpty() && !folder_cloud_store::shortText(base.toString())))
                    return std::nullopt;
                const QJsonValue baseDigest = o.value(QStringLiteral("bd"));
                // An empty base names no version, so a digest beside it contradicts it and the
                // line is refused.
                if (base.toString().isEmpty() && !baseDigest.isUndefined())
                    return std::nullopt;
                const auto baseVersion = folder_log::versionOfMembers(base.toString(), baseDigest);
                if (!baseVersion)
                    return std::nullopt;
                entry.base = *baseVersion;
            }
        } else {
            entry.op = FolderLogEntry::Op::deleteRecord;
        }
        return entry;
    }
    // A missing counter is still -1 at this point, so the test below refuses it along with 0.
    if (op == QLatin1String("account")) {
        // Only in a writer's own log, which numbers every line.
        if (!folder_cloud_store::shortText(entry.name) || entry.counter < 1)
            return std::nullopt;
        entry.op = FolderLogEntry::Op::joinAccount;
        return entry;
    }
    if (op == QLatin1String("saveZone") || op == QLatin1String("deleteZone")) {
        entry.epoch = o.value(QStringLiteral("epoch")).toString();
        if (!folder_cloud_store::shortText(entry.name) || !folder_cloud_store::isPlainUuid(entry.epoch))
            return std::nullopt;
        if (op == QLatin1String("saveZone")) {
            entry.op = FolderLogEntry::Op::saveZone;
        } else {
            entry.op = FolderLogEntry::Op::deleteZone;
            // An unknown or missing reason does not cost the line: the zone's deletion still
            // counts, as a plain `deleted`.
            const QString reason = o.value(QStringLiteral("reason")).toString();
            if (reason == QLatin1String("purged"))
                entry.reason = CloudZoneDeletionReason::purged;
            else if (reason == QLatin1String("encryptedDataReset"))
                entry.reason = CloudZoneDeletionReason::encryptedDataReset;
            else
                entry.reason = CloudZoneDeletionReason::deleted;
        }
        return entry;
    }
    return std::nullopt;
}

// Unreadable and blank lines stay in the list as none, so an index is a line's number in the log.
// For "ab\ncd" the list has one element and completeBytes is 3, where the torn "cd" begins.
FolderLog parseFolderLog(const QByteArray& bytes)
{
    FolderLog log;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break; // a torn last line (or none) is not part of the log
        // As the streaming reader takes it: what follows a line's last zero
        // byte is the line.
        QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        if (const qsizetype zero = line.lastIndexOf('\0'); zero >= 0)
            line = line.sliced(zero + 1);
        log.lines.push_back(parseFolderLogLine(line));
        start = end + 1;
    }
    log.completeBytes = start;
    return log;
}

// Runs scanLines over bytes in memory, so the result follows the same line rules as a scan of a
// file.
FolderLogScan scanFolderLog(QByteArrayView bytes)
{
    FolderLogScan scan;
    const folder_cloud_store::ScanCounts counts = folder_cloud_store::scanLines(
        0, bytes.size(),
        [bytes](char* data, qint64 want, qint64 offset) -> qint64 {
            // No bounds check is needed: scanLines asks for no more than what lies between
            // `offset` and the size passed above.
            std::memcpy(data, bytes.data() + offset, std::size_t(want));
            return want;
        },
        [&scan](const folder_cloud_store::ScannedLine& line) {
            // The entry belongs to scanLines and is gone once this call returns, so it is copied.
            if (line.entry)
                scan.entries.push_back(*line.entry);
            return true;
        });
    scan.lines = counts.lines;
    scan.skipped = counts.skipped;
    scan.completeBytes = counts.end;
    return scan;
}

namespace folder_cloud_store {

namespace {

// Opened files held at once by one operation: a refresh of thousands of
// logs keeps the first of them, not a descriptor for each.
constexpr std::size_t maxLogsKept = 64;

// Null when no operation runs on this thread. Being per thread, it needs no lock, but a
// LogsOfOperation must be destroyed on the thread that made it.
thread_local std::map<QString, std::shared_ptr<const LogFile>>* logsOfOperation = nullptr;

} // namespace

// With a map already there, m_spans stays false, and the destructor then leaves the outer
// operation's map alone.
LogsOfOperation::LogsOfOperation()
{
    if (logsOfOperation)
        return;
    logsOfOperation = new std::map<QString, std::shared_ptr<const LogFile>>();
    m_spans = true;
}

LogsOfOperation::~LogsOfOperation()
{
    if (!m_spans)
        return;
    // Drops the map's share of each log still kept; a log's file closes here unless someone else
    // still holds it.
    delete logsOfOperation;
    logsOfOperation = nullptr;
}

void keepForOperation(const QString& path, std::shared_ptr<const LogFile> log)
{
    if (!logsOfOperation || !log || !log->exists())
        return;
    const auto it = logsOfOperation->find(path);
    // A path already kept gets the newer log even when the map is full, since that takes no
    // further descriptor. A new path finding 64 kept is dropped silently, and its reader has to
    // open the file itself.
    if (it != logsOfOperation->end())
        it->second = std::move(log);
    else if (logsOfOperation->size() < maxLogsKept)
        logsOfOperation->emplace(path, std::move(log));
}

// Hands each kept log out once: a second call for the same path gives none until it is kept again.
// Removing it also frees a place under maxLogsKept, and the file then stays open as long as the
// caller holds the pointer.
std::shared_ptr<const LogFile> takeKeptLog(const QString& path)
{
    if (!logsOfOperation)
        return nullptr;
    const auto it = logsOfOperation->find(path);
    if (it == logsOfOperation->end())
        return nullptr;
    std::shared_ptr<const LogFile> log = std::move(it->second);
    logsOfOperation->erase(it);
    return log;
}

} // namespace folder_cloud_store

} // namespace qvl
