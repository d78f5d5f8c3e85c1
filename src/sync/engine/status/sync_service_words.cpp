/*
 * Holds two full sets of sync wording, one for a shared folder and one for iCloud, and hands out
 * the one that fits. Each set is filled by its make function on first use and then kept, so
 * callers share one constant object per backend. A set is picked either by backend name or by a
 * flag, and both ways lead to the same two objects. Many fields are fragments that callers join
 * with their own text, so leading spaces, open brackets and %1 markers matter as much as the
 * words. Only notSetUpText composes its text at each call.
 */
#include "sync/engine/status/sync_service_words.h"

#include "platform/cloud/cloud_setup_text.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"

namespace qvl {

namespace sync_service_words {
namespace {

// The folder's answer to whatever an account question can say: its account
// is the data in it, so an account that is missing, unavailable or
// restricted is a folder that can't be read.
SyncServiceNotice folderUnreadable()
{
    return {QStringLiteral("Couldn't Read the Sync Folder"),
            QStringLiteral("The sync folder is missing or can't be read just now (a network share not connected, or a "
                           "sync service still downloading). Check that it's there, then try again.")};
}

// Sets the same fields as makeICloudWords. A field added to the struct has to be given words in
// both functions, because callers read it without asking which backend is in use.
SyncServiceWords makeFolderWords()
{
    SyncServiceWords w;
    // notSetUpText reads this flag to choose between its own folder text and the iCloud one.
    w.throughFolder = true;
    // syncServiceWords compares a backend's name with this value. If the two stopped matching, a
    // folder backend would be told in iCloud's words.
    w.backend = QStringLiteral("folder");
    w.pageTitle = QStringLiteral("Folder Sync");
    // The place is kept in several forms because a sentence can't be built from one: this form
    // stands inside a sentence, the next opens one (syncErrorText starts its "too large" text with
    // it), and others serve as owner or inside a title.
    w.place = QStringLiteral("the sync folder");
    w.placeAtStart = QStringLiteral("The sync folder");
    w.placeOwner = QStringLiteral("the sync folder's");
    w.placeInTitle = QStringLiteral("the Sync Folder");
    w.placeOwnerAgain = QStringLiteral("the folder's");
    // Each backend has its own prefix constant, so the set in use also decides how its safety
    // backups are named.
    w.safetyBackupPrefix = QString::fromLatin1(folderSafetyBackupPrefix);

    // No space in front here, while the next fragment brings its own. Text placed before this one
    // has to supply the space.
    w.fromElsewhere = QStringLiteral("from the other computer");
    w.removedElsewhere = QStringLiteral(" on the other computer");
    // This fragment and the next are added to a line already begun, hence the "; " in front, and
    // end in a space so that a time can follow directly.
    w.askedToWaitUntil = QStringLiteral("; the sync folder was busy until ");
    w.didNotAnswerRight = QStringLiteral("; the sync folder could not be read right, will be tried again at ");
    // The place follows this one: joined with `place` it reads "; not written to the sync folder".
    w.notSentTo = QStringLiteral("; not written to ");
    w.noAccountStatus = QStringLiteral("Sync folder data not found");
    w.pendingDetail = QStringLiteral("They go to the sync folder as soon as it can be written.");
    w.offlineDetail = QStringLiteral("This computer can't use the sync folder right now. Changes made here wait on "
                                     "this computer and go across as soon as the folder is back.");
    w.noAccountDetail = QStringLiteral("Check that the sync folder is there and holds the synced data, then choose "
                                       "Sync Now. Nothing on this computer changes meanwhile.");
    w.signInToResumeDetail = QStringLiteral("The sync folder can't be used just now. Check that it's there and can be "
                                            "written; changes made here meanwhile are kept and go across once it's "
                                            "back.");
    w.noAccountLine = QStringLiteral("No synced data found");
    w.notSetUpAccountLine = QStringLiteral("The sync folder can't be used");
    // All four account answers give the same notice here, while iCloud has a notice for each.
    // Callers can therefore pick the field by the account's state alone, whichever backend runs.
    w.accountUnavailable = folderUnreadable();
    w.signInNeeded = folderUnreadable();
    w.accountRestricted = folderUnreadable();
    w.accountUnchecked = folderUnreadable();
    w.restrictedProblem = QStringLiteral("This computer may not use the sync folder's data, so nothing can sync. Check "
                                         "that it can read and write the folder.");
    w.setupProblemTitle = QStringLiteral("The Sync Folder Can't Be Used");
    // Ends in a space because another sentence is to follow; the message of turnOnFailed below
    // does the same.
    w.saveFirstStart = QStringLiteral("Sync works with a database saved in a file. ");
    w.turnOnFailed = {QStringLiteral("Couldn't Use the Sync Folder"), QStringLiteral("Sync wasn't turned on. ")};
    // Ends with an open bracket: the text added after it gives the reason and has to close the
    // bracket. syncedDatabaseNotFoundStart below is left open in the same way.
    w.safetyBackupProblemStart = QStringLiteral("Before this computer joins the sync folder, it makes a backup of "
                                                "this database \u2014 and that backup couldn't be made (");
    w.syncedDatabaseNotFoundStart = QStringLiteral("The database that syncs through the sync folder (");
    // This and the other texts for sync going off promise that everything on this computer is
    // unchanged, so the steps that switch sync off for these reasons must leave the local data
    // alone.
    w.dataRemoved = {QStringLiteral("Sync Folder Data Removed"),
                     QStringLiteral("The app's data in the sync folder was deleted \u2014 on another computer, or "
                                    "from the folder itself \u2014 so sync is off on this computer. Everything on "
                                    "this computer is unchanged. Turn sync on again to upload it.")};
    // A shared folder's "account" is the set of data in it: another one
    // means the folder's data was made anew or another folder was chosen.
    const QString otherData = QStringLiteral(
        "The sync folder now holds other data than the data this computer was syncing with (it was made anew, or "
        "another folder was chosen), so sync is off. Everything on this computer is unchanged. Turn sync on again to "
        "sync with it.");
    // One text serves both fields: with no sign-in to speak of, there is nothing to tell a
    // different account from a switched one.
    w.otherAccountSignedIn = otherData;
    w.accountSwitched = otherData;
    w.accountGone = QStringLiteral("The sync folder's data can't be found any more, so sync is off on this computer. "
                                   "Everything on this computer is unchanged. Turn sync on again once the folder is "
                                   "back.");
    w.resetTooSoon = QStringLiteral("The app's data in the sync folder was reset again soon after this computer "
                                    "joined anew, so sync is off rather than joining once more. Everything on this "
                                    "computer is unchanged. Turn sync on again when the other computers have "
                                    "settled.");
    // Says that a backup was made first, as the iCloud text does, so it may be shown only once
    // that backup has been written.
    w.rejoinedAfterReset = QStringLiteral("The app's data in the sync folder was reset, so this computer joined the "
                                          "sync folder again from the beginning. A backup was made first.");
    w.joinFoundNothing = QStringLiteral("The sync folder had no synced data yet. If another computer syncs through "
                                        "it, check that sync is on there and that it uses this same folder.");
    // States the rule for conflicts in both sets: the newer edit wins and the other version is
    // kept. A change to how conflicts are settled needs both texts changed with it.
    w.fromNowOn = QStringLiteral("From now on, changes on this computer and on the others that sync through this "
                                 "folder appear on each of them; when the same item is changed in two places, the "
                                 "newer edit wins and the other version is kept under Replaced Edits.");
    // Stands in the middle of the sentence heldBackChangeText builds, so it starts in lower case
    // and has no full stop: "A change waits to sync: another computer numbered it as far as the
    // sync folder's counters go; it is tried again every 5 minutes."
    w.heldBackWhy = QStringLiteral("another computer numbered it as far as the sync folder's counters go");
    // From here to accountUnreachable the texts answer cloud error codes, with no code shown: 10
    // and 32 give this one, 25 gives storageFull and 36 gives signInAgain in syncErrorText, while
    // accountErrorText gives notSignedIn for 9 and accountUnreachable for 3 and 4.
    w.notAllowed = QStringLiteral("This computer isn't allowed to write to the sync folder.");
    w.storageFull = QStringLiteral("The disk that holds the sync folder is full, so changes can't be written. Free up "
                                   "space there; syncing picks up where it left off, and nothing on this computer is "
                                   "lost meanwhile.");
    w.signInAgain = QStringLiteral("The sync folder can't be used just now. Check that it's there and can be written; "
                                   "syncing resumes by itself.");
    w.notSignedIn = QStringLiteral("The sync folder's data can't be found. Check that it's there, then try again.");
    w.accountUnreachable = QStringLiteral("This computer can't use the sync folder right now. Check that it's there "
                                          "and can be written, then try again.");
    w.serverNotSetUpTitle = QStringLiteral("The Sync Folder Can't Take Changes Yet");
    // serverSetupText passes this through localized(), whereas the texts for single error codes
    // are returned as they stand.
    w.serverNotSetUp = QStringLiteral(
        "The sync folder refused changes as not set up for them, so changes can't be written. Nothing is lost: your "
        "changes wait here. Click Sync Now (or relaunch the app) to try again.");
    w.quitWithUnsavedEdits = QStringLiteral(
        "The database has unsaved edits. Sync is on: edits already written to the sync folder stay there, so save "
        "them here too to keep this computer's file the same as your other computers.");
    // %1 has to be filled in with arg() before the text is shown; otherwise the marker itself
    // appears.
    w.mergeSeenElsewhere =
        QStringLiteral("With %1 on, your other computers see the kept record updated and the others removed.");
    // Follows a link's words directly: this one opens with a colon and so has no space, the iCloud
    // one opens with a word and brings its space along.
    w.aboutSettingsLinkEnd = QStringLiteral(": the same database on your computers, through a shared folder");
    // The name of a symbol, not words to read, so it must not be reworded or translated with the
    // rest.
    w.aboutSettingsSymbol = QStringLiteral("folder");
    // %1 stands here twice, and one arg() call fills both. The text stops after a comma and a
    // space, so the caller has to finish the sentence in lower case.
    w.aboutPhoneApp = QStringLiteral("%1 (Data \u25b8 %1) keeps this database the same on the computers that share "
                                     "its sync folder; it doesn't reach the phone. To move data between the apps, ");
    // Needs the feature's name in front of it, as does aboutPrivacyOff: one goes on with " is on",
    // the other with a comma.
    w.aboutPrivacyOn = QStringLiteral(" is on: every record of this database is copied into the sync folder, where the "
                                      "other computers that share it, and anyone who can open that folder, can read "
                                      "it. Nothing is sent anywhere else.");
    w.aboutPrivacyOff = QStringLiteral(", which copies every record of the database into the sync folder you choose, "
                                       "where anyone who can open that folder can read it.");
    // A folder has no account to sign in to: its data missing, or the
    // folder not usable, is mended at the folder, and Try Again checks it.
    w.noAccountBanner = {QStringLiteral("Sync folder data not found"),
                         QStringLiteral("The sync folder holds no synced data just now. Check that it's there and "
                                        "holds the synced data; syncing then resumes by itself.")};
    // Copies signInToResumeDetail out of the set being filled, so it has to come after the line
    // that assigns it; moved above that line, the banner would have no explanation.
    w.signInToResumeBanner = {QStringLiteral("Sync folder can't be used"), w.signInToResumeDetail};
    return w;
}

SyncServiceWords makeICloudWords()
{
    SyncServiceWords w;
    w.throughFolder = false;
    // Taken from the web backend's own constant so the two names can't drift apart.
    // syncServiceWords doesn't compare with it: iCloud is what remains when the name is not the
    // folder's.
    w.backend = QString::fromLatin1(cloudKitWebBackendName);
    w.pageTitle = QStringLiteral("iCloud Sync");
    // The name keeps its small first letter even at the start of a sentence, so three of these
    // forms are the same; they stay separate fields because the folder needs them to differ.
    w.place = QStringLiteral("iCloud");
    w.placeAtStart = QStringLiteral("iCloud");
    w.placeOwner = QStringLiteral("iCloud's");
    w.placeInTitle = QStringLiteral("iCloud");
    w.placeOwnerAgain = QStringLiteral("iCloud's");
    w.safetyBackupPrefix = QString::fromLatin1(safetyBackupPrefix);

    w.fromElsewhere = QStringLiteral("from iCloud");
    // Through iCloud the phone may have removed it.
    w.removedElsewhere = QStringLiteral(" elsewhere");
    // Has the shape of the folder's fragment: "; " in front and a space at the end for the time.
    // This one says iCloud named the wait; the next is for a broken answer, where the time is only
    // that of the next try.
    w.askedToWaitUntil = QStringLiteral("; iCloud asked to wait until ");
    w.didNotAnswerRight = QStringLiteral("; iCloud did not answer right, will be tried again at ");
    w.notSentTo = QStringLiteral("; not sent to ");
    w.noAccountStatus = QStringLiteral("Not signed in to iCloud");
    w.pendingDetail = QStringLiteral("They go up as soon as iCloud can be reached.");
    // Puts the trouble down to the internet connection, where the folder's text speaks of the
    // folder being back.
    w.offlineDetail = QStringLiteral("This computer can't reach iCloud right now (no internet connection). Changes "
                                     "made here wait on this computer and go up as soon as it's back online.");
    w.noAccountDetail = QStringLiteral("Choose Sign In\u2026 under Cloud Service below and sign in with the same Apple "
                                       "Account as your iPhone. Nothing on this computer changes meanwhile.");
    w.signInToResumeDetail = QStringLiteral("iCloud no longer takes this computer's sign-in. Choose Sign In\u2026 and "
                                            "sign in again; changes made here meanwhile are kept and go up once "
                                            "you're signed in.");
    w.noAccountLine = QStringLiteral("Not signed in to iCloud");
    w.notSetUpAccountLine = QStringLiteral("This copy of the app isn't set up for iCloud");
    // The four account notices differ here because the ways out do: sign in again, sign in for the
    // first time, an account that can't be used, or a connection to check.
    w.accountUnavailable = {QStringLiteral("iCloud Is Unavailable"),
                            QStringLiteral("iCloud is temporarily unavailable. Choose Sign In\u2026 under Cloud "
                                           "Service in iCloud Sync to sign in again, then try again.")};
    w.signInNeeded = {QStringLiteral("Sign In to iCloud"),
                      QStringLiteral("This computer isn't signed in to iCloud. Choose Sign In\u2026 under Cloud "
                                     "Service in iCloud Sync and sign in with the same Apple Account as your "
                                     "iPhone, then try again.")};
    w.accountRestricted = {QStringLiteral("iCloud Is Restricted"),
                           QStringLiteral("iCloud can't be used with this account.")};
    w.accountUnchecked = {QStringLiteral("Couldn't Check iCloud"),
                          QStringLiteral("The iCloud account couldn't be checked just now. Check the internet "
                                         "connection and try again in a moment.")};
    w.restrictedProblem = QStringLiteral("iCloud is restricted for this account, so nothing can sync. Ask whoever "
                                         "manages the account to allow iCloud.");
    w.setupProblemTitle = QStringLiteral("This Copy Isn't Set Up for iCloud");
    w.saveFirstStart = QStringLiteral("iCloud sync works with a database saved in a file. ");
    // The title blames the connection; the message ends in a space so that the actual reason can
    // follow it.
    w.turnOnFailed = {QStringLiteral("Couldn't Reach iCloud"), QStringLiteral("iCloud sync wasn't turned on. ")};
    w.safetyBackupProblemStart = QStringLiteral("Before this computer joins your iCloud data, it makes a backup of "
                                                "this database \u2014 and that backup couldn't be made (");
    w.syncedDatabaseNotFoundStart = QStringLiteral("The database that syncs with iCloud (");
    w.dataRemoved = {QStringLiteral("iCloud Data Removed"),
                     QStringLiteral("The app's data in iCloud was deleted \u2014 from iCloud settings, or on "
                                    "another device \u2014 so sync is off on this computer. Everything on this "
                                    "computer is unchanged. Turn sync on again to upload it.")};
    // Kept apart from accountSwitched: this one compares the account with the one synced before,
    // the other only says that the account is now a different one. What happens to the data reads
    // the same in both.
    w.otherAccountSignedIn = QStringLiteral("This computer is signed in to a different iCloud account than the one it "
                                            "was syncing with, so sync is off. Everything on this computer is "
                                            "unchanged. Turn sync on again to sync with this account.");
    w.accountSwitched = QStringLiteral("This computer is now signed in to a different iCloud account, so sync is off. "
                                       "Everything on this computer is unchanged. Turn sync on again to sync with "
                                       "this account.");
    w.accountGone = QStringLiteral("iCloud isn't available to this app any more (signed out of iCloud), so sync is off "
                                   "on this computer. Everything on this computer is unchanged. Turn sync on again "
                                   "once iCloud is back.");
    w.resetTooSoon = QStringLiteral("The app's data in iCloud was reset again soon after this computer joined anew, so "
                                    "sync is off rather than joining once more. Everything on this computer is "
                                    "unchanged. Turn sync on again when the other devices have settled.");
    // Speaks of the account's encrypted data being reset, a narrower cause than the folder's text
    // gives.
    w.rejoinedAfterReset = QStringLiteral("Your iCloud account's encrypted data was reset, so this computer joined "
                                          "iCloud sync again from the beginning. A backup was made first.");
    // %1 takes the name of the iCloud database in use; the end of the text explains Development
    // and Production, so the name should be one of these. The folder's text has no marker, and
    // arg() would find nothing to fill there.
    w.joinFoundNothing = QStringLiteral(
        "iCloud had no Harnel data for this Apple ID in the %1 iCloud database. If your iPhone or iPad has data, "
        "check that sync is on there (Settings \u25b8 iCloud Sync), that it's signed in to the same Apple ID, and "
        "that it's the same kind of build as this computer: an iPhone app run from Xcode uses the Development "
        "database; the App Store or TestFlight app uses Production.");
    w.fromNowOn = QStringLiteral("From now on, changes on this computer and on your iPhone or iPad signed in to the "
                                 "same iCloud account appear on the others; when the same item is changed in two "
                                 "places, the newer edit wins and the other version is kept under Replaced Edits.");
    // Used inside heldBackChangeText: with a retry of 1800 seconds the line reads "A change waits
    // to sync: iCloud asked for it to wait; it is tried again every 30 minutes."
    w.heldBackWhy = QStringLiteral("iCloud asked for it to wait");
    w.notAllowed = QStringLiteral("iCloud sync isn't allowed for this app with this account.");
    // The bracketed [your name] is shown as it stands; it is not a marker to be filled.
    w.storageFull = QStringLiteral(
        "Your iCloud storage is full, so changes can't upload. Free up space in your iCloud storage (on your "
        "iPhone: Settings \u203a [your name] \u203a iCloud), or buy more storage; syncing picks up where it left "
        "off, and nothing on this computer is lost meanwhile.");
    w.signInAgain = QStringLiteral("iCloud needs you to sign in again. Choose Sign In\u2026 under Cloud Service in "
                                   "iCloud Sync; syncing resumes by itself.");
    w.notSignedIn = QStringLiteral(
        "This computer isn't signed in to iCloud. Choose Sign In\u2026 under Cloud Service in iCloud Sync.");
    // Given for a network failure, codes 3 and 4, when the account is asked about. For an
    // operation the same codes give no text at all.
    w.accountUnreachable = QStringLiteral("This computer isn't connected to the internet. Connect, then try again.");
    w.serverNotSetUpTitle = QStringLiteral("iCloud Isn't Set Up Yet");
    w.serverNotSetUp = QStringLiteral(
        "iCloud isn't set up for Quorvel on Apple's servers yet, so changes can't upload. That's a setup step on our "
        "side, not anything on this computer. Nothing is lost: your changes wait here. Once it's fixed, click Sync "
        "Now (or relaunch the app) and they go up.");
    w.quitWithUnsavedEdits = QStringLiteral(
        "The database has unsaved edits. iCloud sync is on: edits already sent to iCloud stay there, so save "
        "them here too to keep this computer's file the same as your other devices.");
    // Like the folder's text this needs its %1 filled; only the words for the other machines
    // differ.
    w.mergeSeenElsewhere =
        QStringLiteral("With %1 on, your other devices see the kept record updated and the others removed.");
    w.aboutSettingsLinkEnd = QStringLiteral(" with Harnel on iPhone and iPad");
    w.aboutSettingsSymbol = QStringLiteral("icloud");
    // Both %1 are filled by one arg() call, and the text again breaks off after a comma for the
    // caller to finish.
    w.aboutPhoneApp = QStringLiteral("With %1 on (Data \u25b8 %1) the newest edit made in either app appears in the "
                                     "other automatically. Without it, ");
    w.aboutPrivacyOn = QStringLiteral(" is on: a copy of every record is kept in your own private iCloud storage (never "
                                      "the developer's) so Harnel on your iPhone and iPad sees the same data. Nothing "
                                      "is sent anywhere else.");
    w.aboutPrivacyOff = QStringLiteral(", which keeps a copy in your own private iCloud storage (never the developer's) "
                                       "so Harnel on your iPhone and iPad sees the same data.");
    // Says that syncing resumes by itself, where signInNeeded asks for another try: the banner is
    // about sync that is already on, the notice answers something the coach just did.
    w.noAccountBanner = {QStringLiteral("Sign in to iCloud"),
                         QStringLiteral("This computer isn't signed in to iCloud. Sign in with the same Apple Account "
                                        "as your iPhone; syncing then resumes by itself.")};
    // Worded separately from signInToResumeDetail, which names the Sign In control; the folder's
    // set reuses its detail text for this banner.
    w.signInToResumeBanner = {QStringLiteral("Sign in to resume"),
                              QStringLiteral("iCloud no longer takes this computer's sign-in. Sign in again with the "
                                             "same Apple Account; changes made here meanwhile are kept and go up once "
                                             "you're signed in.")};
    return w;
}

} // namespace
} // namespace sync_service_words

QString SyncServiceWords::notSetUpText(std::optional<int> errorCode, const QString& containerIdentifier) const
{
    // A folder has no container and no error numbers of its own to name:
    // what it lacks is a folder chosen that can be used.
    if (throughFolder)
        return QStringLiteral("No usable sync folder is chosen. Under Cloud Service in ") + pageTitle
            + QStringLiteral(", choose a folder this computer can read and write. Your data on this computer is "
                             "unaffected.");
    // The code is optional so that the text can also be asked for when no error has occurred;
    // syncErrorText and accountErrorText pass 5, 8 or 24.
    return notSignedForICloudText(errorCode, containerIdentifier);
}

// The returned reference stays good until the program ends, so callers may keep it or point into
// its fields.
const SyncServiceWords& folderServiceWords()
{
    // A static inside the function is built at the first call, which C++ guarantees happens once
    // even with several threads, and it doesn't depend on the order in which other files' globals
    // are set up.
    static const SyncServiceWords words = sync_service_words::makeFolderWords();
    return words;
}

// Built on first use like the folder's set, so a program that never asks for iCloud's words never
// builds them.
const SyncServiceWords& iCloudServiceWords()
{
    static const SyncServiceWords words = sync_service_words::makeICloudWords();
    return words;
}

const SyncServiceWords& syncServiceWords(const QString& backend)
{
    // An empty name counts as the folder. So "folder" and an empty name give the folder's words,
    // and every other name, even an unknown one, gives iCloud's.
    if (backend.isEmpty() || backend == folderServiceWords().backend)
        return folderServiceWords();
    return iCloudServiceWords();
}

const SyncServiceWords& serviceWordsThroughFolder(bool throughFolder)
{
    // Both sides are references to the constant sets, so nothing is copied. heldBackChangeText
    // keeps a reference to a field of the result, which would dangle if this returned a set by
    // value.
    return throughFolder ? folderServiceWords() : iCloudServiceWords();
}

} // namespace qvl
