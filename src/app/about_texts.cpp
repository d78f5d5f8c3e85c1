/*
 * Builds the page's sync wording by joining fixed sentences with the words and page title of the
 * chosen service. Only the privacy paragraph depends on whether sync is on; the link and the phone
 * text depend on the service alone.
 */
#include "app/about_texts.h"

#include "sync/engine/status/sync_service_words.h"

namespace qvl {

AboutSyncTexts aboutSyncTexts(const QString& backend, bool on)
{
    const SyncServiceWords& words = syncServiceWords(backend);
    const QString page = words.pageTitle;
    // Starts with a space because it is appended straight after a finished sentence, in both
    // privacy variants.
    const QString photos = QStringLiteral(" Handwritten-practice photos are read on this computer with Tesseract text "
                                          "recognition and are not kept.");
    const QString exchange = QStringLiteral(
        "export a Harnel backup from Export (or write it to the exchange folder under Database) and restore it on "
        "the phone from Backup & Restore; a backup made on the phone imports here from Import \u25b8 Harnel backup.");
    const QString shared = QStringLiteral(
        "Both apps keep the same roster, meets, entries, results, records, standards, attendance and practice data. ");
    AboutSyncTexts texts;
    texts.settingsLink = page + words.aboutSettingsLinkEnd;
    texts.settingsSymbol = words.aboutSettingsSymbol;
    // The service's words take the page title at their placeholder and lead into the exchange
    // text, which starts in lower case to continue their sentence.
    texts.harnelText = shared + words.aboutPhoneApp.arg(page) + exchange;
    texts.privacyText = on
        ? QStringLiteral("Everything is kept in your .rurozu file and your backup folders, and ") + page
            + words.aboutPrivacyOn + photos
        : QStringLiteral("Everything stays in your .rurozu file and your backup folders. Nothing is sent anywhere "
                         "unless you turn on ")
            + page + words.aboutPrivacyOff + photos;
    return texts;
}

} // namespace qvl
