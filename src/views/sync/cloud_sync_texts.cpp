/*
 * Builds the wording that depends on which service the data syncs through, and the sentences about
 * a held deletion. Two tables, one for the shared folder and one for iCloud, start from the
 * service's own words and add their longer texts; cloudSyncTexts() picks one by the backend in the
 * settings. The held deletion texts share one helper that names what is held, so the long message
 * and the short subtitle describe it alike. The message also takes a table, which must be the one
 * for the service in use, because the place names come from it.
 */
#include "views/sync/cloud_sync_texts.h"

#include "model/dates.h"
#include "model/localization.h"
#include "sync/engine/status/sync_service_words.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QLocale>
#include <QStringList>

#include <utility>

namespace qvl {

namespace cloud_sync_texts {
namespace {

// The service's own words, which the engine's notices use too.
CloudSyncTexts textsWithWords(const SyncServiceWords& words)
{
    // Fields not copied here start as empty strings, so each table has to fill in every text its
    // service can show; one left out would appear as a blank on the page.
    CloudSyncTexts t;
    t.throughFolder = words.throughFolder;
    t.backend = words.backend;
    t.place = words.place;
    t.placeAtStart = words.placeAtStart;
    t.placeOwner = words.placeOwner;
    t.placeInTitle = words.placeInTitle;
    return t;
}

// The message texts name the folder in full instead of being put together from `place`, so a
// change to the service's words has to be carried into these sentences by hand.
CloudSyncTexts folderTexts()
{
    CloudSyncTexts t = textsWithWords(folderServiceWords());
    t.otherPlaces = QStringLiteral("your other computers");
    t.headerText = QStringLiteral(
        "Keeps your teams, meets, swims, records, standards, practices and attendance the same in Quorvel on each "
        "computer that syncs through the sync folder you choose. Your data goes only to that folder \u2014 never to "
        "the developer. Turn it on on each computer you use, with the same sync folder.");
    t.switchLabel = QStringLiteral("Sync this computer through the sync folder");
    t.switchSymbol = QStringLiteral("folder");
    t.offlineText = QStringLiteral(
        "Waiting for the folder: the shared folder is empty, missing or can't be read right now (a network share not "
        "connected, or a sync service still downloading). Changes made here are kept and go across as soon as it's "
        "back; nothing is lost.");
    // Read only by offline(), when the folder is there and readable but can't be written. Waiting
    // doesn't help then, so the text asks for another folder or for write access.
    t.readOnlyText = QStringLiteral(
        "The sync folder is read-only: this computer can read it but not write to it. Choose a folder you can write "
        "to, or ask for write access to this one. Changes made here are kept and go across once it can be written; "
        "nothing is lost.");
    t.unlinkedWaiting = QStringLiteral("Changes from your other computers wait in the sync folder meanwhile.");
    // The folder is not set up when none is chosen or it was written by a
    // newer version: choosing another mends both.
    t.notSetUpTitle = QStringLiteral("Quorvel can't use the sync folder");
    t.notSetUpFootnote = QStringLiteral("Nothing on this computer is affected. Choose a sync folder under Cloud "
                                        "Service below; sync then works normally.");
    t.staysSubtitle =
        QStringLiteral("Computer-only data is kept as it is; changes from other computers never remove it.");
    t.offText = QStringLiteral(
        "Everything stays in this database. Turning sync on makes a backup first, then joins what is in the sync "
        "folder: anything only in the folder comes here, anything only here goes into the folder, and where both "
        "have the same item differently, the folder's copy is kept and this computer's version is saved under "
        "Replaced Edits, so you can put it back. After that, the newer edit wins wherever an item is changed in two "
        "places.");
    // Nothing in this file replaces %1: the text comes out of cloudSyncTexts() with the marker
    // still in it, and has to go through arg() with the file name before it is shown.
    t.turnOnMessage = QStringLiteral(
        "This computer syncs %1 through the sync folder. First, a backup of it is made (in the backups folder). Then "
        "it joins: anything only in the folder comes here, anything only here goes into the folder, and where both "
        "have the same item with different contents, the folder's copy is kept and this computer's version is saved "
        "under Replaced Edits, where you can put it back. From then on, when the same item is changed in two places, "
        "the newer edit wins everywhere and the other version is kept.");
    // %1 here is the database that synced before, not the one about to join, which the text calls
    // "this database".
    t.switchDatabaseMessage = QStringLiteral(
        "The database that synced until now (%1) stops syncing and stays exactly as it is. Then this database is "
        "backed up and joins the sync folder, just as when sync is first turned on: anything only in the folder "
        "comes here, anything only here goes into the folder, and where both have the same item differently, the "
        "folder's copy is kept and this computer's version is saved under Replaced Edits.");
    t.saveFirstMessage = QStringLiteral("Sync works with a database saved in a file, so it knows which database to "
                                        "keep in step with your other computers.");
    t.removeStateMessage = QStringLiteral(
        "This removes what this computer remembers about syncing this database: what the sync folder last held, the "
        "replaced edits kept here, and how this computer matches its items to the folder's. Nothing in the database "
        "or in the sync folder changes. Turning sync on again later starts afresh, with a new backup.");
    return t;
}

// Leaves readOnlyText empty. That holds as long as throughFolder is false for this service,
// because offline() reads that text only for a folder.
CloudSyncTexts iCloudTexts()
{
    CloudSyncTexts t = textsWithWords(iCloudServiceWords());
    t.otherPlaces = QStringLiteral("your other devices");
    t.headerText = QStringLiteral(
        "Keeps your teams, meets, swims, records, standards, practices and attendance the same in Quorvel and in "
        "Harnel on your iPhone and iPad. Your data goes only to your own private iCloud storage \u2014 never to the "
        "developer. Turn it on on each device you use, signed in to the same Apple Account.");
    t.switchLabel = QStringLiteral("Sync this computer with iCloud");
    t.switchSymbol = QStringLiteral("icloud");
    t.offlineText = QStringLiteral(
        "This computer can't reach iCloud right now. Check the Wi-Fi or network connection. Changes made here are "
        "kept and go up as soon as it's back online; nothing is lost.");
    t.unlinkedWaiting = QStringLiteral("Changes from your iPhone or iPad wait in iCloud meanwhile.");
    t.notSetUpTitle = QStringLiteral("This copy of Quorvel can't use iCloud");
    t.notSetUpFootnote = QStringLiteral(
        "Nothing on this computer is affected. Choose a sync folder or set up iCloud under Cloud Service below "
        "(see the setup notes in the user guide); sync then works normally.");
    t.staysSubtitle = QStringLiteral("Computer-only data is kept as it is; iPhone changes never remove it.");
    t.offText = QStringLiteral(
        "Everything stays in this database. Turning sync on makes a backup first, then joins your iCloud data: "
        "anything only in iCloud comes here, anything only here goes up, and where both have the same item "
        "differently, iCloud's copy is kept and this computer's version is saved under Replaced Edits, so you can "
        "put it back. After that, the newer edit wins wherever an item is changed in two places.");
    t.turnOnMessage = QStringLiteral(
        "This computer syncs %1 with your iCloud data. First, a backup of it is made (in the backups folder). Then it "
        "joins: anything only in iCloud comes here, anything only here goes up, and where both have the same item "
        "with different contents, iCloud's copy is kept and this computer's version is saved under Replaced Edits, "
        "where you can put it back. From then on, when the same item is changed in two places, the newer edit wins "
        "everywhere and the other version is kept.");
    t.switchDatabaseMessage = QStringLiteral(
        "The database that synced until now (%1) stops syncing and stays exactly as it is. Then this database is "
        "backed up and joins your iCloud data, just as when sync is first turned on: anything only in iCloud comes "
        "here, anything only here goes up, and where both have the same item differently, iCloud's copy is kept and "
        "this computer's version is saved under Replaced Edits.");
    t.saveFirstMessage = QStringLiteral("iCloud sync works with a database saved in a file, so it knows which "
                                        "database to keep in step with your iPhone.");
    t.removeStateMessage = QStringLiteral(
        "This removes what this computer remembers about syncing this database: what iCloud last held, the replaced "
        "edits kept here, and how this computer matches its items to the iPhone's. Nothing in the database or in "
        "iCloud changes. Turning sync on again later starts afresh, with a new backup.");
    return t;
}

// The platform's standard Undo key as the user sees it on their own system, such as Ctrl+Z on
// Windows, so the message doesn't fix one spelling for all platforms.
QString undoShortcutText()
{
    return QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText);
}

// Up to three titles, " and N more", in parentheses after a space; nothing
// without titles.
QString titlesInParentheses(const QStringList& all)
{
    // The result brings its own leading space and is empty without titles, so callers can append
    // it to a sentence without a test of their own.
    if (all.isEmpty())
        return {};
    // mid() stops at the end of a shorter list. Three titles give " (A, B, C)"; five give " (A, B,
    // C and 2 more)".
    QString titles = all.mid(0, 3).join(QStringLiteral(", "));
    if (all.size() > 3)
        titles += QStringLiteral(" and ") + QString::number(all.size() - 3) + QStringLiteral(" more");
    return QStringLiteral(" (") + titles + QLatin1Char(')');
}

// What is held, as the prompt names it ("3 swims"; with the meets removed
// with them "the meet Spring Invite with its 300 swims", "2 meets (A, B)
// with their 300 swims"), and the titles that follow the sentence's verb.
std::pair<QString, QString> heldItems(const HeldDeletion& held)
{
    // Counts the held keys themselves. When meets are held too, this is the number that follows
    // "with its" or "with their", while meetKeys gives the number of meets.
    const qint64 n = qint64(held.keys.size());
    const QString items = QString::number(n) + QLatin1Char(' ') + qvl::noun(held.dataset, n);
    // The titles go in the second half, because callers put words between the two: "You removed 3
    // swims on this computer (A, B, C)".
    if (held.meetKeys.empty())
        return {items, titlesInParentheses(held.titles)};
    const qint64 meets = qint64(held.meetKeys.size());
    // From here on the second half is empty: the meet names are already inside the first, and
    // held.titles isn't used, so the swims are only counted.
    if (meets == 1) {
        // The space belongs to the name, so a meet without a title still reads well: "the meet
        // with its 300 swims".
        const QString name = held.meetTitles.isEmpty() ? QString() : QLatin1Char(' ') + held.meetTitles.first();
        return {QStringLiteral("the meet") + name + QStringLiteral(" with its ") + items, QString()};
    }
    // The names stand right after the meets, before the swims: four meets give "4 meets (A, B, C
    // and 1 more) with their 300 swims".
    return {QString::number(meets) + QLatin1Char(' ') + qvl::noun(SyncDataset::meets, meets)
                + titlesInParentheses(held.meetTitles) + QStringLiteral(" with their ") + items,
            QString()};
}

} // namespace
} // namespace cloud_sync_texts

