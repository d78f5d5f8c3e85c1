#pragma once

#include "model/cut_times.h"
#include "model/enums.h"
#include "model/record_id.h"
#include "model/shared_list.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

namespace qvl {

// One column of a time-standard set: a short code with a description.
struct Designator {
    QUuid id;
    QString code;
    QString description;

    bool operator==(const Designator&) const = default;

    static Designator fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// One row of a time-standard set: one gender, stroke, distance, age band and
// relay flag, with its cut times.
//
// `faster` and `slower` hold one list per course in `Course` order (scy, scm,
// lcm); each inner list holds one time in seconds per column, at the index of
// the column's designator. 0 means no time, and columns past the end of an
// inner list have no time (the lists keep only the columns with a time, see
// CutTimes). A time at or under `faster` meets the column's
// standard; a time under `slower` does not count for it. The reader takes the
// outer lists as they stand, without checking that there are three.
struct StandardRow {
    QUuid id = newRecordID();
    Gender gender = Gender::female;
    Stroke stroke = Stroke::free;
    qint64 distance = 50;
    qint64 lowAge = 0;
    qint64 highAge = 109;
    bool isRelay = false;
    std::vector<CutTimes> faster{{}, {}, {}};
    std::vector<CutTimes> slower{{}, {}, {}};

    bool operator==(const StandardRow&) const = default;

    // Store `seconds` for `course` in column `designatorIndex`, padding the
    // course's list with 0 (no time) up to that column. A row read with fewer
    // course lists than `course` needs first gets empty lists for the missing
    // courses; a negative column index changes nothing.
    void setFaster(double seconds, Course course, qint64 designatorIndex);
    void setSlower(double seconds, Course course, qint64 designatorIndex);

    static StandardRow fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// A set's rows. A set may hold thousands, and every edit keeps the set as it
// was in its undo step beside the edited one: in a shared list the two share
// every row but the one edited, so a key typed into a cut costs the row, not
// the set.
using StandardRows = SharedList<StandardRow>;

// A named table of cut times: its columns and its rows. Every key is
// required; one column or row that cannot be read fails the whole set.
struct TimeStandardSet {
    QUuid id = newRecordID();
    QString name;
    QString year;
    QString description;
    std::vector<Designator> designators;
    StandardRows rows;
    QString notes;
    QDateTime createdAt = nowWholeSeconds();

    bool operator==(const TimeStandardSet&) const = default;

    // One label per designator column, in column order: the code trimmed of
    // spaces and tabs; "L" and the column number (from 1) when that is
    // empty; and the label followed by its column number, as often as it
    // takes, while the same label already stands at an earlier column.
    QStringList designatorLabels() const;

    // Drops every row without a time (faster or slower, any course) in the
    // columns of the designators (one column when there are none); a course
    // list or value missing from a row counts as no time. The other rows keep
    // their order.
    void removeEmptyRows();

    static TimeStandardSet fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// Puts rows in the order reports list events: individual before relay, then
// strokes in their usual order, then distance. Stable, so two rows of one
// event (say, two age bands) keep the order the set gives them.
void sortStandardRowsByEvent(StandardRows& rows);

} // namespace qvl
