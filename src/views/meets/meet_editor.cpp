/*
 * Builds the editor widget of one meet: the header and the tab column are made once in the
 * constructor, while the content area is replaced by showTab. Clicks change the model or the
 * page's flag, and refresh then rereads both to update texts, badges and the highlighted row. The
 * store's databaseChanged signal runs the same refresh. Content is rebuilt only when the model's
 * content tab differs from the one shown, so an edit made inside a tab keeps its widgets. Tabs
 * that are not built here come from a static map of makers, looked up at the moment the tab is
 * shown.
 */
#include "views/meets/meet_editor.h"

#include "model/localization.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "views/meets/eligibility_fees_tab.h"
#include "views/meets/meet_setup_tab.h"
#include "views/meets/sessions_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace qvl {

namespace meet_editor {
namespace {

// One map serves all editors. As a function-local static it is built on first use, so a maker can
// be installed even during another file's static initialisation.
std::map<int, MeetEditorTabFactory>& tabFactories()
{
    static std::map<int, MeetEditorTabFactory> factories;
    return factories;
}

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

QFrame* divider(QFrame::Shape shape, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    // A Plain frame line is drawn in the WindowText colour, so that palette role carries the
    // separator colour.
    pal.setColor(QPalette::WindowText, kit::separator(pal));
    line->setPalette(pal);
    return line;
}

// A scroll area with the default margin around its content.
QWidget* scrolled(QWidget* content, double zoom, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget follow the viewport's width instead of keeping its own preferred size.
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* inner = new QWidget(area);
    auto* layout = new QVBoxLayout(inner);
    const int margin = px(20, zoom);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    content->setParent(inner);
    // The scroll area takes ownership of inner and, through it, of the content, so deleting the
    // area deletes the whole tab.
    area->setWidget(inner);
    return area;
}

// A tab row: flat, with the selected row drawn on a rounded patch of the
// accent colour. Painted here rather than by a style sheet, which would take
// over the palettes of the labels inside.
class TabRowButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    // The radius is expected to be zoomed already; nothing in this class scales it.
    void setSelected(bool selected, double radius)
    {
        m_selected = selected;
        m_radius = radius;
        update();
    }

protected:
    // The base class is not called, so no native button frame appears. That also removes the
    // native focus mark, which is why one is drawn below for keyboard users.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            QColor fill = kit::accent(palette());
            // At 15 % opacity the patch stays pale enough for the title and icon, which refresh
            // colours with the same accent, to stand out on it.
            fill.setAlphaF(0.15f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        }
        if (hasFocus()) {
            painter.setPen(QPen(kit::accent(palette()), 1));
            painter.setBrush(Qt::NoBrush);
            // The half-pixel inset keeps the one-pixel line inside the widget; centred on the bare
            // edge, half of it would be clipped.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        }
    }

private:
    bool m_selected = false;
    double m_radius = 7;
};

} // namespace
} // namespace meet_editor

void setMeetEditorTabFactory(int tag, MeetEditorTabFactory factory)
{
    // Installing a maker for a tag that has one replaces it, and removing an absent one does
    // nothing. An editor already showing that tab keeps its content until the tab is built again.
    if (factory)
        meet_editor::tabFactories()[tag] = std::move(factory);
    else
        meet_editor::tabFactories().erase(tag);
}

