// The kept data on its own (no record-zone engine, no adapters): when a
// kept version tells the coach, what answering a held deletion clears, and
// when a meet's removal waits for its swims.

#include "sync/engine/kept/kept_data.h"
#include "sync/engine/engine_parts_access.h"
#include "sync/engine/fake_engine_parts.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/async/files_queue.h"
#include "platform/lzfse.h"
#include "platform/task_runner.h"
#include "platform/user_defaults.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/state/sync_state_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kept_data_test {

using namespace qvl;
using namespace qvl::test;

// The saved state, the incoming side, the state files and the kept data are the real parts; the
// host, the save requests and the outgoing side are recorders the tests read back. Members are
// initialised in the order they are declared and each part takes references to earlier ones, so a
// part has to stay below everything its initialiser names.
class KeptDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // temporary folder.
        ASSERT_TRUE(dir.isValid());
        files.setCurrentFolder(dir.filePath(QStringLiteral("bound")));
        // Requests to save go to the counter, so a test can tell "a save was asked for"
        // (saves.requests) apart from "the meta is marked unsaved".
        saved.standIn(saves);
    }
    void TearDown() override
    {
        // Tasks are ended first so that they queue no further file work; then the queue is
        // drained, because writes still waiting in it would otherwise run while the temporary
        // folder is being removed with the fixture.
        context.endTasks();
        syncFilesQueue().waitUntilIdle();
    }

    QTemporaryDir dir;
    ManualScheduler scheduler;
    QObject life;
    RecordingHost host;
    CountingSaves saves;
    RecordingOutgoing outgoing;
    // Stands on the kept side of the incoming part only. What that part reports about kept data
    // lands here and not in the KeptData under test, so the test's own calls are what change it.
    RecordingKept arrivalsKept;
    EngineContext context{scheduler, &life, host};
    SyncStateFiles files{syncFilesQueue(), dir.filePath(QStringLiteral("root"))};
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    SavedState saved{context, files, defaults};
    IncomingChanges incoming{context, saved, PartLink<OutgoingForIncoming>(outgoing),
                             PartLink<KeptForIncoming>(arrivalsKept)};
    KeptData kept{context, saved, incoming, outgoing, files};
};

