/*
 * Shows the practice entries of one day as a list with a text preview, between a header and a bar
 * of commands. PracticeManagerModel holds the day and the selection: commands go to it through
 * run(), which then calls the owner's callback, and refresh() brings its state back into the
 * widgets. The list model keeps entries and their texts in parallel, and the delegate paints
 * straight from it. Changes to the list made by the panel itself are wrapped in m_applying, so
 * they aren't taken for a choice by the user.
 */
#include "views/training/practice/practice_day_panel.h"

#include "analysis/practice/practice_text.h"
#include "model/localization.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace practice_day_panel {
namespace {

// Button and menu texts show "&" as typed.
QString buttonText(const QString& text)
{
    // Qt reads a single "&" as the mark of a shortcut letter, so "Kick & Pull" has to be set as
    // "Kick && Pull".
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A small bordered button with its symbol beside the text. Tool buttons
// are as wide as their text needs, which keeps the panel's rows within its
// narrowest width.
QToolButton* smallButton(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(buttonText(text));
    // The accessible name takes the plain text, without the doubled "&".
    button->setAccessibleName(text);
    if (!symbol.isEmpty()) {
        // Only the symbol's name is kept here. The icon depends on zoom and palette, so setZoom()
        // draws it from this property.
        button->setProperty("symbol", symbol);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

// A row of buttons that goes on to a second line when the panel is too
// narrow for all of them, so that each keeps the width of its words.
class WrappingRow : public QLayout {
public:
    explicit WrappingRow(int spacing) { setSpacing(spacing); setContentsMargins(0, 0, 0, 0); }
    ~WrappingRow() override
    {
        // A layout owns its items, and QLayout doesn't delete those of a subclass. The widgets
        // behind them belong to their parent and are not touched.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items << item; }
    int count() const override { return int(m_items.size()); }
    // QList::value gives null past the end, which is how Qt's walk over a layout's items knows
    // when to stop.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        // Null for a bad index also ends the loop in the destructor.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A trial run of place() that moves nothing. Measuring and placing share one routine, so the
    // height reserved is the height used.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        // The base class stores the rectangle that geometry() reports.
        QLayout::setGeometry(rect);
        place(rect, true);
    }
    QSize sizeHint() const override
    {
        // The preferred size is one line with everything on it: widths of 60, 120 and 100 with a
        // spacing of 6 give 60 + 6 + 120 + 6 + 100 = 292. Empty items, such as hidden buttons,
        // take neither width nor spacing.
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty())
                continue;
            width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        return {width, height};
    }
    QSize minimumSize() const override
    {
        // The row can shrink to its widest single item, with one button per line. Reporting the
        // full width here would keep the panel from getting narrow and the row from ever wrapping.
        QSize least;
        for (QLayoutItem* item : m_items) {
            if (!item->isEmpty())
                least = least.expandedTo(item->sizeHint());
        }
        return least;
    }

private:
    // Lays the items out in `rect` (when `apply`), and returns the height
    // they take.
    int place(const QRect& rect, bool apply) const
    {
        // Example with a width of 200, a spacing of 6 and items of 60, 120 and 100, all 24 high:
        // the first two end at 60 and 186, the third would run from 192 to 292, so it starts a new
        // line at y = 30. The height returned is 54.
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty())
                continue;
            const QSize size = item->sizeHint();
            // The first item of a line stays there even when it is too wide, otherwise it would
            // wrap again and leave an empty line. The + 1 is needed because QRect::right() is one
            // less than x plus width.
            if (x > rect.x() && x + size.width() > rect.right() + 1) {
                x = rect.x();
                y += lineHeight + spacing();
                lineHeight = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + spacing();
            lineHeight = std::max(lineHeight, size.height());
        }
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem*> m_items;
};

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace
} // namespace practice_day_panel

// ----- rows ------------------------------------------------------------------------

void PracticeDayListModel::setRows(const QList<PracticeCalendarEntry>& entries, const QList<PracticeEntryRowTexts>& texts)
{
    // Both lists must have the same length and order, because a row number indexes either one. The
    // reset drops the view's selection, so the caller has to apply it again.
    beginResetModel();
    m_entries = entries;
    m_texts = texts;
    endResetModel();
}

int PracticeDayListModel::rowOf(const QUuid& id) const
{
    // A linear search, which gives -1 for an ID that isn't on the shown day.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id)
            return int(i);
    }
    return -1;
}

int PracticeDayListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PracticeDayListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The delegate paints the row itself, so this text serves what reads the model instead,
        // such as screen readers and the view's keyboard search.
        return m_texts[index.row()].title;
    case IdRole:
        return m_entries[index.row()].id;
    default:
        return {};
    }
}

