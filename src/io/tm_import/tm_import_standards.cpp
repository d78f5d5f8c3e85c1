/*
 * Brings two families of tables into the database: qualifying cuts and records. Both steps read a
 * table of set names first, then the rows that belong to each name, and share cutValue and
 * highAgeOf so times, diving points and open-ended ages are read alike. With mergeExisting on, a
 * set of cuts is replaced as a whole, while a record set already present keeps its own rows and
 * only gains new ones. Sets of cuts and single record rows are what the summary counts.
 */
#include "io/tm_import/tm_import_steps.h"

#include "model/swim_time.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace tm_import_standards {
namespace {

// The same set but for the ids and the creation time an import gives anew.
bool sameCuts(const TimeStandardSet& a, const TimeStandardSet& b)
{
    // The sizes must agree before the loops run, because both loops index b with positions taken
    // from a.
    if (a.name != b.name || a.year != b.year || a.description != b.description || a.notes != b.notes
        || a.designators.size() != b.designators.size() || a.rows.size() != b.rows.size())
        return false;
    for (size_t i = 0; i < a.designators.size(); ++i) {
        if (a.designators[i].code != b.designators[i].code
            || a.designators[i].description != b.designators[i].description)
            return false;
    }
    for (qsizetype i = 0; i < a.rows.size(); ++i) {
        // Works on a copy so that the id can be levelled first; the row's own equality then
        // decides on the remaining fields.
        StandardRow row = b.rows.at(i);
        row.id = a.rows.at(i).id;
        if (!(row == a.rows.at(i)))
            return false;
    }
    return true;
}

} // namespace
} // namespace tm_import_standards

