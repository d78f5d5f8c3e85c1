/*
 * Assembles the entries grid page and keeps it in step with the store, the chosen meet and team,
 * and the filters. Controls write their state into m_model and ask for a rebuild; rebuild() then
 * reads rows, columns and relays back from m_model and hands them to the grid model and the relays
 * strip. Clicks and menus take the opposite path: the page looks up the cell in the grid model and
 * passes copies to m_actions, which edits the store. The header is built before the body, so code
 * that can run early tests the body's pointers for null.
 */
#include "views/entries/grid/entries_grid_page.h"

#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/athlete_filter_bar.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/page_navigation.h"
#include "ui/symbol_icon.h"
#include "ui/windowed_meet_picker.h"
#include "ui/zoom_environment.h"
#include "views/common/entries_team_picker.h"
#include "views/entries/export/entries_csv_export_sheet.h"
#include "views/entries/export/entries_csv_template_editor.h"
#include "views/entries/export/japan_entry_sheet_export.h"
#include "views/entries/grid/entries_grid_model.h"
#include "views/entries/grid/entries_grid_view.h"
#include "views/entries/grid/relays_strip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qvl {

namespace entries_grid_page {
namespace {

// Takes untranslated texts and localizes them here, so callers must not do so themselves. An empty
// help text leaves the button without a tooltip.
QPushButton* barButton(const QString& title, const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QPushButton(localized(title), parent);
    button->setIcon(symbolIcon(symbol, parent->palette()));
    if (!help.isEmpty())
        button->setToolTip(localized(help));
    button->setAutoDefault(false);
    return button;
}

// The layout matters as much as the widget: showEmpty adds its content through holder->layout(),
// which would be null on a bare widget.
QWidget* holder(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return widget;
}

} // namespace
} // namespace entries_grid_page

EntriesGridPage::EntriesGridPage(const PageEnvironment& environment)
    : EntriesGridPage(environment.store, environment.navigation, environment.dataWindow)
{
}

// Builds the header first, then the body through replaceContent, and fills both with a first
// rebuild at the end. The optional defaults stand in for the standard ones, and the frame and the
// team picker get the same pointer.
EntriesGridPage::EntriesGridPage(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                                 QWidget* parent, UserDefaults* defaults)
    : MeetPageFrame(QStringLiteral("entriesGrid"), store, navigation, dataWindow, defaults, parent),
      m_model(store, navigation), m_actions(store), m_userDefaults(defaults ? *defaults : UserDefaults::standard())
{
    using entries_grid_page::barButton;
    // Meet names are long; the picker shows more of them than the frame's
    // narrowest.
    meetPicker()->comboBox()->setMinimumContentsLength(12);
    m_teamPicker = new EntriesTeamPicker(store, navigation, header(), defaults);
    m_teamPicker->setMeetID(navigation.meetID());
    // The team goes to two places: m_model chooses the rows by it, and m_actions counts new
    // entries for it. If only one were told, a click could enter an athlete for a different team
    // than the one shown.
    connect(m_teamPicker, &EntriesTeamPicker::teamIDChanged, this, [this](const std::optional<QUuid>& team) {
        m_model.setTeamID(team);
        m_actions.setTeamID(team);
        // The picker exists before the filter bar does, hence the test. The filter is read back
        // from m_model so that the bar shows what the model holds after the team change.
        if (m_filterBar)
            m_filterBar->setFilter(m_model.filter());
        scheduleRebuild();
    });
    headerRow()->addWidget(m_teamPicker);
    beginHeaderControls();
    headerRow()->addStretch(1);
    m_export = barButton(QStringLiteral("Export CSV\u2026"), QStringLiteral("tablecells"),
                         QStringLiteral("Entries as a spreadsheet in a league's or meet host's layout"), header());
    m_templates = barButton(QStringLiteral("Templates\u2026"), QStringLiteral("slider.horizontal.3"),
                            QStringLiteral("Built-in and custom spreadsheet layouts"), header());
    m_japan = barButton(QStringLiteral("Japan entry sheet\u2026"), QStringLiteral("doc.plaintext"),
                        QStringLiteral("Entries in the order Web-SWMSYS asks for them"), header());
    m_print = barButton(QStringLiteral("Print"), QStringLiteral("printer"), QString(), header());
    for (QPushButton* button : {m_export, m_templates, m_japan, m_print})
        headerRow()->addWidget(button);
    connect(m_export, &QPushButton::clicked, this, [this] { openExportSheet(); });
    connect(m_templates, &QPushButton::clicked, this, [this] { openTemplateEditor(); });
    connect(m_japan, &QPushButton::clicked, this, [this] { openJapanSheet(); });
    connect(m_print, &QPushButton::clicked, this, [this] { m_model.print(); });
    finishHeader();
    replaceContent([this](QWidget* area) { return buildBody(area); });

    // The grid's times follow the decimal mark chosen in the preferences.
    connect(&m_userDefaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String("timeDecimalSeparator"))
            scheduleRebuild();
    });
    rebuild();
}

