/*
 * Draws one table model through three QTableViews set side by side, each hiding the columns that
 * belong to the other two. The constructor builds the views, ties their hidden scroll bars to two
 * visible ones and gives them one shared delegate, which asks the model for the look of the cell
 * it paints. relayout() runs at construction, on a zoom change and on a model reset, and brings
 * sizes, column visibility and the delegate's zoom into step. Left clicks are caught by an event
 * filter on the viewports and sent on from the event loop; menu requests go out at once.
 */
#include "views/entries/grid/entries_grid_view.h"

#include "ui/brand_palette.h"
#include "ui/inactive_tag.h"
#include "ui/kit_style.h"
#include "views/entries/grid/entries_grid_model.h"
#include "views/entries/grid/entries_grid_page_model.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

namespace qvl {

namespace entries_grid_view {
namespace {

// Paints every cell from the model's look: the state's tint, the text in its
// colour and weight, a hairline border; the name cell also carries the
// inactive tag, the gender and age and the team code.
class GridDelegate : public QStyledItemDelegate {
public:
    // The model is borrowed and must outlive the delegate; the parent object is what deletes the
    // delegate.
    GridDelegate(EntriesGridModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}
    // relayout() writes this on the one delegate the three views share. It is a plain field, so a
    // new value shows at the next repaint and triggers none itself.
    double zoom = 1.0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& pal = option.palette;
        const GridCellLook look = m_model->look(index);
        const QRectF rect = option.rect;
        // The view paints its other cells with the same painter, so pen and font must not leak
        // out. The early returns in paintName() leave only that method, so restore() below is
        // still reached.
        painter->save();
        // The opaque footer ground goes down first, because the tint that may follow can be
        // translucent and is meant to blend with it.
        if (m_model->isFooter(index.row()))
            painter->fillRect(rect, pal.color(QPalette::Window));
        // The clear colour has to be skipped, not painted: it is black with alpha 0, and
        // setAlphaF() below replaces the alpha, so an opacity of 1 would give a solid black cell.
        if (look.background.color != GridColor::clear) {
            QColor tint = gridColor(look.background.color, pal);
            tint.setAlphaF(float(look.background.opacity));
            painter->fillRect(rect, tint);
        }
        const bool isName = m_model->part(index.column()) == EntriesGridModel::ColumnKind::name;
        if (!isName) {
            // The pen is centred on the outline, so moving the outline in by half the pen's width
            // keeps the line inside the cell. In a cell starting at x = 0 the line runs at 0.25
            // and covers 0 to 0.5, clear of the neighbour's area.
            painter->setPen(QPen(kit::separator(pal), 0.5));
            painter->drawRect(rect.adjusted(0.25, 0.25, -0.25, -0.25));
        }
        QFont font = kit::font(11, zoom, look.semibold ? QFont::DemiBold : QFont::Normal);
        QColor text = gridColor(look.textColor, pal);
        text.setAlphaF(float(look.textOpacity));
        const qreal pad = kit::zoomed(6, zoom);
        // The name column has two forms: athlete rows are composed by paintName() from the row
        // data, while the footer has no athlete and shows the look's text in the caption font.
        if (isName && !m_model->isFooter(index.row())) {
            paintName(painter, rect.adjusted(pad, 0, -pad, 0), index, font, text, pal);
        } else if (isName) {
            painter->setFont(kit::font(kit::captionSize, zoom, QFont::DemiBold));
            painter->setPen(text);
            painter->drawText(rect.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter, look.text);
        } else {
            painter->setFont(font);
            painter->setPen(text);
            // Four pixels are held back from the text width, two on either side of the centred
            // text: a cell 50 wide elides at 46, so long text stops short of the border.
            painter->drawText(rect, Qt::AlignCenter,
                              QFontMetricsF(font).elidedText(look.text, Qt::ElideRight, rect.width() - 4));
        }
        painter->restore();
    }

private:
    void paintName(QPainter* painter, QRectF rect, const QModelIndex& index, const QFont& font, const QColor& text,
                   const QPalette& pal) const
    {
        // An index without row data leaves the name cell with its tint only.
        const EntriesGridRowData* row = m_model->rowAt(index);
        if (!row)
            return;
        const qreal gap = kit::zoomed(4, zoom);
        const qreal codeW = kit::zoomed(38, zoom);
        // From the right: the team code, then the gender and age.
        QFont small = kit::font(11, zoom);
        painter->setFont(small);
        painter->setPen(kit::tertiaryText(pal));
        // The right-hand parts are placed first and the name gets what is left. In a rect from 0
        // to 200 with a code width of 38, a gap of 4, an age text 30 wide and an inner margin of
        // 2, the code starts at 162, the age at 128, and the name may run to 122.
        const QRectF codeRect(rect.right() - codeW, rect.top(), codeW, rect.height());
        painter->drawText(codeRect, Qt::AlignRight | Qt::AlignVCenter,
                          QFontMetricsF(small).elidedText(teamCode(*row), Qt::ElideRight, codeW));
        const QString genderAge = genderAgeText(*row);
        const qreal gaW = QFontMetricsF(small).horizontalAdvance(genderAge);
        const QRectF gaRect(codeRect.left() - gap - gaW, rect.top(), gaW, rect.height());
        painter->setPen(kit::secondaryText(pal));
        painter->drawText(gaRect, Qt::AlignRight | Qt::AlignVCenter, genderAge);
        qreal right = gaRect.left() - kit::zoomed(2, zoom) - gap;
        // The tag is first placed as far right as it can go, which fixes how much room the name
        // has. With the name's limit at 122, a tag 40 wide and a gap of 4, the tag starts at 82
        // and the name is elided at 78.
        if (row->athlete.isInactive) {
            const QSizeF tag = InactiveTag::size(zoom);
            const QRectF tagRect(right - tag.width(), rect.center().y() - tag.height() / 2, tag.width(), tag.height());
            right = tagRect.left() - gap;
            // The tag keeps its size; the name gives way.
            const QString name = QFontMetricsF(font).elidedText(row->athlete.displayName(), Qt::ElideRight,
                                                                std::max<qreal>(0, right - rect.left()));
            painter->setFont(font);
            painter->setPen(text);
            painter->drawText(QRectF(rect.left(), rect.top(), right - rect.left(), rect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, name);
            const qreal nameW = QFontMetricsF(font).horizontalAdvance(name);
            // Once the elided name's real width is known, the tag slides left to sit one gap
            // behind it: a name 50 wide starting at 0 puts the tag at 54 instead of 82. An elided
            // name is at most 78 wide, so the tag never moves right of its first place.
            InactiveTag::paint(*painter, tagRect.translated(rect.left() + nameW + gap - tagRect.left(), 0), pal, zoom);
            return;
        }
        painter->setFont(font);
        painter->setPen(text);
        painter->drawText(QRectF(rect.left(), rect.top(), std::max<qreal>(0, right - rect.left()), rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(font).elidedText(row->athlete.displayName(), Qt::ElideRight,
                                                         std::max<qreal>(0, right - rect.left())));
    }

    QString teamCode(const EntriesGridRowData& row) const { return m_model->teamCode(row); }

    EntriesGridModel* m_model;
};

} // namespace
} // namespace entries_grid_view

// Several colours depend on whether the palette is light or dark, so the result belongs to the
// palette passed in and should be asked for again when that changes. The alpha is the colour's
// own; the delegate sets its opacity afterwards.
QColor gridColor(GridColor color, const QPalette& palette)
{
    const bool dark = kit::isDark(palette);
    switch (color) {
    case GridColor::primary: return palette.color(QPalette::Text);
    case GridColor::secondary: return kit::secondaryText(palette);
    case GridColor::tertiary: return kit::tertiaryText(palette);
    case GridColor::red: return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case GridColor::teal: return brandAccent().resolved(palette);
    case GridColor::amber: return brandWarning().resolved(palette);
    case GridColor::green: return brandSuccess().resolved(palette);
    case GridColor::gray: return QColor(142, 142, 147);
    case GridColor::clear: return Qt::transparent;
    }
    // Reached only by a value outside the listed cases, which is then shown as ordinary text.
    return palette.color(QPalette::Text);
}

EntriesGridView::EntriesGridView(EntriesGridModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("entriesGrid"));
    m_names = makeView();
    m_names->setObjectName(QStringLiteral("entriesGridNames"));
    m_events = makeView();
    m_events->setObjectName(QStringLiteral("entriesGridEvents"));
    m_totals = makeView();
    m_totals->setObjectName(QStringLiteral("entriesGridTotals"));
    m_vertical = new QScrollBar(Qt::Vertical, this);
    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    m_leftSpacer = new QWidget(this);
    m_rightSpacer = new QWidget(this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_names, 0, 0);
    // The dividers span both grid rows, so they run down past the horizontal scroll bar as well.
    grid->addWidget(kit::divider(Qt::Vertical, this), 0, 1, 2, 1);
    grid->addWidget(m_events, 0, 2);
    grid->addWidget(kit::divider(Qt::Vertical, this), 0, 3, 2, 1);
    grid->addWidget(m_totals, 0, 4);
    grid->addWidget(m_vertical, 0, 5);
    grid->addWidget(m_leftSpacer, 1, 0);
    grid->addWidget(m_horizontal, 1, 2);
    grid->addWidget(m_rightSpacer, 1, 4);
    // The grid keeps to its columns' widths; what room is left stays to the
    // right of it.
    grid->setColumnStretch(2, 1000);
    // Column 6 holds no widget. The events column's large stretch takes nearly all spare width
    // until its maximum from relayout() is reached, and the rest then collects in this empty
    // column.
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(0, 1);

