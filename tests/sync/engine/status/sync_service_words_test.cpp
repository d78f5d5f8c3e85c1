// The one table of the service's words: which service a setting means, and
// the engine naming it as the table does whatever the setting's spelling.

#include "sync/engine/local_changes_support.h"

#include "platform/cloud/cloud_error.h"
#include "sync/engine/attachment/safety_backup.h"
#include "sync/engine/status/engine_status.h"
#include "sync/engine/status/sync_error_texts.h"
#include "sync/engine/status/sync_service_words.h"

#include <functional>
#include <map>
#include <string>

namespace sync_service_words_test {

using namespace qvl;
using namespace qvl::test;
using Kind = SyncStatus::Kind;

// No setting is the folder's; every setting but "folder" is iCloud's, so the
// page, the sidebar and the engine can never name two services at once.
TEST(SyncServiceWordsTest, EachSettingNamesOneService)
{
    // One row of the table: a label for failures, the backend setting as stored, and whether the
    // folder's words are expected for it. A null QString in `backend` stands for a setting that
    // was never written.
    struct Case {
        const char* what;
        QString backend;
        bool folder;
    };
    // The last row fixes the fallback. A name that neither service claims, here "elsewhere", gets
    // iCloud's words and not the folder's, so the folder is picked for an empty setting or its
    // exact name and nothing else in these rows.
    for (const Case& c : {Case{"no setting", QString(), true}, Case{"the folder", QStringLiteral("folder"), true},
                          Case{"iCloud", QStringLiteral("cloudkit"), false},
                          Case{"a backend this build lacks", QStringLiteral("elsewhere"), false}}) {
        // EXPECT failures don't stop the loop, so several rows can fail in one run; the trace puts
        // the row's label on each failure.
        SCOPED_TRACE(c.what);
        // Held by reference, since the next check is about which object came back. A copy here
        // would have an address of its own and never match either table.
        const SyncServiceWords& words = syncServiceWords(c.backend);
        // Addresses are compared, not contents: `syncServiceWords` has to hand out the one shared
        // table, and a second table with equal words would fail here.
        EXPECT_EQ(&words, c.folder ? &folderServiceWords() : &iCloudServiceWords());
        // The flag is what `addFailureTexts` and the decided lines below go by in place of the
        // table itself, so it has to agree with the table it sits in.
        EXPECT_EQ(words.throughFolder, c.folder);
    }
    // Each table names its own service in every word, and the backend value
    // it stands for picks it again.
    const SyncServiceWords& folder = folderServiceWords();
    // Both tables are bound to references again, so the address checks that follow still speak of
    // the shared objects.
    const SyncServiceWords& iCloud = iCloudServiceWords();
    // A round trip: the table's own `backend` value goes back into the lookup. If a table's value
    // were respelled and the lookup not told, "folder" for instance, its service would no longer
    // lead to its own words.
    EXPECT_EQ(&syncServiceWords(folder.backend), &folder);
    EXPECT_EQ(&syncServiceWords(iCloud.backend), &iCloud);
    // The titles are pinned as literals because other texts are built round them. "iCloud Sync" is
    // put into the merge summary and the About page's lines, so a changed title changes those
    // texts as well.
    EXPECT_EQ(folder.pageTitle, QStringLiteral("Folder Sync"));
    EXPECT_EQ(iCloud.pageTitle, QStringLiteral("iCloud Sync"));
    // The prefixes also exist as constants outside the table. Comparing the two keeps the name the
    // table gives a safety backup from drifting away from the constant.
    EXPECT_EQ(folder.safetyBackupPrefix, QString::fromLatin1(folderSafetyBackupPrefix));
    EXPECT_EQ(iCloud.safetyBackupPrefix, QString::fromLatin1(safetyBackupPrefix));
    // The list is written out by hand, so a word added to the table isn't checked until it is
    // added here, and to iCloud's list below too.
    for (const QString& word : {folder.pageTitle, folder.place, folder.placeAtStart, folder.placeOwner,
                                folder.placeInTitle, folder.placeOwnerAgain, folder.safetyBackupPrefix}) {
        // Case is ignored because the word stands both in titles, as in "Folder Sync", and inside
        // sentences, as in "the sync folder".
        EXPECT_TRUE(word.contains(QLatin1String("folder"), Qt::CaseInsensitive)) << word.toStdString();
        EXPECT_FALSE(word.contains(QLatin1String("iCloud"), Qt::CaseInsensitive)) << word.toStdString();
    }
    // The same seven fields as in the folder's list. Keep the two lists alike, or a field is
    // checked for one service and passes unseen for the other.
    for (const QString& word : {iCloud.pageTitle, iCloud.place, iCloud.placeAtStart, iCloud.placeOwner,
                                iCloud.placeInTitle, iCloud.placeOwnerAgain, iCloud.safetyBackupPrefix}) {
        // Case counts here, unlike in the folder's check: the name has one right spelling, so
        // "ICloud" at the start of a sentence would fail.
        EXPECT_TRUE(word.contains(QLatin1String("iCloud"))) << word.toStdString();
        // Case is ignored when looking for the other service's word, so that a capital letter, as
        // in "Folder", can't hide it.
        EXPECT_FALSE(word.contains(QLatin1String("folder"), Qt::CaseInsensitive)) << word.toStdString();
    }
}

// Adds nothing to `LocalChangesTest`; it gives these tests a suite name of their own while they
// use the base's `makeLocal()` and `defaults`.
class SyncServiceWordsEngineTest : public LocalChangesTest {};

// The engine reads the setting itself: with none, or an empty one, it syncs
// through the folder and says so in every text the table gives it.
TEST_F(SyncServiceWordsEngineTest, TheEngineNamesTheServiceOfItsSetting)
{
    // The optional keeps two kinds of "nothing" apart: `std::nullopt` removes the key, while a
    // null QString stores an empty value under it. Both are expected to mean the folder.
    struct Case {
        const char* what;
        std::optional<QString> setting;
        bool folder;
    };
    // One engine serves all the rows and is built before the first setting is written. The rows
    // can therefore pass only if the engine follows the setting as it changes, and doesn't hold on
    // to what it found when it was made.
    LocalSync& s = makeLocal();
    const QString backendKey = QString::fromLatin1(MacCloudSync::backendKey);
    for (const Case& c : {Case{"no setting", std::nullopt, true}, Case{"an empty setting", QString(), true},
                          Case{"the folder", QStringLiteral("folder"), true},
                          Case{"iCloud", QStringLiteral("cloudkit"), false}}) {
        SCOPED_TRACE(c.what);
        // Each row either writes the key or removes it, so no row inherits the setting of the row
        // before. Without the removal, "no setting" would test whatever the settings held already.
        if (c.setting)
            defaults->setValue(backendKey, *c.setting);
        else
            defaults->remove(backendKey);
        // The expected table is chosen by the row's flag and not by `syncServiceWords`. Asking the
        // lookup would let a mistake in it show up on both sides and cancel out.
        const SyncServiceWords& words = c.folder ? folderServiceWords() : iCloudServiceWords();
        // The four answers are checked together, so the engine can't take its title from one table
        // and its place name or backup prefix from the other.
        EXPECT_EQ(s.reporting().syncsThroughFolder(), c.folder);
        EXPECT_EQ(s.reporting().serviceName(), words.pageTitle);
        EXPECT_EQ(s.reporting().placeName(), words.place);
        EXPECT_EQ(s.reporting().safetyBackupNamePrefix(), words.safetyBackupPrefix);
        // The status is put in directly, so no real setup has to fail. Its text "why" isn't part
        // of the status line expected here; it belongs to the detail, as the pinned "status
        // detail: not set up" shows.
        s.setStatusForTest(SyncStatus::withText(Kind::notSetUp, QStringLiteral("why")));
        EXPECT_EQ(s.reporting().statusText(), c.folder ? QStringLiteral("Not set up for the sync folder")
                                           : QStringLiteral("Not set up for iCloud"));
        // A second kind whose line names the service in the middle of a sentence: the same status
        // reads "Joining the sync folder…" or "Joining iCloud…" by the setting alone.
        s.setStatusForTest(SyncStatus::of(Kind::starting));
        EXPECT_EQ(s.reporting().statusText(), c.folder ? QStringLiteral("Joining the sync folder\u2026")
                                           : QStringLiteral("Joining iCloud\u2026"));
    }
}

} // namespace sync_service_words_test

