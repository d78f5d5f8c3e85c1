/*
 * Builds the two groups of checkboxes and keeps them in step with the page. Each control writes
 * through its model when toggled, and the page's filtersChanged signal runs refresh(), which reads
 * the values back into the controls. The signals of the checkboxes are blocked meanwhile, so
 * reading back doesn't count as a choice. The controls themselves are created once, in the
 * constructors, from the report's column list or its option groups; refresh() only changes their
 * state.
 */
#include "views/reports/report_settings_columns_view.h"

#include "model/localization.h"
#include "views/reports/report_settings_controls_view.h"
#include "views/reports/report_settings_options_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace report_settings_columns_view {
namespace {

// Rounds to the nearest whole pixel, halves upwards for the positive sizes used here: 150 at zoom
// 1.25 is 187.5 and gives 188.
int scaled(double points, double zoom)
{
    return int(std::lround(points * zoom));
}

// Nine tenths of the widget's font size, times the zoom: 10 points at zoom 1.5 give 13.5. It works
// on a copy, and the widget keeps its font.
QFont smallFont(const QWidget* widget, double zoom)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.9 * zoom);
    return font;
}

} // namespace
} // namespace report_settings_columns_view

// ----- columns ---------------------------------------------------------------------

ReportColumnsSectionView::ReportColumnsSectionView(ReportsPageModel& page, const ReportSpec& spec, double zoom,
                                                   QWidget* parent)
    : QWidget(parent), m_page(page), m_reportID(spec.id), m_model(page)
{
    using M = ReportSettingsColumnsModel;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // Without a splits column no picker is made and m_splits stays null, so callers of
    // splitsPicker() must allow for null.
    if (ReportSettingsDatesModel::hasSplitsColumn(spec.id)) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(localized(QStringLiteral("Splits")), this));
        m_splits = new ReportSplitsPicker(page, spec.id, this);
        row->addWidget(m_splits, 1);
        column->addLayout(row);
    }

    const QList<ReportColumn> table = M::tableColumns(spec.id);
    if (!table.isEmpty()) {
        auto* grid = new QWidget(this);
        grid->setObjectName(QStringLiteral("columnGrid"));
        // Passing the grid as parent installs the layout on it. The first number is the least
        // column width and the second the space between rows.
        auto* flow = new ReportFlowLayout(report_settings_columns_view::scaled(150, zoom),
                                          report_settings_columns_view::scaled(4, zoom), grid);
        for (const ReportColumn& entry : table)
            flow->addWidget(addBox(entry, grid));
        // Set on the grid, the font is inherited by the boxes inside it, so they need none of
        // their own.
        grid->setFont(report_settings_columns_view::smallFont(this, zoom));
        column->addWidget(grid);
    }

    const QList<ReportColumn> extras = M::extraColumns(spec.id);
    // The caption belongs to the grid below it, so both are left out when the report has no
    // details or sections.
    if (!extras.isEmpty()) {
        column->addWidget(reportCaptionLabel(localized(QStringLiteral("Also print")), zoom, this));
        auto* grid = new QWidget(this);
        grid->setObjectName(QStringLiteral("alsoPrintGrid"));
        auto* flow = new ReportFlowLayout(report_settings_columns_view::scaled(200, zoom),
                                          report_settings_columns_view::scaled(4, zoom), grid);
        for (const ReportColumn& entry : extras)
            flow->addWidget(addBox(entry, grid));
        grid->setFont(report_settings_columns_view::smallFont(this, zoom));
        column->addWidget(grid);
    }

    // Options go straight into the section, one per line and in its normal font, unlike the boxes
    // in the two grids.
    for (const ReportColumn& entry : M::optionColumns(spec.id))
        column->addWidget(addBox(entry, this));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(report_settings_columns_view::scaled(10, zoom));
    m_defaults = new QPushButton(localized(QStringLiteral("Default Columns")), this);
    m_defaults->setObjectName(QStringLiteral("defaultColumns"));
    m_all = new QPushButton(localized(QStringLiteral("All Columns")), this);
    m_all->setObjectName(QStringLiteral("allColumns"));
    for (QPushButton* button : {m_defaults, m_all}) {
        // Keeps Return in a surrounding dialog from pressing one of these buttons by accident.
        button->setAutoDefault(false);
        button->setFont(report_settings_columns_view::smallFont(this, zoom));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(m_defaults, &QPushButton::clicked, this, [this] { m_model.restoreDefaultColumns(m_reportID); });
    connect(m_all, &QPushButton::clicked, this, [this] { m_model.turnOnAllColumns(m_reportID); });

    connect(&page, &ReportsPageModel::filtersChanged, this, &ReportColumnsSectionView::refresh);
    // Runs last because it needs all boxes and m_defaults to exist.
    refresh();
}

