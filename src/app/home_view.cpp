/*
 * Builds a scrolling home page from stacked sections and rebuilds those whose data changed.
 * Signals from the store and the data window do not build anything themselves: they set flags and
 * queue one run on the event loop. That run either rebuilds the whole body, after a zoom or
 * palette change, or compares a new Inputs snapshot with the one last shown and replaces the
 * sections that differ. The builders read the store directly, so sameSection() must cover whatever
 * they read. Clicks leave through the navigation, the store's undo and redo, or DatabaseCommands.
 */
#include "app/home_view.h"

#include "ui/database_commands.h"
#include "app/brand_views.h"
#include "app/home_dashboard.h"
#include "app/home_list_panels.h"
#include "ui/page_navigation.h"
#include "model/dates.h"
#include "model/localization.h"
#include "store/database_store.h"
#include "store/document/recent_databases.h"
#include "ui/brand_palette.h"
#include "ui/cloud_sync_views.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_buttons.h"
#include "ui/page_scroll_area.h"
#include "ui/stat_tile.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace qvl {

namespace home_view {
namespace {

// Used both between the sections of the page and between the two cards of a row, so that the gaps
// match.
constexpr int kRowSpacing = 16;
constexpr int kTileSpacing = 12;
constexpr double kPagePadding = 20;
constexpr int kRuleWidth = 160;

void setTextColor(QWidget* widget, const QColor& color)
{
    // Several roles are set so that one helper serves different widgets; a plain QFrame line, for
    // instance, is drawn in the WindowText colour, which is how divider() gets its tint.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

QLabel* coloredLabel(const QString& text, const ZFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = pageLabel(text, font, parent);
    setTextColor(label, color);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setTextColor(line, kit::separator(parent->palette()));
    return line;
}

// A row of two cards, each as tall as its content, aligned to their top
// edge and sharing the width.
QHBoxLayout* cardRow(QWidget* holder, int spacing)
{
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

void addToCardRow(QHBoxLayout* row, QWidget* card)
{
    // Equal stretch shares the width evenly, and a card that is alone in its row gets all of it.
    // The top alignment keeps a short card from being stretched to its neighbour's height.
    row->addWidget(card, 1, Qt::AlignTop);
}

QLabel* symbolLabel(const QString& symbol, const QColor& color, double points, double zoom, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // 14 points at a zoom of 1.25 are 17.5, which rounds to 18. The label and the pixmap take the
    // same edge, so the symbol is not cut off.
    const int edge = int(std::lround(points * zoom));
    label->setFixedSize(edge, edge);
    label->setPixmap(symbolPixmap(symbol, QSize(edge, edge), color, parent->devicePixelRatioF()));
    return label;
}

} // namespace
} // namespace home_view

HomeView::HomeView(DatabaseStore& store, PageNavigation& navigation, DataWindowStore& dataWindow, QWidget* parent)
    : QWidget(parent), m_store(store), m_navigation(navigation), m_dataWindow(dataWindow)
{
    setObjectName(QStringLiteral("homeView"));
    // Comes before the first rebuild(), whose sections draw symbols.
    installKitSymbols();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new PageScrollArea(this);
    layout->addWidget(m_scroll);

    // One user action can send several of these signals. Each goes to a scheduling method, so
    // together they cost one run.
    connect(&store, &DatabaseStore::databaseChanged, this, &HomeView::scheduleRebuild);
    connect(&store, &DatabaseStore::undoStacksChanged, this, &HomeView::scheduleRebuild);
    connect(&store, &DatabaseStore::currentPathChanged, this, &HomeView::scheduleRebuild);
    connect(&store, &DatabaseStore::databaseSwitched, this, &HomeView::scheduleRebuildAfterSwitch);
    connect(&dataWindow, &DataWindowStore::windowChanged, this, &HomeView::scheduleRebuild);
    connect(&dataWindow, &DataWindowStore::teamSeasonChanged, this, &HomeView::scheduleRebuild);
    // The first build happens at once, so the page has content as soon as it exists. It needs
    // m_scroll, which is why it comes last.
    rebuild();
}

// What the sections were built from. The database is a copy that shares the
// store's lists, so keeping it costs no records, and whether a list changed
// is whether the store's list is still the same shared one.
struct HomeView::Inputs {
    TeamDatabase db;
    QString path;
    bool backupDue = false;
    DataWindow window;
    std::optional<DateInterval> interval;
    // The date that counts as today. Without it, a refresh after midnight would find the same
    // lists and leave yesterday's practices and tile counts in place.
    QDate day;
    // No value means there is nothing to undo, which is different from an empty name.
    std::optional<QString> undoName;
    std::optional<QString> redoName;
    QStringList recentFiles;
};

namespace home_view {
namespace {

// Compares the shared storage, not the elements. A change to the store's list makes it part from
// the snapshot's, so a change is not missed; two separate lists with equal contents count as
// different, which costs a needless rebuild but no stale text.
template <typename List>
bool same(const List& a, const List& b)
{
    return a.isSharedWith(b);
}

} // namespace
} // namespace home_view

// Tells whether a section built from `a` would look the same built from `b`. When a builder starts
// to read something new, add it to Inputs and to its case here, or the section keeps showing old
// data.
bool HomeView::sameSection(Section section, const Inputs& a, const Inputs& b)
{
    using home_view::same;
    const TeamDatabase& x = a.db;
    const TeamDatabase& y = b.db;
    switch (section) {
    case headerPart:
        return x.name == y.name && a.path == b.path && a.backupDue == b.backupDue;
    case tilesPart:
        // The interval and the day both belong here, because homeWindowCounts() also counts
        // running and coming meets while the window reaches today.
        return same(x.meets, y.meets) && same(x.results, y.results) && same(x.practiceEntries, y.practiceEntries)
            && same(x.attendanceSessions, y.attendanceSessions) && same(x.athletes, y.athletes)
            && same(x.teams, y.teams) && same(x.standards, y.standards) && same(x.recordSets, y.recordSets)
            && a.interval == b.interval && a.window.kind == b.window.kind && a.day == b.day;
    case linePart:
        // The line shows how many meets and swims there are and nothing about them, so sizes are
        // enough: renaming one of 12 meets leaves it as it is.
        return a.window == b.window && a.interval == b.interval && x.meets.size() == y.meets.size()
            && x.results.size() == y.results.size();
    case setupPart: {
        const Preferences& p = x.preferences;
        const Preferences& q = y.preferences;
        // The checklist asks whether there has been a backup, not when, so a newer backup date
        // does not rebuild this row. The undo and redo names are compared because their buttons
        // sit in the quick actions card.
        return p.reportHeader1 == q.reportHeader1 && p.defaultCity == q.defaultCity
            && p.defaultAgeGroupSystemID == q.defaultAgeGroupSystemID
            && p.lastBackup.has_value() == q.lastBackup.has_value() && same(x.teams, y.teams)
            && same(x.athletes, y.athletes) && same(x.meets, y.meets) && same(x.entries, y.entries)
            && same(x.results, y.results) && same(x.standards, y.standards)
            && same(x.attendanceSessions, y.attendanceSessions) && same(x.attendance, y.attendance)
            && a.undoName == b.undoName && a.redoName == b.redoName;
    }
    case meetsPart:
        // Entries give the counts beside upcoming meets, and results give the swims and bests of
        // past ones. The day moves a meet from one card to the other, and the interval filters the
        // past ones.
        return same(x.meets, y.meets) && same(x.results, y.results) && same(x.entries, y.entries)
            && a.interval == b.interval && a.day == b.day;
    case practicePart:
    case sectionCount:
        break;
    }
    // Today's practice and the recent databases.
    return same(x.practiceEntries, y.practiceEntries) && a.day == b.day && a.recentFiles == b.recentFiles;
}

// Defined here because destroying the snapshot needs the complete Inputs type. The last snapshot
// goes the same way as a replaced one.
HomeView::~HomeView()
{
    replaceShownInputs(nullptr);
}

// Asks for one refresh on a later turn of the event loop. The delay also matters when a signal
// comes from inside a button's click, since a refresh on the spot could delete that very button.
// The timer is bound to this view, so a run still queued when the view is destroyed does not
// happen.
void HomeView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, &HomeView::runScheduledRebuild);
}

