#pragma once

// The small changes the meet setup editors make to one meet of a database
// value: any edit of the meet record, its age settings with the age-up date,
// and the age band of chosen events. Callers run them inside a store edit.

#include "model/age_group_system.h"
#include "model/meet.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

struct TeamDatabase;

// Runs the edit on the first meet with the ID, in place; nothing when there
// is none.
void updateMeet(TeamDatabase& database, const QUuid& id, const std::function<void(Meet&)>& edit);

// Sets the meet's age settings and age-up date (an absent date clears it),
// and the same age-up date in the sibling program's set-up of the meet when
// it has one.
void applyAgeSettings(TeamDatabase& database, const QUuid& meetID, const MeetAgeSettings& settings,
                      const std::optional<QDateTime>& ageUpDate);

// Whether some event of the meet (of either kind) has an age band.
bool hasBandedEvents(const Meet& meet);

// Makes the meet follow the age-group system that events just added to it
// were banded by (a template's, or the meet's they were copied from): its
// bands, swim-up customs and age-up rule, with the age-up date that rule
// gives; a date the meet was given on purpose (no settings stored, or the
// rule "Specific date") is kept. A meet that follows a system with age
// groups and held banded events before (`heldBandedEvents`) keeps its own;
// one that follows "every event is open", or held no banded events, takes the
// new system. A system without age groups changes nothing. Returns whether
// the settings changed.
bool adoptAgeGroupSystem(Meet& meet, const QString& systemID, bool heldBandedEvents);

// After a change of the meet's dates or course (`before` is the meet as it
// was): an age-up date its rule worked out is worked out again from the
// new dates, so that a meet moved to another year counts ages in that year.
// A date typed by hand (one the rule did not give), the rule "Specific
// date" and a meet without settings are left as they are.
void followAgeUpRule(const Meet& before, Meet& meet);

// Makes a meet whose system has no age groups ("every event is open") go by
// the bands of its events once banded events arrive that no system comes
// with (from a file, or copied from such a meet): its lists then offer only
// athletes of an event's band. A meet that held banded events before
// (`heldBandedEvents`), already filters, follows a system with age groups or
// has no age settings (its events' bands count already) is left as it is.
// Returns whether the settings changed.
bool followEventBands(Meet& meet, bool heldBandedEvents);

// Sets the age band of the meet's events whose IDs are in the set: an absent
// lowest age gives 0, an absent highest age 109 (open).
void setEventAges(TeamDatabase& database, const QUuid& meetID, const QSet<QUuid>& eventIDs,
                  std::optional<qint64> lowAge, std::optional<qint64> highAge);
// The same with the band's ends as an age range.
void setEventAges(TeamDatabase& database, const QUuid& meetID, const QSet<QUuid>& eventIDs, const AgeRange& range);

} // namespace qvl
