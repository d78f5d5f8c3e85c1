/*
 * Lays out the Reports page and keeps it in step with its model, which holds all the report state.
 * User actions go one way: a picked row, typed search text, a button or a menu item calls the
 * model. Changes come back through the model's two signals, which redraw the list and the detail
 * from what the model then says, so handlers don't touch the widgets themselves. The settings
 * panel is the costly part, so it is laid out anew only when the shown report or the zoom changes.
 * The model is prepared on the first show, not in the constructor.
 */
#include "views/reports/reports_page_view.h"

#include "model/localization.h"
#include "platform/user_defaults.h"
#include "ui/alerts.h"
#include "ui/empty_state.h"
#include "ui/page_environment.h"
#include "ui/search_field.h"
#include "ui/symbol_icon.h"
#include "ui/ui_scale.h"
#include "views/reports/report_set_menu_button.h"
#include "views/reports/report_settings_panel.h"
#include "views/reports/report_settings_sections_view.h"
#include "views/reports/report_window.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace {

// Set on report rows only. Group headings carry no id, and that is how the current-row handler
// tells the two apart.
constexpr int reportIDRole = Qt::UserRole + 1;

// A plain frame line is drawn in the foreground colour, so the Mid role set here is what colours
// it.
QFrame* divider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A QLabel guesses by default whether its text is rich text. Fixing the format to plain keeps
// names and summaries that hold characters such as < from being read as markup.
QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

ReportsPagePrompts applicationPrompts()
{
    return ReportsPagePrompts{&runTextPromptAlert, &runConfirmAlert};
}

} // namespace

// Delegates to the other constructor, so the body runs when the page is fully built. It still runs
// before the first show event, and so before prepareOnAppear, which is when the model needs to
// know where the logo is kept.
ReportsView::ReportsView(const PageEnvironment& environment, QWidget* parent)
    : ReportsView(environment.store, environment.navigation, environment.dataWindow, &environment.scale,
                  UserDefaults::standard(), applicationPrompts(),
                  [](const HTMLReport& report, const QString& name, const Preferences& preferences) {
                      openReportWindow(report, name, preferences);
                  },
                  [] { return QDateTime::currentDateTime(); }, parent)
{
    m_model.setLogoDefaults(reportLogoDefaults());
}

