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

#include <QPointer>

namespace qvl {

class ScoreSheetDialog;

// One diver's row of the list.
struct DiverListRow {
    QUuid id;
    QString place;
    QString name;
    QString caption;
    bool exhibition = false;
    QString total;
};

// The rows of the divers list.
class DiverListModel : public RowListModel<DiverListRow> {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole, placeRole, nameRole, captionRole, exhibitionRole, totalRole };
    using RowListModel::RowListModel;

protected:
    QVariant rowData(const Row& row, int role) const override;
};

class DivingResultsPane : public DivingResultsHostPane {
    Q_OBJECT
public:
    DivingResultsPane(StoreFace& store, const QUuid& meetID, const QUuid& eventID, QWidget* parent = nullptr);
    ~DivingResultsPane() override;

    void setContext(const QUuid& meetID, const QUuid& eventID) override;
    DivingResultsPaneModel& model() { return *m_model; }
    // Redraws from the open database now.
    void refresh() override;

    // The round picker's choice; the selection stays.
    void setRound(Round round) override;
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
    QListView* diversList() const { return m_list; }
    DiverListModel* diverRows() const { return m_rows; }
    QWidget* detail() const { return m_detail; }
    // Rebuilds the items of "Add divers" (also done each time it opens).
    void rebuildAddMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void rebuildDetail();
    QWidget* makeOneDetail(const SwimResult& result);
    void showSelection();
    QSet<QUuid> idsForClick(const QModelIndex& index) const;
    // What the frame's header and list ask for.
    void placeAndScore() override;
    void rowsChosen(const QSet<QUuid>& ids) override;
    void showContextMenu(const QPoint& position) override;

    StoreFace& m_store;
    std::unique_ptr<DivingResultsPaneModel> m_model;

    DiverListModel* m_rows;
    QWidget* m_detailHost;
    QVBoxLayout* m_detailLayout;
    QWidget* m_detail = nullptr;
    QPointer<ScoreSheetDialog> m_sheet;
};

// Makes the Results page show this pane for diving events.
void installDivingResultsPane();

} // namespace qvl
