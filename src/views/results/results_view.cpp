#include "views/results/results_view.h"

#include "views/results/results_browser.h"

#include "app/navigation_state.h"
#include "app/page_router.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/database_store.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/resizable_split.h"
#include "ui/symbol_icon.h"
#include "ui/windowed_meet_picker.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/results/results_key_by_event.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

ResultsView::ResultsView(const PageEnvironment& environment)
    : ResultsView(environment.store, environment.navigation, environment.dataWindow)
{
}

ResultsView::ResultsView(DatabaseStore& store, NavigationState& navigation, DataWindowStore& dataWindow,
                         QWidget* parent, UserDefaults* defaults)
    : QWidget(parent), m_store(store), m_navigation(navigation), m_dataWindow(dataWindow), m_defaults(defaults),
      m_model(store, navigation.meetID())
{
    setObjectName(QStringLiteral("resultsView"));
    installKitSymbols();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("resultsHeader"));
    auto* row = new QHBoxLayout(header);
    ZoomedPadding::apply(header, kAllEdges, 8);

    m_meetPicker = new WindowedMeetPicker(&dataWindow, QStringLiteral("Meet"), QStringLiteral("Choose a meet…"), true,
                                          header);
    ZoomedFlexibleFrame::apply(m_meetPicker, {std::nullopt, std::nullopt, 420, std::nullopt, std::nullopt, std::nullopt});
    m_meetPicker->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_meetPicker->comboBox()->setMinimumContentsLength(10);
    m_meetPicker->setMeets(store.db().meets);
    m_meetPicker->setSelection(navigation.meetID());
    connect(m_meetPicker, &WindowedMeetPicker::selectionChanged, this,
            [this](const std::optional<QUuid>& meet) { m_navigation.setMeetID(meet); });

    m_modeBox = new QWidget(header);
    auto* modeLayout = new QHBoxLayout(m_modeBox);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(0);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    const char* titles[] = {"Key by Event", "Browse"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(localized(QString::fromLatin1(titles[i])), m_modeBox);
        button->setCheckable(true);
        button->setChecked(i == 0);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_modes->addButton(button, i);
        modeLayout->addWidget(button);
    }
    ZoomedFrame::apply(m_modeBox, 220, std::nullopt);
    styleModeButtons();
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setMode(ResultsMode(id)); });

    m_lock = new ColumnLockButton(QStringLiteral("results"), header);
    m_line = new DataWindowShowingLine(&dataWindow, QString(), nullptr, header);

    m_counts = new QLabel(header);
    m_counts->setObjectName(QStringLiteral("resultsCounts"));
    m_counts->setTextFormat(Qt::PlainText);
    ZFont caption = ZFont::textStyle(TextStyle::caption);
    caption.size = 10;
    caption.base.setPixelSize(10);
    ZoomedFont::apply(m_counts, caption);
    kit::setTextColor(m_counts, kit::secondaryText(palette()));

    m_tools = new QToolButton(header);
    m_tools->setObjectName(QStringLiteral("resultsTools"));
    m_tools->setText(localized(QStringLiteral("Tools")));
    m_tools->setIcon(symbolIcon(QStringLiteral("wrench.adjustable"), palette()));
    m_tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tools->setPopupMode(QToolButton::InstantPopup);
    m_toolsMenu = new QMenu(m_tools);
    m_toolsMenu->addAction(localized(QStringLiteral("Recompute ages at this meet")), this,
                           [this] { m_model.recomputeAges(false); });
    m_toolsMenu->addAction(localized(QStringLiteral("Fill missing ages at this meet")), this,
                           [this] { m_model.recomputeAges(true); });
    m_toolsMenu->addAction(localized(QStringLiteral("Recalculate power points for this meet")), this,
                           [this] { m_model.recalculatePoints(); });
    m_tools->setMenu(m_toolsMenu);
    ZoomedFrame::apply(m_tools, 100, std::nullopt);

    row->addWidget(m_meetPicker, 1);
    row->addWidget(m_modeBox);
    row->addWidget(m_lock);
    row->addWidget(m_line);
    row->addStretch(1);
    row->addWidget(m_counts);
    row->addWidget(m_tools);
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

    connect(&navigation, &NavigationState::meetIDChanged, this, [this] { rebuild(); });
    connect(&store, &DatabaseStore::databaseChanged, this, &ResultsView::scheduleRebuild);
    connect(&store, &DatabaseStore::databaseSwitched, this, &ResultsView::scheduleRebuild);
    connect(&dataWindow, &DataWindowStore::windowChanged, this, &ResultsView::scheduleRebuild);
    rebuild();
}

