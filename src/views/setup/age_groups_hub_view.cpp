/*
 * Builds the page in two stages: buildBody() makes the tabs, the system list and an empty detail
 * holder, and refreshPage() then brings them in line with the model. User input goes the other
 * way, from the tab bar and the list into the model, whose changed() signal leads back to a
 * refresh. The detail pane is rebuilt when another system is shown, while the custom page exists
 * just as long as its tab is chosen. The list rows are drawn by the two free functions below,
 * which read what the page stored under the item roles.
 */
#include "views/setup/age_groups_hub_view.h"

#include "model/localization.h"
#include "model/meet_age_settings.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/flow_text.h"
#include "ui/kit_style.h"
#include "views/setup/custom_age_groups_view.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QVBoxLayout>

namespace qvl {

namespace age_groups_hub_view {
namespace {

// What a list item carries for its row: buildBody() sets the id and the rule once, and
// refreshPage() sets the default flag again on each pass, since the database's system can change.
constexpr int kIDRole = Qt::UserRole + 1;
constexpr int kRuleRole = Qt::UserRole + 2;
constexpr int kDefaultRole = Qt::UserRole + 3;

// Two lines a row: the system's name (and its "default" tag), then its
// age-up rule in the secondary colour.
void paintSystemRow(QPainter* painter, const SideListCell& cell)
{
    // Distances in this function are given in points and turned into pixels for the cell's zoom.
    const auto px = [&cell](double points) { return cell.px(points); };
    const double zoom = cell.zoom;
    const bool selected = cell.selected;
    const QPalette& pal = cell.option.palette;
    const QRect box = cell.option.rect.adjusted(px(10), px(5), -px(10), -px(5));
    const QFont nameFont = kit::font(kit::bodySize, zoom, QFont::Medium);
    const QFont tagFont = kit::font(kit::captionSize, zoom, QFont::Medium);
    const QFont ruleFont = kit::font(kit::captionSize, zoom);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics tagMetrics(tagFont);
    painter->setRenderHint(QPainter::Antialiasing);
    const QString tag = localized(QStringLiteral("default"));
    const bool isDefault = cell.index.data(kDefaultRole).toBool();
    // The 12 points are the capsule's padding, 6 on either side of the text. Without a tag the
    // width is 0, which leaves the name nearly the whole row.
    const int tagWidth = isDefault ? tagMetrics.horizontalAdvance(tag) + px(12) : 0;
    painter->setFont(nameFont);
    painter->setPen(cell.textColor());
    // The name gives way to the tag, not the reverse. In a box 260 wide with a tag of 50 and a gap
    // of 6, the name is cut to at most 204.
    const QString name = nameMetrics.elidedText(cell.index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                box.width() - tagWidth - px(6));
    const QRect nameBox(box.left(), box.top(), box.width(), nameMetrics.height());
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (isDefault) {
        // The tag follows the name as it was drawn, after elision, so it sits close behind a short
        // name. With a name cut to the width above, name, gap and tag add up to the box width at
        // most, so the tag stays inside the row.
        const int left = box.left() + nameMetrics.horizontalAdvance(name) + px(6);
        const QRectF capsule(left, nameBox.center().y() - (tagMetrics.height() + px(2)) / 2.0, tagWidth,
                             tagMetrics.height() + px(2));
        QPainterPath path;
        // A radius of half the height makes the two ends full half circles.
        path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        // On a selected row the tag is a lighter shade of the selection.
        QColor fill = selected ? pal.color(QPalette::HighlightedText) : brandAccent().resolved(pal);
        if (selected)
            fill.setAlphaF(0.3);
        painter->fillPath(path, fill);
        painter->setFont(tagFont);
        painter->setPen(Qt::white);
        painter->drawText(capsule, Qt::AlignCenter, tag);
    }
    painter->setFont(ruleFont);
    painter->setPen(cell.secondaryColor());
    const QRect ruleBox(box.left(), nameBox.bottom() + px(3), box.width(), QFontMetrics(ruleFont).height());
    painter->drawText(ruleBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(ruleFont).elidedText(cell.index.data(kRuleRole).toString(), Qt::ElideRight,
                                                        box.width()));
}

// The height must match what paintSystemRow() draws: one line in the name font, one in the rule
// font, and 13 points made up of the 5 above, the 5 below and the 3 between the lines. Change a
// margin there and this sum has to follow, or the rule line is clipped or the row gets loose.
int systemRowHeight(double zoom)
{
    return QFontMetrics(kit::font(kit::bodySize, zoom, QFont::Medium)).height() +
           QFontMetrics(kit::font(kit::captionSize, zoom)).height() + kit::zoomedPixels(13, zoom);
}

// QLabel guesses the format by default and would render text that looks like markup as rich text;
// fixing it to plain text shows names and summaries literally.
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace
} // namespace age_groups_hub_view

AgeGroupsHubView::AgeGroupsHubView(StoreFace& store, QWidget* parent)
    : TablePageFrame(QStringLiteral("ageGroupsHubView"), parent), m_model(store)
{
    // The model takes the database's system before changed() is connected, so this call cannot
    // start a refresh while the widgets do not exist yet. The rebuild at the end then makes them
    // with the right system already chosen.
    m_model.pageShown();
    connect(&m_model, &AgeGroupsHubModel::changed, this, &AgeGroupsHubView::refresh);
    connect(&store, &StoreFace::databaseChanged, this, &AgeGroupsHubView::refresh);
    // Another database may use the same system, in which case pageShown() emits nothing. The
    // explicit refresh covers that case.
    connect(&store, &StoreFace::databaseSwitched, this, [this] {
        m_model.pageShown();
        refresh();
    });
    rebuild();
}

// Defined here and not in the header because turning the QPointer into a plain pointer needs the
// complete class, which the header only forward-declares.
CustomAgeGroupsView* AgeGroupsHubView::customAgeGroups() const
{
    return m_custom;
}

void AgeGroupsHubView::showEvent(QShowEvent* event)
{
    TablePageFrame::showEvent(event);
    // Coming back to the page (not the window being restored) shows the
    // database's system again.
    if (!event->spontaneous())
        m_model.pageShown();
}

QWidget* AgeGroupsHubView::buildBody()
{
    using age_groups_hub_view::kIDRole;
    // The new body starts with an empty detail holder. Forgetting the former pane and its system
    // id makes showDetail() fill that holder; with the old values kept, it could take the pane for
    // up to date and return early.
    m_detail = nullptr;
    m_detailShows.clear();

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tabRow = new QHBoxLayout();
    tabRow->setContentsMargins(px(8), px(8), px(8), px(8));
    m_tabs = new QTabBar(body);
    m_tabs->setObjectName(QStringLiteral("ageGroupsTabs"));
    m_tabs->setFont(kit::font(kit::bodySize, zoom()));
    m_tabs->setDrawBase(false);
    m_tabs->addTab(localized(QStringLiteral("Age-Group Systems")));
    m_tabs->addTab(localized(QStringLiteral("Custom Age Groups (Top Times)")));
    // The equal stretches on both sides keep the tab bar centred.
    tabRow->addStretch(1);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    column->addLayout(tabRow);
    column->addWidget(kit::divider(Qt::Horizontal, body));
    // Connected after the tabs are added, because adding the first tab makes it current and emits
    // this signal. The refreshing() check keeps index changes made by refreshPage() from being
    // written back to the model as if the user had made them.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (!refreshing())
            m_model.setTab(tab);
    });