void HomeView::scheduleFullRebuild()
{
    // Set even when a run is already queued: scheduleRebuild() then returns early, and the waiting
    // run becomes a full one.
    m_fullRebuildPending = true;
    scheduleRebuild();
}

void HomeView::scheduleRebuildAfterSwitch()
{
    // The data window answers a switch on the next turn with a window of
    // its own; waiting one turn more builds the page once, for both.
    m_waitForSwitch = true;
    scheduleRebuild();
}

void HomeView::runScheduledRebuild()
{
    // The first run after a switch clears the flag and queues itself again. m_rebuildPending stays
    // true meanwhile, so the data window's own signal joins this run instead of adding another.
    if (std::exchange(m_waitForSwitch, false)) {
        QTimer::singleShot(0, this, &HomeView::runScheduledRebuild);
        return;
    }
    // Cleared before the work starts, so that a signal sent during the build queues a further run
    // instead of being lost.
    m_rebuildPending = false;
    if (std::exchange(m_fullRebuildPending, false))
        rebuild();
    else
        refreshChangedSections();
}

// Watches for the zoom event. The sizes of symbols and of the progress bar are computed while
// building, so a new zoom needs every section made again.
bool HomeView::event(QEvent* event)
{
    // Start-up announces the interface scale whether or not it moved; a
    // rebuild of every section for the same zoom would only hold the window
    // up.
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_builtZoom)
        scheduleFullRebuild();
    return QWidget::event(event);
}

