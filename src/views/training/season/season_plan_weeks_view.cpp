/*
 * Draws the planner's weeks table beside or above the pane of the picked day. refresh() reads the
 * plan, updates the tiles, reuses, repaints or rebuilds the week rows kept in m_shown, rebuilds
 * the day pane and then calls arrange(), which chooses the splitter's direction and sizes. A click
 * travels from a chip through its clicked signal to the view's day binding and comes back as a
 * scheduled refresh. The chips of a grid share one size, and both the wrapping in the grid and the
 * width the weeks ask for are computed from it.
 */
#include "views/training/season/season_plan_weeks_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/empty_state.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/stat_tile.h"
#include "views/training/season/season_plan_colors.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace season_plan_weeks_view {
namespace {

constexpr int kChipColumn = 74; // the grid's column minimum, not zoomed
// The narrowest the weeks and the day pane are drawn, not zoomed: the week
// columns and one chip, and the day's practice lines.
constexpr int kWeeksMinimum = 470;
constexpr int kDayMinimum = 300;
constexpr int kSpacing = 4;

QLabel* label(const QString& text, QWidget* parent, const QFont& font)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    return l;
}

// Digits of equal width line the yardage columns up.
QFont monoDigits(double size, double zoom)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(std::max(1, kit::zoomedPixels(size, zoom)));
    return f;
}

// The same week but for what its chips show: the chips can be repainted in
// place, the row's layout stays.
bool sameExceptChipFaces(const SeasonPlanWeeksModel::WeekRow& a, const SeasonPlanWeeksModel::WeekRow& b)
{
    // Must cover every WeekRow field other than the chips: a field left out here would keep its
    // old text on screen, since refresh() then repaints just the chips. The chip count is compared
    // because setChip() is applied index by index.
    if (a.weekNumber != b.weekNumber || a.starts != b.starts || a.phase != b.phase || a.phaseColor != b.phaseColor
        || a.adaptation != b.adaptation || a.target != b.target || a.actual != b.actual || a.offTarget != b.offTarget
        || a.chips.size() != b.chips.size())
        return false;
    return true;
}

// Stacked, the weeks take the height of their rows (a short plan leaves no
// empty band above the day), between a third and a half of the view's
// `height`; the chosen day's practice has the rest. Measured at the
// rows' width each time the view is laid out, so that the table is never
// left at the few rows it had when the view was first stacked.
void splitStacked(QSplitter* split, int height)
{
    const auto* weeks = qobject_cast<const QScrollArea*>(split->widget(0));
    const QWidget* rows = weeks ? weeks->widget() : nullptr;
    int wanted = height / 2;
    if (rows) {
        // Before the first layout the viewport may have no width, so the splitter's is used.
        const int across = weeks->viewport()->width() > 0 ? weeks->viewport()->width() : split->width();
        wanted = rows->hasHeightForWidth() ? rows->heightForWidth(across) : rows->sizeHint().height();
        wanted += weeks->height() - weeks->viewport()->height();
    }
    // The day below takes what it shows, up to half the height: a day
    // still to be picked leaves the weeks the rest.
    int dayNeeds = height / 2;
    if (const auto* day = qobject_cast<const QScrollArea*>(split->widget(1)); day && day->widget())
        dayNeeds = std::min(dayNeeds, day->widget()->sizeHint().height() + split->handleWidth());
    // The third of the height wins over both wishes. At 900 high, rows wanting 250 get 300; rows
    // wanting 800 above a day that needs 200 get 700, and above a long practice, capped at 450,
    // they get 450. The outer max keeps clamp's upper bound from falling below its lower one.
    const int top = std::clamp(wanted, height / 3, std::max(height / 3, height - dayNeeds));
    if (split->sizes().value(0) != top)
        split->setSizes({top, std::max(0, height - top)});
}

} // namespace
} // namespace season_plan_weeks_view

// ----- chips ---------------------------------------------------------------------------------

