#pragma once

// One line of the Athletes table and the table's columns: the texts a row
// shows for an athlete, the 39 columns (Athlete, which always shows, and 38
// the user may show or hide), their titles, widths and sort keys, and the
// page's own sort. Rows are made afresh from the database every time the
// list is built; they are never stored.

#include "model/enums.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace qvl {

class DatabaseIndex;
struct Athlete;

struct AthleteRow {
    QUuid id;
    QString name;   // "Last, Preferred-or-First M"
    QString gender; // "M", "F", "X"
    qint64 age = 0; // the stored age, never recomputed from the birth date
    QString birth;  // "M/d/yyyy", "" without a birth date
    QString team;   // the primary team's code; "" when none or unknown
    QString group;  // group and subgroup joined by "/", empty parts left out
    QString subgroup;
    QString year;
    QString reg;
    QString status; // "Inactive" or ""
    qint64 swims = 0;

    QString first;
    QString last;
    QString middle;
    QString preferred;
    QString email;
    QString cell;
    QString contact;
    QString contactEmail;
    QString contactPhone; // the first of cell, day and evening phone that is not empty
    QString city;
    QString state;
    QString zip;
    QString joined;
    QString regStatus;
    QString citizenship;
    QString gradYear;
    QString trainingGroup;
    QString diveCert;
    QString para;
    QString allergies; // allergies and condition joined by "; "
    QString emergency; // contact and phone joined by a blank
    QString c0, c1, c2, c3, c4, c5, c6, c7;

    AthleteRow() = default;
    // Never fails: what the index does not know shows as empty.
    AthleteRow(const Athlete& athlete, const DatabaseIndex& index, NameCase nameCase = NameCase::asKeyed);

    bool isInactive() const { return !status.isEmpty(); }
    // The text of a column by its key ("" for an unknown key); Age and Swims
    // as decimal numbers.
    QString text(const QString& key) const;
};

// How a column orders its rows; `none` for the columns that cannot sort.
enum class AthleteColumnSort { none, text, number };

struct AthleteColumn {
    QString key;
    QString header;      // the heading (an interface text; custom titles as they are)
    QString pickerTitle; // the title in the Columns picker
    bool shownByDefault = false;
    AthleteColumnSort sort = AthleteColumnSort::none;
    double minWidth = 0;    // points; the Athlete column's grows with the zoom
    double idealWidth = 0;  // points at zoom 1
    bool customTitle = false; // the header is a custom field name, never translated
};

// One choice of the Columns picker.
struct AthleteColumnChoice {
    QString key;
    QString title;
    bool shownByDefault = false;

    bool operator==(const AthleteColumnChoice&) const = default;
};

// The key of the column that always shows.
inline const QString kAthleteNameColumn = QStringLiteral("name");

// The title of custom column `index` (0 to 7): the custom field name trimmed
// of white space, else "Custom " and index + 1.
QString customColumnTitle(int index, const QStringList& names);

// The 38 columns the user may show or hide, in table order.
QList<AthleteColumnChoice> athleteColumnCatalog(const QStringList& customFieldNames);

// All 39 columns of the table, Athlete first, with widths for the zoom.
QList<AthleteColumn> athleteColumns(double zoom, const QStringList& customFieldNames);

// One step of the table's sort order.
struct AthleteSortKey {
    QString column = kAthleteNameColumn;
    bool ascending = true;

    bool operator==(const AthleteSortKey&) const = default;
};

// Texts compared code point by code point (upper case before lower case, "10"
// before "9").
int compareCodePoints(const QString& a, const QString& b);

// Sorts the rows by the keys in turn, stably; keys of columns that cannot
// sort are passed over.
void sortAthleteRows(QList<AthleteRow>& rows, const QList<AthleteSortKey>& order);

} // namespace qvl
