/*
 * Turns each time-standard set into one or more wire records split by course, and applies incoming
 * records back to the sets. remoteKeys decides which records a set has, from its stored links
 * first and then from derived keys for courses no link covers; localKeys, places and item all
 * build on it. An incoming upsert goes through item or adoptableSetIndex to find its set, then
 * decodeOver, and ends by writing both the set and its link. The database and the link map must
 * change together, since a link's courses decide which times a later upsert or removal clears.
 */
#include "sync/mappings/standards_sync_mapping.h"

#include "formats/sibling/hrn_interop.h"
#include "formats/sibling/hrn_records.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "sync/mappings/standards_mapping_detail.h"
#include "sync/wire/item_titles.h"
#include "sync/wire/wire_key_schema.h"
#include "sync/wire/wire_text.h"

#include <cmath>
#include <set>

namespace qvl {

namespace standards_sync_mapping {

const QList<Course>& allCourses()
{
    static const QList<Course> courses = {Course::scy, Course::scm, Course::lcm};
    return courses;
}

// A course missing from the list gives -1. Callers cast the result to size_t, where it exceeds any
// list's size and so fails their bounds checks.
qsizetype position(Course course)
{
    return qsizetype(allCourses().indexOf(course));
}

// A row's slower time of one course and column; a missing list or column (a
// row read from a file with fewer course lists) counts as no time.
double slowerAt(const StandardRow& row, Course course, size_t column)
{
    const size_t p = size_t(position(course));
    return p < row.slower.size() ? row.slower[p][column] : 0;
}

// Slower times stay, as do cells past the last designator and values that are not positive. Rows
// left blank are not dropped here; callers use removeRowsWithoutTimes for that, after any new
// times are in.
void clearFaster(TimeStandardSet& set, const QList<Course>& courses)
{
    const size_t columns = set.designators.size();
    for (StandardRow& row : set.rows) {
        for (const Course course : courses) {
            const size_t p = size_t(position(course));
            if (p >= row.faster.size())
                continue;
            row.faster[p].clearIf([columns](const CutTimes::Time& t) { return t.column < columns && t.seconds > 0; });
        }
    }
}

// Nothing but the tag, row ID and course goes in, so an unlinked row can be given the same entry
// ID on every encode without storing it. Changing the tag or the order of the parts would rename
// entries already sent.
QUuid derivedEntryUuid(const StandardRow& row, Course course)
{
    return stableSyncUUID({QStringLiteral("standard-entry"), uuidText(row.id), courseCode(course)});
}

// decodeOver cuts this text at the "|" to get the row ID back, so the ID must stay the first part.
QString entryKey(const QUuid& rowID, Course course)
{
    return uuidText(rowID) + QLatin1Char('|') + courseCode(course);
}

} // namespace standards_sync_mapping

// This text goes into payloads and set names, while links, entry keys and derived IDs use
// courseCode. The two are not interchangeable.
QString StandardsSyncMapping::courseText(Course course)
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

// A set without designators is taken to have one column, so a time in column 0 still counts.
QList<Course> StandardsSyncMapping::coursesWithTimes(const TimeStandardSet& set)
{
    using namespace standards_sync_mapping;
    const size_t columns = std::max<size_t>(1, set.designators.size());
    const QList<Course>& all = allCourses();
    // Each row's lists are read once, and only as far as they go: a course
    // without times is otherwise a walk over every cell of the table.
    std::vector<bool> found(size_t(all.size()), false);
    // Counts the courses still without a time; at 0 the remaining rows need no look.
    qsizetype left = all.size();
    for (const StandardRow& row : set.rows) {
        for (qsizetype c = 0; c < all.size(); ++c) {
            const size_t p = size_t(position(all.at(c)));
            if (found[size_t(c)] || p >= row.faster.size())
                continue;
            const auto& times = row.faster[p].times();
            if (std::any_of(times.begin(), times.end(),
                            [columns](const CutTimes::Time& t) { return t.column < columns && t.seconds > 0; })) {
                found[size_t(c)] = true;
                --left;
            }
        }
        if (left == 0)
            break;
    }
    // The result follows allCourses(), not the order of discovery: LCM found in the first row and
    // SCY in the second still gives SCY, LCM. Derived keys therefore come out in a steady order.
    QList<Course> courses;
    for (qsizetype c = 0; c < all.size(); ++c) {
        if (found[size_t(c)])
            courses.append(all.at(c));
    }
    return courses;
}

// One key per set and course, used until a link covers that course. remoteKeys then gives the
// link's key instead.
QString StandardsSyncMapping::derivedSetKey(const TimeStandardSet& set, Course course)
{
    return uuidText(stableSyncUUID({QStringLiteral("standard-set"), uuidText(set.id), courseCode(course)}));
}

QString StandardsSyncMapping::derivedEntryID(const StandardRow& row, Course course)
{
    return uuidText(standards_sync_mapping::derivedEntryUuid(row, course));
}

std::vector<std::pair<QString, QList<Course>>> StandardsSyncMapping::remoteKeys(const TimeStandardSet& set,
                                                                                 const SyncIDMap& ids)
{
    std::vector<std::pair<QString, QList<Course>>> keys;
    const QString setID = uuidText(set.id);
    QList<Course> covered;
    // The map is ordered by key.
    for (const auto& [key, link] : ids.standardSets) {
        // A link counts even if the set has no times left in its courses, or if the link has no
        // courses left, so its record keeps its key.
        if (link.setID != setID)
            continue;
        const QList<Course> courses = coursesFromCodes(link.courses);
        keys.emplace_back(key, courses);
        covered += courses;
    }
    // With a link for SCY and times in SCY and LCM, the set gets two keys: the linked one and a
    // derived one for LCM.
    for (const Course course : coursesWithTimes(set)) {
        if (!covered.contains(course))
            keys.emplace_back(derivedSetKey(set, course), QList<Course>{course});
    }
    return keys;
}

// Built once per context and kept in its memo, so the positions are right only while the context's
// sets and links stay as they were. The returned reference points into that memo.
const std::map<QString, StandardsSyncMapping::Place>& StandardsSyncMapping::places(SyncContext& context)
{
    const QString memoKey = QStringLiteral("standards");
    if (const auto* kept = context.memoValue<std::map<QString, Place>>(memoKey))
        return *kept;
    std::map<QString, Place> map;
    const auto& sets = context.db.standards;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        const auto keys = remoteKeys(sets.at(i), context.ids);
        // If two sets yield the same key, the earlier set keeps it. The number of keys is stored
        // because item needs it to name the record.
        for (const auto& [key, courses] : keys)
            map.try_emplace(key, Place{i, courses, qsizetype(keys.size())});
    }
    return context.setMemo(memoKey, std::move(map));
}

