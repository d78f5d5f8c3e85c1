#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qvl {

// What one import did: counts that only grow and one line per problem met,
// in the order met. Returned by every import adapter.
struct ImportReport {
    QString kind;     // "Meet Results (HY3)", ...
    QString fileName;
    qint64 teamsAdded = 0;
    qint64 athletesAdded = 0;
    qint64 athletesMatched = 0;
    qint64 meetsAdded = 0;
    qint64 eventsAdded = 0;
    qint64 entriesAdded = 0;
    qint64 resultsAdded = 0;
    qint64 relaysAdded = 0;
    qint64 standardsAdded = 0;
    qint64 recordsAdded = 0;
    qint64 codesAdded = 0;
    qint64 duplicatesSkipped = 0;
    qint64 notFasterSkipped = 0;
    qint64 resultsUpdated = 0;
    qint64 entriesUpdated = 0;
    // Swims whose stored status, place, points, exhibition mark or day stood
    // against the file's (see `ImportedSwimFields::storedStands`).
    qint64 storedValuesKept = 0;
    QStringList exceptions;
    // How many of `exceptions` only describe a correction counted in
    // `resultsUpdated` (what a swim was and is now): the summary counts
    // those once, as corrections, not again as exceptions.
    qint64 correctionLines = 0;

    bool operator==(const ImportReport&) const = default;

    // One English line: each count of 1 or more with its label (singular for
    // exactly one), in a fixed order that keeps updates beside what they update,
    // joined by " · "; "Nothing imported" when there is none.
    QString summaryText() const;
};

} // namespace qvl
