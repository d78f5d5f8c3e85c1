#pragma once
// Keying results event by event: the meet's events on the left (a check
// mark on those with swims), and on the right the chosen event's swims (or,
// for a diving event, the diving pane when one is installed). The chosen
// event is remembered per meet; when an entry event gains its result twin,
// the choice follows it on the same row.
//
// The view's state (the chosen event, the round and the swim selection)
// lives as long as the view; another meet only changes the ID. Main thread
// only.

#include "ui/key_by_event_frame.h"
#include "views/common/event_pane.h"
#include "views/results/results_event_list_model.h"

#include <QWidget>

#include <functional>

class QListWidget;

namespace qvl {

class StoreFace;
class EventResultsPane;
class UserDefaults;

// The right side of a diving event. The host keeps the same pane while the
// choice moves between diving events or meets and hands it the new IDs.
class DivingResultsHostPane : public ResultsListPane {
    Q_OBJECT
public:
    using ResultsListPane::ResultsListPane;
    virtual void setContext(const QUuid& meetID, const QUuid& eventID) = 0;
};

// The maker of a diving event's pane, installed by the diving views (which
// sit above this library); without one the page says diving results are not
// available.
using DivingResultsPaneMaker =
    std::function<DivingResultsHostPane*(StoreFace& store, const QUuid& meetID, const QUuid& eventID,
                                         QWidget* parent)>;
void setDivingResultsPaneMaker(DivingResultsPaneMaker maker);

class ResultsKeyByEvent : public KeyByEventFrame {
    Q_OBJECT
public:
    ResultsKeyByEvent(StoreFace& store, const QUuid& meetID, QWidget* parent = nullptr,
                      UserDefaults* defaults = nullptr);
    ~ResultsKeyByEvent() override;

    ResultsEventListModel& model() { return m_model; }
    void setMeetID(const QUuid& meetID);
    // The list's choice, as a click makes it.
    void chooseEvent(const std::optional<QUuid>& eventID);
    void focusEventList();

    // Comes on screen: the initial choice. The first show calls it.
    void appear() override;
    // Redraws from the open database now.
    void refresh() override;

    // ----- parts, for tests -----
    QListWidget* eventList() const { return list(); }
    // The swims pane (null while the right side shows something else).
    EventResultsPane* pane() const;
    QWidget* detail() const { return KeyByEventFrame::detail(); }

    static constexpr int eventIDRole = idRole;
    static constexpr int checkedRole = markRole;

private:
    void rebuildList();
    void rebuildDetail();
    void listSelectionChanged();

    StoreFace& m_store;
    ResultsEventListModel m_model;
    bool m_appeared = false;
    ResultsDetailKind m_detailKind = ResultsDetailKind::none;
    QString m_detailMessage;
};

} // namespace qvl
