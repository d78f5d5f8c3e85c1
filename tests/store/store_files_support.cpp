/*
 * Supplies the store tests with scripted dialogs, a clean set of folders and settings, and helpers
 * for files, archives and databases. Tests queue answers in a `ScriptedPresenter`; the store's
 * questions take them from the front, and the presenter records what was shown or asked.
 * `StoreFilesTest` clears the shared places before a test and drains the write queue after it.
 * Because store writes run on a shared queue and finish through the event loop, the waiting
 * helpers first drain the queue and then process events. The failing-sync hook reads its folder
 * from a global that `failFileSyncsIn` sets.
 */
#include "store/store_files_support.h"
#include "store/document/document_coding.h"

#include "common/test_support.h"
#include "platform/user_defaults.h"
#include "store/files/backup_file_io.h"
#include "store/files/file_utils.h"
#include "store/backups/zip_archive_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace qvl::test {

namespace {

// The folder whose file syncs fail (`failFileSyncsIn`).
QByteArray failingFolder;

// A sync gets only a descriptor, so the file's path is read back from its link under /proc and
// compared by prefix. A descriptor whose link cannot be read gets the real fsync.
int syncFailingInTheFailingFolder(int descriptor)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    // readlink writes no terminating zero; the text is exactly the `n` bytes it returns.
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n > 0 && QByteArray(target, n).startsWith(failingFolder)) {
        errno = EIO;
        return -1;
    }
    return ::fsync(descriptor);
}

// Where `blockEveryCopyPlace` moves the application data folder.
QString movedDataFolder(const QString& appData)
{
    // A sibling of the original, so that the rename stays within one parent folder.
    return appData + QStringLiteral(" (real)");
}

} // namespace

void ScriptedPresenter::showWarning(const QString& title, const QString& detail)
{
    showDetailedWarning(title, detail, QString());
}

void ScriptedPresenter::showDetailedWarning(const QString& title, const QString& detail,
                                            const QString& technicalDetails)
{
    warnings.push_back({title, detail, technicalDetails});
    // Called after the warning is recorded, so the callback already finds it in `warnings`.
    if (whileWarningShown)
        whileWarningShown();
}

int ScriptedPresenter::ask(const QString& title, const QString& detail, const QStringList& buttons)
{
    questions.push_back({title, detail, buttons});
    // With three buttons and nothing scripted the answer is 2, since buttons count from 0.
    if (answers.empty())
        return int(buttons.size()) - 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPresenter::chooseSaveFile(const QString&, const QString& suggestedName, const QString&)
{
    suggestedSaveNames.push_back(suggestedName);
    if (saveAnswers.empty())
        return std::nullopt;
    // A queued `nullopt` scripts a cancel at that point in the sequence. The copy is needed
    // because `pop_front` ends the life of what `front` refers to.
    const std::optional<QString> answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPresenter::chooseOpenFile(const QString&, const QStringList& allowedSuffixes,
                                                         const QString& startFolder)
{
    openSuffixes.push_back(allowedSuffixes);
    openStartFolders.push_back(startFolder);
    if (openAnswers.empty())
        return std::nullopt;
    const std::optional<QString> answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

void StoreFilesTest::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    // A write still queued by an earlier test could otherwise recreate a folder just after its
    // removal.
    DatabaseStore::writesQueue().waitUntilIdle();
    QDir(defaultBackupsFolder()).removeRecursively();
    QDir(unsavedWorkPath()).removeRecursively();
    QFile::remove(defaultBackupsFolder()); // some tests put a file in its place
    QFile::remove(unsavedWorkPath());
    // Some tests put a link in place of the data folder; a test after them
    // in the same process must not find the folder the link leads to.
    const QString appData = applicationDataFolder();
    if (isSymbolicLink(appData)) {
        // Removes the link itself, not the folder it leads to, which the next line deletes.
        QFile::remove(appData);
        QDir(movedDataFolder(appData)).removeRecursively();
    }
    UserDefaults& defaults = UserDefaults::standard();
    for (const char* key : {"qvl.recentDatabases", "qvl.autoBackup.enabled", "qvl.autoBackup.intervalMin",
                            "qvl.autoBackup.keep", "qvl.unsavedWorkOrigins", "qvl.backupFolders"})
        defaults.remove(QString::fromLatin1(key));
    defaults.setValue(QStringLiteral("qvl.lastClassAdvanceCheck"), QDateTime::currentDateTimeUtc());
}

void StoreFilesTest::TearDown()
{
    // `m_folder` is deleted with the test object, after this, so the queued writes still find
    // their folder.
    settle();
}

void StoreFilesTest::blockEveryCopyPlace(const QString& sourceFolder)
{
    const QString backups = defaultBackupsFolder();
    QDir().mkpath(QFileInfo(backups).absolutePath());
    // Opening for writing creates the empty file. It relies on `SetUp` having removed the backups
    // folder, since a folder cannot be opened this way.
    QFile(backups).open(QIODevice::WriteOnly);
    const QString appData = applicationDataFolder();
    QDir().mkpath(appData);
    const QString real = movedDataFolder(appData);
    QDir().rename(appData, real);
    QFile::link(real, appData);
    // Each 7 is read, write and execute (4 + 2 + 1), here for owner, user, group and others.
    if (!sourceFolder.isEmpty())
        QFile::setPermissions(sourceFolder, QFileDevice::Permissions(0x7777));
}

QString StoreFilesTest::defaultBackupsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Quorvel Backups");
}

QString StoreFilesTest::unsavedWorkPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + QCoreApplication::applicationName() + QStringLiteral("/Unsaved Work");
}