// An empty result means "no time", and encode leaves such a column out.
QString StandardsSyncMapping::timeText(double seconds, bool diving)
{
    if (!std::isfinite(seconds) || !(seconds > 0))
        return QString();
    // A diving standard is a score, so it is written as a plain number with two decimals instead
    // of minutes and seconds.
    if (diving)
        return fixedNumberText(seconds, 2);
    // Blank, not "NT", for a time too large to count in hundredths.
    return formatSwimTime(seconds, true);
}

// Undoes the suffix that item adds. "Sectionals lcm" with only LCM becomes "Sectionals"; with two
// courses, or when nothing would remain before the suffix, the name stays whole.
QString StandardsSyncMapping::strippingCourseSuffix(const QString& name, const QList<Course>& courses)
{
    if (courses.size() != 1)
        return name;
    const QString suffix = QLatin1Char(' ') + courseText(courses.first());
    if (name.size() > suffix.size() && name.toUpper().endsWith(suffix))
        return name.left(name.size() - suffix.size());
    return name;
}

// A slower time is enough to keep a row, even if all its faster times are gone. Any nonzero value
// counts here, whereas coursesWithTimes asks for a positive one.
void StandardsSyncMapping::removeRowsWithoutTimes(TimeStandardSet& set)
{
    using namespace standards_sync_mapping;
    const size_t columns = std::max<size_t>(1, set.designators.size());
    // Only the times a row holds are looked at (a column past a row's list
    // reads as no time), not every column of every row.
    const auto anyTime = [columns](const std::vector<CutTimes>& table) {
        for (const Course course : allCourses()) {
            const size_t p = size_t(position(course));
            if (p >= table.size())
                continue;
            const auto& times = table[p].times();
            if (std::any_of(times.begin(), times.end(),
                            [columns](const CutTimes::Time& t) { return t.column < columns && t.seconds != 0; }))
                return true;
        }
        return false;
    };
    set.rows.removeIf([&anyTime](const StandardRow& row) { return !anyTime(row.faster) && !anyTime(row.slower); });
}

WireKeySchema StandardsSyncMapping::keySchema() const
{
    return WireKeySchema::timeStandardSet();
}

