// Never-saved work and edits a file could not take: the copies kept in
// "Unsaved Work", which file each belongs to, and their offer at the next
// start.

#include "store/database_store.h"
#include "store/database_store_roles.h"

#include "model/localization.h"
#include "model/pluralized_count.h"
#include "platform/user_defaults.h"
#include "store/backup_file_io.h"
#include "store/file_utils.h"
#include "store/zip_archive_reader.h"
#include "store/zip_writer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace qvl {

namespace database_store_unsaved_work {
namespace {

const QString unsavedOriginsKey = QStringLiteral("qvl.unsavedWorkOrigins");
constexpr qsizetype unsavedOriginsKept = 20;

QString errorText(const Error& e)
{
    return e.detail().isEmpty() ? e.title() : e.detail();
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QString summaryOf(const TeamDatabase& d)
{
    const QString dot = QStringLiteral(" \u00b7 ");
    return pluralizedCount(d.teams.size(), QStringLiteral("team")) + dot
        + pluralizedCount(d.athletes.size(), QStringLiteral("athlete")) + dot
        + pluralizedCount(d.meets.size(), QStringLiteral("meet")) + dot
        + pluralizedCount(d.results.size(), QStringLiteral("result"));
}

} // namespace
} // namespace database_store_unsaved_work

// ----- unsaved work ---------------------------------------------------------------------------

void DatabaseStore::noteUnsavedEditsOrigin(const QString& copy, const QString& file)
{
    const QString name = QFileInfo(copy).fileName() + QLatin1Char('\t');
    QStringList origins = UserDefaults::standard().stringListValue(database_store_unsaved_work::unsavedOriginsKey);
    const qsizetype before = origins.size();
    origins.erase(std::remove_if(origins.begin(), origins.end(), [&](const QString& o) { return o.startsWith(name); }),
                  origins.end());
    if (!file.isEmpty())
        origins.prepend(name + file);
    if (origins.size() > database_store_unsaved_work::unsavedOriginsKept)
        origins.resize(database_store_unsaved_work::unsavedOriginsKept);
    if (!file.isEmpty() || origins.size() != before)
        UserDefaults::standard().setValue(database_store_unsaved_work::unsavedOriginsKey, origins);
}

QString DatabaseStore::unsavedEditsOrigin(const QString& copy)
{
    const QString name = QFileInfo(copy).fileName() + QLatin1Char('\t');
    for (const QString& origin : UserDefaults::standard().stringListValue(database_store_unsaved_work::unsavedOriginsKey)) {
        if (origin.startsWith(name))
            return origin.mid(name.size());
    }
    return {};
}

void DatabaseStore::keepUnsavedCopy()
{
    if (!m_currentPath.isEmpty())
        return;
    if (!hasContent()) {
        discardRecoveryFile();
        return;
    }
    const QString target = m_roles->saves.recoveryPath.isEmpty()
        ? unsavedWorkFolder() + QStringLiteral("/Unsaved-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
            + QStringLiteral(".rurozu")
        : m_roles->saves.recoveryPath;
    std::optional<QString> error;
    const TeamDatabase snapshot = m_db;
    runDocumentWork(DocumentWork::saving, displayTitle(), [&error, &snapshot, target] {
        try {
            writeIntoStoreFolder(target, encodeDatabase(snapshot));
        } catch (const Error& e) {
            error = database_store_unsaved_work::errorText(e);
        } catch (const std::bad_alloc&) {
            error = localized(QStringLiteral("There is not enough memory to save the file."));
        }
    });
    if (!error) {
        m_roles->saves.recoveryPath = target;
        m_roles->saves.recoveryProblemShown = false;
        return;
    }
    if (m_roles->saves.recoveryProblemShown)
        return;
    m_roles->saves.recoveryProblemShown = true;
    postMessage(QStringLiteral("Couldn't keep a copy of the unsaved database"),
                localized(QStringLiteral("Save it to a file (File \u25b8 Save) to be safe.")) + QLatin1Char(' ') + *error,
                true);
}

void DatabaseStore::keepUnsavedCopyBeforeQuit()
{
    m_roles->autosave.stop();
    if (m_currentPath.isEmpty() && m_isDirty)
        keepUnsavedCopy();
    else if (isNotSaved())
        // Edits the file could not take are not given up by quitting: what
        // the quit question said is kept.
        (void)keepUnsavedCopyOfUnsavableFile();
}

bool DatabaseStore::keepUnsavedCopyOfUnsavableFile()
{
    m_roles->autosave.stop();
    m_roles->autosave.stopRetrying();
    if (!m_isDirty)
        return true;
    // Offered back at the next start as never-saved work is, and saved from
    // there to a file of the user's choice. The copy kept since the first
    // failure is brought up to date rather than joined by a second one.
    const QString target = unsavedEditsCopyTarget();
    bool written = false;
    const TeamDatabase snapshot = m_db;
    runDocumentWork(DocumentWork::saving, displayTitle(), [&written, &snapshot, target] {
        try {
            writeIntoStoreFolder(target, encodeDatabase(snapshot));
            written = true;
        } catch (const Error&) {
        } catch (const std::bad_alloc&) {
        }
    });
    if (written)
        m_roles->saves.unsavedEditsCopyRevision = m_revision;
    return written;
}

QStringList DatabaseStore::unsavedWorkFiles()
{
    QStringList paths;
    const QString folder = unsavedWorkFolder();
    // A folder that is a link (or open to others) is not the store's own.
    if (!folderWriteProblem(folder).isEmpty())
        return paths;
    removeLeftoverTemporaries(folder, QString());
    const QFileInfoList items =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo& item : items) {
        if (item.suffix() == QLatin1String("rurozu") && isPlainFile(item.absoluteFilePath()))
            paths << item.absoluteFilePath();
    }
    sortNewestModifiedFirst(paths);
    return paths;
}

void DatabaseStore::offerUnsavedWorkRecovery()
{
    if (m_recoveryOffered)
        return;
    m_recoveryOffered = true;
    // Headless, the question is not asked: the copies stay for a later run.
    if (!m_presenter)
        return;

    for (const QString& path : unsavedWorkFiles()) {
        if (!m_currentPath.isEmpty() || m_isDirty)
            return;
        QByteArray bytes;
        TeamDatabase decoded;
        enum class Outcome { read, damaged, noMemory } outcome = Outcome::read;
        runDocumentWork(DocumentWork::opening, QFileInfo(path).completeBaseName(),
                        [&bytes, &decoded, &outcome, path] {
                            try {
                                bytes = readFileBounded(path, maxDatabaseFileBytes);
                                decoded = decodeDatabase(bytes);
                            } catch (const Error&) {
                                outcome = Outcome::damaged;
                            } catch (const std::bad_alloc&) {
                                outcome = Outcome::noMemory;
                            }
                        });
        if (outcome == Outcome::damaged) {
            // Never offered again, and never lost: set aside under a name the
            // listing skips.
            QFile::rename(path, path + QStringLiteral(".unreadable"));
            continue;
        }
        if (outcome == Outcome::noMemory)
            continue; // not damaged: offered again at the next start
        std::map<QString, qint64> dropped;
        std::swap(dropped, decoded.droppedOnDecode);

        const QString name = decoded.name.isEmpty() ? localized(QStringLiteral("Untitled Database")) : decoded.name;
        const QDateTime modified = fileModificationDate(path);
        const QString date = modified == database_store_unsaved_work::distantPast()
            ? QString()
            : QLocale().toString(modified.toLocalTime().date(), QLocale::ShortFormat);
        const QString origin = unsavedEditsOrigin(path);
        const QString text = origin.isEmpty()
            ? localized(QStringLiteral("Quorvel kept a database that was never saved to a file: \u201c%1\u201d \u2014 %2, "
                                       "last changed %3.\n\nRecover opens it and asks where to save it. Discard moves "
                                       "it to your automatic backups, so it can still be restored later."))
                  .arg(name, database_store_unsaved_work::summaryOf(decoded), date)
            : localized(QStringLiteral("Quorvel kept changes that could not be saved to \u201c%4\u201d: \u201c%1\u201d "
                                       "\u2014 %2, last changed %3.\n\nRecover opens them and asks where to save them. "
                                       "Discard moves them to your automatic backups, so they can still be restored "
                                       "later."))
                  .arg(name, database_store_unsaved_work::summaryOf(decoded), date, QDir::toNativeSeparators(origin));
        const int choice = m_presenter->ask(
            localized(QStringLiteral("Recover unsaved work?")), text,
            {localized(QStringLiteral("Recover\u2026")), localized(QStringLiteral("Not Now")),
             localized(QStringLiteral("Discard"))});
        if (choice != 1)
            noteUnsavedEditsOrigin(path, {});

        if (choice == 0) {
            // Records left out while reading are reported as on opening, and
            // the copy's bytes are kept aside before autosave rewrites it.
            // When they cannot be kept aside, the copy is left alone (and
            // offered again at the next start) and this work gets a copy
            // file of its own.
            std::optional<UnreadableOriginalCopy> originalCopy;
            if (!dropped.empty())
                // Not beside the copy: the unsaved-work folder would offer it
                // back as work of its own.
                originalCopy = copyUnreadableOriginal(bytes, QFileInfo(path).completeBaseName(), QString());
            setLastOpenDroppedItems(dropped);
            installDatabase(std::move(decoded), QString(), true);
            m_roles->saves.recoveryPath = dropped.empty() || originalCopy
                ? path
                : unsavedWorkFolder() + QStringLiteral("/Unsaved-")
                    + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".rurozu");
            resetAutoBackupBaseline();
            Q_EMIT databaseSwitched();
            postMessage(QStringLiteral("Recovered unsaved work"),
                        QStringLiteral("It stays safe on this computer until you save it to a file (File \u25b8 Save)."));
            if (!dropped.empty())
                reportUnreadableRecords(dropped, originalCopy);
            QTimer::singleShot(0, this, [this] { saveAs(); });
            return;
        }
        if (choice == 2) {
            fileUnsavedWorkAsAutoBackup(path, backupFileTitle(name, decoded.databaseID), autoBackupFolder());
            continue;
        }
        return; // "Not Now"
    }
}

} // namespace qvl
