#pragma once
// The "Browse" mode of the Entries page: one table of every entry made for
// the meet, limited by "Show" to one team (following the team chosen at the
// top of the page), with bulk scratching, flag changes and deleting of the
// selected entries. Every change is one undoable edit.
//
// The selection is a set of entry IDs: entries that "Show" hides stay
// selected, are counted in the footer and are acted on. A new meet clears
// it, so no command reaches an entry of the meet shown before. The column
// layout (order, hidden columns, widths) is kept in the user defaults under
// "entries.browse.columns"; a layout that cannot be read gives the default
// one. Main thread only.

#include "ui/data_table_model.h"
#include "views/common/data_table_browser.h"
#include "views/entries/entries_browser_model.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qvl {

// The table's columns, in their default order.
using EntriesBrowserColumn = DataTableColumn;
const std::vector<EntriesBrowserColumn>& entriesBrowserColumns();

class EntriesBrowserTableModel : public DataTableModel<EntriesBrowserRow> {
    Q_OBJECT
public:
    explicit EntriesBrowserTableModel(QObject* parent = nullptr);

protected:
    QString cellText(const EntriesBrowserRow& row, int column) const override;
    // The name column's tooltip is the whole name (the cell elides it).
    QVariant cellToolTip(const EntriesBrowserRow& row, int column) const override;
};

class EntriesBrowser : public DataTableBrowser {
    Q_OBJECT
public:
    // `confirm` asks before a delete (the kit's delete question when empty).
    EntriesBrowser(StoreFace& store, const QUuid& meetID, const std::optional<QUuid>& teamID,
                   QWidget* parent = nullptr, UserDefaults* defaults = nullptr,
                   std::function<bool(qint64)> confirm = {});

    void setMeetID(const QUuid& meetID);
    void setTeamID(const std::optional<QUuid>& teamID);
    // The user's choice under "Show".
    void showTeam(const std::optional<QUuid>& teamID);

    const EntriesBrowserState& state() const { return m_state; }
    // Replaces the selection (as clicking rows does).
    void setSelection(const QSet<QUuid>& ids);

    // The commands on a set of entry IDs.
    void runFlagAction(const EntriesBrowserFlagAction& action, const QSet<QUuid>& ids);
    void deleteEntries(const QSet<QUuid>& ids);
    // The context menu for the IDs the click handed over.
    QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);

    void appear();
    void refresh() override;

    // ----- parts, for tests -----
    EntriesBrowserTableModel* model() const { return m_model; }
    QComboBox* showPicker() const { return m_show; }
    QPushButton* scratchButton() const { return m_scratch; }
    QLabel* footerLabel() const { return m_footer; }

protected:
    void showEvent(QShowEvent* event) override;
    void tableSelectionChanged() override;
    void deleteSelection() override { deleteEntries(m_state.selection); }
    QMenu* contextMenuAt(const QModelIndex& clicked) override;

private:
    void refreshShowPicker();
    void selectVisibleRows();
    void updateFooter();

    StoreFace& m_store;
    UserDefaults& m_defaults;
    std::function<bool(qint64)> m_confirm;
    QUuid m_meetID;
    std::optional<QUuid> m_teamID;
    EntriesBrowserState m_state;
    bool m_appeared = false;

    QComboBox* m_show;
    EntriesBrowserTableModel* m_model;
    QPushButton* m_scratch;
    QLabel* m_footer;
};

} // namespace qvl
