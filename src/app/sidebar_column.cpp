/*
 * Shows the sidebar: a flat row model, a list view that mirrors the navigation state, and the
 * column that stacks the list with the brand header, a divider and the scale panel. Selection runs
 * both ways: a row the user selects sets the page in the navigation state, and a change there or a
 * model reset returns through syncSelection, where a flag breaks the loop. Hidden pages enter at
 * the column and lead to a rebuild of the model's rows. The zoom reaches the rows through the
 * list's environment, and updateHosting moves the list into a magnifying container when the scale
 * first calls for one.
 */
#include "app/sidebar_column.h"

#include "app/brand_views.h"
#include "app/magnifying_container.h"
#include "app/navigation_state.h"
#include "app/pinch_zoom_controller.h"
#include "app/scale_controls.h"
#include "app/zoom_hud_badge.h"
#include "model/localization.h"
#include "ui/brand_palette.h"
#include "ui/symbol_icon.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoomed_font.h"

#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace sidebar_column {
namespace {

// Row measures at zoom 1.
constexpr double kRowHeight = 28;
constexpr double kHeaderHeight = 24;
// Counts for headers below row 0, so such a header takes 24 + 8 = 32 points at zoom 1 and 48 at
// zoom 1.5.
constexpr double kHeaderGapAbove = 8;
constexpr double kIconSize = 16;
constexpr double kRowInset = 10;  // left and right of the highlight
constexpr double kTextGap = 8;    // between icon and title

// Zoom and palette are read from the view at each call and not cached, so after a change of either
// the view just has to lay out or repaint.
class SidebarRowDelegate : public QStyledItemDelegate {
public:
    explicit SidebarRowDelegate(QListView* view)
        : QStyledItemDelegate(view), m_view(view)
    {
    }

    double zoom() const { return ZoomEnvironment::zoom(m_view); }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const double z = zoom();
        const bool header = index.data(SidebarListModel::IsHeaderRole).toBool();
        double h = header ? kHeaderHeight : kRowHeight;
        if (header && index.row() > 0)
            h += kHeaderGapAbove;
        // The width is nominal, since a vertical list stretches its rows to the viewport. The
        // height is rounded to whole pixels: a page row at zoom 1.05 is 28 × 1.05 = 29.4, giving
        // 29.
        return {100, int(std::lround(h * z))};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const double z = zoom();
        const QPalette& pal = m_view->palette();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r(option.rect);
        const QString title = index.data(Qt::DisplayRole).toString();

        if (index.data(SidebarListModel::IsHeaderRole).toBool()) {
            p->setFont(systemFont(11 * z, QFont::Bold));
            p->setPen(brandTealMint().resolved(pal));
            // The title sits 3 points above the bottom edge, so the extra gap of a later header
            // falls above it. Its left edge is 10 + 4 = 14 points in, the same as the icons of the
            // page rows (6 to the highlight, then 8).
            const QRectF text = r.adjusted(kRowInset * z + 4 * z, 0, -kRowInset * z, -3 * z);
            p->drawText(text, Qt::AlignLeft | Qt::AlignBottom, title);
            p->restore();
            return;
        }

        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        // The highlight starts 10 - 4 = 6 points from either side and leaves 1 point free above
        // and below, all times the zoom.
        const QRectF face = r.adjusted(kRowInset * z - 4 * z, 1 * z, -(kRowInset * z - 4 * z), -1 * z);
        // Selection is tested first, so a selected row under the mouse does not get the hover
        // tint.
        if (selected) {
            p->setPen(Qt::NoPen);
            p->setBrush(pal.color(QPalette::Highlight));
            p->drawRoundedRect(face, 6 * z, 6 * z);
        } else if (hovered) {
            // A faint tint of the text colour darkens a light sidebar and lightens a dark one
            // without a colour of its own for each scheme.
            QColor hover = pal.color(QPalette::WindowText);
            hover.setAlphaF(0.06f);
            p->setPen(Qt::NoPen);
            p->setBrush(hover);
            p->drawRoundedRect(face, 6 * z, 6 * z);
        }

        const QColor textColor = selected ? pal.color(QPalette::HighlightedText)
                                          : pal.color(QPalette::WindowText);
        const QColor iconColor = selected ? pal.color(QPalette::HighlightedText)
                                          : brandAccent().resolved(pal);
        const double icon = kIconSize * z;
        const QRectF iconRect(face.left() + 8 * z, face.center().y() - icon / 2, icon, icon);
        const QString symbol = index.data(SidebarListModel::SymbolRole).toString();
        // The pixmap is requested in whole points, rounded up: at zoom 1.05 the icon measures 16.8
        // and the pixmap 17. The title's position still follows from the exact 16.8.
        p->drawPixmap(iconRect.topLeft(),
                      symbolPixmap(symbol, QSize(int(std::ceil(icon)), int(std::ceil(icon))),
                                   iconColor, p->device()->devicePixelRatioF()));

