/*
 * Turns the tables of a TeamDatabase into CSV texts and packs them into one zip archive held in an
 * ExportPackage. allTablesCSVPackage asks allTablesCSVFiles for pairs of member name and text;
 * each table function collects rows of cells and hands them with its header to csvDocument, while
 * athletes.csv comes from athletesCSV. Cells are matched to header columns by position alone, so a
 * column has to be added, moved or removed in the header and in the row code together. The index
 * turns stored IDs into meets, teams and athletes, so it must describe the same database that is
 * passed with it. An ID that finds nothing leaves a blank or a dash in its cell, and the row is
 * still written.
 */
#include "formats/export/all_tables_csv.h"

#include "formats/csv/athletes_csv.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/round_titles.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "store/backups/zip_writer.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace qvl {

namespace {

// Marks a slot whose value can't be given, where a blank would hide the gap: an unusable split, a
// relay leg without a known athlete, an attendance record whose athlete isn't found.
const QString emDash = QStringLiteral("\u2014");

// For columns where "no" is an answer of its own, such as Relay and Present; flag leaves the cell
// empty instead.
QString yesNo(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// For columns that only mark exceptions, such as Exhibition and Alternate: false gives an empty
// cell, not "N".
QString flag(bool value)
{
    return value ? QStringLiteral("Y") : QString();
}

// Shared by the time columns of results, records, standards and event qualifying times. Splits and
// custom entry times call formatSwimTime directly and so take the default of its second argument.
QString timeText(double seconds)
{
    return formatSwimTime(seconds, true);
}

// The result's club: its own team, or its athlete's primary team when it
// names none. A team ID the index lacks gives none.
const Team* resultClub(const SwimResult& result, const Athlete* athlete, const DatabaseIndex& index)
{
    // A result that names a team never falls through to the athlete's team, even when the lookup
    // fails; a result swum for another club is therefore not credited to the athlete's own.
    if (result.teamID)
        return index.team(result.teamID);
    // A relay result may come without an athlete, so the null check has to come before teamID is
    // read.
    return athlete ? index.team(athlete->teamID) : nullptr;
}

// Joins the splits with single spaces into one cell. Position tells which split is which, so an
// unusable one is replaced and not dropped: of three splits with the second 0, the cell still has
// three parts, the middle one a dash.
QString splitsText(const std::vector<double>& splits)
{
    QStringList texts;
    // Zero, negative values and 1000000 or more become the dash. So does NaN, since both
    // comparisons are false for it.
    for (const double split : splits)
        texts.append(split > 0 && split < 1000000 ? formatSwimTime(split) : emDash);
    return texts.join(u' ');
}

QString teamsCSV(const TeamDatabase& database)
{
    std::vector<QStringList> rows;
    for (const Team& team : database.teams) {
        // Zip and phone go in as text, so a leading zero stays in the file.
        rows.push_back({team.code, team.name, team.shortName, team.lsc, rawValue(team.teamType),
                        rawValue(team.registration), team.address, team.city, team.state, team.zip, team.dayPhone,
                        team.email});
    }
    return csvDocument({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Short Name"),
                        QStringLiteral("LSC"), QStringLiteral("Type"), QStringLiteral("Registration"),
                        QStringLiteral("Address"), QStringLiteral("City"), QStringLiteral("State"),
                        QStringLiteral("Zip"), QStringLiteral("Phone"), QStringLiteral("Email")},
                       rows);
}

QString meetsCSV(const TeamDatabase& database)
{
    std::vector<QStringList> rows;
    for (const Meet& meet : database.meets)
        rows.push_back(meetCSVRow(meet));
    return csvDocument({QStringLiteral("Name"), QStringLiteral("Start"), QStringLiteral("End"),
                        QStringLiteral("Age-Up"), QStringLiteral("Course"), QStringLiteral("Location"),
                        QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Type"),
                        QStringLiteral("Sanction")},
                       rows);
}

QString eventsCSV(const TeamDatabase& database)
{
    std::vector<QStringList> rows;
    for (const Meet& meet : database.meets) {
        // Events are stored inside their meet, so the meet is passed along to fill the first
        // column. A meet without events adds no row here and shows up in meets.csv alone.
        for (const MeetEvent& event : meet.events)
            rows.push_back(eventCSVRow(event, meet));
    }
    return csvDocument({QStringLiteral("Meet"), QStringLiteral("Kind"), QStringLiteral("Event"),
                        QStringLiteral("Gender"), QStringLiteral("Age Group"), QStringLiteral("Distance"),
                        QStringLiteral("Stroke"), QStringLiteral("Relay"), QStringLiteral("Session"),
                        QStringLiteral("Fee"), QStringLiteral("Fast Y"), QStringLiteral("Fast S"),
                        QStringLiteral("Fast L")},
                       rows);
}

QString resultsCSV(const TeamDatabase& database, const DatabaseIndex& index)
{
    std::vector<QStringList> rows;
    // Nothing is filtered out: relay, exhibition and diving results go in too, in stored order.
    for (const SwimResult& result : database.results)
        rows.push_back(resultCSVRow(result, index));
    return csvDocument({QStringLiteral("Meet"), QStringLiteral("Date"), QStringLiteral("Athlete"),
                        QStringLiteral("Team"), QStringLiteral("Gender"), QStringLiteral("Age"),
                        QStringLiteral("Event"), QStringLiteral("Round"), QStringLiteral("Course"),
                        QStringLiteral("Time"), QStringLiteral("Status"), QStringLiteral("Place"),
                        QStringLiteral("Points"), QStringLiteral("Heat"), QStringLiteral("Lane"),
                        QStringLiteral("Exhibition"), QStringLiteral("Leg"), QStringLiteral("Relay Letter"),
                        QStringLiteral("Splits")},
                       rows);
}

QString entriesCSV(const TeamDatabase& database, const DatabaseIndex& index)
{
    std::vector<QStringList> rows;
    for (const MeetEntry& entry : database.entries)
        rows.push_back(entryCSVRow(entry, index));
    return csvDocument({QStringLiteral("Meet"), QStringLiteral("Event"), QStringLiteral("Athlete"),
                        QStringLiteral("Team"), QStringLiteral("Relay"), QStringLiteral("Letter"),
                        QStringLiteral("Custom Time"), QStringLiteral("Exhibition"), QStringLiteral("Alternate"),
                        QStringLiteral("Heat"), QStringLiteral("Lane")},
                       rows);
}

QString recordsCSV(const TeamDatabase& database)
{
    std::vector<QStringList> rows;
    for (const RecordSet& set : database.recordSets) {
        // Set name and course belong to the set and are repeated on each of its rows, so a row can
        // be read or sorted without its neighbours.
        for (const RecordRow& row : set.rows) {
            rows.push_back({set.name, rawValue(set.course), rawValue(row.gender), ageRangeLabel(row.lowAge, row.highAge),
                            eventDisplayName(row.stroke, row.distance, row.isRelay), timeText(row.time), row.holder,
                            dateSlashMMDDYYYY(row.date), row.team, row.lsc, rawValue(row.legType)});
        }
    }
    return csvDocument({QStringLiteral("Set"), QStringLiteral("Course"), QStringLiteral("Gender"),
                        QStringLiteral("Age Group"), QStringLiteral("Event"), QStringLiteral("Time"),
                        QStringLiteral("Holder"), QStringLiteral("Date"), QStringLiteral("Team"),
                        QStringLiteral("LSC"), QStringLiteral("Leg")},
                       rows);
}

QString standardsCSV(const TeamDatabase& database)
{
    // All sets share one file, so the header must fit the set with the most designators. With sets
    // of 2 and 4 designators it has 5 fixed columns and 4 numbered ones, 9 in all.
    size_t columns = 0;
    for (const TimeStandardSet& set : database.standards)
        columns = std::max(columns, set.designators.size());
    QStringList header{QStringLiteral("Set"), QStringLiteral("Course"), QStringLiteral("Gender"),
                       QStringLiteral("Age Group"), QStringLiteral("Event")};
    // The columns are numbered from 1 and not named, because the same column serves different
    // sets. The designators' own names don't appear in the file.
    for (size_t i = 1; i <= columns; ++i)
        header.append(QStringLiteral("Designator ") + QString::number(i));

    // The order is tied to the data: position c in this array labels row.faster[c]. Changing one
    // order without the other would put times under the wrong course.
    static constexpr std::array<Course, 3> courses{Course::scy, Course::scm, Course::lcm};
    std::vector<QStringList> rows;
    for (const TimeStandardSet& set : database.standards) {
        for (const StandardRow& row : set.rows) {
            // One stored row becomes three CSV rows, one per course, and this holds even when a
            // course has no times.
            for (size_t c = 0; c < courses.size(); ++c) {
                QStringList cells{set.name, rawValue(courses[c]), rawValue(row.gender),
                                  ageRangeLabel(row.lowAge, row.highAge),
                                  eventDisplayName(row.stroke, row.distance, row.isRelay)};
                // A row read from an older or foreign file may lack a course's
                // list or some of its times: those cells stay empty.
                const CutTimes* times = c < row.faster.size() ? &row.faster[c] : nullptr;
                auto value = times ? times->begin() : CutTimes::const_iterator();
                for (size_t d = 0; d < set.designators.size(); ++d, ++value)
                    cells.append(times && d < times->size() ? timeText(*value) : QString());
                rows.push_back(cells);
            }
        }
    }
    return csvDocument(header, rows);
}

QString codesCSV(const TeamDatabase& database)
{
    std::vector<QStringList> rows;
    for (const Code& code : database.codes)
        rows.push_back({rawValue(code.type), code.code, code.description});
    return csvDocument({QStringLiteral("Type"), QStringLiteral("Code"), QStringLiteral("Description")}, rows);
}

QString journalCSV(const TeamDatabase& database)
{
    std::vector<QStringList> rows;
    // The text is passed on raw, line breaks included; quoting is left to csvDocument, and quoting
    // here as well would double the marks.
    for (const JournalEntry& entry : database.journal)
        rows.push_back({dateSlashMMDDYYYY(entry.date), entry.title, entry.category, entry.text});
    return csvDocument({QStringLiteral("Date"), QStringLiteral("Title"), QStringLiteral("Category"),
                        QStringLiteral("Text")},
                       rows);
}

QString attendanceCSV(const TeamDatabase& database, const DatabaseIndex& index)
{
    std::vector<QStringList> rows;
    for (const AttendanceRecord& record : database.attendance) {
        // A record whose athlete isn't in the index keeps its row with a dash for the name, so its
        // date and yardage aren't lost.
        const Athlete* athlete = index.athlete(record.athleteID);
        rows.push_back({dateSlashMMDDYYYY(record.date), athlete ? athlete->displayName() : emDash,
                        yesNo(record.present), QString::number(record.yardage), record.notes});
    }
    return csvDocument({QStringLiteral("Date"), QStringLiteral("Athlete"), QStringLiteral("Present"),
                        QStringLiteral("Yardage"), QStringLiteral("Notes")},
                       rows);
}

} // namespace

QString csvDecimal(double value)
{
    std::array<char, 64> buffer{};
    // to_chars ignores the locale, so the separator is a point and never a comma, which would
    // force quotes around the cell. Without a precision it picks the shortest text that restores
    // the value, at most 24 characters for a double, so the buffer can't run out and the error
    // code needs no check.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), written.ptr - buffer.data());
    // True only when the text has neither a point nor an exponent. 10000 comes as "10000" and
    // becomes "10000.0"; 100000 comes as "1e+05", which is shorter than its digits, and stays so.
    // The letters in "inf" and "nan" keep those from getting a suffix too.
    const bool wholeDigits = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == u'-'; });
    if (wholeDigits)
        text += QStringLiteral(".0");
    return text;
}

