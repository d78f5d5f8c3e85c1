#pragma once

// The texts the outcome of a roster merge is shown with: the headline (or
// the sentence for a merge that did nothing), the count lines (or the
// sentence for a merge that moved nothing) and the note on undoing it.

#include "store/edits/merge_summary.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qvl {

struct MergeSummaryTexts {
    QString headline;
    // One per count above zero, in order; empty when there is none.
    QStringList countLines;
    // The sentence shown instead of count lines; empty when there are lines.
    QString noLinesText;
    QString undoNote;
};

// `syncBackend`: the backend the open database syncs through ("" for the
// shared folder), none while sync is off; the undo note names that sync, or
// none at all.
MergeSummaryTexts mergeSummaryTexts(const MergeSummary& summary, const std::optional<QString>& syncBackend);

} // namespace qvl
