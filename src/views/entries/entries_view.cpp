#include "views/entries/entries_view.h"

#include "app/navigation_state.h"
#include "app/page_router.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/database_store.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/resizable_split.h"
#include "ui/symbol_icon.h"
#include "ui/windowed_meet_picker.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/entries_team_picker.h"
#include "views/entries/entries_browser.h"
#include "views/entries/entries_by_event.h"
#include "views/entries/entries_by_name.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qvl {

EntriesView::EntriesView(const PageEnvironment& environment)
    : EntriesView(environment.store, environment.navigation, environment.dataWindow)
{
}

EntriesView::EntriesView(DatabaseStore& store, NavigationState& navigation, DataWindowStore& dataWindow,
                         QWidget* parent, UserDefaults* defaults)
    : QWidget(parent), m_store(store), m_navigation(navigation), m_dataWindow(dataWindow), m_defaults(defaults)
{
    setObjectName(QStringLiteral("entriesView"));
    installKitSymbols();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("entriesHeader"));
    auto* row = new QHBoxLayout(header);
    ZoomedPadding::apply(header, kAllEdges, 8);

    m_meetPicker = new WindowedMeetPicker(&dataWindow, QStringLiteral("Meet"), QStringLiteral("Choose a meet…"), true,
                                          header);
    ZoomedFlexibleFrame::apply(m_meetPicker, {std::nullopt, std::nullopt, 420, std::nullopt, std::nullopt, std::nullopt});
    // Long meet names shrink to fit the header rather than widen the page.
    m_meetPicker->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_meetPicker->comboBox()->setMinimumContentsLength(10);
    m_meetPicker->setMeets(store.db().meets);
    m_meetPicker->setSelection(navigation.meetID());
    connect(m_meetPicker, &WindowedMeetPicker::selectionChanged, this,
            [this](const std::optional<QUuid>& meet) { m_navigation.setMeetID(meet); });

    m_teamPicker = new EntriesTeamPicker(store, navigation, header, defaults);
    m_teamPicker->setMeetID(navigation.meetID());
    connect(m_teamPicker, &EntriesTeamPicker::teamIDChanged, this, [this] { rebuild(); });

    m_modeBox = new QWidget(header);
    auto* modeLayout = new QHBoxLayout(m_modeBox);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(0);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    const char* titles[] = {"By Event", "By Name", "Browse"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(localized(QString::fromLatin1(titles[i])), m_modeBox);
        button->setCheckable(true);
        button->setChecked(i == 0);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_modes->addButton(button, i);
        modeLayout->addWidget(button);
    }
    ZoomedFrame::apply(m_modeBox, 280, std::nullopt);
    styleModeButtons();
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setMode(EntriesMode(id)); });

    m_lock = new ColumnLockButton(QStringLiteral("entries"), header);
    m_counts = new QLabel(header);
    m_counts->setObjectName(QStringLiteral("entriesCounts"));
    m_counts->setTextFormat(Qt::PlainText);
    ZFont caption = ZFont::textStyle(TextStyle::caption);
    caption.size = 10;
    caption.base.setPixelSize(10);
    ZoomedFont::apply(m_counts, caption);
    kit::setTextColor(m_counts, kit::secondaryText(palette()));

    row->addWidget(m_meetPicker, 1);
    row->addWidget(m_teamPicker, 1);
    row->addWidget(m_modeBox);
    row->addWidget(m_lock);
    row->addStretch(0);
    row->addWidget(m_counts);
    layout->addWidget(header);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    kit::setTextColor(line, kit::separator(palette()));
    layout->addWidget(line);

    auto* area = new QWidget(this);
    m_contentLayout = new QVBoxLayout(area);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area, 1);

    connect(&navigation, &NavigationState::meetIDChanged, this, [this] {
        m_meetPicker->setSelection(m_navigation.meetID());
        m_teamPicker->setMeetID(m_navigation.meetID());
        rebuild();
    });
    connect(&store, &DatabaseStore::databaseChanged, this, &EntriesView::scheduleRebuild);
    connect(&store, &DatabaseStore::databaseSwitched, this, &EntriesView::scheduleRebuild);
    connect(&dataWindow, &DataWindowStore::windowChanged, this, &EntriesView::scheduleRebuild);
    rebuild();
}

