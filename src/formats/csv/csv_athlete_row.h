#pragma once

// Reading a roster spreadsheet saved as CSV: columns are recognised by their
// header texts through a fixed table of aliases, so files from many sources
// read without a mapping step. The file is someone else's: the text, the
// lines and the cells read are bounded, and what is left out is counted.

#include "model/athlete_details.h"
#include "model/enums.h"

#include <QDateTime>
#include <QHash>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include <QStringView>

#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qvl {

struct CSVAthleteRows;

// The fields of a row that most rosters leave empty: the preferred name, the
// team's name, subgroup and school year, the contact block, the athlete's
// own email and cell, notes and the eight custom cells.
struct CSVAthleteRowDetails {
    QString preferredName;
    QString teamName;
    QString subgroup;
    QString schoolYear;
    ContactInfo contact;
    QString athleteEmail;
    QString athleteCell;
    QString notes;
    QStringList custom = blankCustom();

    bool operator==(const CSVAthleteRowDetails&) const = default;

    // Eight null cells, one list shared by every blank row.
    static const QStringList& blankCustom();
};

// A row holds its details out of line, and only once one of them is
// written: a roster of names and dates then costs a quarter of the memory
// per row. Copies share the details until one of them is written.
class CSVAthleteRowDetailsHolder {
public:
    // Blank details when none were written.
    const CSVAthleteRowDetails& get() const;
    // This row's own details, made on first use.
    CSVAthleteRowDetails& edit();

    bool operator==(const CSVAthleteRowDetailsHolder& other) const
    {
        return d_ == other.d_ || get() == other.get();
    }

private:
    struct Shared : QSharedData {
        CSVAthleteRowDetails value;
    };
    QSharedDataPointer<Shared> d_;
};

struct CSVAthleteRow {
    QString lastName;
    QString firstName;
    QString middleName;
    Gender gender = Gender::male;
    std::optional<bool> inactive;
    std::optional<QDateTime> birthDate;
    qint64 age = 0;
    QString teamCode;
    QString registrationID;
    QString group;

    // The preferred name, team name, subgroup, school year, contact block,
    // athlete email and cell, notes and custom cells: empty (eight null
    // custom cells) unless the row has any of them.
    const CSVAthleteRowDetails& details() const { return details_.get(); }
    // Where those fields are written; gives the row details of its own.
    CSVAthleteRowDetails& editDetails() { return details_.edit(); }

    bool operator==(const CSVAthleteRow&) const = default;

    // Field key -> its header aliases, keys in table order.
    static const std::vector<std::pair<QString, QStringList>>& columnAliases();
    // Normalised headers of a column that holds the whole name.
    static const QStringList& nameColumnHeaders();
    static const QStringList& inactiveYesWords();
    static const QStringList& inactiveNoWords();

    // Lower-cased; only letters and digits (of any script) remain.
    static QString normalizedHeader(const QString& text);
    // "" when no column is mapped to the key or the line is too short;
    // otherwise the cell trimmed of spaces and tabs.
    static QString cellText(const QString& key, const QHash<QString, qsizetype>& columns, const QStringList& row);
    // The inactive flag from the cell and the raw header of its column.
    static std::optional<bool> parseInactive(const QString& value, const QString& header);

    // Never fails; a file without a usable header gives no rows.
    static CSVAthleteRows rowsFromCSV(const QString& text);

private:
    CSVAthleteRowDetailsHolder details_;
};

struct CSVAthleteRows {
    std::vector<CSVAthleteRow> rows;
    // Header cells that select no field, raw, in column order.
    QStringList unmatchedHeaders;
    // Lines left out because a cell was too long or the row limit was
    // reached, and whether the text was too long to read at all.
    qint64 skippedLines = 0;
    bool textTooLong = false;
};

// The cells of a CSV text exactly as parseCSVRows reads them (CR LF and CR
// end lines, quotes toggle anywhere in a cell, doubled quotes inside quotes
// are one, lines holding one blank cell are left out), one line at a time,
// each cell a view: into the text where it is written without quotes, else
// into a string of the reader's own. A large roster then costs no string per
// cell, only per value kept, and no table of all its cells. The text must
// outlive the reader.
class CSVCellReader {
public:
    // How long the views into the reader's own strings stay valid: until the
    // next line is read (its strings are then written over, which spares an
    // allocation per quoted cell), or as long as the reader.
    enum class Lines { current, kept };

    explicit CSVCellReader(QStringView text, Lines lines = Lines::current)
        : text_(text), recycle_(lines == Lines::current)
    {
    }

    // Moves to the next line; false once the text is used up.
    bool next();
    // The current line's cells.
    std::span<const QStringView> cells() const { return cells_; }

private:
    // Ends the line read into `cells_`: false when it is left out.
    bool endLine();

    QStringView text_;
    bool recycle_;
    qsizetype at_ = 0;
    std::vector<QStringView> cells_;
    // Cells that quotes or line ends inside quotes rewrote, the first
    // `used_` of them in use; a deque keeps them in place as it grows.
    std::deque<QString> rewritten_;
    size_t used_ = 0;
};

// All the lines of a text as CSVCellReader reads them, held together.
class CSVCellTable {
public:
    explicit CSVCellTable(QStringView text);

    qsizetype rowCount() const { return qsizetype(rowStarts_.size()) - 1; }
    std::span<const QStringView> row(qsizetype index) const
    {
        const size_t from = size_t(rowStarts_[size_t(index)]);
        return {cells_.data() + from, size_t(rowStarts_[size_t(index) + 1]) - from};
    }

private:
    // Holds the rewritten cells the views point into.
    CSVCellReader reader_;
    std::vector<QStringView> cells_;
    // Where each row's cells begin in `cells_`, then the end.
    std::vector<qsizetype> rowStarts_{0};
};

// Limits on what the reader accepts from a file.
inline constexpr qsizetype kRosterCSVMaxChars = 16 * 1024 * 1024;
inline constexpr qsizetype kRosterCSVMaxRows = 100000;
inline constexpr qsizetype kRosterCSVMaxCellChars = 4096;

} // namespace qvl
