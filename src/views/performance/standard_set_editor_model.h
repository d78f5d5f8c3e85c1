#pragma once

// The editor of one time-standard set: its name, year and description, its
// designator columns, its event rows and the cut of every shown row in every
// column for the page's course. It keeps nothing of its own: the set is read
// from the store's database on every call, so undo, redo and other pages'
// changes show at once. Typed fields write as the undoable "Edit Time
// Standard" (a run of typing in one field one step); the four
// structural edits are one undo step each. Main thread only.

#include "model/time_standard_set.h"
#include "views/performance/stored_set.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class StandardsPageModel;

// Appends an open (0-109) row of `gender` for every standard event of
// `course` that has no open row of that gender yet; rows of other ages do
// not count. The number of rows added.
qint64 addStandardEventRows(TimeStandardSet& set, Gender gender, Course course);

class StandardSetEditorModel {
public:
    // `page` holds the course and gender; both outlive the model.
    StandardSetEditorModel(StoreFace& store, StandardsPageModel& page, const QUuid& setID);

    const QUuid& setID() const { return m_set.id(); }
    StoreFace& store() const { return m_store; }
    StandardsPageModel& page() const { return m_page; }
    // The stored set, or an empty stand-by set that is never stored.
    const TimeStandardSet& set() const;
    bool exists() const { return m_set.find() != nullptr; }
    Course course() const;
    Gender gender() const;

    // Replaces the stored set as "Edit Time Standard"; nothing when it is
    // gone.
    void writeSet(const TimeStandardSet& set);
    void setName(const QString& text);
    void setYear(const QString& text);
    void setDescription(const QString& text);
    // Upper-cased and cut to 4 characters.
    void setDesignatorCode(const QUuid& designatorID, const QString& text);

    // "Add Designator": "D" and the count before plus one.
    void addDesignator();
    // "Remove Designator": the last one, only while there are two or more.
    // The rows' cuts of that column stay stored.
    void removeDesignator();
    // "Add Event Rows" for the page's gender and course.
    void addEventRows();
    // "Remove Event Row".
    void removeRow(const QUuid& rowID);

    // The rows of the page's gender, by lower age, then event order; equal
    // rows keep their stored order.
    std::vector<const StandardRow*> visibleRows() const;
    // Their positions in the set's rows, in the same order.
    std::vector<qsizetype> visibleRowPositions() const;

    // The stored row `rowID`, null when there is none. `hint` is the row's
    // position in the set's rows when it was last seen (see
    // `StoredSet::rowPosition`); the rows are searched only when it is not
    // there any more.
    const StandardRow* row(const QUuid& rowID, qsizetype hint = -1) const;
    // The cut of a row's column for the page's course; 0 for no cut, a
    // missing row, course list or column.
    double cut(const QUuid& rowID, qint64 column, qsizetype hint = -1) const;
    // Stores a cut (seconds; 0 clears); padded with zeros up to the column.
    // Only that row is copied, compared and written.
    void setCut(const QUuid& rowID, qint64 column, double seconds, qsizetype hint = -1);
    // A typed cut: see `readTypedTime`. False when the text was unreadable
    // and nothing was written; `cutProblem` then says why and what stays,
    // until the next typed cut is taken.
    bool setCutText(const QUuid& rowID, qint64 column, const QString& text, qsizetype hint = -1);
    const QString& cutProblem() const { return m_cutProblem; }

    // The store's revisions just before and after the last cut this model
    // wrote, and the row it wrote it in: a view that showed the set as of
    // `before` and finds the store at `after` needs that row's cells
    // redrawn, nothing else (a cut moves no row and changes no other cell).
    struct CutWrite {
        quint64 before = 0;
        quint64 after = 0;
        QUuid rowID;
    };
    const std::optional<CutWrite>& lastCutWrite() const { return m_lastCutWrite; }

private:
    StoreFace& m_store;
    StandardsPageModel& m_page;
    StoredSet<TimeStandardSet, &TeamDatabase::standards> m_set;
    QString m_cutProblem;
    std::optional<CutWrite> m_lastCutWrite;
};

} // namespace qvl