void EntriesView::setMode(EntriesMode mode)
{
    if (QAbstractButton* button = m_modes->button(int(mode)); button && !button->isChecked())
        button->setChecked(true);
    if (mode == m_mode)
        return;
    m_mode = mode;
    rebuild();
}

std::optional<QUuid> EntriesView::teamID() const
{
    return m_teamPicker->teamID();
}

QAbstractButton* EntriesView::modeButton(EntriesMode mode) const
{
    return m_modes->button(int(mode));
}

QWidget* EntriesView::lockButton() const
{
    return m_lock;
}

EntriesByEvent* EntriesView::byEvent() const
{
    return qobject_cast<EntriesByEvent*>(m_contentWidget);
}

EntriesByName* EntriesView::byName() const
{
    return qobject_cast<EntriesByName*>(m_contentWidget);
}

EntriesBrowser* EntriesView::browser() const
{
    return qobject_cast<EntriesBrowser*>(m_contentWidget);
}

void EntriesView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void EntriesView::rebuild()
{
    updateHeader();
    updateContent();
}

void EntriesView::updateHeader()
{
    m_meetPicker->setMeets(m_store.db().meets);
    m_meetPicker->setSelection(m_navigation.meetID());
    m_lock->setVisible(m_mode != EntriesMode::browse);
    const auto meetID = m_navigation.meetID();
    m_counts->setVisible(meetID.has_value());
    if (meetID)
        m_counts->setText(entriesCountsLine(*meetID, teamID(), m_store.index()));
}

void EntriesView::updateContent()
{
    const auto meetID = m_navigation.meetID();
    const auto team = teamID();
    const EntriesContent content = entriesContent(meetID, team, m_mode, m_store.db(), m_store.index());
    if (m_contentWidget && content == m_content && content != EntriesContent::chooseTeam) {
        // The same child stays: it gets the new IDs and keeps its state.
        if (auto* view = byEvent()) {
            view->setMeetID(*meetID);
            view->setTeamID(*team);
        } else if (auto* view = qobject_cast<EntriesByName*>(m_contentWidget)) {
            view->setMeetID(*meetID);
            view->setTeamID(*team);
        } else if (auto* view = browser()) {
            view->setMeetID(*meetID);
            view->setTeamID(team);
        }
        return;
    }
    delete m_contentWidget;
    m_contentWidget = nullptr;
    m_content = content;
    QWidget* area = m_contentLayout->parentWidget();
    switch (content) {
    case EntriesContent::byEvent:
        m_contentWidget = new EntriesByEvent(m_store, *meetID, *team, area, m_defaults);
        static_cast<EntriesByEvent*>(m_contentWidget)->setDataWindow(&m_dataWindow);
        break;
    case EntriesContent::byName:
        m_contentWidget = new EntriesByName(m_store, *meetID, *team, area);
        break;
    case EntriesContent::browse:
        m_contentWidget = new EntriesBrowser(m_store, *meetID, team, area, m_defaults);
        break;
    case EntriesContent::chooseMeet:
    case EntriesContent::noEntryEvents:
    case EntriesContent::chooseTeam: {
        const EntriesEmptyText text = entriesEmptyText(content, m_store.db());
        m_contentWidget = new EmptyState(text.icon, text.title, text.message, area);
        break;
    }
    }
    if (auto* empty = qobject_cast<EmptyState*>(m_contentWidget))
        empty->setZoom(ZoomEnvironment::zoom(this));
    m_contentLayout->addWidget(m_contentWidget);
    m_contentWidget->show();
}

void EntriesView::styleModeButtons()
{
    // The chosen segment in the selection colours, so that it stands out in
    // both schemes (Fusion's checked button barely differs in the dark one).
    const QPalette& pal = palette();
    const QString sheet = QStringLiteral("QPushButton:checked { background-color: %1; color: %2; border: 1px solid %1; "
                                         "border-radius: 3px; padding: 3px 6px; }")
                              .arg(pal.color(QPalette::Highlight).name(), pal.color(QPalette::HighlightedText).name());
    m_modeBox->setStyleSheet(sheet);
}

void EntriesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleModeButtons();
}

bool EntriesView::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType()) {
        if (auto* empty = qobject_cast<EmptyState*>(m_contentWidget))
            empty->setZoom(ZoomEnvironment::zoom(this));
    }
    return QWidget::event(event);
}

} // namespace qvl