// Two stacks are nested here. The outer one switches between a page-wide empty text and the
// splitter; the inner one, in the splitter's left half, switches between the grid and its own
// empty text. That way the relays strip stays visible when no athlete matches the filter.
QWidget* EntriesGridPage::buildBody(QWidget* area)
{
    auto* body = new QWidget(area);
    body->setObjectName(QStringLiteral("entriesGridBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* filterRow = new QWidget(body);
    auto* row = new QHBoxLayout(filterRow);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);
    AthleteFilterBar::Options options;
    options.showSearch = true;
    options.showAges = true;
    m_filterBar = new AthleteFilterBar(&store(), options, filterRow);
    // Set before the signal is connected, so that showing the initial filter doesn't write it back
    // to the model or schedule a rebuild.
    m_filterBar->setFilter(m_model.filter());
    // The grid lists the team's active athletes (and those already entered
    // for it); the bar's status box would only contradict that.
    if (QCheckBox* inactive = m_filterBar->inactiveBox())
        inactive->hide();
    connect(m_filterBar, &AthleteFilterBar::filterChanged, this, [this](const AthleteFilter& filter) {
        m_model.setFilter(filter);
        scheduleRebuild();
    });
    m_swimUp = new QCheckBox(localized(QStringLiteral("Swim up")), filterRow);
    m_swimUp->setToolTip(localized(QStringLiteral("Allow younger athletes into older age groups")));
    m_onlyEligible = new QCheckBox(localized(QStringLiteral("Eligible only")), filterRow);
    m_onlyEligible->setToolTip(localized(
        QStringLiteral("Hide athletes who aren't eligible for any individual event (entered athletes always show)")));
    m_onlyEligible->setChecked(m_model.onlyEligible());
    // The clicked signal fires for the user's clicks but not for setChecked, so setting a box from
    // code doesn't lead back into the model.
    connect(m_swimUp, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setSwimUp(on);
        scheduleRebuild();
    });
    connect(m_onlyEligible, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setOnlyEligible(on);
        scheduleRebuild();
    });
    row->addWidget(m_filterBar);
    row->addWidget(m_swimUp);
    row->addWidget(m_onlyEligible);
    row->addStretch(1);
    column->addWidget(filterRow);
    column->addWidget(kit::divider(Qt::Horizontal, body));

    m_stack = new QStackedWidget(body);
    m_emptyHolder = entries_grid_page::holder(m_stack);
    m_stack->addWidget(m_emptyHolder);
    m_split = new QSplitter(Qt::Horizontal, m_stack);
    m_split->setChildrenCollapsible(false);
    m_left = new QStackedWidget(m_split);
    m_left->setMinimumWidth(320);
    m_gridModel = new EntriesGridModel(this);
    m_gridView = new EntriesGridView(m_gridModel, m_left);
    m_left->addWidget(m_gridView);
    m_leftEmptyHolder = entries_grid_page::holder(m_left);
    m_left->addWidget(m_leftEmptyHolder);
    m_strip = new RelaysStrip(m_split);
    connect(m_strip, &RelaysStrip::openEntries, this,
            [this] { navigation().showPage(SidebarItem::entries); });
    m_split->addWidget(m_left);
    m_split->addWidget(m_strip);
    // Extra width goes to the grid; the strip keeps its size within the limits that rebuild()
    // sets.
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    m_stack->addWidget(m_split);
    column->addWidget(m_stack, 1);
    connect(m_gridView, &EntriesGridView::cellClicked, this, &EntriesGridPage::cellClicked);
    connect(m_gridView, &EntriesGridView::cellMenuRequested, this, &EntriesGridPage::cellMenu);

    column->addWidget(kit::divider(Qt::Horizontal, body));
    m_legend = buildLegend(body);
    column->addWidget(m_legend);
    return body;
}

