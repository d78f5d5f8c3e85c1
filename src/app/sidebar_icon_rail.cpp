/*
 * Draws a narrow column of page buttons and reports clicks on them through callbacks. The rail
 * holds its own copy of the sections and the selection: new sections make rebuild replace the
 * buttons, while a new selection only marks the existing ones again. A click calls the select
 * callback and then marks whatever m_selection holds, so the choice moves only when the owner
 * calls setSelection. Both kinds of button paint themselves entirely and remember whether their
 * focus came from the keyboard.
 */
#include "app/sidebar_icon_rail.h"

#include "app/brand_views.h"
#include "app/sidebar_visibility.h"
#include "model/localization.h"
#include "ui/brand_palette.h"
#include "ui/symbol_icon.h"

#include <QFocusEvent>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qvl {

namespace {

// Focus rings show only for focus that came from the keyboard, not for the
// focus a window hands its first widget when it opens.
bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

// The margins sit inside a box around the line, so the divider is a single widget for the layout,
// and deleting the box deletes the line with it.
QWidget* paddedDivider(int horizontal, int vertical, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    box->setObjectName(QStringLiteral("railDivider"));
    return box;
}

// The rail's expand button: the brand mark (a child) is all it draws, with
// a faint face under the pointer and a ring when it has the focus.
class ExpandButton : public QToolButton {
public:
    explicit ExpandButton(QWidget* parent)
        : QToolButton(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // isDown is tested as well because the space bar presses the button without the pointer
        // being over it. A press doubles the strength of the face, from 6 % to 12 %.
        if (underMouse() || isDown()) {
            QColor face = palette().color(QPalette::WindowText);
            face.setAlphaF(isDown() ? 0.12f : 0.06f);
            p.setPen(Qt::NoPen);
            p.setBrush(face);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        if (hasFocus() && m_keyboardFocus) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            p.setBrush(Qt::NoBrush);
            // The 1.5 wide pen is centred on its path, so with the path 1 inside the edge the ring
            // covers 0.25 to 1.75 and is not clipped. The radius shrinks from 8 to 7 to stay
            // parallel to the face.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
        }
    }

    void focusInEvent(QFocusEvent* event) override
    {
        m_keyboardFocus = isKeyboardFocusReason(event->reason());
        QToolButton::focusInEvent(event);
    }

private:
    bool m_keyboardFocus = false;
};

} // namespace

RailButton::RailButton(SidebarItem page, const QString& sectionTitle, QWidget* parent)
    : QToolButton(parent), m_page(page)
{
    setFixedSize(36, 32);
    setCheckable(true);
    setAutoRaise(true);
    // Tab reaches the button but a click does not give it the focus, so choosing a page with the
    // mouse leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    const QString help = railHelpText(page, sectionTitle);
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::PointingHandCursor);
}

void RailButton::setSelected(bool selected)
{
    // The mark is kept apart from the checked state, because Qt flips the latter by itself on a
    // click. Painting uses m_selected, and setChecked brings the two back into line.
    m_selected = selected;
    setChecked(selected);
    update();
}

void RailButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // The colour comes from the active group whatever the window's state, so the mark does not
    // fade when another window is in front.
    const QColor accent = pal.color(QPalette::Active, QPalette::Highlight);
    if (m_selected) {
        QColor face = accent;
        face.setAlphaF(0.18f);
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawRoundedRect(QRectF(rect()), 7, 7);
    } else if (underMouse()) {
        QColor face = pal.color(QPalette::WindowText);
        face.setAlphaF(0.06f);
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawRoundedRect(QRectF(rect()), 7, 7);
    }
    // On a dark palette lighter(135) makes the accent 35 % brighter, so the symbol stands out from
    // its face, which is the same accent at 18 %.
    const QColor color = m_selected ? (isDarkAppearance(pal) ? accent.lighter(135) : accent)
                                    : pal.color(QPalette::WindowText);
    const QSize icon(16, 16);
    // In the 36 × 32 button the symbol starts at (10, 8).
    const QPoint at((width() - icon.width()) / 2, (height() - icon.height()) / 2);
    p.drawPixmap(at, symbolPixmap(sidebarItemSystemImage(m_page), icon, color, devicePixelRatioF()));
    if (hasFocus() && m_keyboardFocus) {
        QPen focus(accent, 1.5);
        p.setPen(focus);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void RailButton::focusInEvent(QFocusEvent* event)
{
    // The reason is stored anew on each focus-in. A ring gained with Tab therefore goes away when
    // the focus returns for another reason, such as the window being activated again.
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    QToolButton::focusInEvent(event);
}

// ---------------------------------------------------------------------------

SidebarIconRail::SidebarIconRail(std::vector<SidebarSection> sections, SidebarItem selection,
                                 std::function<void(SidebarItem)> select,
                                 std::function<void()> expand, QWidget* parent)
    : QWidget(parent), m_sections(std::move(sections)), m_selection(selection),
      m_select(std::move(select))
{
    // The dividers' side margins of 10 leave a line of 56 - 20 = 36, the width of a page button.
    setFixedWidth(56);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The expand button: the brand mark in a 40 × 40 area that takes clicks.
    auto* expandBox = new QWidget(this);
    auto* expandLayout = new QVBoxLayout(expandBox);
    expandLayout->setContentsMargins(0, 8, 0, 4);
    m_expand = new ExpandButton(expandBox);
    m_expand->setFixedSize(40, 40);
    m_expand->setFocusPolicy(Qt::TabFocus);
    m_expand->setToolTip(expandHelpText());
    m_expand->setAccessibleName(localized(QStringLiteral("Show Sidebar")));
    m_expand->setCursor(Qt::PointingHandCursor);
    auto* mark = new BrandMark(28, m_expand);
    // The mark covers part of the button, so it must let mouse events through for clicks to reach
    // the button.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // No layout manages the mark, so it is centred by hand: 6 from the top, and by its actual
    // width across. This holds because the button's size is fixed.
    mark->move((40 - mark->width()) / 2, (40 - 28) / 2);
    expandLayout->addWidget(m_expand, 0, Qt::AlignHCenter);
    column->addWidget(expandBox);
    auto expandAction = std::move(expand);
    connect(m_expand, &QToolButton::clicked, this, [expandAction] {
        if (expandAction)
            expandAction();
    });

    column->addWidget(paddedDivider(10, 0, this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bars keeps the full width for the buttons; a long list still scrolls with the
    // wheel.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    m_pages = new QWidget(scroll);
    m_pages->setAutoFillBackground(false);
    m_pagesLayout = new QVBoxLayout(m_pages);
    m_pagesLayout->setContentsMargins(0, 6, 0, 6);
    m_pagesLayout->setSpacing(2);
    scroll->setWidget(m_pages);
    column->addWidget(scroll, 1);

    // Needs m_pages and m_pagesLayout, so it comes last.
    rebuild();
}

QString SidebarIconRail::expandHelpText()
{
    // The text is localized before the shortcut goes in, so a translation can place %1 where it
    // needs to.
    return localized(QStringLiteral("Show Sidebar (%1)"))
        .arg(sidebarToggleShortcut().toString(QKeySequence::NativeText));
}

void SidebarIconRail::setSections(std::vector<SidebarSection> sections)
{
    m_sections = std::move(sections);
    rebuild();
}

void SidebarIconRail::setSelection(SidebarItem selection)
{
    // Does not call m_select, so an owner can call this from inside its callback without a loop. A
    // page that is not on the rail leaves no button marked.
    m_selection = selection;
    for (RailButton* b : pageButtons())
        b->setSelected(b->page() == selection);
}

QList<RailButton*> SidebarIconRail::pageButtons() const
{
    // The buttons come in the order they were created, which is their order on the rail; dividers
    // are of another type and are left out.
    return m_pages->findChildren<RailButton*>();
}

void SidebarIconRail::rebuild()
{
    // takeAt hands over the item, so both it and its widget are deleted here; the stretch has no
    // widget, and deleting null does nothing. Deletion is immediate, so pointers from an earlier
    // pageButtons() call are no longer valid.
    while (QLayoutItem* item = m_pagesLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_dividers = 0;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const SidebarSection& section = m_sections[i];
        if (section.pages.empty())
            continue;
        // Empty sections are skipped but still count in the index: pages, none, pages gives one
        // divider.
        if (i > 0) {
            m_pagesLayout->addWidget(paddedDivider(10, 4, m_pages));
            ++m_dividers;
        }
        for (SidebarItem page : section.pages) {
            auto* button = new RailButton(page, section.title, m_pages);
            button->setSelected(page == m_selection);
            // If the owner does not accept the page, setSelection unchecks the clicked button and
            // the old page stays marked. Clicking the selected page again would otherwise leave it
            // unchecked.
            connect(button, &QToolButton::clicked, this, [this, page] {
                if (m_select)
                    m_select(page);
                // The caller's selection decides what is marked.
                setSelection(m_selection);
            });
            m_pagesLayout->addWidget(button, 0, Qt::AlignHCenter);
        }
    }
    m_pagesLayout->addStretch(1);
}

void SidebarIconRail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.fillRect(rect(), sidebarWashGradient(QRectF(rect()), palette()));
}

} // namespace qvl
