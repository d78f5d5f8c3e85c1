/*
 * Builds the page's widgets and keeps them in step with the page model in one loop: a control
 * calls a setter, the model emits changed(), and refresh() writes the state back into the controls
 * and the rows into the table. Those write-backs must not count as user input, which is what
 * m_filling, the signal blockers and the use of activated are for. Column order and visibility go
 * from the table header to the stored layout whenever the user changes them and are read back
 * once, at construction. Sizes and fonts are set in applyZoom(), computed from base values each
 * time so that repeated zooming does not add up.
 */
#include "views/performance/top_times_view.h"

#include "model/localization.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/athlete_filter_bar.h"
#include "ui/data_window_showing_line.h"
#include "ui/empty_state.h"
#include "ui/optional_date_picker.h"
#include "ui/page_environment.h"
#include "ui/ui_scale.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qvl {

// The rows as the table shows them; times in the fixed-width font so the
// digits line up.
class TopTimesTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A full reset, because the new list may differ from the old in length and order at once.
    void setRows(QList<TopTimesRow> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const QList<TopTimesRow>& rows() const { return m_rows; }
    // The times' fixed-width font grows with the page's zoom, as the other
    // columns' text does.
    void setZoom(double zoom)
    {
        // Starts from the system font, not from m_timeFont, so factors do not multiply: a 10 point
        // font gives 15 at zoom 1.5 and then 20 at zoom 2, not 30.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // A font defined in points reports a pixel size of -1, so the size has to be scaled in the
        // unit the font uses.
        if (font.pixelSize() > 0)
            font.setPixelSize(int(std::lround(font.pixelSize() * zoom)));
        else
            font.setPointSizeF(font.pointSizeF() * zoom);
        if (font == m_timeFont)
            return;
        m_timeFont = font;
        // Column 4 is the time, the one column with its own font. The range needs a last row, so
        // an empty table sends nothing.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0, 4), index(int(m_rows.size()) - 1, 4), {Qt::FontRole});
    }

    // A valid parent is a cell, and cells in a flat table have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(TopTimesPageModel::columns().size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const TopTimesRow& row = m_rows.at(index.row());
        // Has to come before the display role test, which turns away other roles.
        if (role == Qt::FontRole && index.column() == 4)
            return m_timeFont;
        if (role != Qt::DisplayRole)
            return {};
        // The numbers follow the order of TopTimesPageModel::columns(); these are logical columns,
        // unaffected by the user dragging headers.
        switch (index.column()) {
        case 0: return QString::number(row.rank);
        case 1: return row.name;
        case 2: return row.age;
        case 3: return row.team;
        case 4: return row.time;
        case 5: return row.tag;
        case 6: return row.meet;
        case 7: return row.date;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
            || section >= int(TopTimesPageModel::columns().size()))
            return {};
        return localized(QString::fromUtf8(TopTimesPageModel::columns()[size_t(section)].title));
    }

private:
    QList<TopTimesRow> m_rows;
    QFont m_timeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
};

