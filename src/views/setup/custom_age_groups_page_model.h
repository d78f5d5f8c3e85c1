#pragma once

// The custom age groups page without widgets: the database's own age groups
// listed by low age (equal low ages in stored order; the stored order is not
// changed), the selection, what the detail pane shows, the event switches of
// the editor, and the page's edits. Structural changes are named, undoable
// edits; the editor's changes are written without an undo step. The editor
// is bound to the group's ID: every write finds the group again, so a write
// that comes after the list changed still lands on its own group, or
// nowhere when the group is gone. Ages are not checked. Main thread only.

#include "model/custom_age_group.h"
#include "model/event_key.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

class DatabaseStore;
struct TeamDatabase;

class CustomAgeGroupsPageModel : public QObject {
    Q_OBJECT
public:
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;

    enum class Detail { editor, multiSelection, empty };

    explicit CustomAgeGroupsPageModel(DatabaseStore& store, QObject* parent = nullptr);

    DatabaseStore& store() const { return m_store; }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- fixed lists -----
    // The 23 events every group made from standard or system bands gets.
    static const std::vector<EventKey>& defaultEvents();
    // The 22 metric events.
    static const std::vector<EventKey>& metricEvents();
    // The editor's switches: the default events, then the metric ones not
    // among them (26).
    static const std::vector<EventKey>& editorEvents();
    // 0-10, 11-12, 13-14, 15-109.
    static const std::vector<std::pair<qint64, qint64>>& standardBands();
    // The title of the standard button, as written in a button ("&&").
    static QString standardButtonTitle();

    // ----- state -----
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);

    // ----- derived -----
    // Sorted by low age; equal low ages in stored order.
    QList<CustomAgeGroup> listedGroups() const;
    // "10 & Under", "11-12".
    static QString rowTitle(const CustomAgeGroup& group);
    // "23 events".
    static QString rowCount(const CustomAgeGroup& group);
    Detail detail() const;
    std::optional<CustomAgeGroup> editedGroup() const;
    static QString emptyTitle();
    static QString emptyMessage();
    QString multiSelectionTitle() const;
    static QString multiSelectionMessage();
    bool canDelete() const { return !m_selection.isEmpty(); }

    // ----- edits -----
    void add();
    // The standard bands that are missing, each with the default events
    // ("Standard Age Groups", recorded even when none is missing).
    void addStandardGroups();
    void duplicate(const QSet<QUuid>& ids);
    void remove(const QSet<QUuid>& ids);
    void editFirst(const QSet<QUuid>& ids);

    // Editor changes of the group with `id`, without an undo step; dropped
    // when the group is gone.
    void setLowAge(const QUuid& id, qint64 age);
    void setHighAge(const QUuid& id, qint64 age);
    // On appends the event unless it is there; off removes every copy.
    void setEventShown(const QUuid& id, const EventKey& event, bool shown);

Q_SIGNALS:
    void changed();

private:
    void update(const QUuid& id, const std::function<void(CustomAgeGroup&)>& change);

    DatabaseStore& m_store;
    Confirm m_confirm;
    QSet<QUuid> m_selection;
};

// Appends a group with the default events for each band whose exact range
// no group has yet (one appended earlier in the same call included).
void appendMissingAgeGroups(TeamDatabase& db, const std::vector<std::pair<qint64, qint64>>& bands);

} // namespace qvl