    auto* pagesHolder = new QWidget(body);
    m_pages = new QStackedLayout(pagesHolder);
    column->addWidget(pagesHolder, 1);

    m_systemsPage = new QWidget(pagesHolder);
    auto* row = new QHBoxLayout(m_systemsPage);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The delegate takes its row height and its painting from the two functions above, so both
    // must be built for the same zoom as the page.
    m_systems = sideList(QStringLiteral("ageGroupSystemsList"), 300,
                         new SideListDelegate(zoom(), 280, &age_groups_hub_view::systemRowHeight,
                                              &age_groups_hub_view::paintSystemRow),
                         m_systemsPage);
    // The rows follow the order of systems(), and refreshPage() pairs row and system by index.
    // Sorting or filtering the list here would break that pairing.
    for (const AgeGroupSystem& system : AgeGroupsHubModel::systems()) {
        auto* item = new QListWidgetItem(system.name, m_systems);
        item->setData(kIDRole, system.id);
        item->setData(age_groups_hub_view::kRuleRole, localized(ageUpRuleLabel(system.ageUpRule)));
        item->setToolTip(system.name);
    }
    // The row is -1 when the list has no current item; there is no item to read an id from then,
    // and the model keeps its system.
    connect(m_systems, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing() && row >= 0)
            m_model.setSystemID(m_systems->item(row)->data(kIDRole).toString());
    });
    row->addWidget(m_systems);
    row->addWidget(kit::divider(Qt::Vertical, m_systemsPage));
    m_detailHolder = new QWidget(m_systemsPage);
    auto* detailLayout = new QVBoxLayout(m_detailHolder);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_detailHolder, 1);
    m_pages->addWidget(m_systemsPage);
    return body;
}