// ----- delegate --------------------------------------------------------------------

QSize PracticeEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Must keep up with paint(). The fixed parts here are 2 × 2 + 4 × 2 + 2 + 2 = 16 before zoom;
    // paint() uses 6 above, 2 between the lines, 2 in the badge and 4 below, 14 in all, so 2 are
    // to spare. The index is ignored, which is what lets the list treat all rows as equally high.
    const double z = m_zoom;
    const QFontMetricsF title(kit::font(kit::bodySize, z, QFont::Medium));
    const QFontMetricsF caption(kit::font(kit::captionSize, z, QFont::Medium));
    const double height = kit::zoomed(2, z) * 2 + kit::zoomed(4, z) * 2 + title.height() + kit::zoomed(2, z)
        + caption.height() + kit::zoomed(2, z);
    // Rounded up, so that a fraction of a pixel doesn't cut into the second line.
    return {option.rect.width(), int(std::ceil(height))};
}

void PracticeEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The texts come from the list model's own accessor, not through data(). With a proxy model in
    // between, the cast fails and the row stays unpainted.
    const auto* rows = qobject_cast<const PracticeDayListModel*>(index.model());
    if (!rows)
        return;
    const PracticeEntryRowTexts& row = rows->texts(index.row());
    const double z = m_zoom;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    if (selected) {
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        painter->fillRect(option.rect, pal.color(group, QPalette::Highlight));
    }
    // On a selected row every text and symbol takes the highlighted text colour, because the grey
    // and accent tones are chosen for the normal background.
    const QColor primary = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    const QColor secondary = selected ? primary : kit::secondaryText(pal);
    const QColor tertiary = selected ? primary : kit::tertiaryText(pal);
    const QColor accent = selected ? primary : kit::accent(pal);

    const QRectF area = QRectF(option.rect).adjusted(kit::zoomed(8, z), kit::zoomed(6, z), -kit::zoomed(8, z), -kit::zoomed(4, z));
    const QFont titleFont = kit::font(kit::bodySize, z, QFont::Medium);
    const QFontMetricsF titleMetrics(titleFont);

    // Source symbol in an 18-point column, at the top of the row.
    const double iconColumn = kit::zoomed(18, z);
    const int iconSize = kit::zoomedPixels(14, z);
    const QIcon icon = kit::symbol(row.symbol, secondary, iconSize);
    icon.paint(painter, QRect(int(area.left() + (iconColumn - iconSize) / 2),
                              int(area.top() + (titleMetrics.height() - iconSize) / 2), iconSize, iconSize));

    // Yards at the trailing edge, level with the title.
    double right = area.right();
    // Yards are measured and drawn before the title, which gets only the width that is left; a
    // long title is cut short and never runs into the number.
    if (!row.yards.isEmpty()) {
        const QFont yardsFont = kit::font(kit::bodySize, z);
        const QFontMetricsF yardsMetrics(yardsFont);
        const double w = yardsMetrics.horizontalAdvance(row.yards);
        painter->setFont(yardsFont);
        painter->setPen(secondary);
        painter->drawText(QRectF(right - w, area.top(), w, titleMetrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                          row.yards);
        right -= w + kit::zoomed(8, z);
    }

    const double left = area.left() + iconColumn + kit::zoomed(8, z);
    // In a very narrow panel the symbol and the yards can use up the whole row; the width then
    // stops at 0 and doesn't turn negative.
    const double textWidth = std::max(0.0, right - left);
    painter->setFont(titleFont);
    painter->setPen(primary);
    painter->drawText(QRectF(left, area.top(), textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(row.title, Qt::ElideRight, textWidth));

    // Detail line: badge, group, session, team; absent items take no space.
    const double top = area.top() + titleMetrics.height() + kit::zoomed(2, z);
    double x = left;
    const QFont badgeFont = kit::font(kit::captionSize, z, QFont::Medium);
    const QFontMetricsF badgeMetrics(badgeFont);
    const double badgeHeight = badgeMetrics.height() + kit::zoomed(2, z);
    // The 8 are 4 of padding on each side of the text. A badge wider than the text column is held
    // to it, and its label is shortened below.
    const double badgeWidth = std::min(badgeMetrics.horizontalAdvance(row.badge) + kit::zoomed(8, z), textWidth);
    const QRectF badge(x, top, badgeWidth, badgeHeight);
    QPainterPath outline;
    // The inset of 0.25 is half the pen's width of 0.5, so the outline lies wholly inside the
    // badge.
    outline.addRoundedRect(badge.adjusted(0.25, 0.25, -0.25, -0.25), kit::zoomed(3, z), kit::zoomed(3, z));
    painter->setPen(QPen(practice_day_panel::withAlpha(accent, 0.6), 0.5));
    painter->drawPath(outline);
    painter->setFont(badgeFont);
    painter->setPen(accent);
    painter->drawText(badge.adjusted(kit::zoomed(4, z), 0, -kit::zoomed(4, z), 0), Qt::AlignCenter,
                      badgeMetrics.elidedText(row.badge, Qt::ElideRight, badge.width() - kit::zoomed(8, z)));
    x += badge.width() + kit::zoomed(6, z);

    // Draws one piece of the detail line and moves x past it, so the order of the calls is the
    // order on screen and earlier pieces get the room first. The limit is the title's right edge,
    // so this line also stays clear of the yards column.
    const auto item = [&](const QString& text, const QFont& font, const QColor& color) {
        if (text.isEmpty() || x >= left + textWidth)
            return;
        const QFontMetricsF metrics(font);
        const double room = left + textWidth - x;
        const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRectF(x, top, room, badgeHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += metrics.horizontalAdvance(shown) + kit::zoomed(6, z);
    };
    const QFont caption = kit::font(kit::captionSize, z);
    item(row.group, caption, secondary);
    item(row.session, kit::font(kit::captionSize, z, QFont::DemiBold), primary);
    item(row.team, caption, tertiary);
    painter->restore();
}

// ----- panel -----------------------------------------------------------------------

PracticeDayPanel::PracticeDayPanel(PracticeManagerModel& model, std::function<void()> changed, QWidget* parent)
    : QWidget(parent), m_model(model), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("practiceDayPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The header, the list and the action bar all have to exist before setZoom() at the end, which
    // styles each of them and then fills them through refresh().
    auto* header = new QWidget(this);
    buildHeader(header);
    layout->addWidget(header);
    layout->addWidget(kit::divider(Qt::Horizontal, this));

    m_content = new QStackedWidget(this);
    m_empty = new EmptyState(QStringLiteral("calendar.badge.plus"), QStringLiteral("No practice"),
                             QStringLiteral("Write one, generate one, or import a photo of a handwritten practice "
                                            "for this day."),
                             m_content);
    m_content->addWidget(m_empty);

    m_listPane = new QWidget(m_content);
    auto* listLayout = new QVBoxLayout(m_listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_list = new QListView(m_listPane);
    m_list->setObjectName(QStringLiteral("practiceDayList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Valid because the delegate's height depends on the zoom alone, not on the row.
    m_list->setUniformItemSizes(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setFrameShape(QFrame::NoFrame);
    m_rows = new PracticeDayListModel(m_list);
    m_delegate = new PracticeEntryDelegate(m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(m_delegate);
    listLayout->addWidget(m_list, 1);
    m_previewDivider = kit::divider(Qt::Horizontal, m_listPane);
    listLayout->addWidget(m_previewDivider);
    m_preview = new QPlainTextEdit(m_listPane);
    m_preview->setObjectName(QStringLiteral("practicePreview"));
    m_preview->setReadOnly(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_preview->setFrameShape(QFrame::NoFrame);
    m_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listLayout->addWidget(m_preview);
    m_content->addWidget(m_listPane);
    layout->addWidget(m_content, 1);

    layout->addWidget(kit::divider(Qt::Horizontal, this));
    auto* bar = new QWidget(this);
    buildActionBar(bar);
    layout->addWidget(bar);

    // The selection model is created by setModel(), so this connection has to come after it, and
    // has to be made again if the model is ever replaced.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PracticeDayPanel::listSelectionChanged);
    // Opens the row that was clicked, whatever else is selected. The ID is read first, because the
    // action can lead to a reset of the rows that makes the index stale.
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        const QUuid id = index.data(PracticeDayListModel::IdRole).toUuid();
        run([this, id] { m_model.openEntry({id}); });
    });
    // The point is in the viewport's coordinates, which suits indexAt() but means the viewport,
    // not the list, must map it to the screen.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        QMenu menu(this);
        fillContextMenu(menu, contextTargets(point));
        menu.exec(m_list->viewport()->mapToGlobal(point));
    });
    ListKeyCommands::install(
        m_list, [this] { run([this] { m_model.requestDelete(m_model.selectedEntries()); }); },
        [this] { run([this] { m_model.editSelectedEntry(); }); });
    // Also does the first refresh, so the panel is filled once the constructor returns.
    setZoom(1.0);
}

void PracticeDayPanel::buildHeader(QWidget* header)
{
    auto* column = new QVBoxLayout(header);
    // setZoom() finds this layout by its name to set margins and spacing; renaming it here alone
    // would silently leave them unscaled.
    column->setObjectName(QStringLiteral("dayHeaderLayout"));
    m_date = new QLabel(header);
    m_date->setObjectName(QStringLiteral("practiceDayTitle"));
    // QLabel would otherwise guess the format and could take text with angle brackets for markup.
    m_date->setTextFormat(Qt::PlainText);
    m_summary = new QLabel(header);
    m_summary->setObjectName(QStringLiteral("practiceDaySummary"));
    m_summary->setTextFormat(Qt::PlainText);
    kit::setTextColor(m_summary, kit::secondaryText(palette()));
    column->addWidget(m_date);
    column->addWidget(m_summary);

    auto* buttons = new practice_day_panel::WrappingRow(6);
    m_new = practice_day_panel::smallButton(QStringLiteral("plus"), localized(QStringLiteral("New")), header);
    m_generate = practice_day_panel::smallButton(QStringLiteral("wand.and.stars"),
                                                 localized(QStringLiteral("Generate practice…")), header);
    m_import = practice_day_panel::smallButton(QStringLiteral("camera"),
                                               localized(QStringLiteral("Import from a photo…")), header);
    connect(m_new, &QToolButton::clicked, this, [this] { run([this] { m_model.newPractice(); }); });
    connect(m_generate, &QToolButton::clicked, this, [this] { run([this] { m_model.openGenerate(); }); });
    connect(m_import, &QToolButton::clicked, this, [this] { run([this] { m_model.openPhotoImport(); }); });
    buttons->addWidget(m_new);
    buttons->addWidget(m_generate);
    buttons->addWidget(m_import);
    column->addLayout(buttons);
}

void PracticeDayPanel::buildActionBar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setObjectName(QStringLiteral("dayActionLayout"));
    row->setSpacing(6);
    // An empty symbol name gives a button with text only; setZoom() then skips its icon.
    m_edit = practice_day_panel::smallButton({}, localized(QStringLiteral("Edit…")), bar);
    m_duplicate = practice_day_panel::smallButton({}, localized(QStringLiteral("Duplicate")), bar);
    m_copy = practice_day_panel::smallButton({}, localized(QStringLiteral("Copy text")), bar);
    m_delete = practice_day_panel::smallButton({}, localized(QStringLiteral("Delete")), bar);
    m_delete->setObjectName(QStringLiteral("destructive"));
    m_print = practice_day_panel::smallButton(QStringLiteral("printer"), localized(QStringLiteral("Print")), bar);
    m_print->setObjectName(QStringLiteral("practicePrintDay"));
    connect(m_edit, &QToolButton::clicked, this, [this] { run([this] { m_model.editSelectedEntry(); }); });
    connect(m_duplicate, &QToolButton::clicked, this,
            [this] { run([this] { m_model.duplicateEntries(m_model.selectedEntries()); }); });
    // Does nothing to the clipboard unless the model names one selected entry, though the owner's
    // callback still runs.
    connect(m_copy, &QToolButton::clicked, this, [this] {
        run([this] {
            if (const auto entry = m_model.selectedEntry())
                m_model.copyEntryText(*entry);
        });
    });
    connect(m_delete, &QToolButton::clicked, this,
            [this] { run([this] { m_model.requestDelete(m_model.selectedEntries()); }); });
    connect(m_print, &QToolButton::clicked, this, [this] { run([this] { m_model.printDay(); }); });
    row->addWidget(m_edit);
    row->addWidget(m_duplicate);
    row->addWidget(m_copy);
    row->addWidget(m_delete);
    row->addStretch(1);
    row->addWidget(m_print);
}

// Sets everything that depends on zoom or palette from scratch, so it can be called again with the
// same factor; changeEvent() uses it that way when the appearance changes.
void PracticeDayPanel::setZoom(double zoom)
{
    m_zoom = zoom;
    m_delegate->setZoom(zoom);
    m_empty->setZoom(zoom);
    if (auto* header = findChild<QVBoxLayout*>(QStringLiteral("dayHeaderLayout"))) {
        const int inset = kit::zoomedPixels(10, zoom);
        header->setContentsMargins(inset, inset, inset, inset);
        header->setSpacing(kit::zoomedPixels(6, zoom));
    }
    if (auto* bar = findChild<QHBoxLayout*>(QStringLiteral("dayActionLayout"))) {
        const int inset = kit::zoomedPixels(8, zoom);
        bar->setContentsMargins(inset, inset, inset, inset);
        bar->setSpacing(kit::zoomedPixels(6, zoom));
    }
    m_date->setFont(kit::font(kit::title3Size, zoom, QFont::DemiBold));
    m_summary->setFont(kit::font(kit::captionSize, zoom));
    const QFont controls = kit::font(kit::smallControlSize, zoom);
    const QColor ink = palette().color(QPalette::ButtonText);
    for (QToolButton* button : {m_new, m_generate, m_import, m_edit, m_duplicate, m_copy, m_delete, m_print}) {
        button->setFont(controls);
        const int icon = kit::zoomedPixels(13, zoom);
        button->setIconSize(QSize(icon, icon));
        const QString symbol = button->property("symbol").toString();
        // Symbols are drawn for one colour and one size, so they are made anew on each call and
        // not scaled.
        if (!symbol.isEmpty())
            button->setIcon(kit::symbol(symbol, ink, icon));
    }
    // The destructive command's title is red while it can act.
    QPalette red = m_delete->palette();
    // The disabled group is left out, so a Delete button that can't act keeps the usual grey.
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        red.setColor(group, QPalette::ButtonText, kit::isDark(palette()) ? QColor(0xff, 0x6b, 0x61) : QColor(0xd0, 0x31, 0x2d));
    m_delete->setPalette(red);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Kept at 1 or more, since QFont rejects a pixel size of zero.
    mono.setPixelSize(std::max(1, kit::zoomedPixels(kit::captionSize, zoom)));
    m_preview->setFont(mono);
    const int pad = kit::zoomedPixels(8, zoom);
    m_preview->document()->setDocumentMargin(pad);
    m_preview->setMinimumHeight(kit::zoomedPixels(120, zoom));
    m_preview->setMaximumHeight(kit::zoomedPixels(260, zoom));
    m_list->setFont(kit::font(kit::bodySize, zoom));
    // Rows change height with the zoom; uniform sizes are measured again.
    m_applying = true;
    // Dropping the selection here is not the user's doing, so m_applying keeps it from reaching
    // the model; the refresh() below selects the rows again.
    m_list->reset();
    m_applying = false;
    refresh();
}

// Palette events can arrive while the constructor is still running. m_print is the last widget
// built, so once it is set, all that setZoom() touches exists. m_restyling stops the loop that
// would arise if restyling raised another palette change.
void PracticeDayPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Symbols and the red title are drawn in the appearance's colours.
    if (event->type() == QEvent::PaletteChange && m_print && !m_restyling) {
        m_restyling = true;
        setZoom(m_zoom);
        m_restyling = false;
    }
}

// The owner's callback runs after the action, also when the action changed nothing, so the owner
// sees the model's final state.
void PracticeDayPanel::run(const std::function<void()>& action)
{
    action();
    if (m_changed)
        m_changed();
}

void PracticeDayPanel::refresh()
{
    refresh(m_model.dayEntries());
}

// Takes the day's entries as an argument, so a caller that already has them spares a second
// lookup. The steps depend on each other: rows first, then the selection on them, then the preview
// and the buttons that follow from that selection.
void PracticeDayPanel::refresh(const QList<PracticeCalendarEntry>& day)
{
    m_date->setText(m_model.dayTitle());
    m_summary->setText(PracticeManagerModel::daySummary(day));
    m_new->setEnabled(m_model.offersSheet(PracticeSheet::editor));
    m_generate->setEnabled(m_model.offersSheet(PracticeSheet::generate));
    m_import->setEnabled(m_model.offersSheet(PracticeSheet::photoImport)
                         && m_model.offersSheet(PracticeSheet::editor));

    QList<PracticeEntryRowTexts> texts;
    texts.reserve(day.size());
    for (const PracticeCalendarEntry& entry : day)
        texts.append(m_model.rowTexts(entry));
    if (day != m_rows->entries()) {
        // A reset loses the scroll position and the current row, so it is done only for a day
        // whose entries differ from those shown.
        m_applying = true;
        m_rows->setRows(day, texts);
        m_applying = false;
    }
    m_content->setCurrentWidget(day.isEmpty() ? static_cast<QWidget*>(m_empty) : m_listPane);
    applySelectionToList();

    // The preview needs one entry, which the model picks from the selection and this day; with
    // none, preview and divider are hidden.
    const std::optional<PracticeCalendarEntry> selected =
        PracticeManagerModel::targetEntry(m_model.selectedEntries(), day);
    m_previewDivider->setVisible(selected.has_value());
    m_preview->setVisible(selected.has_value());
    const QString previewText = selected ? practiceCalendarEntryFullText(*selected) : QString();
    // Setting the text again, even the same text, would drop the reader's scroll position and any
    // text marked for copying.
    if (m_preview->toPlainText() != previewText)
        m_preview->setPlainText(previewText);

    const PracticeEntryCommands commands = m_model.contextCommands(m_model.selectedEntries(), day);
    // The bar asks the same contextCommands() as the context menu, so the two agree on what a
    // selection allows.
    m_edit->setEnabled(commands.edit);
    m_duplicate->setEnabled(commands.duplicate);
    m_copy->setEnabled(commands.copyText);
    m_delete->setEnabled(commands.remove);
    m_delete->setText(practice_day_panel::buttonText(m_model.deleteButtonLabel()));
    m_print->setEnabled(m_model.offersPrint() && !day.isEmpty());
}

void PracticeDayPanel::applySelectionToList()
{
    m_applying = true;
    // All rows are collected first and set in one step, replacing the old selection. Selected IDs
    // from other days have no row here and are passed over; the model keeps them.
    QItemSelection selection;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (m_model.selectedEntries().contains(m_rows->entries()[row].id)) {
            const QModelIndex index = m_rows->index(row);
            selection.select(index, index);
        }
    }
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_applying = false;
}

void PracticeDayPanel::listSelectionChanged()
{
    if (m_applying)
        return;
    // The list shows one day; IDs selected on other days stay selected.
    QSet<QUuid> ids = m_model.selectedEntries();
    for (const PracticeCalendarEntry& entry : m_rows->entries())
        ids.remove(entry.id);
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        ids.insert(index.data(PracticeDayListModel::IdRole).toUuid());
    // Without a real difference the owner isn't told, which spares it a needless update.
    if (ids == m_model.selectedEntries())
        return;
    m_model.setSelectedEntries(ids);
    if (m_changed)
        m_changed();
}

// The usual rule for a context menu: on a selected row it acts on the whole selection, on any
// other row on that row alone, and on empty space on nothing. The selection itself is not changed.
QSet<QUuid> PracticeDayPanel::contextTargets(const QPoint& point) const
{
    const QModelIndex index = m_list->indexAt(point);
    if (!index.isValid())
        return {};
    const QUuid id = index.data(PracticeDayListModel::IdRole).toUuid();
    if (!m_list->selectionModel()->isSelected(index))
        return {id};
    QSet<QUuid> ids;
    for (const QModelIndex& selected : m_list->selectionModel()->selectedIndexes())
        ids.insert(selected.data(PracticeDayListModel::IdRole).toUuid());
    return ids;
}

void PracticeDayPanel::fillContextMenu(QMenu& menu, const QSet<QUuid>& ids)
{
    // Edit and copy act on the single target, duplicate and delete on all the IDs. The actions
    // hold copies of both, so they act on what was under the pointer when the menu opened, even if
    // the selection changes meanwhile.
    const PracticeEntryCommands commands = m_model.contextCommands(ids);
    const std::optional<PracticeCalendarEntry> target = m_model.targetEntry(ids);
    QAction* edit = menu.addAction(localized(QStringLiteral("Edit…")), this, [this, target] {
        if (target)
            run([this, target] { m_model.edit(*target); });
    });
    edit->setEnabled(commands.edit);
    QAction* duplicate = menu.addAction(localized(QStringLiteral("Duplicate")), this,
                                        [this, ids] { run([this, ids] { m_model.duplicateEntries(ids); }); });
    duplicate->setEnabled(commands.duplicate);
    QAction* copy = menu.addAction(localized(QStringLiteral("Copy text")), this, [this, target] {
        if (target)
            run([this, target] { m_model.copyEntryText(*target); });
    });
    copy->setEnabled(commands.copyText);
    menu.addSeparator();
    QAction* remove = menu.addAction(kit::symbol(QStringLiteral("trash"), QColor(0xd0, 0x31, 0x2d)),
                                     localized(QStringLiteral("Delete…")), this,
                                     [this, ids] { run([this, ids] { m_model.requestDelete(ids); }); });
    remove->setObjectName(QStringLiteral("destructive"));
    remove->setEnabled(commands.remove);
}

} // namespace qvl
