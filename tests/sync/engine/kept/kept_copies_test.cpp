// The kept copies on their own: the list shown and the files of the state
// folder stay in agreement through adding, removing and showing another
// folder's list.

#include "sync/engine/kept/kept_copies.h"

#include "sync/state/sync_state_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <future>

namespace kept_copies_test {

using namespace qvl;

ConflictCopy copyOf(int n, bool justInCase)
{
    ConflictCopy copy;
    copy.id = QUuid::createUuid();
    copy.dataset = SyncDataset::teams;
    copy.key = QStringLiteral("K%1").arg(n);
    copy.title = QStringLiteral("Team %1").arg(n);
    copy.savedAt = QDateTime::fromMSecsSinceEpoch(1700000000000 + n * 1000, QTimeZone::utc());
    copy.justInCase = justInCase;
    return copy;
}

class KeptCopiesTest : public ::testing::Test {
protected:
    KeptCopiesTest() { files.setCurrentFolder(dir.path() + QStringLiteral("/CloudSync/DB")); }

    // The list as stored, read after every write queued before.
    QList<ConflictCopy> stored()
    {
        std::promise<QList<ConflictCopy>> result;
        kept.load([&](QList<ConflictCopy> copies) { result.set_value(std::move(copies)); });
        return result.get_future().get();
    }
    // Whether the copy's payload file is there once every queued write is done.
    bool hasPayload(const ConflictCopy& copy)
    {
        (void)stored();
        return QFileInfo::exists(files.currentFolder() + QStringLiteral("/Conflicts/")
                                 + ConflictCopyStore::payloadFileName(copy.id));
    }

    QTemporaryDir dir;
    SerialQueue queue{QStringLiteral("test.CloudSync.kept")};
    SyncStateFiles files{queue, dir.path() + QStringLiteral("/CloudSync")};
    KeptCopies kept{files};
};

TEST_F(KeptCopiesTest, TheListAndTheFilesAgreeThroughAddingAndRemoving)
{
    const ConflictCopy replaced1 = copyOf(1, false);
    const ConflictCopy justInCase = copyOf(2, true);
    const ConflictCopy replaced2 = copyOf(3, false);
    for (const ConflictCopy& copy : {replaced1, justInCase, replaced2})
        EXPECT_TRUE(kept.add(copy, QByteArrayLiteral("{}")));
    const QList<ConflictCopy> newestFirst = {replaced2, justInCase, replaced1};
    EXPECT_EQ(kept.copies(), newestFirst);
    EXPECT_EQ(stored(), newestFirst);
    EXPECT_TRUE(hasPayload(replaced1) && hasPayload(justInCase) && hasPayload(replaced2));

    // Every replaced edit goes, files and all; the kept copy stays.
    EXPECT_TRUE(kept.removeAll(false));
    EXPECT_EQ(kept.copies(), QList<ConflictCopy>{justInCase});
    EXPECT_EQ(stored(), QList<ConflictCopy>{justInCase});
    EXPECT_FALSE(hasPayload(replaced1));
    EXPECT_FALSE(hasPayload(replaced2));
    EXPECT_TRUE(hasPayload(justInCase));
    EXPECT_FALSE(kept.removeAll(false)) << "none of that kind is left";

    // A copy the list no longer names still has its files removed.
    const ConflictCopy stray = copyOf(4, true);
    EXPECT_TRUE(kept.add(stray, QByteArrayLiteral("{}")));
    EXPECT_TRUE(kept.show({justInCase}));
    EXPECT_TRUE(hasPayload(stray)) << "showing another list leaves the files";
    EXPECT_FALSE(kept.remove(stray.id)) << "the list did not change";
    EXPECT_EQ(stored(), QList<ConflictCopy>{justInCase});
    EXPECT_FALSE(hasPayload(stray));

    EXPECT_TRUE(kept.remove(justInCase.id));
    EXPECT_TRUE(kept.copies().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(hasPayload(justInCase));
    EXPECT_FALSE(kept.show({}));
}

// Over its kind's limit the oldest copy of that kind goes with its file;
// the other kind keeps every copy.
TEST_F(KeptCopiesTest, OverItsLimitTheOldestOfAKindGoesWithItsFile)
{
    const ConflictCopy replaced = copyOf(0, false);
    kept.add(replaced, QByteArrayLiteral("{}"));
    std::vector<ConflictCopy> added;
    for (int n = 1; n <= maxJustInCaseCopies + 1; ++n) {
        added.push_back(copyOf(n, true));
        kept.add(added.back(), QByteArrayLiteral("{}"));
    }
    EXPECT_EQ(kept.copies().size(), maxJustInCaseCopies + 1);
    EXPECT_EQ(stored(), kept.copies());
    EXPECT_FALSE(kept.copies().contains(added.front()));
    EXPECT_FALSE(hasPayload(added.front()));
    EXPECT_TRUE(hasPayload(added[1]));
    EXPECT_TRUE(kept.copies().contains(replaced));
    EXPECT_TRUE(hasPayload(replaced));
}

} // namespace kept_copies_test
