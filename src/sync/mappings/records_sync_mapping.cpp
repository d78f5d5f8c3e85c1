/*
 * Translates between rows nested in local record sets and flat payloads that each repeat their
 * set's label, course and category. Going out, a row is found by its remote ID, joined with its
 * set's data and written as JSON. Coming in, changes are applied in order: a deletion removes the
 * row and its ID pair, while an upsert finds or adopts a row, decodes the payload over it and
 * places it in the matching set, creating that set if needed. Sets have no key here and are found
 * by name and course. Applying changes both the database and the ID tables, so an upsert builds
 * its own context and renews it after linking a pair.
 */
#include "sync/mappings/records_sync_mapping.h"

#include "formats/sibling/hrn_interop.h"
#include "formats/sibling/hrn_records.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "sync/wire/item_titles.h"
#include "sync/wire/wire_text.h"

#include <cmath>

namespace qvl {

namespace records_sync_mapping {

// The category words decodeItem accepts from a payload; another word becomes "team".
const QStringList& categoryKeys()
{
    static const QStringList keys = {QStringLiteral("meet"), QStringLiteral("conference"), QStringLiteral("pool"),
                                     QStringLiteral("ncaa"),  QStringLiteral("team"),       QStringLiteral("school"),
                                     QStringLiteral("other")};
    return keys;
}

std::optional<HRNRecord> readRecord(const WireJSON& payload)
{
    if (!payload.ifObject())
        return std::nullopt;
    return HRNRecord::fromJson(payload.toJsonValue());
}

// What a payload says about its row's event and result, as reading takes it.
struct Incoming {
    HRNInterop::EventShape shape;
    Gender gender = Gender::male;
    // 0 and 109 are the open ends of the age range, used when the payload gives no limit.
    qint64 lowAge = 0;
    qint64 highAge = 109;
    // Seconds rounded to hundredths, or 0 when the payload has no usable time.
    double time = 0;
    QString label;
    Course course = Course::scy;
};

// Used both for matching rows and for decoding, so a row is adopted on the same values that would
// be stored. Only an unreadable event name makes it fail; the other members fall back to defaults.
std::optional<Incoming> readIncoming(const HRNRecord& record)
{
    const auto shape = HRNInterop::parseEventName(record.eventName.value_or(QString()));
    if (!shape)
        return std::nullopt;
    Incoming in;
    in.shape = *shape;
    in.gender = HRNInterop::gender(record.gender);
    in.lowAge = record.minAge ? std::max<qint64>(0, *record.minAge) : 0;
    // An upper age of 99 or more is open ended, like a missing one: 18 stays 18, while 99 and 120
    // both become 109. encode then leaves the member out, so the value survives a round trip.
    in.highAge = record.maxAge && *record.maxAge < 99 ? *record.maxAge : 109;
    if (record.time) {
        const auto seconds = parseSwimTime(*record.time);
        // Zero, negative and non-finite times leave the default 0. Otherwise 58.236 becomes 58.24.
        // The second finite check is needed because multiplying a huge value by 100 can overflow.
        if (seconds && std::isfinite(*seconds) && *seconds > 0) {
            const double rounded = std::round(*seconds * 100) / 100;
            if (std::isfinite(rounded))
                in.time = rounded;
        }
    }
    in.label = trimmedAsciiSpacesAndTabs(record.setLabel.value_or(QString()));
    // A blank label still needs a set to go to, so the new set never has an empty name.
    if (in.label.isEmpty())
        in.label = QStringLiteral("Records");
    in.course = HRNInterop::course(record.course);
    return in;
}

// A row of the label's set that is the same record and was never synced.
std::optional<QUuid> adoptableRowID(const HRNRecord& record, const TeamDatabase& db, const SyncIDMap& ids,
                                    const std::set<QString>& known)
{
    const auto in = readIncoming(record);
    if (!in)
        return std::nullopt;
    // Searches just the set the upsert would write to; if there is none yet, there is nothing to
    // adopt.
    const auto set = RecordsSyncMapping::recordSetIndex(in->label, in->course, db);
    if (!set)
        return std::nullopt;
    for (const RecordRow& row : db.recordSets.at(*set).rows) {
        // Two diving rows match on stroke alone. Their distances may differ, since decodeItem does
        // not take a diving distance from the payload.
        const bool sameEvent = (row.stroke == in->shape.stroke && row.distance == in->shape.distance
                                && row.isRelay == in->shape.isRelay)
            || (row.stroke == Stroke::diving && in->shape.stroke == Stroke::diving);
        // Times agree within half a hundredth, so 58.2401 matches 58.24 but 58.25 does not. The
        // negated comparison also rejects a row whose time is NaN.
        if (row.gender != in->gender || !sameEvent || row.lowAge != in->lowAge || row.highAge != in->highAge
            || !(std::fabs(row.time - in->time) < 0.005))
            continue;
        // Such a row already belongs to a remote record. Adopting it would tie two remote records
        // to one row.
        if (ids.records.toRemote.contains(uuidText(row.id)) || known.contains(uuidText(row.id)))
            continue;
        return row.id;
    }
    return std::nullopt;
}

// The day of "setDate" as the wire carries it. The lenient reader takes a
// slashed year of three digits ("7/4/0625") that its year-first form refuses
// ("0625-07-04"), so such a day would be sent as a text that reads back as no
// date, and the record would change on every round trip: a day that does not
// survive its own written form counts as unreadable.
std::optional<QDateTime> wireSetDate(const std::optional<QString>& text)
{
    const auto date = parseLenientDate(text.value_or(QString()));
    if (!date)
        return std::nullopt;
    const auto again = parseLenientDate(isoDayString(date));
    if (!again || isoDayString(again) != isoDayString(date))
        return std::nullopt;
    return date;
}

// Removes both directions together; a leftover entry in toRemote would keep giving out the dropped
// ID.
void dropPair(SyncIDTable& table, const QUuid& remote)
{
    const auto it = table.toLocal.find(uuidText(remote));
    if (it == table.toLocal.end())
        return;
    // Copied first, because erasing the entry invalidates the iterator that leads to this text.
    const QString local = it->second;
    table.toLocal.erase(it);
    table.toRemote.erase(local);
}

} // namespace records_sync_mapping

// The code serves as the payload's course and as the suffix of set names, so changing a text here
// also changes which sets recordSetIndex finds.
QString RecordsSyncMapping::courseCodeText(Course course)
{
    switch (course) {
    case Course::scy:
        return QStringLiteral("SCY");
    case Course::scm:
        return QStringLiteral("SCM");
    case Course::lcm:
        return QStringLiteral("LCM");
    }
    return QStringLiteral("SCY");
}

// Makes two full passes so that an exact name wins even when a suffixed set comes earlier. For
// "Team" in LCM it looks for an LCM set called "Team", then for one called "Team LCM". Names are
// compared with case.
std::optional<qsizetype> RecordsSyncMapping::recordSetIndex(const QString& label, Course course, const TeamDatabase& db)
{
    const auto& sets = db.recordSets;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if (sets.at(i).name == label && sets.at(i).course == course)
            return i;
    }
    const QString suffixed = label + QLatin1Char(' ') + courseCodeText(course);
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if (sets.at(i).name == suffixed && sets.at(i).course == course)
            return i;
    }
    return std::nullopt;
}

