#include "store/document_file.h"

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

} // namespace
} // namespace document_file_test
} // namespace qvl
