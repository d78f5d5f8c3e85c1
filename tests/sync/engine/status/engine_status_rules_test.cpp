// The status on its own: which status its inputs give, what a working status
// says, the notice on show and its history, and the texts of a status.

#include "sync/engine/sync_display_texts.h"
#include "sync/engine/engine_parts_access.h"
#include "sync/engine/status/engine_status.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace engine_status_rules_test {

using namespace qvl;
using Kind = SyncStatus::Kind;
using Source = SyncProblemSource;

// Sync on, set up, active and joined, with nothing going on: up to date.
SyncStatusInputs quiet()
{
    // Each case starts from these inputs and changes only what it is about. Fields not set here
    // keep their defaults, which must mean that nothing is going on; the case that changes nothing
    // holds this base to up to date.
    SyncStatusInputs in;
    in.enabled = true;
    in.activeForOpenDatabase = true;
    in.joined = true;
    return in;
}

SyncNotice noticeTitled(const QString& title)
{
    SyncNotice notice;
    notice.title = title;
    return notice;
}

// Earlier conditions win: what the coach must do comes before what sync is
// doing, and the pause reason (which reads the store) is asked only when a
// pause is the answer.
TEST(EngineStatusRulesTest, TheFirstConditionThatHoldsGivesTheStatus)
{
    // The maps stand outside the cases because the inputs hold only a pointer to them: a map made
    // inside a setter would be gone before decide reads it.
    const std::map<Source, QString> allProblems = {
        {Source::other, QStringLiteral("other")}, {Source::fetch, QStringLiteral("fetch")},
        {Source::send, QStringLiteral("send")}, {Source::account, QStringLiteral("account")}};
    // Without the account's and the send's problems the fetch's comes first, with another one
    // present for it to win over.
    const std::map<Source, QString> fetchAndOther = {{Source::other, QStringLiteral("other")},
                                                     {Source::fetch, QStringLiteral("fetch")}};
    struct Case {
        const char* what;
        std::function<void(SyncStatusInputs&)> set;
        SyncStatus expected;
        // Checked in every case, so a status that asks for the reason without being a pause fails
        // even when its kind is right.
        bool asksPauseReason = false;
    };
    // The cases follow the order of precedence. Many set a condition together with one that ranks
    // lower, so that swapping the two checks in decide makes a case fail. The first sets a setup
    // problem, another database, offline and problems all at once and still expects off. A new
    // condition needs a case with the one just below it.
    const Case cases[] = {
        {"off, though everything else is wrong too",
         [&](SyncStatusInputs& in) {
             in.enabled = false;
             in.setupProblem = QStringLiteral("x");
             in.activeForOpenDatabase = false;
             in.offline = true;
             in.problems = &allProblems;
         },
         SyncStatus::of(Kind::off)},
        {"turning on", [](SyncStatusInputs& in) { in.enabled = false; in.working = true; },
         SyncStatus::of(Kind::turningOn)},
        {"not set up before paused",
         [](SyncStatusInputs& in) { in.setupProblem = QStringLiteral("why"); in.activeForOpenDatabase = false; },
         SyncStatus::withText(Kind::notSetUp, QStringLiteral("why"))},
        {"paused before signing in and offline",
         [](SyncStatusInputs& in) { in.activeForOpenDatabase = false; in.waitingForSignIn = true; in.offline = true; },
         SyncStatus::paused(SyncPauseReason::copyOfSyncedDatabase), true},
        {"a new sign-in before no account",
         [](SyncStatusInputs& in) { in.waitingForSignIn = true; in.accountMissing = true; },
         SyncStatus::of(Kind::signInToResume)},
        {"no account before offline", [](SyncStatusInputs& in) { in.accountMissing = true; in.offline = true; },
         SyncStatus::of(Kind::noAccount)},
        {"offline before a problem", [&](SyncStatusInputs& in) { in.offline = true; in.problems = &allProblems; },
         SyncStatus::of(Kind::offline)},
        {"the account's problem first", [&](SyncStatusInputs& in) { in.problems = &allProblems; },
         SyncStatus::withText(Kind::problem, QStringLiteral("account"))},
        {"a fetch's problem before another", [&](SyncStatusInputs& in) { in.problems = &fetchAndOther; },
         SyncStatus::withText(Kind::problem, QStringLiteral("fetch"))},
        {"starting until joined", [](SyncStatusInputs& in) { in.joined = false; in.fetching = true; },
         SyncStatus::of(Kind::starting)},
        {"receiving before sending", [](SyncStatusInputs& in) { in.fetching = true; in.sending = true; },
         SyncStatus::of(Kind::receiving)},
        {"sending counts what is pending", [](SyncStatusInputs& in) { in.sending = true; in.pending = 3; },
         SyncStatus::withCount(Kind::sending, 3)},
        {"pending", [](SyncStatusInputs& in) { in.pending = 2; }, SyncStatus::withCount(Kind::pending, 2)},
        {"up to date", [](SyncStatusInputs&) {}, SyncStatus::of(Kind::upToDate)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyncStatusInputs in = quiet();
        int asked = 0;
        // Put in place for every case, not only the paused one, so that a needless question is
        // counted instead of going unseen.
        in.pauseReason = [&asked] {
            ++asked;
            return SyncPauseReason::copyOfSyncedDatabase;
        };
        c.set(in);
        // decide is static and gets all it needs through its inputs, so no status object is built
        // here and nothing carries over from one case to the next.
        const SyncStatus status = EngineStatus::decide(in);
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(status.text, c.expected.text);
        // Exactly one question for the pause and none for the others: asking twice fails as well.
        EXPECT_EQ(asked, c.asksPauseReason ? 1 : 0);
    }
}

// A working status tells what it waits for: the backend's word first, then
// the first change held back (with how many more), then the records that
// wait for another computer's; a status that is not working tells none.
TEST(EngineStatusRulesTest, AWorkingStatusTellsWhatItWaitsFor)
{
    const QString held = QStringLiteral("\u201cSpring Invite\u201d waits to sync.");
    // A fixed time keeps the texts independent of when the test runs. The wait ends 300 seconds
    // later, at 14:05, and the expected wording comes from syncTimestampText with the same two
    // times, so these cases check the sentence around the time and not how the time is written.
    const QDateTime now(QDate(2027, 1, 1), QTime(14, 0), Qt::UTC);
    const QDateTime until = now.addSecs(300);
    const QString at = syncTimestampText(until, now);
    struct Case {
        const char* what;
        std::function<void(SyncStatusInputs&)> set;
        Kind kind;
        QString text;
    };
    // The held-back count includes the change that the text names: 1 adds nothing, 2 adds "1 more
    // change" and 4 adds "3 more changes". Items set aside are named by their dataset while there
    // is just one, as in "2 meets"; with 2 meets and 1 team they are added up to "3 items". An
    // empty text means that the status has nothing of its own to tell.
    const Case cases[] = {
        {"the backend's word",
         [&](SyncStatusInputs& in) {
             in.backendWaiting = [] { return std::optional<QString>(QStringLiteral("Waiting for a turn")); };
             // The other sources are filled too, so this case fails if a held-back change or the
             // awaited records are told before the backend's word.
             in.heldBackText = held; in.heldBackCount = 1; in.awaitingCount = 2;
         },
         Kind::upToDate, QStringLiteral("Waiting for a turn")},
        {"the backend's word while starting",
         [](SyncStatusInputs& in) {
             // Not joined gives starting, and the backend's word is told even then, while a
             // held-back change is not.
             in.joined = false;
             in.backendWaiting = [] { return std::optional<QString>(QStringLiteral("Waiting for a turn")); };
         },
         Kind::starting, QStringLiteral("Waiting for a turn")},
        {"one change held back", [&](SyncStatusInputs& in) { in.pending = 1; in.heldBackText = held; in.heldBackCount = 1; },
         Kind::pending, held},
        {"two held back", [&](SyncStatusInputs& in) { in.heldBackText = held; in.heldBackCount = 2; }, Kind::upToDate,
         held + QStringLiteral(" 1 more change waits the same way.")},
        {"four held back", [&](SyncStatusInputs& in) { in.fetching = true; in.heldBackText = held; in.heldBackCount = 4; },
         Kind::receiving, held + QStringLiteral(" 3 more changes wait the same way.")},
        {"a held-back change is not told while starting",
         [&](SyncStatusInputs& in) { in.joined = false; in.heldBackText = held; in.heldBackCount = 1; }, Kind::starting,
         QString()},
        {"one record awaited through the folder", [](SyncStatusInputs& in) { in.awaitingCount = 1; in.throughFolder = true; },
         Kind::upToDate, QStringLiteral("Waiting for 1 change from the other computer")},
        {"records awaited through iCloud", [](SyncStatusInputs& in) { in.awaitingCount = 5; }, Kind::upToDate,
         QStringLiteral("Waiting for 5 changes from iCloud")},
        {"awaited records are told only when up to date", [](SyncStatusInputs& in) { in.pending = 1; in.awaitingCount = 5; },
         Kind::pending, QString()},
        {"a team set aside through the folder",
         [](SyncStatusInputs& in) { in.setAside = {{SyncDataset::teams, 1}}; in.throughFolder = true; }, Kind::upToDate,
         QStringLiteral("1 team from the other computer could not be read; kept aside")},
        {"meets set aside through iCloud", [](SyncStatusInputs& in) { in.setAside = {{SyncDataset::meets, 2}}; },
         Kind::upToDate, QStringLiteral("2 meets from iCloud could not be read; kept aside")},
        {"items of two datasets set aside",
         [](SyncStatusInputs& in) { in.setAside = {{SyncDataset::meets, 2}, {SyncDataset::teams, 1}}; }, Kind::upToDate,
         QStringLiteral("3 items from iCloud could not be read; kept aside")},
        {"awaited records are told before those set aside",
         [](SyncStatusInputs& in) { in.awaitingCount = 1; in.setAside = {{SyncDataset::teams, 1}}; }, Kind::upToDate,
         QStringLiteral("Waiting for 1 change from iCloud")},
        {"changes the server asked to wait",
         [&](SyncStatusInputs& in) { in.pending = 2; in.serverWaitUntil = until; in.serverNamedWait = true; in.now = now; },
         Kind::pending, QStringLiteral("2 changes waiting to upload; iCloud asked to wait until ") + at},
        {"a change whose answer the server broke",
         [&](SyncStatusInputs& in) { in.pending = 1; in.serverWaitUntil = until; in.now = now; }, Kind::pending,
         QStringLiteral("1 change waiting to upload; iCloud did not answer right, will be tried again at ") + at},
        {"the server's wait is not told while offline",
         [&](SyncStatusInputs& in) { in.pending = 1; in.offline = true; in.serverWaitUntil = until; in.now = now; },
         Kind::offline, QString()},
        {"records set aside are told only when up to date",
         [](SyncStatusInputs& in) { in.pending = 2; in.setAside = {{SyncDataset::teams, 1}}; }, Kind::pending, QString()},
        {"a change a send passed over, through the folder",
         [&](SyncStatusInputs& in) {
             // Three waits share the words "waiting to upload" and differ in what follows. A
             // server wait says that iCloud asked for it when serverNamedWait is set, and
             // otherwise that iCloud did not answer right; notSentUntil says that the last try
             // passed the changes over. The last two end with the time of the next try.
             in.pending = 1; in.notSentUntil = until; in.now = now;
             // The place goes into the sentence as it stands, and the flag picks the verb:
             // "written to" for the folder, "sent to" for iCloud.
             in.notSentPlace = QStringLiteral("the sync folder"); in.notSentThroughFolder = true;
         },
         Kind::pending, QStringLiteral("1 change waiting to upload; not written to the sync folder in the last try, will be tried again at ") + at},
        {"changes a send passed over, through iCloud",
         [&](SyncStatusInputs& in) { in.pending = 3; in.notSentUntil = until; in.now = now; in.notSentPlace = QStringLiteral("iCloud"); },
         Kind::pending, QStringLiteral("3 changes waiting to upload; not sent to iCloud in the last try, will be tried again at ") + at},
        {"changes passed over are not told while offline",
         [&](SyncStatusInputs& in) { in.pending = 1; in.offline = true; in.notSentUntil = until; in.now = now; },
         Kind::offline, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyncStatusInputs in = quiet();
        c.set(in);
        const SyncStatus status = EngineStatus::decide(in);
        EXPECT_EQ(status.kind, c.kind);
        EXPECT_EQ(status.text, c.text);
    }
    // Off, the backend is not asked what it waits for.
    SyncStatusInputs off = quiet();
    // Everything else stays quiet, so being off is the only thing that can keep the backend from
    // being asked.
    off.enabled = false;
    bool asked = false;
    off.backendWaiting = [&asked] {
        asked = true;
        // Gives a text on purpose: if the backend were asked, both the text and the flag would
        // show it.
        return std::optional<QString>(QStringLiteral("Waiting"));
    };
    EXPECT_EQ(EngineStatus::decide(off).text, QString());
    EXPECT_FALSE(asked);
}

// A notice goes into the history once when it is first shown, newest first,
// and the history keeps the newest few.
TEST(EngineStatusRulesTest, ANoticeGoesIntoTheHistoryOnceWhenFirstShown)
{
    EngineStatus status;
    std::optional<SyncNotice> previous;
    SyncNotice first = noticeTitled(QStringLiteral("First"));
    // The return value tells whether what is on show changed, and previous receives what was there
    // before, empty the first time. noticeDidChange takes that previous and tells whether a new
    // notice came up: true here, false for the rewording and for the clearing below. So showNotice
    // has to come first.
    ASSERT_TRUE(status.showNotice(first, previous));
    EXPECT_FALSE(previous.has_value());
    EXPECT_TRUE(status.noticeDidChange(previous));
    EXPECT_FALSE(status.showNotice(first, previous)) << "already on show";

    // The same notice with new words replaces it on show, not in the history.
    SyncNotice reworded = first;
    // A copy with only the message changed is still the same notice, yet what is on show does
    // change, so showNotice returns true.
    reworded.message = QStringLiteral("more");
    ASSERT_TRUE(status.showNotice(reworded, previous));
    EXPECT_EQ(previous, first);
    EXPECT_FALSE(status.noticeDidChange(previous));
    ASSERT_EQ(status.recentNotices().size(), 1);
    EXPECT_EQ(status.notice(), reworded);

    // Clearing the notice leaves the history.
    ASSERT_TRUE(status.showNotice(std::nullopt, previous));
    EXPECT_FALSE(status.noticeDidChange(previous));
    EXPECT_EQ(status.recentNotices().size(), 1);

    // Twenty more than fill the history. The newest is 19 and the oldest one kept is 8, which
    // makes twelve, and the notice from above has dropped out. Another value for maxRecentNotices
    // needs another title in the last check.
    for (int i = 0; i < 20; ++i)
        status.record(noticeTitled(QString::number(i)));
    ASSERT_EQ(status.recentNotices().size(), EngineStatus::maxRecentNotices);
    EXPECT_EQ(status.recentNotices().first().title, QStringLiteral("19"));
    EXPECT_EQ(status.recentNotices().last().title, QStringLiteral("8"));

    // Returns whether there was anything to clear, so a second call in a row gives false.
    EXPECT_TRUE(status.clearHistory());
    EXPECT_TRUE(status.recentNotices().isEmpty());
    EXPECT_FALSE(status.clearHistory()) << "nothing left to clear";
}

// The texts come from the status held and what they mention; only a status
// the coach must act on, a held deletion or unlinked data ask for attention.
TEST(EngineStatusRulesTest, TheTextsComeFromTheStatusAndWhatTheyMention)
{
    SyncStatusTextInputs in;
    // The inputs point to the words of the service in use. The folder's come first; iCloud's take
    // their place at the end, to show the same pause told for both.
    in.words = &folderServiceWords();
    in.now = QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());
    EngineStatus status;
    // The status is put in place directly, so the texts are checked apart from the rules that
    // choose a status.
    EnginePartsTestAccess::replaceStatus(status, SyncStatus::of(Kind::upToDate));
    EXPECT_EQ(status.text(in), QStringLiteral("Up to date"));
    // With no time of a last sync there is no text for it, and the line above stays the bare "Up
    // to date" with no dash after it.
    EXPECT_EQ(EngineStatus::lastSyncedText(in), std::nullopt);
    EXPECT_FALSE(status.needsAttention(in));
    // Each of the two flags is set alone and taken back before the next step, while the status
    // stays up to date. So each is shown to ask for attention by itself, and neither can be the
    // cause in the checks further down.
    in.heldDeletion = true;
    EXPECT_TRUE(status.needsAttention(in));
    in.heldDeletion = false;
    in.unlinkedDatasets = true;
    EXPECT_TRUE(status.needsAttention(in));
    in.unlinkedDatasets = false;

    // Half a minute before the fixed now. Only the start of the line is compared, so the test does
    // not depend on how the time is worded.
    in.lastSyncedAt = in.now.addSecs(-30);
    EXPECT_TRUE(status.text(in).startsWith(QStringLiteral("Up to date \u2014 last synced ")));
    ASSERT_TRUE(EngineStatus::lastSyncedText(in).has_value());
    EnginePartsTestAccess::replaceStatus(status, SyncStatus::of(Kind::receiving));
    // While receiving there is no problem or pause to explain, so the detail is the text of the
    // last sync.
    EXPECT_EQ(status.detail(in), EngineStatus::lastSyncedText(in));

    // A working status's own text wins over its usual line; a problem's
    // text is its detail, not its line.
    EnginePartsTestAccess::replaceStatus(status,
                                         SyncStatus::withText(Kind::pending, QStringLiteral("Waiting for a turn")));
    EXPECT_EQ(status.text(in), QStringLiteral("Waiting for a turn"));
    EnginePartsTestAccess::replaceStatus(status, SyncStatus::withText(Kind::problem, QStringLiteral("what")));
    EXPECT_EQ(status.text(in), QStringLiteral("Needs attention"));
    EXPECT_EQ(status.detail(in), QStringLiteral("what"));
    // Both flags are off again by now, so the problem itself is what asks for attention.
    EXPECT_TRUE(status.needsAttention(in));

    EnginePartsTestAccess::replaceStatus(status, SyncStatus::paused(SyncPauseReason::otherDatabase));
    // No path is set yet, so the brackets hold "the synced database", and the folder's words give
    // the place where the changes wait. With the path and iCloud's words set below, only these two
    // parts of the sentence change.
    EXPECT_EQ(status.detail(in), QStringLiteral("Another database is open. Sync runs only while the database that "
                                                "syncs (the synced database) is open; its changes wait in the sync "
                                                "folder meanwhile."));
    in.words = &iCloudServiceWords();
    in.syncedDatabasePath = QStringLiteral("/data/Lions.rurozu");
    EXPECT_EQ(status.detail(in), QStringLiteral("Another database is open. Sync runs only while the database that "
                                                "syncs (/data/Lions.rurozu) is open; its changes wait in iCloud "
                                                "meanwhile."));
    // Takes no inputs: the symbol is the same whichever service's words are in use.
    EXPECT_EQ(status.symbolName(), QStringLiteral("pause.circle"));
}

} // namespace engine_status_rules_test