namespace tm_import {

double Run::cutValue(const QString& text, bool diving)
{
    if (!diving)
        return TMI::hundredthsValue(text);
    // Diving cuts are points in hundredths, sometimes stored negative.
    const double points = std::fabs(decimalValue(text));
    // A stored -18050 becomes 180.5 points. Zero, not-a-number and values from 1e15 up give 0,
    // which importStandards takes as "no cut".
    return points > 0 && points < 1e15 ? std::round(points) / 100.0 : 0;
}

// Turns an open upper age into 109: both 0 and 99 give 109, while 98 stays 98. Standards and
// records both go through here, so their age ranges stay comparable.
qint64 Run::highAgeOf(const QString& text)
{
    const qint64 high = TMI::intValue(text);
    return high == 0 || high > 98 ? 109 : high;
}

void Run::importStandards()
{
    std::optional<Rows> names = load("STDNAME");
    if (!names)
        return;
    // Cut columns come in three blocks of twelve, one per course.
    static const Course blocks[] = {Course::lcm, Course::scm, Course::scy};
    for (const QStringList& row : names->table.rows) {
        const QString file = names->at(row, "StdFile");
        // The name in StdFile has to match one of the standard tables found for this run; a row
        // that names no such table is passed over.
        const std::optional<QString> tableName = TMImport::matchTableName(standardTables_, file);
        if (!tableName)
            continue;
        std::optional<MDBTable> loaded = reader_->readTable(*tableName);
        if (!loaded) {
            // Several names can point to one table, so the set of noted tables keeps the message
            // to one per table.
            if (reader_->tooLarge(*tableName) && !tooLargeNoted_.contains(*tableName)) {
                tooLargeNoted_.insert(*tableName);
                addNote(QStringLiteral("Table %1 was left out: it is too large or damaged.").arg(*tableName));
            }
            continue;
        }
        const Rows cuts{std::move(*loaded)};
        TimeStandardSet set;
        const QString descript = names->at(row, "Descript");
        set.name = descript.isEmpty() ? file : descript;
        set.year = names->at(row, "Year");
        set.description = file;
        // Blank designator slots are skipped, so the list holds only named cuts and its length
        // sets how many columns are read below.
        for (int i = 1; i <= 12; ++i) {
            const QString code = names->at(row, QStringLiteral("D%1").arg(i)).trimmed();
            if (code.isEmpty())
                continue;
            set.designators.push_back(Designator{QUuid::createUuid(), code,
                                                 names->at(row, QStringLiteral("D%1Des").arg(i)).trimmed()});
        }
        // A set without designators still has its first column read in each course block.
        const int columns = std::max<int>(1, int(set.designators.size()));
        for (const QStringList& cutRow : cuts.table.rows) {
            StandardRow standard;
            standard.lowAge = TMI::intValue(cuts.at(cutRow, "Lo_Age"));
            standard.highAge = highAgeOf(cuts.first(cutRow, {"Hi_age", "Hi_Age"}));
            standard.gender = genderFromCode(cuts.at(cutRow, "Sex"));
            const TMI::DecodedEvent event = TMI::decodeEvent(cuts.at(cutRow, "Distance"), cuts.at(cutRow, "Stroke"));
            standard.stroke = event.stroke;
            standard.distance = event.distance;
            standard.isRelay = cuts.at(cutRow, "I_R").toUpper() == u"R";
            const bool diving = standard.stroke == Stroke::diving;
            bool stored = false;
            for (int c = 0; c < 3; ++c) {
                for (int d = 0; d < columns; ++d) {
                    // Columns are numbered from 0 across the blocks: the fourth cut (d = 3) of the
                    // third course (c = 2) is F(27) and S(27).
                    const int k = 12 * c + d;
                    const double faster = cutValue(cuts.at(cutRow, QStringLiteral("F(%1)").arg(k)), diving);
                    const double slower = cutValue(cuts.at(cutRow, QStringLiteral("S(%1)").arg(k)), diving);
                    // Faster and slower limits are stored independently, so a row may carry just
                    // one of them. A cut of 0 is left unset instead of being stored as a time.
                    if (faster > 0) {
                        standard.setFaster(faster, blocks[c], d);
                        stored = true;
                    }
                    if (slower > 0) {
                        standard.setSlower(slower, blocks[c], d);
                        stored = true;
                    }
                }
            }
            // Rows with no cut in any course are dropped, and a set left with no rows is skipped
            // before the merge, so it can't wipe out a set the database holds.
            if (stored)
                set.rows.push_back(standard);
        }
        if (set.rows.empty())
            continue;
        // The name alone, ignoring case, decides which set is replaced; year and description play
        // no part. Without mergeExisting the search is skipped and the set is appended.
        const auto same = options_.mergeExisting
                              ? std::find_if(db_.standards.begin(), db_.standards.end(),
                                             [&](const TimeStandardSet& other) {
                                                 return other.name.compare(set.name, Qt::CaseInsensitive) == 0;
                                             })
                              : db_.standards.end();
        if (same != db_.standards.end()) {
            // The set as this file made it before: nothing to replace, and
            // nothing to count.
            if (tm_import_standards::sameCuts(*same, set))
                continue;
            *same = set;
        } else
            db_.standards.append(set);
        // Reached for replaced sets as well as added ones.
        summary().standards += 1;
    }
}

void Run::importRecords()
{
    std::optional<Rows> names = load("RECNAME");
    if (!names)
        return;
    // Both tables are loaded before any set is created, so an import without record rows leaves no
    // empty sets behind.
    std::optional<Rows> records = load("RECORDS");
    if (!records)
        return;
    // Maps the file's record number to a position in db_.recordSets. Positions stay valid while
    // sets are appended, which pointers into the list would not.
    QHash<QString, qsizetype> setByKey;
    for (const QStringList& row : names->table.rows) {
        RecordSet set;
        const QString descript = names->at(row, "Descript");
        const QString file = names->at(row, "RecFile");
        set.name = descript.isEmpty() ? file : descript;
        set.year = names->at(row, "Year");
        set.flag = names->at(row, "Flag");
        set.description = file;
        set.course = courseFromCode(names->at(row, "Course"));
        qsizetype position = -1;
        if (options_.mergeExisting) {
            for (qsizetype i = 0; i < db_.recordSets.size(); ++i) {
                const RecordSet& other = db_.recordSets.at(i);
                // Name and course together identify a record set, so the same name in two courses
                // makes two sets. A matched set keeps its year, flag and description.
                if (other.name.compare(set.name, Qt::CaseInsensitive) == 0 && other.course == set.course) {
                    position = i;
                    break;
                }
            }
        }
        if (position < 0) {
            position = db_.recordSets.size();
            db_.recordSets.append(set);
        }
        setByKey.insert(names->at(row, "Record"), position);
    }
    for (const QStringList& row : records->table.rows) {
        const auto target = setByKey.constFind(records->at(row, "Record"));
        if (target == setByKey.constEnd())
            continue;
        RecordRow record;
        record.lowAge = TMI::intValue(records->at(row, "Lo_Age"));
        record.highAge = highAgeOf(records->at(row, "Hi_Age"));
        record.gender = genderFromCode(records->at(row, "Sex"));
        const TMI::DecodedEvent event = TMI::decodeEvent(records->at(row, "Distance"), records->at(row, "Stroke"));
        record.stroke = event.stroke;
        const bool diving = event.stroke == Stroke::diving;
        // For diving the board takes the place of the distance, or 0 when none was decoded, and so
        // also takes part in the duplicate test below.
        record.distance = diving ? event.board.value_or(0) : event.distance;
        record.isRelay = records->at(row, "I_R").toUpper() == u"R";
        record.time = cutValue(records->at(row, "RecTime"), diving);
        record.holder = records->at(row, "RecText");
        if (record.isRelay)
            record.relayNames = record.holder;
        record.date = TMI::dateValue(records->at(row, "RecDate"));
        record.lsc = records->at(row, "RecLSC");
        record.team = records->at(row, "RecTeam");
        RecordSet& set = db_.recordSets[*target];
        // Time and holder are not compared: the first row for an event, sex and age range stays
        // and later ones are skipped, whether it came from the database or from this file.
        const bool known = std::any_of(set.rows.cbegin(), set.rows.cend(), [&](const RecordRow& other) {
            return other.gender == record.gender && other.stroke == record.stroke
                   && other.distance == record.distance && other.isRelay == record.isRelay
                   && other.lowAge == record.lowAge && other.highAge == record.highAge;
        });
        if (known)
            continue;
        set.rows.push_back(record);
        summary().records += 1;
    }
}

} // namespace tm_import
} // namespace qvl
