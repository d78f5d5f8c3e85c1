/*
 * Binds the planner page's widgets to one `SeasonPlannerModel`: clicks call the model's setters
 * and commands, and the widgets are redrawn when the model or the store signals a change. The page
 * fills the plan list and the bar under it, then shows either a detail pane for the one selected
 * plan or a placeholder. The pane draws its header, picks the setup form, the weeks or a "not
 * built" page, and opens the push sheet when the model's flag asks for it. The model is a member
 * of the page while the pane holds only a reference to it, so the pane's widgets have to be
 * destroyed first.
 */
#include "views/training/season/season_planner_view.h"

#include "model/localization.h"
#include "reports/output/html_report.h"
#include "store/store_face.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "views/training/season/season_plan_build_runner.h"
#include "views/training/season/season_plan_push_sheet.h"
#include "views/training/season/season_plan_weeks_view.h"
#include "views/training/season/season_setup_form.h"

#include <QButtonGroup>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace season_planner_view {
namespace {

// The symbol takes the button-text colour of the parent's palette and scales with the zoom. An
// empty `text` gives a button with an icon alone; `help` then also serves as its accessible name,
// because a screen reader has no text to read.
QToolButton* barButton(const QString& symbol, const QString& text, const QString& help, double zoom, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const int icon = kit::zoomedPixels(14, zoom);
    button->setIcon(kit::symbol(symbol, parent->palette().color(QPalette::ButtonText), icon));
    button->setIconSize(QSize(icon, icon));
    button->setAutoRaise(true);
    if (!text.isEmpty()) {
        button->setText(localized(text));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    if (!help.isEmpty()) {
        button->setToolTip(localized(help));
        button->setAccessibleName(localized(help));
    }
    return button;
}

} // namespace
} // namespace season_planner_view

// ----- the plan detail -----------------------------------------------------------------------