namespace top_times_view {
namespace {

const char* const courseLabels[] = {"SCY", "SCM", "LCM"};
// Runs parallel to courseLabels: an index in the course combo box is an index here, so both lists
// must keep the same order.
const Course courses[] = {Course::scy, Course::scm, Course::lcm};

// The page's choices, left to right, wrapping to a further line where the
// page is narrower than they are: a row that scrolled sideways hid the
// choices past its side.
class ChoicesFlow : public QLayout {
public:
    explicit ChoicesFlow(QWidget* parent) : QLayout(parent) {}
    ~ChoicesFlow() override
    {
        // The layout owns its items but not the widgets inside them, which belong to their parent
        // widget. takeAt() returns null once the list is empty, and that ends the loop.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() gives null for an index out of range, which is how callers walking a QLayout find
    // the end.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same arrangement that setGeometry() performs, so the height promised for a
    // width matches the lines really laid out. The rectangle's zero height plays no part in
    // wrapping.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        // All on one line.
        int width = 0;
        int height = 0;
        for (const QLayoutItem* item : m_items) {
            // Items of hidden widgets count as empty and take neither width nor gap, here and in
            // arrange().
            if (item->isEmpty())
                continue;
            width += item->sizeHint().width() + spacing();
            height = std::max(height, item->sizeHint().height());
        }
        const QMargins m = contentsMargins();
        return {width + m.left() + m.right(), height + m.top() + m.bottom()};
    }
    QSize minimumSize() const override
    {
        // The widest single choice.
        QSize least;
        // Lets the page shrink until there is one choice to a line; the height needed then comes
        // from heightForWidth().
        for (const QLayoutItem* item : m_items) {
            if (!item->isEmpty())
                least = least.expandedTo(item->minimumSize());
        }
        const QMargins m = contentsMargins();
        return least + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Fills lines from left to right and returns the total height, margins included; items move
    // only when place is true. For example, with width 200, gap 8, no margins and items of 120x20,
    // 60x24 and 50x20, the second ends at 188 and fits, the third would start at 196 and end at
    // 246, so it wraps to y = 24 + 8 = 32 and the result is 52.
    int arrange(const QRect& rect, bool place) const
    {
        const QMargins m = contentsMargins();
        const QRect area = rect.marginsRemoved(m);
        const int gap = std::max(0, spacing());
        int x = area.x();
        int y = area.y();
        int lineHeight = 0;
        // One line at a time, so that the line's items share its middle.
        QList<std::pair<QLayoutItem*, QRect>> line;
        const auto endLine = [&] {
            for (const auto& [item, at] : line)
                item->setGeometry(QRect(at.x(), at.y() + (lineHeight - at.height()) / 2, at.width(), at.height()));
            line.clear();
        };
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty())
                continue;
            // A choice wider than the page is cut to the page's width, but its minimum size is
            // applied last and wins.
            QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX)).expandedTo(item->minimumSize());
            // The first item of a line never wraps. Otherwise one that is wider than the area
            // would leave an empty line above itself.
            if (x > area.x() && x + size.width() > area.x() + area.width()) {
                if (place)
                    endLine();
                x = area.x();
                y += lineHeight + gap;
                lineHeight = 0;
            }
            if (place)
                line.append({item, QRect(QPoint(x, y), size)});
            x += size.width() + gap;
            lineHeight = std::max(lineHeight, size.height());
        }
        // The last line has no wrap after it to place it.
        if (place)
            endLine();
        // y already includes the rectangle's top and the upper margin, so the top is taken off and
        // only the lower margin is added.
        return y + lineHeight - rect.y() + m.bottom();
    }

    QList<QLayoutItem*> m_items;
};

// A label and its control, kept on one line.
QWidget* labelled(const QString& text, QWidget* control, QWidget* parent)
{
    auto* pair = new QWidget(parent);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, pair);
    // With a buddy set, a mnemonic in the label's text moves the focus to the control.
    label->setBuddy(control);
    row->addWidget(label);
    control->setParent(pair);
    row->addWidget(control);
    return pair;
}

} // namespace
} // namespace top_times_view

TopTimesView::TopTimesView(const PageEnvironment& environment, QWidget* parent)
    : TopTimesView(environment.store, environment.dataWindow, &environment.scale, UserDefaults::standard(), parent)
{
}