    // One vertical position for the three parts, one horizontal for the
    // events.
    QScrollBar* inner = m_events->verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, m_vertical, &QScrollBar::setRange);
    for (QTableView* view : {m_names, m_events, m_totals}) {
        // Tied both ways, so a wheel turn over any part moves the shared bar and the shared bar
        // moves the other parts. The circle ends by itself, because setValue() emits nothing when
        // the value is unchanged.
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, m_vertical, &QScrollBar::setValue);
        connect(m_vertical, &QScrollBar::valueChanged, view->verticalScrollBar(), &QScrollBar::setValue);
    }
    connect(m_vertical, &QScrollBar::rangeChanged, this,
            [this](int, int max) { m_vertical->setVisible(max > 0); });
    QScrollBar* innerH = m_events->horizontalScrollBar();
    // rangeChanged carries no page step, so it is read from the inner bar. The spacers are shown
    // and hidden with the bar because they fill the same grid row; left visible, they would have
    // no bar to flank.
    connect(innerH, &QScrollBar::rangeChanged, m_horizontal, [this](int min, int max) {
        m_horizontal->setRange(min, max);
        m_horizontal->setPageStep(m_events->horizontalScrollBar()->pageStep());
        m_horizontal->setVisible(max > 0);
        m_leftSpacer->setVisible(max > 0);
        m_rightSpacer->setVisible(max > 0);
    });
    connect(innerH, &QScrollBar::valueChanged, m_horizontal, &QScrollBar::setValue);
    connect(m_horizontal, &QScrollBar::valueChanged, innerH, &QScrollBar::setValue);

    // A view does not own its delegate, so this widget is made the parent. One delegate can serve
    // three views here because editing is switched off, and no editor signal can reach the wrong
    // view.
    auto* delegate = new entries_grid_view::GridDelegate(model, this);
    for (QTableView* view : {m_names, m_events, m_totals}) {
        view->setModel(model);
        view->setItemDelegate(delegate);
        // Mouse events of a scroll area are delivered to its viewport, so the filter has to sit
        // there and not on the view.
        view->viewport()->installEventFilter(this);
    }
    // Connected after setModel(), so the views and their headers have handled the reset before
    // relayout() sets hidden columns and widths on them.
    connect(model, &QAbstractItemModel::modelReset, this, &EntriesGridView::relayout);
    relayout();
}