// Looked up from the backend value at each call; the table stores that value and not the title.
QString CloudSyncTexts::pageTitle() const { return localized(syncServiceWords(backend).pageTitle); }

QString CloudSyncTexts::offline(const CloudBackendSettings& settings) const
{
    // Offline through a shared folder is the folder not being there: a share
    // not mounted, a sync service still downloading, a folder not readable.
    if (throughFolder) {
        // Asks the file system anew at each call, so the text follows a folder that has since come
        // back or changed its permissions. `settings` should be the ones this table was chosen
        // for.
        const QFileInfo folder(settings.folderPath);
        // All the conditions must hold. A missing or unreadable folder, or a path that isn't a
        // folder, falls through to the waiting text.
        if (!settings.folderPath.isEmpty() && folder.isDir() && folder.isReadable() && !folder.isWritable())
            return readOnlyText;
    }
    return offlineText;
}

bool syncsThroughFolder(const CloudBackendSettings& settings)
{
    // The service words decide, so a backend value is interpreted in one place for the choice of
    // table and for the words in it.
    return syncServiceWords(settings.backend).throughFolder;
}

const CloudSyncTexts& cloudSyncTexts(const CloudBackendSettings& settings)
{
    // Each table is built once, on the first call, and lives until the program ends, so the
    // returned reference stays valid. It doesn't follow a later change of backend: ask again with
    // the new settings.
    static const CloudSyncTexts folder = cloud_sync_texts::folderTexts();
    static const CloudSyncTexts iCloud = cloud_sync_texts::iCloudTexts();
    return syncsThroughFolder(settings) ? folder : iCloud;
}