// Creates the legend's widgets without colours or fonts; paintLegend supplies those, since they
// depend on palette and zoom and have to be redone when either changes.
QWidget* EntriesGridPage::buildLegend(QWidget* parent)
{
    auto* legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("entriesGridLegend"));
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(14);
    for (const EntriesGridSwatch& swatch : EntriesGridPageModel::legend()) {
        auto* item = new QHBoxLayout;
        item->setSpacing(4);
        auto* chip = new QLabel(legend);
        auto* label = new QLabel(swatch.label, legend);
        label->setTextFormat(Qt::PlainText);
        item->addWidget(chip);
        item->addWidget(label);
        row->addLayout(item);
        // Chip and label are stored as a pair, chips at even and labels at odd positions.
        // paintLegend relies on this order and on legend() listing the swatches in the same
        // sequence.
        m_swatches << chip << label;
    }
    m_hint = new QLabel(localized(EntriesGridPageModel::legendHint()), legend);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setObjectName(QStringLiteral("entriesGridHint"));
    // The hint wraps rather than widen a narrow window.
    m_hint->setWordWrap(true);
    m_hint->setMinimumWidth(120);
    // The hint takes the rest of the row, so that it wraps only when the
    // window is too narrow for it.
    row->addWidget(m_hint, 1);
    return legend;
}

// Redraws the chips and fonts for the current palette and zoom. A palette change can arrive before
// the body is built, in which case there is nothing to paint yet.
void EntriesGridPage::paintLegend()
{
    if (!m_legend)
        return;
    const double zoom = ZoomEnvironment::zoom(this);
    const QFont font = kit::font(kit::captionSize, zoom);
    const QPalette& pal = palette();
    const auto& swatches = EntriesGridPageModel::legend();
    // Steps through the pairs: i = 4 is the chip of swatch 2, and its label is at 5.
    for (qsizetype i = 0; i + 1 < m_swatches.size(); i += 2) {
        const EntriesGridSwatch& swatch = swatches[size_t(i / 2)];
        const QSize size(kit::zoomedPixels(14, zoom), kit::zoomedPixels(10, zoom));
        const qreal ratio = devicePixelRatioF();
        // The pixmap is sized in device pixels but drawn in logical ones: a 14 by 10 chip at a
        // ratio of 2 gets 28 by 20 pixels. The ratio must be set before the painter starts, or the
        // rounded rectangle would fill only a quarter of it.
        QPixmap pixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, and the corners outside the rounded rectangle are
        // not painted later.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = gridColor(swatch.color, pal);
        color.setAlphaF(float(swatch.opacity));
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 2, 2);
        painter.fillPath(path, color);
        // Ends painting before the label takes its copy, as a pixmap shouldn't be shared while a
        // painter is still active on it.
        painter.end();
        m_swatches[i]->setPixmap(pixmap);
        m_swatches[i]->setFixedSize(size);
        m_swatches[i + 1]->setFont(font);
    }
    m_hint->setFont(font);
    kit::setTextColor(m_hint, kit::secondaryText(pal));
}

// Shows a text in one of the two holders and remembers it per holder. A repeated call with the
// same text only adjusts the zoom, so frequent rebuilds don't recreate the widget. Any holder
// other than m_emptyHolder is taken to be the left one.
void EntriesGridPage::showEmpty(QWidget* holder, const EntriesGridEmptyText& text)
{
    EntriesGridEmptyText& shown = holder == m_emptyHolder ? m_shownEmpty : m_shownLeftEmpty;
    // Equal texts alone are not enough: on the first call the remembered text may match by chance
    // while no widget exists yet.
    if (auto* existing = holder->findChild<EmptyState*>(); existing && shown == text) {
        existing->setZoom(ZoomEnvironment::zoom(this));
        return;
    }
    shown = text;
    // Deleted at once instead of later, so that findChild, here and in emptyState(), can't come
    // upon the old widget beside the new one.
    for (EmptyState* old : holder->findChildren<EmptyState*>(Qt::FindDirectChildrenOnly))
        delete old;
    auto* empty = new EmptyState(text.icon, localized(text.title), localized(text.message), holder);
    empty->setZoom(ZoomEnvironment::zoom(this));
    holder->layout()->addWidget(empty);
}

