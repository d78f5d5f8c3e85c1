/*
 * Builds the grid that compares records side by side and the scrollable panel around it. m_row is
 * the shared cursor: titles, headers and numbers go into the current row without moving it,
 * addDivider() takes a row and steps past it, and otherwise the caller ends a row with nextRow().
 * Grid column 0 holds the row titles, so record column n sits in grid column n + 1.
 */
#include "views/roster/merge_comparison_grid.h"

#include "model/localization.h"
#include "ui/brand_palette.h"
#include "ui/zoomed_modifiers.h"
#include "views/roster/merge_view_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qvl {

// The initialisers run in the order the members are declared, which puts m_grid before the layout
// built on it. With 2 records the grid uses columns 0 to 2, and the stretch goes to the empty
// column 3.
MergeComparisonGrid::MergeComparisonGrid(int columns, QWidget* owner, QWidget* parent)
    : m_owner(owner), m_grid(new QWidget(parent)), m_layout(new QGridLayout(m_grid)), m_columns(columns),
      m_secondary(mergekit::secondary(owner)), m_accentMark(brandAccentMark().resolved(owner)),
      m_accentText(brandAccent().resolved(owner))
{
    m_grid->setObjectName(QStringLiteral("comparisonGrid"));
    m_grid->setAutoFillBackground(false);
    m_layout->setHorizontalSpacing(14);
    m_layout->setVerticalSpacing(6);
    m_layout->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    ZoomedPadding::apply(m_grid, kAllEdges, 4);
    // The columns keep their own widths; the free space stays at the trailing edge.
    m_layout->setColumnStretch(columns + 1, 1);
}

MergeColumnHeader* MergeComparisonGrid::addHeader(int column, bool kept, const QString& keepCaption,
                                                  const QString& name, double minWidth)
{
    auto* header = new MergeColumnHeader(kept, minWidth, m_grid);
    auto* first = new QWidget(header);
    auto* line = new QHBoxLayout(first);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(mergekit::symbol(kept ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                                     kept ? m_accentMark : m_secondary, 12, m_owner));
    auto* caption = mergekit::label(kept ? keepCaption : localized(QStringLiteral("Merge into kept")),
                                    mergekit::font(TextStyle::caption, 10), first);
    mergekit::setColor(caption, kept ? m_accentText : m_secondary);
    line->addWidget(caption);
    line->addStretch(1);
    auto* title = mergekit::label(name, mergekit::font(TextStyle::body, 13, QFont::DemiBold), header);
    // The header's constructor has already installed its vertical layout, so the lines stack in
    // the order they are added: mark and caption, then the name.
    header->layout()->addWidget(first);
    header->layout()->addWidget(title);
    m_layout->addWidget(header, m_row, column + 1);
    return header;
}

void MergeComparisonGrid::addDivider()
{
    m_layout->addWidget(mergekit::divider(m_grid), m_row++, 0, 1, m_columns + 1);
}

void MergeComparisonGrid::addRowTitle(const QString& text)
{
    auto* title = mergekit::label(text, m_grid);
    mergekit::setColor(title, m_secondary);
    m_layout->addWidget(title, m_row, 0);
}

QLabel* MergeComparisonGrid::addNumber(int column, qint64 value)
{
    auto* number = mergekit::label(QString::number(value),
                                   mergekit::font(TextStyle::body, std::nullopt, std::nullopt, true), m_grid);
    m_layout->addWidget(number, m_row, column + 1);
    return number;
}

namespace mergekit {

QWidget* comparisonPanel(QWidget* page, const std::function<QWidget*(QScrollArea*)>& content)
{
    auto* panel = new RoundedPanel(brandSurface().resolved(page), brandLine().resolved(page), 6, page);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("comparison"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // setWidget() below turns on background filling for the grid, in the Window colour it
    // inherits. Setting that colour to the surface keeps the grid from standing out against the
    // panel.
    QPalette surface = scroll->palette();
    surface.setColor(QPalette::Window, brandSurface().resolved(page));
    scroll->setPalette(surface);
    scroll->viewport()->setAutoFillBackground(false);
    // The widget from content() needs its layout set before it gets here, as QScrollArea requires;
    // the scroll area then takes ownership of it.
    scroll->setWidget(content(scroll));
    panelLayout->addWidget(scroll);
    return panel;
}

} // namespace mergekit

} // namespace qvl
