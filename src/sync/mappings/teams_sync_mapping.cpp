/*
 * Turns a team, its athletes and its short-course-yards relay bests into the wire payload and
 * back, and applies batches of incoming team records to the database. A payload goes through
 * readTeam and decodeOver, which lays it over the item held here, while item gathers the stored
 * data that encode writes out. applyChanges first works out which athletes the batch names and
 * which ones other records refer to, then hands the changes in their given order to applyUpsert or
 * applyRemoval. Items carry athletes under their remote IDs and the database holds local ones, so
 * the identifier map is consulted and updated all the way through. Ages refused on the way collect
 * in a per-thread list that applyChanges resets and the batch's notice empties.
 */
#include "sync/mappings/teams_sync_mapping.h"

#include "formats/sibling/hrn_interop.h"
#include "formats/sibling/hrn_records.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "platform/async/task.h"
#include "store/edits/database_operations.h"
#include "sync/adapter/adapter_support.h"
#include "sync/mappings/teams_mapping_detail.h"
#include "sync/wire/item_titles.h"
#include "sync/wire/wire_key_schema.h"
#include "sync/wire/wire_text.h"

#include <cmath>
#include <utility>

namespace qvl {

namespace teams_sync_mapping {

// The first `count` code points, so that a character outside the Basic
// Multilingual Plane is never cut in half.
QString firstCodePoints(const QString& text, qsizetype count)
{
    // A count beyond the end gives the whole text. Counting UTF-16 units instead could leave half
    // a surrogate pair at the cut.
    const QList<uint> points = text.toUcs4();
    const QList<uint> kept = points.mid(0, count);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

std::optional<HRNTeam> readTeam(const WireJSON& payload)
{
    if (!payload.ifObject())
        return std::nullopt;
    // A team whose athletes are not a list is of another shape, not a team
    // without athletes: read as one, it would take every athlete away here
    // and from every computer this one sends the team to.
    const WireJSON* athletes = payload.valueForKey(u"athletes");
    // A missing or null member passes; decodeOver then reads an absent list as an empty one.
    if (athletes && !athletes->isNull() && !athletes->ifArray())
        return std::nullopt;
    return HRNTeam::fromJson(payload.toJsonValue());
}

// The relay event code: stroke letter and distance ("A200", "E200").
QString relayEventCode(Stroke stroke, qint64 distance)
{
    return rawValue(stroke) + QString::number(distance);
}

// Words are matched in lower case, so "Women" and "F" both give female. Whatever is not
// recognised, an empty key included, falls through to male, so that no relay is dropped for its
// gender word.
Gender relayGender(const QString& key)
{
    const QString word = key.toLower();
    if (word == QStringLiteral("female") || word == QStringLiteral("f") || word == QStringLiteral("w")
        || word == QStringLiteral("women") || word == QStringLiteral("girls"))
        return Gender::female;
    if (word == QStringLiteral("mixed") || word == QStringLiteral("x"))
        return Gender::mixed;
    return Gender::male;
}

// A blank letter stands for the A relay: "" and " a " both give "A", " b" gives "B". Encoding and
// decoding share this, so the two spellings land in one slot.
QString relayLetter(const QString& key)
{
    const QString letter = trimmedSpacesAndTabs(key).toUpper();
    return letter.isEmpty() ? QStringLiteral("A") : letter;
}

// The sending computer's team has no code of its own: its blank
// abbreviation is that, not a code left for this side to make. Only while
// the abbreviation is blank: a code set on the phone since wins.
bool codeLeftBlank(const WireJSON& teamObject)
{
    return teamObject.boolForKey(u"abbreviationBlank").value_or(false)
        && trimmedSpacesAndTabs(teamObject.stringForKey(u"abbreviation").value_or(QString())).isEmpty();
}

// Builds the nested event, gender and letter table from the flat list. `base` serves here just to
// keep the event names it already uses; its times are not carried over.
WireJSON encodeRelays(const std::vector<RelayBestTime>& relays, const WireJSON* base)
{
    // The phone's own names of its events, by event code.
    std::map<QString, QString> phoneNames;
    // Without an earlier version the map stays empty and the names come from eventDisplayName.
    if (base) {
        if (const WireJSON* earlier = base->valueForKey(u"relayBestTimes"); earlier && earlier->ifObject()) {
            for (const auto& [name, value] : *earlier->ifObject()) {
                Q_UNUSED(value);
                const auto shape = HRNInterop::parseEventName(name);
                if (!shape || shape->stroke == Stroke::diving)
                    continue;
                // If two earlier names parse to the same code, the first in map order stays, so
                // one event does not end up split under two names.
                phoneNames.try_emplace(relayEventCode(shape->stroke, shape->distance), name);
            }
        }
    }
    // Event name -> gender word -> letter -> fastest time (the first of
    // equal times).
    std::map<QString, std::map<QString, std::map<QString, double>>> kept;
    for (const RelayBestTime& relay : relays) {
        // Written as !(time > 0) so that NaN is dropped along with zero and negative times. Relays
        // of other courses are left out because the table has no place for a course, and
        // decodeRelays reads all its times as short course yards.
        if (!(relay.time > 0) || !std::isfinite(relay.time) || relay.course != Course::scy)
            continue;
        const auto phone = phoneNames.find(relayEventCode(relay.stroke, relay.distance));
        const QString event = phone != phoneNames.end() ? phone->second
                                                        : eventDisplayName(relay.stroke, relay.distance, true);
        auto& letters = kept[event][wireGenderWord(relay.gender)];
        const QString letter = relayLetter(relay.letter);
        const auto it = letters.find(letter);
        // The strict comparison keeps the earlier of two equal times. Two A relays of the same
        // event and gender at 95.20 and 94.80 leave 94.80.
        if (it == letters.end() || relay.time < it->second)
            letters[letter] = relay.time;
    }
    WireJSON::Object events;
    for (const auto& [event, genders] : kept) {
        WireJSON::Object byGender;
        for (const auto& [gender, letters] : genders) {
            WireJSON::Object byLetter;
            for (const auto& [letter, time] : letters)
                byLetter.emplace(letter, WireJSON(formatSwimTime(time, false)));
            byGender.emplace(gender, WireJSON(std::move(byLetter)));
        }
        events.emplace(event, WireJSON(std::move(byGender)));
    }
    return WireJSON(std::move(events));
}

// The reverse of encodeRelays. The payload gives just event, gender, letter and time, so a time
// that matches a relay in `existing` is written over a copy of that relay, which keeps its ID,
// date, meet and legs. Entries whose event or time cannot be read are skipped, and so is diving.
std::vector<RelayBestTime> decodeRelays(const HRNRelayTimeMap& incoming, const std::vector<RelayBestTime>& existing)
{
    std::vector<RelayBestTime> relays;
    std::vector<bool> used(existing.size(), false);
    // std::map walks its keys in ascending order.
    for (const auto& [event, genders] : incoming) {
        const auto shape = HRNInterop::parseEventName(event);
        if (!shape || shape->stroke == Stroke::diving)
            continue;
        for (const auto& [genderKey, letters] : genders) {
            const Gender gender = relayGender(genderKey);
            for (const auto& [letterKey, text] : letters) {
                const auto seconds = parseSwimTime(text);
                if (!seconds || !std::isfinite(*seconds) || !(*seconds > 0))
                    continue;
                // Rounds to hundredths: 95.128 becomes 9512.8, then 9513, then 95.13. The check is
                // repeated afterwards because a tiny time such as 0.004 rounds to 0.
                const double time = std::round(*seconds * 100) / 100;
                if (!std::isfinite(time) || !(time > 0))
                    continue;
                const QString letter = relayLetter(letterKey);
                const auto same = [&](const RelayBestTime& r) {
                    return r.stroke == shape->stroke && r.distance == shape->distance && r.gender == gender
                        && r.letter.toUpper() == letter;
                };
                // Different keys can mean the same relay: "f" and "women" are both female, "a" and
                // "A" one letter. The first in key order is taken, even if a later one is faster.
                if (std::any_of(relays.begin(), relays.end(), same))
                    continue;
                RelayBestTime relay;
                relay.teamID.reset();
                relay.stroke = shape->stroke;
                relay.distance = shape->distance;
                relay.gender = gender;
                relay.date.reset();
                relay.meetName.clear();
                relay.legNames.clear();
                relay.legIDs.clear();
                for (size_t i = 0; i < existing.size(); ++i) {
                    // Each held relay can be taken over once, so two results cannot end up sharing
                    // one ID.
                    if (!used[i] && same(existing[i])) {
                        used[i] = true;
                        relay = existing[i];
                        break;
                    }
                }
                // These three are set after the copy because they come from the record, also where
                // a held relay was reused. teamID is filled in by applyUpsert.
                relay.time = time;
                relay.letter = letter;
                relay.course = Course::scy;
                relays.push_back(std::move(relay));
            }
        }
    }
    return relays;
}

bool teamHasCoach(const TeamDatabase& db, const QUuid& teamID)
{
    return std::any_of(db.coaches.begin(), db.coaches.end(), [&](const Coach& c) { return c.teamID == teamID; });
}

} // namespace teams_sync_mapping

// The first head coach in list order wins; without one, the first coach of the team is used, and a
// team without coaches gives an empty name. The final trim removes the joining space when the
// first or last name is blank.
QString TeamsSyncMapping::coachName(const QUuid& teamID, const TeamDatabase& db)
{
    const Coach* chosen = nullptr;
    for (const Coach& coach : db.coaches) {
        if (coach.teamID != teamID)
            continue;
        if (coach.isHead) {
            chosen = &coach;
            break;
        }
        if (!chosen)
            chosen = &coach;
    }
    return chosen ? (chosen->firstName + QLatin1Char(' ') + chosen->lastName).trimmed() : QString();
}

// Keeps the upper-cased letters and digits, five at most: "St. Mary's Club" becomes "STMARYSCLUB"
// and then "STMAR". A name without letters or digits gives "TEAM", so the result is never empty.
// decodeOver and the team matching in applyUpsert both use it, so a change here alters which local
// team a blank abbreviation matches.
QString TeamsSyncMapping::teamCodeFromName(const QString& name)
{
    QString kept;
    for (const char32_t point : name.toUpper().toUcs4()) {
        if (QChar::isLetter(point) || QChar::isDigit(point))
            kept += QString::fromUcs4(&point, 1);
    }
    kept = teams_sync_mapping::firstCodePoints(kept, 5);
    return kept.isEmpty() ? QStringLiteral("TEAM") : kept;
}

WireKeySchema TeamsSyncMapping::keySchema() const
{
    return wireKeySchema(SyncDataset::teams);
}

QStringList TeamsSyncMapping::localKeys(SyncContext& context) const
{
    QStringList keys;
    // The keys are remote IDs, not the teams' own; item takes the same text back to the local team
    // through the same map.
    for (const Team& team : context.db.teams)
        keys.append(uuidText(context.ids.teams.remoteID(team.id)));
    return keys;
}

// Collects what one key stands for: the team, its athletes, its yards relays and its coach's name.
// None is returned when the key is not a UUID or leads to no team here.
std::optional<TeamSyncItem> TeamsSyncMapping::item(const QString& key, SyncContext& context) const
{
    const auto remote = parseUuidText(key);
    if (!remote)
        return std::nullopt;
    const Team* team = context.team(context.ids.teams.localID(*remote));
    if (!team)
        return std::nullopt;
    TeamSyncItem item;
    item.team = *team;
    if (const auto athletes = context.athletesByTeam().constFind(team->id); athletes != context.athletesByTeam().cend()) {
        for (const Athlete* stored : *athletes) {
            // A copy, because the lookup holds pointers to stored athletes and the ID is replaced.
            // With remote IDs, decodeOver can match these athletes directly with those in a
            // payload. The team itself keeps its local ID.
            Athlete athlete = *stored;
            athlete.id = context.ids.athletes.remoteID(athlete.id);
            item.athletes.push_back(std::move(athlete));
        }
    }
    for (const RelayBestTime& relay : context.db.relayBestTimes) {
        // The other courses stay out of the item because they do not travel; applyUpsert leaves
        // them alone for the same reason.
        if (relay.teamID == team->id && relay.course == Course::scy)
            item.relays.push_back(relay);
    }
    item.coachName = coachName(team->id, context.db);
    return item;
}

std::optional<TeamSyncItem> TeamsSyncMapping::decodeItem(const WireJSON& payload, const QString& key,
                                                         const std::optional<TeamSyncItem>& existing,
                                                         SyncContext&) const
{
    // This reading is for comparison, so a refused age clears the held one instead of keeping it;
    // applyUpsert passes true.
    return decodeOver(payload, key, existing, false);
}

// Lays the record over a copy of `existing`, so that what the payload does not carry survives. The
// result is only a value: nothing is written to the database here, although refused ages are
// reported.
std::optional<TeamSyncItem> TeamsSyncMapping::decodeOver(const WireJSON& payload, const QString& key,
                                                         const std::optional<TeamSyncItem>& existing,
                                                         bool keepHeldAges) const
{
    using namespace teams_sync_mapping;
    const auto record = readTeam(payload);
    if (!record)
        return std::nullopt;
    const QDateTime now = syncNow(clock);
    TeamSyncItem item;
    // Starting from the held team keeps its local ID. Without one the key gives the ID, which
    // applyUpsert may still replace when it stores the team.
    if (existing) {
        item.team = existing->team;
    } else if (const auto id = parseUuidText(key)) {
        item.team.id = *id;
    }
    Team& team = item.team;
    team.name = record->name.value_or(QString());
    const QString written = record->abbreviation.value_or(QString());
    const QString abbreviation = trimmedSpacesAndTabs(written);
    // A code that was sent wins. A blank one leaves a held code standing; if there is none either,
    // the sender's mark decides between keeping the blank as written and making a code, so "Bay
    // Club" without a mark gets "BAYCL".
    if (!abbreviation.isEmpty())
        team.code = abbreviation;
    else if (team.code.isEmpty())
        team.code = teams_sync_mapping::codeLeftBlank(payload) ? written : teamCodeFromName(team.name);
    team.shortName = record->shortName.value_or(QString());
    // Trimmed again after the cut: "p Ann" keeps "P ", whose blank would go
    // only on the next read, and the written LSC would change once more.
    if (record->lsc)
        team.lsc = trimmedSpacesAndTabs(firstCodePoints(trimmedSpacesAndTabs(*record->lsc).toUpper(), 2));
    // encode writes absent notes as an empty string, so an empty string has to read back as none
    // or a round trip would look like an edit.
    team.practiceNotes = record->practiceNotes && !record->practiceNotes->isEmpty() ? record->practiceNotes : std::nullopt;
    // Unlike the LSC, season dates missing from the record clear the held ones: encode leaves a
    // missing date out, so absence is how a removed date arrives.
    team.seasonStart = record->seasonStartDate;
    team.seasonEnd = record->seasonEndDate;
    // The name held here has precedence, in line with applyUpsert, which adds a coach just where
    // the team has none.
    item.coachName = existing && !existing->coachName.isEmpty() ? existing->coachName
                                                                 : record->coachName.value_or(QString()).trimmed();

    std::map<QUuid, const Athlete*> current;
    if (existing) {
        for (const Athlete& a : existing->athletes)
            current.try_emplace(a.id, &a);
    }
    // The marks of the athletes' stand-in school years, where the sender
    // wrote them.
    QHash<QUuid, bool> blankMarks;
    // Their manual ages and ages as the sender stores them, where it wrote
    // them.
    QHash<QUuid, std::pair<std::optional<qint64>, qint64>> storedAges;
    // Both extras are taken from the raw payload and joined to the parsed athletes by ID below.
    // The first one found for an ID counts.
    for (const WireJSON& athlete : payload.arrayForKey(u"athletes")) {
        const auto id = athlete.uuidForKey(u"id");
        const auto mark = athlete.boolForKey(u"classYearBlank");
        if (id && mark && !blankMarks.contains(*id))
            blankMarks.insert(*id, *mark);
        if (const auto ages = agesAsStored(athlete); id && ages && !storedAges.contains(*id))
            storedAges.insert(*id, *ages);
    }
    QSet<QUuid> seen;
    for (const HRNAthlete& in : record->athletes.value_or(std::vector<HRNAthlete>())) {
        // An athlete without an ID cannot be matched and is skipped; of several with the same ID
        // the first is kept.
        if (!in.id || seen.contains(*in.id))
            continue;
        seen.insert(*in.id);
        const auto base = current.find(*in.id);
        // Inside this loop `existing` means that this athlete is held here and hides the parameter
        // of the same name, which is meant again after the loop.
        const bool existing = base != current.end();
        // Starting from the held athlete keeps the details that do not travel.
        Athlete athlete = existing ? *base->second : Athlete();
        athlete.id = *in.id;
        const auto mark = blankMarks.constFind(*in.id);
        applyIncomingAthlete(in, athlete, now, mark != blankMarks.cend() ? std::optional<bool>(*mark) : std::nullopt,
                             existing, keepHeldAges);
        // Runs after applyIncomingAthlete because it corrects the ages taken there. A sender
        // holding age 12 and no manual age shows the phone manualAge 12; the stored pair (none,
        // 12) puts this back to no manual age and age 12.
        if (const auto ages = storedAges.constFind(*in.id); ages != storedAges.cend()) {
            // Either stored age out of bounds: neither is taken, as a manual
            // age out of bounds is not.
            const std::optional<qint64> outOfBounds = ages->first && !isManualAge(*ages->first) ? ages->first
                : !isManualAge(ages->second)                                               ? std::optional(ages->second)
                                                                                            : std::nullopt;
            if (outOfBounds) {
                // Taken afresh from the held item, since `athlete` may already have lost its
                // manual age or birth date to the incoming record, and then holdsAge would answer
                // for the wrong state.
                const Athlete held = existing ? *base->second : Athlete();
                tellRefusedManualAge(athlete, *outOfBounds, holdsAge(held, existing));
                athlete.manualAge = keepHeldAges && existing ? held.manualAge : std::nullopt;
                if (!athlete.birthDate)
                    athlete.age = keepHeldAges && existing ? held.age : 0;
            } else {
                athlete.manualAge = ages->first;
                if (!athlete.birthDate) {
                    athlete.age = ages->second;
                    // Tells applyUpsert that this age is the sender's stored one and must not be
                    // replaced by what setAge works out. With a birth date the age is calculated,
                    // so the athlete is not listed.
                    item.agesAsStored.insert(athlete.id);
                }
            }
        }
        item.athletes.push_back(std::move(athlete));
    }
    // An absent relay table reads as an empty one, so applyUpsert then removes the team's yards
    // relays.
    item.relays = decodeRelays(record->relayBestTimes.value_or(HRNRelayTimeMap()),
                               existing ? existing->relays : std::vector<RelayBestTime>());
    return item;
}

// Writes the item under `key`, the remote ID, rather than the team's own ID. `base`, which may be
// null, is consulted for the blank mark, the LSC and the relay event names.
WireJSON TeamsSyncMapping::encode(const TeamSyncItem& item, const QString& key, const WireJSON* base, bool,
                                  SyncContext&) const
{
    using namespace teams_sync_mapping;
    const Team& team = item.team;
    WireJSON::Object o;
    const auto put = [&o](const char* member, WireJSON value) {
        o.insert_or_assign(QString::fromLatin1(member), std::move(value));
    };
    put("id", WireJSON(key));
    put("name", WireJSON(team.name));
    put("abbreviation", WireJSON(team.code));
    // The phone and older computers make a code from the name for a blank
    // abbreviation; "abbreviationBlank", which only computers read, says the
    // blank is this team's own, so that another computer leaves it blank as
    // well (and this one reads its own payload back as it holds the team).
    // Once the team has a code, a mark the last version had is lifted
    // rather than carried on beside it.
    if (trimmedSpacesAndTabs(team.code).isEmpty())
        put("abbreviationBlank", WireJSON(true));
    else if (base && base->valueForKey(u"abbreviationBlank"))
        put("abbreviationBlank", WireJSON(false));
    put("shortName", WireJSON(team.shortName));
    if (!team.lsc.isEmpty()) {
        put("lsc", WireJSON(team.lsc));
    } else {
        // Keep the phone's LSC rather than wipe it.
        const WireJSON* earlier = base ? base->valueForKey(u"lsc") : nullptr;
        put("lsc", earlier ? *earlier : WireJSON(QString()));
    }
    put("coachName", WireJSON(item.coachName));
    put("practiceNotes", WireJSON(team.practiceNotes.value_or(QString())));
    WireJSON::Array athletes;
    for (const Athlete& athlete : item.athletes)
        athletes.push_back(encodeAthlete(athlete));
    put("athletes", WireJSON(std::move(athletes)));
    // The item holds nothing for these three, so they go out as empty lists whatever `base` has.
    put("practiceLogs", WireJSON(WireJSON::Array()));
    put("timeStandards", WireJSON(WireJSON::Array()));
    put("teamRecords", WireJSON(WireJSON::Array()));
    put("relayBestTimes", encodeRelays(item.relays, base));
    // A missing or invalid date is left out rather than written blank.
    if (team.seasonStart && team.seasonStart->isValid())
        put("seasonStartDate", WireJSON(formatIsoDate(*team.seasonStart)));
    if (team.seasonEnd && team.seasonEnd->isValid())
        put("seasonEndDate", WireJSON(formatIsoDate(*team.seasonEnd)));
    return WireJSON(std::move(o));
}

// Gives the form in which two payloads are compared: a missing isInactive, false and 0 all become
// no member, while true and a non-zero number become true. Otherwise a sender that omits the flag
// would seem to differ from encodeAthlete, which writes it for active athletes too. Payloads
// without a list of athletes come back unchanged.
WireJSON TeamsSyncMapping::comparable(const WireJSON& payload) const
{
    const auto* object = payload.ifObject();
    if (!object || object->empty())
        return payload;
    const auto athletes = object->find(QStringLiteral("athletes"));
    if (athletes == object->end() || !athletes->second.ifArray())
        return payload;
    WireJSON form = payload;
    for (WireJSON& athlete : *form.ifObject()->at(QStringLiteral("athletes")).ifArray()) {
        auto* members = athlete.ifObject();
        if (!members)
            continue;
        const auto inactive = members->find(QStringLiteral("isInactive"));
        bool isTrue = false;
        if (inactive != members->end()) {
            if (const bool* flag = inactive->second.ifBool())
                isTrue = *flag;
            else if (const double* number = inactive->second.ifNumber())
                isTrue = *number != 0;
        }
        // A value that is neither boolean nor number also counts as not inactive and is removed.
        if (isTrue)
            members->insert_or_assign(QStringLiteral("isInactive"), WireJSON(true));
        else
            members->erase(QStringLiteral("isInactive"));
    }
    return form;
}

std::optional<SyncMergeResult> TeamsSyncMapping::customMerge(const WireJSON* base, const WireJSON& local,
                                                              const WireJSON& remote, bool localNewer) const
{
    return memberwiseMerge(base, local, remote, localNewer);
}

QString TeamsSyncMapping::title(const WireJSON& payload, SyncContext&) const
{
    return trimmedText(payload.stringForKey(u"name").value_or(QString()), QStringLiteral("Team"));
}

void TeamsSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                                    const std::set<QString>& known) const
{
    // The batch's notice tells the ages refused in it.
    teams_sync_mapping::refusedAges() = teams_sync_mapping::RefusedAges{true, {}};
    // Athletes named by any team of the batch stay for that team's upsert,
    // whichever team is applied first.
    QSet<QUuid> claimed;
    // If an athlete moves from team A to team B and A is applied first, A's record no longer names
    // her. Having B's claim already at hand keeps her from being deleted or detached before B's
    // upsert moves her with her details. The IDs gathered here are remote ones.
    for (const MacSyncChange& change : changes) {
        if (!change.isUpsert())
            continue;
        for (const WireJSON& athlete : change.remote.arrayForKey(u"athletes")) {
            if (const auto id = athlete.uuidForKey(u"id"))
                claimed.insert(*id);
        }
    }
    // What points at athletes does not change in a batch: only athletes that
    // nothing points to are deleted.
    const QSet<QUuid> withRecords = athletesWithComputerOnlyRecords(db);
    // A subset of withRecords: results and entries count in both, journal, attendance and past
    // swims just there.
    const QSet<QUuid> travelling = athletesNamedByTravellingRecords(db);
    // Local IDs of the teams written so far in this batch, so that a later record does not adopt
    // one of them.
    QSet<QUuid> arrived;
    for (const MacSyncChange& change : changes) {
        if (change.isUpsert())
            applyUpsert(change.key, change.remote, claimed, withRecords, travelling, db, ids, known, arrived);
        else
            applyRemoval(change.key, withRecords, travelling, db, ids);
    }
}

// Stores one team record in a fixed order: find or adopt the local team, decode over it, write
// team and coach, merge the athletes, deal with those left out, then replace the yards relays. The
// ID sets were made before the batch; `claimed` holds remote IDs, `withRecords` and `travelling`
// local ones.
void TeamsSyncMapping::applyUpsert(const QString& key, const WireJSON& payload, const QSet<QUuid>& claimed,
                                   const QSet<QUuid>& withRecords, const QSet<QUuid>& travelling, TeamDatabase& db,
                                   SyncIDMap& ids, const std::set<QString>& known, QSet<QUuid>& arrived) const
{
    using namespace teams_sync_mapping;
    const auto remote = parseUuidText(key);
    if (!remote)
        return;
    const bool isKnown = known.contains(key);
    const QDateTime now = syncNow(clock);
    const QUuid linked = ids.teams.localID(*remote);
    qsizetype teamAt = -1;
    for (qsizetype i = 0; i < db.teams.size() && teamAt < 0; ++i) {
        if (db.teams.at(i).id == linked)
            teamAt = i;
    }
    if (teamAt < 0) {
        // An unsynced local team is taken only when it is the same team: the
        // same code and the same name. Clubs share names ("Torrey Pines High
        // School" of two codes) and codes of other regions, and a team taken
        // by one of them would get the other club's athletes and relays.
        // A team this batch has already written is another record's.
        const QString name = payload.stringForKey(u"name").value_or(QString()).trimmed();
        QString code = trimmedSpacesAndTabs(payload.stringForKey(u"abbreviation").value_or(QString()));
        // The code is made the way decodeOver makes it, so a local "Bay Club" with code "BAYCL"
        // matches a record with a blank code. With the sender's blank mark the code stays empty
        // and matches just a team whose code is blank too.
        if (code.isEmpty() && !codeLeftBlank(payload))
            code = teamCodeFromName(name);
        const auto sameTeam = [&](const Team& t) {
            const QString id = uuidText(t.id);
            // A team can be synced under its own ID without a pair in the map, so the known keys
            // are checked as well as the pairs.
            return !ids.teams.toRemote.contains(id) && !known.contains(id) && !arrived.contains(t.id)
                && t.code.trimmed().compare(code, Qt::CaseInsensitive) == 0
                && t.name.trimmed().compare(name, Qt::CaseInsensitive) == 0;
        };
        for (qsizetype i = 0; i < db.teams.size() && teamAt < 0; ++i) {
            if (sameTeam(db.teams.at(i)))
                teamAt = i;
        }
        // The link has to exist before item runs below, because item finds the team through it.
        // Otherwise `current` would stay empty and the held code and relay details would be
        // missed.
        if (teamAt >= 0)
            ids.teams.link(*remote, db.teams.at(teamAt).id);
    }
    std::optional<TeamSyncItem> current;
    if (teamAt >= 0) {
        SyncContext context(db, ids, known, std::nullopt);
        current = item(key, context);
    }
    const auto decoded = decodeOver(payload, key, current, true);
    if (!decoded)
        return;

    QUuid teamID;
    if (teamAt < 0) {
        Team team = decoded->team;
        const auto& teams = std::as_const(db.teams);
        // Possible when the map pairs the remote ID with a team that is gone while another team
        // bears that very ID. The new team then gets a fresh ID and a link; otherwise it takes the
        // remote ID itself and the stale pair is dropped.
        const bool taken = std::any_of(teams.begin(), teams.end(), [&](const Team& t) { return t.id == *remote; });
        if (taken) {
            team.id = QUuid::createUuid();
            ids.teams.link(*remote, team.id);
        } else {
            team.id = *remote;
            ids.teams.unlinkRemote(*remote);
        }
        teamID = team.id;
        db.teams.append(std::move(team));
    } else {
        // Copied member by member so that the stored team keeps its ID and whatever else the
        // record does not carry.
        Team& team = db.teams[teamAt];
        team.name = decoded->team.name;
        team.code = decoded->team.code;
        team.shortName = decoded->team.shortName;
        team.lsc = decoded->team.lsc;
        team.practiceNotes = decoded->team.practiceNotes;
        team.seasonStart = decoded->team.seasonStart;
        team.seasonEnd = decoded->team.seasonEnd;
        teamID = team.id;
    }
    arrived.insert(teamID);

    // Coaches entered here are not overwritten. The first word becomes the first name and the rest
    // the last name: "Ann van Dyke" gives "Ann" and "van Dyke", a single word leaves the last name
    // empty.
    if (!decoded->coachName.isEmpty() && !teamHasCoach(db, teamID)) {
        const QStringList words = decoded->coachName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Coach coach;
        coach.teamID = teamID;
        coach.firstName = words.value(0);
        coach.lastName = words.mid(1).join(QLatin1Char(' '));
        coach.title.clear();
        coach.phone.clear();
        coach.cell.clear();
        coach.email.clear();
        coach.isHead = true;
        coach.exportWithEntries = true;
        coach.certifications.clear();
        db.coaches.append(std::move(coach));
    }

    // Athletes of the record.
    QSet<QUuid> currentIDs;
    if (current) {
        for (const Athlete& a : current->athletes)
            currentIDs.insert(a.id);
    }
    std::vector<QUuid> athleteIDs;
    athleteIDs.reserve(size_t(db.athletes.size()));
    for (const Athlete& a : std::as_const(db.athletes))
        athleteIDs.push_back(a.id);
    // Positions stay valid through the loop because it replaces athletes in place or appends them;
    // nothing is removed until deleteAthletes further down.
    QHash<QUuid, qsizetype> positions = positionsByUUID(athleteIDs);
    QSet<QUuid> touched;
    for (const Athlete& in : decoded->athletes) {
        const QUuid local = ids.athletes.localID(in.id);
        std::optional<qsizetype> at;
        if (const auto found = positions.constFind(local); found != positions.cend())
            at = *found;
        if (!at && !isKnown) {
            const auto& athletes = std::as_const(db.athletes);
            for (qsizetype i = 0; i < athletes.size() && !at; ++i) {
                const Athlete& a = athletes.at(i);
                if (a.teamID == teamID && !ids.athletes.toRemote.contains(uuidText(a.id)) && !touched.contains(a.id)
                    && !currentIDs.contains(a.id) && !claimed.contains(a.id)
                    && a.firstName.compare(in.firstName, Qt::CaseInsensitive) == 0
                    && a.lastName.compare(in.lastName, Qt::CaseInsensitive) == 0) {
                    at = i;
                    ids.athletes.link(in.id, a.id);
                }
            }
        }
        if (at) {
            // Merging into a copy of the stored athlete keeps what stays on this computer.
            // mergeAthlete also sets teamID, which is how an athlete changes teams.
            Athlete merged = std::as_const(db.athletes).at(*at);
            mergeAthlete(merged, in, teamID, db, now);
            // mergeAthlete ends with setAge, which would lose a stored age that differs from the
            // manual one: with manual age 12 and stored age 11 it writes 12, and this line
            // restores 11.
            if (decoded->agesAsStored.contains(in.id))
                merged.age = in.age;
            touched.insert(merged.id);
            db.athletes[*at] = std::move(merged);
            continue;
        }
        Athlete added = in;
        // The same choice as for a new team: a fresh ID with a link if another athlete here
        // already bears the incoming one, else the incoming ID itself without a pair.
        if (positions.contains(in.id)) {
            added.id = QUuid::createUuid();
            ids.athletes.link(in.id, added.id);
        } else {
            ids.athletes.unlinkRemote(in.id);
        }
        added.teamID = teamID;
        if (!decoded->agesAsStored.contains(in.id))
            setAge(added, db, now);
        touched.insert(added.id);
        // Inserted before the append, so the current size is the index the athlete is about to
        // get.
        positions.insert(added.id, db.athletes.size());
        db.athletes.append(std::move(added));
    }

    // A version that names an athlete again ends its keeping.
    if (!ids.athletesKeptForRecords.empty()) {
        for (const QUuid& id : std::as_const(touched))
            ids.athletesKeptForRecords.erase(wireUuidText(ids.athletes.remoteID(id)));
    }

    // The team's athletes the record no longer carries. One that swims or
    // entries here name stays on the team: those records travel, and
    // without the athlete every computer would hold them naming nobody (a
    // joining one too). The team goes up again with it, and it goes once
    // those records do.
    QSet<QUuid> claimedHere;
    // Translated after the merge loop, so that links made there are taken into account.
    for (const QUuid& id : claimed)
        claimedHere.insert(ids.athletes.localID(id));
    QSet<QUuid> doomed;
    for (qsizetype i = 0; i < db.athletes.size(); ++i) {
        const Athlete& a = std::as_const(db.athletes).at(i);
        if (a.teamID != teamID || touched.contains(a.id) || claimedHere.contains(a.id))
            continue;
        // This test has to come first: travelling athletes are in withRecords too and would
        // otherwise lose their team. The entry makes keysToSendAgain name this team, and
        // settleAthletesKeptForRecords ends the keeping later. Of the others, those with something
        // that stays on this computer lose just their team and the rest are deleted.
        if (travelling.contains(a.id))
            ids.athletesKeptForRecords[wireUuidText(ids.athletes.remoteID(a.id))] = key;
        else if (withRecords.contains(a.id) || hasComputerOnlyDetails(a))
            db.athletes[i].teamID.reset();
        else
            doomed.insert(a.id);
    }
    // Deleted after the loop, since removing athletes inside it would shift the positions still to
    // be visited.
    deleteAthletes(db, ids, doomed);

    // Short-course-yards relay best times.
    QSet<QUuid> decodedRelays;
    // Relays that decodeRelays matched kept their IDs, so they survive the removal and are
    // replaced in place. The team's other yards relays go; other courses are not touched.
    for (const RelayBestTime& r : decoded->relays)
        decodedRelays.insert(r.id);
    db.relayBestTimes.removeIf([&](const RelayBestTime& r) {
        return r.teamID == teamID && r.course == Course::scy && !decodedRelays.contains(r.id);
    });
    for (RelayBestTime relay : decoded->relays) {
        relay.teamID = teamID;
        const auto& stored = std::as_const(db.relayBestTimes);
        const auto same = std::find_if(stored.begin(), stored.end(),
                                       [&relay](const RelayBestTime& r) { return r.id == relay.id; });
        if (same != stored.end())
            db.relayBestTimes[same - stored.begin()] = std::move(relay);
        else
            db.relayBestTimes.append(std::move(relay));
    }
}

// Removes a team with its coaches, relays and pair. Its athletes are deleted or kept without a
// team, and athletes who have it as second or third team just lose that membership.
void TeamsSyncMapping::applyRemoval(const QString& key, const QSet<QUuid>& withRecords,
                                    const QSet<QUuid>& travelling, TeamDatabase& db, SyncIDMap& ids) const
{
    using namespace teams_sync_mapping;
    const auto remote = parseUuidText(key);
    if (!remote)
        return;
    const QUuid teamID = ids.teams.localID(*remote);
    const auto& teams = std::as_const(db.teams);
    const bool exists = std::any_of(teams.begin(), teams.end(), [&](const Team& t) { return t.id == teamID; });
    // The team is already gone here, so just its pair is left to drop.
    if (!exists) {
        ids.teams.unlinkRemote(*remote);
        return;
    }
    QSet<QUuid> doomed;
    for (qsizetype i = 0; i < db.athletes.size(); ++i) {
        const Athlete& stored = std::as_const(db.athletes).at(i);
        if (stored.teamID != teamID && stored.team2ID != teamID && stored.team3ID != teamID)
            continue;
        Athlete a = stored;
        // Cleared before the test below, because hasComputerOnlyDetails counts a second or third
        // team as a detail: membership in the removed team must not keep an athlete, while one in
        // another team does.
        if (a.team2ID == teamID)
            a.team2ID.reset();
        if (a.team3ID == teamID)
            a.team3ID.reset();
        if (a.teamID == teamID) {
            // With the switch on, just athletes named by results or entries are kept; otherwise
            // other records and details held on this computer keep an athlete as well.
            const bool kept = removalsTakeTheirAthletes ? travelling.contains(a.id)
                                                        : withRecords.contains(a.id) || hasComputerOnlyDetails(a);
            if (kept)
                a.teamID.reset();
            else
                doomed.insert(a.id);
        }
        db.athletes[i] = std::move(a);
    }
    deleteAthletes(db, ids, doomed);
    // Entries for this team would ask for a team to be sent again that no longer exists.
    std::erase_if(ids.athletesKeptForRecords, [&key](const auto& kept) { return kept.second == key; });
    db.coaches.removeIf([&](const Coach& c) { return c.teamID == teamID; });
    // Relays of all courses go here, whereas an upsert replaces just the yards ones.
    db.relayBestTimes.removeIf([&](const RelayBestTime& r) { return r.teamID == teamID; });
    db.teams.removeIf([&](const Team& t) { return t.id == teamID; });
    ids.teams.unlinkRemote(*remote);
}

} // namespace qvl
