// A backup's time-standard sets: a new set, a set of the same name rebuilt,
// or columns of an existing set filled, so that a second import of the same
// backup does not multiply sets.

#include "sync/backup/hrn_import.h"

#include "formats/sibling/hrn_interop.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

namespace qvl {

namespace hrn_import_standards {
namespace {

// What one backup entry describes: the row it belongs in and its course.
struct EntryPlace {
    Gender gender = Gender::male;
    Stroke stroke = Stroke::free;
    qint64 distance = 0;
    bool isRelay = false;
    qint64 lowAge = 0;
    qint64 highAge = 109;
    Course course = Course::scy;
};

// Gives nothing when the event name cannot be read, and the caller then skips the entry.
std::optional<EntryPlace> entryPlace(const HRNStandardEntry& entry)
{
    const std::optional<HRNInterop::EventShape> shape = HRNInterop::parseEventName(entry.eventName.value_or(QString()));
    if (!shape)
        return std::nullopt;
    EntryPlace place;
    place.gender = HRNInterop::gender(entry.gender);
    place.stroke = shape->stroke;
    place.distance = shape->distance;
    place.isRelay = shape->isRelay;
    // Ages are brought to one form, because rowFor compares them exactly: a missing lower age is
    // 0, and a missing upper age or one above 98 is 109. So "no limit" and 99 reach the same row,
    // while 11 to 12 stays as it is.
    place.lowAge = entry.minAge && *entry.minAge >= 0 ? *entry.minAge : 0;
    place.highAge = entry.maxAge && *entry.maxAge <= 98 ? *entry.maxAge : 109;
    place.course = HRNInterop::course(entry.course);
    return place;
}

// Zero is what clearColumn writes for "no time", so a zero read from the backup is no time either.
// The negated comparison turns away NaN as well.
std::optional<double> positiveTime(const std::optional<QString>& text)
{
    const std::optional<double> time = parseSwimTime(text.value_or(QString()));
    if (!time || !(*time > 0))
        return std::nullopt;
    return time;
}

// Returns the row equal in all six fields, or appends an empty one. The course is not compared,
// since one row holds the times of every course side by side. Use the reference before the next
// row is added, as adding one may move the rows.
StandardRow& rowFor(TimeStandardSet& set, const EntryPlace& place)
{
    // Looked for read-only, so that only the row found is made the set's own.
    const StandardRows& rows = set.rows;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const StandardRow& row = rows[i];
        if (row.gender == place.gender && row.stroke == place.stroke && row.distance == place.distance
            && row.isRelay == place.isRelay && row.lowAge == place.lowAge && row.highAge == place.highAge)
            return set.rows[i];
    }
    StandardRow row;
    row.gender = place.gender;
    row.stroke = place.stroke;
    row.distance = place.distance;
    row.isRelay = place.isRelay;
    row.lowAge = place.lowAge;
    row.highAge = place.highAge;
    set.rows.push_back(row);
    return set.rows.back();
}

// Clears a column's times of the given courses; lists and values a row lacks
// are left as they are (no time already).
void clearColumn(TimeStandardSet& set, const std::set<Course>& courses, std::size_t column)
{
    // Read through a const reference, as in rowFor, so that a row with nothing to clear is not
    // written to.
    const StandardRows& rows = set.rows;
    for (qsizetype i = 0; i < rows.size(); ++i)
        for (const Course course : courses) {
            // The enumerator's value is the position of the course's list in the row, so the order
            // of Course matters here.
            const auto index = std::size_t(course);
            if (index < rows[i].faster.size() && rows[i].faster[index][column] > 0)
                set.rows[i].setFaster(0, course, qint64(column));
        }
}

// The name must match exactly, case included. The first match counts, and -1 means none.
qsizetype setPosition(const TeamDatabase& db, const QString& name)
{
    for (qsizetype i = 0; i < db.standards.size(); ++i)
        if (db.standards.at(i).name == name)
            return i;
    return -1;
}

bool setIDInUse(const TeamDatabase& db, const QUuid& id)
{
    return std::any_of(db.standards.cbegin(), db.standards.cend(), [&](const TimeStandardSet& s) { return s.id == id; });
}

QString courseSuffixCode(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("SCY");
    case Course::scm: return QStringLiteral("SCM");
    case Course::lcm: return QStringLiteral("LCM");
    }
    return QStringLiteral("SCY");
}

} // namespace
} // namespace hrn_import_standards