WireKeySchema RecordsSyncMapping::keySchema() const
{
    return wireKeySchema(SyncDataset::teamRecords);
}

QStringList RecordsSyncMapping::localKeys(SyncContext& context) const
{
    QStringList keys;
    for (const RecordSet& set : context.db.recordSets) {
        // An adopted row's own ID differs from its remote one, so the key has to come from the ID
        // table. item turns it back with localID.
        for (const RecordRow& row : set.rows)
            keys.append(uuidText(context.ids.records.remoteID(row.id)));
    }
    return keys;
}

std::optional<RecordSyncItem> RecordsSyncMapping::item(const QString& key, SyncContext& context) const
{
    const auto remote = parseUuidText(key);
    if (!remote)
        return std::nullopt;
    const QUuid local = context.ids.records.localID(*remote);
    // The lookup goes from local row ID to a pair of set index and row index.
    const auto place = context.recordRows().constFind(local);
    if (place == context.recordRows().cend())
        return std::nullopt;
    const RecordSet& set = context.db.recordSets.at(place->first);
    RecordSyncItem item;
    item.row = set.rows[size_t(place->second)];
    // From here on the item is identified by its remote ID, which is why applyUpsert must not copy
    // this id into the database.
    item.row.id = *remote;
    item.label = set.name;
    const QString suffix = QLatin1Char(' ') + courseCodeText(set.course);
    // Undoes the suffix applyUpsert may add: "Team LCM" in an LCM set is sent as "Team", and so is
    // "Team lcm". The size test keeps a name that is only the suffix from becoming empty.
    if (item.label.size() > suffix.size() && item.label.toUpper().endsWith(suffix))
        item.label.chop(suffix.size());
    item.course = set.course;
    // Category and facility are read from the set's description, the text applyUpsert composes for
    // a new set.
    const HRNInterop::RecordCategory category = HRNInterop::recordCategory(set.description);
    item.category = category.key;
    item.facilityName = category.label;
    return item;
}