        // The font has to be set before the title is elided below, because the painter's font
        // metrics follow its current font.
        p->setFont(systemFont(13 * z));
        p->setPen(textColor);
        // Whatever the icon, the gap and a 4-point right margin leave: a highlight 200 points wide
        // at zoom 1 gives the title 200 - 8 - 16 - 8 - 4 = 164 points.
        const QRectF text(iconRect.right() + kTextGap * z, face.top(),
                          face.right() - iconRect.right() - kTextGap * z - 4 * z, face.height());
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(title, Qt::ElideRight, int(text.width())));
        p->restore();
    }

private:
    QListView* m_view;
};

} // namespace
} // namespace sidebar_column

// ---------------------------------------------------------------------------

SidebarListModel::SidebarListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // No reset signals are needed here, since no view can be attached during construction.
    rebuild();
}

void SidebarListModel::setHiddenPages(const QStringList& hidden)
{
    // An unchanged list skips the reset, which would make the view drop its selection. The
    // comparison includes order, so the same pages in another order do cause a reset.
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    beginResetModel();
    // The rows may change only between the begin and end calls; the end call emits modelReset,
    // which lets the page list restore its highlight.
    rebuild();
    endResetModel();
}

// Replaces the texts in place instead of resetting, so the rows, their indexes and the selection
// stay as they are. Headers have no page and keep their titles.
void SidebarListModel::refreshTitles()
{
    for (Row& row : m_rows) {
        if (row.page)
            row.title = sidebarItemTitle(*row.page);
    }
    // With no rows the last index would be row -1, so nothing is emitted. Both roles are named
    // because data() answers both with the title.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::DisplayRole, Qt::AccessibleTextRole});
}

// Flattens the sections into one run of rows. An untitled section with two visible pages followed
// by a titled one with three gives 2 + 1 + 3 = 6 rows, with the header at row 2. Once a view is
// attached, call it only inside a model reset.
void SidebarListModel::rebuild()
{
    m_rows.clear();
    for (const SidebarSection& section : sidebarSections()) {
        const auto pages = visibleSidebarItems(section.pages, m_hidden);
        if (pages.empty())
            continue;
        if (!section.title.isEmpty())
            m_rows.push_back({true, localized(section.title), std::nullopt});
        for (SidebarItem page : pages)
            m_rows.push_back({false, sidebarItemTitle(page), page});
    }
}

int SidebarListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is one of the rows, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_rows.size())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case IsHeaderRole:
        return row.isHeader;
    case PageRole:
        return row.page ? QVariant(int(*row.page)) : QVariant();
    case SymbolRole:
        return row.page ? sidebarItemSystemImage(*row.page) : QString();
    default:
        return {};
    }
}

Qt::ItemFlags SidebarListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers stay enabled but cannot be selected, so they do not reach the page list's selection
    // handler as a chosen row.
    if (m_rows[size_t(index.row())].isHeader)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QModelIndex SidebarListModel::indexOf(SidebarItem page) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // A header's empty page compares unequal to any page, so headers need no separate test.
        if (m_rows[i].page == page)
            return index(int(i));
    }
    return {};
}

// Gives nothing for an invalid index, a row past the end, or a header, so callers need a single
// check.
std::optional<SidebarItem> SidebarListModel::pageAt(const QModelIndex& index) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return std::nullopt;
    return m_rows[size_t(index.row())].page;
}

// ---------------------------------------------------------------------------

SidebarPageList::SidebarPageList(NavigationState& navigation, QWidget* parent)
    : QListView(parent), m_navigation(navigation), m_model(new SidebarListModel(this))
{
    // Must come before the connections below: setModel creates the selection model they attach to.
    setModel(m_model);
    // The view does not take ownership of a delegate; passing the list as its parent is what gets
    // it deleted.
    setItemDelegate(new sidebar_column::SidebarRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate paints a hover tint, so the list needs mouse moves while no button is pressed.
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The column's wash shows through the list.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Only Base becomes transparent; the delegate takes its highlight and text colours from this
    // same palette.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);

    // Only a row the user selected counts: a list that takes the focus
    // without a current row makes its first row current without selecting
    // it, which must not move away from a page that has no row (a hidden
    // page chosen elsewhere). The selection, not the current row, is
    // followed: a mouse press moves the current row before it selects.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // Skips changes made by syncSelection itself, and pure deselections, which carry
                // no newly selected row and so must not alter the page.
                if (m_syncing || selected.indexes().isEmpty())
                    return;
                if (const auto page = m_model->pageAt(selected.indexes().first()))
                    m_navigation.setSelection(*page);
            });
    connect(&m_navigation, &NavigationState::selectionChanged, this, &SidebarPageList::syncSelection);
    // Connected after setModel, so the view's own reset, which clears the selection, has already
    // run when syncSelection restores it.
    connect(m_model, &QAbstractItemModel::modelReset, this, &SidebarPageList::syncSelection);
    syncSelection();
}