// Makes the box, connects it and records it in m_boxes, which is how refresh() and box() find it;
// a box made any other way would not be updated. The caller still has to put it into a layout.
QCheckBox* ReportColumnsSectionView::addBox(const ReportColumn& entry, QWidget* parent)
{
    QString title = localized(entry.label);
    // Doubling "&" keeps it visible in the title instead of marking a shortcut key. replace()
    // edits in place, hence the local copy.
    auto* box = new QCheckBox(title.replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    // The handler holds a copy of the entry, since the list it came from is a local of the
    // constructor.
    connect(box, &QCheckBox::toggled, this, [this, entry](bool on) { m_model.setColumn(entry, on, m_reportID); });
    m_boxes.emplace_back(entry, box);
    return box;
}

// Returns the first box with this key in section order, or null when the section shows none.
QCheckBox* ReportColumnsSectionView::box(const QString& key) const
{
    for (const auto& [entry, box] : m_boxes)
        if (entry.key == key)
            return box;
    return nullptr;
}

void ReportColumnsSectionView::refresh()
{
    for (const auto& [entry, box] : m_boxes) {
        // Without the block, each box changed here would call setColumn() and store a default as
        // if the user had chosen it, and the report would then count as having choices of its own.
        const QSignalBlocker block(box);
        box->setChecked(m_model.isColumnOn(m_reportID, entry));
    }
    // Follows the stored choices, so the button goes grey once they have been forgotten.
    m_defaults->setEnabled(m_model.canRestoreDefaultColumns(m_reportID));
}

// ----- include -----------------------------------------------------------------------

ReportIncludeSectionView::ReportIncludeSectionView(ReportsPageModel& page, ReportOptionGroups groups, double zoom,
                                                   QWidget* parent)
    : QWidget(parent), m_page(page), m_groups(groups), m_model(page),
      m_items(ReportSettingsColumnsModel::includeSwitches(groups))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setSpacing(report_settings_columns_view::scaled(8, zoom));
    m_disclosure = new QToolButton(this);
    m_disclosure->setObjectName(QStringLiteral("includeDisclosure"));
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    header->addWidget(m_disclosure);
    m_label = new ReportOptionRowLabel(QStringLiteral("Include"), zoom, this);
    header->addWidget(m_label, 1);
    column->addLayout(header);

    m_content = new QWidget(this);
    auto* toggles = new QVBoxLayout(m_content);
    // The left margin indents the switches under the "Include" heading.
    toggles->setContentsMargins(report_settings_columns_view::scaled(20, zoom), 0, 0, 0);
    for (const ReportIncludeSwitch& item : m_items) {
        // "DQ" reads the same in every language.
        auto* box = new QCheckBox(item.title == QLatin1String("DQ") ? item.title : localized(item.title), m_content);
        const auto field = item.field;
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) { m_model.setInclude(field, on); });
        toggles->addWidget(box);
        // Kept in the order of m_items, so that refresh() can pair switch i with field i.
        m_switches.push_back(box);
    }
    column->addWidget(m_content);

    // Whether the group is open is kept by the page, not by this view; refresh() takes it from
    // there for the arrow and the content.
    connect(m_disclosure, &QToolButton::toggled, this, [this](bool open) { m_page.setShowInclude(open); });
    connect(&page, &ReportsPageModel::filtersChanged, this, &ReportIncludeSectionView::refresh);
    // The open state is not part of the filters, so this signal is followed besides
    // filtersChanged.
    connect(&page, &ReportsPageModel::stateChanged, this, &ReportIncludeSectionView::refresh);
    refresh();
}

void ReportIncludeSectionView::refresh()
{
    const bool open = m_page.showInclude();
    {
        // Setting the button from the page must not be sent back to the page through
        // setShowInclude().
        const QSignalBlocker block(m_disclosure);
        m_disclosure->setChecked(open);
    }
    m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(open);
    const std::vector<QString> leftOut = m_model.leftOutItems(m_groups);
    // The mark shows as soon as one switch of this report's groups is off, and the hint names
    // those switches. Both stay visible while the group is closed.
    m_label->setState(!leftOut.empty(), ReportSettingsColumnsModel::includeSummary(leftOut));
    const ReportFilterSet& f = m_page.filters();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const QSignalBlocker block(m_switches[i]);
        // Reads the bool through the stored member pointer, from the same filter set that
        // setInclude() writes.
        m_switches[i]->setChecked(f.*(m_items[i].field));
    }
}

} // namespace qvl
