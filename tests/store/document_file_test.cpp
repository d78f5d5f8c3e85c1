#include "store/document/document_file.h"

#include "model/team_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace document_file_test {
namespace {

// The answer to "is open somewhere else" is read by its place among the
// buttons offered, which depend on whether the holder left only a note.
TEST(DocumentFileTest, TheAnswerToAFileHeldElsewhereIsReadByTheButtonsOffered)
{
    EXPECT_EQ(heldFileButtons(false).size(), 2);
    EXPECT_EQ(heldFileButtons(true).size(), 3);
    struct Case {
        bool noteOnly;
        int choice;
        HeldFileAnswer answer;
    };
    const Case cases[] = {
        {false, 0, HeldFileAnswer::openReadOnly}, {false, 1, HeldFileAnswer::cancel},
        {true, 0, HeldFileAnswer::openReadOnly},  {true, 1, HeldFileAnswer::takeOver},
        {true, 2, HeldFileAnswer::cancel},
        // A question closed without a button never takes the file over.
        {false, -1, HeldFileAnswer::openReadOnly}, {true, -1, HeldFileAnswer::openReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "note only " << c.noteOnly << ", choice " << c.choice);
        EXPECT_EQ(heldFileAnswer(c.choice, c.noteOnly), c.answer);
        if (c.answer == HeldFileAnswer::cancel)
            EXPECT_EQ(c.choice, heldFileButtons(c.noteOnly).size() - 1);
    }
}

// The store's own lock is its own however the path to the file is spelt;
// another file in the folder is not locked by it.
TEST(DocumentFileTest, TheLockHeldIsKnownByTheFileNotBySpelling)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Lions.rurozu"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    DocumentFile document;
    EXPECT_FALSE(document.isLockedHere(path));
    DocumentLock::Attempt attempt = DocumentLock::take(path);
    ASSERT_TRUE(attempt.lock);
    document.lock = std::move(attempt.lock);
    EXPECT_TRUE(document.isLockedHere(path));
    EXPECT_TRUE(document.isLockedHere(dir.path() + QStringLiteral("/./sub/../Lions.rurozu")));
    EXPECT_FALSE(document.isLockedHere(dir.filePath(QStringLiteral("Tigers.rurozu"))));
}

// A document opens read-only when this version would lose part of it: a
// newer format version, or data it does not know in a format it does.
TEST(DocumentFileTest, ADocumentOpensReadOnlyWhenThisVersionWouldLosePartOfIt)
{
    const qint64 current = TeamDatabase().schemaVersion;
    const QStringList seven{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                            QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g")};
    struct Case {
        const char* name;
        qint64 version;
        QStringList unknown;
        // Empty: the file is written as usual.
        QString says;
    };
    const Case cases[] = {
        {"this version's own", current, {}, {}},
        {"an older version's", current - 1, {}, {}},
        {"a newer format version", current + 1, {},
         QStringLiteral("(its format version is %1; this version writes version %2)").arg(current + 1).arg(current)},
        // The version is told first: it is the reason the rest is unknown.
        {"a newer format version holding unknown data", current + 2, {QStringLiteral("x")},
         QStringLiteral("its format version is %1").arg(current + 2)},
        {"unknown data in this format", current, {QStringLiteral("meets[0].pool")},
         QStringLiteral("it holds data this version does not know (meets[0].pool)")},
        // An older file holding unknown data was written by a newer version
        // that kept the old number.
        {"unknown data in an older format", current - 1, {QStringLiteral("x")}, QStringLiteral("does not know (x)")},
        {"many unknown places, five named", current, seven, QStringLiteral("does not know (a, b, c, d, e)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reason = newerVersionReason(QStringLiteral("Lions.rurozu"), c.version, c.unknown);
        if (c.says.isEmpty()) {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
            continue;
        }
        EXPECT_TRUE(reason.startsWith(QStringLiteral("\u201cLions.rurozu\u201d was written by a newer version")))
            << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.says)) << reason.toStdString();
        EXPECT_TRUE(reason.endsWith(QStringLiteral("save them to a new file with Save As.")));
    }
}

// A restored backup goes on in the damaged file it replaces, else in the
// open file when it is a backup of that database; a backup of another
// database, or one restored on its own, becomes never-saved work.
TEST(DocumentFileTest, ARestoredBackupKeepsTheOpenFileOnlyWhenItIsThatDatabase)
{
    const QUuid open = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const QString openPath = QStringLiteral("/teams/Lions.rurozu");
    const QString damaged = QStringLiteral("/teams/Damaged.rurozu");
    struct Case {
        const char* name;
        QString overDamaged;
        bool detached;
        std::optional<QUuid> backupID;
        std::optional<QUuid> openID;
        QString target;
    };
    const Case cases[] = {
        {"a backup of the open database", {}, false, open, open, openPath},
        {"a backup of another database", {}, false, other, open, {}},
        {"a backup without an ID over a database with one", {}, false, std::nullopt, open, {}},
        {"a backup restored on its own", {}, true, open, open, {}},
        {"over the damaged file", damaged, false, other, open, damaged},
        {"over the damaged file, on its own", damaged, true, open, std::nullopt, damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(restoredBackupTarget(c.overDamaged, c.detached, c.backupID, c.openID, openPath), c.target);
    }
}

} // namespace
} // namespace document_file_test
} // namespace qvl