// Every outside service comes in as an argument, so the page can run with scripted prompts and a
// fixed clock. The scale may be null; the page then stays at factor 1. All widgets must exist
// before the first applyZoom at the end, because that call reaches refreshDetail, which writes to
// nearly all of them.
ReportsView::ReportsView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                         UIScale* scale, UserDefaults& defaults, ReportsPagePrompts prompts,
                         ReportWindowOpener openWindow, std::function<QDateTime()> clock, QWidget* parent)
    : QWidget(parent),
      m_model(store, navigation, dataWindow, defaults, std::move(prompts), std::move(openWindow), std::move(clock)),
      m_scale(scale)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The list pane.
    m_listPane = new QWidget(this);
    auto* listColumn = new QVBoxLayout(m_listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_search = new SearchField(localized(QStringLiteral("Find a report")), m_listPane);
    listColumn->addWidget(m_search);
    m_list = new QTreeView(m_listPane);
    m_list->setObjectName(QStringLiteral("reportList"));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    // Groups can't be folded by the user, so buildList has to expand them itself after filling the
    // list.
    m_list->setItemsExpandable(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_items = new QStandardItemModel(this);
    m_list->setModel(m_items);
    listColumn->addWidget(m_list, 1);
    row->addWidget(m_listPane);
    row->addWidget(divider(Qt::Vertical, this));

    // The detail: placeholder or the chosen report.
    m_detailStack = new QStackedWidget(this);
    m_placeholder = new EmptyState(
        QStringLiteral("doc.text"), localized(QStringLiteral("Reports")),
        localized(QStringLiteral(
            "Every TEAM MANAGER report: rosters, top times, spreadsheets, improvement, high point, entries with "
            "proof of time, fees, results, records, attendance and labels. Pick one on the left \u2014 each report "
            "shows only the filters it uses.")),
        m_detailStack);
    m_detailStack->addWidget(m_placeholder);

    m_detail = new QWidget(m_detailStack);
    auto* detailColumn = new QVBoxLayout(m_detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);

    auto* header = new QWidget(m_detail);
    header->setObjectName(QStringLiteral("reportHeader"));
    auto* headerColumn = new QVBoxLayout(header);
    auto* titleRow = new QHBoxLayout;
    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(4);
    m_title = plainLabel(header);
    m_title->setObjectName(QStringLiteral("reportTitle"));
    m_description = plainLabel(header);
    m_description->setWordWrap(true);
    m_description->setForegroundRole(QPalette::PlaceholderText);
    titleBlock->addWidget(m_title);
    titleBlock->addWidget(m_description);
    titleRow->addLayout(titleBlock, 1);
    m_presets = new QToolButton(header);
    m_presets->setObjectName(QStringLiteral("presetsMenu"));
    m_presets->setText(localized(QStringLiteral("Presets")));
    m_presets->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_presets->setPopupMode(QToolButton::InstantPopup);
    m_presets->setToolTip(localized(QStringLiteral(
        "Saved filter sets (presets) and Remember Last Settings \u2014 like Zephane's report filters, kept on this "
        "computer")));
    m_presets->setMenu(new QMenu(m_presets));
    // The menu is filled each time it is about to open, so saved or deleted presets and the
    // remember switch are current without listening for their changes.
    connect(m_presets->menu(), &QMenu::aboutToShow, this, &ReportsView::rebuildPresetsMenu);
    titleRow->addWidget(m_presets, 0, Qt::AlignTop);
    headerColumn->addLayout(titleRow);
    m_headerSummary = plainLabel(header);
    m_headerSummary->setObjectName(QStringLiteral("headerSummary"));
    m_headerSummary->setWordWrap(true);
    m_headerSummary->setForegroundRole(QPalette::PlaceholderText);
    headerColumn->addWidget(m_headerSummary);
    detailColumn->addWidget(header);
    detailColumn->addWidget(divider(Qt::Horizontal, m_detail));

    m_unavailable = plainLabel(m_detail);
    m_unavailable->setText(reportNotAvailableText());
    m_unavailable->setAlignment(Qt::AlignCenter);
    // This label and the scroll area below share the same stretch, and refreshDetail shows exactly
    // one of them, so the bottom bar keeps its place for available and unavailable reports alike.
    detailColumn->addWidget(m_unavailable, 1);

    auto* scroll = new QScrollArea(m_detail);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_panel = new ReportSettingsPanel(m_model, scroll);
    scroll->setWidget(m_panel);
    detailColumn->addWidget(scroll, 1);
    detailColumn->addWidget(divider(Qt::Horizontal, m_detail));

    auto* bar = new QWidget(m_detail);
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto* barRow = new QHBoxLayout(bar);
    m_barSummary = plainLabel(bar);
    m_barSummary->setObjectName(QStringLiteral("barSummary"));
    m_barSummary->setWordWrap(true);
    m_barSummary->setForegroundRole(QPalette::PlaceholderText);
    barRow->addWidget(m_barSummary, 1);
    m_clear = new QPushButton(localized(QStringLiteral("Clear Filters")), bar);
    m_clear->setToolTip(
        localized(QStringLiteral("Back to all teams, ages, events and swims; keeps the report options and page layout")));
    m_clear->setAutoDefault(false);
    barRow->addWidget(m_clear);
    m_run = new QPushButton(localized(QStringLiteral("Run Report")), bar);
    m_run->setObjectName(QStringLiteral("runReport"));
    m_run->setDefault(true);
    barRow->addWidget(m_run);
    detailColumn->addWidget(bar);
    m_detailStack->addWidget(m_detail);
    row->addWidget(m_detailStack, 1);

    // Return runs the chosen report from anywhere on the page, except while
    // a menu or other popup has the keyboard.
    m_returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this, this, &ReportsView::runChosen);
    m_returnKey->setContext(Qt::WidgetWithChildrenShortcut);
    // Qt treats the keypad's Enter as a different key from Return, hence the second shortcut. With
    // this context both fire while the focus is on the page or a widget inside it.
    m_enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this, this, &ReportsView::runChosen);
    m_enterKey->setContext(Qt::WidgetWithChildrenShortcut);

    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) { m_model.setSearch(text); });
    // Follows the current row, so the arrow keys choose a report as a click does. A heading or an
    // invalid index yields no id and leaves the chosen report as it was.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        const QVariant id = index.data(reportIDRole);
        if (id.isValid())
            m_model.setSelectedID(id.toString());
    });
    connect(m_clear, &QPushButton::clicked, this, [this] { m_model.clearFilters(); });
    connect(m_run, &QPushButton::clicked, this, &ReportsView::runChosen);
    // Search, selection and presets can affect both halves of the page, so both are brought up to
    // date. A filter change, handled below, can't alter the list's rows and refreshes the detail
    // alone.
    connect(&m_model, &ReportsPageModel::stateChanged, this, [this] {
        buildList();
        refreshDetail();
    });
    connect(&m_model, &ReportsPageModel::filtersChanged, this, &ReportsView::refreshDetail);
    if (m_scale)
        connect(m_scale, &UIScale::contentFactorChanged, this, &ReportsView::applyZoom);

    applyZoom();
    buildList();
    refreshDetail();
}

