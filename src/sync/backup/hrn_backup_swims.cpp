/*
 * Writes one JSON object per chosen result by starting from the result's own JSON form and then
 * overwriting or removing what the phone app needs differently. References to meets, events and
 * entries come from the links that the meets export fills, so that export has to run first. A
 * result whose JSON form fails is named in context.leftOut and the walk goes on.
 */
#include "sync/backup/hrn_backup_swims.h"

#include "model/json_coding.h"
#include "model/text_fields.h"

#include <QJsonObject>

namespace qvl::HRNInterop {

namespace hrn_backup_swims {
namespace {

// The stored names, filled for legs whose swimmer is not in the backup; none
// when every name stays empty.
std::optional<QStringList> relayLegNames(const SwimResult& result, const ExportContext& context)
{
    // Names and legs are matched by position. Stored names win; a swimmer who is in the backup
    // gets no name here, since the leg's ID finds them.
    if (!result.isRelay || result.relayLegs.empty())
        return std::nullopt;
    QStringList names = result.relayLegNames;
    // With four legs and two stored names, two empty names are added, so that the loop below can
    // index every leg.
    while (names.size() < qsizetype(result.relayLegs.size()))
        names.append(QString());
    for (size_t i = 0; i < result.relayLegs.size(); ++i) {
        const std::optional<QUuid>& leg = result.relayLegs[i];
        if (!names[qsizetype(i)].isEmpty() || !leg || context.exportedAthletes.contains(*leg))
            continue;
        if (const Athlete* athlete = context.index.athlete(leg))
            names[qsizetype(i)] = trimmedAsciiSpacesAndTabs(athlete->firstName + QLatin1Char(' ') + athlete->lastName);
    }
    // One filled name is enough to return the whole list, empty places included, which keeps each
    // name at its leg's position.
    for (const QString& name : names)
        if (!name.isEmpty())
            return names;
    return std::nullopt;
}

} // namespace
} // namespace hrn_backup_swims

QJsonArray swimItems(ExportContext& context, const QSet<QUuid>& teamIDs, const ExportLinks& links)
{
    using namespace hrn_backup_swims;
    const SyncIDMap& map = context.ids.map;
    QJsonArray items;
    for (const SwimResult& result : context.db.results) {
        // A relay is chosen by its team, an individual swim by its athlete, so a relay without a
        // team and an individual swim without an athlete are both passed over.
        const bool chosen = result.isRelay ? result.teamID && teamIDs.contains(*result.teamID)
                                           : result.athleteID && context.exportedAthletes.contains(*result.athleteID);
        if (!chosen || context.skipUnwritable(result.id))
            continue;
        QJsonObject item;
        try {
            item = result.toJson().toObject();
        } catch (const Error& failure) {
            context.leftOut.append(leftOutLine(swimDescription(result, context), failure));
            continue;
        }
        const Meet* meet = context.index.meet(result.meetID);
        const bool meetExported = links.exportedMeetIDs.contains(result.meetID);

        // From here on insert replaces the database IDs that the record's own form may have
        // written.
        item.insert(QStringLiteral("id"), idText(remoteSwimID(result.id, map)));
        if (result.athleteID)
            item.insert(QStringLiteral("athleteID"), idText(remoteAthleteID(*result.athleteID, map)));
        if (result.teamID)
            item.insert(QStringLiteral("teamID"), idText(remoteTeamID(*result.teamID, map)));
        // An empty leg becomes null instead of being dropped, or the later legs would move up one
        // place.
        QJsonArray legs;
        for (const std::optional<QUuid>& leg : result.relayLegs)
            legs.append(leg ? QJsonValue(idText(remoteAthleteID(*leg, map))) : QJsonValue(QJsonValue::Null));
        item.insert(QStringLiteral("relayLegs"), legs);
        // A meet that is not in the backup must not be referred to, so the key goes; the meet's
        // name below is still written when the index knows the meet.
        if (meetExported)
            item.insert(QStringLiteral("meetID"), idText(remoteMeetID(result.meetID, map)));
        else
            item.remove(QStringLiteral("meetID"));
        // The event the meets file gave this very result comes first. Otherwise the result's own
        // event is looked up among the folded ones, which leads to the event that carries it. Both
        // values are written as they stand in the links, without mapping.
        std::optional<QUuid> event;
        if (const auto found = links.resultEventIDs.constFind(result.id); found != links.resultEventIDs.constEnd())
            event = found.value();
        else if (result.eventID)
            if (const auto folded = links.foldedEventIDs.constFind(*result.eventID);
                folded != links.foldedEventIDs.constEnd())
                event = folded.value();
        if (event && meetExported)
            item.insert(QStringLiteral("eventID"), idText(*event));
        else
            item.remove(QStringLiteral("eventID"));
        // The meet's first day stands in for a missing swim date; without a known meet the date
        // stays missing.
        if (!result.swimDate && meet)
            item.insert(QStringLiteral("swimDate"), formatIsoDate(meet->startDate));
        if (const std::optional<QStringList> names = relayLegNames(result, context))
            item.insert(QStringLiteral("relayLegNames"), QJsonArray::fromStringList(*names));
        item.insert(QStringLiteral("meetName"), meet ? meet->name : QString());
        if (const auto entry = links.resultEntryIDs.constFind(result.id); entry != links.resultEntryIDs.constEnd())
            item.insert(QStringLiteral("meetEntryID"), idText(entry.value()));
        item.insert(QStringLiteral("source"), QStringLiteral("Mac"));
        items.append(item);
    }
    return items;
}

} // namespace qvl::HRNInterop