QString StoreFilesTest::pathIn(const QString& name) const
{
    return m_folder.filePath(name);
}

QString StoreFilesTest::copyFixture(const QString& fixture, const QString& name) const
{
    const QString path = pathIn(name);
    // A failed assertion inside `writeFile` ends only that function: the test is marked failed,
    // but the path is still returned.
    writeFile(path, readFixture(QStringLiteral("store/") + fixture));
    return path;
}

QString StoreFilesTest::writeDatabase(const TeamDatabase& db, const QString& name) const
{
    const QString path = pathIn(name);
    writeFile(path, qvl::encodeDatabase(db));
    return path;
}

void failFileSyncsIn(const QString& folder)
{
    // Encoded as the file system's bytes, to match what readlink returns. /proc gives the resolved
    // path, so a folder named through a symbolic link would not match.
    failingFolder = QFile::encodeName(folder);
    setFileSyncForTests(syncFailingInTheFailingFolder);
}

bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so one that already holds returns true without
    // running any events.
    while (!condition()) {
        if (timer.elapsed() > 10000)
            return false;
        // The writes come first, so that the events processed next can include their completions.
        DatabaseStore::writesQueue().waitUntilIdle();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

void settle()
{
    // A completion may queue another write: the second pass waits for that one, and the third for
    // one queued by its completion.
    for (int i = 0; i < 3; ++i) {
        DatabaseStore::writesQueue().waitUntilIdle();
        QCoreApplication::processEvents();
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one give the same result; check existence separately where it
    // matters.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    // `setFileTime` needs an open file, and ReadWrite keeps the contents where WriteOnly alone
    // would truncate them.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

QStringList memberNames(const QByteArray& archive)
{
    QStringList names;
    for (const ZipArchiveReader::Entry& entry : ZipArchiveReader::entries(archive))
        names << entry.name;
    return names;
}

// Returns the first match; an absent member and an empty one both give empty bytes.
QByteArray member(const QByteArray& archive, const QString& name)
{
    for (const ZipArchiveReader::Entry& entry : ZipArchiveReader::entries(archive)) {
        if (entry.name == name)
            return entry.data;
    }
    return {};
}

bool isOwnerOnly(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Existence is checked first, as a missing file has no permission bits set and would pass.
    // Mode 0600 passes; 0640 fails on the group's read bit.
    return QFileInfo::exists(path) && (QFile::permissions(path) & others) == 0;
}

TeamDatabase databaseWithContent(const QString& name)
{
    TeamDatabase db = DatabaseStore::newDatabase();
    db.name = name;
    Team team;
    team.name = name;
    db.teams.append(team);
    Athlete athlete;
    athlete.firstName = QStringLiteral("Ada");
    athlete.lastName = QStringLiteral("Lovell");
    // Ties the athlete to the team above.
    athlete.teamID = team.id;
    db.athletes.append(athlete);
    return db;
}

bool hasAthlete(const QByteArray& document, const QString& last)
{
    const TeamDatabase db = qvl::decodeDatabase(document);
    return std::any_of(db.athletes.begin(), db.athletes.end(), [&](const Athlete& a) { return a.lastName == last; });
}

bool addAthlete(DatabaseStore& store, const QString& last)
{
    return store.mutate(QStringLiteral("Add Athlete"), [&](TeamDatabase& db) {
        Athlete a;
        a.firstName = QStringLiteral("Sam");
        a.lastName = last;
        db.athletes.append(a);
    });
}

// Goes down one step per call and rebuilds each level on the way back, because JSON values are
// copies. With path {"teams", "0"} and key "name", it takes the "teams" member, then position 0,
// inserts "name" there, and puts the changed list back.
QJsonValue withMember(const QJsonValue& at, QStringList path, const QString& key, const QJsonValue& value)
{
    if (path.isEmpty()) {
        QJsonObject object = at.toObject();
        object.insert(key, value);
        return object;
    }
    const QString step = path.takeFirst();
    bool isPosition = false;
    const int position = step.toInt(&isPosition);
    // A step that reads as a number is taken as a list position, even where an object has a member
    // of that name. The position must already exist in the list.
    if (isPosition) {
        QJsonArray array = at.toArray();
        array.replace(position, withMember(array.at(position), path, key, value));
        return array;
    }
    QJsonObject object = at.toObject();
    // A member missing on the way reads as an empty object, so it is created here.
    object.insert(step, withMember(object.value(step), path, key, value));
    return object;
}

} // namespace qvl::test
