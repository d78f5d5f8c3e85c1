/*
 * Edits a database's sidebar layout through a list of checkboxes. A click runs setShown or
 * showEverything, which hands one of the two free functions below to the store as an edit; refresh
 * then reads the layout back and sets the ticks from it. The store's databaseChanged signal leads
 * to the same refresh, so edits made elsewhere show up too. The sheet keeps no copy of the hidden
 * pages: its map only ties pages to checkboxes. Zoom, palette and parent changes take a separate
 * path, through event to updateIcons.
 */
#include "app/sidebar_customize_sheet.h"

#include "ui/content_zoom_context_root.h"

#include <QDialog>

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace qvl {

namespace sidebar_customize_sheet {
namespace {

constexpr double kIconSize = 16;

// The base font is built again from the same size and weight as the two fields, so it does not
// keep those of the text style.
ZFont weightedFont(TextStyle style, double size, QFont::Weight weight)
{
    ZFont font = ZFont::textStyle(style);
    font.size = size;
    font.weight = weight;
    font.base = systemFont(size, weight);
    return font;
}

// Checkbox indicators that grow with the zoom of the checkbox's
// environment, as the rest of the sheet does.
class ZoomedIndicatorStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        // Without a widget there is no environment to ask for a zoom, so the plain metric is
        // returned. A base of 13 at zoom 1.5 gives 19.5, which lround takes to 20.
        if (widget && (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight))
            return int(std::lround(base * ZoomEnvironment::zoom(widget)));
        return base;
    }
};

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor(parent->palette()));
    label->setPalette(palette);
    return label;
}

} // namespace
} // namespace sidebar_customize_sheet

void setSidebarItem(TeamDatabase& db, SidebarItem page, bool visible)
{
    SidebarLayout layout = db.preferences.sidebarLayout.value_or(SidebarLayout{});
    const QString raw = rawValue(page);
    // Removing first leaves at most one entry for the page: hiding codes in [codes, teams, codes]
    // gives [teams, codes].
    layout.hidden.removeAll(raw);
    if (!visible)
        layout.hidden.append(raw);
    db.preferences.sidebarLayout = layout;
}

void showEverySidebarPage(TeamDatabase& db)
{
    db.preferences.sidebarLayout = SidebarLayout{};
}

SidebarCustomizeSheet::SidebarCustomizeSheet(StoreFace& store, std::function<void()> dismiss,
                                             QWidget* parent)
    : QWidget(parent), m_store(&store), m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("sidebarCustomizeSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* title = new QLabel(localized(QStringLiteral("Customize Sidebar")), this);
    ZoomedFont::apply(title, sidebar_customize_sheet::weightedFont(TextStyle::headline, 13, QFont::Bold));
    column->addWidget(title);

    auto* explanation = sidebar_customize_sheet::secondaryLabel(
        localized(QStringLiteral("Turn off the programs you don't use.")) + QLatin1Char(' ')
            + localized(QStringLiteral("Home, Preferences and Settings & About always stay.")),
        this);
    explanation->setWordWrap(true);
    ZoomedFont::apply(explanation, ZFont::textStyle(TextStyle::caption));
    column->addWidget(explanation);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ZoomedFlexibleFrame::Bounds listBounds;
    listBounds.minHeight = 320.0;
    ZoomedFlexibleFrame::apply(m_scroll, listBounds, Qt::AlignLeading);
    auto* list = new QWidget(m_scroll);
    list->setBackgroundRole(QPalette::Window);
    // One style object serves the page checkboxes. QWidget::setStyle does not take ownership, so
    // the sheet becomes its parent and deletes it.
    m_indicatorStyle = new sidebar_customize_sheet::ZoomedIndicatorStyle;
    m_indicatorStyle->setParent(this);
    auto* pages = new QVBoxLayout(list);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(4);
    for (const SidebarSection& section : sidebarSections()) {
        if (!section.title.isEmpty()) {
            auto* header = sidebar_customize_sheet::secondaryLabel(localized(section.title), list);
            ZoomedFont::apply(header, sidebar_customize_sheet::weightedFont(TextStyle::caption, 10, QFont::DemiBold));
            ZoomedPadding::apply(header, Edge::top, 6);
            pages->addWidget(header);
        }
        for (SidebarItem page : section.pages) {
            auto* toggle = new QCheckBox(sidebarItemTitle(page), list);
            toggle->setStyle(m_indicatorStyle);
            // A disabled checkbox emits no clicked signal, and that is what keeps these pages from
            // being hidden here: setShown does not test for them itself.
            toggle->setEnabled(!isAlwaysVisible(page));
            // Unlike toggled, clicked is not emitted by setChecked, so refresh can move the ticks
            // without starting another edit.
            connect(toggle, &QCheckBox::clicked, this, [this, page](bool on) { setShown(page, on); });
            pages->addWidget(toggle);
            m_toggles[page] = toggle;
        }
    }
    pages->addStretch(1);
    m_scroll->setWidget(list);
    column->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout;
    m_showEverything = new QPushButton(localized(QStringLiteral("Show Everything")), this);
    // Push buttons in a dialog are auto-default, so this one would take over Enter while it has
    // the focus. With that off, Enter stays with Done.
    m_showEverything->setAutoDefault(false);
    connect(m_showEverything, &QPushButton::clicked, this, &SidebarCustomizeSheet::showEverything);
    buttons->addWidget(m_showEverything);
    buttons->addStretch(1);
    m_done = new QPushButton(localized(QStringLiteral("Done")), this);
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &SidebarCustomizeSheet::done);
    buttons->addWidget(m_done);
    column->addLayout(buttons);

    ZoomedDefaultPadding::apply(this);
    ZoomedSheetFrame::apply(this, 420, 520);

    connect(&store, &StoreFace::databaseChanged, this, &SidebarCustomizeSheet::refresh);
    // Both calls walk m_toggles, so they must come after the loop that fills it.
    refresh();
    updateIcons();
}