SeasonDayChip::SeasonDayChip(const SeasonPlanWeeksModel::Chip& chip, double zoom, QWidget* parent)
    : QWidget(parent), m_chip(chip), m_zoom(zoom)
{
    setToolTip(chip.tooltip);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(chip.weekday + u' ' + chip.kind);
}

QSize SeasonDayChip::sizeHint() const
{
    // Every chip of the grid has one size, which depends only on the zoom
    // and the application's font: it is measured once for both and kept.
    // The layouts ask every chip of a season of weeks again and again.
    struct Measured {
        double zoom = 0;
        QString fontKey;
        QSize size;
    };
    // One entry shared by all chips: a chip with another zoom or font replaces it, so mixing zooms
    // costs a new measurement but gives no wrong size. Qt widgets live on the GUI thread, so no
    // lock is needed.
    static Measured last;
    const QString fontKey = QApplication::font().key();
    if (last.size.isValid() && last.zoom == m_zoom && last.fontKey == fontKey)
        return last.size;
    const QFontMetrics small(kit::font(kit::captionSize, m_zoom, QFont::DemiBold));
    const QFontMetrics body(kit::font(kit::captionSize, m_zoom));
    const int pad = kit::zoomedPixels(4, m_zoom);
    // Wide enough for the longest word any day can show ("EN-1 Secondary",
    // "Wed PM"), so that no zone is cut to "EN-1 Seco…" and telling the
    // zones apart needs no tooltip.
    int words = std::max({small.horizontalAdvance(QStringLiteral("Wed PM")), body.horizontalAdvance(QStringLiteral("Meet")),
                          body.horizontalAdvance(QStringLiteral("Off*"))});
    for (const auto& zone : EnumTraits<EnergyZone>::cases)
        words = std::max(words, body.horizontalAdvance(QString::fromLatin1(zone.raw.data(), qsizetype(zone.raw.size()))));
    const int width = std::max(kit::zoomedPixels(74, m_zoom), words + 2 * pad + 1);
    // The height holds the three lines paintEvent() draws, plus the padding it takes off at the
    // top and bottom.
    last = {m_zoom, fontKey, QSize(width, 2 * pad + small.height() + 2 * body.height())};
    return last.size;
}

void SeasonDayChip::setChip(const SeasonPlanWeeksModel::Chip& chip)
{
    // An unchanged chip skips the repaint. No updateGeometry() is needed further down because the
    // size does not depend on the content.
    if (chip == m_chip)
        return;
    m_chip = chip;
    setToolTip(chip.tooltip);
    setAccessibleName(chip.weekday + u' ' + chip.kind);
    update();
}

void SeasonDayChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_chip.color ? m_chip.color->resolved(this) : palette().color(QPalette::Mid);
    QColor fill = color;
    fill.setAlphaF(m_chip.selected ? 0.35 : 0.14);
    QPainterPath face;
    // The inset is half of the 1.5 pen width, so the outline of a selected chip stays inside the
    // widget instead of being cut at its edge.
    face.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    p.fillPath(face, fill);
    if (m_chip.selected)
        p.strokePath(face, QPen(color, 1.5));
    const int pad = kit::zoomedPixels(4, m_zoom);
    const QRect box = rect().adjusted(pad, pad, -pad, -pad);
    const QFont head = kit::font(kit::captionSize, m_zoom, QFont::DemiBold);
    const QFont body = kit::font(kit::captionSize, m_zoom);
    const QFont digits = season_plan_weeks_view::monoDigits(kit::captionSize, m_zoom);
    int y = box.top();
    // Draws one line at y and moves y down by that font's height, so the calls below must run in
    // display order.
    const auto line = [&](const QString& text, const QFont& font, const QColor& pen) {
        QFontMetrics m(font);
        p.setFont(font);
        p.setPen(pen);
        p.drawText(QRect(box.left(), y, box.width(), m.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(text, Qt::ElideRight, box.width()));
        y += m.height();
    };
    line(m_chip.weekday, head, palette().color(QPalette::Text));
    line(m_chip.kind, body, palette().color(QPalette::Text));
    line(m_chip.yards, digits, kit::secondaryText(palette()));
}