std::optional<RecordSyncItem> RecordsSyncMapping::decodeItem(const WireJSON& payload, const QString& key,
                                                             const std::optional<RecordSyncItem>& existing,
                                                             SyncContext& context) const
{
    using namespace records_sync_mapping;
    const auto remote = parseUuidText(key);
    if (!remote)
        return std::nullopt;
    const auto record = readRecord(payload);
    if (!record)
        return std::nullopt;
    const auto in = readIncoming(*record);
    if (!in)
        return std::nullopt;

    RecordRow row;
    // Starting from the held row keeps what the payload does not supply, such as lsc, legType and
    // isTie. A new row has these set explicitly.
    if (existing) {
        row = existing->row;
    } else {
        row.holder.clear();
        row.date.reset();
        row.lsc.clear();
        row.team.clear();
        row.legType = LegType::actual;
        row.relayNames.clear();
        row.meetName.clear();
        row.isTie = false;
    }
    row.id = *remote;
    row.gender = in->gender;
    row.stroke = in->shape.stroke;
    // The distance parsed from a diving event is not used. A held diving row keeps its own, and a
    // row that is new or was another stroke gets 0.
    if (in->shape.stroke == Stroke::diving)
        row.distance = existing && existing->row.stroke == Stroke::diving ? existing->row.distance : 0;
    else
        row.distance = in->shape.distance;
    // Either the event name or the record type can mark a relay, and the type is compared without
    // case.
    row.isRelay = in->shape.isRelay || record->recordType.value_or(QString()).toLower().startsWith(QStringLiteral("relay"));
    row.time = in->time;
    row.relayNames = record->relayNames.value_or(QString());
    row.holder = record->holderName.value_or(QString());
    // encode sends the relay names as the holder when a relay has none. Clearing the equal text
    // here keeps a round trip from storing the names twice.
    if (row.isRelay && !row.holder.isEmpty() && row.holder == row.relayNames)
        row.holder.clear();
    // Assigned in every case, so a missing or unreadable date clears the one held.
    row.date = wireSetDate(record->setDate);
    row.meetName = record->meetName.value_or(QString());
    row.lowAge = in->lowAge;
    row.highAge = in->highAge;
    // With no team reference the held code stays, while a reference to a team not found here
    // clears it.
    if (record->assignedTeamID) {
        const Team* team = context.team(context.ids.teams.localID(*record->assignedTeamID));
        row.team = team ? team->code : QString();
    }

    RecordSyncItem item;
    item.row = row;
    item.label = in->label;
    item.course = in->course;
    // An existing set's description decides category and facility, and the payload's are ignored,
    // so one record cannot recategorise a whole set. Otherwise the payload's values describe the
    // set applyUpsert will create.
    if (const auto set = recordSetIndex(in->label, in->course, context.db)) {
        const HRNInterop::RecordCategory category = HRNInterop::recordCategory(context.db.recordSets.at(*set).description);
        item.category = category.key;
        item.facilityName = category.label;
    } else {
        const QString category = record->category.value_or(QStringLiteral("team")).toLower();
        item.category = categoryKeys().contains(category) ? category : QStringLiteral("team");
        if (record->assignedFacilityID) {
            const QUuid local = context.ids.facilities.localID(*record->assignedFacilityID);
            for (const Facility& facility : context.db.facilities) {
                if (facility.id == local) {
                    item.facilityName = facility.name;
                    break;
                }
            }
        }
    }
    return item;
}

