#include "app/about_texts.h"

#include "sync/engine/status/sync_service_words.h"

namespace qvl {

AboutSyncTexts aboutSyncTexts(const QString& backend, bool on)
{
    const SyncServiceWords& words = syncServiceWords(backend);
    const QString page = words.pageTitle;
    const QString where = QStringLiteral(" (Data \u25b8 ") + page + QLatin1Char(')');
    const QString photos = QStringLiteral(" Handwritten-practice photos are read on this computer with Tesseract text "
                                          "recognition and are not kept.");
    const QString exchange = QStringLiteral(
        "export a Harnel backup from Export (or write it to the exchange folder under Database) and restore it on "
        "the phone from Backup & Restore; a backup made on the phone imports here from Import \u25b8 Harnel backup.");
    const QString shared = QStringLiteral(
        "Both apps keep the same roster, meets, entries, results, records, standards, attendance and practice data. ");
    AboutSyncTexts texts;
    if (words.throughFolder) {
        texts.settingsLink = page + QStringLiteral(": the same database on your computers, through a shared folder");
        texts.settingsSymbol = QStringLiteral("folder");
        texts.harnelText = shared + page + where
            + QStringLiteral(" keeps this database the same on the computers that share its sync folder; it doesn't "
                             "reach the phone. To move data between the apps, ")
            + exchange;
        texts.privacyText = on
            ? QStringLiteral("Everything is kept in your .rurozu file and your backup folders, and ") + page
                + QStringLiteral(" is on: every record of this database is copied into the sync folder, where the "
                                 "other computers that share it, and anyone who can open that folder, can read it. "
                                 "Nothing is sent anywhere else.")
                + photos
            : QStringLiteral("Everything stays in your .rurozu file and your backup folders. Nothing is sent anywhere "
                             "unless you turn on ")
                + page
                + QStringLiteral(", which copies every record of the database into the sync folder you choose, "
                                 "where anyone who can open that folder can read it.")
                + photos;
        return texts;
    }
    texts.settingsLink = page + QStringLiteral(" with Harnel on iPhone and iPad");
    texts.settingsSymbol = QStringLiteral("icloud");
    texts.harnelText = shared + QStringLiteral("With ") + page + QStringLiteral(" on") + where
        + QStringLiteral(" the newest edit made in either app appears in the other automatically. Without it, ")
        + exchange;
    texts.privacyText = on
        ? QStringLiteral("Everything is kept in your .rurozu file and your backup folders, and ") + page
            + QStringLiteral(" is on: a copy of every record is kept in your own private iCloud storage (never the "
                             "developer's) so Harnel on your iPhone and iPad sees the same data. Nothing is sent "
                             "anywhere else.")
            + photos
        : QStringLiteral("Everything stays in your .rurozu file and your backup folders. Nothing is sent anywhere "
                         "unless you turn on ")
            + page
            + QStringLiteral(", which keeps a copy in your own private iCloud storage (never the developer's) so "
                             "Harnel on your iPhone and iPad sees the same data.")
            + photos;
    return texts;
}

} // namespace qvl