void SeasonDayChip::mousePressEvent(QMouseEvent* event)
{
    // The view redraws its chips later, never inside this handler.
    if (event->button() == Qt::LeftButton) {
        // Returning here matters: QWidget's own handler would mark the event as ignored and pass
        // it on to the widget behind.
        event->accept();
        Q_EMIT clicked(m_chip.dayID);
        return;
    }
    QWidget::mousePressEvent(event);
}

SeasonChipGrid::SeasonChipGrid(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout does not ask heightForWidth(), and wrapped chips would get the
    // height of a single line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SeasonChipGrid::setChips(const QList<SeasonDayChip*>& chips)
{
    m_chips = chips;
    for (SeasonDayChip* chip : chips) {
        // setParent() hides a widget, so show() has to follow. The parent owns the chips; m_chips
        // holds plain pointers to them.
        chip->setParent(this);
        chip->show();
    }
    place();
    updateGeometry();
}

// A line of n chips needs n cells and n - 1 gaps, which is why one gap is added to the width
// before dividing. With cells of 90 and gaps of 4, a width of 474 gives 478 / 94 = 5 columns,
// which fill 466. At least one column is returned, so callers can divide by it even when the width
// is below one chip.
int SeasonChipGrid::columns(int width) const
{
    const int cell = m_chips.isEmpty() ? season_plan_weeks_view::kChipColumn
                                       : std::max(season_plan_weeks_view::kChipColumn, m_chips.front()->sizeHint().width());
    return std::max(1, (width + season_plan_weeks_view::kSpacing) / (cell + season_plan_weeks_view::kSpacing));
}

int SeasonChipGrid::heightForWidth(int width) const
{
    if (m_chips.isEmpty())
        return 0;
    const int cols = columns(width);
    // Rounds up: 7 chips in 3 columns give (7 + 2) / 3 = 3 lines, and at a chip height of 50 the
    // result is 3 * 50 + 2 * 4 = 158.
    const int lines = int((m_chips.size() + cols - 1) / cols);
    const int h = m_chips.front()->sizeHint().height();
    return lines * h + (lines - 1) * season_plan_weeks_view::kSpacing;
}

QSize SeasonChipGrid::sizeHint() const
{
    const int w = m_chips.isEmpty() ? 0 : m_chips.front()->sizeHint().width();
    // The preferred width puts all chips on one line; seven chips of 90 ask for 658, which
    // columns() turns back into 7.
    const int width = int(m_chips.size()) * (w + season_plan_weeks_view::kSpacing);
    return {width, heightForWidth(width)};
}

// One chip wide and as tall as the resulting single column. weeksWidthBeside() relies on this
// width when it adds room for three more chips.
QSize SeasonChipGrid::minimumSizeHint() const
{
    const int w = m_chips.isEmpty() ? 0 : m_chips.front()->sizeHint().width();
    return {w, heightForWidth(w)};
}

void SeasonChipGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SeasonChipGrid::place()
{
    if (m_chips.isEmpty())
        return;
    const int cols = columns(width());
    const QSize size = m_chips.front()->sizeHint();
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const int c = int(i % cols);
        const int r = int(i / cols);
        m_chips[i]->setGeometry(c * (size.width() + season_plan_weeks_view::kSpacing),
                                r * (size.height() + season_plan_weeks_view::kSpacing), size.width(), size.height());
    }
    const int wanted = heightForWidth(width());
    // A new width can change the number of lines. Asking for a new layout when the height does not
    // match lets the row grow or shrink; once they agree, no further request is made.
    if (height() != wanted)
        updateGeometry();
}

// ----- the view ------------------------------------------------------------------------------