void AgeGroupsHubView::refreshPage()
{
    using age_groups_hub_view::kDefaultRole;
    // The model lets any value other than 0 stand for the custom page, so the tab is folded to 0
    // or 1 before it is compared: a model tab of 2 selects index 1.
    if (m_tabs->currentIndex() != (m_model.tab() == 0 ? 0 : 1))
        m_tabs->setCurrentIndex(m_model.tab() == 0 ? 0 : 1);
    if (m_model.tab() == 0) {
        // Deleting the page also takes it out of the stacked layout and clears the QPointer, so
        // the next switch to its tab finds null and makes a new one. When it is null already, the
        // delete does nothing.
        delete m_custom;
        m_pages->setCurrentWidget(m_systemsPage);
        const std::vector<AgeGroupSystem>& systems = AgeGroupsHubModel::systems();
        for (int i = 0; i < m_systems->count(); ++i) {
            QListWidgetItem* item = m_systems->item(i);
            item->setData(kDefaultRole, m_model.isDefault(systems.at(size_t(i))));
            // Compared with shownSystem() and not with the raw id, so an unknown id still selects
            // the first row, the same system the detail pane shows.
            const bool shown = systems.at(size_t(i)).id == m_model.shownSystem().id;
            if (shown && m_systems->currentRow() != i)
                m_systems->setCurrentRow(i);
        }
        m_systems->viewport()->update();
        showDetail();
    } else if (!m_custom) {
        // Made afresh each time its tab is chosen, with nothing selected.
        m_custom = new CustomAgeGroupsView(m_model.store(), m_pages->parentWidget());
        m_pages->addWidget(m_custom);
        m_pages->setCurrentWidget(m_custom);
    }
}