SeasonPlanDetail::SeasonPlanDetail(SeasonPlannerModel& model, const QUuid& planID, double zoom, QWidget* parent)
    : QWidget(parent), m_model(model), m_planID(planID), m_zoom(zoom)
{
    // The widgets are created once and without plan data. The `refresh()` at the end of the
    // constructor fills them, so every member it touches must exist by then.
    setObjectName(QStringLiteral("seasonPlanDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(this);
    // The plan's name on a line of its own, its tabs and actions under it:
    // on one line they are wider than the detail of a 1080-pixel window.
    auto* headerColumn = new QVBoxLayout(header);
    const int pad = kit::zoomedPixels(10, zoom);
    headerColumn->setContentsMargins(pad, pad, pad, pad);
    headerColumn->setSpacing(kit::zoomedPixels(6, zoom));
    auto* row = new QHBoxLayout;
    row->setSpacing(kit::zoomedPixels(8, zoom));
    const QFont controls = kit::font(kit::smallControlSize, zoom);

    m_name = new QLabel(header);
    m_name->setObjectName(QStringLiteral("planName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    m_name->setWordWrap(true);
    headerColumn->addWidget(m_name);
    headerColumn->addLayout(row);

    m_tabs = new QButtonGroup(header);
    m_tabs->setExclusive(true);
    auto* segments = new QWidget(header);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // The index doubles as the button's ID and the model's tab number: 0 is Setup, 1 is Plan.
    for (int i = 0; i < 2; ++i) {
        auto* segment = new QToolButton(segments);
        segment->setText(localized(i == 0 ? QStringLiteral("Setup") : QStringLiteral("Plan")));
        segment->setCheckable(true);
        segment->setFont(controls);
        segment->setObjectName(i == 0 ? QStringLiteral("setupSegment") : QStringLiteral("planSegment"));
        m_tabs->addButton(segment, i);
        segmentRow->addWidget(segment);
    }
    // The chosen segment in the selection colours: Fusion's checked tool
    // button is hardly told apart in the dark scheme. A style sheet fixes its
    // widgets' font, so it names the zoomed text size.
    segments->setStyleSheet(
        QStringLiteral("QToolButton { font-size: %3px; } "
                       "QToolButton:checked { background-color: %1; color: %2; border: 1px solid %1; "
                       "border-radius: 3px; }")
            .arg(palette().color(QPalette::Highlight).name(), palette().color(QPalette::HighlightedText).name())
            .arg(QFontInfo(controls).pixelSize()));
    // `idClicked` comes from clicks only, so `refresh()` can check a segment without writing the
    // tab back to the model.
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) { m_model.setTab(id); });
    row->addWidget(segments);
    row->addStretch(1);

    auto* spinner = new QProgressBar(header);
    // Equal minimum and maximum turn the bar into a busy indicator, as a build reports no
    // percentage here.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(kit::zoomedPixels(40, zoom), kit::zoomedPixels(8, zoom));
    m_spinner = spinner;
    m_building = new QLabel(localized(QStringLiteral("Building…")), header);
    m_building->setObjectName(QStringLiteral("buildingLabel"));
    m_building->setFont(controls);
    kit::setTextColor(m_building, kit::secondaryText(palette()));
    row->addWidget(m_spinner);
    row->addWidget(m_building);

    const QColor ink = palette().color(QPalette::ButtonText);
    const int icon = kit::zoomedPixels(14, zoom);
    m_build = new QPushButton(header);
    m_build->setObjectName(QStringLiteral("buildPlanButton"));
    m_build->setIcon(kit::symbol(QStringLiteral("hammer"), ink, icon));
    m_build->setFont(controls);
    // The build goes by this pane's own plan ID, not by the selection at the moment of the click.
    connect(m_build, &QPushButton::clicked, this, [this] { m_model.buildPlan(m_planID); });
    row->addWidget(m_build);
    m_push = new QPushButton(localized(QStringLiteral("Push to Practice Calendar…")), header);
    m_push->setObjectName(QStringLiteral("pushPlanButton"));
    m_push->setIcon(kit::symbol(QStringLiteral("calendar.badge.plus"), ink, icon));
    m_push->setFont(controls);
    // The click only sets the model's flag. Opening the sheet is left to `refresh()`, which checks
    // that none is open or on its way.
    connect(m_push, &QPushButton::clicked, this, [this] { m_model.setShowPush(true); });
    row->addWidget(m_push);
    m_print = new QToolButton(header);
    m_print->setObjectName(QStringLiteral("printPlanButton"));
    m_print->setText(localized(QStringLiteral("Print")));
    m_print->setIcon(kit::symbol(QStringLiteral("printer"), ink, icon));
    m_print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click opens the menu at once; the button has no print action of its own.
    m_print->setPopupMode(QToolButton::InstantPopup);
    m_print->setFont(controls);
    m_printMenu = new QMenu(m_print);
    // The plan is fetched when the item is chosen, so the record printed is the current one.
    // Nothing happens when there is no longer exactly one existing plan selected.
    m_printMenu->addAction(localized(QStringLiteral("Plan summary")), this, [this] {
        if (const auto plan = m_model.selectedPlan())
            m_model.printPlan(*plan, false);
    });
    m_printMenu->addAction(localized(QStringLiteral("Plan with every practice")), this, [this] {
        if (const auto plan = m_model.selectedPlan())
            m_model.printPlan(*plan, true);
    });
    m_print->setMenu(m_printMenu);
    row->addWidget(m_print);
    layout->addWidget(header);
    layout->addWidget(kit::divider(Qt::Horizontal, this));

    // All three pages exist from the start and `refresh()` only switches between them, so changing
    // tabs does not build the form or the weeks again.
    m_content = new QStackedWidget(this);
    m_form = new SeasonSetupForm(m_model.store(), planID, zoom, m_content);
    m_notBuilt = new EmptyState(QStringLiteral("hammer"), QStringLiteral("Not built yet"),
                                QStringLiteral("Finish the setup, then Build plan."), m_content);
    static_cast<EmptyState*>(m_notBuilt)->setZoom(zoom);
    // The weeks view reads and sets the selected day through these two callbacks. The day is kept
    // in the model and so survives a rebuilding of this pane.
    m_weeks = new SeasonPlanWeeksView(
        m_model.store(), planID, [this] { return m_model.selectedDayID(); },
        [this](const std::optional<QUuid>& id) { m_model.setSelectedDayID(id); }, zoom, m_content);
    m_content->addWidget(m_form);
    m_content->addWidget(m_notBuilt);
    m_content->addWidget(m_weeks);
    layout->addWidget(m_content, 1);

    // The store's signal covers the plan's content, the model's signal the page state: tab,
    // running build and push flag.
    connect(&m_model.store(), &StoreFace::databaseChanged, this, &SeasonPlanDetail::refresh);
    connect(&m_model, &SeasonPlannerModel::changed, this, &SeasonPlanDetail::refresh);
    refresh();
}

void SeasonPlanDetail::refresh()
{
    // The record is read again by ID on every refresh, and the call returns a record rather than
    // an optional, so nothing below needs a branch for a missing plan.
    const SeasonPlanRecord plan = seasonPlanOrDefault(m_model.store(), m_planID);
    m_name->setText(localized(plan.displayName()));
    // Any tab other than 0 counts as Plan, the same test that picks the page below.
    if (QAbstractButton* segment = m_tabs->button(m_model.tab() == 0 ? 0 : 1))
        segment->setChecked(true);
    m_spinner->setVisible(m_model.building());
    m_building->setVisible(m_model.building());
    m_build->setText(SeasonPlannerModel::buildTitle(plan));
    m_build->setEnabled(m_model.buildEnabled());
    m_push->setEnabled(m_model.pushEnabled(plan));
    // On tab 1 a plan with no weeks shows the "Not built yet" page. Once a build has stored weeks,
    // the next refresh takes the last branch and shows them.
    if (m_model.tab() == 0)
        m_content->setCurrentWidget(m_form);
    else if (plan.weeks.empty())
        m_content->setCurrentWidget(m_notBuilt);
    else {
        // The weeks are asked to redraw only while their page is the one shown; switching to the
        // tab passes through here and catches up.
        m_content->setCurrentWidget(m_weeks);
        m_weeks->scheduleRefresh();
    }
    // A hidden tab must not make the page as wide as the weeks need.
    for (int i = 0; i < m_content->count(); ++i) {
        QWidget* page = m_content->widget(i);
        const bool shown = page == m_content->currentWidget();
        // The stack's size hint is the largest of its pages, but a page with the policy `Ignored`
        // adds nothing to it. The policy must be set back to `Preferred` for the page that becomes
        // current.
        page->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                            shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_content->updateGeometry();
    // `m_pushOpen` covers the time between asking for the sheet and its opening, while the model's
    // pointer covers a sheet opened by an earlier pane. Without either check a refresh could open
    // a second one.
    if (m_model.showPush() && !m_pushOpen && !m_model.pushSheet())
        showPushSheet();
}

void SeasonPlanDetail::showPushSheet()
{
    // Set before the timer starts, so further refreshes in the meantime do not schedule another
    // sheet.
    m_pushOpen = true;
    // Shown on a fresh turn of the event loop, so the sheet never opens
    // inside the handler that asked for it.
    QPointer<SeasonPlanDetail> self(this);
    // The pane or the model can be gone when the lambdas run, above all the `finished` handler,
    // which may run long after this pane was replaced. Guarded pointers turn null in that case.
    QPointer<SeasonPlannerModel> model(&m_model);
    QTimer::singleShot(0, this, [self, model] {
        if (!self || !model || model->pushSheet())
            return;
        // The parent is the window, not this pane, so the sheet stays open when the pane is built
        // again.
        auto* sheet = new SeasonPlanPushSheet(model->store(), self->m_planID, self->m_zoom, self->window());
        // Closing destroys the sheet, and the model's `QPointer` to it then becomes null by
        // itself, which allows the next one.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        model->setPushSheet(sheet);
        // The model is the context object, so the handler still clears the push flag after the
        // pane is gone, and is disconnected if the model is destroyed.
        connect(sheet, &QDialog::finished, model, [self, model] {
            if (self)
                self->m_pushOpen = false;
            model->setShowPush(false);
        });
        // `open()` makes the sheet window-modal and returns at once; the result arrives through
        // `finished`.
        sheet->open();
    });
}

// ----- the page ------------------------------------------------------------------------------

SeasonPlannerView::SeasonPlannerView(const PageEnvironment& environment, SeasonPlannerModel::ReportOpener opener,
                                     QWidget* parent)
    : SeasonPlannerView(environment.store, SeasonPlanBuildRunner::shared(), std::move(opener), {}, {}, parent)
{
}

SeasonPlannerView::SeasonPlannerView(StoreFace& store, SeasonPlanBuildRunner& runner,
                                     SeasonPlannerModel::ReportOpener opener, SeasonPlannerModel::Confirm confirm,
                                     SeasonPlannerModel::Prompt prompt, QWidget* parent)
    : ListInspectorPage(Setup{QStringLiteral("seasonPlannerView"), QStringLiteral("seasonPlanColumn"),
                              QStringLiteral("seasonPlanList"), QStringLiteral("seasonPlanBar"), 6, 270, true, true},
                        parent),
      m_model(store, runner, std::move(opener), std::move(confirm), std::move(prompt))
{
    // A switch to another database is connected apart from changes within one, since either can
    // replace the plans listed.
    connect(&store, &StoreFace::databaseChanged, this, &SeasonPlannerView::refresh);
    connect(&store, &StoreFace::databaseSwitched, this, &SeasonPlannerView::refresh);
    connect(&m_model, &SeasonPlannerModel::changed, this, &SeasonPlannerView::refresh);
    // Called here and not left to the base constructor: while that runs, virtual calls do not
    // reach this class's overrides and `m_model` is not yet constructed.
    rebuild();
}

// Members are destroyed before base classes, so `QWidget`'s own clean-up of children would come
// after `m_model` is gone. Only direct children are deleted, because each takes its descendants
// along; listing those too would delete them twice.
SeasonPlannerView::~SeasonPlannerView()
{
    // The detail's widgets call into the model: they go before it does.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// Null while the placeholder is shown instead of a plan.
SeasonPlanDetail* SeasonPlannerView::planDetail() const
{
    return qobject_cast<SeasonPlanDetail*>(detail());
}

// The handlers read the model's selection at the click, so the buttons need no new connections
// when the selection changes.
void SeasonPlannerView::buildBottomBar(QWidget* bar, QHBoxLayout* row)
{
    using season_planner_view::barButton;
    const double z = zoom();
    m_new = barButton(QStringLiteral("plus"), QStringLiteral("New"), QString(), z, bar);
    m_new->setObjectName(QStringLiteral("newPlanButton"));
    connect(m_new, &QAbstractButton::clicked, this, [this] { m_model.newPlan(); });
    m_duplicate = barButton(QStringLiteral("plus.square.on.square"), QString(), QStringLiteral("Duplicate plan"), z, bar);
    connect(m_duplicate, &QAbstractButton::clicked, this, [this] { m_model.duplicatePlans(m_model.selection()); });
    m_rename = barButton(QStringLiteral("pencil"), QString(), QStringLiteral("Rename plan"), z, bar);
    connect(m_rename, &QAbstractButton::clicked, this, [this] {
        // The check protects `begin()`, which must not be dereferenced on an empty set,
        // independently of the button being enabled.
        if (m_model.selection().size() == 1)
            m_model.renamePlan(*m_model.selection().begin());
    });
    m_delete = barButton(QStringLiteral("trash"), QString(), QStringLiteral("Delete plan"), z, bar);
    // Replaces the icon in the palette's colour with a red one of the same zoomed size.
    m_delete->setIcon(kit::symbol(QStringLiteral("trash"), QColor(0xd7, 0x3a, 0x3a), kit::zoomedPixels(14, z)));
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_model.deletePlans(m_model.selection()); });
    row->addWidget(m_new);
    row->addWidget(m_duplicate);
    row->addWidget(m_rename);
    row->addWidget(m_delete);
    row->addStretch(1);
}

void SeasonPlannerView::refreshPage()
{
    QList<Row> rows;
    for (const SeasonPlannerModel::Row& r : m_model.rows()) {
        Row row{r.id, r.title, r.dates};
        row.caption = r.summary;
        rows.append(row);
    }
    showRows(rows, m_model.selection());
    // With nothing selected only New works; with one plan all four buttons do; with three,
    // Duplicate and Delete stay enabled and Rename does not.
    const qsizetype count = m_model.selection().size();
    m_duplicate->setEnabled(count > 0);
    m_rename->setEnabled(count == 1);
    m_delete->setEnabled(count > 0);

    if (const auto plan = m_model.selectedPlan()) {
        const QUuid id = plan->id;
        // The key holds the plan's ID, so two plans never share one. The factory captures only the
        // ID; the pane reads the record itself.
        showDetail(QStringLiteral("plan ") + id.toString(), [this, id](QWidget* holder) {
            return new SeasonPlanDetail(m_model, id, zoom(), holder);
        });
        return;
    }
    // Reached with no selection, with several plans selected, or when the selected ID has no
    // record any more.
    const QString title = m_model.emptyTitle();
    const QString message = m_model.emptyMessage();
    // Title and message come translated from the model.
    showPlaceholder(QStringLiteral("empty ") + title, QStringLiteral("chart.line.uptrend.xyaxis"), title, message);
}

void SeasonPlannerView::selectionChosen(const QSet<QUuid>& ids)
{
    m_model.setSelection(ids);
}

void SeasonPlannerView::openRow(const QUuid& id)
{
    m_model.setSelection({id});
}

// The list's own delete request and the trash button end in the same model command.
void SeasonPlannerView::deleteRows(const QSet<QUuid>& ids)
{
    m_model.deletePlans(ids);
}

void SeasonPlannerView::fillContextMenu(QMenu& menu, const QSet<QUuid>& ids)
{
    const SeasonPlannerModel::MenuState state = SeasonPlannerModel::menuState(ids);
    // Over empty space this is a null ID, and the items that use it are disabled by `menuState`.
    // With several IDs it is an arbitrary one, as a `QSet` has no order.
    const QUuid first = ids.isEmpty() ? QUuid() : *ids.begin();
    QAction* open = menu.addAction(localized(QStringLiteral("Open")), this, [this, first] { m_model.setSelection({first}); });
    open->setEnabled(state.open);
    // The plan is selected first, so the page shows the one being renamed.
    QAction* rename = menu.addAction(localized(QStringLiteral("Rename…")), this, [this, first] {
        m_model.setSelection({first});
        m_model.renamePlan(first);
    });
    rename->setEnabled(state.rename);
    // Acts on the IDs the menu was opened for, which need not be the selection.
    QAction* duplicate =
        menu.addAction(localized(QStringLiteral("Duplicate")), this, [this, ids] { m_model.duplicatePlans(ids); });
    duplicate->setEnabled(state.duplicate);
}

} // namespace qvl
