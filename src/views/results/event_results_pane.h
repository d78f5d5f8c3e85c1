#pragma once
// The swims of one swim event in one round: a header (the event's title, the
// round picker, "Add swims" and "Place & score"), the list of the swims in
// place order beside the editor column, and the add-a-swim sheet. Every
// action is an edit of the store through the pane's model; the list and the
// column are redrawn from the database after each change.
//
// The round and the selection are the host's (`KeyByEventState`); the pane
// prunes the selection when it is shown and when its event or round
// changes. Main thread only.

#include "ui/keyboard_flow.h"
#include "views/common/event_pane.h"
#include "views/results/editor_column_controller.h"
#include "views/results/event_results_model.h"
#include "views/results/result_editor_model.h"
#include "views/results/swim_batch_actions.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace qvl {

class AthletePicker;

// One swim's row of the list.
struct SwimListRow {
    QUuid id;
    QString place;
    QString name;
    QString legs;
    bool best = false;
    bool exhibition = false;
    QString mark;
};

// The rows of the swims list.
class SwimListModel : public RowListModel<SwimListRow> {
    Q_OBJECT
public:
    enum Role {
        idRole = Qt::UserRole,
        placeRole,
        nameRole,
        legsRole, // relays: the legs caption; empty for individual swims
        bestRole,
        exhibitionRole,
        markRole,
    };
    using RowListModel::RowListModel;

protected:
    QVariant rowData(const Row& row, int role) const override;
};

// The sheet that adds one athlete's swim.
class AddSwimSheet : public QDialog {
    Q_OBJECT
public:
    AddSwimSheet(StoreFace& store, const QString& eventTitle, const std::optional<Gender>& gender,
                 QWidget* parent);
    AthletePicker* picker() const { return m_picker; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }
    std::optional<QUuid> pickedAthlete() const;

private:
    AthletePicker* m_picker;
    QPushButton* m_add;
    QPushButton* m_cancel;
};

class EventResultsPane : public ResultsListPane {
    Q_OBJECT
public:
    EventResultsPane(StoreFace& store, const QUuid& meetID, const MeetEvent& event, KeyByEventState& state,
                     FlowEventList eventList, QWidget* parent = nullptr);
    ~EventResultsPane() override;

    EventResultsModel& model() { return m_model; }
    EditorColumnController& column() { return m_column; }
    const MeetEvent& event() const { return m_model.event(); }
    // A new event (its twin, or another event chosen in the list).
    void setEvent(const MeetEvent& event);
    void setEventList(FlowEventList eventList);
    // The round picker's choice.
    void setRound(Round round) override;

    // Redraws from the open database now.
    void refresh() override;

    // The sheet of "Choose athlete…" (shown window-modal); null when closed.
    AddSwimSheet* openAddSwimSheet();
    AddSwimSheet* addSwimSheet() const { return m_sheet; }

    // ----- parts, for tests -----
    QListView* swimsList() const { return m_list; }
    SwimListModel* swimRows() const { return m_rows; }
    QWidget* editorColumnWidget() const { return m_columnWidget; }
    // The swimmers' names that their rows cannot show whole.
    QStringList cutSwimNames() const;
    KeyboardFlowMonitor* flowMonitor() const { return m_monitor; }
    // Rebuilds the items of "Add swims" (also done each time it opens).
    void rebuildAddMenu();

    // The questions of the batch delete and of clearing splits (the
    // application's alerts when not set).
    void setConfirm(ResultEditorModel::Confirm confirm);
    // Batch actions on the list: the context menu for the IDs a click
    // covers, "Edit" (and double-click), and deleting after a question.
    QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);
    void editSwim(const QSet<QUuid>& ids);
    void confirmAndDelete(const QSet<QUuid>& ids);
    void deleteSelection();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeAndScore() override;
    void rebuildRows();
    void showSelection();
    void rowsChosen(const QSet<QUuid>& ids) override;
    void selectionWritten();
    void rebuildColumn();
    void installFlow();
    void showContextMenu(const QPoint& position) override;
    ResultEditorHandOff editorHandOff();

    StoreFace& m_store;
    EventResultsModel m_model;
    EditorColumnController m_column;
    SwimBatchActions m_actions;
    ResultEditorModel::Confirm m_confirm;
    std::optional<QUuid> m_columnSwim;
    EditorColumnContent m_columnContent = EditorColumnContent::selectSwim;
    QString m_columnTitle;

    SwimListModel* m_rows;
    QWidget* m_columnHost;
    QVBoxLayout* m_columnLayout;
    QWidget* m_columnWidget = nullptr;
    KeyboardFlowMonitor* m_monitor;
    QPointer<AddSwimSheet> m_sheet;
};

} // namespace qvl
