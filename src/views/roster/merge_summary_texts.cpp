/*
 * Turns a merge's summary into the strings shown for it, filling in the fallback sentences and the
 * note on undoing.
 */
#include "views/roster/merge_summary_texts.h"

#include "model/localization.h"
#include "sync/engine/status/sync_service_words.h"

#include <QKeySequence>

namespace qvl {

MergeSummaryTexts mergeSummaryTexts(const MergeSummary& summary, const std::optional<QString>& syncBackend)
{
    MergeSummaryTexts texts;
    texts.headline = summary.headline.isEmpty() ? localized(QStringLiteral("Nothing was merged.")) : summary.headline;
    texts.countLines = summary.countLines();
    if (texts.countLines.isEmpty())
        texts.noLinesText = localized(QStringLiteral("No swims, entries or other records needed moving."));
    // The undo shortcut in the platform's own spelling (Ctrl+Z here).
    const QString undo = QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText);
    // Both values go into one arg() call, so a title that itself holds "%2" is shown as it stands
    // instead of having the shortcut put into it.
    texts.undoNote = localized(QStringLiteral("Edit \u25B8 Undo %1 (%2) puts everything back.")).arg(summary.title, undo);
    if (syncBackend) {
        const SyncServiceWords& words = syncServiceWords(*syncBackend);
        // The page title is localized by itself before it fills the marker in the localized
        // sentence.
        texts.undoNote += QLatin1Char(' ')
            + localized(words.mergeSeenElsewhere).arg(localized(words.pageTitle));
    }
    return texts;
}

} // namespace qvl
