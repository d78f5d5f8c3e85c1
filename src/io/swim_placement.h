#pragma once

// The small routines with which import adapters decide where an imported
// swim or entry belongs: the event a swim-off decides, the tests that find
// an entry of the database in the same slot as an incoming one, relay leg
// arrays, and the HY3 entries that reached a final.

#include "formats/hytek/hy3_file.h"
#include "model/team_database.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// The race a swim-off was swum for, as the file gives it.
struct SwimOffRace {
    QUuid meetID;
    qint64 eventNumber = 0; // the swim-off's own number
    Gender gender = Gender::male;
    bool isRelay = false;
    Stroke stroke = Stroke::free;
    qint64 distance = 0;
    qint64 lowAge = 0;
    qint64 highAge = 0;
    std::optional<QUuid> athleteID; // individual races
    std::optional<QUuid> teamID;    // relays
    QString relayLetter;            // relays; "" for individual races
};

// The meet's result event of the same race (another number; gender equal or
// mixed; high ages equal or both open, outside 1 to 98) that the swim-off
// decides. Of several, the one where the swimmer or relay already has the
// most swims other than swim-offs, the first on a tie; none without a
// candidate or a meet.
std::optional<MeetEvent> findSwimOffEvent(const SwimOffRace& race, const TeamDatabase& db);

// Slot tests of an entry of the database against an incoming entry. Ids
// compare as optionals (unset equals only unset); letters as exact text.
bool isSameIndividualEntry(const MeetEntry& entry, const QUuid& meetID, const std::optional<QUuid>& athleteID,
                           const std::optional<QUuid>& eventID);
bool isSameRelayEntry(const MeetEntry& entry, const QUuid& meetID, const std::optional<QUuid>& teamID,
                      const std::optional<QUuid>& eventID, const QString& relayLetter);
// The relay-entry test with the letter of an incoming relay swim.
bool isSameRelayEntry(const MeetEntry& entry, const QUuid& meetID, const std::optional<QUuid>& teamID,
                      const std::optional<QUuid>& eventID, const SwimResult& swim);

// Four legs, leg 1 first: leg n takes the athlete of each pair with order n,
// a later pair replacing an earlier one. Orders outside 1 to 4 are passed
// over.
RelayLegs relayLegsFromOrders(const std::vector<std::pair<qint64, std::optional<QUuid>>>& orders);

// The athlete an HY3 relay leg names through the import's table of the
// file's athlete numbers; none when the number is not in it.
std::optional<QUuid> relayLegAthleteID(const HY3RelayLeg& leg, const QHash<qint64, QUuid>& athleteByNumber);

// The splits a swim read from a file keeps: `normalizedSplits` of them,
// or none when the file gives no split time at all. A split record without
// times (written for every relay leg, or for a swim not swum) tells how many
// splits there would have been, not that there were any, so it makes no
// zeros and no split of the swim's own time.
std::vector<double> importedSplits(const std::vector<double>& splits, std::optional<int> count, double finalTime);

// The entries with at least one result of the final round, in order.
std::vector<HY3Entry> hy3EntriesWithFinals(const std::vector<HY3Entry>& entries);

// The parts of a sibling meet document the user can import, in this order.
enum class ZephaneImportPart { events, rosterAndEntries, results };

const std::vector<ZephaneImportPart>& allZephaneImportParts();
// "Events", "Roster & Entries", "Results".
QString zephaneImportPartTitle(ZephaneImportPart part);

} // namespace qvl
