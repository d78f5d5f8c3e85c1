/*
 * Turns a meet's relay events and entries into ready-made text for the panel, so the widget does
 * no counting or formatting. build() makes one section per event in the order given, with that
 * event's entries as lines, and then a summary over all entries. legsFilled() serves both, so
 * lines and summary count legs alike.
 */
#include "views/entries/grid/relays_strip_model.h"

#include "analysis/relay_seed.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"

#include <QSet>

#include <algorithm>

namespace qvl {

// Slots past the fourth are ignored and a shorter list is read only to its end. Slots filled,
// empty, filled, filled give 3.
qint64 RelaysStripModel::legsFilled(const MeetEntry& entry)
{
    qint64 filled = 0;
    for (size_t i = 0; i < std::min<size_t>(entry.relayLegs.size(), 4); ++i) {
        if (entry.relayLegs[i])
            ++filled;
    }
    return filled;
}

RelaysStripModel RelaysStripModel::build(const std::vector<MeetEvent>& relayEvents,
                                         const std::vector<MeetEntry>& relayEntries, const Meet& meet,
                                         const TeamDatabase& database, const DatabaseIndex& index, bool decimalComma)
{
    RelaysStripModel strip;
    strip.hasRelayEvents = !relayEvents.empty();
    // Entries handed in without any relay event are not looked at, and the summary stays empty.
    if (!strip.hasRelayEvents)
        return strip;
    for (const MeetEvent& event : relayEvents) {
        std::vector<const MeetEntry*> own;
        for (const MeetEntry& entry : relayEntries) {
            if (entry.eventID == event.id)
                own.push_back(&entry);
        }
        // The stable sort keeps entries with the same letter in the order they came in. The
        // pointers refer to relayEntries, which does not change during the call.
        std::stable_sort(own.begin(), own.end(),
                         [](const MeetEntry* a, const MeetEntry* b) { return a->relayLetter < b->relayLetter; });
        RelaysStripSection section;
        section.title = u'#' + QString::number(event.number) + event.letter + u' '
                        + localizeSwimTerms(eventShortName(event.stroke, event.distance, event.isRelay));
        section.subtitle = rawValue(event.gender) + u' ' + ageRangeLabel(event.lowAge, event.highAge);
        section.count = QString::number(own.size());
        for (const MeetEntry* entry : own) {
            RelaysStripLine line;
            line.team = index.teamCode(entry->teamID) + QStringLiteral(" '") + entry->relayLetter + u'\'';
            const qint64 filled = legsFilled(*entry);
            line.legs = QString::number(filled) + QStringLiteral("/4 legs");
            line.legsShort = filled < 4;
            line.seed = formatSwimTime(relaySeedTime(*entry, event, meet, database, index));
            if (decimalComma)
                line.seed.replace(u'.', u',');
            section.lines.push_back(line);
        }
        strip.sections.push_back(std::move(section));
    }
    // The summary takes in each entry passed, even one whose event is not in relayEvents, so it
    // can exceed the sum of the section counts. Legs count slots and swimmers count distinct
    // athletes: a relay with 4 legs and one with 3, sharing one athlete, give 7 legs and 6
    // swimmers.
    qint64 legs = 0;
    QSet<QUuid> swimmers;
    for (const MeetEntry& entry : relayEntries) {
        legs += legsFilled(entry);
        for (size_t i = 0; i < std::min<size_t>(entry.relayLegs.size(), 4); ++i) {
            if (entry.relayLegs[i])
                swimmers.insert(*entry.relayLegs[i]);
        }
    }
    strip.summary = QString::number(relayEntries.size()) + QStringLiteral(" relays \u00B7 ") + QString::number(legs)
                    + QStringLiteral(" legs filled \u00B7 ") + QString::number(swimmers.size())
                    + QStringLiteral(" swimmers");
    return strip;
}

} // namespace qvl