double ReportsView::zoom() const
{
    return m_scale ? m_scale->contentFactor() : 1.0;
}

bool ReportsView::showsPlaceholder() const
{
    return m_detailStack->currentWidget() == m_placeholder;
}

// A widget can be shown many times in its life, for instance after being hidden. The flag limits
// the preparation to the first time, and it is set before the call so that a nested show event
// can't start it again.
void ReportsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        m_model.prepareOnAppear();
    }
}

void ReportsView::applyZoom()
{
    const double z = zoom();
    // As wide as the longest report name needs (under its group, beside the
    // scroll bar), so that no name in the list is cut while the page has
    // room: "Best Times by Athlete (Improvement …" was.
    int widest = 0;
    // Measures the translated names, since those are what the rows display.
    const QFontMetrics names(m_list->font());
    for (const ReportListGroup& group : m_model.groupedReports()) {
        for (const ReportSpec& spec : group.reports)
            widest = std::max(widest, names.horizontalAdvance(localized(spec.name)));
    }
    const int around = m_list->indentation() + m_list->verticalScrollBar()->sizeHint().width()
                       + 2 * m_list->frameWidth() + int(std::lround(16 * z));
    // The pane takes the larger of the scaled base width and the measured need. At zoom 1.25 the
    // base is 350: a widest name of 300 with 45 around it needs 345, so 350 is used, while a name
    // of 330 needs 375 and widens the pane.
    m_listPane->setFixedWidth(std::max(int(std::lround(280 * z)), widest + around));
    m_search->setZoom(z);
    const int pad = int(std::lround(8 * z));
    m_search->setContentsMargins(pad, pad, pad, pad);
    m_placeholder->setZoom(z);
    const int edge = int(std::lround(16 * z));
    // The header and the bottom bar aren't kept as members; they are reached as the parents of the
    // title and the Run button. Moving either widget into another container would send these
    // margins to the wrong layout.
    m_title->parentWidget()->layout()->setContentsMargins(edge, edge, edge, edge);
    m_title->parentWidget()->layout()->setSpacing(int(std::lround(6 * z)));
    // Rounded to whole pixels, halves upward: at zoom 1.25 the vertical margin of 12.5 becomes 13.
    m_run->parentWidget()->layout()->setContentsMargins(edge, int(std::lround(10 * z)), edge, int(std::lround(10 * z)));
    QFont titleFont = font();
    titleFont.setPointSizeF(17 * z);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    QFont caption = font();
    caption.setPointSizeF(10 * z);
    m_headerSummary->setFont(caption);
    m_barSummary->setFont(caption);
    m_shownID.reset(); // the panel is laid out again at the new size
    refreshDetail();
}

// Runs on every state change, so it rebuilds the rows only if they differ from those shown, then
// always sets the selection again from the model.
void ReportsView::buildList()
{
    const std::vector<ReportListGroup> groups = m_model.groupedReports();
    QStringList shown;
    for (const ReportListGroup& group : groups)
        for (const ReportSpec& spec : group.reports)
            shown << group.title + QLatin1Char('/') + spec.id;
    // Identifies the rows by group and id in order: reports a and b under Roster give
    // "Roster/a|Roster/b". A report that moves to another group or place therefore counts as a
    // change. The text is kept as a property on the item model.
    const QString signature = shown.join(QLatin1Char('|'));
    if (m_items->property("signature").toString() == signature) {
        // Same rows: only the selection may have to follow the model.
    } else {
        // Keeps current-row changes during the rebuild from reaching the model as if the user had
        // picked a report.
        QSignalBlocker block(m_list->selectionModel());
        m_items->clear();
        for (const ReportListGroup& group : groups) {
            auto* section = new QStandardItem(localized(group.title));
            // Enabled but not selectable, so a heading looks normal and is never highlighted as a
            // choice.
            section->setFlags(Qt::ItemIsEnabled);
            QFont bold = section->font();
            bold.setBold(true);
            section->setFont(bold);
            for (const ReportSpec& spec : group.reports) {
                auto* item = new QStandardItem(localized(spec.name));
                item->setData(spec.id, reportIDRole);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                section->appendRow(item);
            }
            m_items->appendRow(section);
        }
        m_items->setProperty("signature", signature);
        m_list->expandAll();
    }

    // The selection follows the chosen report.
    QSignalBlocker block(m_list->selectionModel());
    const std::optional<QString> selected = m_model.selectedID();
    for (int g = 0; g < m_items->rowCount(); ++g) {
        QStandardItem* section = m_items->item(g);
        for (int r = 0; r < section->rowCount(); ++r) {
            QStandardItem* item = section->child(r);
            if (selected && item->data(reportIDRole).toString() == *selected) {
                m_list->selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::ClearAndSelect);
                return;
            }
        }
    }
    // Reached when nothing is chosen or when the search hides the chosen report. Only the
    // highlight goes; the model's chosen id is not touched, so typing in the search field doesn't
    // close the report's settings.
    m_list->selectionModel()->clearSelection();
}

