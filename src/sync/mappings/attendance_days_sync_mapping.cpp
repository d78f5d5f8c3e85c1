/*
 * Syncs attendance sessions one by one, each under a key made of the phone's team ID, the date in
 * whole seconds and AM or PM. remoteForm puts the phone's IDs into a stored session before it is
 * handed out or compared with a payload, and applyChanges turns them back before storing. An
 * arriving payload is decoded over the stored session, so that what it leaves out is not lost.
 * customMerge settles two versions of a session athlete by athlete, with the common version when
 * there is one. Where several stored sessions share a key, lookups take the first.
 */
#include "sync/mappings/attendance_days_sync_mapping.h"

#include "sync/wire/item_titles.h"
#include "sync/wire/wire_text.h"

#include <algorithm>

namespace qvl {

namespace attendance_days_sync_mapping {

const QString memoKey = QStringLiteral("attendance");

// Integer division cuts toward zero, which would round times before 1970 up, so the second branch
// rounds them down. 1500 ms gives 1, -1500 ms gives -((1500 + 999) / 1000) = -2, and -1000 ms
// gives exactly -1.
qint64 floorSeconds(const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::optional<AttendanceSessionEntry> decodeSession(const WireJSON& payload)
{
    if (!payload.ifObject())
        return std::nullopt;
    return decodePayloadRecord<AttendanceSessionEntry>(payload);
}

// An explicit null counts as not given, so in decodeOver it keeps the stored value instead of
// clearing it.
bool hasNonNullMember(const WireJSON& payload, QStringView member)
{
    const WireJSON* value = payload.valueForKey(member);
    return value && !value->isNull();
}

// Athlete ID -> the session's first mark for the athlete.
std::map<QUuid, AttendanceMark> marksByAthlete(const AttendanceSessionEntry* session)
{
    std::map<QUuid, AttendanceMark> marks;
    // No session gives an empty map, so a merge without a common version simply finds no base
    // marks.
    if (!session)
        return marks;
    for (const AttendanceMark& mark : session->records)
        marks.try_emplace(mark.athleteID, mark);
    return marks;
}

const AttendanceMark* find(const std::map<QUuid, AttendanceMark>& marks, const QUuid& athlete)
{
    const auto it = marks.find(athlete);
    return it == marks.end() ? nullptr : &it->second;
}

// Code and note decide; mark IDs and yardage do not.
bool sameMark(const AttendanceMark* a, const AttendanceMark* b)
{
    // Two missing marks are the same and one missing mark is a difference. That is how customMerge
    // sees a mark added or taken out as a change.
    if (!a || !b)
        return !a && !b;
    return a->codeToken == b->codeToken && a->note == b->note;
}

QString athleteIDText(const WireJSON& mark)
{
    return mark.stringForKey(u"athleteID").value_or(QString());
}

} // namespace attendance_days_sync_mapping

// For team T, a time of 1500 ms and the afternoon session the key is "T-1-PM". Times within the
// same second share a key, so a lost fraction does not split a session in two. The team ID must
// already be the phone's.
QString AttendanceDaysSyncMapping::recordKey(const QUuid& remoteTeamID, const QDateTime& date,
                                             AttendanceSession session)
{
    return uuidText(remoteTeamID) + QLatin1Char('-') + QString::number(attendance_days_sync_mapping::floorSeconds(date))
        + QLatin1Char('-') + (session == AttendanceSession::pm ? QStringLiteral("PM") : QStringLiteral("AM"));
}

AttendanceSessionEntry AttendanceDaysSyncMapping::remoteForm(const AttendanceSessionEntry& session,
                                                             const SyncIDMap& ids)
{
    // Works on a copy, so the database keeps this computer's IDs. Only the team and athlete
    // references are translated; the IDs of the session and its marks stay.
    AttendanceSessionEntry remote = session;
    remote.teamID = ids.teams.remoteID(session.teamID);
    for (AttendanceMark& mark : remote.records)
        mark.athleteID = ids.athletes.remoteID(mark.athleteID);
    return remote;
}

const std::map<QString, qsizetype>& AttendanceDaysSyncMapping::sessionIndex(SyncContext& context)
{
    using Index = std::map<QString, qsizetype>;
    // Built once and kept as the context's memo, so that item() does not walk all sessions for
    // every key. It holds positions, so it fits only as long as the context's session list does
    // not change.
    if (const Index* index = context.memoValue<Index>(attendance_days_sync_mapping::memoKey))
        return *index;
    Index index;
    const auto& sessions = context.db.attendanceSessions;
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const AttendanceSessionEntry& session = sessions.at(i);
        index.try_emplace(recordKey(context.ids.teams.remoteID(session.teamID), session.date, session.session), i);
    }
    return context.setMemo(attendance_days_sync_mapping::memoKey, std::move(index));
}

WireKeySchema AttendanceDaysSyncMapping::keySchema() const
{
    return wireKeySchema(SyncDataset::attendanceSessions);
}

QStringList AttendanceDaysSyncMapping::localKeys(SyncContext& context) const
{
    QStringList keys;
    keys.reserve(context.db.attendanceSessions.size());
    for (const AttendanceSessionEntry& session : context.db.attendanceSessions)
        keys.append(recordKey(context.ids.teams.remoteID(session.teamID), session.date, session.session));
    return keys;
}

std::optional<AttendanceSessionEntry> AttendanceDaysSyncMapping::item(const QString& key, SyncContext& context) const
{
    const auto& index = sessionIndex(context);
    const auto it = index.find(key);
    if (it == index.end())
        return std::nullopt;
    return remoteForm(context.db.attendanceSessions.at(it->second), context.ids);
}

std::optional<AttendanceSessionEntry> AttendanceDaysSyncMapping::decodeItem(
    const WireJSON& payload, const QString&, const std::optional<AttendanceSessionEntry>& existing, SyncContext&) const
{
    return decodeOver(payload, existing);
}

std::optional<AttendanceSessionEntry> AttendanceDaysSyncMapping::decodeOver(
    const WireJSON& payload, const std::optional<AttendanceSessionEntry>& existing)
{
    using namespace attendance_days_sync_mapping;
    auto decoded = decodeSession(payload);
    // With nothing stored the payload is taken as it came; a payload that does not decode ends
    // here too, with no value.
    if (!decoded || !existing)
        return decoded;
    // The session keeps the ID it has here, whatever ID the payload carries.
    decoded->id = existing->id;
    if (!hasNonNullMember(payload, u"groupCode"))
        decoded->groupCode = existing->groupCode;
    if (!hasNonNullMember(payload, u"workoutID"))
        decoded->workoutID = existing->workoutID;
    // A decoded mark does not show whether its yardage was in the payload, so the raw mark at the
    // same position is looked at. This relies on the decoded marks keeping the payload's order.
    const WireJSON::Array& incomingMarks = payload.arrayForKey(u"records");
    for (size_t i = 0; i < decoded->records.size(); ++i) {
        AttendanceMark& mark = decoded->records[i];
        // Marks are matched by athlete, not by mark ID. This works only because `existing` is in
        // the phone's form, like the payload. A mark for an athlete not yet in the stored session
        // stays as it came.
        const auto known = std::find_if(existing->records.begin(), existing->records.end(),
                                        [&mark](const AttendanceMark& m) { return m.athleteID == mark.athleteID; });
        if (known == existing->records.end())
            continue;
        mark.id = known->id;
        const bool yardageGiven = i < incomingMarks.size() && incomingMarks[i].ifObject()
            && hasNonNullMember(incomingMarks[i], u"yardage");
        if (!yardageGiven)
            mark.yardage = known->yardage;
    }
    return decoded;
}

WireJSON AttendanceDaysSyncMapping::encode(const AttendanceSessionEntry& item, const QString&, const WireJSON*, bool,
                                           SyncContext&) const
{
    if (auto payload = WireJSON::fromRecord(item))
        return std::move(*payload);
    // A session that cannot be turned into a record gives an empty object, for which key() finds
    // no key.
    return WireJSON(WireJSON::Object());
}

void AttendanceDaysSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db,
                                             SyncIDMap& ids, const std::set<QString>&) const
{
    // Keys are made with the phone's team ID because the keys of the arriving changes are.
    const auto keyOf = [&ids](const AttendanceSessionEntry& s) {
        return recordKey(ids.teams.remoteID(s.teamID), s.date, s.session);
    };
    // Key -> position of the first stored session with that key, made again
    // only after a removal shifts the positions (one walk per change would
    // make a large batch quadratic).
    std::map<QString, qsizetype> firstWithKey;
    bool indexValid = false;
    const auto ensureIndex = [&] {
        if (indexValid)
            return;
        firstWithKey.clear();
        const auto& sessions = std::as_const(db.attendanceSessions);
        for (qsizetype i = 0; i < sessions.size(); ++i)
            firstWithKey.try_emplace(keyOf(sessions.at(i)), i);
        indexValid = true;
    };
    for (const MacSyncChange& change : changes) {
        ensureIndex();
        const auto found = firstWithKey.find(change.key);
        const qsizetype at = found == firstWithKey.end() ? -1 : found->second;
        if (!change.isUpsert()) {
            if (at >= 0) {
                db.attendanceSessions.removeAt(at);
                indexValid = false;
            }
            continue;
        }
        std::optional<AttendanceSessionEntry> existing;
        // Must be the phone's form: with this computer's athlete IDs, decodeOver would not find
        // the known marks and would lose their IDs and yardage.
        if (at >= 0)
            existing = remoteForm(std::as_const(db.attendanceSessions).at(at), ids);
        auto decoded = decodeOver(change.remote, existing);
        if (!decoded)
            continue;
        // Back to this computer's IDs only now, after decodeOver has matched the marks by the
        // phone's.
        decoded->teamID = ids.teams.localID(decoded->teamID);
        for (AttendanceMark& mark : decoded->records)
            mark.athleteID = ids.athletes.localID(mark.athleteID);
        // Worked out before `decoded` is moved into the list below.
        const QString newKey = keyOf(*decoded);
        if (at >= 0) {
            db.attendanceSessions.replace(at, std::move(*decoded));
            // The payload's team, date or session may give another key than the change was sent
            // under. The session then belongs under the new key, and the index must be made again
            // before the next lookup.
            if (newKey != change.key)
                indexValid = false;
            continue;
        }
        const auto& sessions = std::as_const(db.attendanceSessions);
        // The arriving ID may already belong to a session stored under another key, so the new
        // session gets a fresh one to keep IDs unique. A replaced session does not need this, as
        // it kept its stored ID.
        const bool idTaken = std::any_of(sessions.begin(), sessions.end(),
                                         [&decoded](const AttendanceSessionEntry& s) { return s.id == decoded->id; });
        if (idTaken)
            decoded->id = QUuid::createUuid();
        db.attendanceSessions.append(std::move(*decoded));
        // Appending shifts no positions, so one new entry keeps the index valid without another
        // walk. If the key is already there, the earlier session stays the first.
        firstWithKey.try_emplace(newKey, db.attendanceSessions.size() - 1);
    }
}

