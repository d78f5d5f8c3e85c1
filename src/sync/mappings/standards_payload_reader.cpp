// A standards payload read field by field as the phone's reader takes it,
// and made into the set this computer holds (decodeOver), its entries read
// one at a time.

#include "sync/mappings/standards_sync_mapping.h"

#include "formats/sibling/hrn_interop.h"
#include "formats/sibling/hrn_records.h"
#include "formats/sibling/hrn_store_file.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "sync/mappings/standards_mapping_detail.h"
#include "sync/wire/wire_text.h"

#include <QJsonObject>

#include <cmath>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace qvl {

namespace standards_payload_reader {
namespace {

// IDs looked up by hash: ordering them (QUuid's own order reads each ID's
// variant first) took a good share of reading a payload of many entries.
struct IdHash {
    size_t operator()(const QUuid& id) const noexcept { return size_t(qHash(id)); }
};

// A level or entry time in seconds, to the hundredth; none when the text is
// no positive finite time.
std::optional<double> cutTime(const QString& text)
{
    const auto seconds = parseSwimTime(text);
    if (!seconds || !std::isfinite(*seconds) || !(*seconds > 0))
        return std::nullopt;
    const double rounded = std::round(*seconds * 100) / 100;
    if (!std::isfinite(rounded) || !(rounded > 0))
        return std::nullopt;
    return rounded;
}

// An ID as the phone's reader takes it: a text of the plain 8-4-4-4-12 hex
// form, nothing else.
std::optional<QUuid> uuidFrom(const WireJSON* value)
{
    const QString* text = value ? value->ifString() : nullptr;
    // (That reader's pattern also lets one final line break through.)
    if (!text || !(text->size() == 36 || (text->size() == 37 && text->back() == u'\n')))
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text->at(i).unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(*text);
}

std::optional<QString> textFrom(const WireJSON* value)
{
    if (const QString* text = value ? value->ifString() : nullptr)
        return *text;
    return std::nullopt;
}

// A whole number by the phone's reader's own rules (numbers, texts of
// digits), applied to this one value.
std::optional<qint64> wholeFrom(const WireJSON* value)
{
    if (!value)
        return std::nullopt;
    // A number well inside the reader's range is cut to its whole part, as
    // that reader does, without a trip through Qt's JSON (two per entry of a
    // table of thousands).
    if (const double* number = value->ifNumber(); number && std::isfinite(*number) && std::fabs(*number) < 1e9)
        return qint64(std::trunc(*number));
    QJsonObject one;
    one.insert(QStringLiteral("v"), value->toJsonValue());
    return lenientInt(one, QStringLiteral("v"));
}

// An entry's level times: an object of texts only, else none.
std::optional<std::map<QString, QString>> textMapFrom(const WireJSON* value)
{
    const WireJSON::Object* object = value ? value->ifObject() : nullptr;
    if (!object)
        return std::nullopt;
    std::map<QString, QString> out;
    for (const auto& [key, member] : *object) {
        const QString* text = member.ifString();
        if (!text)
            return std::nullopt;
        out.emplace_hint(out.end(), key, *text);
    }
    return out;
}

// One entry, field by field as the phone's reader takes it, straight from
// the payload: a table of thousands of entries converted to Qt's JSON first
// took longer than all the rest of reading it.
std::optional<HRNStandardEntry> readEntry(const WireJSON& element)
{
    if (!element.ifObject())
        return std::nullopt;
    HRNStandardEntry entry;
    entry.id = uuidFrom(element.valueForKey(u"id"));
    entry.eventName = textFrom(element.valueForKey(u"eventName"));
    entry.gender = textFrom(element.valueForKey(u"gender"));
    entry.standardTime = textFrom(element.valueForKey(u"standardTime"));
    entry.minAge = wholeFrom(element.valueForKey(u"minAge"));
    entry.maxAge = wholeFrom(element.valueForKey(u"maxAge"));
    entry.course = textFrom(element.valueForKey(u"course"));
    entry.levelTimes = textMapFrom(element.valueForKey(u"levelTimes"));
    return entry;
}

std::optional<HRNStandardLevel> readLevel(const WireJSON& element)
{
    if (!element.ifObject())
        return std::nullopt;
    HRNStandardLevel level;
    level.id = uuidFrom(element.valueForKey(u"id"));
    level.code = textFrom(element.valueForKey(u"code"));
    level.name = textFrom(element.valueForKey(u"name"));
    return level;
}

// The record; its entries only when asked for (the mapping reads them one at
// a time as it goes).
std::optional<HRNStandardSet> readRecordOf(const WireJSON& payload, bool withEntries)
{
    const WireJSON::Object* object = payload.ifObject();
    if (!object)
        return std::nullopt;
    const QString entriesKey = QStringLiteral("entries");
    const QString levelsKey = QStringLiteral("levels");
    // The few other fields through the phone's reader itself.
    WireJSON::Object head;
    for (const auto& [key, value] : *object) {
        if (key != entriesKey && key != levelsKey)
            head.emplace(key, value);
    }
    std::optional<HRNStandardSet> set = HRNStandardSet::fromJson(WireJSON(std::move(head)).toJsonValue());
    if (!set)
        return std::nullopt;
    // A list that is not an array is no list; an element that is not an
    // object is left out.
    const auto readList = [object](const QString& key, auto& list, const auto& read) {
        const auto found = object->find(key);
        if (found == object->end() || !found->second.ifArray())
            return;
        const WireJSON::Array& elements = *found->second.ifArray();
        list.emplace();
        list->reserve(elements.size());
        for (const WireJSON& element : elements) {
            if (auto one = read(element))
                list->push_back(std::move(*one));
        }
    };
    if (withEntries)
        readList(entriesKey, set->entries, readEntry);
    readList(levelsKey, set->levels, readLevel);
    return set;
}

} // namespace
} // namespace standards_payload_reader