QStringList SidebarCustomizeSheet::hidden() const
{
    // The QPointer turns null when the store is destroyed. The list is then empty, and isShown
    // answers true for every page.
    if (!m_store)
        return {};
    const auto& layout = m_store->db().preferences.sidebarLayout;
    return layout ? layout->hidden : QStringList();
}

bool SidebarCustomizeSheet::isShown(SidebarItem page) const
{
    // Only the stored list counts here; isAlwaysVisible is not consulted.
    return !hidden().contains(rawValue(page));
}

void SidebarCustomizeSheet::setShown(SidebarItem page, bool shown)
{
    if (!m_store)
        return;
    (void)m_store->mutateWithoutUndo([page, shown](TeamDatabase& db) { setSidebarItem(db, page, shown); });
    // A change the store did not make must not stay ticked.
    refresh();
}

void SidebarCustomizeSheet::showEverything()
{
    if (!m_store)
        return;
    (void)m_store->mutateWithoutUndo(showEverySidebarPage);
    refresh();
}

void SidebarCustomizeSheet::done()
{
    // Calling an empty std::function throws, so a sheet built without a dismiss action ignores
    // Done.
    if (m_dismiss)
        m_dismiss();
}

QCheckBox* SidebarCustomizeSheet::pageToggle(SidebarItem page) const
{
    // SidebarItem::filters gives null, for example, because sidebarSections() does not list it.
    const auto it = m_toggles.find(page);
    return it == m_toggles.end() ? nullptr : it->second;
}

void SidebarCustomizeSheet::refresh()
{
    const QStringList hiddenPages = hidden();
    for (const auto& [page, toggle] : m_toggles)
        toggle->setChecked(!hiddenPages.contains(rawValue(page)));
}

bool SidebarCustomizeSheet::event(QEvent* event)
{
    // The base class handles the event first, so the icons are drawn from the state it leaves
    // behind. ParentChange matters because presentSidebarCustomizeSheet builds the sheet without a
    // parent, before it has its place in the zoomed dialog.
    const bool handled = QWidget::event(event);
    if (event->type() == ZoomEnvironment::changeEventType() || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::ParentChange)
        updateIcons();
    return handled;
}

void SidebarCustomizeSheet::updateIcons()
{
    // 16 points at zoom 1.25 give an edge of 20 pixels.
    const int edge = int(std::lround(sidebar_customize_sheet::kIconSize * ZoomEnvironment::zoom(this)));
    for (const auto& [page, toggle] : m_toggles) {
        toggle->setIconSize(QSize(edge, edge));
        // The size hint also depends on the zoomed indicator, which can change while the rounded
        // icon edge does not: zooms 1.0 and 1.02 both give 16.
        toggle->updateGeometry();
        toggle->setIcon(symbolIcon(sidebarItemSystemImage(page), palette()));
    }
}

QDialog* presentSidebarCustomizeSheet(QWidget* parent, StoreFace& store, UIScale& scale, ZoomLiveModel* live,
                                      QPointer<SidebarCustomizeSheet>& sheet)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("customizeSidebarSheet"));
    dialog->setWindowTitle(localized(QStringLiteral("Customize Sidebar")));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog takes its size from the content's size hint, so it follows the zoom and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The dialog deletes itself on closing, so the dismiss action holds a guarded pointer and does
    // nothing once it is gone.
    QPointer<QDialog> guard(dialog);
    sheet = new SidebarCustomizeSheet(store, [guard] {
        if (guard)
            guard->accept();
    });
    layout->addWidget(new ContentZoomContextRoot(scale, sheet, live, dialog));
    // open() returns at once, without waiting for the dialog to close. A caller that keeps the
    // returned pointer needs a guarded one, since the dialog is deleted on closing.
    dialog->open();
    return dialog;
}

} // namespace qvl
