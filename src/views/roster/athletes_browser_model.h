#pragma once

// The Athletes page without widgets: the filter with its saved settings, the
// rows and their sort, the counts and the filter summary, the selection as a
// set of athlete IDs, what the inspector shows, the column choices, and every
// action on athletes (add, duplicate, mark, move, group, delete, merge, find
// duplicates, import) with its undo name. Every change of the database is one
// named edit of the store. Main thread only.
//
// The selection is kept apart from the rows: filtering, searching, sorting
// and edits leave it as it is, so a hidden athlete stays selected. Only the
// page's own actions and the widget's clicks change it.

#include "ui/athlete_filter.h"
#include "views/roster/athletes_column_state.h"
#include "views/roster/athletes_row.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

namespace qvl {

class StoreFace;
class PageNavigation;
class UserDefaults;

// The athletes a merge sheet is opened for, in sheet order.
struct RosterMergeRequest {
    QUuid id;
    QList<QUuid> athleteIDs;
};

enum class AthletesInspectorKind {
    editor,            // one selected athlete the database knows
    multipleSelection, // two or more IDs selected
    empty,             // nothing selected, or the one athlete is gone
};

// The Mark Inactive / Mark Active button under the table.
struct AthletesStatusToggle {
    QString title;  // also the undo name
    QString symbol;
    bool inactive = false; // what pressing it sets
    bool enabled = false;
};

// The question asked before a delete, for the athletes that exist.
struct AthleteDeleteQuestion {
    QSet<QUuid> athleteIDs; // only IDs of athletes in the database
    QString message;        // "Delete 3 athletes?"
    QString informativeText;
    QString actionName; // "Delete Athlete", "Delete Athletes"
};

// Which row-menu items can run for a target set.
struct AthleteRowMenuState {
    bool edit = false;
    bool duplicate = false;
    bool merge = false;
    bool mark = false;
    bool remove = false;
};

class AthletesBrowserModel : public QObject {
    Q_OBJECT
public:
    // Asks before a delete: the message and informative text; true to delete.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;
    using Clock = std::function<QDateTime()>;

    AthletesBrowserModel(StoreFace& store, PageNavigation& navigation, UserDefaults& defaults,
                         QObject* parent = nullptr);

    // The settings keys.
    static QString inspectorKey();   // "athletes.inspector"
    static QString statusKey();      // "athletes.status"
    static QString teamKey();        // "athletes.filter.team"
    static QString genderKey();      // "athletes.filter.gender"
    static QString groupKey();       // "athletes.filter.group"
    static QString lowAgeKey();      // "athletes.filter.lowAge"
    static QString highAgeKey();     // "athletes.filter.highAge"
    static QString savedKey();       // "athletes.filter.saved"
    static QString columnsKey();     // "athletes.columns"

    StoreFace& store() const { return m_store; }
    PageNavigation& navigation() const { return m_navigation; }
    UserDefaults& defaults() const { return m_defaults; }

    // The stamp of duplicated athletes; the current time unless replaced.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The delete question; the shared warning alert unless replaced.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- filter -----
    const AthleteFilter& filter() const { return m_filter; }
    // Any change of the filter; a new status is written to the settings at once.
    void setFilter(const AthleteFilter& filter);
    void setSearch(const QString& search);
    // Run each time the page is shown: the saved filter, else the default
    // favourite, then the saved status.
    void restoreFilter();
    // The popover's result: the page keeps its search, and the filter's
    // team, gender, group, ages and status are saved.
    void applyFilter(AthleteFilter filter);

    // ----- rows -----
    const QList<AthleteSortKey>& sortOrder() const { return m_sortOrder; }
    void setSortOrder(const QList<AthleteSortKey>& order);
    // A click on a column header: that column ascending, or the other way
    // round when it already leads the order. Columns that cannot sort are
    // passed over.
    void sortByColumn(const QString& key);
    // The rows shown, in display order.
    QList<AthleteRow> rows() const;
    // "3 shown · 3 active · 2 inactive"; the status counts cover the
    // filter's team whatever the other filters are.
    QString countsText(qint64 shown) const;
    // The active filter parts joined by " · ": team code, gender word,
    // group, ages, "Inactive" or "All". Empty for the default filter.
    QString filterSummary() const;
    // "Filters", or "Filters: " and the summary.
    QString filtersButtonTitle() const;
    QString filtersButtonSymbol() const;

    // ----- selection -----
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);
    void selectOnly(const QUuid& id);
    // The database's athletes whose IDs are selected, in stored order.
    QList<Athlete> selectedAthletes() const;
    // True when at least one selected athlete exists and none is inactive.
    bool allSelectedActive() const;