// Works on a copy and stores it at the end, so a backup set without one usable entry leaves the
// database as it was. A set with levels takes the other path, importHRNStandardSetLevels; here the
// whole set gives a single column of times.
void importHRNStandardSet(const HRNStandardSet& set, const std::set<QString>& knownNames, TeamDatabase& db,
                          ImportReport& report, HRNImportContext& context)
{
    using namespace hrn_import_standards;
    if (set.levels && !set.levels->empty()) {
        importHRNStandardSetLevels(set, *set.levels, knownNames, db, report, context);
        return;
    }
    if (!set.entries || set.entries->empty())
        return;
    const QString setName = set.name ? *set.name : QStringLiteral("Standards");

    // replace rebuilds the set of the same name, fill rewrites one column of a set with several,
    // and add appends a new set.
    enum class Target { replace, fill, add };
    Target target = Target::add;
    qsizetype position = setPosition(db, setName);
    std::size_t column = 0;
    if (position >= 0) {
        target = Target::replace;
    } else {
        for (qsizetype i = 0; i < db.standards.size() && target == Target::add; ++i) {
            const TimeStandardSet& stored = db.standards.at(i);
            // The name-plus-code match is meant for a set with several columns; one with a single
            // column is found by its own name alone.
            if (stored.designators.size() < 2)
                continue;
            // With a stored set "State" that has the codes A and B, a backup set "State B" gives
            // fill at that set with column 1.
            for (std::size_t d = 0; d < stored.designators.size(); ++d)
                if (stored.name + QLatin1Char(' ') + stored.designators[d].code == setName) {
                    target = Target::fill;
                    position = i;
                    column = d;
                    break;
                }
        }
    }

    TimeStandardSet working;
    if (target == Target::fill) {
        working = db.standards.at(position);
        // All three courses are cleared before the new times go in, so a time the backup no longer
        // has does not linger. The other columns keep theirs.
        clearColumn(working, {Course::scy, Course::scm, Course::lcm}, column);
    } else {
        // Starts without rows even for a replace: the stored rows are dropped, and what is carried
        // over is copied one by one below.
        working.name = setName;
        working.description = set.notes.value_or(QString());
        working.designators = {Designator{QUuid::createUuid(), QStringLiteral("CUT"), setName}};
        working.createdAt = context.currentTime();
        if (target == Target::replace) {
            const TimeStandardSet& stored = db.standards.at(position);
            working.id = stored.id;
            working.year = stored.year;
            working.notes = stored.notes;
            working.createdAt = stored.createdAt;
            // A sole column keeps its own ID, code and description. A set that had several is
            // rebuilt with the one "CUT" column made above.
            if (stored.designators.size() == 1)
                working.designators = stored.designators;
            if (set.notes.value_or(QString()).isEmpty())
                working.description = stored.description;
        } else if (set.id && !setIDInUse(db, *set.id)) {
            // The backup's ID is taken only while no stored set has it, so that two sets do not
            // share an ID.
            working.id = *set.id;
        }
    }

    qint64 written = 0;
    for (const HRNStandardEntry& entry : *set.entries) {
        const std::optional<EntryPlace> place = entryPlace(entry);
        const std::optional<double> time = positiveTime(entry.standardTime);
        if (!place || !time)
            continue;
        // When two entries give the same row and course, the later time overwrites the earlier.
        // The column is 0 unless a column is being filled.
        rowFor(working, *place).setFaster(*time, place->course, qint64(column));
        ++written;
    }
    // Must come before the store below: otherwise a set with no readable entry would replace a
    // stored one with nothing.
    if (written == 0)
        return;
    // Clearing the column can leave rows that had times nowhere else and got no new one.
    if (target == Target::fill)
        working.removeEmptyRows();
    if (target == Target::add) {
        db.standards.append(working);
    } else if (context.addOnly) {
        // With addOnly the stored set stays unchanged and is counted as kept, not as added.
        context.standardSetsKept += 1;
        return;
    } else {
        db.standards[position] = working;
    }
    report.standardsAdded += 1;
}

