#pragma once

// A meet's bonus-entry rule applied: where the meet's cuts come from (the
// events' own qualifying times or a column of a time-standard set), the cut
// an athlete must make in an event, how many cuts an athlete made and how
// many bonus entries that allows, the entries whose bonus flag disagrees with
// the cut, and the repair that sets every flag from the cut. Cuts are
// compared in whole hundredths; an equal time makes the cut.

#include "model/bonus_entry_rule.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/time_standard_set.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

class DatabaseIndex;
struct Athlete;
struct TeamDatabase;

class BonusEntryEngine {
public:
    BonusEntryEngine() = delete;

    // The standard set (and perhaps column) a meet's rule takes its cuts from.
    struct CutSource {
        TimeStandardSet set;
        // Counted from 0; none means the first column that has a cut.
        std::optional<qint64> designatorIndex;

        bool operator==(const CutSource&) const = default;

        // The set's name, and " — " with the column's code when the column
        // is one of the set's.
        QString label() const;
    };

    // "<set UUID>" or "<set UUID>#<column>": the set's ID and the column
    // number when the part after "#" is a plain whole number. None for an
    // absent or empty text, or one that does not begin with a set ID in the
    // strict 8-4-4-4-12 form.
    static std::optional<std::pair<QUuid, std::optional<qint64>>> parseCutStandardID(const std::optional<QString>& text);

    // The standard set of an active rule, with its column by number or by
    // label (any case); none when the rule is off, uses the events' own
    // times, or names a set the database no longer has.
    static std::optional<CutSource> cutSource(const Meet& meet, const TeamDatabase& database);
    // "Off", "Event qualifying times", the source's label or "(missing
    // standard set)"; a rule that is off still names its source.
    static QString cutSourceName(const Meet& meet, const TeamDatabase& database);

    // The set's row for the event and age: for an unknown age the open row,
    // else the first; for a known one the narrowest band holding the age.
    static std::optional<StandardRow> standardRow(const TimeStandardSet& set, Gender gender, Stroke stroke,
                                                  qint64 distance, bool isRelay, qint64 age, bool ageUnknown);

    // The cut (seconds) the athlete must make in the event at the meet, in
    // the meet's course: a cut of another course is converted and rounded to
    // hundredths. None when the rule is off, for relays and diving, and when
    // the rule names a standard set that is gone.
    static std::optional<double> cutTime(const MeetEvent& event, const Athlete& athlete, const Meet& meet,
                                         const TeamDatabase& database);

    // The athlete's individual entries with an event at the meet, in the
    // index's order.
    static QList<MeetEntry> athleteEntries(const QUuid& athleteID, const QUuid& meetID, const DatabaseIndex& index);
    // Cuts made, bonus entries allowed for them and bonus entries used;
    // all 0 when the meet's rule is off.
    static BonusStatus bonusStatus(const QUuid& athleteID, const QUuid& meetID, const TeamDatabase& database,
                                   const DatabaseIndex& index);
    // The same from the athlete's entries at the meet gathered beforehand,
    // in the index's order (EligibilityEngine::entriesByAthlete), so that a
    // list of many athletes looks through the meet's entries once rather than
    // once per athlete. Entries that are not the athlete's own individual
    // entries are passed over.
    static BonusStatus bonusStatus(const QUuid& athleteID, const QUuid& meetID,
                                   const std::vector<const MeetEntry*>& entries, const TeamDatabase& database,
                                   const DatabaseIndex& index);
    // Entries flagged bonus that make the cut, entries not flagged that miss
    // it, and athletes over their bonus allowance; by athlete name (code
    // points, no locale) and then kind, stably.
    static std::vector<BonusProblem> problems(const QUuid& meetID, const TeamDatabase& database,
                                              const DatabaseIndex& index);
    // Flags every checkable entry of the meet from its cut (missed: bonus,
    // made: not bonus) and returns how many flags changed.
    static qint64 autoMarkBonus(const QUuid& meetID, TeamDatabase& database);
};

} // namespace qvl
