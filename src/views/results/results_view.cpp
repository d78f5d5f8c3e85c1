/*
 * Builds the page header once and then redraws it and the content from the navigation state, the
 * store and the page model. A mode click goes through setMode to rebuild, which copies the
 * navigation's meet into the model before the header and content are updated, as both read it
 * there. The content widget is replaced only when its kind changes; otherwise the existing view
 * receives the meet ID. The Tools actions call straight into the page model.
 */
#include "views/results/results_view.h"

#include "views/results/results_browser.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/page_navigation.h"
#include "ui/resizable_split.h"
#include "ui/symbol_icon.h"
#include "ui/windowed_meet_picker.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/meet_page_frame.h"
#include "views/results/results_key_by_event.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace qvl {

// Leaves parent and defaults at null, so the views below receive a null defaults pointer too.
ResultsView::ResultsView(const PageEnvironment& environment)
    : ResultsView(environment.store, environment.navigation, environment.dataWindow)
{
}

ResultsView::ResultsView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                         QWidget* parent, UserDefaults* defaults)
    : MeetPageFrame(QStringLiteral("results"), store, navigation, dataWindow, defaults, parent),
      m_model(store, navigation.meetID())
{
    // The button's ID is cast straight to ResultsMode, so the labels must keep the enum's order: 0
    // is Key by Event, 1 is Browse.
    addModeSwitch({QStringLiteral("Key by Event"), QStringLiteral("Browse")}, 220,
                  [this](int id) { setMode(ResultsMode(id)); });
    addColumnLock();
    m_line = new DataWindowShowingLine(&dataWindow, QString(), nullptr, header());
    addCounts(1, m_line);

    m_tools = new QToolButton(header());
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
    headerRow()->addWidget(m_tools);

    finishHeader();
    // Has to come last: the update uses the line, the counts label and the Tools button made
    // above.
    rebuild();
}

void ResultsView::setMode(ResultsMode mode)
{
    // Done before the early return, so the switch shows the right button even when the mode is
    // already current.
    showModeChosen(int(mode));
    if (mode == m_model.mode())
        return;
    m_model.setMode(mode);
    rebuild();
}

QAbstractButton* ResultsView::modeButton(ResultsMode mode) const
{
    return modeSwitchButton(int(mode));
}

ResultsKeyByEvent* ResultsView::keyByEvent() const
{
    // Null while the browser or the placeholder is shown, which callers use to tell the kinds
    // apart.
    return qobject_cast<ResultsKeyByEvent*>(contentWidget());
}

void ResultsView::rebuild()
{
    m_model.setMeetID(navigation().meetID());
    updateHeader();
    updateContent();
}

void ResultsView::updateHeader()
{
    refreshMeetPicker();
    // The column lock is offered only while keying by event.
    lockButton()->setVisible(m_model.mode() == ResultsMode::keyByEvent);
    // No time is passed, so the window is measured against the current moment at each update.
    m_line->setDetail(resultsDataWindowDetail(store().db().meets, dataWindow().currentInterval()));
    const bool tools = m_model.showsTools();
    countsLabel()->setVisible(tools);
    m_tools->setVisible(tools);
    // Without a meet the label is hidden and its old text left alone, which saves the counting.
    if (tools)
        countsLabel()->setText(resultsCountsText(m_model.counts()));
}

void ResultsView::updateContent()
{
    // The placeholder covers both no chosen meet and an ID the database doesn't hold.
    Content content = Content::placeholder;
    if (m_model.showsMeet())
        content = m_model.mode() == ResultsMode::keyByEvent ? Content::keyByEvent : Content::browse;
    // The widget test matters on the first call, when m_content already says placeholder but
    // nothing has been built.
    if (contentWidget() && content == m_content) {
        // Another meet keeps the keying view and its state.
        if (auto* view = keyByEvent())
            view->setMeetID(*m_model.meetID());
        if (auto* browser = qobject_cast<ResultsBrowser*>(contentWidget()))
            browser->setMeetID(*m_model.meetID());
        return;
    }
    // Recorded with the replacement, because the next update compares against it.
    m_content = content;
    replaceContent([&](QWidget* area) -> QWidget* {
        switch (content) {
        case Content::keyByEvent:
            return new ResultsKeyByEvent(store(), *m_model.meetID(), area, defaults());
        case Content::browse:
            return new ResultsBrowser(store(), *m_model.meetID(), area, defaults());
        case Content::placeholder:
            break;
        }
        const ResultsPlaceholderText text = resultsPlaceholderText();
        return new EmptyState(text.icon, text.title, text.message, area);
    });
}

bool ResultsView::event(QEvent* event)
{
    // The line is told its zoom by hand; the event still goes on to the frame afterwards.
    if (event->type() == ZoomEnvironment::changeEventType())
        m_line->setZoom(ZoomEnvironment::zoom(this));
    return MeetPageFrame::event(event);
}

} // namespace qvl