SeasonPlanWeeksView::SeasonPlanWeeksView(StoreFace& store, const QUuid& planID,
                                         std::function<std::optional<QUuid>()> selectedDay, DayBinding selectDay,
                                         double zoom, QWidget* parent)
    : QWidget(parent), m_store(store), m_planID(planID), m_selectedDay(std::move(selectedDay)),
      m_selectDay(std::move(selectDay)), m_zoom(zoom)
{
    setObjectName(QStringLiteral("seasonPlanWeeksView"));
    using namespace season_plan_weeks_view;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    outer->addWidget(m_split);
    // The view's own minimum is the stacked one (see minimumSizeHint).
    outer->setSizeConstraint(QLayout::SetNoConstraint);

    auto* weeksScroll = new QScrollArea(m_split);
    m_weeksScroll = weeksScroll;
    weeksScroll->setWidgetResizable(true);
    weeksScroll->setFrameShape(QFrame::NoFrame);
    weeksScroll->setMinimumWidth(kit::zoomedPixels(season_plan_weeks_view::kWeeksMinimum, zoom));
    auto* weeks = new QWidget(weeksScroll);
    auto* column = new QVBoxLayout(weeks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tileRow = new QHBoxLayout();
    const int ten = kit::zoomedPixels(10, zoom);
    tileRow->setContentsMargins(ten, ten, ten, ten);
    tileRow->setSpacing(10);
    // refresh() fills m_tiles by index, so this order has to stay in step with the values it sets.
    const struct {
        const char* title;
        const char* icon;
    } tileInfo[] = {{"Weeks", "calendar"}, {"Planned yards", "figure.pool.swim"}, {"Practices", "list.bullet.rectangle"}};
    for (const auto& t : tileInfo) {
        auto* tile = new StatTile(QString::fromLatin1(t.title), QStringLiteral("0"), QString::fromLatin1(t.icon),
                                  StatTone::brand, false, weeks);
        tile->setZoom(zoom);
        tileRow->addWidget(tile);
        m_tiles.push_back(tile);
    }
    column->addLayout(tileRow);
    column->addWidget(kit::divider(Qt::Horizontal, weeks));

    auto* header = new QWidget(weeks);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(ten, kit::zoomedPixels(4, zoom), ten, kit::zoomedPixels(4, zoom));
    headerRow->setSpacing(8);
    const QFont headFont = kit::font(kit::captionSize, zoom, QFont::DemiBold);
    // Widths, margins and the spacing of 8 repeat those in buildRow(); change both together or the
    // headings drift off their columns. A width of 0 marks the column that takes the remaining
    // room.
    const struct {
        const char* title;
        int width;
        Qt::Alignment align;
    } columns[] = {{"Wk", 28, Qt::AlignRight}, {"Starts", 70, Qt::AlignLeft}, {"Phase", 130, Qt::AlignLeft},
                   {"Target", 60, Qt::AlignRight}, {"Actual", 60, Qt::AlignRight}, {"Days", 0, Qt::AlignLeft}};
    for (const auto& c : columns) {
        QLabel* l = label(localized(QString::fromLatin1(c.title)), header, headFont);
        kit::setTextColor(l, kit::secondaryText(palette()));
        l->setAlignment(c.align | Qt::AlignVCenter);
        if (c.width > 0)
            l->setFixedWidth(kit::zoomedPixels(c.width, zoom));
        headerRow->addWidget(l, c.width > 0 ? 0 : 1);
    }
    column->addWidget(header);
    column->addWidget(kit::divider(Qt::Horizontal, weeks));
    m_rowsHolder = new QWidget(weeks);
    m_rows = new QVBoxLayout(m_rowsHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_rowsHolder);
    column->addStretch(1);
    weeksScroll->setWidget(weeks);

    m_dayScroll = new QScrollArea(m_split);
    m_dayScroll->setWidgetResizable(true);
    m_dayScroll->setFrameShape(QFrame::NoFrame);
    m_dayScroll->setMinimumWidth(kit::zoomedPixels(season_plan_weeks_view::kDayMinimum, zoom));
    // Index 0 must be the weeks and index 1 the day: splitStacked() and arrange() address the two
    // sides by position.
    m_split->addWidget(weeksScroll);
    m_split->addWidget(m_dayScroll);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    m_split->setSizes({kit::zoomedPixels(700, zoom), kit::zoomedPixels(380, zoom)});

    // Runs last since it needs the tiles, the row layout and the day's scroll area.
    refresh();
}

QSize SeasonPlanWeeksView::minimumSizeHint() const
{
    using namespace season_plan_weeks_view;
    // The wider of the two minimums is enough, since arrange() stacks the sides when they do not
    // fit next to each other.
    return {kit::zoomedPixels(std::max(kWeeksMinimum, kDayMinimum), m_zoom), kit::zoomedPixels(320, m_zoom)};
}

void SeasonPlanWeeksView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

int SeasonPlanWeeksView::weeksWidthBeside() const
{
    using namespace season_plan_weeks_view;
    const QWidget* weeks = m_weeksScroll->widget();
    int chip = kit::zoomedPixels(kChipColumn, m_zoom);
    if (!m_shown.empty() && !m_shown.front().chips.isEmpty())
        chip = std::max(chip, m_shown.front().chips.front()->sizeHint().width());
    // The content's least width holds one chip a line.
    const int content = weeks ? weeks->minimumSizeHint().width() : kit::zoomedPixels(kWeeksMinimum, m_zoom);
    const int bar = m_weeksScroll->verticalScrollBar()->sizeHint().width();
    // The content's minimum already has one chip, so three more with their gaps make four chips a
    // line the least for lying side by side. With content of 500, chips of 90 and a bar of 15 this
    // is 500 + 3 * 94 + 15 = 797.
    return std::max(kit::zoomedPixels(kWeeksMinimum, m_zoom), content + 3 * (chip + kSpacing) + bar);
}

void SeasonPlanWeeksView::arrange()
{
    using namespace season_plan_weeks_view;
    const int dayMinimum = kit::zoomedPixels(kDayMinimum, m_zoom);
    const int handle = m_split->handleWidth();
    const int weeksNeed = weeksWidthBeside();
    const bool beside = width() >= weeksNeed + dayMinimum + handle;
    const Qt::Orientation wanted = beside ? Qt::Horizontal : Qt::Vertical;
    const bool turned = m_split->orientation() != wanted;
    if (turned)
        m_split->setOrientation(wanted);
    if (!beside) {
        // Returns with m_fitDay untouched, so a pending fit is carried out the next time the sides
        // lie next to each other.
        season_plan_weeks_view::splitStacked(m_split, height());
        return;
    }
    // Beside: the day as wide as what it shows (a day to pick, its least;
    // a practice, up to 380), never taking the weeks' room; the weeks the
    // rest. A width the user dragged stays while the weeks keep theirs.
    const int room = width() - handle;
    int day = dayMinimum;
    if (m_dayPane)
        day = std::clamp(m_dayPane->sizeHint().width(), dayMinimum, kit::zoomedPixels(380, m_zoom));
    // Because width() covers weeksNeed, dayMinimum and the handle here, room - weeksNeed is at
    // least dayMinimum. At a width of 1200 with a handle of 5 and weeksNeed 800, a day wanting 350
    // gets it and the weeks 845; with weeksNeed 850, a day wanting 380 gets 345.
    day = std::min(day, room - weeksNeed);
    const QList<int> sizes = m_split->sizes();
    if (turned || m_fitDay || sizes.value(0) < weeksNeed || sizes.value(1) < dayMinimum)
        m_split->setSizes({room - day, day});
    m_fitDay = false;
}

void SeasonPlanWeeksView::scheduleRefresh()
{
    m_refreshLater.schedule();
}

QList<SeasonDayChip*> SeasonPlanWeeksView::chips() const
{
    // Searches the whole tree under the holder. The order follows the child widgets, so after a
    // row was rebuilt it need not be week order.
    return m_rowsHolder->findChildren<SeasonDayChip*>();
}

void SeasonPlanWeeksView::refresh()
{
    using namespace season_plan_weeks_view;
    const SeasonPlanRecord plan = seasonPlanOrDefault(m_store, m_planID);
    const std::optional<QUuid> selected = m_selectedDay();
    const SeasonPlanWeeksModel::Tiles tiles = SeasonPlanWeeksModel::tiles(plan);
    m_tiles[0]->setValue(tiles.weeks);
    m_tiles[1]->setValue(tiles.plannedYards);
    m_tiles[2]->setValue(tiles.practices);

    const std::vector<SeasonPlanWeeksModel::WeekRow> weeks = SeasonPlanWeeksModel::rows(plan, selected);
    // Rows are matched to weeks by position. An equal week is left alone, a week whose chips alone
    // differ, such as after a new selection, is repainted in place, and other changes rebuild the
    // row.
    const size_t kept = std::min(weeks.size(), m_shown.size());
    for (size_t i = 0; i < kept; ++i) {
        ShownWeek& shown = m_shown[i];
        const SeasonPlanWeeksModel::WeekRow& week = weeks[i];
        if (shown.data == week)
            continue;
        if (season_plan_weeks_view::sameExceptChipFaces(shown.data, week)) {
            for (qsizetype c = 0; c < shown.chips.size(); ++c)
                shown.chips[c]->setChip(week.chips[size_t(c)]);
            shown.data = week;
            continue;
        }
        ShownWeek fresh = buildRow(week);
        // The fresh row goes in at the old one's position, ahead of the divider that follows it;
        // deleting the old widget takes it and its chips out of the layout. The divider is kept,
        // so its pointer has to be copied before the assignment overwrites shown.
        const int at = m_rows->indexOf(shown.row);
        m_rows->insertWidget(at, fresh.row);
        delete shown.row;
        fresh.divider = shown.divider;
        shown = std::move(fresh);
    }
    // Weeks gone from the end of the plan take their row and divider with them.
    while (m_shown.size() > weeks.size()) {
        delete m_shown.back().row;
        delete m_shown.back().divider;
        m_shown.pop_back();
    }
    for (size_t i = kept; i < weeks.size(); ++i) {
        ShownWeek fresh = buildRow(weeks[i]);
        m_rows->addWidget(fresh.row);
        fresh.divider = kit::divider(Qt::Horizontal, m_rowsHolder);
        m_rows->addWidget(fresh.divider);
        m_shown.push_back(std::move(fresh));
    }
    // Must come before arrange(), which reads the day pane's width and m_fitDay, both updated
    // here.
    refreshDay(plan);
    // New rows change the height the weeks need. Rows just added are shown
    // on the next turn of the event loop and count for nothing until then:
    // measured now, a season of 17 weeks was given the height of none.
    // The chips' width, a day picked or not: laid out again now and once
    // the new rows are shown.
    arrange();
    // Passing this as context cancels the call if the view is destroyed first.
    QTimer::singleShot(0, this, [this] { arrange(); });
}

void SeasonPlanWeeksView::dropRows()
{
    // Deleting a row deletes its child widgets, chips included, so the list has to be cleared at
    // once to leave no dangling pointers. The next refresh() then finds nothing to reuse and
    // builds all weeks anew.
    for (ShownWeek& shown : m_shown) {
        delete shown.row;
        delete shown.divider;
    }
    m_shown.clear();
}

void SeasonPlanWeeksView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The rows hold colours resolved for the old scheme: build them again.
    if (event->type() == QEvent::PaletteChange && !m_shown.empty()) {
        dropRows();
        scheduleRefresh();
    }
}