// The empty text now showing, or null when the grid is up or the body isn't built. The outer stack
// is asked first, because the left one is visible only while the outer stack shows the splitter.
QWidget* EntriesGridPage::emptyState() const
{
    if (!m_stack)
        return nullptr;
    if (m_stack->currentWidget() == m_emptyHolder)
        return m_emptyHolder->findChild<EmptyState*>();
    if (m_left->currentWidget() == m_leftEmptyHolder)
        return m_leftEmptyHolder->findChild<EmptyState*>();
    return nullptr;
}

// Does its work once, although showEvent calls it each time the page is shown. The flag is set
// before the other calls, so that a nested call returns immediately.
void EntriesGridPage::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    m_model.appear();
    m_teamPicker->setMeetID(navigation().meetID());
    m_teamPicker->appear();
    rebuild();
}

void EntriesGridPage::showEvent(QShowEvent* event)
{
    MeetPageFrame::showEvent(event);
    appear();
}

void EntriesGridPage::meetChanged()
{
    // The picker has to know the new meet before rebuild() refreshes it.
    m_teamPicker->setMeetID(navigation().meetID());
    rebuild();
}

// Brings the whole page up to date, header first. The steps depend on their order: the header is
// refreshed even without a body, the cached rows are invalidated before anything reads them, and
// each stack switches to a page only after that page has its content.
void EntriesGridPage::rebuild()
{
    refreshMeetPicker();
    m_teamPicker->refresh();
    const bool meetSet = m_model.meetButtonsEnabled();
    m_export->setEnabled(meetSet);
    m_japan->setEnabled(meetSet);
    m_print->setEnabled(meetSet);
    if (!m_stack)
        return;
    m_model.invalidateRows();
    paintLegend();
    m_filterBar->setZoom(ZoomEnvironment::zoom(this));
    const EntriesGridContent content = m_model.content();
    if (content != EntriesGridContent::grid) {
        showEmpty(m_emptyHolder, m_model.emptyText(content));
        m_stack->setCurrentWidget(m_emptyHolder);
        // Empties the hidden grid too, so that it doesn't hold on to the rows of a meet or team
        // that is no longer shown.
        m_gridModel->setContent({}, {}, Meet{}, store().db().preferences);
        return;
    }
    // The dereference relies on content() answering grid only when there is a meet.
    const Meet meet = *m_model.meet();
    const double zoom = ZoomEnvironment::zoom(this);
    const std::vector<EntriesGridRowData>& rows = m_model.rows();
    QHash<QUuid, QString> codes;
    for (const Team& team : store().db().teams)
        codes.insert(team.id, team.code);
    // The rows are copied into the grid model, which takes them by value, so its cells don't
    // depend on the cache in m_model. The columns must come from the same state as the rows, since
    // cells and events are matched by position.
    m_gridModel->setContent(rows, m_model.columns(), meet, store().db().preferences, codes);
    m_gridView->setZoom(zoom);
    if (rows.empty()) {
        showEmpty(m_leftEmptyHolder, m_model.noAthletesText());
        m_left->setCurrentWidget(m_leftEmptyHolder);
    } else {
        m_left->setCurrentWidget(m_gridView);
    }
    // Filled even when no athlete is listed, because the relays stay visible beside the left empty
    // text.
    m_strip->setContent(RelaysStripModel::build(m_model.relayEvents(), m_model.teamRelayEntries(), meet, store().db(),
                                                store().index(), usesDecimalComma()),
                        zoom);
    m_strip->setMinimumWidth(kit::zoomedPixels(220, zoom));
    m_strip->setMaximumWidth(kit::zoomedPixels(360, zoom));
    m_stack->setCurrentWidget(m_split);
}

// Carries out a click on an event cell. Clicks on names, totals and the footer end at the null
// test, since cellAt has no cell for them.
void EntriesGridPage::cellClicked(const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    const EntriesGridCell* cell = m_gridModel->cellAt(index);
    const EntriesGridRowData* row = m_gridModel->rowAt(index);
    const MeetEvent* event = m_gridModel->eventAt(index.column());
    if (!cell || !row || !event)
        return;
    // Copies: a prompt or an alert runs the event loop, and the rows may be
    // rebuilt meanwhile.
    const EntriesGridCell c = *cell;
    const EntriesGridRowData r = *row;
    const MeetEvent e = *event;
    const Meet m = m_gridModel->meet();
    // Either modifier is enough; Shift and Alt need not be held together.
    const bool custom = modifiers.testAnyFlags(Qt::ShiftModifier | Qt::AltModifier);
    m_actions.cellTapped(c, r, e, m, custom);
}

