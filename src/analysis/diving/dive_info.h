#pragma once

// The built-in dive table: every dive the program knows by its code, with its
// name and its degree of difficulty (DD) on each board, and the six dive
// groups. Both tables are compiled in and built once on first use; after that
// they are read-only and safe to share between threads.

#include "model/dd_column.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace qvl {

struct DiveInfo {
    // The whole dive code in upper case, position letter included ("101A").
    QString number;
    QString name;
    std::optional<double> dd1M;
    std::optional<double> dd3M;
    std::optional<double> dd5M;
    std::optional<double> dd7M;
    std::optional<double> dd10M;
    std::optional<double> ddHS;

    bool operator==(const DiveInfo&) const = default;

    // The DD on that board; none when the dive is not listed for it.
    std::optional<double> dd(DDColumn column) const;
    // Whether the dive has a DD on any board.
    bool hasAnyDD() const;

    // Every row, in ascending order of the code text ("6122D" before "612A").
    static const std::vector<DiveInfo>& all();
    // The rows by upper-cased code.
    static const QHash<QString, DiveInfo>& byCode();
    // The row of a keyed code: trimmed, upper-cased, one trailing "V" removed,
    // then looked up exactly (the code's form is not checked).
    static std::optional<DiveInfo> lookup(const QString& code);
    // The rows of one group (1 to 6) that have a DD on the column and, unless
    // the search text is blank, whose code or name contains it (any case), in
    // `tableOrder`.
    static std::vector<DiveInfo> dives(int group, DDColumn column, const QString& matching);
    // By dive number as a whole number, then by code text: "612A" before
    // "6122D".
    static bool tableOrder(const DiveInfo& a, const DiveInfo& b);
};

size_t qHash(const DiveInfo& info, size_t seed = 0);

struct DiveGroup {
    int number = 0;
    QString name;
    QString shortName;

    bool operator==(const DiveGroup&) const = default;

    // Forward, Back, Reverse, Inward, Twisting, Armstand.
    static const std::vector<DiveGroup>& all();
};

size_t qHash(const DiveGroup& group, size_t seed = 0);

// The groups the dive-list group rules count; armstand dives never count.
inline constexpr int fiveGroupNumbers[] = {1, 2, 3, 4, 5};

// The group's name, or "Group " and the number for one that does not exist.
QString diveGroupName(int number);

} // namespace qvl