SeasonPlanWeeksView::ShownWeek SeasonPlanWeeksView::buildRow(const SeasonPlanWeeksModel::WeekRow& week)
{
    using namespace season_plan_weeks_view;
    ++m_rowsBuilt;
    const QFont digits = monoDigits(kit::bodySize, m_zoom);
    const QFont small = kit::font(kit::captionSize, m_zoom);
    ShownWeek shown;
    // Kept as the state the next refresh() compares with. Adding the row to the layout and setting
    // its divider are left to the caller.
    shown.data = week;
    auto* row = new QWidget(m_rowsHolder);
    shown.row = row;
    auto* line = new QHBoxLayout(row);
    const int ten = kit::zoomedPixels(10, m_zoom);
    line->setContentsMargins(ten, kit::zoomedPixels(5, m_zoom), ten, kit::zoomedPixels(5, m_zoom));
    line->setSpacing(8);
    // Fixed widths keep the columns of separate rows aligned, since each row has a layout of its
    // own.
    const auto cell = [&](QWidget* w, int width) {
        w->setFixedWidth(kit::zoomedPixels(width, m_zoom));
        line->addWidget(w, 0, Qt::AlignTop);
    };
    QLabel* number = label(week.weekNumber, row, digits);
    number->setAlignment(Qt::AlignRight | Qt::AlignTop);
    cell(number, 28);
    cell(label(week.starts, row, small), 70);
    auto* phase = new QWidget(row);
    auto* phaseLines = new QVBoxLayout(phase);
    phaseLines->setContentsMargins(0, 0, 0, 0);
    phaseLines->setSpacing(1);
    QLabel* phaseText = label(week.phase, phase, kit::font(kit::bodySize, m_zoom));
    kit::setTextColor(phaseText, week.phaseColor->resolved(this));
    phaseLines->addWidget(phaseText);
    if (week.adaptation) {
        QLabel* adaptation = label(localized(QStringLiteral("adaptation")), phase,
                                   kit::font(kit::captionSize, m_zoom, QFont::Medium));
        kit::setTextColor(adaptation, kit::secondaryText(palette()));
        phaseLines->addWidget(adaptation);
    }
    cell(phase, 130);
    QLabel* target = label(week.target, row, digits);
    target->setAlignment(Qt::AlignRight | Qt::AlignTop);
    cell(target, 60);
    QLabel* actual = label(week.actual, row, digits);
    actual->setAlignment(Qt::AlignRight | Qt::AlignTop);
    actual->setObjectName(week.offTarget ? QStringLiteral("offTargetActual") : QStringLiteral("actual"));
    actual->setToolTip(localized(QStringLiteral("Planned yardage vs. the week's target")));
    if (week.offTarget)
        kit::setTextColor(actual, offTargetColor().resolved(this));
    cell(actual, 60);
    auto* grid = new SeasonChipGrid(row);
    for (const SeasonPlanWeeksModel::Chip& c : week.chips) {
        auto* chip = new SeasonDayChip(c, m_zoom, grid);
        // The refresh is scheduled, not called: it may delete the row this chip sits in, and the
        // chip is still inside its mouse handler.
        connect(chip, &SeasonDayChip::clicked, this, [this](const QUuid& id) {
            m_selectDay(id);
            m_refreshLater.schedule();
        });
        // Same order as week.chips, which refresh() relies on when it pairs chips with their new
        // data by index.
        shown.chips.append(chip);
    }
    grid->setChips(shown.chips);
    line->addWidget(grid, 1);
    return shown;
}