// A null scale is allowed and means zoom 1, with no signal to follow.
TopTimesView::TopTimesView(StoreFace& store, DataWindowStore& dataWindow, UIScale* scale, UserDefaults& defaults,
                           QWidget* parent)
    : QWidget(parent), m_model(store, dataWindow), m_scale(scale), m_defaults(defaults)
{
    setObjectName(QStringLiteral("topTimesView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* choices = new top_times_view::ChoicesFlow(header);
    choices->setSpacing(8);
    AthleteFilterBar::Options options;
    options.showAges = true;
    options.showTeam = true;
    m_filterBar = new AthleteFilterBar(&store, options, header);
    m_course = new QComboBox(header);
    for (const char* label : top_times_view::courseLabels)
        m_course->addItem(QString::fromLatin1(label));
    m_event = new QComboBox(header);
    m_relays = new QCheckBox(localized(QStringLiteral("Relays")), header);
    m_convert = new QCheckBox(localized(QStringLiteral("Convert other courses")), header);
    m_top = new QComboBox(header);
    // The count is also stored as item data, and the handler reads it from there instead of
    // parsing the label.
    for (const qint64 n : TopTimesPageModel::topChoices())
        m_top->addItem(QString::number(n), n);
    m_standards = new QComboBox(header);
    m_since = new OptionalDatePicker(localized(QStringLiteral("Since")), header);
    m_windowLine = new DataWindowShowingLine(&dataWindow, m_model.windowDetail(), nullptr, header);
    // The filters, the date and the data window first, then the course and
    // event choices; they wrap where the page is narrower.
    choices->addWidget(m_filterBar);
    choices->addWidget(m_since);
    choices->addWidget(m_windowLine);
    choices->addWidget(top_times_view::labelled(localized(QStringLiteral("Course")), m_course, header));
    choices->addWidget(top_times_view::labelled(localized(QStringLiteral("Event")), m_event, header));
    choices->addWidget(m_relays);
    choices->addWidget(m_convert);
    choices->addWidget(top_times_view::labelled(localized(QStringLiteral("Top")), m_top, header));
    choices->addWidget(top_times_view::labelled(localized(QStringLiteral("Standards")), m_standards, header));
    m_header = header;
    layout->addWidget(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    m_rows = new TopTimesTableModel(this);
    m_table = new QTableView(this);
    m_table->setModel(m_rows);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows come ranked from the model, and their order carries meaning, so the view must not
    // sort them.
    m_table->setSortingEnabled(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionsMovable(true);
    m_table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_table, 1);

    // The header's menu shows and hides columns; at least one stays.
    connect(m_table->horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        QHeaderView* headerView = m_table->horizontalHeader();
        for (int c = 0; c < m_rows->columnCount(); ++c) {
            QAction* action = menu.addAction(m_rows->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            action->setCheckable(true);
            // Set before the connection below, so that preparing the menu does not run the toggle
            // handler.
            action->setChecked(!headerView->isSectionHidden(c));
            connect(action, &QAction::toggled, this, [this, headerView, c](bool shown) {
                // With 8 columns and 7 hidden, 8 - 7 = 1 and the request is ignored. The check
                // mark is read from the header again the next time the menu opens.
                if (!shown && headerView->count() - headerView->hiddenSectionCount() <= 1)
                    return;
                headerView->setSectionHidden(c, !shown);
                // Hiding a column moves no section, so the sectionMoved connection would not save
                // it.
                storeColumns();
            });
        }
        menu.exec(headerView->mapToGlobal(pos));
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { storeColumns(); });
    // QHeaderView knows one minimum for all sections; each column keeps its own.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        const TopTimesColumn& column = TopTimesPageModel::columns()[size_t(c)];
        const double zoom = m_scale ? m_scale->contentFactor() : 1.0;
        // At zoom 1.5 the name column may not go below 120 * 1.5 = 180, while Age keeps its 26 at
        // any zoom.
        const int minimum = int(std::ceil(column.minimumWidth * (column.minimumFollowsZoom ? zoom : 1.0)));
        // Size 0 is reported when a section is hidden and must pass. The correction triggers this
        // slot again, but with the size equal to the minimum, so it stops there.
        if (size > 0 && size < minimum)
            m_table->horizontalHeader()->resizeSection(c, minimum);
    });

    m_empty = new EmptyState(QStringLiteral("chart.bar"), m_model.emptyTitle(), m_model.emptyMessage(), this);
    // Kept for comparison, so that refresh() rebuilds the empty state only when its text changes.
    m_emptyMessage = m_model.emptyMessage();
    layout->addWidget(m_empty, 1);

    connect(m_filterBar, &AthleteFilterBar::filterChanged, this,
            [this](const AthleteFilter& filter) { m_model.setFilter(filter); });
    // activated is sent for a user's choice and not for setCurrentIndex(), so refresh() can set
    // the combo boxes without coming back here.
    connect(m_course, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < 3)
            m_model.setCourse(top_times_view::courses[i]);
    });
    connect(m_event, &QComboBox::activated, this, [this](int i) {
        // Built by the same function that filled the combo box, so the index means the same event;
        // the bounds test covers a list that has become shorter.
        const auto listed = m_model.shownEventChoices();
        if (i >= 0 && size_t(i) < listed.size())
            m_model.setEventKey(listed[size_t(i)]);
    });
    connect(m_relays, &QCheckBox::toggled, this, [this](bool on) {
        // Unlike activated, toggled is also sent when refresh() calls setChecked(), hence the
        // flag.
        if (!m_filling)
            m_model.setShowRelays(on);
    });
    connect(m_convert, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_model.setConvert(on);
    });
    connect(m_top, &QComboBox::activated, this, [this](int i) { m_model.setTopN(m_top->itemData(i).toLongLong()); });
    connect(m_standards, &QComboBox::activated, this, [this](int i) {
        const auto choices = m_model.standardChoices();
        if (i >= 0 && size_t(i) < choices.size())
            m_model.setStandardID(choices[size_t(i)].first);
    });
    connect(m_since, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& date) { m_model.setSince(date); });
    // Connected before the opening event is chosen below, so that choice already reaches
    // refresh().
    connect(&m_model, &TopTimesPageModel::changed, this, &TopTimesView::refresh);
    if (m_scale)
        connect(m_scale, &UIScale::contentFactorChanged, this, &TopTimesView::applyZoom);

    // Needs the table model to be set already, since the header has no sections to move or hide
    // without it.
    restoreColumns();
    applyZoom();
    m_model.openOnAnEventWithTimes();
    // openOnAnEventWithTimes() signals only if it changes the state; this call fills the page when
    // it does not.
    refresh();
}

