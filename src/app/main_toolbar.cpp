/*
 * Builds the toolbar's actions in display order and passes each press on to the database commands,
 * the navigation state or the sheet callback. Symbol names are stored on the actions as a
 * property, and one pass turns them into icons, run at the end of construction and again when the
 * palette changes. The unsaved-changes dot follows the store's dirty signal. The sync button can
 * be added, replaced or taken away later.
 */
#include "app/main_toolbar.h"

#include "app/navigation_state.h"
#include "model/localization.h"
#include "store/database_store.h"
#include "ui/brand_palette.h"
#include "ui/database_commands.h"
#include "ui/symbol_icon.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

namespace qvl {

namespace {

// Marks the actions whose icon updateIcons() draws; an action without it keeps whatever icon its
// owner gave it.
constexpr const char* kSymbolProperty = "_qvl_symbol";

// The unsaved-changes dot: a filled circle of 8 × 8 points in the brand's
// coral, centred in a toolbar-high slot.
class UnsavedChangesDot : public QWidget {
public:
    explicit UnsavedChangesDot(QWidget* parent)
        : QWidget(parent)
    {
        setToolTip(localized(QStringLiteral("Unsaved changes")));
        setAccessibleName(localized(QStringLiteral("Unsaved changes")));
        setFixedWidth(16);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(brandCoral().resolved(this));
        // Taken through QRectF for the exact middle: 16 points wide gives 8.0, where the integer
        // QRect::center() would give 7 and put the dot off centre. The radius of 4 then leaves 4
        // points free on each side.
        const QPointF centre = QRectF(rect()).center();
        p.drawEllipse(centre, 4.0, 4.0);
    }
};

} // namespace

MainToolbar::MainToolbar(DatabaseStore& store, NavigationState& navigation,
                         std::function<void()> openCustomizeSheet, QWidget* parent)
    : QToolBar(parent), m_store(store), m_navigation(navigation)
{
    setObjectName(QStringLiteral("mainToolbar"));
    setWindowTitle(localized(QStringLiteral("Toolbar")));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(18, 18));

    m_dot = addWidget(new UnsavedChangesDot(this));

    m_save = addCommand(localized(QStringLiteral("Save")), [this] { saveFromToolbar(); });
    m_save->setProperty(kSymbolProperty, QStringLiteral("square.and.arrow.down.on.square"));
    m_save->setToolTip(localized(QStringLiteral("Save (%1)")).arg(saveShortcut().toString(QKeySequence::NativeText)));

    m_backup = addCommand(localized(QStringLiteral("Backup")), [this] { backUpFromToolbar(); });
    m_backup->setProperty(kSymbolProperty, QStringLiteral("externaldrive.badge.timemachine"));
    m_backup->setToolTip(localized(QStringLiteral("Quick backup to the backups folder")));

    m_import = addPageButton(localized(QStringLiteral("Import")), QStringLiteral("square.and.arrow.down"),
                             SidebarItem::importData);
    m_export = addPageButton(localized(QStringLiteral("Export")), QStringLiteral("square.and.arrow.up"),
                             SidebarItem::exportData);
    m_reports = addPageButton(localized(QStringLiteral("Reports")), QStringLiteral("doc.text.magnifyingglass"),
                              SidebarItem::reports);

    // The callback is moved into the action and called without a check, so it must hold a
    // function: calling an empty std::function throws.
    m_customize = addCommand(localized(QStringLiteral("Customize Sidebar")),
                             [open = std::move(openCustomizeSheet)] { open(); });
    m_customize->setProperty(kSymbolProperty, QStringLiteral("square.grid.2x2"));
    m_customize->setToolTip(localized(QStringLiteral("Choose which programs appear in the sidebar")));

    // The signal reports only later changes, so updateDot() is also called once for the state the
    // store is in now. updateIcons() comes last because it needs the symbol properties set above.
    connect(&m_store, &DatabaseStore::dirtyChanged, this, &MainToolbar::updateDot);
    updateDot();
    updateIcons();
}

QKeySequence MainToolbar::saveShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_S);
}

QAction* MainToolbar::addPageButton(const QString& text, const QString& symbol, SidebarItem page)
{
    // Navigation only: the router shows the page, hidden in the sidebar or not.
    QAction* action = addCommand(text, [this, page] { m_navigation.setSelection(page); });
    action->setProperty(kSymbolProperty, symbol);
    return action;
}

// A toolbar button takes no focus: the field being edited still has it,
// and the window's commands commit it first, as the File menu's items do.
void MainToolbar::saveFromToolbar()
{
    DatabaseCommands(m_store, this).save();
}

void MainToolbar::backUpFromToolbar()
{
    DatabaseCommands(m_store, this).backUpNow();
}

QAction* MainToolbar::addCommand(const QString& text, std::function<void()> command)
{
    QAction* action = addAction(text);
    connectWindowCommand(action, this, std::move(command));
    return action;
}

// Listed by hand rather than taken from actions(), which also holds the sidebar toggle and spacer
// that the main window inserts. The order must match the constructor's.
QList<QAction*> MainToolbar::groupActions() const
{
    QList<QAction*> out{m_dot, m_save, m_backup, m_import, m_export, m_reports, m_customize};
    if (m_syncAction)
        out.append(m_syncAction);
    return out;
}

// Replaces any earlier button; null just takes the present one away.
void MainToolbar::setCloudSyncButton(QAbstractButton* button)
{
    if (m_syncAction) {
        removeAction(m_syncAction);
        m_syncAction = nullptr;
    }
    // Deletion waits for the event loop, so a button replaced from within its own click handler
    // outlives that call.
    if (m_syncButton)
        m_syncButton->deleteLater();
    m_syncButton = button;
    if (!button)
        return;
    button->setParent(this);
    // This button does not come from addCommand(), so its click is routed through the window's
    // commands here.
    connect(button, &QAbstractButton::clicked, this, [this] {
        (void)DatabaseCommands::run(this, [this] { m_navigation.setSelection(SidebarItem::icloudSync); });
    });
    m_syncAction = addWidget(button);
}

void MainToolbar::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    // The icons are drawn from the palette's colours and would keep the old ones after a change of
    // theme.
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}

void MainToolbar::updateIcons()
{
    for (QAction* action : actions()) {
        const QString symbol = action->property(kSymbolProperty).toString();
        if (!symbol.isEmpty())
            action->setIcon(symbolIcon(symbol, palette()));
    }
}

void MainToolbar::updateDot()
{
    // Set on the action, not the dot widget: a QToolBar controls the visibility of its added
    // widgets through their actions.
    m_dot->setVisible(m_store.isDirty());
}

} // namespace qvl