// ----- every text the coach reads, through each service --------------------------

namespace sync_service_words_test {

using namespace qvl;
using namespace qvl::test;
using Kind = SyncStatus::Kind;

// A text and what made it, for the failure's message.
struct MadeText {
    // Besides labelling failures, this is the key under which the iCloud test looks up the pinned
    // text. Renaming one means renaming its row there, and two different texts must not share a
    // name.
    std::string what;
    QString text;
};

// The status line and its detail of every status, and the lines the status
// decides on its own (records awaited or set aside, the server's wait, a
// send round's passed-over changes), in the words of one service.
void addStatusTexts(std::vector<MadeText>& out, const SyncServiceWords& words)
{
    // A fixed clock, so the times written into the texts come out the same on each run: ten
    // minutes earlier reads 08:50:00, and ninety seconds later reads 09:01:30.
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    // The label is used twice, after "status line: " and after "status detail: ", so it has to be
    // distinct among these rows.
    struct Shown {
        const char* what;
        SyncStatus status;
    };
    // A pending status that brings its own line. The line takes the place of the counted one, "2
    // changes waiting to upload", and the detail changes with it, to "They go by themselves;
    // nothing is lost meanwhile." So it needs a row beside the plain pending one.
    SyncStatus pendingWithLine = SyncStatus::withCount(Kind::pending, 2);
    pendingWithLine.text = QStringLiteral("a line of its own");
    // Nothing here walks the enum: a new kind of status or reason for pausing goes unchecked in
    // both services until it gets a row.
    const Shown shown[] = {
        {"sending", SyncStatus::withCount(Kind::sending, 2)},
        {"pending", SyncStatus::withCount(Kind::pending, 2)},
        {"pending with a line", pendingWithLine},
        {"paused, not saved", SyncStatus::paused(SyncPauseReason::notSaved)},
        {"paused, another database", SyncStatus::paused(SyncPauseReason::otherDatabase)},
        {"paused, a copy", SyncStatus::paused(SyncPauseReason::copyOfSyncedDatabase)},
        {"not set up", SyncStatus::withText(Kind::notSetUp, QStringLiteral("why"))},
        {"problem", SyncStatus::withText(Kind::problem, QStringLiteral("trouble"))},
        {"off", SyncStatus::of(Kind::off)},
        {"turning on", SyncStatus::of(Kind::turningOn)},
        {"starting", SyncStatus::of(Kind::starting)},
        {"receiving", SyncStatus::of(Kind::receiving)},
        {"up to date", SyncStatus::of(Kind::upToDate)},
        {"offline", SyncStatus::of(Kind::offline)},
        {"no account", SyncStatus::of(Kind::noAccount)},
        {"sign in to resume", SyncStatus::of(Kind::signInToResume)},
    };
    // `words` is what decides the service in these texts, and it is a pointer to the caller's
    // table. `lastSyncedAt` stays unset for now, so the "up to date" row in the loop gives the
    // line without a time.
    SyncStatusTextInputs in;
    in.words = &words;
    in.now = now;
    // The paused details name this database, as in "while the database that syncs (Lions.rurozu)
    // is open".
    in.syncedDatabasePath = QStringLiteral("Lions.rurozu");
    for (const Shown& s : shown) {
        // A new `EngineStatus` for each row, with the status set through the test access, so
        // nothing from the row before can show in the text and `decide` plays no part.
        EngineStatus status;
        EnginePartsTestAccess::replaceStatus(status, s.status);
        // The line is recorded for each status without a condition, so one that came out empty
        // would still reach the tests and fail there.
        out.push_back({std::string("status line: ") + s.what, status.text(in)});
        // A status may have no detail, and then no row is made. Through iCloud that is so for
        // sending, receiving and up to date, which have a pinned line but no pinned detail.
        if (const std::optional<QString> detail = status.detail(in))
            out.push_back({std::string("status detail: ") + s.what, *detail});
    }
    // Set after the loop, since the time changes the "up to date" line: 600 seconds before 09:00
    // gives "Up to date — last synced 08:50:00", where the loop's row says just "Up to date".
    in.lastSyncedAt = now.addSecs(-600);
    EngineStatus upToDate;
    EnginePartsTestAccess::replaceStatus(upToDate, SyncStatus::of(Kind::upToDate));
    out.push_back({"status line: up to date, synced before", upToDate.text(in)});

    // A situation described by what it changes in the common inputs set up in the loop below, so
    // each row shows just what sets it apart.
    struct Decided {
        const char* what;
        std::function<void(SyncStatusInputs&)> set;
    };
    // Ninety seconds past the fixed clock, so the lines that name a next try say 09:01:30.
    const QDateTime until = now.addSecs(90);
    // The counts are chosen to bring out both singular and plural. One awaited record gives
    // "Waiting for 1 change", three give "Waiting for 3 changes"; two meets and one team are added
    // up to "3 items", while a lone team is called "1 team". The lambdas that capture do so by
    // reference, which holds because they run before this function returns.
    const Decided decided[] = {
        {"one record awaited", [](SyncStatusInputs& d) { d.awaitingCount = 1; }},
        {"records awaited", [](SyncStatusInputs& d) { d.awaitingCount = 3; }},
        {"a team set aside", [](SyncStatusInputs& d) { d.setAside = {{SyncDataset::teams, 1}}; }},
        {"items of two datasets set aside",
         [](SyncStatusInputs& d) { d.setAside = {{SyncDataset::meets, 2}, {SyncDataset::teams, 1}}; }},
        {"the server named its wait",
         [&](SyncStatusInputs& d) { d.pending = 2; d.serverWaitUntil = until; d.serverNamedWait = true; }},
        {"the server broke its answer", [&](SyncStatusInputs& d) { d.pending = 1; d.serverWaitUntil = until; }},
        {"a send round passed changes over",
         [&](SyncStatusInputs& d) {
             // Here the place name and the folder flag go in with the round's own fields, apart
             // from `inputs.throughFolder`. Both must come from the same table as that flag, or
             // the line would mix two services. For iCloud it reads "3 changes waiting to upload;
             // not sent to iCloud in the last try, will be tried again at 09:01:30".
             d.pending = 3;
             d.notSentUntil = until;
             d.notSentPlace = words.place;
             d.notSentThroughFolder = words.throughFolder;
         }},
    };
    // The inputs are built anew for each row, so a count or a wait set by one row can't decide the
    // line of the next.
    for (const Decided& d : decided) {
        SyncStatusInputs inputs;
        // The common ground is a sync that is on, has joined, and has its own database open. The
        // row's change is then what the line is about, and not sync being off, paused or still
        // joining.
        inputs.enabled = true;
        inputs.activeForOpenDatabase = true;
        inputs.joined = true;
        inputs.now = now;
        inputs.throughFolder = words.throughFolder;
        // Runs after the common values are in place, so a row can also override one of them.
        d.set(inputs);
        // `decide` gives a whole status; its `text` is the line worded on the spot from the
        // inputs. It is read straight from there and doesn't pass through `EngineStatus::text`,
        // which the first loop covers.
        out.push_back({std::string("decided line: ") + d.what, EngineStatus::decide(inputs).text});
    }
}

// What a failure says, for every cloud error a backend can throw.
void addFailureTexts(std::vector<MadeText>& out, const SyncServiceWords& words)
{
    // The failure texts take the service as a flag and not as a table, so this is the one word of
    // the table they go by.
    const bool folder = words.throughFolder;
    const QString op = QStringLiteral("uploading a change");
    // The range is written out by hand and the number is cast to the enum, so a code above 36
    // needs the bound raised as well as its texts pinned.
    for (int code = 1; code <= 36; ++code) {
        // The description is a bare "d" so that it is easy to spot where a text passes it on:
        // "Something went wrong uploading a change: d" for a sync error, or plain "d" where the
        // account text has nothing better to say.
        const CloudError error(CloudErrorCode(code), QStringLiteral("d"));
        // Some codes have no text for the coach and make no row; through iCloud those are 3, 4, 6,
        // 7, 9, 20, 23 and 34. If one of them gained a text, the iCloud test would report it as
        // not pinned.
        if (const std::optional<QString> text = syncErrorText(error, op, QString(), folder))
            out.push_back({"sync error " + std::to_string(code), *text});
        // The account text is a plain QString, so each code makes a row here, even one that has no
        // sync text. Code 9, for one, is told to the coach through this row alone.
        out.push_back({"account error " + std::to_string(code), accountErrorText(error, QString(), folder)});
    }
    // The code alone doesn't settle this text; the description does. The same kind of error with
    // this message is told as the server not being set up yet, which the loop's "d" can't bring
    // out.
    const CloudError schema(CloudErrorCode::serverRejectedRequest, QStringLiteral("Cannot create record in PRODUCTION Schema"));
    // If the message were no longer recognised and no text came back, the row would still be made,
    // with an empty text, and both tests would fail on it.
    out.push_back({"sync error: server not set up", syncErrorText(schema, op, QString(), folder).value_or(QString())});
    // The wait is given in seconds and told in minutes: 600 becomes "every 10 minutes".
    out.push_back({"held-back change", heldBackChangeText(QStringLiteral("Lions"), 600, folder)});
}

// Plays one engine through a long run of events and gathers what it says. The steps share the
// engine's state, so their order matters: several clear up after themselves for the next, and the
// second reset depends on the first.
class ServiceTextsTest : public LocalChangesTest {
protected:
    // The texts the engine makes for the coach through the service its
    // setting names: the account line, the notices, the problems and the
    // first sync's summary, each made from a clean slate.
    std::vector<MadeText> engineTexts(const std::optional<QString>& backend)
    {
        // The setting is in place before the engine is built and started, so the start itself
        // already goes through the service under test.
        const QString backendKey = QString::fromLatin1(MacCloudSync::backendKey);
        if (backend)
            defaults->setValue(backendKey, *backend);
        else
            defaults->remove(backendKey);
        // Started over a database never saved, with sync off.
        LocalSync& s = makeLocal();
        // The engine is started on the fixture's `store`, and `pump()` follows before anything is
        // read, so that work the start has put off can't land in the middle of a later step.
        s.start(store);
        pump();
        std::vector<MadeText> out;
        // Makes one notice and records its title and message as two rows. A missing notice is
        // reported by name and still leaves two empty rows, so the remaining steps go on and the
        // names of the rows stay the same.
        const auto noticeOf = [&](const std::string& what, const std::function<void()>& make) {
            // Cleared first, so a step that makes no notice fails. Otherwise the notice of the
            // step before would be read again and filed under the wrong name.
            s.setNoticeForTest(std::nullopt);
            make();
            // Between making and reading, so a notice that comes a little after the call is caught
            // too; turning on, for one, is started through `launch`.
            pump();
            const OptionalSyncNotice notice = s.notice();
            EXPECT_TRUE(notice.has_value()) << what;
            out.push_back({what + ": title", notice ? notice->title : QString()});
            out.push_back({what + ": message", notice ? notice->message : QString()});
        };

        // Each account status with the label its rows carry. A status missing from this list would
        // be tested in neither service.
        const std::pair<const char*, CloudAccountStatus> statuses[] = {
            {"couldn't check", CloudAccountStatus::couldNotDetermine},
            {"available", CloudAccountStatus::available},
            {"restricted", CloudAccountStatus::restricted},
            {"no account", CloudAccountStatus::noAccount},
            {"temporarily unavailable", CloudAccountStatus::temporarilyUnavailable},
        };
        for (const auto& [what, status] : statuses) {
            // The description is set from the status and read back through the engine, so what is
            // recorded is the wording the engine itself would show.
            s.setAccountDescription(status);
            out.push_back({std::string("account line: ") + what, s.accountDescription()});
            // An account that works has a line, "Signed in", but nothing to tell the coach in a
            // notice, so no notice rows are made or pinned for it.
            if (status == CloudAccountStatus::available)
                continue;
            // This notice is handed back by the call and not raised by the engine, so it is read
            // directly, without `noticeOf`. The same goes for the data-removed notice below.
            const SyncNotice notice = s.accountNotice(status);
            out.push_back({std::string("account notice: ") + what + ": title", notice.title});
            out.push_back({std::string("account notice: ") + what + ": message", notice.message});
        }
        const SyncNotice removed = s.reporting().dataRemovedNotice();
        out.push_back({"data removed: title", removed.title});
        out.push_back({"data removed: message", removed.message});

        // The first sync's summary: nothing found, then items come,
        // replaced and sent.
        out.push_back({"first sync: nothing anywhere", s.firstSyncSummary(0, 0, 0)});
        // Four records counted as fetched by the join. The summary's own numbers are then items
        // that came, items replaced and items sent: (2, 1, 3) reads "2 items came from iCloud. 1
        // item on this computer differed", then "3 items from this computer are on the way up".
        EnginePartsTestAccess::setJoinFetched(s.m_incoming, 4);
        out.push_back({"first sync: items came", s.firstSyncSummary(2, 1, 3)});
        // With four fetched but none that came as new, the opening changes to "4 items were
        // already in iCloud and matched what's on this computer". The two replaced and the one to
        // send also swap singular and plural against the row before.
        out.push_back({"first sync: items matched", s.firstSyncSummary(0, 2, 1)});
        // Put back to none fetched, so the made-up count doesn't follow the engine into the later
        // steps.
        EnginePartsTestAccess::setJoinFetched(s.m_incoming, 0);

        // Failures the engine sorts out: this copy not set up, refused,
        // storage full, an item too large.
        for (int code : {5, 10, 25, 27}) {
            // Emptied for each code, so the problem read below belongs to this failure and can't
            // be left from the one before.
            s.m_problems.clear();
            // Goes through the engine's own sorting of failures, where `addFailureTexts` asks the
            // text functions directly. The problem is filed under the source given here, which is
            // why it is looked up under `send`. If none was filed, the row gets an empty text and
            // the tests fail on it.
            s.handleSyncError(CloudError(CloudErrorCode(code), QStringLiteral("d")), QStringLiteral("uploading a change"),
                              SyncProblemSource::send);
            out.push_back({"problem of error " + std::to_string(code),
                           s.m_problems.contains(SyncProblemSource::send) ? s.m_problems.at(SyncProblemSource::send)
                                                                          : QString()});
            // This failure is told in two places: as a problem of sending, and as a setup problem
            // the engine keeps apart. Both are recorded, and both are pinned to the same text.
            if (code == 5)
                out.push_back({"setup problem of error 5", s.m_setupProblem.value_or(QString())});
        }
        // Clears what the loop left: the last code's problem and the setup problem of error 5,
        // which the loop doesn't clear. The later steps then start without either.
        s.m_problems.clear();
        s.m_reports.publishSetupProblem(std::nullopt);
        // The one call both raises a notice and files a problem under `send`. `noticeOf` records
        // the first, the line after it the second, so the two can't come to differ unseen.
        noticeOf("server not set up", [&] { s.pauseSendsForServerSetup(true); });
        // Indexing gives an empty text when no problem was filed, which the tests then report as a
        // failure.
        out.push_back({"server not set up: problem", s.m_problems[SyncProblemSource::send]});
        s.m_problems.clear();

        // The account's changes, as the record-zone engine tells them.
        EnginePartsTestAccess::metaToSetUp(s.m_saved).userRecordName = QStringLiteral("someone");
        // The saved record name has just been set to "someone", so a sign-in by "someone else" is
        // a different account from the one it was syncing with, which is what the notice says.
        noticeOf("another account signed in",
                 [&] { s.accountChanged(ZoneSyncEvent::AccountChange::signIn, QStringLiteral("someone else"), {}); });
        // Signing out names no new account, hence the empty name.
        noticeOf("signed out", [&] { s.accountChanged(ZoneSyncEvent::AccountChange::signOut, QString(), {}); });
        // The third way an account can change. Its wording differs from the sign-in above: "is now
        // signed in to a different iCloud account", without the words about the one it was syncing
        // with.
        noticeOf("accounts switched",
                 [&] { s.accountChanged(ZoneSyncEvent::AccountChange::switchAccounts, QStringLiteral("other"), {}); });
        // A plain deletion, told as the data having been removed. The same call with the other
        // reason, just below, leads to a different course and a different text.
        noticeOf("zone deleted", [&] { s.zoneDeleted(CloudZoneDeletionReason::deleted); });
        // A reset rejoins (turning on, which tells why it can't), and a
        // second reset soon after turns sync off instead.
        noticeOf("encrypted data reset", [&] { s.zoneDeleted(CloudZoneDeletionReason::encryptedDataReset); });
        // The same call as the step before, with a different outcome because the engine remembers
        // the first reset. Through iCloud the first says that this copy isn't set up, the second
        // that sync was turned off. Keep the two next to each other and in this order.
        noticeOf("reset again soon", [&] { s.zoneDeleted(CloudZoneDeletionReason::encryptedDataReset); });

        // Turning on with nothing saved, and finding the synced database.
        noticeOf("turning on", [&] { s.launch(s.switching().turnOn()); });
        // A path where no database is expected. It turns up in the notice's message, so the pinned
        // text has to change with it.
        const QString gone = QStringLiteral("/nowhere/Gone.rurozu");
        defaults->setValue(QString::fromLatin1(MacCloudSync::databasePathKey), gone);
        // The path is given in both places, the settings and the engine's own synced path, so the
        // two agree on which database is being looked for.
        s.setSyncedPathForTest(gone);
        noticeOf("synced database not found", [&] { s.switching().openSyncedDatabase(); });
        // Taken out again, so the steps after this one don't run with a synced database that can't
        // be found.
        defaults->remove(QString::fromLatin1(MacCloudSync::databasePathKey));

        // The setup checked again with nothing this service can use.
        defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), QString());
        // The folder's path has just been emptied, so the folder service has nothing to work with
        // either. The outcome is read from the account line and the setup problem, not from a
        // notice, so `noticeOf` isn't used here.
        s.switching().recheckSetup();
        pump();
        // The account line now tells of the missing setup and no longer of an account: through
        // iCloud it reads "This copy of the app isn't set up for iCloud".
        out.push_back({"account line: not set up", s.accountDescription()});
        out.push_back({"setup problem: not set up", s.m_setupProblem.value_or(QString())});
        // The fixture's own folder is put back, so the last step doesn't run on the emptied path.
        defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), cloudFolder);

        // Sync is marked as on by hand, without joining anything, for this one report about a sync
        // that is running. The flag is taken back afterwards, so the engine isn't left believing
        // that it syncs.
        s.m_isEnabled = true;
        noticeOf("identifiers unreadable", [&] { s.reportUnreadableIDMap(SyncDataset::teams); });
        s.m_isEnabled = false;
        return out;
    }
};

