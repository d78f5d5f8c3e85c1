#include "app/main_window.h"

#include "app/app_icon.h"
#include "app/document_progress.h"
#include "app/main_toolbar.h"
#include "app/message_toast.h"
#include "app/navigation_state.h"
#include "app/page_area.h"
#include "app/page_router.h"
#include "app/pinch_zoom_controller.h"
#include "app/sidebar_column.h"
#include "app/sidebar_customize_sheet.h"
#include "app/sidebar_icon_rail.h"
#include "app/zoom_hud_badge.h"
#include "model/localization.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/content_zoom_context_root.h"
#include "ui/data_window_store.h"
#include "ui/database_commands.h"
#include "ui/field_commit.h"
#include "ui/field_problem.h"
#include "ui/focus_ring.h"
#include "ui/symbol_icon.h"
#include "ui/typing_run_breaks.h"
#include "ui/ui_scale.h"
#include "ui/wheel_needs_focus.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"
#include "ui/zoom_roots.h"

#include <QDialog>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWindow>

namespace qvl {

namespace {

// The sidebar column's width: at least 210, ideally 240, at most 380 points.
constexpr int kSidebarMinWidth = 210;
constexpr int kSidebarIdealWidth = 240;
constexpr int kSidebarMaxWidth = 380;
constexpr int kSidebarSlideMs = 200;

// Room left on a first launch for the frame the desktop draws around the
// window (title bar, borders).
constexpr int kFrameAllowance = 32;

// Where the window's size, place and maximised state are kept.
const QString kGeometryKey = QStringLiteral("mainWindow.geometry");

QStringList hiddenPagesOf(const DatabaseStore& store)
{
    const auto& layout = store.db().preferences.sidebarLayout;
    return layout ? layout->hidden : QStringList();
}

// Ease in and out, the curve (0.42, 0) – (0.58, 1).
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

MainWindow::MainWindow(DatabaseStore& store, NavigationState& navigation, UIScale& scale, QWidget* parent)
    : MainWindow(store, navigation, scale, MainWindowServices{}, parent)
{
}

MainWindow::MainWindow(DatabaseStore& store, NavigationState& navigation, UIScale& scale,
                       const MainWindowServices& services, QWidget* parent)
    : QMainWindow(parent), m_store(store), m_navigation(navigation), m_scale(scale),
      m_defaults(services.defaults ? *services.defaults : UserDefaults::standard()),
      m_hud(services.hud ? *services.hud : ZoomHUDModel::shared()),
      m_live(services.live ? *services.live : ZoomLiveModel::shared()),
      m_pinch(services.pinch ? *services.pinch : PinchZoomController::shared()),
      m_dataWindow(services.dataWindow)
{
    if (!m_dataWindow) {
        m_ownDataWindow = std::make_unique<DataWindowStore>(m_defaults);
        m_ownDataWindow->attach(&store);
        m_dataWindow = m_ownDataWindow.get();
    }
    setObjectName(QStringLiteral("mainWindow"));
    setWindowIcon(applicationIcon());
    FocusRing::install();
    // A scroll over a form moves the form, not the pickers it passes, and a
    // field left and typed in again is an undo step of its own.
    WheelNeedsFocus::install();
    endTypingRunsWhenFieldsAreLeft(store);
    // A typo not taken as its field is left is told in the window's toast.
    setFieldProblemAnnouncer(this, [&store](const QString& why) {
        store.postMessage(QStringLiteral("Change not made"), why, true);
    });
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The pages' kit widgets draw the application's symbols.
    installKitSymbols();

    m_root = new QWidget(this);
    auto* rootLayout = new QVBoxLayout(m_root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    m_split = new QSplitter(Qt::Horizontal, m_root);
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    rootLayout->addWidget(m_split);
    setCentralWidget(m_root);

    buildSidebar();
    buildDetail();
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({kSidebarIdealWidth, 1100 - kSidebarIdealWidth});
    connect(m_split, &QSplitter::splitterMoved, this, [this] {
        if (!isSidebarAnimating() && m_sidebar->isVisible())
            m_sidebarWidth = m_split->sizes().value(0, m_sidebarWidth);
    });

    m_sidebarAnimation = new QVariantAnimation(this);
    m_sidebarAnimation->setDuration(kSidebarSlideMs);
    m_sidebarAnimation->setEasingCurve(easeInOut());
    connect(m_sidebarAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const int width = value.toInt();
        const int total = m_split->width();
        m_split->setSizes({width, std::max(0, total - width)});
    });
    connect(m_sidebarAnimation, &QVariantAnimation::finished, this, [this] {
        m_sidebar->setMinimumWidth(kSidebarMinWidth);
        if (m_columnVisibility == ColumnVisibility::detailOnly)
            m_sidebar->hide();
        else
            m_split->setSizes({m_sidebarWidth, std::max(0, m_split->width() - m_sidebarWidth)});
    });

    // The split view's own toggle, at the leading end of the toolbar.
    m_toggleSidebar = new QAction(this);
    m_toggleSidebar->setShortcut(sidebarToggleShortcut());
    m_toggleSidebar->setShortcutContext(Qt::WindowShortcut);
    connectWindowCommand(m_toggleSidebar, this, [this] {
        setColumnVisibility(m_columnVisibility == ColumnVisibility::all ? ColumnVisibility::detailOnly
                                                                         : ColumnVisibility::all,
                            true);
    });
    addAction(m_toggleSidebar);

    m_toolbar = new MainToolbar(store, navigation, [this] { openCustomizeSheet(); }, this);
    QAction* first = m_toolbar->actions().value(0);
    m_toolbar->insertAction(first, m_toggleSidebar);
    auto* spacer = new QWidget(m_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->insertWidget(first, spacer);
    if (auto* toggle = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(m_toggleSidebar)))
        toggle->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    updateToggleAction();

    m_toast = new MessageToast(store, scale,
                               services.scheduler ? *services.scheduler : TaskScheduler::mainThread(), &m_live,
                               m_root);

    m_documentProgress = new DocumentProgress(
        store, services.scheduler ? *services.scheduler : TaskScheduler::mainThread(), m_root);

    connect(&store, &DatabaseStore::currentPathChanged, this, &MainWindow::updateTitle);
    connect(&store, &DatabaseStore::dirtyChanged, this, &MainWindow::updateTitle);
    connect(&store, &DatabaseStore::saveStateChanged, this, &MainWindow::updateTitle);
    connect(&store, &DatabaseStore::databaseChanged, this, &MainWindow::updateTitle);
    connect(&store, &DatabaseStore::databaseChanged, this, &MainWindow::updateHiddenPages);
    connect(&store, &DatabaseStore::pendingImportPathChanged, this, &MainWindow::pendingImportChanged);
    connect(&navigation, &NavigationState::selectionChanged, this, &MainWindow::selectionChanged);

    updateHiddenPages();
    updateTitle();
    selectionChanged();
    // As the user left it; the first time, a size that suits the pages,
    // as far as the screen has room for it and the window's frame.
    if (!restoreGeometry(m_defaults.value(kGeometryKey).toByteArray())) {
        const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1100, 720);
        const QSize size = QSize(1100, 720).boundedTo(room.size() - QSize(kFrameAllowance, 2 * kFrameAllowance));
        resize(size);
        move(room.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

MainWindow::~MainWindow()
{
    rememberGeometry();
    // The sheet goes before the window it belongs to, the page before the
    // data window it reads.
    delete m_customizeDialog;
    delete m_zoomedPage;
}

void MainWindow::buildSidebar()
{
    m_sidebar = new SidebarColumn(m_scale, m_navigation, m_hud, &m_pinch, m_split);
    m_sidebar->setMinimumWidth(kSidebarMinWidth);
    m_sidebar->setMaximumWidth(kSidebarMaxWidth);
    m_split->addWidget(m_sidebar);
}

void MainWindow::buildDetail()
{
    m_detail = new QWidget(m_split);
    m_detailLayout = new QHBoxLayout(m_detail);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->setSpacing(0);

    // The page column: the routed page at the content zoom. A pinch over it
    // zooms the page content, and its zoom badge shows over its top.
    m_pageColumn = new QWidget(m_detail);
    m_pageColumn->setObjectName(QStringLiteral("pageColumn"));
    auto* column = new QVBoxLayout(m_pageColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_zoomedPage = new AppContentZoomRoot(m_scale, nullptr, &m_live, m_pageColumn);
    column->addWidget(m_zoomedPage);
    new ZoomRegionMarker(m_pageColumn, ZoomTarget::content, &m_scale, &m_pinch);
    m_contentBadge = ZoomHUDBadge::attach(m_pageColumn, ZoomTarget::content, m_hud);
    m_detailLayout->addWidget(m_pageColumn, 1);
    m_split->addWidget(m_detail);
}

// ----- the split view -----------------------------------------------------------------------

void MainWindow::setColumnVisibility(ColumnVisibility visibility, bool animated)
{
    m_columnVisibility = visibility;
    // Whatever changed it, the choice is remembered on this computer.
    rememberSidebarVisibility(visibility, m_defaults);
    applyColumnVisibility(animated);
    updateToggleAction();
}

void MainWindow::expandSidebar()
{
    setColumnVisibility(ColumnVisibility::all, true);
}

bool MainWindow::isSidebarAnimating() const
{
    return m_sidebarAnimation && m_sidebarAnimation->state() == QAbstractAnimation::Running;
}

void MainWindow::applyColumnVisibility(bool animated)
{
    const bool wasAnimating = isSidebarAnimating();
    m_sidebarAnimation->stop();
    m_sidebar->setMinimumWidth(kSidebarMinWidth);
    animated = animated && isVisible();

    if (m_columnVisibility == ColumnVisibility::all) {
        delete m_rail;
        m_rail = nullptr;
        delete m_railDivider;
        m_railDivider = nullptr;
        const bool wasHidden = m_sidebar->isHidden();
        if (wasHidden || wasAnimating) {
            const int from = wasHidden ? 0 : m_split->sizes().value(0);
            m_sidebar->show();
            if (animated) {
                m_sidebar->setMinimumWidth(0);
                m_split->setSizes({from, std::max(0, m_split->width() - from)});
                m_sidebarAnimation->setStartValue(from);
                m_sidebarAnimation->setEndValue(m_sidebarWidth);
                m_sidebarAnimation->start();
            } else {
                m_split->setSizes({m_sidebarWidth, std::max(0, m_split->width() - m_sidebarWidth)});
            }
        }
        return;
    }

    if (!m_rail) {
        m_rail = new SidebarIconRail(visibleSidebarSections(hiddenPagesOf(m_store)),
                                     m_navigation.selection().value_or(SidebarItem::home),
                                     [this](SidebarItem page) { selectPage(page); },
                                     [this] { expandSidebar(); }, m_detail);
        auto* divider = new QFrame(m_detail);
        divider->setFrameShape(QFrame::VLine);
        divider->setFrameShadow(QFrame::Sunken);
        m_railDivider = divider;
        m_detailLayout->insertWidget(0, m_rail);
        m_detailLayout->insertWidget(1, m_railDivider);
    }
    if (m_sidebar->isHidden())
        return;
    if (!wasAnimating && m_sidebar->width() > 0)
        m_sidebarWidth = std::clamp(m_split->sizes().value(0), kSidebarMinWidth, kSidebarMaxWidth);
    if (animated) {
        m_sidebar->setMinimumWidth(0);
        m_sidebarAnimation->setStartValue(m_split->sizes().value(0));
        m_sidebarAnimation->setEndValue(0);
        m_sidebarAnimation->start();
    } else {
        m_sidebar->hide();
    }
}

void MainWindow::updateToggleAction()
{
    const bool shown = m_columnVisibility != ColumnVisibility::detailOnly;
    m_toggleSidebar->setText(shown ? localized(QStringLiteral("Hide Sidebar"))
                                   : localized(QStringLiteral("Show Sidebar")));
    m_toggleSidebar->setToolTip(QStringLiteral("%1 (%2)").arg(
        m_toggleSidebar->text(), sidebarToggleShortcut().toString(QKeySequence::NativeText)));
    m_toggleSidebar->setIcon(symbolIcon(QStringLiteral("sidebar.left"), palette()));
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    fitMinimumSizeToScreen();
    if (m_appeared)
        return;
    m_appeared = true;
    setColumnVisibility(restoredColumnVisibility(m_defaults));
    showImportPageIfPending(m_navigation, !m_store.pendingImportPath().isEmpty());
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The desktop's frame is known from the first placement on.
    fitMinimumSizeToScreen();
}

void MainWindow::hideEvent(QHideEvent* event)
{
    rememberGeometry();
    QMainWindow::hideEvent(event);
}

void MainWindow::rememberGeometry()
{
    // Only a window that was on screen has a place worth keeping.
    if (m_appeared)
        m_defaults.setValue(kGeometryKey, saveGeometry());
}

void MainWindow::setPreferredMinimumSize(const QSize& size)
{
    m_preferredMinimum = size;
    fitMinimumSizeToScreen();
}

void MainWindow::fitMinimumSizeToScreen()
{
    QScreen* screen = windowHandle() ? windowHandle()->screen() : this->screen();
    if (windowHandle() && !m_screenArea) {
        // Moving to another screen, or a panel taking room, fits it again.
        connect(windowHandle(), &QWindow::screenChanged, this, [this] {
            disconnect(m_screenArea);
            m_screenArea = {};
            fitMinimumSizeToScreen();
        });
    }
    if (screen && !m_screenArea)
        m_screenArea = connect(screen, &QScreen::availableGeometryChanged, this, &MainWindow::fitMinimumSizeToScreen);
    if (!m_preferredMinimum.isValid())
        return;
    // Sizes here and the screen's area are both in device-independent
    // pixels, so the cut holds at every scale; the frame the desktop draws
    // around the window (known once it is on screen) needs room too.
    QSize room = screen ? screen->availableGeometry().size() : m_preferredMinimum;
    if (windowHandle()) {
        const QMargins frame = windowHandle()->frameMargins();
        room -= QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    }
    setMinimumSize(m_preferredMinimum.boundedTo(room));

    // A window that grew to its minimum (or was left so) past the edge of
    // the area is brought back inside it, frame and all.
    if (!screen || !isVisible() || isMaximized() || isFullScreen() || m_keepingInside)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint shift;
    if (frame.bottom() > area.bottom())
        shift.ry() = area.bottom() - frame.bottom();
    if (frame.right() > area.right())
        shift.rx() = area.right() - frame.right();
    shift.ry() = std::max(shift.y(), area.top() - frame.top());
    shift.rx() = std::max(shift.x(), area.left() - frame.left());
    if (shift.isNull())
        return;
    m_keepingInside = true;
    move(pos() + shift);
    m_keepingInside = false;
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateToggleAction();
}

// ----- pages --------------------------------------------------------------------------------

void MainWindow::selectPage(SidebarItem page)
{
    m_navigation.setSelection(page);
}

void MainWindow::selectionChanged()
{
    selectHomeIfNone(m_navigation);
    routeSelection();
    updateRail();
}

void MainWindow::routeSelection()
{
    const SidebarItem target = m_navigation.selection().value_or(SidebarItem::home);
    if (m_page && target == m_pageItem)
        return;
    // The page on show writes the field being edited before it goes; a typo
    // is told as it is on leaving the field.
    if (m_page)
        (void)commitFieldBeingEdited(this);
    // Only the selected page exists: the page on show goes with its state.
    m_page = makePage(m_navigation.selection(), PageEnvironment{m_store, m_navigation, m_scale, *m_dataWindow});
    m_pageItem = target;
    m_zoomedPage->pageRoot()->setContent(new PageArea(m_page));
}

void MainWindow::pendingImportChanged()
{
    showImportPageIfPending(m_navigation, !m_store.pendingImportPath().isEmpty());
}

void MainWindow::updateHiddenPages()
{
    m_sidebar->setHiddenPages(hiddenPagesOf(m_store));
    updateRail();
}

void MainWindow::updateRail()
{
    if (!m_rail)
        return;
    m_rail->setSections(visibleSidebarSections(hiddenPagesOf(m_store)));
    m_rail->setSelection(m_navigation.selection().value_or(SidebarItem::home));
}

// ----- title --------------------------------------------------------------------------------

QString MainWindow::windowSubtitle() const
{
    // A failed save is shown until one succeeds: "Edited" alone would let the
    // coach believe the next autosave takes care of it.
    if (m_store.isNotSaved())
        return localized(QStringLiteral("Not Saved"));
    if (m_store.isReadOnly())
        return localized(m_store.isDirty() ? QStringLiteral("Read-Only, Changes Kept in Unsaved Work")
                                           : QStringLiteral("Read-Only"));
    return m_store.isDirty() ? localized(QStringLiteral("Edited")) : QString();
}

void MainWindow::updateTitle()
{
    // The desktop marks unsaved changes itself ("[*]"); a "[*]" in a file's
    // own name is doubled so that it shows as written.
    QString title = m_store.displayTitle();
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    const QString state = m_store.isNotSaved() || m_store.isReadOnly() ? QStringLiteral(" \u2014 ") + windowSubtitle()
                                                                        : QString();
    setWindowTitle(title + QStringLiteral("[*]") + state + QStringLiteral(" \u2014 Quorvel"));
    setWindowModified(m_store.isDirty());
}

// ----- the customizing sheet ----------------------------------------------------------------

void MainWindow::setShowCustomize(bool show)
{
    if (!show) {
        if (m_customizeDialog)
            m_customizeDialog->accept();
        m_showCustomize = false;
        return;
    }
    m_showCustomize = true;
    if (m_customizeDialog)
        return;

    m_customizeDialog = presentSidebarCustomizeSheet(this, m_store, m_scale, &m_live, m_customizeSheet);
    connect(m_customizeDialog, &QDialog::finished, this, [this] { m_showCustomize = false; });
}

// ----- hooks --------------------------------------------------------------------------------

void MainWindow::setCloudSyncAlerts(QObject* alerts)
{
    if (alerts)
        alerts->setParent(this);
}

void MainWindow::setUpdatePresentationAnchor(QObject* anchor)
{
    if (anchor)
        anchor->setParent(this);
}

} // namespace qvl