QTableView* EntriesGridView::makeView()
{
    auto* view = new QTableView(this);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling by pixels gives the three inner bars and the shared bar the same unit, so one
    // value means the same offset in each part.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionsClickable(false);
    view->setShowGrid(false);
    // With selection, editing and focus off, the tables act as painted surfaces; clicks are
    // reported through eventFilter() instead.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setWordWrap(false);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Below the last row the page shows through, as under any list of rows.
    view->viewport()->setBackgroundRole(QPalette::Window);
    // For a scroll area the position comes in viewport coordinates, which is what indexAt()
    // expects and why the viewport does the mapping to the screen. Places without a cell, as
    // judged by the model, raise no menu.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
        const QModelIndex index = view->indexAt(pos);
        if (m_model->cellAt(index))
            Q_EMIT cellMenuRequested(index, view->viewport()->mapToGlobal(pos));
    });
    return view;
}

void EntriesGridView::setZoom(double zoom)
{
    m_zoom = zoom;
    relayout();
}

// Needs the model and the delegate to be set on the views already. It can be run again at any
// time, since it sets each size anew from m_zoom and the page's constants and builds on no earlier
// result.
void EntriesGridView::relayout()
{
    using Page = EntriesGridPageModel;
    const double z = m_zoom;
    const int columns = m_model->columnCount();
    const int nameW = kit::zoomedPixels(Page::nameW + 6, z);
    const int cellW = kit::zoomedPixels(Page::cellW, z);
    const int totalW = kit::zoomedPixels(Page::totalW, z);
    const int rowH = kit::zoomedPixels(Page::rowH, z);
    const int headerH = kit::zoomedPixels(Page::headerH, z);
    for (QTableView* view : {m_names, m_events, m_totals}) {
        if (auto* delegate = dynamic_cast<entries_grid_view::GridDelegate*>(view->itemDelegate()))
            delegate->zoom = z;
        // Equal header and row heights are what keep a name level with its events and totals
        // across three separate tables.
        view->horizontalHeader()->setFixedHeight(headerH);
        view->horizontalHeader()->setFont(kit::font(kit::captionSize, z, QFont::DemiBold));
        view->verticalHeader()->setDefaultSectionSize(rowH);
        // Without this the style's own minimum could keep the rows from shrinking to a small zoom.
        view->verticalHeader()->setMinimumSectionSize(1);
        for (int c = 0; c < columns; ++c) {
            const EntriesGridModel::ColumnKind part = m_model->part(c);
            const bool shown = (view == m_names && part == EntriesGridModel::ColumnKind::name)
                               || (view == m_events && part == EntriesGridModel::ColumnKind::event)
                               || (view == m_totals && part == EntriesGridModel::ColumnKind::totals);
            // All columns exist in each view, so those of the other parts are hidden; a column
            // gets its width in the one view that shows it.
            view->setColumnHidden(c, !shown);
            if (shown)
                view->setColumnWidth(c, part == EntriesGridModel::ColumnKind::name   ? nameW
                                        : part == EntriesGridModel::ColumnKind::event ? cellW
                                                                                : totalW);
        }
    }
    // The spacers under the names and totals take the same widths, so the horizontal bar lies
    // exactly below the events.
    m_names->setFixedWidth(nameW);
    m_totals->setFixedWidth(totalW);
    m_leftSpacer->setFixedWidth(nameW);
    m_rightSpacer->setFixedWidth(totalW);
    // The event columns take no more room than they need.
    m_events->setMaximumWidth(cellW * std::max(0, columns - 2) + 2);
    // rangeChanged stays silent when the range is the same, so the page step is also copied here.
    m_horizontal->setPageStep(m_events->horizontalScrollBar()->pageStep());
}

// Watches the viewports without consuming anything: the release still goes on to the view through
// the base class. Only a left-button release over a cell the model knows leads to cellClicked.
bool EntriesGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        for (QTableView* view : {m_names, m_events, m_totals}) {
            if (watched != view->viewport() || mouse->button() != Qt::LeftButton)
                continue;
            const QModelIndex index = view->indexAt(mouse->position().toPoint());
            if (!m_model->cellAt(index))
                continue;
            // After the view has finished with the release: a click may ask
            // for a time or show an alert, and the rows may be rebuilt
            // meanwhile.
            const QPersistentModelIndex held(index);
            // The modifiers are taken now, because the keys may have been let go by the time the
            // queued call runs.
            const Qt::KeyboardModifiers modifiers = mouse->modifiers();
            QMetaObject::invokeMethod(
                this,
                [this, held, modifiers] {
                    if (held.isValid())
                        Q_EMIT cellClicked(held, modifiers);
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qvl