void ResultsView::setMode(ResultsMode mode)
{
    if (QAbstractButton* button = m_modes->button(int(mode)); button && !button->isChecked())
        button->setChecked(true);
    if (mode == m_model.mode())
        return;
    m_model.setMode(mode);
    rebuild();
}

QAbstractButton* ResultsView::modeButton(ResultsMode mode) const
{
    return m_modes->button(int(mode));
}

QWidget* ResultsView::lockButton() const
{
    return m_lock;
}

ResultsKeyByEvent* ResultsView::keyByEvent() const
{
    return qobject_cast<ResultsKeyByEvent*>(m_contentWidget);
}

void ResultsView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void ResultsView::rebuild()
{
    m_model.setMeetID(m_navigation.meetID());
    updateHeader();
    updateContent();
}

void ResultsView::updateHeader()
{
    const TeamDatabase& db = m_store.db();
    m_meetPicker->setMeets(db.meets);
    m_meetPicker->setSelection(m_navigation.meetID());
    m_lock->setVisible(m_model.mode() == ResultsMode::keyByEvent);
    m_line->setDetail(resultsDataWindowDetail(db.meets, m_dataWindow.currentInterval()));
    const bool tools = m_model.showsTools();
    m_counts->setVisible(tools);
    m_tools->setVisible(tools);
    if (tools)
        m_counts->setText(resultsCountsText(m_model.counts()));
}

void ResultsView::updateContent()
{
    Content content = Content::placeholder;
    if (m_model.showsMeet())
        content = m_model.mode() == ResultsMode::keyByEvent ? Content::keyByEvent : Content::browse;
    if (m_contentWidget && content == m_content) {
        // Another meet keeps the keying view and its state.
        if (auto* view = keyByEvent())
            view->setMeetID(*m_model.meetID());
        if (auto* browser = qobject_cast<ResultsBrowser*>(m_contentWidget))
            browser->setMeetID(*m_model.meetID());
        return;
    }
    delete m_contentWidget;
    m_contentWidget = nullptr;
    m_content = content;
    QWidget* area = m_contentLayout->parentWidget();
    switch (content) {
    case Content::keyByEvent:
        m_contentWidget = new ResultsKeyByEvent(m_store, *m_model.meetID(), area, m_defaults);
        break;
    case Content::browse:
        m_contentWidget = new ResultsBrowser(m_store, *m_model.meetID(), area, m_defaults);
        break;
    case Content::placeholder: {
        const ResultsPlaceholderText text = resultsPlaceholderText();
        m_contentWidget = new EmptyState(text.icon, text.title, text.message, area);
        break;
    }
    }
    if (auto* empty = qobject_cast<EmptyState*>(m_contentWidget))
        empty->setZoom(ZoomEnvironment::zoom(this));
    m_contentLayout->addWidget(m_contentWidget);
    m_contentWidget->show();
}

void ResultsView::styleModeButtons()
{
    // The chosen segment in the selection colours, so that it stands out in
    // both schemes.
    const QPalette& pal = palette();
    const QString sheet = QStringLiteral("QPushButton:checked { background-color: %1; color: %2; border: 1px solid %1; "
                                         "border-radius: 3px; padding: 3px 6px; }")
                              .arg(pal.color(QPalette::Highlight).name(), pal.color(QPalette::HighlightedText).name());
    m_modeBox->setStyleSheet(sheet);
}

void ResultsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleModeButtons();
}

bool ResultsView::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType()) {
        if (auto* empty = qobject_cast<EmptyState*>(m_contentWidget))
            empty->setZoom(ZoomEnvironment::zoom(this));
        m_line->setZoom(ZoomEnvironment::zoom(this));
    }
    return QWidget::event(event);
}

} // namespace qvl
