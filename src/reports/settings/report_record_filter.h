#pragma once

// The tests that decide which meet events, swims, entries and athletes a
// report sees, and the cut to the top places of each event. Every test
// answers keep or drop for one record and never changes it. An empty set
// always means no filter on that attribute.

#include "model/database_index.h"
#include "model/enums.h"
#include "reports/settings/report_filter_set.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

struct ReportRecordFilter {
    // Selected teams that still exist; empty when the multi-team filter is
    // off. Shared, not copied, between the filters of one run.
    std::shared_ptr<const QSet<QUuid>> teamSet = std::make_shared<const QSet<QUuid>>();
    std::set<qint64> eventNumbers;
    std::set<qint64> sessions;
    std::set<Round> rounds;
    std::set<Stroke> strokes;
    std::set<qint64> distances;
    ReportRelayMode relayMode = ReportRelayMode::both;
    std::optional<Gender> gender;
    bool genderOn = false;          // gender applies to events and swims
    bool bandAgeOn = false;         // an event's age band must meet the filter ages
    bool ageOn = false;             // the filter ages are active
    bool athleteFiltersOn = false;  // swims and entries are tested by their swimmer
    QString group;
    std::set<Course> courses;
    bool excludeExhibition = false;
    bool statusOn = false;
    bool entryFlagsOn = false;
    ReportHeatParity heatParity = ReportHeatParity::all;
    bool eventLevel = false;
    std::optional<qint64> placesPerEvent;
    ReportFilterSet filters; // lowAge, highAge and the include switches
    // Over the whole, unfiltered database; every lookup goes through it.
    const DatabaseIndex* index = nullptr;

    bool passesTeam(const std::optional<QUuid>& teamID, const std::optional<QUuid>& athleteID) const;
    bool passesEvent(const MeetEvent& event) const;
    bool passesSwim(const SwimResult& swim) const;
    bool passesEntry(const MeetEntry& entry) const;
    // Only for a non-empty team set: named by a kept swim or entry, or on
    // one of the selected teams (any of the athlete's three).
    bool keepsAthlete(const Athlete& athlete, const QSet<QUuid>& referencedIDs) const;

private:
    // Entry ages by (athlete, meet): working one out reads the time zone,
    // and an athlete has several entries at a meet.
    mutable QHash<std::pair<QUuid, QUuid>, qint64> m_entryAges;

    bool passesEventRules(qint64 number, std::optional<qint64> session, Stroke stroke, qint64 distance,
                          bool isRelay, Gender gender, qint64 lowAge, qint64 highAge) const;
    bool passesAthleteAge(const Athlete* athlete, qint64 age) const;
};

// The event a swim belongs to: by its event id, else the first event of its
// meet with the same number, stroke, distance, relay flag and gender, else
// the first with the same number.
std::optional<MeetEvent> swimEvent(const SwimResult& swim, const DatabaseIndex& index);

// Whether an age band meets the filter ages. Below 1 is an open low end, 99
// or more an open high end, for the band and the filter alike.
bool ageBandOverlaps(qint64 lowAge, qint64 highAge, bool applies, const ReportFilterSet& filters);

// The entered athlete's age at the entry's meet (its age-up date, else its
// start), or the stored age when the meet is unknown; 0 with no athlete.
qint64 entryAge(const Athlete* athlete, const MeetEntry& entry, const DatabaseIndex& index);

// Placed swims first by place; then swims with a valid mark, by mark
// (diving: more points first); a mark that is not a finite number is not
// valid. A strict weak order, so that a stable sort keeps database order
// among equals.
bool resultPlaceOrder(const SwimResult& a, const SwimResult& b);

// "<meet id>|<event number>|<gender>|<stroke>|<distance>|<relay>|<low>-<high>|<round>"
QString placeGroupKey(const SwimResult& swim);

// Keeps the first `places` swims of each event group in place order, the
// rest of `results` in their order.
QList<SwimResult> topPlacesPerEvent(const QList<SwimResult>& results, qint64 places);
// The same over the positions `candidates` (ascending) of `results`.
std::vector<qsizetype> topPlacesPerEvent(const QList<SwimResult>& results, const std::vector<qsizetype>& candidates,
                                         qint64 places);
std::vector<qsizetype> topPlacesPerEvent(const SharedList<SwimResult>& results,
                                         const std::vector<qsizetype>& candidates, qint64 places);

} // namespace qvl