void TopTimesView::fillEvents()
{
    const auto listed = m_model.shownEventChoices();
    // Clearing and refilling change the current index, so refresh() calls this with the combo
    // box's signals blocked.
    m_event->clear();
    for (const EventKey& key : listed)
        m_event->addItem(key.displayName());
    // An event the course does not list stays chosen with no row shown.
    m_event->setCurrentIndex(m_model.eventChoiceIndex());
}

void TopTimesView::fillStandards()
{
    const auto choices = m_model.standardChoices();
    m_standards->clear();
    // Index 0, "No tags", also stands when the chosen ID matches none of the database's sets.
    int current = 0;
    for (size_t i = 0; i < choices.size(); ++i) {
        // Only the first entry is the program's own text and is translated; the sets' names appear
        // as stored.
        m_standards->addItem(i == 0 ? localized(QStringLiteral("No tags")) : choices[i].second);
        if (choices[i].first == m_model.state().standardID)
            current = int(i);
    }
    m_standards->setCurrentIndex(current);
}

void TopTimesView::refresh()
{
    // Covers the check boxes, whose signals are not blocked; their handlers do nothing until the
    // flag is cleared.
    m_filling = true;
    {
        const QSignalBlocker blockEvent(m_event);
        const QSignalBlocker blockStandards(m_standards);
        const TopTimesState& state = m_model.state();
        // The distance from the start of the array is the combo box index, so LCM gives 2.
        m_course->setCurrentIndex(
            int(std::find(std::begin(top_times_view::courses), std::end(top_times_view::courses), state.course) -
                top_times_view::courses));
        fillEvents();
        fillStandards();
        m_relays->setChecked(state.showRelays);
        m_convert->setChecked(state.convert);
        m_convert->setEnabled(m_model.convertEnabled());
        const auto& tops = TopTimesPageModel::topChoices();
        const auto top = std::find(tops.begin(), tops.end(), state.topN);
        // Index -1 leaves the box blank for a count that is not among the choices.
        m_top->setCurrentIndex(top == tops.end() ? -1 : int(top - tops.begin()));
        m_windowLine->setDetail(m_model.windowDetail());
    }
    m_filling = false;

    m_rows->setRows(m_model.rows());
    if (m_model.emptyMessage() != m_emptyMessage) {
        // The message names the database's conversion method.
        m_emptyMessage = m_model.emptyMessage();
        auto* replacement = new EmptyState(QStringLiteral("chart.bar"), m_model.emptyTitle(), m_emptyMessage, this);
        layout()->replaceWidget(m_empty, replacement);
        // The old widget goes only after the layout holds the new one, and m_empty must point to
        // the new one before applyZoom() uses it.
        delete m_empty;
        m_empty = replacement;
        // The new widget has not been given the current zoom yet.
        applyZoom();
    }
    m_empty->setVisible(m_rows->rows().isEmpty());
}