// Colours are fixed into pixmaps and label palettes while the sections are built, and these do not
// follow a new palette by themselves. Hence a full rebuild, not a comparison of the data.
void HomeView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Start-up applies the appearance whether or not it changes the colours.
    if (event->type() == QEvent::PaletteChange && !(palette() == m_builtPalette))
        scheduleFullRebuild();
}

HomeView::Inputs HomeView::currentInputs() const
{
    // The builders read the store and the data window again and not this snapshot, so it has to be
    // taken in the same run as the build it describes.
    Inputs inputs;
    inputs.db = m_store.db();
    inputs.path = m_store.currentPath();
    inputs.backupDue = m_store.isBackupOverdue();
    inputs.window = m_dataWindow.window();
    inputs.interval = m_dataWindow.currentInterval();
    // From the data window's clock, the same one the builders use, so that the recorded day and
    // the one shown agree.
    inputs.day = sharedGregorianCalendar().day(m_dataWindow.now());
    inputs.undoName = m_store.undoActionName();
    inputs.redoName = m_store.redoActionName();
    inputs.recentFiles = RecentDatabases::existing();
    return inputs;
}

// Takes ownership of the new snapshot and lets go of the previous one; null just drops it. On the
// first call there is no previous one and nothing is queued. The shared_ptr makes the lambda
// copyable, which a captured unique_ptr would not allow, and the lambda is mutable so that it can
// release the records when it runs.
void HomeView::replaceShownInputs(std::unique_ptr<Inputs> inputs)
{
    // The copy may hold the last share of a database the store has let go
    // of; freeing its records is left to the writes queue, as the store
    // does with its own.
    if (std::unique_ptr<Inputs> old = std::exchange(m_shown, std::move(inputs)))
        DatabaseStore::writesQueue().async([old = std::shared_ptr<Inputs>(std::move(old))]() mutable { old.reset(); });
}

QWidget* HomeView::buildSection(Section section, QWidget* parent)
{
    // addCard() files each new card under this section, so it must be set before a builder runs.
    m_building = section;
    // The cards listed here belong to the widget about to be replaced. Without clearing, card()
    // could later find one of them.
    m_sectionCards[section].clear();
    m_sectionCardTitles[section].clear();
    switch (section) {
    case headerPart:
        // buildHeader() makes this button only while a backup is overdue; otherwise the member
        // would go on pointing at the button of the old header.
        m_backup = nullptr;
        return buildHeader(parent);
    case tilesPart:
        // buildTiles() appends, so the old tiles have to be taken out first.
        m_tiles.clear();
        return buildTiles(parent);
    case linePart:
        return buildDataWindowLine(parent);
    case setupPart:
        return buildSetupRow(parent);
    case meetsPart:
        return buildMeetsRow(parent);
    case practicePart:
    case sectionCount:
        break;
    }
    return buildPracticeRow(parent);
}