std::optional<HRNStandardSet> StandardsSyncMapping::readRecord(const WireJSON& payload)
{
    return standards_payload_reader::readRecordOf(payload, true);
}

std::optional<StandardSyncItem> StandardsSyncMapping::decodeItem(const WireJSON& payload, const QString& key,
                                                                 const std::optional<StandardSyncItem>& existing,
                                                                 SyncContext&) const
{
    return decodeOver(payload, key, existing);
}

std::optional<StandardSyncItem> StandardsSyncMapping::decodeOver(const WireJSON& payload, const QString& key,
                                                                 std::optional<StandardSyncItem> existing) const
{
    using namespace standards_sync_mapping;
    using namespace standards_payload_reader;
    auto record = readRecordOf(payload, false);
    if (!record)
        return std::nullopt;
    // The entries are read one at a time where they are used: all of them
    // read at once would be a second copy of a table of thousands.
    static const WireJSON::Array noEntries;
    const WireJSON* listed = payload.valueForKey(u"entries");
    const WireJSON::Array& incoming = listed && listed->ifArray() ? *listed->ifArray() : noEntries;

    StandardSyncItem out;
    QList<Course> courses = existing ? existing->courses : QList<Course>();
    for (const WireJSON& element : incoming) {
        if (!element.ifObject())
            continue;
        const Course course = HRNInterop::course(textFrom(element.valueForKey(u"course")));
        if (!courses.contains(course))
            courses.append(course);
    }

    TimeStandardSet set;
    if (existing) {
        set = std::move(existing->set);
        out.name = existing->name;
    } else {
        set.id = parseUuidText(key).value_or(QUuid::createUuid());
        set.year.clear();
        set.description.clear();
        set.notes.clear();
        set.designators.clear();
        set.rows.clear();
        set.createdAt = syncNow(clock);
        out.name = trimmedSpacesAndTabs(record->name.value_or(QStringLiteral("Standards")));
        set.name = strippingCourseSuffix(out.name, courses);
    }
    set.description = record->notes.value_or(QString());

    // Upper-cased level code -> designator column.
    std::unordered_map<QString, qsizetype> codeMap;
    QList<qsizetype> levelPositions;
    // The first column holding each designator ID and each upper-cased code,
    // kept as columns are added, so that a payload of many levels is read in
    // time proportional to its levels rather than to their square.
    std::unordered_map<QUuid, qsizetype, IdHash> columnOfId;
    std::unordered_map<QString, qsizetype> columnOfCode;
    auto noteColumn = [&](qsizetype i) {
        columnOfId.try_emplace(set.designators[size_t(i)].id, i);
        columnOfCode.try_emplace(set.designators[size_t(i)].code.toUpper(), i);
    };
    for (size_t i = 0; i < set.designators.size(); ++i)
        noteColumn(qsizetype(i));
    const std::vector<HRNStandardLevel> levels =
        record->levels ? std::move(*record->levels) : std::vector<HRNStandardLevel>();
    for (size_t p = 0; p < levels.size(); ++p) {
        const HRNStandardLevel& level = levels[p];
        QString code = trimmedSpacesAndTabs(level.code.value_or(QString()));
        if (code.isEmpty())
            code = QLatin1Char('L') + QString::number(p + 1);
        const QString uc = code.toUpper();
        if (codeMap.contains(uc))
            continue;
        qsizetype column = -1;
        if (level.id) {
            if (const auto found = columnOfId.find(*level.id); found != columnOfId.end())
                column = found->second;
        }
        if (column < 0) {
            if (const auto found = columnOfCode.find(uc); found != columnOfCode.end())
                column = found->second;
        }
        if (column < 0) {
            Designator designator;
            const bool idTaken = level.id && columnOfId.contains(*level.id);
            designator.id = level.id && !idTaken ? *level.id : QUuid::createUuid();
            designator.code = code;
            designator.description = level.name.value_or(QString());
            set.designators.push_back(std::move(designator));
            column = qsizetype(set.designators.size()) - 1;
            noteColumn(column);
        }
        if (level.name)
            set.designators[size_t(column)].description = *level.name;
        codeMap[uc] = column;
        levelPositions.append(column);
    }
    if (levels.empty()) {
        qsizetype column = -1;
        for (size_t i = 0; i < set.designators.size() && column < 0; ++i) {
            if (set.designators[i].code.toUpper() == QStringLiteral("CUT"))
                column = qsizetype(i);
        }
        if (column < 0 && set.designators.size() == 1)
            column = 0;
        if (column < 0) {
            Designator designator;
            designator.id = QUuid::createUuid();
            designator.code = QStringLiteral("CUT");
            designator.description = out.name;
            set.designators.push_back(std::move(designator));
            column = qsizetype(set.designators.size()) - 1;
        }
        levelPositions = {column};
    }
    const QStringList labels = set.designatorLabels();
    for (qsizetype i = 0; i < labels.size(); ++i)
        codeMap.try_emplace(labels.at(i).toUpper(), i);

    clearFaster(set, courses);

    std::unordered_map<QUuid, QUuid, IdHash> rowOfRemote;
    if (existing) {
        for (const auto& [entry, remote] : existing->entryIDs) {
            if (const auto row = parseUuidText(entry.section(QLatin1Char('|'), 0, 0)))
                rowOfRemote[remote] = *row;
        }
    }

    // An entry ID names one entry of the record. This computer names a row
    // it has not linked by a derived ID; an incoming ID that is the derived
    // ID of another row and course (or that came earlier in the payload) is
    // not kept for this row, or the next payload would give two entries one
    // ID and the row that ID finds would take the other's times.
    // Each owner is kept as its row's ID and course, not as its entry key:
    // the key's text for every row and course of a large set took longer
    // than the IDs themselves, and two keys are equal just when both are.
    std::unordered_map<QUuid, std::pair<QUuid, Course>, IdHash> derivedOwners;
    for (const StandardRow& r : set.rows) {
        for (const Course c : allCourses())
            derivedOwners.emplace(derivedEntryUuid(r, c), std::pair(r.id, c));
    }
    std::unordered_set<QUuid, IdHash> seenIDs;
    // The rows, by index, and courses the entries read so far have timed.
    std::set<std::pair<size_t, Course>> timedHere;

    // Rows by ID and by what they time (the first row of each), kept as rows
    // are added: a payload of many entries is read in time proportional to
    // its entries, not to their square.
    using RowShape = std::tuple<int, int, qint64, bool, qint64, qint64>;
    const auto shapeOf = [](const StandardRow& r) {
        return RowShape{int(r.gender), int(r.stroke), qint64(r.distance), r.isRelay, qint64(r.lowAge), qint64(r.highAge)};
    };
    std::unordered_map<QUuid, size_t, IdHash> rowOfID;
    std::map<RowShape, size_t> rowOfShape;
    for (size_t i = 0; i < size_t(set.rows.size()); ++i) {
        const StandardRow& r = std::as_const(set.rows)[qsizetype(i)];
        rowOfID.try_emplace(r.id, i);
        rowOfShape.try_emplace(shapeOf(r), i);
    }

    // A level-time key's column, or -1: each key as it stands is trimmed and
    // upper-cased once, not once for every entry that carries it.
    std::unordered_map<QString, qsizetype> columnOfKey;
    const auto columnOf = [&](const QString& key) {
        if (const auto known = columnOfKey.find(key); known != columnOfKey.end())
            return known->second;
        const auto found = codeMap.find(trimmedSpacesAndTabs(key).toUpper());
        const qsizetype column = found == codeMap.end() ? -1 : found->second;
        columnOfKey.emplace(key, column);
        return column;
    };

    const size_t columns = set.designators.size();
    for (const WireJSON& element : incoming) {
        const std::optional<HRNStandardEntry> read = readEntry(element);
        if (!read)
            continue;
        const HRNStandardEntry& entry = *read;
        // An ID that came earlier in the payload is not this entry's.
        std::optional<QUuid> entryID = entry.id;
        if (entryID && !seenIDs.insert(*entryID).second)
            entryID.reset();
        const auto shape = HRNInterop::parseEventName(entry.eventName.value_or(QString()));
        if (!shape)
            continue;
        std::vector<std::pair<qsizetype, double>> times;
        static const std::map<QString, QString> noTimes;
        for (const auto& [code, text] : entry.levelTimes ? *entry.levelTimes : noTimes) {
            const qsizetype column = columnOf(code);
            if (column < 0)
                continue;
            if (const auto t = cutTime(text))
                times.emplace_back(column, *t);
        }
        if (times.empty() && !levelPositions.isEmpty() && entry.standardTime) {
            if (const auto t = cutTime(*entry.standardTime))
                times.emplace_back(levelPositions.last(), *t);
        }
        if (times.empty())
            continue;
        const Gender gender = HRNInterop::gender(entry.gender);
        const qint64 lowAge = entry.minAge && *entry.minAge > 0 ? *entry.minAge : 0;
        const qint64 highAge = entry.maxAge && *entry.maxAge <= 98 ? *entry.maxAge : 109;
        const Course course = HRNInterop::course(entry.course);

        std::optional<size_t> rowIndex;
        if (entryID) {
            if (const auto mapped = rowOfRemote.find(*entryID); mapped != rowOfRemote.end()) {
                if (const auto found = rowOfID.find(mapped->second); found != rowOfID.end())
                    rowIndex = found->second;
            }
        }
        const RowShape wanted{int(gender), int(shape->stroke), qint64(shape->distance), shape->isRelay, lowAge, highAge};
        // The ID this computer gives a row it has not linked names that row
        // while the entry times what the row does: a set may hold two rows
        // of one event and ages (two lists of one set, say), and each comes
        // back to its own.
        if (!rowIndex && entryID) {
            if (const auto owner = derivedOwners.find(*entryID);
                owner != derivedOwners.end() && owner->second.second == course) {
                if (const auto found = rowOfID.find(owner->second.first);
                    found != rowOfID.end() && shapeOf(std::as_const(set.rows)[qsizetype(found->second)]) == wanted)
                    rowIndex = found->second;
            }
        }
        if (!rowIndex) {
            // A row another entry of this payload already timed in this
            // course is not taken again: the entry is a row of its own.
            if (const auto found = rowOfShape.find(wanted);
                found != rowOfShape.end() && !timedHere.contains({found->second, course}))
                rowIndex = found->second;
        }
        if (!rowIndex) {
            // Copied from a blank row: a new row would draw a random ID
            // first, only for it to be replaced.
            static const StandardRow blank;
            StandardRow fresh = blank;
            const bool idTaken = entryID && rowOfID.contains(*entryID);
            fresh.id = entryID && !idTaken ? *entryID : QUuid::createUuid();
            fresh.gender = gender;
            fresh.stroke = shape->stroke;
            fresh.distance = shape->distance;
            fresh.isRelay = shape->isRelay;
            fresh.lowAge = lowAge;
            fresh.highAge = highAge;
            fresh.faster = {{}, {}, {}};
            fresh.slower = {{}, {}, {}};
            rowIndex = size_t(set.rows.size());
            rowOfID.try_emplace(fresh.id, *rowIndex);
            rowOfShape.try_emplace(shapeOf(fresh), *rowIndex);
            set.rows.push_back(std::move(fresh));
        }
        timedHere.insert({*rowIndex, course});
        StandardRow* row = &set.rows[qsizetype(*rowIndex)];
        // In column order, so that each time is appended to the row's list
        // rather than put in front of the others; of two times for one
        // column the later one stays.
        std::stable_sort(times.begin(), times.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [column, t] : times) {
            if (size_t(column) < columns)
                row->setFaster(t, course, column);
        }
        if (entryID) {
            const auto owner = derivedOwners.find(*entryID);
            if (owner == derivedOwners.end() || owner->second == std::pair(row->id, course))
                out.entryIDs[entryKey(row->id, course)] = *entryID;
        }
    }
    removeRowsWithoutTimes(set);

    out.set = std::move(set);
    out.courses = courses;
    return out;
}

} // namespace qvl
