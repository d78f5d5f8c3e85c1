#pragma once

// The custom age groups page without widgets: the database's own age groups
// listed by low age (equal low ages in stored order; the stored order is not
// changed), the selection, what the detail pane shows, the event switches of
// the editor, and the page's edits. Structural changes are named, undoable
// edits; the editor's changes are the undoable "Edit Age Group". The editor
// is bound to the group's ID: every write finds the group again, so a write
// that comes after the list changed still lands on its own group, or
// nowhere when the group is gone. Ages are not checked. Main thread only.

#include "model/custom_age_group.h"
#include "model/event_key.h"
#include "ui/list_page_model.h"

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

class StoreFace;
struct TeamDatabase;

// Edit (a double-click, the menu) selects the first of its groups in listed
// order, and nothing when none of them is left.
class CustomAgeGroupsPageModel : public ListPageModel {
    Q_OBJECT
public:
    explicit CustomAgeGroupsPageModel(StoreFace& store, QObject* parent = nullptr);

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

    // ----- derived -----
    // Sorted by low age; equal low ages in stored order.
    QList<CustomAgeGroup> listedGroups() const;
    // "10 & Under", "11-12".
    static QString rowTitle(const CustomAgeGroup& group);
    // "23 events".
    static QString rowCount(const CustomAgeGroup& group);
    std::optional<CustomAgeGroup> editedGroup() const;
    static QString emptyTitle();
    static QString emptyMessage();

    // ----- edits -----
    void add() override;
    // The standard bands that are missing, each with the default events
    // ("Standard Age Groups", recorded even when none is missing).
    void addStandardGroups();
    void duplicate(const QSet<QUuid>& ids) override;
    void remove(const QSet<QUuid>& ids) override;

    // Editor changes of the group with `id` ("Edit Age Group"); dropped when
    // the group is gone or nothing changes.
    void setLowAge(const QUuid& id, qint64 age);
    void setHighAge(const QUuid& id, qint64 age);
    // On appends the event unless it is there; off removes every copy.
    void setEventShown(const QUuid& id, const EventKey& event, bool shown);

protected:
    std::optional<QUuid> firstStored(const QSet<QUuid>& ids) const override;

private:
    void update(const QUuid& id, const std::function<void(CustomAgeGroup&)>& change);
};

// Appends a group with the default events for each band whose exact range
// no group has yet (one appended earlier in the same call included).
void appendMissingAgeGroups(TeamDatabase& db, const std::vector<std::pair<qint64, qint64>>& bands);

} // namespace qvl