MeetEditor::MeetEditor(std::unique_ptr<MeetEditorModel> model, std::optional<ListHiddenBinding> listHidden,
                       double zoom, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_listHidden(std::move(listHidden)), m_zoom(zoom)
{
    setObjectName(QStringLiteral("meetEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // ----- header -----
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(meet_editor::px(16, zoom), meet_editor::px(10, zoom), meet_editor::px(16, zoom),
                                  meet_editor::px(10, zoom));
    headerRow->setSpacing(meet_editor::px(10, zoom));
    // Without a binding m_hide stays null, and refresh relies on that before it reads the flag.
    if (m_listHidden) {
        m_hide = new QToolButton(header);
        m_hide->setObjectName(QStringLiteral("hideListButton"));
        m_hide->setAutoRaise(true);
        m_hide->setIcon(kit::symbol(QStringLiteral("sidebar.left"), palette().color(QPalette::WindowText),
                                    meet_editor::px(16, zoom)));
        m_hide->setIconSize(QSize(meet_editor::px(16, zoom), meet_editor::px(16, zoom)));
        headerRow->addWidget(m_hide);
        connect(m_hide, &QToolButton::clicked, this, [this] {
            m_listHidden->set(!m_listHidden->get());
            // Brings the tooltip and the accessible name in line with the flipped flag.
            refresh();
        });
    }
    auto* titles = new QVBoxLayout;
    titles->setSpacing(meet_editor::px(2, zoom));
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("meetTitle"));
    // Keeps a name with markup characters, such as "<b>", from being shown as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(kit::font(kit::title2Size, zoom, QFont::DemiBold));
    m_subtitle = new QLabel(header);
    m_subtitle->setObjectName(QStringLiteral("meetSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(m_subtitle, kit::secondaryText(m_subtitle->palette()));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    // The stretch gives the titles all spare width and so pushes the two buttons to the right
    // edge.
    headerRow->addLayout(titles, 1);
    const QColor ink = palette().color(QPalette::ButtonText);
    m_entries = new QPushButton(kit::symbol(QStringLiteral("list.bullet.clipboard"), ink),
                                localized(QStringLiteral("Entries")), header);
    m_results = new QPushButton(kit::symbol(QStringLiteral("stopwatch"), ink), localized(QStringLiteral("Results")),
                                header);
    headerRow->addWidget(m_entries);
    headerRow->addWidget(m_results);
    connect(m_entries, &QPushButton::clicked, this, [this] { m_model->openEntries(); });
    connect(m_results, &QPushButton::clicked, this, [this] { m_model->openResults(); });
    column->addWidget(header);
    column->addWidget(meet_editor::divider(QFrame::HLine, this));

    // ----- body -----
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* tabArea = new QScrollArea(this);
    tabArea->setObjectName(QStringLiteral("meetEditorTabs"));
    tabArea->setFrameShape(QFrame::NoFrame);
    tabArea->setWidgetResizable(true);
    tabArea->setFixedWidth(meet_editor::px(190, zoom));
    tabArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tabList = new QWidget(tabArea);
    auto* tabColumn = new QVBoxLayout(tabList);
    tabColumn->setContentsMargins(meet_editor::px(8, zoom), meet_editor::px(8, zoom), meet_editor::px(8, zoom),
                                  meet_editor::px(8, zoom));
    tabColumn->setSpacing(meet_editor::px(2, zoom));
    // Rows are stored in the order of tabs(). refresh, tabButton and tabBadge use a row's position
    // as its tag, so the two must stay equal.
    for (const MeetEditorModel::Tab& tab : MeetEditorModel::tabs()) {
        TabRow row{};
        row.button = new meet_editor::TabRowButton(tabList);
        row.button->setObjectName(QStringLiteral("tab%1").arg(tab.tag));
        row.button->setFlat(true);
        row.button->setCheckable(false);
        // The button has no text of its own, the title being a child label, so assistive tools get
        // the name from here.
        row.button->setAccessibleName(localized(tab.title));
        auto* inner = new QHBoxLayout(row.button);
        inner->setContentsMargins(meet_editor::px(10, zoom), meet_editor::px(7, zoom), meet_editor::px(10, zoom),
                                  meet_editor::px(7, zoom));
        inner->setSpacing(meet_editor::px(8, zoom));
        row.icon = new QLabel(row.button);
        row.icon->setFixedWidth(meet_editor::px(20, zoom));
        row.icon->setAlignment(Qt::AlignCenter);
        row.title = new QLabel(localized(tab.title), row.button);
        row.title->setTextFormat(Qt::PlainText);
        row.title->setFont(kit::font(kit::bodySize, zoom));
        row.badge = new QLabel(row.button);
        row.badge->setFont(kit::font(kit::captionSize, zoom));
        kit::setTextColor(row.badge, kit::secondaryText(row.badge->palette()));
        inner->addWidget(row.icon);
        inner->addWidget(row.title);
        inner->addStretch(1);
        inner->addSpacing(meet_editor::px(4, zoom));
        inner->addWidget(row.badge);
        // A QPushButton takes its size from its own text and icon, both empty here, and not from
        // the layout inside it. Without this minimum the labels could be cut off.
        row.button->setMinimumHeight(inner->sizeHint().height());
        tabColumn->addWidget(row.button);
        // Captured by value, because the handler runs long after the loop has ended.
        const int tag = tab.tag;
        connect(row.button, &QPushButton::clicked, this, [this, tag] {
            // selectTab only stores the choice; the refresh after it moves the highlight and swaps
            // the content.
            m_model->selectTab(tag);
            refresh();
        });
        m_tabRows.push_back(row);
    }
    tabColumn->addStretch(1);
    tabArea->setWidget(tabList);
    body->addWidget(tabArea);
    body->addWidget(meet_editor::divider(QFrame::VLine, this));
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_contentLayout, 1);
    column->addLayout(body, 1);

    connect(&m_model->store(), &StoreFace::databaseChanged, this, &MeetEditor::refresh);
    // m_shownTab starts at -1, a value contentTab never returns, so this first call also builds
    // the content.
    refresh();
}

// m_model is destroyed right after this body, but QWidget deletes its children only later, in the
// base destructor. Left to that, the tab content would outlive the model it refers to.
MeetEditor::~MeetEditor()
{
    // The tabs' models refer to the editor's model: they go first.
    delete m_content;
}

QPushButton* MeetEditor::tabButton(int tag) const
{
    // The sign is checked before the cast, since a negative tag would turn into a huge size_t.
    return tag >= 0 && size_t(tag) < m_tabRows.size() ? m_tabRows[size_t(tag)].button : nullptr;
}

QString MeetEditor::tabBadge(int tag) const
{
    return tag >= 0 && size_t(tag) < m_tabRows.size() ? m_tabRows[size_t(tag)].badge->text() : QString();
}

void MeetEditor::refresh()
{
    m_title->setText(m_model->title());
    m_subtitle->setText(m_model->subtitle());
    if (m_hide) {
        const bool hidden = m_listHidden->get();
        m_hide->setAccessibleName(localized(hidden ? QStringLiteral("Show Meets") : QStringLiteral("Hide Meets")));
        m_hide->setToolTip(localized(hidden ? QStringLiteral("Show the meets list")
                                            : QStringLiteral("Hide the meets list — more room for this meet")));
    }
    const std::optional<int> highlighted = m_model->highlightedTab();
    const QPalette pal = palette();
    const QColor accent = kit::accent(pal);
    for (const TabRow& row : m_tabRows) {
        // The row's index, found from its address. The loop must take rows by reference, as the
        // address of a copy would give a meaningless difference.
        const int tag = int(&row - m_tabRows.data());
        row.badge->setText(m_model->badge(tag));
        // An empty optional equals no number, so with no valid stored tab no row is selected.
        const bool selected = highlighted == tag;
        // Redraws a row when its selection flips or while it has no icon yet, as on the first
        // pass. Going from tab 1 to tab 4 touches just those two rows. m_highlighted must still
        // hold the previous tab here, so it is updated after the loop.
        if (selected != (m_highlighted == tag) || row.icon->pixmap().isNull()) {
            const QColor ink = selected ? accent : pal.color(QPalette::WindowText);
            row.icon->setPixmap(kit::symbol(MeetEditorModel::tabs()[size_t(tag)].icon, ink, meet_editor::px(15, m_zoom))
                                    .pixmap(meet_editor::px(15, m_zoom)));
            kit::setTextColor(row.title, ink);
            static_cast<meet_editor::TabRowButton*>(row.button)->setSelected(selected, kit::zoomed(7, m_zoom));
            // TabRowButton is local to this file; other code can read the selection through this
            // property.
            row.button->setProperty("selected", selected);
        }
    }
    m_highlighted = highlighted;
    // Choosing the tab already on show therefore leaves its content, focus and scroll position
    // alone.
    if (m_model->contentTab() != m_shownTab)
        showTab();
}

void MeetEditor::showTab()
{
    // The old content goes before the new one is made, so the two never exist together. The
    // QPointer makes the first call, with no content yet, a harmless delete of null.
    delete m_content;
    m_shownTab = m_model->contentTab();
    m_content = makeContent(m_shownTab);
    m_content->setParent(this);
    m_contentLayout->addWidget(m_content);
    // A widget made after its parent became visible starts hidden.
    m_content->show();
}

// The result is never null: it is a holder owned by the editor, which showTab can place and delete
// in the same way for every tab.
QWidget* MeetEditor::makeContent(int tag)
{
    const double zoom = m_zoom;
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("tabContent%1").arg(tag));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* inner = nullptr;
    switch (tag) {
    case 0: inner = new MeetSetupTab(*m_model, zoom, holder); break;
    case 2: {
        auto* card = new FormCard(QStringLiteral("Sessions"),
                                  QStringLiteral("Assign events to sessions on the Events tab; per-session entry "
                                                 "limits are enforced in Entries"),
                                  holder);
        card->setZoom(zoom);
        card->contentLayout()->addWidget(new SessionsTab(*m_model, zoom, card));
        // The extra column with its stretch keeps the card at its natural height at the top,
        // instead of letting it fill the page.
        auto* column = new QWidget(holder);
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->addWidget(card);
        columnLayout->addStretch(1);
        inner = column;
        break;
    }
    case 3: inner = new EligibilityFeesTab(*m_model, zoom, holder); break;
    // Tags 1, 4, 5 and 6 arrive here. With no maker, or one that returns null, inner stays null
    // and the blank page below is used.
    default:
        if (auto found = meet_editor::tabFactories().find(tag);
            found != meet_editor::tabFactories().end() && found->second)
            inner = found->second(*m_model, zoom, holder);
        break;
    }
    if (!inner) {
        layout->addStretch(1);
        return holder;
    }
    // Events and Age Groups scroll on their own.
    layout->addWidget(tag == 1 || tag == 4 ? inner : meet_editor::scrolled(inner, zoom, holder));
    return holder;
}

} // namespace qvl
