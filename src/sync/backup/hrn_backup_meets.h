#pragma once

// The meets file of the phone app's backup: one object per meet, holding its
// events, each event its entries, each entry the results that belong to it.
// The database keeps entry and result events side by side and entries apart
// from results; here they are regrouped into the phone app's shape.

#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/meet_event.h"
#include "model/swim_result.h"
#include "sync/backup/hrn_backup_writer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl::HRNInterop {

struct OutEvent {
    MeetEvent event;
    std::vector<MeetEntry> entries;
    std::vector<SwimResult> results;
    // The event was made here for results that fit no event of the meet.
    bool made = false;
};

// Every written meet, in database order; fills `links`.
QJsonArray meetItems(ExportContext& context, ExportLinks& links);

// The meet's events with their entries and results, ordered by number then
// letter; `foldedEvents` receives every event ID of the meet with the ID of
// the event that carries it.
std::vector<OutEvent> outEvents(const Meet& meet, const ExportContext& context, QHash<QUuid, QUuid>& foldedEvents);

QJsonObject entryItem(const MeetEntry& entry, const OutEvent& outEvent, const Meet& meet,
                      const ExportContext& context);
bool resultMatchesEntry(const SwimResult& result, const MeetEntry& entry);
void applyResults(const std::vector<SwimResult>& results, QJsonObject& object, const OutEvent& outEvent,
                  const ExportContext& context);
QJsonObject resultOnlyEntryItem(const std::vector<SwimResult>& results, const QUuid& entryID,
                                const OutEvent& outEvent, const ExportContext& context);
QJsonArray relayLegItems(const RelayLegs& athleteIDs, const std::optional<std::vector<double>>& splits,
                         const QStringList& names, Gender gender, const ExportContext& context,
                         const QUuid& entryID, const QString& round, qsizetype limit);
void applyResultFields(const SwimResult& result, bool prelim, QJsonObject& object);
QString resultTimeText(const SwimResult& result);
double exportSeedTime(const MeetEntry& entry, const MeetEvent& event, const Meet& meet,
                      const ExportContext& context);
QString athleteDisplayName(const std::optional<QUuid>& athleteID, const ExportContext& context);

} // namespace qvl::HRNInterop