// The words the pages outside the engine take from the table: the quit
// question, the merge summary, the About page and the sync page's banners,
// with the page's title put in where they name it.
void addPageTexts(std::vector<MadeText>& out, const SyncServiceWords& words)
{
    // Used as it stands in the table; it names the service itself and has no place for the title.
    out.push_back({"quit: unsaved edits", words.quitWithUnsavedEdits});
    // The title goes in through `arg`, so the table's text has to keep its placeholder. Without
    // it, `arg` would leave the text as it is and the title would be missing.
    out.push_back({"merge summary: seen elsewhere", words.mergeSeenElsewhere.arg(words.pageTitle)});
    // Title and ending are joined with nothing between them, so the ending brings its own space or
    // comma: " with Harnel on iPhone and iPad" here, and ", which keeps a copy" for privacy while
    // sync is off.
    out.push_back({"about: settings link", words.pageTitle + words.aboutSettingsLinkEnd});
    // The text ends in the middle of a sentence, "Without it, ", with a space at the end. The
    // comparison is exact, so that last space is part of what is pinned.
    out.push_back({"about: phone app", words.aboutPhoneApp.arg(words.pageTitle)});
    out.push_back({"about: privacy, on", words.pageTitle + words.aboutPrivacyOn});
    out.push_back({"about: privacy, off", words.pageTitle + words.aboutPrivacyOff});
    // The banners come as a title with its message; both halves are recorded, so neither can name
    // the wrong service unnoticed.
    out.push_back({"banner: no account: title", words.noAccountBanner.title});
    out.push_back({"banner: no account: message", words.noAccountBanner.message});
    out.push_back({"banner: sign in to resume: title", words.signInToResumeBanner.title});
    out.push_back({"banner: sign in to resume: message", words.signInToResumeBanner.message});
}