void ReportsView::refreshDetail()
{
    const std::optional<ReportSpec> spec = m_model.selectedSpec();
    if (!spec) {
        m_detailStack->setCurrentWidget(m_placeholder);
        // Forgetting the id makes the next chosen report lay out the panel, even if it is the one
        // shown before.
        m_shownID.reset();
        return;
    }
    m_detailStack->setCurrentWidget(m_detail);
    const ReportOptionGroups groups = ReportsPageModel::optionGroups(*spec);
    m_title->setText(localized(spec->name));
    m_description->setText(localized(spec->description));
    const QString summary = m_model.filterSummary(groups);
    m_headerSummary->setText(summary);
    m_barSummary->setText(summary);
    m_presets->setIcon(symbolIcon(QStringLiteral("star"), palette()));
    m_headerSummary->setToolTip(summary);

    const bool available = spec->isAvailable();
    m_unavailable->setVisible(!available);
    m_scroll->setVisible(available);
    m_run->setEnabled(m_model.canRun(*spec));
    m_run->setIcon(symbolIcon(QStringLiteral("doc.text.magnifyingglass"), m_run->palette(), QPalette::ButtonText));
    // An empty m_shownID differs from every id, which is how applyZoom forces a new layout. For
    // the same report only the hints are refreshed, so a filter edit doesn't rebuild the controls
    // being used. An unavailable report leaves m_shownID alone: going from A to an unavailable B
    // and back to A finds A's panel still laid out.
    if (available && m_shownID != spec->id) {
        m_panel->showReport(*spec, zoom());
        m_shownID = spec->id;
    } else if (available) {
        m_panel->refreshHints();
    }
}

void ReportsView::rebuildPresetsMenu()
{
    QMenu* menu = m_presets->menu();
    menu->clear();
    using K = ReportPresetMenuItem::Kind;
    for (const ReportPresetMenuItem& item : m_model.presetsMenu()) {
        switch (item.kind) {
        case K::note: {
            QAction* note = menu->addAction(literalActionText(item.title));
            note->setEnabled(false);
            break;
        }
        case K::preset: {
            // Copied because the item belongs to a temporary list that is gone by the time the
            // action is triggered.
            const QUuid id = item.presetID;
            menu->addAction(literalActionText(item.title), this, [this, id] { m_model.applyPreset(id); });
            break;
        }
        case K::separator:
            menu->addSeparator();
            break;
        case K::save:
            menu->addAction(literalActionText(item.title), this, [this] { m_model.saveCurrentSettingsAsPreset(); });
            break;
        case K::deleteMenu: {
            QMenu* sub = menu->addMenu(literalActionText(item.title));
            for (const ReportPresetMenuItem& preset : item.submenu) {
                const QUuid id = preset.presetID;
                sub->addAction(literalActionText(preset.title), this, [this, id] { m_model.confirmDeletePreset(id); });
            }
            break;
        }
        case K::remember: {
            QAction* remember = menu->addAction(literalActionText(item.title));
            remember->setCheckable(true);
            // Checked before the signal is connected; the other way round, opening the menu with
            // the switch on would already call setRememberLastSettings.
            remember->setChecked(item.checked);
            connect(remember, &QAction::toggled, this, [this](bool on) { m_model.setRememberLastSettings(on); });
            break;
        }
        case K::reset:
            menu->addAction(literalActionText(item.title), this, [this] { m_model.resetEverythingToDefaults(); });
            break;
        }
    }
}

// Shared by the Run button and both shortcuts. An open dialog blocks it as well as a popup.
void ReportsView::runChosen()
{
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    const std::optional<ReportSpec> spec = m_model.selectedSpec();
    // The shortcuts stay active when the Run button is disabled, so the model is asked again here.
    if (spec && m_model.canRun(*spec))
        m_model.runReport(*spec);
}

} // namespace qvl