    // ----- inspector -----
    bool inspectorShown() const;
    void setInspectorShown(bool shown);
    AthletesInspectorKind inspectorKind() const;
    // The athlete the editor shows, for `editor`.
    std::optional<QUuid> editedAthleteID() const;
    // "3 athletes selected".
    QString selectionCountText() const;

    // ----- the controls' states -----
    AthletesStatusToggle statusToggle() const;
    AthleteRowMenuState menuState(const QSet<QUuid>& ids) const;
    // Move to Team: every team in stored order, by code.
    QList<std::pair<QString, QUuid>> teamChoices() const;
    // Set Group: "(none)" (""), then the group codes in code order.
    QList<std::pair<QString, QString>> groupChoices() const;

    // ----- actions -----
    // One ID selects it alone; any non-empty set shows the inspector.
    void editAthletes(const QSet<QUuid>& ids);
    // "Add Athlete": on the filter's team (else the first team) with the
    // filter's gender (else female); selected and opened in the inspector.
    // A null id when the store refused the edit.
    QUuid addAthlete();
    // "Duplicate Athlete(s)": copies named "… Copy" without Reg ID, appended
    // in stored order and selected; one copy also opens the inspector.
    void duplicateAthletes(const QSet<QUuid>& ids);
    // "Mark Inactive" / "Mark Active" on the given athletes (a menu's rows,
    // the panel's selection). Only athletes whose flag changes are stamped;
    // the step is recorded even when none changes. Nothing for an empty set.
    void setInactive(const QSet<QUuid>& ids, bool inactive);
    void setSelectionInactive(bool inactive);
    // The button under the table, on the selection, by `statusToggle()`.
    void toggleSelectionInactive();
    // "Move to Team": the primary team only.
    void moveToTeam(const QSet<QUuid>& ids, const QUuid& teamID);
    // "Set Group": "" clears the group; the subgroup stays.
    void setGroup(const QSet<QUuid>& ids, const QString& group);
    // The question for the athletes of the set that exist; none when no
    // athlete of the set exists.
    std::optional<AthleteDeleteQuestion> deleteQuestion(const QSet<QUuid>& ids) const;
    // Asks, then deletes the existing athletes of the set with what refers to
    // them as one edit; the set leaves the selection. True when deleted.
    bool confirmAndDelete(const QSet<QUuid>& ids);

    // ----- merging -----
    // Two or more athletes of the set exist: the request for the sheet
    // (ordered by last and first name) and `mergeRequested`.
    bool mergeAthletes(const QSet<QUuid>& ids);
    const std::optional<RosterMergeRequest>& mergeRequest() const { return m_mergeRequest; }
    void mergeSheetClosed();
    // A merge was made: only the kept athlete stays selected.
    void mergeCompleted(const QUuid& survivorID);
    // The Edit menu's "Merge Athletes…" is offered while more than one
    // athlete is selected.
    bool offersMergeAthletes() const { return m_selection.size() > 1; }
    void findDuplicates();
    bool showDuplicates() const { return m_showDuplicates; }
    void duplicatesSheetClosed();
    // Switches the window to the Import page.
    void importRoster();

    // ----- columns -----
    QStringList customFieldNames() const;
    QList<AthleteColumnChoice> columnCatalog() const;
    const AthleteColumnState& columnState() const { return m_columns; }
    bool isColumnShown(const QString& key) const;
    void setColumnShown(const QString& key, bool shown);
    void showDefaultColumns();
    void setColumnWidth(const QString& key, double width);
    void setColumnOrder(const QStringList& keys);
    // All 39 column keys in the user's order (Athlete included, wherever the
    // user put it).
    QStringList orderedColumnKeys() const;

Q_SIGNALS:
    // Filter, sort or inspector changed: the rows may be others.
    void changed();
    // Only the selection changed.
    void selectionChanged();
    void columnsChanged();
    void mergeRequested();
    void duplicatesRequested();

private:
    void putFilter(const AthleteFilter& filter, bool writeStatus);
    void writeStatus(AthleteStatusFilter status);
    void saveColumns();

    StoreFace& m_store;
    PageNavigation& m_navigation;
    UserDefaults& m_defaults;
    Clock m_clock;
    Confirm m_confirm;
    AthleteFilter m_filter;
    QList<AthleteSortKey> m_sortOrder{AthleteSortKey{}};
    QSet<QUuid> m_selection;
    std::optional<RosterMergeRequest> m_mergeRequest;
    bool m_showDuplicates = false;
    AthleteColumnState m_columns;
};

// The status word saved under "athletes.status".
QString athleteStatusWord(AthleteStatusFilter status);

} // namespace qvl
