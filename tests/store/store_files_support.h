#pragma once

// Shared pieces of the tests of the store's files, backups and unsaved work:
// a presenter with scripted answers that records what it was asked, and a
// test base that gives every test empty backups, unsaved-work and settings
// places.

#include "store/database_store.h"
#include "store/store_presenter.h"

#include <QDateTime>
#include <QJsonValue>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace qvl::test {

class ScriptedPresenter : public StorePresenter {
public:
    struct Question {
        QString title;
        QString detail;
        QStringList buttons;
    };
    struct Warning {
        QString title;
        QString detail;
        QString technicalDetails;
    };

    // Answers, taken from the front; an empty queue answers the last button
    // (ask) or cancels (panels).
    std::deque<int> answers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<QString>> openAnswers;
    // Runs while a warning is "on screen", as the event loop of a modal
    // alert would.
    std::function<void()> whileWarningShown;

    std::vector<Question> questions;
    std::vector<Warning> warnings;
    std::vector<QString> suggestedSaveNames;
    std::vector<QStringList> openSuffixes;
    std::vector<QString> openStartFolders;

    void showWarning(const QString& title, const QString& detail) override;
    void showDetailedWarning(const QString& title, const QString& detail, const QString& technicalDetails) override;
    int ask(const QString& title, const QString& detail, const QStringList& buttons) override;
    std::optional<QString> chooseSaveFile(const QString& title, const QString& suggestedName,
                                          const QString& allowedSuffix) override;
    std::optional<QString> chooseOpenFile(const QString& title, const QStringList& allowedSuffixes,
                                          const QString& startFolder) override;
};

// Each test starts with no backups, no unsaved work, a real application data
// folder, no recent databases and default automatic-backup settings, and with
// the season's class-year check already made (so that opening a file does not depend on today's date).
class StoreFilesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static QString defaultBackupsFolder();
    // The unsaved-work folder's path (asking the store would create it).
    static QString unsavedWorkPath();
    // A path in the test's own folder.
    QString pathIn(const QString& name) const;
    // Copies a fixture of tests/fixtures/store into the test's folder.
    QString copyFixture(const QString& fixture, const QString& name) const;
    // Writes a database document into the test's folder.
    QString writeDatabase(const TeamDatabase& db, const QString& name) const;
    // Leaves no place where the store would keep a copy of an original: the
    // backups folder is a plain file, the application data folder a link
    // (both refused), and `sourceFolder`, when given, can be changed by
    // others. The next test's set-up puts the places back.
    static void blockEveryCopyPlace(const QString& sourceFolder);

    QTemporaryDir m_folder;
};

// Every file sync in `folder` (or below it) fails as a disk going bad does
// (EIO); syncs elsewhere, in Unsaved Work among them, succeed. Until
// `setFileSyncForTests(nullptr)`.
void failFileSyncsIn(const QString& folder);

// Runs the event loop until the condition holds (or 10 seconds pass);
// background writes are waited for on the way.
bool waitUntil(const std::function<bool()>& condition);
// Lets every queued write finish and its completion run.
void settle();

QByteArray readFile(const QString& path);
// Creates the file's folder when missing.
void writeFile(const QString& path, const QByteArray& bytes);
void setModified(const QString& path, const QDateTime& when);
// The member names of a zip archive, in order.
QStringList memberNames(const QByteArray& archive);
QByteArray member(const QByteArray& archive, const QString& name);
// Group and others have no access.
bool isOwnerOnly(const QString& path);
// A database with a team and an athlete (so it has content).
TeamDatabase databaseWithContent(const QString& name = QStringLiteral("Lions"));
// Whether the document decodes to a database holding an athlete of that last name.
bool hasAthlete(const QByteArray& document, const QString& last);
// Adds the athlete "Sam <last>" as one undoable edit.
bool addAthlete(DatabaseStore& store, const QString& last);
// `value` put under `key` in the object at `path` (member names, and
// positions in lists) of a document's JSON, the rest as it was.
QJsonValue withMember(const QJsonValue& at, QStringList path, const QString& key, const QJsonValue& value);

} // namespace qvl::test
