#include "views/roster/merge_summary_texts.h"

#include "model/localization.h"

#include <QKeySequence>

namespace qvl {

MergeSummaryTexts mergeSummaryTexts(const MergeSummary& summary)
{
    MergeSummaryTexts texts;
    texts.headline = summary.headline.isEmpty() ? localized(QStringLiteral("Nothing was merged.")) : summary.headline;
    texts.countLines = summary.countLines();
    if (texts.countLines.isEmpty())
        texts.noLinesText = localized(QStringLiteral("No swims, entries or other records needed moving."));
    // The undo shortcut in the platform's own spelling (Ctrl+Z here).
    const QString undo = QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText);
    texts.undoNote = localized(QStringLiteral("Edit \u25B8 Undo %1 (%2) puts everything back. With iCloud sync on, "
                                              "your iPhone or iPad sees the kept record updated and the others "
                                              "removed."))
                         .arg(summary.title, undo);
    return texts;
}

} // namespace qvl
