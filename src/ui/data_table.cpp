/*
 * Sets up table views and keeps a table's column layout, meaning widths, order and hidden columns,
 * under one key of the user defaults. On construction the layout object restores the saved state
 * or applies the default, and afterwards the header's signals save what the user changes. While
 * m_layingOut is set those signals save nothing, so a layout made by code is not taken for a
 * choice of the user. Columns are addressed by logical index, their place in the column list,
 * wherever the user has moved them.
 */
#include "ui/data_table.h"

#include "model/localization.h"
#include "platform/user_defaults.h"
#include "ui/kit_style.h"

#include <QBitArray>
#include <QDataStream>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QWidget>

#include <cmath>

namespace qvl {

namespace data_table {

// The number of sections a header's saved state was made with, or -1 when
// it cannot be read. QHeaderView fits a state of another size to the
// columns it has, so its own answer cannot tell.
qsizetype savedSectionCount(const QByteArray& state)
{
    QDataStream stream(state);
    // The stream version and the order of the reads below must match what QHeaderView::saveState()
    // writes. The section count comes after the other fields, so they are read just to reach it.
    stream.setVersion(QDataStream::Qt_5_0);
    int marker = 0;
    int version = 0;
    int orientation = 0;
    int sortOrder = 0;
    int sortSection = 0;
    bool sortShown = false;
    QList<int> visualIndices; // empty until a section moves
    QList<int> logicalIndices;
    QBitArray hidden;
    QHash<int, int> hiddenSizes;
    int length = 0;
    int sectionCount = -1;
    stream >> marker >> version >> orientation >> sortOrder >> sortSection >> sortShown >> visualIndices
        >> logicalIndices >> hidden >> hiddenSizes >> length >> sectionCount;
    // A state that ends too early sets the status to an error. The -1 then equals no column count,
    // so restore() refuses the state.
    return stream.status() == QDataStream::Ok ? sectionCount : -1;
}

} // namespace data_table

QString DataTableColumn::headerTitle() const
{
    // A column without a title has an empty header, but its menu entry uses menuTitle so that the
    // user can still tell which column it is.
    return title.isEmpty() ? QString() : localized(title);
}

QString DataTableColumn::menuText() const
{
    return localized(title.isEmpty() ? menuTitle : title);
}

void setUpDataTable(QTableView* table)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSortingEnabled(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    // The view now emits customContextMenuRequested instead of handling the menu itself, so a menu
    // appears only if something connects to that signal.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
}

DataTableColumnLayout::DataTableColumnLayout(QWidget* page, QTableView* table, std::vector<DataTableColumn> columns,
                                             QString key, UserDefaults& defaults, std::function<double()> zoom,
                                             QEvent::Type zoomChange, int minimumSectionSize)
    : QObject(page), m_page(page), m_table(table), m_columns(std::move(columns)), m_key(std::move(key)),
      m_defaults(defaults), m_zoom(std::move(zoom)), m_zoomChange(zoomChange)
{
    // The page owns this object as its parent. The zoom function is called before the constructor
    // ends, so it must be callable already.
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(minimumSectionSize);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &DataTableColumnLayout::showHeaderMenu);
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        // Raising a width that is too small resizes the section again and re-enters this slot. The
        // second pass finds the minimum met, so it goes no deeper.
        enforceMinimum(logical, newSize);
        if (!m_layingOut)
            save();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_layingOut)
            save();
    });
    m_page->installEventFilter(this);
    // The signals are connected by now, so the minimum widths hold for the first layout too.
    if (!restore())
        applyDefault();
    fitRowHeight();
}

void DataTableColumnLayout::applyDefault()
{
    // Keeps the moves and resizes below from being saved one by one; a caller that wants the
    // default stored calls save() itself.
    m_layingOut = true;
    QHeaderView* header = m_table->horizontalHeader();
    const double zoom = m_zoom();
    // Going up by logical index, each move leaves the columns already placed where they are. From
    // the visual order 2, 0, 1, moving column 0 to the front gives 0, 2, 1, and moving column 1 to
    // place 1 gives 0, 1, 2.
    for (int logical = 0; logical < int(m_columns.size()) && logical < header->count(); ++logical) {
        header->setSectionHidden(logical, false);
        const int visual = header->visualIndex(logical);
        if (visual != logical)
            header->moveSection(visual, logical);
        // An ideal width of 120 at zoom 1.25 becomes 150 pixels.
        header->resizeSection(logical, int(std::lround(m_columns[size_t(logical)].idealWidth * zoom)));
    }
    m_layingOut = false;
}