// The texts that need no running engine, made from one table. Both tests below start from this
// list and add the engine's own, so a text added here is checked through the folder and through
// iCloud alike.
std::vector<MadeText> pureTexts(const SyncServiceWords& words)
{
    std::vector<MadeText> out;
    addStatusTexts(out, words);
    addPageTexts(out, words);
    addFailureTexts(out, words);
    return out;
}

// Through the folder, no text the coach reads names iCloud: whatever the
// status, the failure, the account's answer or the notice.
TEST_F(ServiceTextsTest, NoFolderTextNamesICloud)
{
    // The table is passed in by hand for these texts; the engine's texts below have to find the
    // folder by way of the setting.
    std::vector<MadeText> texts = pureTexts(folderServiceWords());
    // No setting at all, so the folder's words are reached by default. The loop keeps the returned
    // vector alive until it ends, which is why its items can be moved out.
    for (MadeText& made : engineTexts(std::nullopt))
        texts.push_back(std::move(made));
    // The checks run over the finished list, so a text is looked at whichever way it was made, and
    // a failure carries its name from `what`.
    for (const MadeText& made : texts) {
        SCOPED_TRACE(made.what);
        // An empty text would pass the three checks that follow, since it contains nothing at all.
        // This one catches a text that was never made.
        EXPECT_FALSE(made.text.isEmpty());
        EXPECT_FALSE(made.text.contains(QLatin1String("iCloud"), Qt::CaseInsensitive)) << made.text.toStdString();
        // A text can point to iCloud without naming it, as "Apple Account" and "CloudKit
        // container" do in the pinned texts below. Those words are kept out of the folder's texts
        // as well.
        EXPECT_FALSE(made.text.contains(QLatin1String("Apple"))) << made.text.toStdString();
        EXPECT_FALSE(made.text.contains(QLatin1String("CloudKit"))) << made.text.toStdString();
    }
}