WireJSON RecordsSyncMapping::encode(const RecordSyncItem& item, const QString& key, const WireJSON*, bool,
                                    SyncContext& context) const
{
    using namespace records_sync_mapping;
    const RecordRow& row = item.row;
    const bool diving = row.stroke == Stroke::diving;
    WireJSON::Object o;
    const auto put = [&o](const char* member, WireJSON value) { o.insert_or_assign(QString::fromLatin1(member), std::move(value)); };
    put("id", WireJSON(key));
    put("eventName", WireJSON(eventDisplayName(row.stroke, row.distance, row.isRelay)));
    put("gender", WireJSON(wireGenderWord(row.gender)));
    put("recordType", WireJSON(row.isRelay ? QStringLiteral("Relay") : QStringLiteral("Individual")));
    put("time", WireJSON(wireTimeText(row.time, diving)));
    // decodeItem recognises this substitution by comparing the two members.
    put("holderName", WireJSON(row.isRelay && row.holder.isEmpty() ? row.relayNames : row.holder));
    put("setDate", WireJSON(isoDayString(row.date)));
    put("meetName", WireJSON(row.meetName));
    put("notes", WireJSON(QString()));
    put("category", WireJSON(item.category));
    put("setLabel", WireJSON(item.label));
    put("course", WireJSON(courseCodeText(item.course)));
    // Open ends are left out instead of being sent as numbers. A row for ages 0 to 10 carries only
    // "maxAge" 10, and readIncoming restores the missing lower limit as 0.
    if (row.lowAge > 0)
        put("minAge", WireJSON(row.lowAge));
    if (row.highAge < 99)
        put("maxAge", WireJSON(row.highAge));
    if (row.isRelay && !row.relayNames.isEmpty())
        put("relayNames", WireJSON(row.relayNames));
    // A row stores a team code, not an ID, so the first team with that code, ignoring case,
    // supplies the reference. With no match the member is left out, and decodeItem then keeps the
    // held code.
    const QString team = trimmedAsciiSpacesAndTabs(row.team);
    if (!team.isEmpty()) {
        for (const Team& t : context.db.teams) {
            if (t.code.compare(team, Qt::CaseInsensitive) == 0) {
                put("assignedTeamID", WireJSON(uuidText(context.ids.teams.remoteID(t.id))));
                break;
            }
        }
    }
    if (item.facilityName) {
        // The facility too is known only by name here; one without a match is not sent.
        for (const Facility& f : context.db.facilities) {
            if (f.name.compare(*item.facilityName, Qt::CaseInsensitive) == 0) {
                put("assignedFacilityID", WireJSON(uuidText(context.ids.facilities.remoteID(f.id))));
                break;
            }
        }
    }
    return WireJSON(std::move(o));
}

void RecordsSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                                      const std::set<QString>& known) const
{
    // Order matters: a later change sees the sets, rows and ID pairs left by earlier ones. A key
    // that is no UUID is skipped.
    for (const MacSyncChange& change : changes) {
        const auto remote = parseUuidText(change.key);
        if (!remote)
            continue;
        if (change.isUpsert()) {
            applyUpsert(change, db, ids, known);
            continue;
        }
        // Must be resolved before dropPair below, which removes the pair that leads to the local
        // row.
        const QUuid local = ids.records.localID(*remote);
        for (RecordSet& set : db.recordSets)
            std::erase_if(set.rows, [&local](const RecordRow& row) { return row.id == local; });
        records_sync_mapping::dropPair(ids.records, *remote);
    }
}