std::optional<QString> AttendanceDaysSyncMapping::key(const WireJSON& payload) const
{
    // Team, date and session must all be readable, and the session must be exactly "AM" or "PM";
    // otherwise there is no key. The payload's team ID is already the phone's and needs no
    // translation.
    if (!payload.ifObject())
        return std::nullopt;
    const auto team = payload.uuidForKey(u"teamID");
    const auto dateText = payload.stringForKey(u"date");
    if (!team || !dateText)
        return std::nullopt;
    const auto date = parseWireDate(*dateText);
    if (!date)
        return std::nullopt;
    const QString session = payload.stringForKey(u"session").value_or(QString());
    if (session == QStringLiteral("AM"))
        return recordKey(*team, *date, AttendanceSession::am);
    if (session == QStringLiteral("PM"))
        return recordKey(*team, *date, AttendanceSession::pm);
    return std::nullopt;
}

WireJSON AttendanceDaysSyncMapping::comparable(const WireJSON& payload) const
{
    using namespace attendance_days_sync_mapping;
    const auto* object = payload.ifObject();
    if (!object)
        return payload;
    WireJSON::Object form = *object;
    // IDs and times of making or changing a record say nothing about the attendance itself.
    // Without them, two payloads that differ only there give the same form.
    form.erase(QStringLiteral("id"));
    form.erase(QStringLiteral("createdAt"));
    form.erase(QStringLiteral("updatedAt"));
    WireJSON::Array marks = payload.arrayForKey(u"records");
    for (WireJSON& mark : marks) {
        if (auto* markObject = mark.ifObject())
            markObject->erase(QStringLiteral("id"));
    }
    // The order of marks must not count: athletes B, A and A, B both come out as A, B. The stable
    // sort keeps the payload's order among marks with the same or no athlete ID.
    std::stable_sort(marks.begin(), marks.end(), [](const WireJSON& a, const WireJSON& b) {
        return athleteIDText(a) < athleteIDText(b);
    });
    form.insert_or_assign(QStringLiteral("records"), WireJSON(std::move(marks)));
    return WireJSON(std::move(form));
}

