/*
 * Builds the text of an entries spreadsheet from export records, one template and one meet.
 * fileBytes joins and encodes what lines produces; lines picks the columns, asks cellValue for the
 * text of each cell and hands the cells to csvLine for quoting. In the per-athlete mode
 * athleteRows first reduces the records to one row per person. The methods are const and keep no
 * state between calls, so they can be called in any order.
 */
#include "reports/entries_export/entries_csv_builder.h"

#include "model/dates.h"
#include "model/event_key.h"
#include "model/text_fields.h"

#include <QLocale>
#include <QSet>

#include <charconv>
#include <cmath>

namespace qvl {

namespace entries_csv_builder {
namespace {

using F = EntriesCSVField;

// std::to_chars ignores the locale, so no grouping marks get into the number. A qint64 needs at
// most 20 characters with its sign, so the buffer is large enough and the error code needs no
// check.
QString number(qint64 value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, int(end - buffer));
}

// "%.2f" of a finite time below the no-time bound, without the locale.
QString twoDecimals(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// Zero, negative, NaN and infinite values count as no time, as does anything from
// entriesCSVMaxTime upwards. twoDecimals relies on this test having passed.
bool isTime(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 && seconds < entriesCSVMaxTime;
}

// Birth dates and the meet's start date both take their calendar day from this one calendar, so
// they cannot disagree about where a day begins.
QDate dayOf(const QDateTime& moment)
{
    return sharedGregorianCalendar().day(moment);
}

} // namespace
} // namespace entries_csv_builder

QString courseAbbreviation(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("SCY");
    case Course::scm: return QStringLiteral("SCM");
    case Course::lcm: return QStringLiteral("LCM");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so the compiler
    // can warn when a course is added.
    return QStringLiteral("SCY");
}

EntriesCSVBuilder::EntriesCSVBuilder(EntriesCSVTemplate templ, Meet meet, const TeamDatabase& db,
                                     const DatabaseIndex& index, QString nationCode)
    : templ(std::move(templ))
    , meet(std::move(meet))
    , db(db)
    , index(index)
    , nationCode(std::move(nationCode))
{
}

bool EntriesCSVBuilder::isAthleteRowField(EntriesCSVField field)
{
    // This range test depends on the declaration order of the enum. A field inserted between
    // lastName and nation becomes an athlete column, and one moved out of that range disappears
    // from athlete rows.
    return (field >= entries_csv_builder::F::lastName && field <= entries_csv_builder::F::nation) ||
           field == entries_csv_builder::F::fixedText || field == entries_csv_builder::F::blank;
}

QStringList EntriesCSVBuilder::lines(const std::vector<EntryExportRecord>& records) const
{
    QStringList out;
    if (templ.preamble == EntriesCSVPreamble::splashMeetLine)
        out.append(splashMeetLine());
    // The columns are filtered once, and both the header and the rows use this list, so headings
    // stay above their own cells.
    std::vector<EntriesCSVColumn> columns;
    for (const auto& column : templ.columns) {
        if (templ.rowMode == EntriesCSVRowMode::perEntry || isAthleteRowField(column.field))
            columns.push_back(column);
    }
    if (templ.includeHeader) {
        QStringList headers;
        for (const auto& column : columns)
            headers.append(column.header);
        out.append(csvLine(headers));
    }
    // Each record gives exactly one line, with cells in column order.
    const auto writeRows = [&](const std::vector<EntryExportRecord>& rows) {
        for (const auto& record : rows) {
            QStringList cells;
            cells.reserve(qsizetype(columns.size()));
            for (const auto& column : columns)
                cells.append(cellValue(column, record));
            out.append(csvLine(cells));
        }
    };
    if (templ.rowMode == EntriesCSVRowMode::perEntry)
        writeRows(records);
    else
        writeRows(athleteRows(records));
    return out;
}

QByteArray EntriesCSVBuilder::fileBytes(const std::vector<EntryExportRecord>& records) const
{
    const QString end = templ.useCRLF ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QStringList all = lines(records);
    QString text;
    for (const QString& line : all)
        text += line + end;
    // A file without any lines still holds one line end instead of being empty. Otherwise two
    // lines A and B with LF give "A\nB\n".
    if (all.isEmpty())
        text = end;
    return encode(templ.encoding, text);
}

std::vector<EntryExportRecord> EntriesCSVBuilder::athleteRows(const std::vector<EntryExportRecord>& records) const
{
    // Keys of people who already have a row. The first record in which someone appears supplies
    // the row, and later ones are skipped, whether the person comes from a relay leg or an
    // individual entry.
    QSet<QString> seen;
    std::vector<EntryExportRecord> rows;
    for (const auto& record : records) {
        if (record.event.isRelay) {
            for (const auto& leg : record.legs) {
                // An unfilled relay position yields no row.
                if (!leg)
                    continue;
                const QString key = leg->id.toString();
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                EntryExportRecord row;
                row.event = record.event;
                // cellValue leaves the name, birth and age cells blank for a relay, so the flag
                // must be cleared for the swimmer's details to be written.
                row.event.isRelay = false;
                row.entry = record.entry;
                row.athlete = leg;
                const Team* team = leg->teamID ? index.team(leg->teamID) : nullptr;
                // The swimmer's own team wins; the relay's team is used when the swimmer has no
                // team or the index does not find it.
                row.team = team ? std::optional<Team>(*team) : record.team;
                // The relay's seed time belongs to four swimmers, not to this one. Zero fails
                // isTime, so the row counts as having no time.
                row.seedTime = 0;
                row.seedCourse = meet.course();
                rows.push_back(std::move(row));
            }
            continue;
        }
        // The prefix keeps typed names apart from athlete ids. Lower-casing makes "Ann Lee" and
        // "ann lee" one person, and entries with neither an athlete nor a name share the key
        // "manual:" and so one row.
        const QString key = record.athlete
                                ? record.athlete->id.toString()
                                : QStringLiteral("manual:") + record.entry.manualAthleteName.value_or(QString()).toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        EntryExportRecord row = record;
        row.event.isRelay = false;
        row.legs = {};
        rows.push_back(std::move(row));
    }
    // Sorting comes last because the rows were gathered in record order, with relay swimmers mixed
    // in among the others.
    return EntryExportRecord::sortedByName(std::move(rows));
}

QString EntriesCSVBuilder::cellValue(const EntriesCSVColumn& column, const EntryExportRecord& record) const
{
    // For a relay the single-swimmer fields come out blank and the leg fields are filled; for an
    // individual entry it is the other way round.
    const bool relay = record.event.isRelay;
    const MeetEvent& event = record.event;
    const MeetEntry& entry = record.entry;
    const auto& athlete = record.athlete;
    const auto gender = [&](Gender g) { return genderText(templ.genderStyle, g); };
    // People's and teams' texts may come from anyone's file.
    const auto person = [&](const QString& text) { return templ.writesImporterFile() ? text : guardFormula(text); };
    // A linked athlete takes precedence over the typed name. A typed name is split into first and
    // last only, so its middle name stays empty.
    const auto names = [&] {
        QString first, last, middle;
        if (athlete) {
            first = athlete->firstName;
            last = athlete->lastName;
            middle = athlete->middleName;
        } else {
            std::tie(first, last) = splitManualName(entry.manualAthleteName.value_or(QString()));
        }
        return std::tuple{first, last, middle};
    };
    // Leg numbers in a column start at 1, so leg 2 reads legs[1]. A number out of range or an
    // unfilled position leaves the pointer null, which the leg fields turn into an empty cell.
    const Athlete* leg = nullptr;
    if (column.leg >= 1 && column.leg <= qint64(record.legs.size()) && record.legs[size_t(column.leg - 1)])
        leg = &*record.legs[size_t(column.leg - 1)];
    const auto timeOr = [&](const std::optional<QString>& text) { return text.value_or(templ.noTimeText); };

    switch (column.field) {
    case entries_csv_builder::F::eventNumber: return entries_csv_builder::number(event.number) + event.letter;
    case entries_csv_builder::F::eventName: return EventKey{event.stroke, event.distance, event.isRelay}.displayName();
    case entries_csv_builder::F::eventFullName: return eventFullName(record);
    case entries_csv_builder::F::eventGender: return gender(event.gender);
    case entries_csv_builder::F::eventAgeGroup: return ageRangeLabel(event.lowAge, event.highAge);
    case entries_csv_builder::F::distance:
        return event.stroke == Stroke::diving ? QString() : entries_csv_builder::number(event.distance);
    case entries_csv_builder::F::legDistance:
        if (event.stroke == Stroke::diving)
            return {};
        // A relay's distance is the total for four swimmers: 200 gives 200 / 4 = 50.
        return entries_csv_builder::number(relay ? event.distance / 4 : event.distance);
    case entries_csv_builder::F::relayCount: return relay ? QStringLiteral("4") : QStringLiteral("1");
    case entries_csv_builder::F::stroke: return strokeText(templ.strokeStyle, event.stroke, relay);
    case entries_csv_builder::F::round: {
        // Case does not matter. Any other value, including an empty one, reads as timed finals.
        const QString rounds = event.rounds.toUpper();
        if (rounds == QLatin1String("PF"))
            return QStringLiteral("Prelims/Finals");
        if (rounds == QLatin1String("PSF"))
            return QStringLiteral("Prelims/Semis/Finals");
        return QStringLiteral("Timed Finals");
    }
    case entries_csv_builder::F::course: return courseAbbreviation(meet.course());
    case entries_csv_builder::F::session:
        return event.session >= 1 ? entries_csv_builder::number(event.session) : QString();
    case entries_csv_builder::F::lastName: return relay ? QString() : person(std::get<1>(names()));
    case entries_csv_builder::F::firstName: return relay ? QString() : person(std::get<0>(names()));
    case entries_csv_builder::F::middleName: return relay ? QString() : person(std::get<2>(names()));
    case entries_csv_builder::F::fullName: {
        if (relay)
            return {};
        const auto [first, last, middle] = names();
        return person(joinName(templ.nameOrder, first, last));
    }
    case entries_csv_builder::F::nameKana:
        return relay || !athlete ? QString() : person(athlete->nameKana.value_or(QString()));
    // Unlike the other athlete fields this is never skipped: a relay, or an entry without a linked
    // athlete, reports the event's gender.
    case entries_csv_builder::F::athleteGender: return gender(!relay && athlete ? athlete->gender : event.gender);
    case entries_csv_builder::F::birthDate: return relay || !athlete ? QString() : dateText(athlete->birthDate);
    case entries_csv_builder::F::birthYear: return relay || !athlete ? QString() : yearText(athlete->birthDate);
    case entries_csv_builder::F::age: return relay ? QString() : ageText(athlete);
    case entries_csv_builder::F::classYear: return relay || !athlete ? QString() : person(athlete->schoolYear);
    case entries_csv_builder::F::registrationID:
        return relay || !athlete ? QString() : person(exportRegistrationID(*athlete));
    case entries_csv_builder::F::usaSwimmingID: return relay || !athlete ? QString() : person(athlete->registrationID);
    case entries_csv_builder::F::teamName: return record.team ? person(record.team->name) : QString();
    case entries_csv_builder::F::teamCode:
        if (!record.team)
            return {};
        return person(record.team->code.isEmpty() ? record.team->shortName : record.team->code);
    case entries_csv_builder::F::nation:
        // A nation code given to the builder overrides the country of every team.
        if (!nationCode.isEmpty())
            return person(nationCode);
        return record.team ? person(record.team->country) : QString();
    case entries_csv_builder::F::entryTime:
        // The no-time text appears in two cases: the seed fails isTime, or formatTime returns no
        // text for it.
        return entries_csv_builder::isTime(record.seedTime) ? timeOr(formatTime(templ.timeStyle, record.seedTime))
                                                            : templ.noTimeText;
    case entries_csv_builder::F::entryTimeSeconds:
        return entries_csv_builder::isTime(record.seedTime) ? entries_csv_builder::twoDecimals(record.seedTime)
                                                            : templ.noTimeText;
    case entries_csv_builder::F::noTimeFlag:
        return entries_csv_builder::isTime(record.seedTime) ? QStringLiteral("N") : QStringLiteral("Y");
    case entries_csv_builder::F::bonus: return entry.isBonus ? QStringLiteral("Y") : QStringLiteral("N");
    case entries_csv_builder::F::exhibition: return entry.isExhibition ? QStringLiteral("Y") : QStringLiteral("N");
    case entries_csv_builder::F::heat: return entry.heat >= 1 ? entries_csv_builder::number(entry.heat) : QString();
    case entries_csv_builder::F::lane: return entry.lane >= 1 ? entries_csv_builder::number(entry.lane) : QString();
    case entries_csv_builder::F::notes: return person(entry.notes);
    case entries_csv_builder::F::relayLetter: return relay ? entry.relayLetter : QString();
    case entries_csv_builder::F::relayNumber: {
        if (!relay)
            return {};
        // Turns the relay letter into its place in the alphabet: "b" becomes B, and 66 - 65 + 1 =
        // 2. A missing letter, or a character that sorts before A such as "1", gives 1.
        const auto upper = entry.relayLetter.toUpper().toUcs4();
        if (upper.isEmpty())
            return QStringLiteral("1");
        const qint64 n = qint64(upper.front()) - qint64(U'A') + 1;
        return entries_csv_builder::number(n < 1 ? 1 : n);
    }
    case entries_csv_builder::F::relayTeamName: {
        if (!relay)
            return {};
        QString team;
        if (record.team)
            team = record.team->shortName.isEmpty() ? record.team->name : record.team->shortName;
        // Trimming removes the space left over when the team or the letter is missing: "Sharks"
        // and "A" give "Sharks A", while no team gives just "A".
        return person(trimmedSpacesAndTabs(team + QLatin1Char(' ') + entry.relayLetter));
    }
    case entries_csv_builder::F::legLastName: return relay && leg ? person(leg->lastName) : QString();
    case entries_csv_builder::F::legFirstName: return relay && leg ? person(leg->firstName) : QString();
    case entries_csv_builder::F::legFullName:
        return relay && leg ? person(joinName(templ.nameOrder, leg->firstName, leg->lastName)) : QString();
    case entries_csv_builder::F::legGender: return relay && leg ? gender(leg->gender) : QString();
    case entries_csv_builder::F::legBirthDate: return relay && leg ? dateText(leg->birthDate) : QString();
    case entries_csv_builder::F::legBirthYear: return relay && leg ? yearText(leg->birthDate) : QString();
    case entries_csv_builder::F::legRegistrationID:
        return relay && leg ? person(exportRegistrationID(*leg)) : QString();
    case entries_csv_builder::F::fixedText: return column.text;
    case entries_csv_builder::F::blank: return {};
    }
    return {};
}

QString EntriesCSVBuilder::csvLine(const QStringList& cells) const
{
    const QString delimiter = delimiterText(templ.delimiter);
    QStringList written;
    written.reserve(cells.size());
    for (const QString& cell : cells) {
        if (cell.contains(delimiter) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n'))
            || cell.contains(QLatin1Char('\r'))) {
            // Inner quotes are doubled before the outer pair is added; in the other order the
            // outer quotes would be doubled too. The cell 5 "A" becomes "5 ""A""".
            QString quoted = cell;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            written.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
        } else {
            written.append(cell);
        }
    }
    return written.join(delimiter);
}

QString EntriesCSVBuilder::splashMeetLine() const
{
    // The line uses the template's delimiter and quoting, but its date format is fixed and ignores
    // the template's date style. The meet's location stands in for an empty city.
    return csvLine({meet.name, meet.city.isEmpty() ? meet.location : meet.city, nationCode,
                    courseAbbreviation(meet.course()),
                    QLocale::c().toString(entries_csv_builder::dayOf(meet.startDate), QStringLiteral("dd.MM.yyyy"))});
}

QString EntriesCSVBuilder::eventFullName(const EntryExportRecord& record) const
{
    const MeetEvent& event = record.event;
    QStringList parts;
    parts.append(genderText(templ.genderStyle, event.gender));
    // The age group is left out only when the range covers everything from 0 to 99; 11 to 12 and
    // 11 to 99 are both shown.
    if (event.lowAge > 0 || event.highAge < 99)
        parts.append(ageRangeLabel(event.lowAge, event.highAge));
    parts.append(EventKey{event.stroke, event.distance, event.isRelay}.displayName());
    // Empty parts are dropped before joining, so they cannot leave doubled or leading spaces.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

QString EntriesCSVBuilder::ageText(const std::optional<Athlete>& athlete) const
{
    if (!athlete)
        return {};
    // Age is counted on the meet's age-up date, or on its first day when none is set. A birth date
    // wins over a manual age, which wins over the stored age. With no birth date, a manual age of
    // 0 and a stored age of 12, the cell is 12.
    const QDateTime reference = meet.ageUpDate.value_or(meet.startDate);
    if (athlete->birthDate)
        return entries_csv_builder::number(wholeYears(*athlete->birthDate, reference));
    if (athlete->manualAge && *athlete->manualAge > 0)
        return entries_csv_builder::number(*athlete->manualAge);
    if (athlete->age >= 1)
        return entries_csv_builder::number(athlete->age);
    return {};
}

QString EntriesCSVBuilder::dateText(const std::optional<QDateTime>& date) const
{
    if (!date)
        return {};
    const QDate day = entries_csv_builder::dayOf(*date);
    if (!day.isValid())
        return {};
    // The C locale keeps digits and any month names the same on every machine.
    QString text = QLocale::c().toString(day, datePattern(templ.dateStyle));
    if (templ.yearStyle == EntriesCSVYearStyle::buddhist) {
        // The year is swapped inside the finished text, so the search string must match its
        // four-digit form, hence the zero padding. With 2010, 2010 + 543 = 2553 replaces it; a
        // pattern without a four-digit year is left as it was.
        QString year = entries_csv_builder::number(day.year());
        if (year.size() < 4)
            year.prepend(QString(4 - year.size(), QLatin1Char('0')));
        text.replace(year, entries_csv_builder::number(day.year() + 543));
    }
    return text;
}

QString EntriesCSVBuilder::yearText(const std::optional<QDateTime>& date) const
{
    if (!date)
        return {};
    const QDate day = entries_csv_builder::dayOf(*date);
    if (!day.isValid())
        return {};
    // Uses the same offset of 543 as dateText, so a birth year column agrees with a birth date
    // column: 2010 is written as 2553 in the Buddhist style.
    return entries_csv_builder::number(day.year() + (templ.yearStyle == EntriesCSVYearStyle::buddhist ? 543 : 0));
}

} // namespace qvl