void SeasonPlanWeeksView::refreshDay(const SeasonPlanRecord& plan)
{
    const std::optional<SeasonPlanWeeksModel::DayDetail> day = SeasonPlanWeeksModel::dayDetail(plan, m_selectedDay());
    // A day picked or put away changes how wide the day wants to be.
    if ((m_dayPane && m_dayPane->property("qvlPicked").toBool()) != day.has_value())
        m_fitDay = true;
    // takeWidget() hands the old pane back without deleting it. deleteLater() waits for the event
    // loop, so a pane whose child is still handling an event is not destroyed under it.
    QWidget* old = m_dayScroll->takeWidget();
    if (old)
        old->deleteLater();
    auto* pane = new QWidget();
    pane->setObjectName(QStringLiteral("seasonDayPane"));
    m_dayPane = pane;
    // Read back by the next refreshDay() to tell whether a day was picked or put away. Moving from
    // one picked day to another leaves m_fitDay alone, and a dragged width with it.
    pane->setProperty("qvlPicked", day.has_value());
    auto* column = new QVBoxLayout(pane);
    if (!day) {
        column->setContentsMargins(0, 0, 0, 0);
        auto* empty = new EmptyState(QStringLiteral("hand.tap"), QStringLiteral("Pick a day"),
                                     QStringLiteral("Click a day in the weeks table to read its generated practice."),
                                     pane);
        empty->setZoom(m_zoom);
        column->addWidget(empty);
        m_dayScroll->setWidget(pane);
        return;
    }
    using season_plan_weeks_view::label;
    const int twelve = kit::zoomedPixels(12, m_zoom);
    column->setContentsMargins(twelve, twelve, twelve, twelve);
    column->setSpacing(8);
    QLabel* title = label(day->title, pane, kit::font(kit::headlineSize, m_zoom, QFont::Bold));
    title->setObjectName(QStringLiteral("dayTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    auto* zoneRow = new QHBoxLayout();
    QLabel* zone = label(day->zone, pane, kit::font(kit::bodySize, m_zoom, QFont::DemiBold));
    kit::setTextColor(zone, day->zoneColor->resolved(this));
    QLabel* purpose = label(day->purpose, pane, kit::font(kit::bodySize, m_zoom));
    kit::setTextColor(purpose, kit::secondaryText(palette()));
    zoneRow->addWidget(zone);
    zoneRow->addWidget(purpose);
    zoneRow->addStretch(1);
    column->addLayout(zoneRow);
    const QFont small = kit::font(kit::captionSize, m_zoom);
    // Empty text adds no label, which is how optional lines such as the meet or the day off drop
    // out without leaving a gap.
    const auto addLine = [&](const QString& text, const QFont& font, const QColor& color, const QString& name) {
        if (text.isEmpty())
            return;
        QLabel* l = label(text, pane, font);
        l->setObjectName(name);
        l->setWordWrap(true);
        kit::setTextColor(l, color);
        column->addWidget(l);
    };
    const QColor secondary = kit::secondaryText(palette());
    addLine(day->targetLine, small, secondary, QStringLiteral("dayTarget"));
    addLine(day->meetLine, kit::font(kit::bodySize, m_zoom), meetInkColor().resolved(this), QStringLiteral("dayMeet"));
    addLine(day->dayOffLine, kit::font(kit::bodySize, m_zoom), secondary, QStringLiteral("dayOff"));
    addLine(day->description, small, secondary, QStringLiteral("dayDescription"));
    for (const SeasonPlanWeeksModel::PracticeCard& info : day->cards) {
        auto* card = new FormCard(info.title, info.subtitle, pane);
        card->setZoom(m_zoom);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(std::max(1, kit::zoomedPixels(kit::captionSize, m_zoom)));
        QLabel* text = label(info.text, card, mono);
        text->setObjectName(QStringLiteral("practiceText"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        card->contentLayout()->addWidget(text);
        auto* copy = new QPushButton(localized(QStringLiteral("Copy text")), card);
        copy->setObjectName(QStringLiteral("copyPracticeText"));
        copy->setFont(small);
        // The lambda keeps its own copy, as the day detail is gone when the button is clicked.
        const QString copied = info.text;
        connect(copy, &QPushButton::clicked, this, [copied] { QApplication::clipboard()->setText(copied); });
        card->contentLayout()->addWidget(copy, 0, Qt::AlignLeft);
        column->addWidget(card);
    }
    addLine(day->restText, kit::font(kit::bodySize, m_zoom), secondary, QStringLiteral("dayRest"));
    column->addStretch(1);
    // A widget given to QScrollArea before its layout exists stays invisible, so the call comes
    // last. The scroll area owns the pane from here on.
    m_dayScroll->setWidget(pane);
}

} // namespace qvl
