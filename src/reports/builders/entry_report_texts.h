#pragma once

// The small texts every meet-entry report shows for one entry: its team, a
// relay's label, the flag tag, the relay's swimmers, the swimmer's name and
// the seed time, plus the entry list those reports start from and the fees
// of an entry. Kept in one place so the psych sheet, the heat sheets, the
// cards and the meet-day sheets never disagree. Read-only; never fail.

#include "analysis/entry_time.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/meet_event.h"
#include "reports/context/report_context.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// The entry's own team, else its athlete's first team; none without either.
std::optional<QUuid> entryTeamID(const ReportContext& context, const MeetEntry& entry);

// The code of the entry's own team (never the athlete's), " '", the letter
// and "'": "ABC 'A'", or " 'A'" without a known team.
QString relayTeamLabel(const ReportContext& context, const MeetEntry& entry);

// The entry's flag letters as markup, " <span class=\"tag\">XBA</span>", or
// "" when it has no flag.
QString flagTagCell(const MeetEntry& entry);
// `flagTagCell`, or "" when the "Flags" switch is off.
QString flagsCell(const ReportContext& context, const MeetEntry& entry);

// The first four legs of a relay, joined by ", ": the athlete's display
// name, "—" for an athlete the database lacks, "Leg n — not named" for an
// empty slot; on a medley relay event each leg is followed by its stroke
// mark (" (BK)") unless "Medley strokes" is off. Without an event no marks.
QString relaySwimmerNames(const ReportContext& context, const RelayLegs& legs, const MeetEvent* event);

// The meet's entries for the chosen team, in stored order, without the
// relay-only ones.
QList<MeetEntry> entriesExcludingRelayOnly(const ReportContext& context, const QUuid& meetID);

// A relay's label and " Relay"; an athlete's display name, else the typed
// name on the entry, else "—".
QString entrySwimmerName(const ReportContext& context, const MeetEntry& entry);

// The seed an entry is listed with: a relay's seed time; an athlete's entry
// time with its course letter, "'" when converted, then "%" in front when
// the fudge factor made the cut and "*" in front when it misses the cut; for
// an athlete the database lacks the typed time alone. "NT" without a time.
// Decimal comma when the user's setting asks for it.
QString entrySeedText(const ReportContext& context, const MeetEntry& entry, const MeetEvent& event, const Meet& meet);
// The marked text of an athlete's entry time, as `entrySeedText` writes it.
QString entryTimeSeedText(const EntryTime& time);

// "BK", "BR", "FLY", "FR" for legs 0 to 3 of a medley relay event; "" for
// any other leg or event, or when "Medley strokes" is off.
QString relayLegStrokeTag(const MeetEvent& event, qsizetype leg, const ReportContext& context);

// What one entry costs under the meet's fee modes: nothing when the mode is
// no charge (whatever `useCustomFees` says), the custom amount when the mode
// is custom or custom fees are on, else the event's own fee when it has one
// and the meet's amount otherwise.
double individualEventFee(const MeetEvent& event, const Meet& meet);
double relayEventFee(const MeetEvent& event, const Meet& meet);
// The per-athlete surcharge under the same rules.
double athleteSurchargeFee(const Meet& meet);

// "$12.50".
QString dollarText(double amount);

// The words "Exh", "Alt" and "Bonus" of the entry's flags, in that order,
// joined by spaces; "" without a flag.
QString entryFlagsText(const MeetEntry& entry);

// "3/5" once a heat (1 or more) is assigned, the lane as stored; "" before.
QString heatLaneText(const MeetEntry& entry);

// The fastest finished relay swim in the results for the event's stroke,
// distance and gender in the meet's course (the first letter of its course
// mode), by the entry's team (any team when the entry has none); 0 when
// none. Stored relay best times are not consulted.
double fastestRelaySwimTime(const ReportContext& context, const MeetEntry& entry, const MeetEvent& event,
                            const Meet& meet);

} // namespace qvl