bool DataTableColumnLayout::restore()
{
    const QByteArray state = m_defaults.dataValue(m_key);
    if (state.isEmpty())
        return false;
    QHeaderView* header = m_table->horizontalHeader();
    // The tests below run in order: the count is compared before restoreState() touches the
    // header, and a state that hides every column is refused, as it would leave no column to see.
    m_layingOut = true;
    // A layout saved with other columns would put widths and places meant
    // for one column on another, so only one of exactly these columns is
    // used.
    const bool restored = data_table::savedSectionCount(state) == qsizetype(m_columns.size())
        && header->restoreState(state) && visibleCount() > 0;
    m_layingOut = false;
    // The header may already have taken on the refused state, so the default is laid out over it.
    if (!restored) {
        applyDefault();
        return false;
    }
    // The flag is off again here, so a width raised to its minimum is also saved.
    for (int logical = 0; logical < header->count(); ++logical)
        enforceMinimum(logical, header->sectionSize(logical));
    return true;
}

void DataTableColumnLayout::save()
{
    m_defaults.setValue(m_key, m_table->horizontalHeader()->saveState());
}

void DataTableColumnLayout::enforceMinimum(int logical, int newSize)
{
    // The header can have sections for which the column list has no entry; those have no minimum.
    if (logical < 0 || logical >= int(m_columns.size()))
        return;
    QHeaderView* header = m_table->horizontalHeader();
    // Hiding a section first sizes it to 0.
    if (newSize == 0 || header->isSectionHidden(logical))
        return;
    // Rounded up, so a minimum of 40.2 becomes 41 and the section never ends up narrower than
    // asked. The zoom is not applied here.
    const int minimum = int(std::ceil(m_columns[size_t(logical)].minWidth));
    if (newSize < minimum)
        header->resizeSection(logical, minimum);
}

int DataTableColumnLayout::visibleCount() const
{
    const QHeaderView* header = m_table->horizontalHeader();
    int visible = 0;
    for (int i = 0; i < header->count(); ++i)
        visible += header->isSectionHidden(i) ? 0 : 1;
    return visible;
}

void DataTableColumnLayout::fillHeaderMenu(QMenu* menu)
{
    QHeaderView* header = m_table->horizontalHeader();
    // Counted once, when the menu is filled, so the enabled states fit only the layout of that
    // moment; showHeaderMenu() builds a new menu each time.
    const int visible = visibleCount();
    for (int logical = 0; logical < int(m_columns.size()); ++logical) {
        QAction* action = menu->addAction(m_columns[size_t(logical)].menuText());
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(logical));
        // The last shown column stays.
        action->setEnabled(header->isSectionHidden(logical) || visible > 1);
        // Connected after setChecked(), so that setting the initial check mark does not hide, show
        // or save anything.
        connect(action, &QAction::toggled, this, [this, logical](bool shown) {
            QHeaderView* sections = m_table->horizontalHeader();
            sections->setSectionHidden(logical, !shown);
            if (shown)
                enforceMinimum(logical, sections->sectionSize(logical));
            save();
        });
    }
    menu->addSeparator();
    connect(menu->addAction(localized(QStringLiteral("Reset Columns"))), &QAction::triggered, this, [this] {
        // Saves nothing by itself, hence the explicit save after it.
        applyDefault();
        save();
    });
}

void DataTableColumnLayout::showHeaderMenu(const QPoint& pos)
{
    QMenu menu(m_page);
    fillHeaderMenu(&menu);
    // Blocks until the menu closes, which lets the menu live on the stack.
    menu.exec(m_table->horizontalHeader()->mapToGlobal(pos));
}

void DataTableColumnLayout::fitRowHeight()
{
    // Lowered first, so that the header's own minimum cannot keep rows taller than the font and
    // its padding need.
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height()
                                                     + kit::zoomedPixels(6, m_zoom()));
}

bool DataTableColumnLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page) {
        // A zoom event type of QEvent::None means the table follows no zoom event.
        const bool zoomChanged = m_zoomChange != QEvent::None && event->type() == m_zoomChange;
        if (event->type() == QEvent::FontChange || zoomChanged)
            fitRowHeight();
        // The default widths follow the zoom only while nothing is saved; a saved layout keeps its
        // pixel widths.
        if (zoomChanged && m_defaults.dataValue(m_key).isEmpty())
            applyDefault();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qvl