void AgeGroupsHubView::showDetail()
{
    using age_groups_hub_view::plainLabel;
    const AgeGroupSystem& system = m_model.shownSystem();
    // A refresh for the same system keeps the pane, and with it the scroll position and focus.
    // This matters for the action buttons too: they live inside the pane, and an edit they start
    // can lead back here before their click handler has returned, when deleting them would pull
    // the sender away.
    if (m_detail && m_detailShows == system.id) {
        m_createGroups->setEnabled(m_model.canCreateCustomGroups());
        return;
    }
    // The two action buttons are descendants of the pane, so they go with it and their QPointers
    // become null until new ones are made below.
    delete m_detail;
    m_detailShows = system.id;

    auto* scroll = new QScrollArea(m_detailHolder);
    scroll->setObjectName(QStringLiteral("ageGroupSystemDetail"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(px(20), px(20), px(20), px(20));
    stack->setSpacing(px(14));
    const QFont body = kit::font(kit::bodySize, zoom());
    const QColor secondary = kit::secondaryText(palette());

    stack->addWidget(plainLabel(system.name, kit::font(kit::title2Size, zoom(), QFont::DemiBold), content));
    QLabel* summary = plainLabel(system.summary, body, content);
    summary->setWordWrap(true);
    kit::setTextColor(summary, secondary);
    stack->addWidget(summary);

    auto* rules = new QGroupBox(localized(QStringLiteral("Rules")), content);
    rules->setFont(body);
    auto* form = new QFormLayout(rules);
    for (const auto& [label, value] : AgeGroupsHubModel::ruleRows(system))
        form->addRow(plainLabel(localized(label), body, rules),
                     plainLabel(localized(value), kit::font(kit::bodySize, zoom(), QFont::Medium), rules));
    stack->addWidget(rules);

    // Title and note arrive untranslated and are localized here. An empty note adds no caption, as
    // for the relay bands. The lambda captures locals by reference, so it must not outlive this
    // call.
    const auto bandGroup = [&](const QString& title, const QString& note, const std::vector<AgeRange>& bands) {
        auto* group = new QGroupBox(localized(title), content);
        group->setFont(body);
        auto* inside = new QVBoxLayout(group);
        inside->setSpacing(px(8));
        if (!note.isEmpty()) {
            QLabel* caption = plainLabel(localized(note), kit::font(kit::captionSize, zoom()), group);
            caption->setWordWrap(true);
            kit::setTextColor(caption, secondary);
            inside->addWidget(caption);
        }
        inside->addWidget(new FlowText(AgeGroupsHubModel::bandLabels(bands), zoom(), group));
        stack->addWidget(group);
    };
    // A system without bands of a kind gets no box for it instead of an empty one. Without
    // individual bands the create button below is disabled as well.
    if (!system.bands.empty())
        bandGroup(QStringLiteral("Individual age groups"),
                  QStringLiteral("In program order; the first ones are the standard bands, the rest are the "
                                 "alternates a meet host may use"),
                  system.bands);
    if (!system.relayBands.empty())
        bandGroup(QStringLiteral("Relay age groups"), QString(), system.relayBands);

    // One above the other: side by side they would not fit beside the list
    // in the smallest window.
    auto* buttons = new QVBoxLayout();
    buttons->setSpacing(px(8));
    m_useAsDefault = new QPushButton(localized(QStringLiteral("Use as default for new meets")), content);
    m_useAsDefault->setObjectName(QStringLiteral("useAsDefaultButton"));
    m_createGroups = new QPushButton(localized(QStringLiteral("Create custom age groups from these bands")), content);
    m_createGroups->setObjectName(QStringLiteral("createCustomGroupsButton"));
    for (QPushButton* button : {m_useAsDefault.data(), m_createGroups.data()}) {
        button->setFont(body);
        buttons->addWidget(button, 0, Qt::AlignLeft);
    }
    connect(m_useAsDefault, &QPushButton::clicked, this, [this] { m_model.useAsDefault(); });
    connect(m_createGroups, &QPushButton::clicked, this, [this] { m_model.createCustomGroups(); });
    m_createGroups->setEnabled(m_model.canCreateCustomGroups());
    stack->addLayout(buttons);

    QLabel* note = plainLabel(localized(QStringLiteral("Meets pick their own system on the meet's Age Groups tab; "
                                                       "that is where events get their bands and where swim-up and "
                                                       "filtering are set.")),
                              kit::font(kit::captionSize, zoom()), content);
    note->setWordWrap(true);
    kit::setTextColor(note, secondary);
    stack->addWidget(note);
    // Takes up the spare height, so the groups stay together at the top when the pane is taller
    // than its content.
    stack->addStretch(1);
    // Handed over once its layout is filled, because QScrollArea expects the layout to be in place
    // before setWidget().
    scroll->setWidget(content);
    m_detail = scroll;
    m_detailHolder->layout()->addWidget(scroll);
}

} // namespace qvl