// Merges a set with several levels, each level one column. Unlike the single-column path, it
// starts from the stored set, so columns and courses that the backup does not mention keep their
// times.
void importHRNStandardSetLevels(const HRNStandardSet& set, const std::vector<HRNStandardLevel>& levels,
                                const std::set<QString>& knownNames, TeamDatabase& db, ImportReport& report,
                                HRNImportContext& context)
{
    using namespace hrn_import_standards;
    if (!set.entries || set.entries->empty())
        return;
    const QString base = trimmedSpacesAndTabs(set.name ? *set.name : QStringLiteral("Standards"));
    // Limits the clearing below: a backup with SCY entries alone leaves the stored LCM times in
    // place.
    std::set<Course> courses;
    for (const HRNStandardEntry& entry : *set.entries)
        courses.insert(HRNInterop::course(entry.course));

    QString key = base;
    // Joins sets split by course into one. "Champs SCY" with only SCY entries becomes "Champs" if
    // the backup also names "Champs LCM" or a set "Champs" is stored; "Champs LCM" then finds that
    // set and fills its own course. A stored set with the full name goes first and is used
    // unchanged.
    if (setPosition(db, base) < 0 && courses.size() == 1) {
        const Course only = *courses.begin();
        const QString suffix = QLatin1Char(' ') + courseSuffixCode(only);
        // The size check keeps the stem from being empty, and the upper-case copy lets "Champs
        // scy" match too.
        if (base.size() > suffix.size() && base.toUpper().endsWith(suffix)) {
            const QString stem = base.left(base.size() - suffix.size());
            bool sibling = false;
            for (const Course other : {Course::scy, Course::scm, Course::lcm})
                if (other != only && knownNames.count(stem + QLatin1Char(' ') + courseSuffixCode(other)) > 0)
                    sibling = true;
            if (sibling || setPosition(db, stem) >= 0)
                key = stem;
        }
    }

    const qsizetype position = setPosition(db, key);
    TimeStandardSet working;
    if (position >= 0) {
        working = db.standards.at(position);
    } else {
        working.name = key;
        working.description = set.notes.value_or(QString());
        working.createdAt = context.currentTime();
        // A set made under the shortened name stands for several backup sets, so it does not take
        // the ID of one of them.
        if (key == base && set.id && !setIDInUse(db, *set.id))
            working.id = *set.id;
    }
    if (working.description.isEmpty() && !set.notes.value_or(QString()).isEmpty())
        working.description = *set.notes;

    std::map<QString, std::size_t> columnsByKey;
    std::vector<std::size_t> importedColumns;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const HRNStandardLevel& level = levels[i];
        // A level without a code is named by its position, so the second becomes "L2". Codes are
        // compared in upper case, and of two equal ones the first is used.
        QString code = trimmedSpacesAndTabs(level.code.value_or(QString()));
        if (code.isEmpty())
            code = QStringLiteral("L") + QString::number(i + 1);
        const QString levelKey = code.toUpper();
        if (columnsByKey.count(levelKey) > 0)
            continue;
        std::optional<std::size_t> column;
        // The ID is tried before the code, so a level whose code has changed still finds its
        // column. The stored code stays, but the map below uses the backup's code, which is the
        // one its entries refer to.
        if (level.id)
            for (std::size_t d = 0; d < working.designators.size() && !column; ++d)
                if (working.designators[d].id == *level.id)
                    column = d;
        for (std::size_t d = 0; d < working.designators.size() && !column; ++d)
            if (working.designators[d].code.toUpper() == levelKey)
                column = d;
        if (!column) {
            Designator designator{QUuid::createUuid(), code, level.name.value_or(QString())};
            if (level.id
                && std::none_of(working.designators.begin(), working.designators.end(),
                                [&](const Designator& d) { return d.id == *level.id; }))
                designator.id = *level.id;
            // Appended at the end, so the column numbers already collected stay valid.
            working.designators.push_back(designator);
            column = working.designators.size() - 1;
        }
        // Taken after the push_back, which may have moved the designators.
        Designator& designator = working.designators[*column];
        if (designator.description.isEmpty() && !level.name.value_or(QString()).isEmpty())
            designator.description = *level.name;
        columnsByKey[levelKey] = *column;
        importedColumns.push_back(*column);
    }

    // All imported columns are cleared before any time is written; clearing later would wipe times
    // just imported.
    for (const std::size_t column : importedColumns)
        clearColumn(working, courses, column);

    qint64 written = 0;
    for (const HRNStandardEntry& entry : *set.entries) {
        const std::optional<EntryPlace> place = entryPlace(entry);
        if (!place)
            continue;
        std::vector<std::pair<std::size_t, double>> pairs;
        if (entry.levelTimes)
            for (const auto& [levelCode, timeText] : *entry.levelTimes) {
                // The code is trimmed and put in upper case just as the map's keys were, so " aa"
                // finds "AA". A code that no level has is passed over.
                const auto found = columnsByKey.find(trimmedSpacesAndTabs(levelCode).toUpper());
                const std::optional<double> time = positiveTime(timeText);
                if (found != columnsByKey.end() && time)
                    pairs.emplace_back(found->second, *time);
            }
        // An entry with no usable level time falls back to its single time, placed in the column
        // of the last level listed. With levels in columns 0, 1 and 2 that is column 2.
        if (pairs.empty() && !importedColumns.empty())
            if (const std::optional<double> time = positiveTime(entry.standardTime))
                pairs.emplace_back(importedColumns.back(), *time);
        if (pairs.empty())
            continue;
        // The row is looked up only once there is a time for it, so that no empty row is added.
        StandardRow& row = rowFor(working, *place);
        for (const auto& [column, time] : pairs)
            row.setFaster(time, place->course, qint64(column));
        ++written;
    }
    if (written == 0)
        return;
    working.removeEmptyRows();
    if (position < 0) {
        db.standards.append(working);
    } else if (context.addOnly) {
        context.standardSetsKept += 1;
        return;
    } else {
        db.standards[position] = working;
    }
    report.standardsAdded += 1;
}

} // namespace qvl
