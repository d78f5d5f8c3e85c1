/*
 * Lays out the outcome of a merge once, in the constructor, from texts that mergeSummaryTexts()
 * has already chosen. Nothing here follows later changes: the colours and the symbol's size are
 * fixed when built, so the owner makes a new view when the zoom or palette changes, as the team
 * merge pane does.
 */
#include "views/roster/merge_summary_view.h"

#include "ui/brand_palette.h"
#include "ui/sync_backend_in_use.h"
#include "views/roster/merge_summary_texts.h"
#include "views/roster/merge_view_kit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qvl {

MergeSummaryView::MergeSummaryView(const MergeSummary& summary, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mergeSummaryView"));
    const MergeSummaryTexts texts = mergeSummaryTexts(summary, syncBackendInUse());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const QColor success = brandSuccess().resolved(parent ? parent : this);
    auto* headlineRow = new QHBoxLayout;
    headlineRow->setSpacing(6);
    // The symbol takes its zoom from the parent it is created with, here the view's own parent if
    // there is one. It becomes a child of this view when the row is added to the column below.
    headlineRow->addWidget(mergekit::symbol(QStringLiteral("checkmark.circle.fill"), success, 15, parent ? parent : this),
                           0, Qt::AlignVCenter);
    m_headline = mergekit::label(texts.headline, mergekit::font(TextStyle::headline, 13, QFont::Bold), this);
    m_headline->setWordWrap(true);
    mergekit::setColor(m_headline, success);
    headlineRow->addWidget(m_headline, 1);
    column->addLayout(headlineRow);

    if (texts.countLines.isEmpty()) {
        auto* none = mergekit::label(texts.noLinesText, this);
        none->setObjectName(QStringLiteral("noLines"));
        mergekit::setColor(none, mergekit::secondary(this));
        column->addWidget(none);
    } else {
        auto* lines = new QVBoxLayout;
        lines->setSpacing(3);
        for (const QString& text : texts.countLines) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* bullet = mergekit::label(QStringLiteral("\u2022"), this);
            mergekit::setColor(bullet, mergekit::secondary(this));
            row->addWidget(bullet, 0, Qt::AlignTop);
            auto* line = mergekit::label(text, this);
            row->addWidget(line, 1);
            // Only the text labels are kept, not the bullets, so lineTexts() gives back the count
            // lines unchanged; it is empty when the fallback sentence is shown.
            m_lines.append(line);
            lines->addLayout(row);
        }
        column->addLayout(lines);
    }

    m_undoNote = mergekit::label(texts.undoNote, mergekit::font(TextStyle::caption, 10), this);
    m_undoNote->setWordWrap(true);
    mergekit::setColor(m_undoNote, mergekit::secondary(this));
    column->addWidget(m_undoNote);
}

QStringList MergeSummaryView::lineTexts() const
{
    QStringList texts;
    for (const QLabel* line : m_lines)
        texts.append(line->text());
    return texts;
}

} // namespace qvl