QString syncSavedAtText(const QDateTime& date)
{
    // Converted before the date and time are taken apart, so both belong to the same local day:
    // 23:30 UTC is 01:30 on the next day at UTC+2.
    const QDateTime local = date.toLocalTime();
    return screenDateText(local) + QLatin1Char(' ') + QLocale().toString(local.time(), QLocale::ShortFormat);
}

QString heldDeletionMessage(const HeldDeletion& held, const CloudSyncTexts& texts)
{
    const qint64 n = qint64(held.keys.size());
    // `titles` is empty when meets are held, so each case below can append it without asking which
    // kind it has.
    const auto [items, titles] = cloud_sync_texts::heldItems(held);
    // One item is "it"; a meet with its swims is "them".
    const bool one = n == 1 && held.meetKeys.empty();

    // The switch has no default: a new reason needs its own case, or the message would hold only
    // the closing question.
    QString reason;
    switch (held.reason) {
    case HeldDeletionReason::many:
        reason = QStringLiteral("You removed ") + items + QStringLiteral(" on this computer") + titles
            + QStringLiteral(". An Undo (") + cloud_sync_texts::undoShortcutText()
            + QStringLiteral(") counts: it took out what that step had added. If that's what you meant, choose "
                             "Remove Everywhere. Put Them Back Here never doubles anything that's already here.");
        break;
    case HeldDeletionReason::restore:
        reason = QStringLiteral("The database you opened or restored doesn't have ") + items
            + QStringLiteral(" that ") + texts.place + QStringLiteral(" has") + titles + QLatin1Char('.');
        break;
    case HeldDeletionReason::unreadable: {
        QString subject = items;
        // Only the single meet form starts with a word, "the meet"; the others start with a number
        // and need no capital. `subject` is a copy because `items` is const.
        if (subject.startsWith(QLatin1String("the ")))
            subject[0] = QLatin1Char('T');
        reason = subject + QStringLiteral(" in ") + texts.place
            + (one ? QStringLiteral(" is missing on this computer because some data here couldn't be read")
                   : QStringLiteral(" are missing on this computer because some data here couldn't be read"))
            + titles + QLatin1Char('.');
        break;
    }
    }
    // The same question closes all three reasons. For one item and iCloud: "Remove it from iCloud
    // and your other devices too, or put it back here? Nothing is removed from iCloud until you
    // choose."
    const QString question = (one ? QStringLiteral("Remove it from ") : QStringLiteral("Remove them from "))
        + texts.place + QStringLiteral(" and ") + texts.otherPlaces
        + (one ? QStringLiteral(" too, or put it back here? Nothing is removed from ")
               : QStringLiteral(" too, or put them back here? Nothing is removed from "))
        + texts.place + QStringLiteral(" until you choose.");
    return reason + QLatin1Char(' ') + question;
}

QString heldDeletionSubtitle(const HeldDeletion& held)
{
    // Takes only the first half, so titles of plain items are dropped while meet names stay:
    // "Remove 3 swims everywhere?", but "Remove the meet Spring Invite with its 300 swims
    // everywhere?"
    return QStringLiteral("Remove ") + cloud_sync_texts::heldItems(held).first + QStringLiteral(" everywhere?");
}

} // namespace qvl