QStringList meetCSVRow(const Meet& meet)
{
    // The Age-Up cell is filled even when the meet sets no such date: the start date then takes
    // its place, so a reader can't tell from the file which of the two it was.
    return {meet.name,
            dateSlashMMDDYYYY(meet.startDate),
            dateSlashMMDDYYYY(meet.endDate),
            dateSlashMMDDYYYY(meet.ageUpDate ? *meet.ageUpDate : meet.startDate),
            meet.courseMode.raw,
            meet.location,
            meet.city,
            meet.state,
            meet.meetTypeCode,
            meet.sanction};
}

QStringList eventCSVRow(const MeetEvent& event, const Meet& meet)
{
    // Any kind other than result is written as "E". Number and letter share one cell, so event 12
    // with letter B reads "12B", and without a letter "12".
    return {meet.name,
            event.kind == EventKind::result ? QStringLiteral("R") : QStringLiteral("E"),
            QString::number(event.number) + event.letter,
            rawValue(event.gender),
            ageRangeLabel(event.lowAge, event.highAge),
            QString::number(event.distance),
            strokeDisplayName(event.stroke, event.isRelay),
            yesNo(event.isRelay),
            QString::number(event.session),
            csvDecimal(event.fee),
            timeText(event.qualifying.fasterY),
            timeText(event.qualifying.fasterS),
            timeText(event.qualifying.fasterL)};
}

