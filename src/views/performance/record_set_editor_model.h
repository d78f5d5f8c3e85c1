#pragma once

// The editor of one record set: its name, course and year, and its rows
// (time or dive score, holder, team, date, meet), with rows added for the
// standard events, filled from the results ("Find Record"), cleared and
// removed. The set is read from the store's database on every call; typed
// fields write as the undoable "Edit Record Set" (a run of typing in one
// field one step), the row actions are one step each.
// Main thread only.

#include "model/record_set.h"
#include "views/performance/record_match_run.h"
#include "views/performance/stored_set.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class RecordsPageModel;

// The set's edits inside the editor's undoable steps.
// Appends an open row of `gender` for every standard event of the set's
// course that no row of that gender has in any age band; the count added.
qint64 addStandardEventRows(RecordSet& set, Gender gender);
void removeRows(RecordSet& set, const QSet<QUuid>& ids);
// Empties time, holder, team, meet and date; event, ages, LSC, leg type,
// relay names and the tie mark stay.
void clearRows(RecordSet& set, const QSet<QUuid>& ids);

class RecordSetEditorModel {
public:
    // Asks before rows are removed: the count and the singular noun.
    using Confirm = std::function<bool(qint64 count, const QString& singular)>;

    // `page` holds the gender and the match-sheet flag; both outlive it.
    RecordSetEditorModel(StoreFace& store, RecordsPageModel& page, const QUuid& setID);
    ~RecordSetEditorModel();
    RecordSetEditorModel(const RecordSetEditorModel&) = delete;
    RecordSetEditorModel& operator=(const RecordSetEditorModel&) = delete;

    const QUuid& setID() const { return m_set.id(); }
    StoreFace& store() const { return m_store; }
    RecordsPageModel& page() const { return m_page; }
    const RecordSet& set() const;
    bool exists() const { return m_set.find() != nullptr; }
    Gender gender() const;

    void writeSet(const RecordSet& set);
    void setName(const QString& text);
    // Converts no times: the rows keep their values.
    void setCourse(Course course);
    void setYear(const QString& text);

    // The rows of the page's gender by lower age, then event order (stable).
    std::vector<const RecordRow*> visibleRows() const;
    // The row, or a placeholder (open women's 50 free, empty) when gone.
    RecordRow row(const QUuid& id) const;
    // Replaces the stored row with the same ID, as "Edit Record Set".
    void writeRow(const RecordRow& row);
    // A typed time or score: see `readTypedTime`, `readTypedScore`. False
    // when unreadable and nothing was written; `typedProblem` then says why
    // and what stays, until the next typed value is taken.
    bool setTimeText(const QUuid& id, const QString& text);
    bool setScoreText(const QUuid& id, const QString& text);
    const QString& typedProblem() const { return m_typedProblem; }

    // "Add Record Rows" for the page's gender.
    void addStandardEvents();
    // "Find Record" over every meet, on a worker thread: `finding()` tells
    // how far it got and cancels it. Once done, one step rewrites the rows
    // from the swims that still exist, and the message gives the count of
    // rows rewritten; when the store refuses the edit there is no message
    // and no count. Asked for while a find runs, it does nothing.
    void findRecords();
    RecordMatchRun& finding() const { return *m_find; }
    // The rows the last find that ran to its end rewrote; none before the
    // first, after a cancelled one and after a refused edit.
    std::optional<int> lastFindCount() const { return m_lastFindCount; }
    void openRecordMatch();
    // "Remove Record Row(s)", unasked; the rows also leave the selection.
    void removeRows(const QSet<QUuid>& ids);
    // "Clear Record(s)".
    void clearRows(const QSet<QUuid>& ids);
    // Asks "Delete N record rows?" first.
    bool confirmRemoveRows(const QSet<QUuid>& ids);
    bool deleteSelectedRows() { return confirmRemoveRows(m_rowSelection); }

    const QSet<QUuid>& rowSelection() const { return m_rowSelection; }
    void setRowSelection(const QSet<QUuid>& ids) { m_rowSelection = ids; }
    // The rows a context menu opened on `clicked` acts on.
    QSet<QUuid> menuTargets(const std::optional<QUuid>& clicked) const;

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

private:
    StoreFace& m_store;
    RecordsPageModel& m_page;
    StoredSet<RecordSet, &TeamDatabase::recordSets> m_set;
    QSet<QUuid> m_rowSelection;
    Confirm m_confirm;
    std::unique_ptr<RecordMatchRun> m_find;
    std::optional<int> m_lastFindCount;
    quint64 m_findRevision = 0;
    QString m_typedProblem;

    void findFinished();
};

} // namespace qvl