void TopTimesView::applyZoom()
{
    const double zoom = m_scale ? m_scale->contentFactor() : 1.0;
    // The widths are for zoom 1 and rounded after scaling: at 1.25 the course box gets 175 and the
    // top box 113, from 112.5.
    m_course->setFixedWidth(int(std::lround(140 * zoom)));
    m_event->setFixedWidth(int(std::lround(240 * zoom)));
    m_top->setFixedWidth(int(std::lround(90 * zoom)));
    m_standards->setFixedWidth(int(std::lround(190 * zoom)));
    m_filterBar->setZoom(zoom);
    m_windowLine->setZoom(zoom);
    m_rows->setZoom(zoom);
    m_empty->setZoom(zoom);
    const int margin = int(std::lround(8 * zoom));
    m_header->layout()->setContentsMargins(margin, margin, margin, margin);
    QHeaderView* columns = m_table->horizontalHeader();
    // The column titles grow with the rows' text.
    QFont titles = QApplication::font(columns);
    // The base is the application's font for headers, not the font set here last time, so the zoom
    // does not build up.
    if (titles.pixelSize() > 0)
        titles.setPixelSize(int(std::lround(titles.pixelSize() * zoom)));
    else
        titles.setPointSizeF(titles.pointSizeF() * zoom);
    columns->setFont(titles);
    // Lifts the header's common minimum out of the way; otherwise it could hold narrow columns
    // wider than their own minimum, which the sectionResized handler enforces.
    columns->setMinimumSectionSize(1);
    // A zoom change returns the columns to their ideal widths, scaled. For a hidden section, the
    // header remembers the size until it is shown.
    for (size_t c = 0; c < TopTimesPageModel::columns().size(); ++c)
        columns->resizeSection(int(c), int(std::lround(TopTimesPageModel::columns()[c].idealWidth * zoom)));
}

void TopTimesView::restoreColumns()
{
    const TopTimesColumnLayout layout = TopTimesPageModel::loadColumnLayout(m_defaults);
    QHeaderView* header = m_table->horizontalHeader();
    const auto& columns = TopTimesPageModel::columns();
    // Each move below would otherwise run storeColumns() and save a half-restored order over the
    // one being read.
    const QSignalBlocker block(header);
    for (size_t visual = 0; visual < layout.columns.size(); ++visual) {
        const auto found = std::find_if(columns.begin(), columns.end(), [&](const TopTimesColumn& c) {
            return QString::fromLatin1(c.id) == layout.columns[visual].first;
        });
        if (found == columns.end())
            continue;
        const int logical = int(found - columns.begin());
        // Works from left to right, so places already filled stay put: a move to this place shifts
        // only sections at or after it. The current place is looked up each time because earlier
        // moves change it. For a stored order of time, rank, name, time goes from 4 to 0, which
        // leaves rank at 1 and name at 2, where they belong.
        header->moveSection(header->visualIndex(logical), int(visual));
        header->setSectionHidden(logical, !layout.columns[visual].second);
    }
}

void TopTimesView::storeColumns()
{
    TopTimesColumnLayout layout;
    QHeaderView* header = m_table->horizontalHeader();
    const auto& columns = TopTimesPageModel::columns();
    // Walks the places on screen, since the order of the saved list is the column order. Hidden
    // columns are included, so they return to the same place when shown again.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        layout.columns.emplace_back(QString::fromLatin1(columns[size_t(logical)].id), !header->isSectionHidden(logical));
    }
    TopTimesPageModel::saveColumnLayout(layout, m_defaults);
}

} // namespace qvl