// Each row saves one copy under the same key and checks two things apart: the copy is always
// added, and a notice appears only when the join is done, the copy is not a just-in-case one and
// no other notice is showing.
TEST_F(KeptDataTest, AKeptVersionTellsTheCoachOnlyOfAConflictAfterTheJoin)
{
    struct Case {
        const char* name;
        bool firstMergeDone;
        bool noticeShown;
        bool justInCase;
        bool lostToTheOther;
        // A fragment the message must contain, not the whole text; a null pointer means that no
        // notice may appear.
        const char* saying; // none: no notice
    };
    const Case cases[] = {
        {"an edit replaced by a newer one", true, false, false, false, "was changed on this computer and on another"},
        {"a confirmed save the other computer replaced", true, false, false, true,
         "was replaced by the other computer's"},
        {"kept just in case", true, false, true, false, nullptr},
        {"during the join", false, false, false, false, nullptr},
        {"over another notice", true, true, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnginePartsTestAccess::metaToSetUp(saved).firstMergeDone = c.firstMergeDone;
        host.shown = c.noticeShown;
        host.notices.clear();
        // The fixture lives through all the rows, so copies pile up from one to the next. Counts
        // are compared with their value before the save, not with fixed numbers.
        const int copiesBefore = int(kept.copies().copies().size());
        const int keptBefore = host.keptHere;
        // The first two rows differ only in the last argument. With the other computer's payload
        // given, the message says the change "was replaced by the other computer's"; with none, it
        // says the item "was changed on this computer and on another".
        kept.saveConflictCopy(SyncDataset::teams, QStringLiteral("k"), R"({"name":"Lions"})", false, c.justInCase,
                              std::nullopt,
                              c.lostToTheOther ? std::optional<QByteArray>(R"({"name":"Tigers"})") : std::nullopt);
        // The copy is kept whatever the coach is told.
        ASSERT_EQ(int(kept.copies().copies().size()), copiesBefore + 1);
        const ConflictCopy& copy = kept.copies().copies().front().key == QStringLiteral("k")
            ? kept.copies().copies().front()
            : kept.copies().copies().back();
        EXPECT_EQ(copy.justInCase, c.justInCase);
        EXPECT_EQ(host.keptHere, keptBefore + 1);
        if (!c.saying) {
            EXPECT_TRUE(host.notices.empty());
            continue;
        }
        // The check is fatal because the lines after it index the first notice, which would be out
        // of bounds in an empty list.
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(host.notices[0].title, QStringLiteral("Changed on Two Devices"));
        EXPECT_TRUE(host.notices[0].message.contains(QString::fromLatin1(c.saying))) << host.notices[0].message.toStdString();
        EXPECT_TRUE(host.notices[0].message.contains(folderServiceWords().pageTitle)) << "named in the service's words";
    }
    // Five rows each add one copy, so at least five changes are reported; the bound leaves room
    // for more than one report per copy.
    EXPECT_GE(host.copiesChanges, 5);
}

// A kept version's notice names the page of the service in use: never
// iCloud through the folder, and through iCloud as it always read.
TEST_F(KeptDataTest, AKeptVersionsNoticeNamesTheServiceInUse)
{
    // The message is compared in full for iCloud only. Through the folder, the same row is checked
    // just for the page title and for the absence of the word iCloud.
    struct Case {
        const char* name;
        bool fromOtherDevice;
        bool lostToTheOther;
        QString iCloudMessage;
    };
    // The texts quote "Team" although the payload's name is "Lions": the notice names the kind of
    // item, not the item. The first two rows differ only in which device's version was replaced,
    // which swaps the two devices in the wording.
    const Case cases[] = {
        {"an edit here replaced by a newer one", false, false,
         QStringLiteral("\u201cTeam\u201d was changed on this computer and on another device. The newer change, made on "
                        "the other device, is kept everywhere; this computer's version is saved in iCloud Sync \u203a "
                        "Replaced Edits, where you can put it back.")},
        {"another device's edit replaced by one here", true, false,
         QStringLiteral("\u201cTeam\u201d was changed on this computer and on another device. The newer change, made on "
                        "this computer, is kept everywhere; the other device's version is saved in iCloud Sync \u203a "
                        "Replaced Edits, where you can put it back.")},
        {"a confirmed save the other computer replaced", false, true,
         QStringLiteral("Your change to \u201cTeam\u201d was replaced by the other computer's; it's kept under Replaced "
                        "Edits in iCloud Sync.")},
    };
    // Without a finished join no notice would be raised at all, and the fatal size check below
    // would stop the test at its first row.
    EnginePartsTestAccess::metaToSetUp(saved).firstMergeDone = true;
    for (const SyncServiceWords* words : {&folderServiceWords(), &iCloudServiceWords()}) {
        host.words = words;
        for (const Case& c : cases) {
            SCOPED_TRACE(words->pageTitle.toStdString() + ": " + c.name);
            // Cleared for every row, since the size check expects exactly the one notice this save
            // raises.
            host.notices.clear();
            kept.saveConflictCopy(SyncDataset::teams, QStringLiteral("k"), R"({"name":"Lions"})", c.fromOtherDevice,
                                  false, std::nullopt,
                                  c.lostToTheOther ? std::optional<QByteArray>(R"({"name":"Tigers"})") : std::nullopt);
            ASSERT_EQ(host.notices.size(), 1u);
            EXPECT_EQ(host.notices[0].title, QStringLiteral("Changed on Two Devices"));
            if (words->throughFolder) {
                EXPECT_FALSE(host.notices[0].message.contains(QLatin1String("iCloud"))) << host.notices[0].message.toStdString();
                EXPECT_TRUE(host.notices[0].message.contains(words->pageTitle)) << host.notices[0].message.toStdString();
            } else {
                EXPECT_EQ(host.notices[0].message, c.iCloudMessage);
            }
        }
    }
}

TEST_F(KeptDataTest, TakingTheQuestionForItsAnswerClearsItsHoldMarks)
{
    // Two datasets carry a mark so that the test can show that only the question's own is cleared:
    // teams goes, facilities stays.
    EnginePartsTestAccess::metaToSetUp(saved).holdOnce = {{SyncDataset::teams, HeldDeletionReason::many},
                             {SyncDataset::facilities, HeldDeletionReason::many}};
    EnginePartsTestAccess::metaToSetUp(saved).suspect = {SyncDataset::teams};
    HeldDeletion held;
    held.id = QUuid::createUuid();
    held.keys = {QStringLiteral("k")};
    // Meets held along with the question are why the meets generation is expected to move as well
    // as that of teams.
    held.meetKeys = {QStringLiteral("m")};
    EnginePartsTestAccess::replaceHeldQuestion(kept, held);
    const std::optional<HeldDeletion> taken = kept.takeHeldDeletion();
    ASSERT_TRUE(taken);
    EXPECT_FALSE(kept.heldDeletions().question());
    EXPECT_EQ(host.heldQuestionChanges, 2) << "the pane learns of the question put and of its going";
    EXPECT_EQ(saved.meta().holdOnce,
              (std::map<SyncDataset, HeldDeletionReason>{{SyncDataset::facilities, HeldDeletionReason::many}}));
    EXPECT_TRUE(saved.meta().suspect.empty());
    EXPECT_TRUE(EnginePartsTestAccess::metaUnsaved(saved));
    // Both the hold mark and the suspect mark of teams go, yet one save is asked for, not one for
    // each mark.
    EXPECT_EQ(saves.requests, 1);
    EXPECT_EQ(host.unreadableRefreshes, 1);
    // A diff of the held dataset, or of the meets held with it, already
    // under way throws its result away.
    EXPECT_EQ(incoming.generations(),
              (std::map<SyncDataset, qint64>{{SyncDataset::teams, 1}, {SyncDataset::meets, 1}}));
    // Taking the question also removes it, so a second answer finds nothing to act on.
    EXPECT_FALSE(kept.takeHeldDeletion());
}

// Clearing the marks of a dataset that has none changes nothing and asks
// for no save. Clearing an unreadable hold without an engine (its state
// still loading) changes the meta here, but does not mark it for a save:
// the meta here is not yet the stored one.
TEST_F(KeptDataTest, ClearingMarksAsksForASaveOnlyWhenSomethingWasCleared)
{
    // Setting the meta up this way does not mark it unsaved, so the checks below see only what the
    // clearing calls do.
    EnginePartsTestAccess::metaToSetUp(saved).suspect = {SyncDataset::teams};
    kept.clearHoldMarks(SyncDataset::facilities);
    EXPECT_EQ(saved.meta().suspect, std::set<SyncDataset>{SyncDataset::teams});
    EXPECT_FALSE(EnginePartsTestAccess::metaUnsaved(saved));
    EXPECT_EQ(saves.requests, 0);

    // The fixture has no engine, which is the case where the mark goes from the meta in memory
    // while nothing is marked or asked to be saved.
    kept.clearUnreadableHold(SyncDataset::teams);
    EXPECT_TRUE(saved.meta().suspect.empty());
    EXPECT_FALSE(EnginePartsTestAccess::metaUnsaved(saved));
    EXPECT_EQ(saves.requests, 0);

    // The mark is put back because the call before removed it. Clearing it through clearHoldMarks
    // does mark the meta and ask for a save, even without an engine.
    EnginePartsTestAccess::metaToSetUp(saved).suspect = {SyncDataset::teams};
    kept.clearHoldMarks(SyncDataset::teams);
    EXPECT_TRUE(saved.meta().suspect.empty());
    EXPECT_TRUE(EnginePartsTestAccess::metaUnsaved(saved));
    EXPECT_EQ(saves.requests, 1);
}

TEST_F(KeptDataTest, KeepingTheItemsLooksAtEveryDatasetAgain)
{
    HeldDeletion held;
    held.id = QUuid::createUuid();
    held.keys = {QStringLiteral("k")};
    EnginePartsTestAccess::replaceHeldQuestion(kept, held);
    kept.keepHeldDeletion();
    // The question names a single key, but every dataset is marked dirty, and one diff, asked for
    // with a delay of 0.5, covers them all.
    EXPECT_EQ(outgoing.dirty.size(), allCases<SyncDataset>().size());
    EXPECT_EQ(outgoing.diffsWanted, std::vector<double>{0.5});
    // Without a question there is nothing to answer.
    outgoing.dirty.clear();
    kept.keepHeldDeletion();
    EXPECT_TRUE(outgoing.dirty.empty());
    // The list of wanted diffs was not cleared, so a size of one means that the second call added
    // none.
    EXPECT_EQ(outgoing.diffsWanted.size(), 1u);
}

TEST_F(KeptDataTest, AMeetWithSwimsInTheCloudWaitsForTheSwimsDiff)
{
    const QString withSwims = QStringLiteral("4D2A1C3E-5B6F-4A70-8B91-A2B3C4D5E6F7");
    const QString alone = QStringLiteral("0B1C2D3E-4F50-4162-8374-95A6B7C8D9EA");
    SyncLedgerEntry swim;
    // The ledger keeps payloads compressed, so the swim has to be packed before its meetID can be
    // read back from it. That ID is the sole link between the swim and the first meet.
    swim.compressedPayload = lzfseCompress((R"({"meetID":")" + withSwims + R"("})").toUtf8());
    EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::swimResults].entries[QStringLiteral("S1")] = swim;

    // Both rounds use the same kept data, so the meet is already waiting in the second; the
    // waiting meets are a set and still hold it once.
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "a diff is running" : "no diff running");
        outgoing.running = running;
        outgoing.diffsWanted.clear();
        outgoing.dirty.clear();
        std::set<QString> deletions{withSwims, alone};
        // Edits the set in place: of the two meets, the one the swim names is taken out to wait
        // and the other stays to be deleted now.
        kept.deferMeetsWithSwims(deletions);
        EXPECT_EQ(deletions, std::set<QString>{alone});
        EXPECT_EQ(EnginePartsTestAccess::waitingMeets(kept.heldDeletions()), std::set<QString>{withSwims});
        EXPECT_EQ(outgoing.dirty, std::set<SyncDataset>{SyncDataset::swimResults});
        // A running diff looks at the swims itself, after the meets.
        EXPECT_EQ(outgoing.diffsWanted, running ? std::vector<double>{} : std::vector<double>{0.3});
    }
}

} // namespace kept_data_test