void HomeView::rebuild()
{
    // Read before setContent() swaps the body, while the bar still holds the reader's position.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto inputs = std::make_unique<Inputs>(currentInputs());
    // Noted along with the build, so that event() and changeEvent() can tell a real change from a
    // repeated announcement.
    m_builtZoom = ZoomEnvironment::zoom(this);
    m_builtPalette = palette();

    // Built inside the page, so that the zoomed parts read the page's zoom
    // from the start, then put in place of the earlier body.
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("homeBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(home_view::kRowSpacing);
    ZoomedPadding::apply(body, kAllEdges, home_view::kPagePadding);
    // The enum's order is the order on the page, and each section's number is also its place in
    // the column. refreshChangedSections() relies on that.
    for (int section = 0; section < sectionCount; ++section) {
        m_sections[section] = buildSection(Section(section), body);
        column->addWidget(m_sections[section]);
    }
    // Takes up spare height, so that the sections stay together at the top of a tall window.
    column->addStretch(1);
    m_scroll->setContent(body);
    m_body = body;
    m_column = column;
    replaceShownInputs(std::move(inputs));
    collectCards();
    updateBackground();
    // A scroll bar clamps its value to its range, and the range for the new body is known only
    // after it has been laid out, so the position is put back one turn later.
    QTimer::singleShot(0, this, [this, scrolled] { m_scroll->verticalScrollBar()->setValue(scrolled); });
}

void HomeView::refreshChangedSections()
{
    // Without an earlier snapshot, body or column there is nothing to compare with or insert into.
    if (!m_shown || !m_body || !m_column) {
        rebuild();
        return;
    }
    auto inputs = std::make_unique<Inputs>(currentInputs());
    bool changed = false;
    for (int section = 0; section < sectionCount; ++section) {
        // A section that has no widget yet is built even if its data is unchanged.
        if (m_sections[section] && sameSection(Section(section), *m_shown, *inputs))
            continue;
        QWidget* fresh = buildSection(Section(section), m_body);
        QWidget* old = m_sections[section];
        if (old) {
            // replaceWidget() hands back the layout item of the old widget, which the caller must
            // delete. It leaves the old widget itself alive as a child of the body, so that is
            // deleted separately.
            delete m_column->replaceWidget(old, fresh);
            delete old;
        } else {
            // Every earlier section already has its place, so the section's number is the right
            // index.
            m_column->insertWidget(section, fresh);
        }
        m_sections[section] = fresh;
        changed = true;
    }
    // Done even when no section changed, so that the view does not keep an older database's lists
    // alive and the next comparison starts from the newest ones.
    replaceShownInputs(std::move(inputs));
    // The joined lists still name the replaced cards, so they are put together again before
    // anything can look a card up.
    if (changed)
        collectCards();
}

// Joins the cards of all sections in page order. Both lists grow in step, so a title's index is
// also its card's index, which card() depends on.
void HomeView::collectCards()
{
    m_cards.clear();
    m_cardTitles.clear();
    for (int section = 0; section < sectionCount; ++section) {
        m_cards += m_sectionCards[section];
        m_cardTitles += m_sectionCardTitles[section];
    }
}

void HomeView::updateBackground()
{
    const QColor background = brandBackground().resolved(this);
    // The body may be shorter than the viewport, so both are painted. The colour goes into these
    // two palettes and not the view's own, which changeEvent() compares with the one built from.
    for (QWidget* widget : {static_cast<QWidget*>(m_scroll->viewport()), static_cast<QWidget*>(m_body.data())}) {
        if (!widget)
            continue;
        QPalette pal = widget->palette();
        pal.setColor(QPalette::Window, background);
        widget->setPalette(pal);
        widget->setAutoFillBackground(true);
    }
}

FormCard* HomeView::addCard(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* card = new FormCard(title, subtitle, parent);
    card->setZoom(ZoomEnvironment::zoom(this));
    // The card and its title are appended together, to keep the two lists parallel.
    m_sectionCards[m_building].append(card);
    m_sectionCardTitles[m_building].append(title);
    return card;
}

FormCard* HomeView::card(const QString& title) const
{
    // Titles are stored translated, so the caller has to pass the translated title. The first
    // match in page order wins, and a card that was not built, such as "Recent databases" without
    // any files, gives null.
    const qsizetype at = m_cardTitles.indexOf(title);
    return at < 0 ? nullptr : m_cards.at(at);
}

QList<QAbstractButton*> HomeView::buttonsOf(const QString& cardTitle) const
{
    FormCard* found = card(cardTitle);
    // The search goes through all levels below the card, so it also finds buttons inside nested
    // widgets. An unknown title gives an empty list.
    return found ? found->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
}

// ----- 1. header ------------------------------------------------------------------------------

QWidget* HomeView::buildHeader(QWidget* parent)
{
    // Made without a parent, because the BrandHero at the end takes it into its layout.
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto* titles = new QWidget(content);
    auto* lines = new QVBoxLayout(titles);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    m_title = home_view::coloredLabel(m_store.db().name, pageFont(TextStyle::largeTitle, 26, QFont::Bold), onNavyText(),
                                      titles);
    m_title->setWordWrap(true);
    lines->addWidget(m_title);
    // A copy at 78 percent opacity, so the file line stands back behind the name in the same
    // colour.
    QColor faded = onNavyText();
    faded.setAlphaF(0.78f);
    m_file
        = home_view::coloredLabel(homeFileLine(m_store.currentPath()), pageFont(TextStyle::caption, 10), faded, titles);
    m_file->setWordWrap(true);
    // Lets the user select the path and copy it.
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(m_file);
    // The sync status line, from the library above the application; it
    // shows itself only while sync is on.
    m_syncLine = nullptr;
    // Two things can leave the line out: no maker is set, or the maker returns null. m_syncLine is
    // then null, not a leftover from the previous header.
    if (const auto& makeLine = cloudSyncViews().homeLine) {
        m_syncLine = makeLine([this] { m_navigation.showPage(SidebarItem::icloudSync); });
        if (m_syncLine) {
            m_syncLine->setParent(titles);
            lines->addWidget(m_syncLine);
        }
    }
    // The rule, 160 points wide with the rule centred in it, 6 points below
    // the lines above.
    auto* ruleFrame = new QWidget(titles);
    auto* ruleLayout = new QHBoxLayout(ruleFrame);
    ruleLayout->setContentsMargins(0, 0, 0, 0);
    ruleLayout->addWidget(new BrandRule(true, 2, 8, ruleFrame));
    ruleFrame->setFixedWidth(home_view::kRuleWidth);
    ZoomedPadding::apply(ruleFrame, Edge::top, 6);
    lines->addWidget(ruleFrame);
    // The titles take the room up to the button, so that they wrap only
    // when the banner is narrow.
    row->addWidget(titles, 1, Qt::AlignVCenter);

    if (m_store.isBackupOverdue()) {
        m_backup = new BrandPillButton(localized(QStringLiteral("Backup is due")), content);
        m_backup->setIcon(symbolIcon(QStringLiteral("exclamationmark.arrow.triangle.2.circlepath"), brandInkFixed()));
        // The store reports how the backup went.
        connect(m_backup, &QPushButton::clicked, this, [this] { DatabaseCommands(m_store, this).backUpNow(); });
        row->addWidget(m_backup, 0, Qt::AlignVCenter);
    }

    auto* hero = new BrandHero(content, parent);
    // The header's row runs across the whole banner.
    hero->layout()->setAlignment(content, Qt::AlignVCenter);
    return hero;
}

// ----- 2. statistic tiles ---------------------------------------------------------------------

QWidget* HomeView::buildTiles(QWidget* parent)
{
    const TeamDatabase& db = m_store.db();
    // Counted with the same interval and window that give the titles their suffix, so a tile's
    // caption and its number describe the same span.
    const auto counts = homeWindowCounts(db, m_dataWindow.currentInterval(), m_dataWindow.now());
    const double zoom = ZoomEnvironment::zoom(this);
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(home_view::kTileSpacing);
    for (const HomeStatistic& statistic : homeStatistics(db, counts, m_dataWindow.window().kind)) {
        auto* tile
            = new StatTile(statistic.title, statistic.value, statistic.symbol, StatTone::brand, statistic.standout, holder);
        tile->setZoom(zoom);
        tile->setAccessibleName(statistic.title);
        // Filling the row's height: a tile whose title takes two lines makes
        // the whole row taller, not only itself.
        row->addWidget(tile);
        m_tiles.push_back(tile);
    }
    // The spare width goes to the right of the tiles instead of between them.
    row->addStretch(1);
    return holder;
}

// ----- 3. data-window line --------------------------------------------------------------------

QWidget* HomeView::buildDataWindowLine(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // The detail is fixed when the line is built, which is why a changed number of meets or swims
    // makes a new line.
    m_line = new DataWindowShowingLine(&m_dataWindow, homeDataWindowDetail(m_store.db(), m_dataWindow.window().kind),
                                       nullptr, holder);
    m_line->setZoom(ZoomEnvironment::zoom(this));
    connect(m_line, &DataWindowShowingLine::preferencesRequested, this,
            [this] { m_navigation.showPage(SidebarItem::preferences); });
    row->addWidget(m_line);
    row->addStretch(1);
    return holder;
}

// ----- 4. setup checklist and quick actions ---------------------------------------------------

QWidget* HomeView::buildSetupRow(QWidget* parent)
{
    const double zoom = ZoomEnvironment::zoom(this);
    const QPalette& pal = palette();
    auto* holder = new QWidget(parent);
    QHBoxLayout* row = home_view::cardRow(holder, home_view::kRowSpacing);

    // One list feeds the subtitle, the bar and the rows, so they cannot disagree.
    const auto items = homeChecklistItems(m_store.db());
    FormCard* checklist = addCard(localized(QStringLiteral("Setup checklist")), homeChecklistSubtitle(items), holder);
    m_progress = new QProgressBar(checklist);
    // One unit per step: with 3 of 9 done the bar is a third full.
    m_progress->setRange(0, int(items.size()));
    m_progress->setValue(int(homeChecklistDoneCount(items)));
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(int(std::lround(8 * zoom)));
    checklist->contentLayout()->addWidget(m_progress);
    for (const HomeChecklistItem& item : items) {
        auto* button = new RowButton(checklist);
        // The visible text sits in a child label, so the button gets a name of its own for
        // assistive technology.
        button->setAccessibleName(item.title);
        button->addContent(
            item.done ? home_view::symbolLabel(QStringLiteral("checkmark.circle.fill"), brandSuccess().resolved(this),
                                               14, zoom, button)
                      : home_view::symbolLabel(QStringLiteral("circle"), secondaryTextColor(pal), 14, zoom, button),
            0, Qt::AlignVCenter);
        QLabel* title = pageLabel(item.title, pageFont(TextStyle::body, 13), button);
        title->setWordWrap(true);
        button->addContent(title, 1, Qt::AlignVCenter);
        button->addContent(
            home_view::symbolLabel(QStringLiteral("chevron.right"), kit::tertiaryText(pal), 11, zoom, button), 0,
            Qt::AlignVCenter);
        // Copied for the lambda, since the list of items is gone by the time of a click.
        const SidebarItem page = item.page;
        connect(button, &QAbstractButton::clicked, this, [this, page] { m_navigation.showPage(page); });
        checklist->contentLayout()->addWidget(button);
    }
    home_view::addToCardRow(row, checklist);

    FormCard* quick = addCard(localized(QStringLiteral("Quick actions")), QString(), holder);
    // Starts without a parent and is adopted by addLayout() below; the links themselves are
    // children of the card from the start.
    auto* actions = new QVBoxLayout;
    actions->setSpacing(6);
    for (const HomeQuickAction& action : homeQuickActions()) {
        auto* link = new LinkButton(action.title, action.symbol, quick);
        const SidebarItem page = action.page;
        connect(link, &QAbstractButton::clicked, this, [this, page] { m_navigation.showPage(page); });
        actions->addWidget(link);
    }
    quick->contentLayout()->addLayout(actions);
    quick->contentLayout()->addWidget(home_view::divider(quick));

    auto* undoRow = new QHBoxLayout;
    undoRow->setSpacing(8);
    QLabel* caption = home_view::coloredLabel(localized(QStringLiteral("Undo")), pageFont(TextStyle::caption, 10),
                                   secondaryTextColor(pal), quick);
    undoRow->addWidget(caption);
    const auto undoName = m_store.undoActionName();
    m_undo = new QPushButton(homeUndoButtonTitle(undoName), quick);
    // Without an action the button stays visible but disabled, and its caption says that there is
    // nothing to undo.
    m_undo->setEnabled(undoName.has_value());
    m_undo->setAutoDefault(false);
    ZoomedControlSize::apply(m_undo, ControlSize::small);
    connect(m_undo, &QPushButton::clicked, this, [this] { m_store.undo(); });
    undoRow->addWidget(m_undo);
    m_redo = new QPushButton(localized(QStringLiteral("Redo")), quick);
    m_redo->setEnabled(m_store.redoActionName().has_value());
    m_redo->setAutoDefault(false);
    ZoomedControlSize::apply(m_redo, ControlSize::small);
    connect(m_redo, &QPushButton::clicked, this, [this] { m_store.redo(); });
    undoRow->addWidget(m_redo);
    undoRow->addStretch(1);
    quick->contentLayout()->addLayout(undoRow);
    home_view::addToCardRow(row, quick);
    return holder;
}

// ----- 5. upcoming meets and recent results ---------------------------------------------------

QWidget* HomeView::buildMeetsRow(QWidget* parent)
{
    const TeamDatabase& db = m_store.db();
    const DatabaseIndex& index = m_store.index();
    // Read once for both cards, so that midnight passing between two reads cannot put a meet in
    // both or in neither.
    const QDateTime now = m_dataWindow.now();
    const QColor secondary = secondaryTextColor(palette());
    const ZFont nameFont = pageFont(TextStyle::body, 13, QFont::Medium);
    const ZFont captionFont = pageFont(TextStyle::caption, 10);
    auto* holder = new QWidget(parent);
    QHBoxLayout* row = home_view::cardRow(holder, home_view::kRowSpacing);

    FormCard* upcoming = addCard(localized(QStringLiteral("Upcoming meets")), QString(), holder);
    const QList<Meet> next = homeUpcomingMeets(db, now);
    // An empty card shows a hint; the loop below then has nothing to add.
    if (next.isEmpty()) {
        QLabel* empty = home_view::coloredLabel(localized(QStringLiteral("No upcoming meets. Create one under Meets.")),
                                     ZFont::textStyle(TextStyle::body), secondary, upcoming);
        empty->setWordWrap(true);
        upcoming->contentLayout()->addWidget(empty);
    }
    for (const Meet& meet : next) {
        auto* button = new RowButton(upcoming);
        button->setAccessibleName(meet.name);
        auto* texts = new QWidget(button);
        auto* lines = new QVBoxLayout(texts);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(pageLabel(meet.name, nameFont, texts));
        QLabel* detail = home_view::coloredLabel(homeMeetDetailLine(meet), captionFont, secondary, texts);
        detail->setWordWrap(true);
        lines->addWidget(detail);
        button->addContent(texts, 1, Qt::AlignVCenter);
        button->addContent(home_view::coloredLabel(homeMeetEntryCounts(meet, index), captionFont, secondary, button), 0,
                           Qt::AlignVCenter);
        const QUuid id = meet.id;
        // The meet is set before the page is shown, so the entries page can open on it. The id is
        // captured by value because the list of meets is local to this method.
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            m_navigation.setMeetID(id);
            m_navigation.showPage(SidebarItem::entries);
        });
        upcoming->contentLayout()->addWidget(button);
        upcoming->contentLayout()->addWidget(home_view::divider(upcoming));
    }
    home_view::addToCardRow(row, upcoming);

    FormCard* recent = addCard(localized(QStringLiteral("Recent results")), QString(), holder);
    // Unlike the upcoming meets, these follow the data window, so a change of the interval
    // rebuilds this row.
    const QList<Meet> past = homeRecentResultMeets(db, index, m_dataWindow.currentInterval(), now);
    if (past.isEmpty()) {
        QLabel* empty = home_view::coloredLabel(
            localized(QStringLiteral("No results yet. Import a results file or key results under Results.")),
            ZFont::textStyle(TextStyle::body), secondary, recent);
        empty->setWordWrap(true);
        recent->contentLayout()->addWidget(empty);
    }
    for (const Meet& meet : past) {
        auto* button = new RowButton(recent);
        button->setAccessibleName(meet.name);
        auto* texts = new QWidget(button);
        auto* lines = new QVBoxLayout(texts);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(pageLabel(meet.name, nameFont, texts));
        const HomeResultsLine summary = homeResultsLine(meet, index);
        // Two labels, because the bests can have a colour and weight of their own. No spacing is
        // needed between them: the first text already ends in a separator.
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        line->addWidget(home_view::coloredLabel(summary.swims, captionFont, secondary, texts));
        // At zero the text is still shown, as "0 lifetime bests", but in the plain caption style.
        const bool anyBest = summary.lifetimeBests > 0;
        line->addWidget(home_view::coloredLabel(
            summary.bests, anyBest ? pageFont(TextStyle::caption, 10, QFont::DemiBold) : captionFont,
            anyBest ? brandHighlight().resolved(this) : secondary, texts));
        line->addStretch(1);
        lines->addLayout(line);
        button->addContent(texts, 1, Qt::AlignVCenter);
        const QUuid id = meet.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            m_navigation.setMeetID(id);
            m_navigation.showPage(SidebarItem::results);
        });
        recent->contentLayout()->addWidget(button);
        recent->contentLayout()->addWidget(home_view::divider(recent));
    }
    home_view::addToCardRow(row, recent);
    return holder;
}

