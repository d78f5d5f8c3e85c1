#pragma once
// The diving results of one event and round: a header (the event's title,
// the round picker, "Add divers" and "Place & score"), the divers in place
// order on the left and the selected diver's dives on the right; the judges'
// score sheet of a diver opens over the pane as a window-modal sheet.
//
// Rows are drawn as text from the model each time the database changes;
// the row actions (score sheet, exhibition, delete) live in the context menu
// and on the Delete and Return keys. Every edit goes through
// `DivingResultsPaneModel`. Main thread only.

#include "views/diving/diving_results_pane_model.h"
#include "views/results/results_key_by_event.h"

#include <QAbstractListModel>
#include <QPointer>

class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class ResizableSplit;
class ScoreSheetDialog;

// The rows of the divers list.
class DiverListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole, placeRole, nameRole, captionRole, exhibitionRole, totalRole };
    struct Row {
        QUuid id;
        QString place;
        QString name;
        QString caption;
        bool exhibition = false;
        QString total;
    };

    using QAbstractListModel::QAbstractListModel;
    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Row> m_rows;
};

class DivingResultsPane : public DivingResultsHostPane {
    Q_OBJECT
public:
    DivingResultsPane(DatabaseStore& store, const QUuid& meetID, const QUuid& eventID, QWidget* parent = nullptr);
    ~DivingResultsPane() override;

    void setContext(const QUuid& meetID, const QUuid& eventID) override;
    DivingResultsPaneModel& model() { return *m_model; }
    // Redraws from the open database now.
    void refresh();

    // The round picker's choice; the selection stays.
    void setRound(Round round);
    void setSelection(const QSet<QUuid>& ids);
    // Opens (or replaces) the score sheet of a result.
    void openSheet(const QUuid& resultID);
    ScoreSheetDialog* sheet() const;
    // The context menu for the IDs a click covers (the caller owns it).
    QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);
    // The Delete key and the detail's "Delete": removal after asking.
    void deleteSelection();
    // The Return key: the one selected diver's sheet.
    void openSelected();

    // ----- parts, for tests -----
    QLabel* titleLabel() const { return m_title; }
    QComboBox* roundPicker() const { return m_round; }
    QToolButton* addButton() const { return m_addButton; }
    QMenu* addMenu() const { return m_addMenu; }
    QPushButton* placeAndScoreButton() const { return m_placeAndScore; }
    QListView* diversList() const { return m_list; }
    DiverListModel* diverRows() const { return m_rows; }
    QWidget* detail() const { return m_detail; }
    // Rebuilds the items of "Add divers" (also done each time it opens).
    void rebuildAddMenu();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRefresh();
    void rebuildRows();
    void showSelection();
    void listSelectionChanged();
    void rebuildDetail();
    QWidget* makeOneDetail(const SwimResult& result);
    void showContextMenu(const QPoint& position);
    QSet<QUuid> idsForClick(const QModelIndex& index) const;

    DatabaseStore& m_store;
    std::unique_ptr<DivingResultsPaneModel> m_model;
    bool m_refreshPending = false;
    bool m_showingSelection = false;

    QLabel* m_title;
    QComboBox* m_round;
    QToolButton* m_addButton;
    QMenu* m_addMenu;
    QPushButton* m_placeAndScore;
    ResizableSplit* m_split;
    QListView* m_list;
    DiverListModel* m_rows;
    QWidget* m_detailHost;
    QVBoxLayout* m_detailLayout;
    QWidget* m_detail = nullptr;
    QPointer<ScoreSheetDialog> m_sheet;
};

// Makes the Results page show this pane for diving events.
void installDivingResultsPane();

} // namespace qvl