// Builds and runs the context menu for an event cell; other cells get none. The copies serve the
// same purpose as in cellClicked, as the menu runs an event loop of its own while it is open.
void EntriesGridPage::cellMenu(const QModelIndex& index, const QPoint& globalPos)
{
    const EntriesGridCell* cell = m_gridModel->cellAt(index);
    const EntriesGridRowData* row = m_gridModel->rowAt(index);
    const MeetEvent* event = m_gridModel->eventAt(index.column());
    if (!cell || !row || !event)
        return;
    const EntriesGridCell c = *cell;
    const EntriesGridRowData r = *row;
    const MeetEvent e = *event;
    const Meet m = m_gridModel->meet();
    QMenu menu(this);
    for (const GridMenuItem& item : m_actions.cellMenu(c)) {
        if (item.dividerBefore)
            menu.addSeparator();
        QAction* action = menu.addAction(localized(item.title));
        action->setEnabled(item.enabled);
        // Taken out by value because the item belongs to a temporary list that is gone after the
        // loop, while the action is triggered later, inside exec().
        const GridMenuAction what = item.action;
        // Everything is captured by value, so the choice applies to the cell the menu was opened
        // on even if the grid was rebuilt in between. The modifiers are read when the item is
        // chosen, not when the menu opens.
        connect(action, &QAction::triggered, this, [this, what, c, r, e, m] {
            // "Enter" with the modifier held opens the prompt, like a click.
            const bool custom = QGuiApplication::keyboardModifiers().testAnyFlags(Qt::ShiftModifier | Qt::AltModifier);
            if (what == GridMenuAction::enter && custom)
                m_actions.promptCustomTime(c, r, e, m);
            else
                m_actions.runMenuAction(what, c, r, e, m);
        });
    }
    menu.exec(globalPos);
}

// Opens the sheet without waiting for it: open() returns at once, and the dialog deletes itself
// when closed. The pointer that the open functions return is therefore usable only until then.
void EntriesGridPage::showSheet(QDialog* sheet)
{
    m_sheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

// Answers null without a meet. The button is disabled in that case, but the function checks for
// itself, so a direct call is covered too. The meet and team are those chosen at the time of
// opening.
QDialog* EntriesGridPage::openExportSheet()
{
    const std::optional<QUuid> meetID = navigation().meetID();
    if (!meetID)
        return nullptr;
    auto* sheet = new EntriesCSVExportSheet(store(), m_userDefaults, *meetID, m_model.teamID(),
                                            ZoomEnvironment::zoom(this), this);
    showSheet(sheet);
    return sheet;
}

// Needs no meet, which is why rebuild() never disables its button.
QDialog* EntriesGridPage::openTemplateEditor()
{
    auto* sheet = new EntriesCSVTemplateEditor(m_userDefaults, ZoomEnvironment::zoom(this), this);
    showSheet(sheet);
    return sheet;
}

QDialog* EntriesGridPage::openJapanSheet()
{
    const std::optional<QUuid> meetID = navigation().meetID();
    if (!meetID)
        return nullptr;
    auto* sheet = new JapanEntrySheetExport(store(), m_userDefaults, *meetID, m_model.teamID(),
                                            ZoomEnvironment::zoom(this), this);
    showSheet(sheet);
    return sheet;
}

bool EntriesGridPage::event(QEvent* event)
{
    // A zoom change affects fonts, chip sizes and the strip's widths, all of which rebuild() sets.
    // The event still goes on to the base class.
    if (event->type() == ZoomEnvironment::changeEventType())
        scheduleRebuild();
    return MeetPageFrame::event(event);
}

void EntriesGridPage::changeEvent(QEvent* event)
{
    MeetPageFrame::changeEvent(event);
    // The chips are pixmaps with their colours painted in, so they don't follow a new palette by
    // themselves.
    if (event->type() == QEvent::PaletteChange)
        paintLegend();
}

} // namespace qvl