// ----- 6. today's practice and recent databases -----------------------------------------------

QWidget* HomeView::buildPracticeRow(QWidget* parent)
{
    const QColor secondary = secondaryTextColor(palette());
    const ZFont captionFont = pageFont(TextStyle::caption, 10);
    auto* holder = new QWidget(parent);
    QHBoxLayout* row = home_view::cardRow(holder, home_view::kRowSpacing);

    FormCard* practice = addCard(localized(QStringLiteral("Today's practice")), QString(), holder);
    // Taken by the data window's clock, and in the order the entries are stored, not sorted by
    // time.
    const QList<PracticeCalendarEntry> today = homeTodaysPractices(m_store.db(), m_dataWindow.now());
    if (today.isEmpty()) {
        QLabel* empty
            = home_view::coloredLabel(localized(QStringLiteral("Nothing on the practice calendar for today.")),
                                      ZFont::textStyle(TextStyle::body), secondary, practice);
        empty->setWordWrap(true);
        practice->contentLayout()->addWidget(empty);
    }
    for (const PracticeCalendarEntry& entry : today) {
        auto* button = new RowButton(practice, Qt::Vertical);
        button->contentLayout()->setSpacing(2);
        // The button's accessible name and its label use the same text, which is "Practice" for an
        // entry without a title.
        const QString title = homePracticeTitle(entry);
        button->setAccessibleName(title);
        button->addContent(pageLabel(title, pageFont(TextStyle::body, 13, QFont::Medium), button));
        // Up to three lines of the practice are joined here, which can still wrap in a narrow
        // card; hence the limit on the label's height.
        QLabel* summary = home_view::coloredLabel(homePracticeSummary(entry), captionFont, secondary, button);
        summary->setWordWrap(true);
        // At most two lines high.
        summary->setMaximumHeight(2 * summary->fontMetrics().lineSpacing());
        button->addContent(summary);
        connect(button, &QAbstractButton::clicked, this,
                [this] { m_navigation.showPage(SidebarItem::practice); });
        practice->contentLayout()->addWidget(button);
        practice->contentLayout()->addWidget(home_view::divider(practice));
    }
    home_view::addToCardRow(row, practice);

    // Without recent files no second card is added, and the practice card has the row to itself.
    const QStringList recentFiles = RecentDatabases::existing();
    if (!recentFiles.isEmpty()) {
        FormCard* databases = addCard(localized(QStringLiteral("Recent databases")), QString(), holder);
        // Same order and length as recentFiles, so one index serves both lists.
        const QStringList titles = homeRecentDatabaseTitles(recentFiles);
        for (qsizetype i = 0; i < recentFiles.size(); ++i) {
            // A reference into the local list; the click handler below captures a copy of the
            // string, which outlives it.
            const QString& path = recentFiles[i];
            auto* link = new LinkButton(titles[i], QStringLiteral("doc"), databases);
            // The link shows a shortened title, so the full path is given here.
            link->setToolTip(path);
            // The store asks about unsaved changes and reports failures.
            connect(link, &QAbstractButton::clicked, this, [this, path] { DatabaseCommands(m_store, this).open(path); });
            databases->contentLayout()->addWidget(link);
        }
        home_view::addToCardRow(row, databases);
    }
    return holder;
}

} // namespace qvl