QStringList StandardsSyncMapping::localKeys(SyncContext& context) const
{
    QStringList keys;
    // Takes its keys from remoteKeys just as places does, so item can find every key listed here.
    for (const TimeStandardSet& set : context.db.standards) {
        for (const auto& entry : remoteKeys(set, context.ids))
            keys.append(entry.first);
    }
    return keys;
}

std::optional<StandardSyncItem> StandardsSyncMapping::item(const QString& key, SyncContext& context) const
{
    const auto& map = places(context);
    const auto place = map.find(key);
    if (place == map.end())
        return std::nullopt;
    StandardSyncItem item;
    item.set = context.db.standards.at(place->second.set);
    item.courses = place->second.courses;
    // The link stores remote ID to entry key, and the item wants the reverse. A remote ID that
    // does not parse is skipped, and encode then derives an ID for that entry.
    if (const auto link = context.ids.standardSets.find(key); link != context.ids.standardSets.end()) {
        for (const auto& [remote, entryKey] : link->second.entries) {
            if (const auto id = parseUuidText(remote))
                item.entryIDs[entryKey] = *id;
        }
    }
    // A set spread over several records needs names that differ: "Sectionals" held as an SCY and
    // an LCM record goes out as "Sectionals SCY" and "Sectionals LCM". A set with a single record
    // keeps its plain name.
    item.name = item.set.name;
    if (place->second.count >= 2 && item.courses.size() == 1)
        item.name += QLatin1Char(' ') + courseText(item.courses.first());
    return item;
}

// The payload is built from the item alone, without the base record. Slower times and the set's
// year are not part of it.
WireJSON StandardsSyncMapping::encode(const StandardSyncItem& item, const QString& key, const WireJSON*, bool,
                                      SyncContext&) const
{
    using namespace standards_sync_mapping;
    const TimeStandardSet& set = item.set;
    const QStringList codes = set.designatorLabels();

    WireJSON::Array levels;
    // Every designator is listed, even one without times, so that empty columns reach the other
    // side too.
    for (size_t i = 0; i < set.designators.size(); ++i) {
        WireJSON::Object level;
        level.emplace(QStringLiteral("id"), WireJSON(uuidText(set.designators[i].id)));
        level.emplace(QStringLiteral("code"), WireJSON(codes.at(qsizetype(i))));
        level.emplace(QStringLiteral("name"), WireJSON(set.designators[i].description));
        levels.emplace_back(std::move(level));
    }

    WireJSON::Array entries;
    const size_t columns = set.designators.size();
    for (const StandardRow& row : set.rows) {
        const bool diving = row.stroke == Stroke::diving;
        for (const Course course : item.courses) {
            if (columns == 0)
                continue;
            WireJSON::Object levelTimes;
            QString last;
            // Only the times the row holds: every other column has none.
            const size_t p = size_t(position(course));
            static const std::vector<CutTimes::Time> none;
            // The break relies on a row's times being in ascending column order. That order also
            // makes `last` the time of the highest column that has one.
            for (const auto& [k, t] : p < row.faster.size() ? row.faster[p].times() : none) {
                if (k >= columns)
                    break;
                if (!(t > 0))
                    continue;
                // A time with no text (too large to count) is no time.
                const QString text = timeText(t, diving);
                if (text.isEmpty())
                    continue;
                // If two columns share a label, the later column's time replaces the earlier one.
                levelTimes.insert_or_assign(codes.at(qsizetype(k)), WireJSON(text));
                last = text;
            }
            // A row without a usable time in this course gives no entry, so a row timed in SCY
            // only appears once even when the record covers two courses.
            if (levelTimes.empty())
                continue;
            const QString entry = entryKey(row.id, course);
            // An ID the entry already came with is sent back unchanged; the derived one serves
            // rows that have none stored.
            const auto stored = item.entryIDs.find(entry);
            WireJSON::Object o;
            o.emplace(QStringLiteral("id"),
                      WireJSON(stored != item.entryIDs.end() ? uuidText(stored->second) : derivedEntryID(row, course)));
            o.emplace(QStringLiteral("eventName"), WireJSON(eventDisplayName(row.stroke, row.distance, row.isRelay)));
            o.emplace(QStringLiteral("gender"), WireJSON(wireGenderWord(row.gender)));
            // decodeOver reads this only when it could use none of the level times, and then puts
            // it in the last level's column.
            o.emplace(QStringLiteral("standardTime"), WireJSON(last));
            o.emplace(QStringLiteral("course"), WireJSON(courseText(course)));
            o.emplace(QStringLiteral("levelTimes"), WireJSON(std::move(levelTimes)));
            // Open ends are left out, and decodeOver fills them in as 0 and 109. Ages 11 to 12
            // write both fields, while 0 to 109 writes neither.
            if (row.lowAge >= 1)
                o.emplace(QStringLiteral("minAge"), WireJSON(row.lowAge));
            if (row.highAge < 99)
                o.emplace(QStringLiteral("maxAge"), WireJSON(row.highAge));
            entries.emplace_back(std::move(o));
        }
    }

    WireJSON::Object o;
    o.emplace(QStringLiteral("id"), WireJSON(key));
    o.emplace(QStringLiteral("name"), WireJSON(item.name));
    o.emplace(QStringLiteral("notes"), WireJSON(set.description));
    // A constant, as decodeOver takes no category from an incoming record.
    o.emplace(QStringLiteral("category"), WireJSON(QStringLiteral("other")));
    o.emplace(QStringLiteral("levels"), WireJSON(std::move(levels)));
    o.emplace(QStringLiteral("entries"), WireJSON(std::move(entries)));
    return WireJSON(std::move(o));
}

