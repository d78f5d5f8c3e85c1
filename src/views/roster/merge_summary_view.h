#pragma once

#include "store/edits/merge_summary.h"

#include <QWidget>

class QLabel;

namespace qvl {

// The outcome of a finished merge: the headline beside a check mark, one
// bulleted line per count (or a sentence that nothing needed moving), and
// how to undo the whole merge. Read-only.
class MergeSummaryView : public QWidget {
    Q_OBJECT
public:
    explicit MergeSummaryView(const MergeSummary& summary, QWidget* parent = nullptr);

    QLabel* headlineLabel() const { return m_headline; }
    // The texts of the bulleted lines, in order.
    QStringList lineTexts() const;
    QLabel* undoNoteLabel() const { return m_undoNote; }

private:
    QLabel* m_headline = nullptr;
    QList<QLabel*> m_lines;
    QLabel* m_undoNote = nullptr;
};

} // namespace qvl
