/*
 * Builds a meet's sync item from its record key and works out which entrants' results this
 * computer leads. `item` resolves the key, takes the slots and, when the context has swim shadows,
 * has `ledResults` gather entrant keys. That walk tests the slots' swims with `isSwimSettled` and
 * then adds the swims found by `removedSwimShadows`. Both of these keep their answers in the
 * context's memo, so a change to the swims made after the first question goes unseen by that
 * context.
 */
#include "model/course_conversion.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/mappings/swims_sync_mapping.h"
#include "sync/wire/item_titles.h"

#include <cmath>

namespace qvl {

namespace meet_sync_items {

QString swimKey(const SwimResult& swim, const SyncIDMap& ids)
{
    return uuidText(ids.swims.remoteID(swim.id));
}

double toHundredths(double seconds)
{
    // 31.256 becomes 3125.6, then 3126, then 31.26. NaN stays NaN, and a huge finite time can
    // overflow to infinity when multiplied; both come out as 0.
    const double rounded = std::round(seconds * 100) / 100;
    return std::isfinite(rounded) ? rounded : 0;
}

} // namespace meet_sync_items

bool isBlankText(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

std::optional<MeetSyncItem> MeetsSyncMapping::item(const QString& key, SyncContext& context)
{
    const auto remote = parseUuidText(key);
    if (!remote)
        return std::nullopt;
    const Meet* meet = context.meet(context.ids.meets.localID(*remote));
    if (!meet || !takesPart(*meet, context.ids))
        return std::nullopt;
    MeetSyncItem item;
    item.meet = *meet;
    item.slots = slots(*meet, context);
    // Left absent without shadows, which is not the same as an empty set: an empty set says that
    // the swims were compared and none is led.
    if (context.peerShadows)
        item.ledResults = ledResults(key, item.slots, context);
    return item;
}

std::set<QString> MeetsSyncMapping::ledResults(const QString& meetKey, const std::vector<MeetSyncSlot>& slots,
                                               SyncContext& context)
{
    std::set<QString> led;
    if (!context.peerShadows)
        return led;
    const SyncIDMap& ids = context.ids;
    for (const MeetSyncSlot& slot : slots) {
        for (const SwimResult& swim : slot.results) {
            const QString key = meet_sync_items::swimKey(swim, ids);
            if (isSwimSettled(key, context))
                continue;
            const QString event = uuidText(slot.remoteID);
            // The text built here must match `ledKey` character for character, since both feed one
            // set; hence the phone IDs and the upper-case letter, so that relays "a" and "A" are
            // one entrant. A swim without athlete or team adds nothing here.
            if (!swim.isRelay && swim.athleteID)
                led.insert(event + QStringLiteral("|A|") + uuidText(ids.athletes.remoteID(*swim.athleteID)));
            else if (swim.isRelay && swim.teamID)
                led.insert(event + QStringLiteral("|R|") + uuidText(ids.teams.remoteID(*swim.teamID)) + QLatin1Char('|')
                           + swim.relayLetter.toUpper());
            // The entrant the swim had when last synced is led too. A swim moved from athlete P to
            // athlete Q in one event adds both "|A|P" and "|A|Q", as the results of both have
            // changed.
            const auto shadow = context.peerShadows->find(key);
            if (!shadow)
                continue;
            if (const auto payload = WireJSON::tryRead(*shadow)) {
                if (const auto entrant = ledKey(*payload, meetKey))
                    led.insert(*entrant);
            }
        }
    }
    // Removed swims are in no slot, so their shadows are the one place that still names their
    // entrants.
    for (const WireJSON& removed : removedSwimShadows(context)) {
        if (const auto entrant = ledKey(removed, meetKey))
            led.insert(*entrant);
    }
    return led;
}

bool MeetsSyncMapping::isSwimSettled(const QString& swimKey, SyncContext& context)
{
    const QString memoKey = QStringLiteral("swim-settled|") + swimKey;
    if (const bool* kept = context.memoValue<bool>(memoKey))
        return *kept;
    // A swim with no shadow, an unreadable one or no current item counts as changed. Otherwise the
    // shadow is decoded over the current item, and both items are encoded with that same shadow as
    // base. Comparing these two outputs, rather than the raw shadow bytes, keeps a mere difference
    // in how a peer writes its JSON from looking like an edit.
    const auto settled = [&]() -> bool {
        if (!context.peerShadows)
            return false;
        const auto bytes = context.peerShadows->find(swimKey);
        if (!bytes)
            return false;
        const auto shadow = WireJSON::tryRead(*bytes);
        if (!shadow)
            return false;
        const SwimsSyncMapping swims;
        const auto current = swims.item(swimKey, context);
        if (!current)
            return false;
        const auto synced = swims.decodeItem(*shadow, swimKey, current, context);
        if (!synced)
            return false;
        const QByteArray then = swims.encode(*synced, swimKey, &*shadow, false, context).normalized({}).write();
        const QByteArray now = swims.encode(*current, swimKey, &*shadow, false, context).normalized({}).write();
        return then == now;
    }();
    return context.setMemo(memoKey, settled);
}

std::optional<QString> MeetsSyncMapping::ledKey(const WireJSON& swimPayload, const QString& meetKey)
{
    const auto meet = swimPayload.uuidForKey(u"meetID");
    if (!meet || uuidText(*meet) != meetKey)
        return std::nullopt;
    // A payload with any leg type is a relay split, which is not a result of its own; a missing or
    // empty one is a whole swim.
    if (!swimPayload.stringForKey(u"legType").value_or(QString()).isEmpty())
        return std::nullopt;
    const auto event = swimPayload.uuidForKey(u"eventID");
    if (!event)
        return std::nullopt;
    if (!swimPayload.boolForKey(u"isRelay").value_or(false)) {
        const auto athlete = swimPayload.uuidForKey(u"athleteID");
        if (!athlete)
            return std::nullopt;
        return uuidText(*event) + QStringLiteral("|A|") + uuidText(*athlete);
    }
    const auto team = swimPayload.uuidForKey(u"teamID");
    if (!team)
        return std::nullopt;
    return uuidText(*event) + QStringLiteral("|R|") + uuidText(*team) + QLatin1Char('|')
        + swimPayload.stringForKey(u"relayLetter").value_or(QString()).toUpper();
}

const std::vector<WireJSON>& MeetsSyncMapping::removedSwimShadows(SyncContext& context)
{
    const QString memoKey = QStringLiteral("removed-swim-shadows");
    if (const auto* kept = context.memoValue<std::vector<WireJSON>>(memoKey))
        return *kept;
    std::vector<WireJSON> removed;
    if (context.peerShadows) {
        // Only the shadows of swims no longer here are read.
        context.peerShadows->forEachKey([&](const QString& key) {
            const auto remote = parseUuidText(key);
            if (!remote)
                return;
            const QUuid local = context.ids.swims.localID(*remote);
            // The key counts as present only if its local swim exists and maps back to this same
            // phone ID. When the swim now goes by another phone ID, the shadow under the old key
            // is kept as removed.
            const auto found = context.resultIndex().constFind(local);
            if (found != context.resultIndex().cend()
                && context.ids.swims.remoteID(context.db.results.at(*found).id) == *remote)
                return;
            const auto bytes = context.peerShadows->find(key);
            if (auto payload = bytes ? WireJSON::tryRead(*bytes) : std::nullopt)
                removed.push_back(std::move(*payload));
        });
    }
    return context.setMemo(memoKey, std::move(removed));
}

double MeetsSyncMapping::meetCourseSeedTime(const MeetEntry& entry, const MeetEvent& event, const Meet& meet,
                                            SyncContext& context)
{
    // Written as "not above 0" so that NaN is turned away along with zero and negative times.
    if (!entry.customTime || !(*entry.customTime > 0) || !std::isfinite(*entry.customTime))
        return 0;
    const double t = *entry.customTime;
    const Course meetCourse = courseFromCode(meet.courseMode.raw.left(1));
    // A time without a course of its own is taken to be in the meet's course already, so it is
    // only rounded.
    const Course entryCourse = entry.customCourse.value_or(meetCourse);
    if (entryCourse == meetCourse)
        return meet_sync_items::toHundredths(t);
    const Athlete* athlete = context.athlete(entry.athleteID);
    // An entry whose athlete is not found, such as a relay without one, converts by the event's
    // gender.
    const Gender gender = athlete ? athlete->gender : event.gender;
    const ConvertedTime converted = convertSwimTime(t, entryCourse, meetCourse, event.stroke, event.distance,
                                                    event.isRelay, gender, context.db.preferences);
    return meet_sync_items::toHundredths(converted.time);
}

QString MeetsSyncMapping::title(const WireJSON& payload)
{
    return trimmedText(payload.stringForKey(u"name").value_or(QString()), QStringLiteral("Meet"));
}

} // namespace qvl
