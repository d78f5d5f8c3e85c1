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

#include "ui/keyboard_flow.h"
#include "views/common/event_pane.h"
#include "views/results/results_event_list_model.h"

#include <QWidget>

#include <functional>

class QListWidget;
class QVBoxLayout;

namespace qvl {

class DatabaseStore;
class EventResultsPane;
class ResizableSplit;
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
    std::function<DivingResultsHostPane*(DatabaseStore& store, const QUuid& meetID, const QUuid& eventID,
                                         QWidget* parent)>;
void setDivingResultsPaneMaker(DivingResultsPaneMaker maker);

class ResultsKeyByEvent : public QWidget {
    Q_OBJECT
public:
    ResultsKeyByEvent(DatabaseStore& store, const QUuid& meetID, QWidget* parent = nullptr,
                      UserDefaults* defaults = nullptr);
    ~ResultsKeyByEvent() override;

    ResultsEventListModel& model() { return m_model; }
    void setMeetID(const QUuid& meetID);
    // The list's choice, as a click makes it.
    void chooseEvent(const std::optional<QUuid>& eventID);
    void focusEventList();

    // Comes on screen: the initial choice. The first show calls it.
    void appear();
    // Redraws from the open database now.
    void refresh();

    // ----- parts, for tests -----
    QListWidget* eventList() const { return m_list; }
    // The swims pane (null while the right side shows something else).
    EventResultsPane* pane() const;
    QWidget* detail() const { return m_detail; }

    static constexpr int eventIDRole = Qt::UserRole;
    static constexpr int numberRole = Qt::UserRole + 1;
    static constexpr int checkedRole = Qt::UserRole + 2;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void scheduleRefresh();
    void rebuildList();
    void rebuildDetail();
    void listSelectionChanged();
    FlowEventList flowEventList();

    DatabaseStore& m_store;
    ResultsEventListModel m_model;
    bool m_appeared = false;
    bool m_refreshPending = false;
    ResizableSplit* m_split;
    QListWidget* m_list;
    QWidget* m_right;
    QVBoxLayout* m_rightLayout;
    QWidget* m_detail = nullptr;
    ResultsDetailKind m_detailKind = ResultsDetailKind::none;
    QString m_detailMessage;
};

} // namespace qvl