// Through iCloud every text is worded as it always was.
TEST_F(ServiceTextsTest, ICloudTextsStayAsTheyWere)
{
    // Whole texts by the name in `MadeText::what`. The check goes both ways: a text made but not
    // listed fails, and so does one listed but no longer made. Changing a wording therefore means
    // changing its row here on purpose. Counts, times and file names follow from the values used
    // above, such as 08:50:00 from the fixed clock. Keep the names distinct: of two rows with one
    // name, the map keeps a single one.
    const std::map<std::string, QString> pinned = {
        {"status line: sending", QStringLiteral("Sending 2 changes\u2026")},
        {"quit: unsaved edits",
         QStringLiteral("The database has unsaved edits. iCloud sync is on: edits already sent to iCloud stay there, so "
                        "save them here too to keep this computer's file the same as your other devices.")},
        {"merge summary: seen elsewhere",
         QStringLiteral("With iCloud Sync on, your other devices see the kept record updated and the others removed.")},
        {"about: settings link", QStringLiteral("iCloud Sync with Harnel on iPhone and iPad")},
        {"about: phone app",
         QStringLiteral("With iCloud Sync on (Data \u25b8 iCloud Sync) the newest edit made in either app appears in the "
                        "other automatically. Without it, ")},
        {"about: privacy, on",
         QStringLiteral("iCloud Sync is on: a copy of every record is kept in your own private iCloud storage (never the "
                        "developer's) so Harnel on your iPhone and iPad sees the same data. Nothing is sent anywhere "
                        "else.")},
        {"about: privacy, off",
         QStringLiteral("iCloud Sync, which keeps a copy in your own private iCloud storage (never the developer's) so "
                        "Harnel on your iPhone and iPad sees the same data.")},
        {"banner: no account: title", QStringLiteral("Sign in to iCloud")},
        {"banner: no account: message",
         QStringLiteral("This computer isn't signed in to iCloud. Sign in with the same Apple Account as your iPhone; "
                        "syncing then resumes by itself.")},
        {"banner: sign in to resume: title", QStringLiteral("Sign in to resume")},
        {"banner: sign in to resume: message",
         QStringLiteral("iCloud no longer takes this computer's sign-in. Sign in again with the same Apple Account; "
                        "changes made here meanwhile are kept and go up once you're signed in.")},
        {"status line: pending", QStringLiteral("2 changes waiting to upload")},
        {"status detail: pending", QStringLiteral("They go up as soon as iCloud can be reached.")},
        {"status line: pending with a line", QStringLiteral("a line of its own")},
        {"status detail: pending with a line", QStringLiteral("They go by themselves; nothing is lost meanwhile.")},
        {"status line: paused, not saved", QStringLiteral("Paused")},
        {"status detail: paused, not saved",
         QStringLiteral("The open database isn't saved to a file. Sync runs only while the database that syncs "
                        "(Lions.rurozu) is open.")},
        {"status line: paused, another database", QStringLiteral("Paused")},
        {"status detail: paused, another database",
         QStringLiteral("Another database is open. Sync runs only while the database that syncs (Lions.rurozu) is open; its "
                        "changes wait in iCloud meanwhile.")},
        {"status line: paused, a copy", QStringLiteral("Paused")},
        {"status detail: paused, a copy",
         QStringLiteral("This is a copy of the database that syncs (Lions.rurozu), not the file itself. Open that file to "
                        "sync, or choose Sync This Database to make this copy the one that syncs.")},
        {"status line: not set up", QStringLiteral("Not set up for iCloud")},
        {"status detail: not set up", QStringLiteral("why")},
        {"status line: problem", QStringLiteral("Needs attention")},
        {"status detail: problem", QStringLiteral("trouble")},
        {"status line: off", QStringLiteral("Off")},
        {"status detail: off", QStringLiteral("Your data stays on this computer only.")},
        {"status line: turning on", QStringLiteral("Turning on\u2026")},
        {"status detail: turning on", QStringLiteral("Making a backup, then joining iCloud.")},
        {"status line: starting", QStringLiteral("Joining iCloud\u2026")},
        {"status detail: starting", QStringLiteral("Getting what's already in iCloud.")},
        {"status line: receiving", QStringLiteral("Receiving\u2026")},
        {"status line: up to date", QStringLiteral("Up to date")},
        {"status line: offline", QStringLiteral("Offline")},
        {"status detail: offline",
         QStringLiteral("This computer can't reach iCloud right now (no internet connection). Changes made here wait on this "
                        "computer and go up as soon as it's back online.")},
        {"status line: no account", QStringLiteral("Not signed in to iCloud")},
        {"status detail: no account",
         QStringLiteral("Choose Sign In\u2026 under Cloud Service below and sign in with the same Apple Account as your "
                        "iPhone. Nothing on this computer changes meanwhile.")},
        {"status line: sign in to resume", QStringLiteral("Sign in to resume")},
        {"status detail: sign in to resume",
         QStringLiteral("iCloud no longer takes this computer's sign-in. Choose Sign In\u2026 and sign in again; changes "
                        "made here meanwhile are kept and go up once you're signed in.")},
        {"status line: up to date, synced before", QStringLiteral("Up to date \u2014 last synced 08:50:00")},
        {"decided line: one record awaited", QStringLiteral("Waiting for 1 change from iCloud")},
        {"decided line: records awaited", QStringLiteral("Waiting for 3 changes from iCloud")},
        {"decided line: a team set aside", QStringLiteral("1 team from iCloud could not be read; kept aside")},
        {"decided line: items of two datasets set aside", QStringLiteral("3 items from iCloud could not be read; kept aside")},
        {"decided line: the server named its wait", QStringLiteral("2 changes waiting to upload; iCloud asked to wait until 09:01:30")},
        {"decided line: the server broke its answer", QStringLiteral("1 change waiting to upload; iCloud did not answer right, will be tried again at 09:01:30")},
        {"decided line: a send round passed changes over", QStringLiteral("3 changes waiting to upload; not sent to iCloud in the last try, will be tried again at 09:01:30")},
        {"sync error 1", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 1", QStringLiteral("d")},
        {"sync error 2", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 2", QStringLiteral("d")},
        {"account error 3", QStringLiteral("This computer isn't connected to the internet. Connect, then try again.")},
        {"account error 4", QStringLiteral("This computer isn't connected to the internet. Connect, then try again.")},
        {"sync error 5",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud (CloudKit error 5). Under Cloud Service in iCloud "
                        "Sync, choose a sync folder, or enter the CloudKit container that Harnel uses and its API token. "
                        "Your data on this computer is unaffected.")},
        {"account error 5",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud (CloudKit error 5). Under Cloud Service in iCloud "
                        "Sync, choose a sync folder, or enter the CloudKit container that Harnel uses and its API token. "
                        "Your data on this computer is unaffected.")},
        {"account error 6", QStringLiteral("d")},
        {"account error 7", QStringLiteral("d")},
        {"sync error 8",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud (CloudKit error 8). Under Cloud Service in iCloud "
                        "Sync, choose a sync folder, or enter the CloudKit container that Harnel uses and its API token. "
                        "Your data on this computer is unaffected.")},
        {"account error 8",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud (CloudKit error 8). Under Cloud Service in iCloud "
                        "Sync, choose a sync folder, or enter the CloudKit container that Harnel uses and its API token. "
                        "Your data on this computer is unaffected.")},
        {"account error 9", QStringLiteral("This computer isn't signed in to iCloud. Choose Sign In\u2026 under Cloud Service in iCloud Sync.")},
        {"sync error 10", QStringLiteral("iCloud sync isn't allowed for this app with this account.")},
        {"account error 10", QStringLiteral("d")},
        {"sync error 11", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 11", QStringLiteral("d")},
        {"sync error 12", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 12", QStringLiteral("d")},
        {"sync error 13", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 13", QStringLiteral("d")},
        {"sync error 14", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 14", QStringLiteral("d")},
        {"sync error 15", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 15", QStringLiteral("d")},
        {"sync error 16", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 16", QStringLiteral("d")},
        {"sync error 17", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 17", QStringLiteral("d")},
        {"sync error 18", QStringLiteral("Update Quorvel to keep syncing.")},
        {"account error 18", QStringLiteral("d")},
        {"sync error 19", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 19", QStringLiteral("d")},
        {"account error 20", QStringLiteral("d")},
        {"sync error 21", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 21", QStringLiteral("d")},
        {"sync error 22", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 22", QStringLiteral("d")},
        {"account error 23", QStringLiteral("d")},
        {"sync error 24",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud (CloudKit error 24). Under Cloud Service in iCloud "
                        "Sync, choose a sync folder, or enter the CloudKit container that Harnel uses and its API token. "
                        "Your data on this computer is unaffected.")},
        {"account error 24",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud (CloudKit error 24). Under Cloud Service in iCloud "
                        "Sync, choose a sync folder, or enter the CloudKit container that Harnel uses and its API token. "
                        "Your data on this computer is unaffected.")},
        {"sync error 25",
         QStringLiteral("Your iCloud storage is full, so changes can't upload. Free up space in your iCloud storage (on your "
                        "iPhone: Settings \u203a [your name] \u203a iCloud), or buy more storage; syncing picks up where it "
                        "left off, and nothing on this computer is lost meanwhile.")},
        {"account error 25", QStringLiteral("d")},
        {"sync error 26", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 26", QStringLiteral("d")},
        {"sync error 27", QStringLiteral("iCloud refused an item that is too large while uploading a change.")},
        {"account error 27", QStringLiteral("d")},
        {"sync error 28", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 28", QStringLiteral("d")},
        {"sync error 29", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 29", QStringLiteral("d")},
        {"sync error 30", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 30", QStringLiteral("d")},
        {"sync error 31", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 31", QStringLiteral("d")},
        {"sync error 32", QStringLiteral("iCloud sync isn't allowed for this app with this account.")},
        {"account error 32", QStringLiteral("d")},
        {"sync error 33", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 33", QStringLiteral("d")},
        {"account error 34", QStringLiteral("d")},
        {"sync error 35", QStringLiteral("Something went wrong uploading a change: d")},
        {"account error 35", QStringLiteral("d")},
        {"sync error 36",
         QStringLiteral("iCloud needs you to sign in again. Choose Sign In\u2026 under Cloud Service in iCloud Sync; syncing "
                        "resumes by itself.")},
        {"account error 36", QStringLiteral("d")},
        {"sync error: server not set up",
         QStringLiteral("iCloud isn't set up for Quorvel on Apple's servers yet, so changes can't upload. That's a setup "
                        "step on our side, not anything on this computer. Nothing is lost: your changes wait here. Once it's "
                        "fixed, click Sync Now (or relaunch the app) and they go up.")},
        {"held-back change", QStringLiteral("\u201cLions\u201d waits to sync: iCloud asked for it to wait; it is tried again every 10 minutes.")},
        {"account line: couldn't check", QStringLiteral("Couldn't check just now")},
        {"account notice: couldn't check: title", QStringLiteral("Couldn't Check iCloud")},
        {"account notice: couldn't check: message",
         QStringLiteral("The iCloud account couldn't be checked just now. Check the internet connection and try again in a "
                        "moment.")},
        {"account line: available", QStringLiteral("Signed in")},
        {"account line: restricted", QStringLiteral("Restricted on this computer")},
        {"account notice: restricted: title", QStringLiteral("iCloud Is Restricted")},
        {"account notice: restricted: message", QStringLiteral("iCloud can't be used with this account.")},
        {"account line: no account", QStringLiteral("Not signed in to iCloud")},
        {"account notice: no account: title", QStringLiteral("Sign In to iCloud")},
        {"account notice: no account: message",
         QStringLiteral("This computer isn't signed in to iCloud. Choose Sign In\u2026 under Cloud Service in iCloud Sync "
                        "and sign in with the same Apple Account as your iPhone, then try again.")},
        {"account line: temporarily unavailable", QStringLiteral("Temporarily unavailable \u2014 finish signing in")},
        {"account notice: temporarily unavailable: title", QStringLiteral("iCloud Is Unavailable")},
        {"account notice: temporarily unavailable: message",
         QStringLiteral("iCloud is temporarily unavailable. Choose Sign In\u2026 under Cloud Service in iCloud Sync to sign "
                        "in again, then try again.")},
        {"data removed: title", QStringLiteral("iCloud Data Removed")},
        {"data removed: message",
         QStringLiteral("The app's data in iCloud was deleted \u2014 from iCloud settings, or on another device \u2014 so "
                        "sync is off on this computer. Everything on this computer is unchanged. Turn sync on again to "
                        "upload it.")},
        {"first sync: nothing anywhere",
         QStringLiteral("iCloud had no Harnel data for this Apple ID in the Production iCloud database. If your iPhone or "
                        "iPad has data, check that sync is on there (Settings \u25b8 iCloud Sync), that it's signed in to "
                        "the same Apple ID, and that it's the same kind of build as this computer: an iPhone app run from "
                        "Xcode uses the Development database; the App Store or TestFlight app uses Production. This database "
                        "had nothing to send either. If it should have teams, meets or swims, check that the right database "
                        "is open. From now on, changes on this computer and on your iPhone or iPad signed in to the same "
                        "iCloud account appear on the others; when the same item is changed in two places, the newer edit "
                        "wins and the other version is kept under Replaced Edits.")},
        {"first sync: items came",
         QStringLiteral("2 items came from iCloud. 1 item on this computer differed from iCloud's copy, so iCloud's was kept "
                        "\u2014 this computer's version is under Replaced Edits in iCloud Sync, where you can put it back, "
                        "and in the backup made just before (in the backups folder). 3 items from this computer are on the "
                        "way up. From now on, changes on this computer and on your iPhone or iPad signed in to the same "
                        "iCloud account appear on the others; when the same item is changed in two places, the newer edit "
                        "wins and the other version is kept under Replaced Edits.")},
        {"first sync: items matched",
         QStringLiteral("4 items were already in iCloud and matched what's on this computer. 2 items on this computer "
                        "differed from iCloud's copy, so iCloud's were kept \u2014 this computer's versions are under "
                        "Replaced Edits in iCloud Sync, where you can put them back, and in the backup made just before (in "
                        "the backups folder). 1 item from this computer is on the way up. From now on, changes on this "
                        "computer and on your iPhone or iPad signed in to the same iCloud account appear on the others; when "
                        "the same item is changed in two places, the newer edit wins and the other version is kept under "
                        "Replaced Edits.")},
        {"problem of error 5",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud (CloudKit error 5). Under Cloud Service in iCloud "
                        "Sync, choose a sync folder, or enter the CloudKit container that Harnel uses and its API token. "
                        "Your data on this computer is unaffected.")},
        {"setup problem of error 5",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud (CloudKit error 5). Under Cloud Service in iCloud "
                        "Sync, choose a sync folder, or enter the CloudKit container that Harnel uses and its API token. "
                        "Your data on this computer is unaffected.")},
        {"problem of error 10", QStringLiteral("iCloud sync isn't allowed for this app with this account.")},
        {"problem of error 25",
         QStringLiteral("Your iCloud storage is full, so changes can't upload. Free up space in your iCloud storage (on your "
                        "iPhone: Settings \u203a [your name] \u203a iCloud), or buy more storage; syncing picks up where it "
                        "left off, and nothing on this computer is lost meanwhile.")},
        {"problem of error 27", QStringLiteral("iCloud refused an item that is too large while uploading a change.")},
        {"server not set up: title", QStringLiteral("iCloud Isn't Set Up Yet")},
        {"server not set up: message",
         QStringLiteral("iCloud isn't set up for Quorvel on Apple's servers yet, so changes can't upload. That's a setup "
                        "step on our side, not anything on this computer. Nothing is lost: your changes wait here. Once it's "
                        "fixed, click Sync Now (or relaunch the app) and they go up.")},
        {"server not set up: problem",
         QStringLiteral("iCloud isn't set up for Quorvel on Apple's servers yet, so changes can't upload. That's a setup "
                        "step on our side, not anything on this computer. Nothing is lost: your changes wait here. Once it's "
                        "fixed, click Sync Now (or relaunch the app) and they go up.")},
        {"another account signed in: title", QStringLiteral("iCloud Sync Turned Off")},
        {"another account signed in: message",
         QStringLiteral("This computer is signed in to a different iCloud account than the one it was syncing with, so sync "
                        "is off. Everything on this computer is unchanged. Turn sync on again to sync with this account.")},
        {"signed out: title", QStringLiteral("iCloud Sync Turned Off")},
        {"signed out: message",
         QStringLiteral("iCloud isn't available to this app any more (signed out of iCloud), so sync is off on this "
                        "computer. Everything on this computer is unchanged. Turn sync on again once iCloud is back.")},
        {"accounts switched: title", QStringLiteral("iCloud Sync Turned Off")},
        {"accounts switched: message",
         QStringLiteral("This computer is now signed in to a different iCloud account, so sync is off. Everything on this "
                        "computer is unchanged. Turn sync on again to sync with this account.")},
        {"zone deleted: title", QStringLiteral("iCloud Data Removed")},
        {"zone deleted: message",
         QStringLiteral("The app's data in iCloud was deleted \u2014 from iCloud settings, or on another device \u2014 so "
                        "sync is off on this computer. Everything on this computer is unchanged. Turn sync on again to "
                        "upload it.")},
        {"encrypted data reset: title", QStringLiteral("This Copy Isn't Set Up for iCloud")},
        {"encrypted data reset: message",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud. Under Cloud Service in iCloud Sync, choose a sync "
                        "folder, or enter the CloudKit container that Harnel uses and its API token. Your data on this "
                        "computer is unaffected.")},
        {"reset again soon: title", QStringLiteral("iCloud Sync Turned Off")},
        {"reset again soon: message",
         QStringLiteral("The app's data in iCloud was reset again soon after this computer joined anew, so sync is off "
                        "rather than joining once more. Everything on this computer is unchanged. Turn sync on again when "
                        "the other devices have settled.")},
        {"turning on: title", QStringLiteral("This Copy Isn't Set Up for iCloud")},
        {"turning on: message",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud. Under Cloud Service in iCloud Sync, choose a sync "
                        "folder, or enter the CloudKit container that Harnel uses and its API token. Your data on this "
                        "computer is unaffected.")},
        {"synced database not found: title", QStringLiteral("Synced Database Not Found")},
        {"synced database not found: message",
         QStringLiteral("The database that syncs with iCloud (/nowhere/Gone.rurozu) couldn't be found. If "
                        "you moved or renamed it, open it with File \u25b8 Open, then choose Sync This Database in iCloud "
                        "Sync.")},
        {"account line: not set up", QStringLiteral("This copy of the app isn't set up for iCloud")},
        {"setup problem: not set up",
         QStringLiteral("This copy of Quorvel isn't set up for iCloud. Under Cloud Service in iCloud Sync, choose a sync "
                        "folder, or enter the CloudKit container that Harnel uses and its API token. Your data on this "
                        "computer is unaffected.")},
        {"identifiers unreadable: title", QStringLiteral("Sync Is Holding Back Some Data")},
        {"identifiers unreadable: message",
         QStringLiteral("This computer's record of which of its items are which of iCloud's couldn't be read, so teams and "
                        "anything else affected are neither sent, received nor deleted until you decide in iCloud Sync. "
                        "Nothing has been removed.")},
    };
    // Made by the same functions as in the folder's test, with the other table, so both services
    // are held to the same list of situations.
    std::vector<MadeText> texts = pureTexts(iCloudServiceWords());
    // iCloud has to be named in the setting; with none, the engine would answer in the folder's
    // words and the comparisons would fail.
    for (MadeText& made : engineTexts(QStringLiteral("cloudkit")))
        texts.push_back(std::move(made));
    // The names of the texts made, gathered for the pass at the end that looks for rows nobody
    // made.
    std::set<std::string> made;
    for (const MadeText& m : texts) {
        SCOPED_TRACE(m.what);
        // Noted before the lookup, so the set holds each name that was made, whether or not it is
        // pinned.
        made.insert(m.what);
        const auto it = pinned.find(m.what);
        // A new text is reported with its wording, ready to be judged and given a row. The
        // `continue` keeps the comparison below from reading past the end of the map.
        if (it == pinned.end()) {
            ADD_FAILURE() << "not pinned: " << m.text.toStdString();
            continue;
        }
        // The whole text is compared, down to the ellipses, dashes and spaces, so a small change
        // in wording shows up here too.
        EXPECT_EQ(m.text, it->second);
    }
    // The way back: a pinned row without a text means that a situation was dropped or renamed, or
    // that a call stopped giving a text. If code 18 had no sync text any more, the loop above
    // would pass, and "sync error 18" would be reported here.
    for (const auto& [what, text] : pinned)
        EXPECT_TRUE(made.contains(what)) << what << " is no longer made";
}

} // namespace sync_service_words_test