// Reads the list's selection rather than the navigation state; the two differ while the current
// page has no row.
std::optional<SidebarItem> SidebarPageList::highlightedPage() const
{
    const auto rows = selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return std::nullopt;
    return m_model->pageAt(rows.first());
}

void SidebarPageList::syncSelection()
{
    // While this is set, the selection handler ignores the changes made below; otherwise mirroring
    // the state would write back into it.
    m_syncing = true;
    const auto page = m_navigation.selection();
    // No selected page and a page without a row both yield an invalid index and take the same
    // branch.
    const QModelIndex row = page ? m_model->indexOf(*page) : QModelIndex();
    if (row.isValid()) {
        // Moves the current row along with the selection, so the arrow keys continue from the
        // highlighted page.
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    } else {
        // A hidden page selected by other means: no row is highlighted.
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_syncing = false;
}

bool SidebarPageList::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType()) {
        // Row heights and fonts follow the zoom.
        scheduleDelayedItemsLayout();
        viewport()->update();
    }
    return QListView::event(event);
}

// ---------------------------------------------------------------------------

SidebarColumn::SidebarColumn(UIScale& scale, NavigationState& navigation, ZoomHUDModel& hud,
                             PinchZoomController* controller, QWidget* parent)
    : QWidget(parent), m_scale(scale),
      m_controller(controller ? controller : &PinchZoomController::shared())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new BrandSidebarHeader(false, this);
    column->addWidget(m_header);

    // The list sits in an area of its own that stays put when the list moves into a container, so
    // the pinch region and the badge attached to it need no change then.
    m_listArea = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_listArea);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_list = new SidebarPageList(navigation, m_listArea);
    m_listLayout->addWidget(m_list);
    // The stretch gives spare height to the list; the header, divider and panel have none.
    column->addWidget(m_listArea, 1);
    new ZoomRegionMarker(m_listArea, ZoomTarget::sidebar, &scale, m_controller);
    m_badge = ZoomHUDBadge::attach(m_listArea, ZoomTarget::sidebar, hud);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);

    m_panel = new UIScalePanel(scale, hud, this);
    column->addWidget(m_panel);

    connect(&scale, &UIScale::sidebarHostedChanged, this, &SidebarColumn::updateHosting);
    connect(&scale, &UIScale::sidebarFactorChanged, this, &SidebarColumn::updateHosting);
    // Applies the state the scale already has, such as a factor of 1.2 at start. It runs last
    // because hosting uses the list, its layout and the badge.
    updateHosting();
}

void SidebarColumn::setHiddenPages(const QStringList& hidden)
{
    m_list->listModel()->setHiddenPages(hidden);
}

void SidebarColumn::refreshTitles()
{
    m_list->listModel()->refreshTitles();
}

void SidebarColumn::updateHosting()
{
    const double factor = m_scale.sidebarFactor();
    const bool wanted = m_scale.sidebarHosted() || std::abs(factor - 1.0) >= kZoomFactorTolerance;
    if (m_container) {
        // Once a container exists, a factor change only sets a new target, also on the way back to
        // 1.0.
        m_container->setTargetMagnification(factor);
        return;
    }
    if (!wanted)
        return;
    // Once hosted, the list stays hosted for the rest of the run.
    m_listLayout->removeWidget(m_list);
    m_container = new MagnifyingContainer(ZoomTarget::sidebar, factor, nullptr, m_controller,
                                          m_listArea);
    m_container->setContent(m_list);
    m_listLayout->addWidget(m_container);
    // The area may already be on screen, and a child created under a visible parent stays hidden
    // until shown.
    m_container->show();
    // The new container is stacked above earlier children of the area and would cover the badge.
    m_badge->raise();
}

void SidebarColumn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The window colour goes down first and the wash over it; the list's transparent background
    // lets both show behind the rows.
    p.fillRect(rect(), palette().window());
    p.fillRect(rect(), sidebarWashGradient(QRectF(rect()), palette()));
}

} // namespace qvl