// Looks for a local set that a record with an unfamiliar key can join instead of becoming a
// duplicate. Names must match exactly, either as sent or without the course suffix, and the first
// set that qualifies wins.
std::optional<qsizetype> StandardsSyncMapping::adoptableSetIndex(const WireJSON& payload, const TeamDatabase& db,
                                                                 const SyncIDMap& ids, const std::set<QString>& known)
{
    const QString name = trimmedSpacesAndTabs(payload.stringForKey(u"name").value_or(QString()));
    if (name.isEmpty())
        return std::nullopt;
    QList<Course> courses;
    for (const WireJSON& entry : payload.arrayForKey(u"entries")) {
        if (!entry.ifObject())
            continue;
        const Course course = HRNInterop::course(entry.stringForKey(u"course"));
        if (!courses.contains(course))
            courses.append(course);
    }
    const QString stripped = strippingCourseSuffix(name, courses);
    const auto& sets = db.standards;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        const TimeStandardSet& set = sets.at(i);
        if (set.name != name && set.name != stripped)
            continue;
        // A set qualifies only if none of the record's courses is already linked or has its
        // derived key in `known`; otherwise two records would claim the same times. A payload
        // without entries has no courses to test, so the name alone decides.
        const bool free = std::all_of(courses.begin(), courses.end(), [&](Course course) {
            return !ids.standardSetKey(set.id, course) && !known.contains(derivedSetKey(set, course));
        });
        if (free)
            return i;
    }
    return std::nullopt;
}

void StandardsSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                                        const std::set<QString>& known) const
{
    // Order matters, because each change sees the sets and links left by the one before. Two new
    // records "X SCY" and "X LCM" can end up in one set: the first creates "X", and the second
    // then adopts it for LCM.
    for (const MacSyncChange& change : changes) {
        if (change.isUpsert())
            applyUpsert(change.key, change.remote, db, ids, known);
        else
            applyRemoval(change.key, db, ids);
    }
}

