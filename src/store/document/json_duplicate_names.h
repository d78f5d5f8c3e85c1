#pragma once

// Member names given more than once in one object of a database document.
// Qt's JSON parser keeps the last value of such a name and drops the others
// without a word, so a document with "athletes" twice would open with the
// last list only and the next save would lose the first for good. The store
// finds them first and treats them as unreadable content.

#include <QByteArray>
#include <QString>

#include <map>
#include <set>

namespace qvl {

struct DuplicateMemberNames {
    // Names the root object gives more than once, each with the number of
    // items the values that lose held: the elements of an array, otherwise
    // 1 (an empty array or null counts 1 too, so that the repeat is still
    // reported).
    std::map<QString, qint64> repeatedAtRoot;
    // For each root member (its last value, the one the parser keeps): the
    // positions of the array elements that hold an object with a repeated
    // name at any depth; -1 when the member's value is not an array and
    // holds such an object.
    std::map<QString, std::set<qint64>> damagedItems;

    bool empty() const { return repeatedAtRoot.empty() && damagedItems.empty(); }
};

// One pass over the document's bytes, in time and memory linear in its size
// (names are compared after their escapes are decoded). Meant for bytes the
// JSON parser accepted; anything else stops the scan where it stops making
// sense, with what was found until then.
DuplicateMemberNames findDuplicateMemberNames(const QByteArray& json);

} // namespace qvl
