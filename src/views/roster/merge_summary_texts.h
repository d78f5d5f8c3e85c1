#pragma once

// The texts the outcome of a roster merge is shown with: the headline (or
// the sentence for a merge that did nothing), the count lines (or the
// sentence for a merge that moved nothing) and the note on undoing it.

#include "store/merge_summary.h"

#include <QString>
#include <QStringList>

namespace qvl {

struct MergeSummaryTexts {
    QString headline;
    // One per count above zero, in order; empty when there is none.
    QStringList countLines;
    // The sentence shown instead of count lines; empty when there are lines.
    QString noLinesText;
    QString undoNote;
};

MergeSummaryTexts mergeSummaryTexts(const MergeSummary& summary);

} // namespace qvl