std::optional<SyncMergeResult> AttendanceDaysSyncMapping::customMerge(const WireJSON* base, const WireJSON& local,
                                                                      const WireJSON& remote, bool localNewer) const
{
    using namespace attendance_days_sync_mapping;
    const auto mine = decodeSession(local);
    const auto theirs = decodeSession(remote);
    if (!mine || !theirs)
        return std::nullopt;
    // A common version that does not decode is treated as if there were none, which leads to the
    // more careful rules below.
    const std::optional<AttendanceSessionEntry> common = base ? decodeSession(*base) : std::nullopt;

    const auto baseMarks = marksByAthlete(common ? &*common : nullptr);
    const auto localMarks = marksByAthlete(&*mine);
    const auto remoteMarks = marksByAthlete(&*theirs);

    // Athletes come in the local order, followed by those only the other side has, which sets the
    // order of the merged marks.
    std::vector<QUuid> athletes;
    for (const auto* session : {&*mine, &*theirs}) {
        for (const AttendanceMark& mark : session->records) {
            if (std::find(athletes.begin(), athletes.end(), mark.athleteID) == athletes.end())
                athletes.push_back(mark.athleteID);
        }
    }

    SyncMergeResult result;
    std::vector<AttendanceMark> merged;
    // Called only where neither side can simply give way, so the dropped flags mark real
    // conflicts. With a common version either mark may be null, and then the newer side's removal
    // wins.
    const auto takeNewer = [&result, localNewer](const AttendanceMark* a, const AttendanceMark* b) {
        if (localNewer) {
            result.droppedRemote = true;
            return a;
        }
        result.droppedLocal = true;
        return b;
    };
    for (const QUuid& athlete : athletes) {
        const AttendanceMark* a = find(localMarks, athlete);
        const AttendanceMark* b = find(remoteMarks, athlete);
        const AttendanceMark* c = find(baseMarks, athlete);
        const AttendanceMark* taken = nullptr;
        if (sameMark(a, b)) {
            // Code and note agree, so the local mark is taken whole, with its own ID and yardage,
            // and nothing counts as dropped.
            taken = a ? a : b;
        } else if (!common) {
            // Without a common version, a mark on one side only could be new there or removed on
            // the other. It is kept, so no mark is lost by a guess.
            if (!a || !b) {
                taken = a ? a : b;
            } else {
                const bool aPresent = a->codeToken == QStringLiteral("P");
                const bool bPresent = b->codeToken == QStringLiteral("P");
                // Without a common version, any other code beats "present".
                if (aPresent && !bPresent)
                    taken = b;
                else if (bPresent && !aPresent)
                    taken = a;
                else
                    taken = takeNewer(a, b);
            }
        } else if (sameMark(a, c)) {
            // Only the other side changed. With base P, local P and remote X the result is X; if
            // the remote side took the mark out, the result is null and the athlete drops out of
            // the merged list.
            taken = b;
        } else if (sameMark(b, c)) {
            taken = a;
        } else {
            // Both sides changed the mark in different ways. With base P, local X and remote Y, a
            // newer local side keeps X and sets droppedRemote.
            taken = takeNewer(a, b);
        }
        if (taken)
            merged.push_back(*taken);
    }

    // Starts from the local session, so whatever is not merged below, such as its ID, group code
    // and workout, stays as it is locally.
    AttendanceSessionEntry session = *mine;
    session.records = std::move(merged);
    const auto pick = [localNewer](const QString& mineText, const QString& theirText,
                                            const QString* baseText) -> QString {
        if (mineText == theirText)
            return mineText;
        if (!baseText)
            return localNewer ? mineText : theirText;
        // The side that still has the base text gives way to the one that changed it: base "Swim",
        // mine "Swim" and theirs "Early swim" give "Early swim". Only when both changed it does
        // the newer side decide.
        if (mineText == *baseText)
            return theirText;
        if (theirText == *baseText)
            return mineText;
        return localNewer ? mineText : theirText;
    };
    session.title = pick(mine->title, theirs->title, common ? &common->title : nullptr);
    session.teamNameSnapshot =
        pick(mine->teamNameSnapshot, theirs->teamNameSnapshot, common ? &common->teamNameSnapshot : nullptr);
    // The earlier creation and the later update are kept, so the times come out the same whichever
    // side does the merge.
    if (theirs->createdAt < mine->createdAt)
        session.createdAt = theirs->createdAt;
    if (theirs->updatedAt >= mine->updatedAt)
        session.updatedAt = theirs->updatedAt;

    auto payload = WireJSON::fromRecord(session);
    if (!payload)
        return std::nullopt;
    result.merged = std::move(*payload);
    return result;
}

QString AttendanceDaysSyncMapping::title(const WireJSON& payload, SyncContext&) const
{
    const QString name = trimmedText(payload.stringForKey(u"teamNameSnapshot").value_or(QString()), QString());
    QString day;
    if (const auto dateText = payload.stringForKey(u"date")) {
        if (const auto date = parseWireDate(*dateText))
            day = syncItemDateTitle(*date);
    }
    // An unreadable date or a missing session leaves its part empty instead of failing. For a team
    // named Sharks the title is "Sharks attendance, ", the date's title, a space and "AM"; without
    // a team name it begins with "Attendance, ".
    day += QLatin1Char(' ') + payload.stringForKey(u"session").value_or(QString());
    if (!name.isEmpty())
        return name + QStringLiteral(" attendance, ") + day;
    return QStringLiteral("Attendance, ") + day;
}

} // namespace qvl
