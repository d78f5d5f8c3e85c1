#pragma once

// The words that name the service the data syncs through, one table per
// service: the engine's notices and status lines, the sync page and the
// sidebar all take them from here, so they cannot disagree about which
// service a setting means or how it is named.
//
// A shared folder is the service for "folder" and for no setting at all
// (the default); every other setting is iCloud's.

#include <QString>

#include <optional>

namespace qvl {

// The prefix of a safety backup's name, by the backend it was made for.
// Backups made through a shared folder before it had its own prefix carry
// the iCloud one; the sync state keeps each backup's whole file name, so
// they are found whatever their prefix.
inline constexpr char safetyBackupPrefix[] = "Before iCloud sync - ";
inline constexpr char folderSafetyBackupPrefix[] = "Before folder sync - ";

// A notice's words: its title and its message.
struct SyncServiceNotice {
    QString title;
    QString message;
};

struct SyncServiceWords {
    bool throughFolder = false;
    // The "cloudSync.backend" value the words are for.
    QString backend;
    // The service's name: the sync page's title, "Folder Sync" or "iCloud
    // Sync" (not localised here).
    QString pageTitle;
    // Where the synced data is kept, as a sentence names it: "the sync
    // folder" or "iCloud"; at the start of a sentence; as an owner ("the
    // sync folder's"); in a title ("the Sync Folder"); as an owner named a
    // second time in one sentence ("the folder's").
    QString place;
    QString placeAtStart;
    QString placeOwner;
    QString placeInTitle;
    QString placeOwnerAgain;
    // The start of the safety backup's file name.
    QString safetyBackupPrefix;

    // The sentences that differ between the services beyond the place's
    // name: what the status line, the notices and the failures say. A
    // service that never reaches a state still has words for it, so that a
    // state left over from the other service never names the wrong one.

    // Where records from elsewhere come from: "from the other computer".
    QString fromElsewhere;
    // Where a removal made elsewhere was made: " on the other computer".
    QString removedElsewhere;
    // The pending status line's endings: the service asked to wait until a
    // time, broke its answer (tried again at a time), and the start of a
    // send round that passed changes over ("; not written to ").
    QString askedToWaitUntil;
    QString didNotAnswerRight;
    QString notSentTo;
    // The status line and its detail for the states an account gives.
    QString noAccountStatus;
    QString pendingDetail;
    QString offlineDetail;
    QString noAccountDetail;
    QString signInToResumeDetail;
    // The account line: no account, and this copy not set up.
    QString noAccountLine;
    QString notSetUpAccountLine;
    // The notices of an account that cannot be used, and the problem of a
    // restricted one.
    SyncServiceNotice accountUnavailable;
    SyncServiceNotice signInNeeded;
    SyncServiceNotice accountRestricted;
    SyncServiceNotice accountUnchecked;
    QString restrictedProblem;
    // Turning on: the title of a setup problem, the start of the notice of a
    // database never saved, and the notice of a failed account question
    // (its message goes on with why).
    QString setupProblemTitle;
    QString saveFirstStart;
    SyncServiceNotice turnOnFailed;
    // The start of the problem of a safety backup that could not be made
    // (it goes on with why).
    QString safetyBackupProblemStart;
    // The start of the notice of a synced database not found (its path and
    // the rest follow).
    QString syncedDatabaseNotFoundStart;
    // The service's data removed, made anew or reset.
    SyncServiceNotice dataRemoved;
    QString otherAccountSignedIn;
    QString accountGone;
    QString accountSwitched;
    QString resetTooSoon;
    QString rejoinedAfterReset;
    // The first sync's summary: what the service held when it held nothing
    // ("%1" the service's database where it has several), and how sync goes
    // on from now.
    QString joinFoundNothing;
    QString fromNowOn;
    // Failures: why a change is held back, the service refusing this app or
    // this account, its storage full, a sign-in asked again, a sign-in
    // missing, a network failure of the account question, the server not
    // set up (its notice's title) and this copy not set up for the service.
    QString heldBackWhy;
    QString notAllowed;
    QString storageFull;
    QString signInAgain;
    QString notSignedIn;
    QString accountUnreachable;
    QString serverNotSetUpTitle;
    QString serverNotSetUp;
    // The words other pages give the service where they differ by it.
    // The quit question's detail for unsaved edits while sync is on.
    QString quitWithUnsavedEdits;
    // The merge summary's note while sync is on ("%1" the page's title).
    QString mergeSeenElsewhere;
    // The About page: the settings link's words after the page's title and
    // its symbol; what sync does for the phone app ("%1" the page's title;
    // how to move data by hand follows); the privacy paragraph's words on
    // sync while it is on (after the page's title) and while it is off
    // (after "unless you turn on" and the page's title).
    QString aboutSettingsLinkEnd;
    QString aboutSettingsSymbol;
    QString aboutPhoneApp;
    QString aboutPrivacyOn;
    QString aboutPrivacyOff;
    // The sync page's banners when the account is missing and when a
    // sign-in is needed to resume.
    SyncServiceNotice noAccountBanner;
    SyncServiceNotice signInToResumeBanner;
    // This copy can't use the service as set up, with the cloud error number
    // when there is one and the container the settings name.
    QString notSetUpText(std::optional<int> errorCode, const QString& containerIdentifier) const;
};

const SyncServiceWords& folderServiceWords();
const SyncServiceWords& iCloudServiceWords();
// The words of the service a "cloudSync.backend" setting names.
const SyncServiceWords& syncServiceWords(const QString& backend);
// The words of the folder, or of iCloud, for code told only which.
const SyncServiceWords& serviceWordsThroughFolder(bool throughFolder);

} // namespace qvl