QStringList resultCSVRow(const SwimResult& result, const DatabaseIndex& index)
{
    const Meet* meet = index.meet(result.meetID);
    const Athlete* athlete = index.athlete(result.athleteID);
    // The Team column may fall back to the athlete's team, but the relay name below uses only the
    // team the result itself names. The two can differ when a relay result has no team ID.
    const Team* club = resultClub(result, athlete, index);
    QString name;
    // A relay is named by team code and letter, such as "ABC A", even if the result also points to
    // an athlete. Without a known team the name is a space and the letter. An individual result
    // with an unknown athlete has an empty name.
    if (result.isRelay) {
        const Team* own = index.team(result.teamID);
        name = (own ? own->code : QString()) + u' ' + result.relayLetter;
    } else if (athlete) {
        name = athlete->displayName();
    }
    // For diving the Time column holds the total points, written with a fraction part, instead of
    // a time. Place, heat and lane are written as plain numbers, so 0 appears as "0" and not as a
    // blank.
    return {meet ? meet->name : QString(),
            dateSlashMMDDYYYY(result.swimDate),
            name,
            club ? club->code : QString(),
            rawValue(result.gender),
            QString::number(result.ageAtMeet),
            eventDisplayName(result.stroke, result.distance, result.isRelay),
            roundPluralTitle(result.round),
            rawValue(result.course),
            result.isDiving() ? csvDecimal(result.divePointsTotal) : timeText(result.time),
            rawValue(result.status),
            QString::number(result.place),
            csvDecimal(result.points),
            QString::number(result.heat),
            QString::number(result.lane),
            flag(result.isExhibition),
            rawValue(result.legType),
            result.relayLetter,
            splitsText(result.splits)};
}