void RecordsSyncMapping::applyUpsert(const MacSyncChange& change, TeamDatabase& db, SyncIDMap& ids,
                                     const std::set<QString>& known) const
{
    using namespace records_sync_mapping;
    // Dereferenced without a test because applyChanges has already skipped keys that do not parse.
    const QUuid remote = *parseUuidText(change.key);
    auto context = std::make_unique<SyncContext>(db, ids, known, std::nullopt);
    std::optional<RecordSyncItem> existing = item(change.key, *context);
    // Adoption is tried only for a record that has no row here and whose key is not known. It
    // links a matching local row instead of adding a duplicate.
    if (!existing && !known.contains(change.key)) {
        if (const auto record = readRecord(change.remote)) {
            if (const auto adopted = adoptableRowID(*record, db, ids, known)) {
                // The pair must exist before the new context is built and item is called again, so
                // that the lookup reaches the adopted row through it.
                ids.records.link(remote, *adopted);
                context = std::make_unique<SyncContext>(db, ids, known, std::nullopt);
                existing = item(change.key, *context);
            }
        }
    }
    // Record sets are changed only after this check, so an unreadable payload leaves them as they
    // were.
    const auto decoded = decodeItem(change.remote, change.key, existing, *context);
    if (!decoded)
        return;

    // Where the row is now.
    std::optional<std::pair<qsizetype, qsizetype>> place;
    // Kept as indices, which stay valid when a set is appended below; references into the list
    // might not.
    const auto found = context->recordRows().constFind(ids.records.localID(remote));
    if (found != context->recordRows().cend())
        place = *found;

    qsizetype target = -1;
    if (const auto existingSet = recordSetIndex(decoded->label, decoded->course, db)) {
        target = *existingSet;
    } else {
        RecordSet set;
        set.course = decoded->course;
        set.year.clear();
        set.flag = QStringLiteral("*");
        set.name = decoded->label;
        // The plain name may be in use for another course. If "Team" exists for SCY, the new LCM
        // set becomes "Team LCM", the form the second pass of recordSetIndex looks for.
        for (const RecordSet& other : std::as_const(db.recordSets)) {
            if (other.name == decoded->label) {
                if (other.course != decoded->course)
                    set.name = decoded->label + QLatin1Char(' ') + courseCodeText(decoded->course);
                break;
            }
        }
        // Written so that recordCategory can read category and facility back when the row is sent.
        set.description = HRNInterop::recordSetTitle(decoded->category);
        if (decoded->facilityName && !decoded->facilityName->isEmpty())
            set.description += HRNInterop::recordCategorySeparator() + *decoded->facilityName;
        db.recordSets.append(std::move(set));
        target = db.recordSets.size() - 1;
    }

    RecordRow row;
    bool staysInPlace = false;
    if (place) {
        auto& rows = db.recordSets[place->first].rows;
        // Copied before the erase below destroys the original. A row whose label and course still
        // lead to the same set keeps its position; otherwise it moves to the end of the target
        // set.
        row = rows[size_t(place->second)];
        if (place->first == target)
            staysInPlace = true;
        else
            rows.erase(rows.begin() + place->second);
    } else {
        row.lsc.clear();
        row.legType = LegType::actual;
        row.isTie = false;
        bool taken = false;
        // Looks through all sets, because a row with this ID could be in another set than the
        // target.
        for (const RecordSet& set : std::as_const(db.recordSets)) {
            for (const RecordRow& r : set.rows)
                taken = taken || r.id == remote;
        }
        if (taken) {
            // The remote ID is already in use locally, so the new row gets a fresh ID and a pair
            // that connects the two.
            row.id = QUuid::createUuid();
            ids.records.link(remote, row.id);
        } else {
            row.id = remote;
            // The row carries the remote ID itself and needs no pair. One left from before would
            // send lookups to a different local ID.
            dropPair(ids.records, remote);
        }
    }
    // Copied field by field because the decoded row's id is the remote one, while this row must
    // keep its local id. The lsc, legType and isTie values also stay as they are.
    const RecordRow& in = decoded->row;
    row.gender = in.gender;
    row.stroke = in.stroke;
    row.distance = in.distance;
    row.isRelay = in.isRelay;
    row.lowAge = in.lowAge;
    row.highAge = in.highAge;
    row.time = in.time;
    row.holder = in.holder;
    row.date = in.date;
    row.meetName = in.meetName;
    row.relayNames = in.relayNames;
    row.team = in.team;
    // Fetched only now, since appending a set above could have moved the lists.
    auto& rows = db.recordSets[target].rows;
    if (staysInPlace)
        rows[size_t(place->second)] = row;
    else
        rows.push_back(row);
}

QString RecordsSyncMapping::title(const WireJSON& payload, SyncContext&) const
{
    const QString event = payload.stringForKey(u"eventName").value_or(QString()).trimmed();
    if (event.isEmpty())
        return QStringLiteral("Record");
    // Compared in lower case; a word other than these three, or none, shows as "Unknown". An event
    // "50 Free" with "Male" gives "50 Free (Men / Boys) record".
    const QString word = payload.stringForKey(u"gender").value_or(QString()).toLower();
    QString gender = QStringLiteral("Unknown");
    if (word == QStringLiteral("male"))
        gender = QStringLiteral("Men / Boys");
    else if (word == QStringLiteral("female"))
        gender = QStringLiteral("Women / Girls");
    else if (word == QStringLiteral("mixed"))
        gender = QStringLiteral("Mixed");
    return event + QStringLiteral(" (") + gender + QStringLiteral(") record");
}

} // namespace qvl