void StandardsSyncMapping::applyUpsert(const QString& key, const WireJSON& payload, TeamDatabase& db, SyncIDMap& ids,
                                       const std::set<QString>& known) const
{
    using namespace standards_sync_mapping;
    std::optional<StandardSyncItem> existing;
    {
        // Gone before the database is written: a context still sharing its
        // sets would have the write copy every one of them first.
        SyncContext context(db, ids, known, std::nullopt);
        existing = item(key, context);
    }
    if (!existing && !known.contains(key)) {
        if (const auto i = adoptableSetIndex(payload, db, ids, known)) {
            // Courses and entry IDs stay empty, so decodeOver clears only the courses the payload
            // brings and the set's other times survive.
            StandardSyncItem adopted;
            adopted.set = std::as_const(db.standards).at(*i);
            adopted.name = adopted.set.name;
            existing = std::move(adopted);
        }
    }
    // Noted now because `existing` is moved from in the next step.
    const bool hadExisting = existing.has_value();
    auto decoded = decodeOver(payload, key, std::move(existing));
    // Nothing has been written yet, so a payload that can't be read leaves sets and links
    // untouched.
    if (!decoded)
        return;

    qsizetype at = -1;
    // decodeOver keeps the ID of the set it was given, so the ID finds the position to write to.
    if (hadExisting) {
        const auto& sets = std::as_const(db.standards);
        for (qsizetype i = 0; i < sets.size() && at < 0; ++i) {
            if (sets.at(i).id == decoded->set.id)
                at = i;
        }
    }
    if (at < 0) {
        // A set decoded from nothing never replaces a local set that
        // happens to carry the key's ID (one whose link was dropped): that
        // set keeps its other courses, slower times, year and notes, and
        // the record becomes a set of its own.
        const auto& sets = std::as_const(db.standards);
        const auto taken = [&sets](const QUuid& id) {
            return std::any_of(sets.begin(), sets.end(), [&id](const TimeStandardSet& s) { return s.id == id; });
        };
        // The key doubles as the set's ID when no local set holds it. When the key is no UUID, the
        // ID decodeOver drew stays, and the loop below checks that one too.
        if (const auto remote = parseUuidText(key))
            decoded->set.id = taken(*remote) ? QUuid::createUuid() : *remote;
        while (taken(decoded->set.id))
            decoded->set.id = QUuid::createUuid();
    }
    // Made before the set is moved out of `decoded`, since it takes its ID from there.
    SyncStandardLink link(decoded->set.id, decoded->courses);
    // Moved, not copied: a table of thousands of rows and levels is large.
    // A list still shared with the database it was copied from is built
    // anew around the decoded set: writing into it would copy every set
    // first, the one being replaced included.
    if (at >= 0 && !db.standards.isDetached()) {
        QList<TimeStandardSet> sets;
        sets.reserve(db.standards.size());
        for (qsizetype i = 0; i < db.standards.size(); ++i) {
            if (i == at)
                sets.append(std::move(decoded->set));
            else
                sets.append(std::as_const(db.standards).at(i));
        }
        db.standards = std::move(sets);
    } else if (at >= 0) {
        db.standards[at] = std::move(decoded->set);
    } else {
        db.standards.append(std::move(decoded->set));
    }
    // Turned round again, from the item's entry key to remote ID into the link's remote ID to
    // entry key.
    for (const auto& [entry, remote] : decoded->entryIDs)
        link.entries[uuidText(remote)] = entry;
    // A course belongs to one link of a set. If another link holds SCY and LCM and this record
    // brings LCM, the other keeps SCY only; otherwise remoteKeys would give LCM under two keys,
    // and removing the other record would clear these times.
    for (auto& [otherKey, other] : ids.standardSets) {
        if (otherKey == key || other.setID != link.setID)
            continue;
        other.courses.removeIf([&link](const QString& code) { return link.courses.contains(code); });
    }
    // Replaces the whole link, so the IDs of entries no longer in the payload are forgotten.
    ids.standardSets[key] = std::move(link);
}

// Removes one record, not necessarily a whole set: only the faster times of the record's courses
// go. Times of other courses and slower times keep their rows, and with them the set.
void StandardsSyncMapping::applyRemoval(const QString& key, TeamDatabase& db, SyncIDMap& ids) const
{
    using namespace standards_sync_mapping;
    SyncContext context(db, ids, {}, std::nullopt);
    const auto found = item(key, context);
    qsizetype at = -1;
    if (found) {
        const auto& sets = std::as_const(db.standards);
        for (qsizetype i = 0; i < sets.size() && at < 0; ++i) {
            if (sets.at(i).id == found->set.id)
                at = i;
        }
    }
    // No set answers to the key, so at most a leftover link has to go.
    if (at < 0) {
        ids.standardSets.erase(key);
        return;
    }
    TimeStandardSet set = found->set;
    clearFaster(set, found->courses);
    removeRowsWithoutTimes(set);
    // Erased before the check below, which would otherwise count this record's own link and keep
    // an empty set.
    ids.standardSets.erase(key);
    const QString setID = uuidText(set.id);
    const bool stillLinked = std::any_of(ids.standardSets.begin(), ids.standardSets.end(),
                                         [&setID](const auto& entry) { return entry.second.setID == setID; });
    // The set goes only when no link names it and no row is left. An empty set that another record
    // still links to stays, so that record keeps its place.
    if (!stillLinked && set.rows.empty())
        db.standards.removeAt(at);
    else
        db.standards[at] = std::move(set);
}

// Reads the payload rather than the database, so a record without a local set can be named as
// well.
QString StandardsSyncMapping::title(const WireJSON& payload, SyncContext&) const
{
    return trimmedText(payload.stringForKey(u"name").value_or(QString()), QStringLiteral("Time standards"));
}

} // namespace qvl