QStringList entryCSVRow(const MeetEntry& entry, const DatabaseIndex& index)
{
    const Meet* meet = index.meet(entry.meetID);
    const MeetEvent* event = nullptr;
    // An event ID is looked up only within the entry's own meet, so without a known meet the Event
    // cell stays empty. Testing eventID here is also what allows the lambda to dereference it.
    // Should two events share an ID, the first one counts.
    if (meet && entry.eventID) {
        const auto found = std::find_if(meet->events.begin(), meet->events.end(),
                                        [&](const MeetEvent& e) { return e.id == *entry.eventID; });
        if (found != meet->events.end())
            event = &*found;
    }
    const Athlete* athlete = index.athlete(entry.athleteID);
    QString name;
    if (entry.isRelay) {
        QStringList legs;
        // Each leg keeps its place: four legs with the third unknown give three names and a dash
        // in third position, so the swimming order can still be read.
        for (const std::optional<QUuid>& leg : entry.relayLegs) {
            const Athlete* legAthlete = index.athlete(leg);
            legs.append(legAthlete ? legAthlete->displayName() : emDash);
        }
        name = legs.join(QStringLiteral(" / "));
    } else {
        name = index.athleteName(entry.athleteID);
    }
    // The same rule as resultClub: the entry's own team first, the athlete's only when the entry
    // names none.
    const Team* team = entry.teamID ? index.team(entry.teamID) : athlete ? index.team(athlete->teamID) : nullptr;
    return {meet ? meet->name : QString(),
            event ? QString::number(event->number) + event->letter : QString(),
            name,
            team ? team->code : QString(),
            yesNo(entry.isRelay),
            entry.relayLetter,
            entry.customTime ? formatSwimTime(*entry.customTime) : QString(),
            flag(entry.isExhibition),
            flag(entry.isAlternate),
            QString::number(entry.heat),
            QString::number(entry.lane)};
}

std::vector<std::pair<QString, QString>> allTablesCSVFiles(const TeamDatabase& database, const DatabaseIndex& index)
{
    // The order here is the order of the members in the archive. Only the tables that must resolve
    // IDs take the index; athletes.csv also needs the preferences.
    return {
        {QStringLiteral("athletes.csv"), athletesCSV(database.athletes, index, database.preferences)},
        {QStringLiteral("teams.csv"), teamsCSV(database)},
        {QStringLiteral("meets.csv"), meetsCSV(database)},
        {QStringLiteral("events.csv"), eventsCSV(database)},
        {QStringLiteral("results.csv"), resultsCSV(database, index)},
        {QStringLiteral("entries.csv"), entriesCSV(database, index)},
        {QStringLiteral("records.csv"), recordsCSV(database)},
        {QStringLiteral("standards.csv"), standardsCSV(database)},
        {QStringLiteral("codes.csv"), codesCSV(database)},
        {QStringLiteral("journal.csv"), journalCSV(database)},
        {QStringLiteral("attendance.csv"), attendanceCSV(database, index)},
    };
}

ExportPackage allTablesCSVPackage(const TeamDatabase& database, const DatabaseIndex& index, const QDateTime& now)
{
    // All members have to be added before archiveData is called, since its return value is what
    // goes into the package.
    ZipWriter zip;
    for (const auto& [name, text] : allTablesCSVFiles(database, index))
        zip.add(name, text);
    // The database name is free text, so it goes through fileNamePart before it becomes part of a
    // file name. The same `now` serves the file name and the archive, which keeps the two stamps
    // in step.
    return ExportPackage{fileNamePart(database.name) + QStringLiteral("-AllData-") + exportDateStamp(now)
                             + QStringLiteral(".zip"),
                         zip.archiveData(now), QStringLiteral("All tables (CSV)")};
}

} // namespace qvl
